// The triangle-group variables of a saved group: the company's directory
// record followed by the computed, banded figures (loss ratio, earned
// premium, reserves held, survival ratio, IBNR share), the dimensions and the
// type of data.
#include "groupbuild/GroupBuild.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"
#include "reference/Vocabulary.h"

#include <algorithm>
#include <utility>

namespace ambest {

namespace {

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

//! The tables of the band kinds, in the order of BandKind: LR, SR, %IBNR, TEP, RH, RelLR, RelSR.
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

VariableWriter::VariableWriter(zkdata::ZkTriangleGroupMgrProt& manager) : m_manager(manager) {}

const std::string& VariableWriter::makeBandLabel(BandKind eKind, double dValue) {
    const std::vector<BandTable>& tables = bandTables();
    const int nKind = static_cast<int>(eKind);
    if (nKind < 0 || nKind >= static_cast<int>(tables.size()))
        ZK_ASSERT_AT(false, "ambestImporter", 2320);
    const BandTable& table = tables[static_cast<std::size_t>(nKind)];
    const std::vector<double>& t = table.vecLimits;

    std::size_t i = 0;
    while (i < t.size() && !(dValue <= t[i]))
        ++i;
    if (m_vecBandLabels.size() <= static_cast<std::size_t>(nKind))
        m_vecBandLabels.resize(static_cast<std::size_t>(nKind) + 1);
    std::vector<std::string>& vecLabels = m_vecBandLabels[static_cast<std::size_t>(nKind)];
    if (vecLabels.empty())
        vecLabels.resize(t.size() + 1);
    std::string& strLabel = vecLabels[i];
    if (!strLabel.empty())
        return strLabel;

    std::ostringstream& ossFixed0 = m_streams.m_ossFixed0;
    resetStream(ossFixed0);
    if (i == 0)
        ossFixed0 << table.szName << "<=" << t[0];
    else if (i < t.size())
        ossFixed0 << t[i - 1] << "<" << table.szName << "<=" << t[i];
    else // above the last limit, or NaN
        ossFixed0 << table.szName << ">" << t.back();
    strLabel = ossFixed0.str();
    return strLabel;
}

std::string VariableWriter::makeBandedValue(BandKind eKind, double dValue, int nDecimals) {
    std::string strValue = makeBandLabel(eKind, dValue);
    strValue += '\\';
    appendFixed(strValue, dValue, nDecimals, m_streams.m_cDecimalPoint);
    return strValue;
}

bool VariableWriter::AddTGVar(const std::wstring& strName, const std::string& strValue,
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
    // One variable serves the registration and the list.
    TGVariable newVar = makeVariable(strName, strValue);
    if (!m_manager.AddVarNode(newVar))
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

TGVariable VariableWriter::makeVariable(const std::wstring& strName, const std::string& strValue) {
    std::wstring strWide = zksysbase::ZkStringUtil::ConvertStringToWString(strValue);
    if (strWide.size() > kMaxVariableText)
        strWide.resize(kMaxVariableText);
    return TGVariable(strName, strWide);
}

bool GroupBuilder::DirectoryVariables::refresh(const DirectoryRecord& record) {
    const std::size_t nCount = std::min(record.m_vecGeneralInfoHeader.size(), record.m_vecGeneralInfoValues.size());
    if (bValid && vecHeader.size() == nCount && vecValues.size() == nCount &&
        std::equal(vecHeader.begin(), vecHeader.end(), record.m_vecGeneralInfoHeader.begin()) &&
        std::equal(vecValues.begin(), vecValues.end(), record.m_vecGeneralInfoValues.begin()))
        return false;
    vecHeader.assign(record.m_vecGeneralInfoHeader.begin(), record.m_vecGeneralInfoHeader.begin() + nCount);
    vecValues.assign(record.m_vecGeneralInfoValues.begin(), record.m_vecGeneralInfoValues.begin() + nCount);
    vecVars.assign(nCount, TGVariable());
    for (std::size_t k = 0; k < nCount; ++k)
        if (!vecValues[k].empty())
            vecVars[k] = VariableWriter::makeVariable(vecHeader[k], vecValues[k]);
    bValid = true;
    return true;
}

void GroupBuilder::computeVariables(GroupBuild& build, std::vector<std::wstring>& vecNames,
                                    std::vector<std::string>& vecValues) {
    auto append = [&](const wchar_t* szName, std::string strValue) {
        vecNames.emplace_back(szName);
        vecValues.push_back(std::move(strValue));
    };
    //! A banded figure with \p nDecimals decimals.
    auto appendBanded = [&](const wchar_t* szName, BandKind eKind, double dValue, int nDecimals) {
        append(szName, m_variables.makeBandedValue(eKind, dValue, nDecimals));
    };

    // -- the line and the count of paid-loss cells that are not positive --------
    // The check reports its expression, so the table keeps the member's name here.
    const std::map<int, std::string>& m_mapLOBOrdinalToLOBDescription = m_lines.m_mapLOBOrdinalToLOBDescription;
    auto pLOBCode = m_mapLOBOrdinalToLOBDescription.find(build.input.nLOBOrdinal);
    ZK_ASSERT_AT(pLOBCode != m_mapLOBOrdinalToLOBDescription.end(), "ambestImporter", 1704);
    append(kVarLineOfBusiness, pLOBCode->second);

    // Two digits at least; a whole number has no decimal character or grouping.
    append(L"No.Missing", (build.nNonPositivePaid < 10 ? "0" : "") + std::to_string(build.nNonPositivePaid));

    // -- loss ratio and earned premium -------------------------------------------
    const zkfoundation::DimensionSetProt& dims = build.dims();
    PremiumsObjectSmPtr pEP = build.pGroup->GetPremiums(L"EP");
    if (!!pEP) {
        const double dTotalEP = sumFrom(pEP->GetValues(0), build.nStartRow);
        PremiumsObjectSmPtr pUltimate = build.pGroup->GetPremiums(kUltimateHeld);
        if (!!pUltimate && dTotalEP != 0.0) {
            const double dUltimate = sumFrom(pUltimate->GetValues(0), build.nStartRow);
            build.result.dLossRatio = dUltimate / dTotalEP * 100.0;
            appendBanded(kVarLossRatio, BandKind::LossRatio, build.result.dLossRatio, 2);
        }
        appendBanded(kVarEarnedPremium, BandKind::EarnedPremium, dTotalEP, 0);
    }

    // -- reserves held, survival ratio, IBNR share ---------------------------------
    DataTriangleSmPtr pReserves = build.pGroup->GetTriangle(L"Reserves Held");
    double dReservesHeld = 0.0;
    if (!!pReserves) {
        dReservesHeld = latestDiagonalSum(pReserves->GetData(), dims, build.nStartRow);
        appendBanded(kVarReservesHeld, BandKind::ReservesHeld, dReservesHeld, 0);
    }
    if (build.dLatestPaidSum != 0.0 && !!pReserves) {
        build.result.dSurvivalRatio = dReservesHeld / build.dLatestPaidSum;
        appendBanded(kVarSurvivalRatio, BandKind::SurvivalRatio, build.result.dSurvivalRatio, 2);
    }
    DataTriangleSmPtr pIBNR = build.pGroup->GetTriangle(L"Bulk & IBNR");
    if (dReservesHeld != 0.0 && !!pIBNR) {
        const double dShare = latestDiagonalSum(pIBNR->GetData(), dims, build.nStartRow) / dReservesHeld * 100.0;
        appendBanded(kVarIBNRShare, BandKind::IBNRShare, dShare, 2);
    }

    append(kVarDimensions, build.input.b20x10 ? kShape20x10 : kShape10x10);
    append(kVarType, build.bGrossData ? "G&N" : "N");
}

bool GroupBuilder::buildVariables(GroupBuild& build, const DirectoryRecord& record) {
    // Names and values are the company's directory record followed by the
    // computed ones; the two lists are paired by position, so a record whose
    // header and values differ in length shifts the computed pairs. The
    // record is not copied: only the computed entries are collected.
    std::vector<std::wstring> vecNames;
    std::vector<std::string> vecValues;
    vecNames.reserve(10);
    vecValues.reserve(10);
    computeVariables(build, vecNames, vecValues);

    // -- register and store ------------------------------------------------------------
    const std::vector<std::wstring>& vecHeader = record.m_vecGeneralInfoHeader;
    const std::vector<std::string>& vecRecord = record.m_vecGeneralInfoValues;
    const std::size_t nCount = std::min(vecHeader.size() + vecNames.size(), vecRecord.size() + vecValues.size());
    if (!build.bUpdate)
        return buildNewVariables(build, record, vecNames, vecValues, nCount);
    for (std::size_t k = 0; k < nCount; ++k) {
        const std::wstring& strName = k < vecHeader.size() ? vecHeader[k] : vecNames[k - vecHeader.size()];
        const std::string& strValue = k < vecRecord.size() ? vecRecord[k] : vecValues[k - vecRecord.size()];
        if (!m_variables.AddTGVar(strName, strValue, build.vecVars, build.bUpdate))
            return failBuild(build, L": failed in AddVarNode()");
    }
    if (!m_manager.SetTGVars(build.id, build.vecVars, 0, 0))
        return failBuild(build, L": failed in SetTGVars()");
    return true;
}

bool GroupBuilder::buildNewVariables(GroupBuild& build, const DirectoryRecord& record,
                                     const std::vector<std::wstring>& vecNames, const std::vector<std::string>& vecValues,
                                     std::size_t nCount) {
    // What AddTGVar does for a group without variables, in a list kept from
    // group to group: the directory's variables, the same for every group of
    // a company, are copied into entries that already have room for them.
    m_directoryVariables.refresh(record);
    std::vector<TGVariable>& vecVars = m_vecNewVariables;
    std::size_t nUsed = 0;
    auto put = [&](auto&& var) {
        if (nUsed < vecVars.size())
            vecVars[nUsed] = std::forward<decltype(var)>(var);
        else
            vecVars.push_back(std::forward<decltype(var)>(var));
        ++nUsed;
    };
    const std::vector<std::wstring>& vecHeader = record.m_vecGeneralInfoHeader;
    const std::vector<std::string>& vecRecord = record.m_vecGeneralInfoValues;
    const std::size_t nFromDirectory = std::min(nCount, m_directoryVariables.vecVars.size());
    for (std::size_t k = 0; k < nCount; ++k) {
        const std::string& strValue = k < vecRecord.size() ? vecRecord[k] : vecValues[k - vecRecord.size()];
        if (strValue.empty())
            continue;
        if (k < nFromDirectory) {
            const TGVariable& var = m_directoryVariables.vecVars[k];
            if (!m_manager.AddVarNode(var))
                return failBuild(build, L": failed in AddVarNode()");
            put(var);
            continue;
        }
        const std::wstring& strName = k < vecHeader.size() ? vecHeader[k] : vecNames[k - vecHeader.size()];
        TGVariable var = VariableWriter::makeVariable(strName, strValue);
        if (!m_manager.AddVarNode(var))
            return failBuild(build, L": failed in AddVarNode()");
        put(std::move(var));
    }
    if (vecVars.size() > nUsed)
        vecVars.erase(vecVars.begin() + static_cast<std::ptrdiff_t>(nUsed), vecVars.end());
    if (!m_manager.SetTGVars(build.id, vecVars, 0, 0))
        return failBuild(build, L": failed in SetTGVars()");
    return true;
}

} // namespace ambest
