// The triangle-group variables of a saved group: the company's directory
// record followed by the computed, banded figures (loss ratio, earned
// premium, reserves held, survival ratio, IBNR share), the dimensions and the
// type of data.
#include "build/GroupBuild.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <algorithm>
#include <utility>

namespace ambest {

namespace {

const std::size_t kMaxVariableValueLength = 30;

//! Band limits of one measure kind, in ascending order.
struct BandTable {
    const char* szName;
    std::vector<double> vecLimits;
};

std::vector<double> stepLimits(double dFirst, double dLast, double dStep) {
    std::vector<double> vecLimits;
    for (double d = dFirst; d <= dLast; d += dStep)
        vecLimits.push_back(d);
    return vecLimits;
}

//! The money bands: 0, 500, 1000, 2000..10000, 20000..100000, 200000..1000000.
std::vector<double> moneyLimits() {
    std::vector<double> vecLimits{0.0, 500.0, 1000.0};
    for (double dDecade = 1000.0; dDecade <= 100000.0; dDecade *= 10.0) {
        for (int k = 2; k <= 10; ++k)
            vecLimits.push_back(dDecade * k);
    }
    return vecLimits;
}

//! Kinds 0 to 6: LR, SR, %IBNR, TEP, RH, RelLR, RelSR.
const std::vector<BandTable>& bandTables() {
    static const std::vector<BandTable> tables{
        {"LR", {0, 10, 20, 30, 40, 50, 60, 65, 70, 75, 80, 85, 90, 95, 100, 150}},
        {"SR", stepLimits(0, 10, 1)},
        {"%IBNR", stepLimits(0, 100, 10)},
        {"TEP", moneyLimits()},
        {"RH", moneyLimits()},
        {"RelLR", stepLimits(0, 10, 1)},
        {"RelSR", stepLimits(0, 10, 1)},
    };
    return tables;
}

void resetStream(std::ostringstream& oss) {
    oss.str("");
    oss.clear();
}

//! Sum over the origins from \p nStartRow of each origin's latest cell.
double latestDiagonalSum(const DoubleTriangle& data, const zkfoundation::DimensionSetProt& dims, int nStartRow) {
    double dSum = 0.0;
    for (int i = nStartRow; i <= dims.GetLastOrigin(); ++i)
        dSum += data.Cell(i, dims.GetLastDevelopmentOf(i)).GetValue();
    return dSum;
}

double sumFrom(const std::vector<double>& vecValues, int nStartRow) {
    double dSum = 0.0;
    for (std::size_t k = static_cast<std::size_t>(nStartRow); k < vecValues.size(); ++k)
        dSum += vecValues[k];
    return dSum;
}

} // namespace

std::string AMBestImporter::makeBandLabel(int nKind, double dValue) {
    const std::vector<BandTable>& tables = bandTables();
    if (nKind < 0 || nKind >= static_cast<int>(tables.size()))
        ZK_ASSERT_AT(false, "ambestImporter", 2320);
    const BandTable& table = tables[static_cast<std::size_t>(nKind)];
    const std::vector<double>& t = table.vecLimits;

    resetStream(m_ossFixed0);
    std::size_t i = 0;
    while (i < t.size() && !(dValue <= t[i]))
        ++i;
    if (i == 0)
        m_ossFixed0 << table.szName << "<=" << t[0];
    else if (i < t.size())
        m_ossFixed0 << t[i - 1] << "<" << table.szName << "<=" << t[i];
    else // above the last limit, or NaN
        m_ossFixed0 << table.szName << ">" << t.back();
    return m_ossFixed0.str();
}

bool AMBestImporter::AddTGVar(const std::wstring& strName, const std::string& strValue,
                              std::vector<TGVariable>& vecVars, bool bUpdate) {
    if (strValue.empty() && !bUpdate)
        return true;
    auto sameName = [&](const TGVariable& var) {
        return zksysbase::ZkStringUtil::CaseInsensitiveEquality(var.GetName(), strName, -1, userLocale());
    };
    // An update empties a variable the group has, but adds no empty one: a
    // fresh import of the same files would not have it.
    if (strValue.empty() && std::none_of(vecVars.begin(), vecVars.end(), sameName))
        return true;
    std::wstring strWide = zksysbase::ZkStringUtil::ConvertStringToWString(strValue);
    if (strWide.size() > kMaxVariableValueLength)
        strWide.resize(kMaxVariableValueLength);
    // One variable serves the registration and the list.
    TGVariable newVar(strName, strWide);
    if (!m_pTGManager->AddVarNode(newVar))
        return false;

    bool bReplaced = false;
    if (bUpdate) {
        for (TGVariable& var : vecVars) {
            if (sameName(var)) {
                var = newVar;
                bReplaced = true;
            }
        }
    }
    if (!bReplaced)
        vecVars.push_back(std::move(newVar));
    return true;
}

bool AMBestImporter::buildVariables(GroupBuild& build) {
    // -- the company's directory record ----------------------------------------
    // Names and values are the record's followed by the computed ones; the
    // two lists are paired by position, so a record whose header and values
    // differ in length shifts the computed pairs. The record is not copied:
    // only the computed entries are collected.
    std::vector<std::wstring> vecNames;
    std::vector<std::string> vecValues;
    vecNames.reserve(10);
    vecValues.reserve(10);
    auto append = [&](const wchar_t* szName, const std::string& strValue) {
        vecNames.emplace_back(szName);
        vecValues.push_back(strValue);
    };

    auto pLOBCode = m_mapLOBOrdinalToLOBDescription.find(build.nLOBOrdinal);
    ZK_ASSERT_AT(pLOBCode != m_mapLOBOrdinalToLOBDescription.end(), "ambestImporter", 1704);
    append(L"Line of Business", pLOBCode->second);

    resetStream(m_ossFixed2);
    if (build.nNonPositivePaid < 10)
        m_ossFixed2 << "0";
    m_ossFixed2 << build.nNonPositivePaid;
    append(L"No.Missing", m_ossFixed2.str());

    // -- loss ratio and earned premium -------------------------------------------
    const zkfoundation::DimensionSetProt& dims = *m_pDimensionSet;
    PremiumsObjectSmPtr pEP = build.pGroup->GetPremiums(L"EP");
    if (!!pEP) {
        const double dTotalEP = sumFrom(pEP->GetValues(0), build.nStartRow);
        PremiumsObjectSmPtr pUltimate = build.pGroup->GetPremiums(L"Ultimate Held");
        if (!!pUltimate) {
            const double dUltimate = sumFrom(pUltimate->GetValues(0), build.nStartRow);
            if (dTotalEP != 0.0) {
                m_dLossRatio = dUltimate / dTotalEP * 100.0;
                const std::string strLabel = makeBandLabel(0, m_dLossRatio);
                resetStream(m_ossFixed2);
                m_ossFixed2 << strLabel << "\\" << m_dLossRatio;
                append(L"Loss Ratio", m_ossFixed2.str());
            }
        }
        const std::string strLabel = makeBandLabel(3, dTotalEP);
        resetStream(m_ossFixed0);
        m_ossFixed0 << strLabel << "\\" << dTotalEP;
        append(L"Total Earned Premium", m_ossFixed0.str());
    }

    // -- reserves held, survival ratio, IBNR share ---------------------------------
    DataTriangleSmPtr pReserves = build.pGroup->GetTriangle(L"Reserves Held");
    double dReservesHeld = 0.0;
    if (!!pReserves) {
        dReservesHeld = latestDiagonalSum(pReserves->GetData(), dims, build.nStartRow);
        const std::string strLabel = makeBandLabel(4, dReservesHeld);
        resetStream(m_ossFixed0);
        m_ossFixed0 << strLabel << "\\" << dReservesHeld;
        append(L"Reserves Held", m_ossFixed0.str());
    }
    if (build.dLatestPaidSum != 0.0 && !!pReserves) {
        m_dSurvivalRatio = dReservesHeld / build.dLatestPaidSum;
        const std::string strLabel = makeBandLabel(1, m_dSurvivalRatio);
        resetStream(m_ossFixed2);
        m_ossFixed2 << strLabel << "\\" << m_dSurvivalRatio;
        append(L"Survival Ratio", m_ossFixed2.str());
    }
    DataTriangleSmPtr pIBNR = build.pGroup->GetTriangle(L"Bulk & IBNR");
    if (dReservesHeld != 0.0 && !!pIBNR) {
        const double dShare = latestDiagonalSum(pIBNR->GetData(), dims, build.nStartRow) / dReservesHeld * 100.0;
        const std::string strLabel = makeBandLabel(2, dShare);
        resetStream(m_ossFixed2);
        m_ossFixed2 << strLabel << "\\" << dShare;
        append(L"% IBNR", m_ossFixed2.str());
    }

    append(L"Dimensions", build.b20x10 ? "20x10" : "10x10");
    append(L"Type", build.bGrossData ? "G&N" : "N");

    // -- register and store ------------------------------------------------------------
    const std::vector<std::wstring>& vecHeader = m_vecGeneralInfoHeader;
    const std::vector<std::string>& vecRecord = m_vecGeneralInfoValues;
    const std::size_t nCount =
        std::min(vecHeader.size() + vecNames.size(), vecRecord.size() + vecValues.size());
    if (build.vecVars.empty())
        build.vecVars.reserve(nCount);
    for (std::size_t k = 0; k < nCount; ++k) {
        const std::wstring& strName = k < vecHeader.size() ? vecHeader[k] : vecNames[k - vecHeader.size()];
        const std::string& strValue = k < vecRecord.size() ? vecRecord[k] : vecValues[k - vecRecord.size()];
        if (!AddTGVar(strName, strValue, build.vecVars, build.bUpdate))
            return failBuild(build.strGroupName, L": failed in AddVarNode()");
    }
    if (!m_pTGManager->SetTGVars(build.id, build.vecVars, 0, 0))
        return failBuild(build.strGroupName, L": failed in SetTGVars()");
    return true;
}

} // namespace ambest
