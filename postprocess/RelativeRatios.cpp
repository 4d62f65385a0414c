// The relative ratios: every group's loss and survival ratio divided by the
// industry aggregate's ratio of the same line, stored as two further
// triangle-group variables.
#include "importer/AMBestImporter.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace ambest {

namespace {

using zksysbase::ZkStringUtil;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
//! Band kinds of makeBandLabel for the two quotients.
const int kBandRelLR = 5;
const int kBandRelSR = 6;
//! Progress is reported for every tenth group.
const std::size_t kProgressStep = 10;
//! Longest value text of a variable, as the variables were stored.
const std::size_t kMaxValueText = 30;

const wchar_t* const kAbortText = L" Importing aborted on postprocessing stage while calculating relative ratios.";
const wchar_t* const kSaveFailedText = L" Failed to save TG variables in postprocessing that calculates relative ratios.";

bool isNonZeroNumber(double d) {
    return !std::isnan(d) && d != 0.0;
}

//! The value text of a relative ratio: band label, backslash, the quotient with two decimals.
std::string relativeValue(std::ostringstream& ossFixed2, const std::string& strLabel, double dQuotient) {
    ossFixed2.str(std::string());
    ossFixed2.clear();
    ossFixed2 << dQuotient;
    return strLabel + "\\" + ossFixed2.str();
}

} // namespace

bool AMBestImporter::calcRelativeRatiosOfBatch(DualAborterSmPtr pAborter) {
    const std::size_t nTotal = m_vecImportedGroups.size();
    std::size_t nCounter = 0;
    std::vector<TGVariable> vecVars;

    for (const ImportedGroup& group : m_vecImportedGroups) {
        // The progress step.
        if (nCounter % kProgressStep == 0) {
            m_wossGrouped.str(std::wstring());
            m_wossGrouped.clear();
            m_wossGrouped << L"Calculating relative ratios: " << nCounter << L" out of " << nTotal;
            if (!reportProgress(static_cast<int>(nCounter * 100 / nTotal), m_wossGrouped.str(), pAborter, false)) {
                m_strErrorMessage += kAbortText;
                return false;
            }
        }
        ++nCounter;

        if (std::isnan(group.dLossRatio) && std::isnan(group.dSurvivalRatio))
            continue;

        const TrGrMemberID id(group.nGroupID, 0);
        vecVars.clear();
        if (!m_pTGManager->GetTGVars(id, vecVars)) {
            m_strErrorMessage += L" Failed to access TG variables in postprocessing that calculates relative ratios.";
            return false;
        }

        bool bChanged = false;
        const auto itLoss = m_mapIndustryLossRatio.find(group.nLOBOrdinal);
        if (!std::isnan(group.dLossRatio) && itLoss != m_mapIndustryLossRatio.end()) {
            const double dQuotient = group.dLossRatio / itLoss->second;
            const std::string strValue = relativeValue(m_ossFixed2, makeBandLabel(kBandRelLR, dQuotient), dQuotient);
            if (!AddTGVar(L"Relative Loss Ratio", strValue, vecVars, true)) {
                m_strErrorMessage += L" Failed to add TG variables in postprocessing that calculates relative ratios.";
                return false;
            }
            bChanged = true;
        }
        const auto itSurvival = m_mapIndustrySurvivalRatio.find(group.nLOBOrdinal);
        if (!std::isnan(group.dSurvivalRatio) && itSurvival != m_mapIndustrySurvivalRatio.end()) {
            const double dQuotient = group.dSurvivalRatio / itSurvival->second;
            const std::string strValue = relativeValue(m_ossFixed2, makeBandLabel(kBandRelSR, dQuotient), dQuotient);
            if (!AddTGVar(L"Relative Survival Ratio", strValue, vecVars, true)) {
                m_strErrorMessage += L" Failed to add TG variables in postprocessing that calculates relative ratios.";
                return false;
            }
            bChanged = true;
        }

        if (bChanged && !m_pTGManager->SetTGVars(id, vecVars, 0, 0)) {
            m_strErrorMessage += kSaveFailedText;
            return false;
        }
    }
    return true;
}

bool AMBestImporter::calcRelativeRatiosByLine(DualAborterSmPtr pAborter) {
    // 1. Every line with an industry ratio gets an entry in the loss map.
    for (const auto& survival : m_mapIndustrySurvivalRatio)
        m_mapIndustryLossRatio.insert(std::make_pair(survival.first, kNaN));

    auto industrySurvival = [&](int nLOBOrdinal) {
        const auto it = m_mapIndustrySurvivalRatio.find(nLOBOrdinal);
        return it == m_mapIndustrySurvivalRatio.end() ? 0.0 : it->second;
    };

    // 2. The groups of every line, as the host finds them by "Line of Business".
    std::vector<std::vector<TrGrMemberID>> vecLineIDs;
    vecLineIDs.reserve(m_mapIndustryLossRatio.size());
    std::size_t nTotal = 0;
    for (const auto& loss : m_mapIndustryLossRatio) {
        vecLineIDs.emplace_back();
        if (!isNonZeroNumber(loss.second) && !isNonZeroNumber(industrySurvival(loss.first)))
            continue;
        const auto pLOBOrdinalToLOBDescription = m_mapLOBOrdinalToLOBDescription.find(loss.first);
        ZK_ASSERT(pLOBOrdinalToLOBDescription != m_mapLOBOrdinalToLOBDescription.end(), "ambestImporter");
        std::wstring strDescription = ZkStringUtil::ConvertStringToWString(pLOBOrdinalToLOBDescription->second);
        if (strDescription.size() > kMaxValueText)
            strDescription.resize(kMaxValueText);
        const std::vector<TGVariable> vecQuery(
            1, TGVariable(L"Line of Business", std::vector<std::wstring>(1, strDescription)));
        if (!m_pTGManager->GetTGByVar(vecQuery, vecLineIDs.back())) {
            m_strErrorMessage += L" GetTGByVar() failed.";
            return false;
        }
        nTotal += vecLineIDs.back().size();
    }

    // 3. Every group of every line. A group this import built has its ratios
    // at full precision; the others only as their variables' texts, which
    // are rounded to two decimals.
    std::unordered_map<unsigned, const ImportedGroup*> mapImported;
    for (const ImportedGroup& group : m_vecImportedGroups)
        mapImported[group.nGroupID] = &group;
    std::size_t nCounter = 0;
    std::size_t nLine = 0;
    std::vector<TGVariable> vecVars;
    for (const auto& loss : m_mapIndustryLossRatio) {
        const double dIndustryLoss = loss.second;
        const double dIndustrySurvival = industrySurvival(loss.first);
        for (const TrGrMemberID& id : vecLineIDs[nLine]) {
            if (m_pTGManager->IsTGExcluded(id)) {
                ++nCounter;
                continue;
            }
            vecVars.clear();
            if (!m_pTGManager->GetTGVars(id, vecVars)) {
                m_strErrorMessage += L" GetTGVars() failed.";
                return false;
            }

            // The group's stored ratios: the number after the last backslash.
            double dLossRatio = kNaN;
            double dSurvivalRatio = kNaN;
            int nMatches = 0;
            for (const TGVariable& var : vecVars) {
                if (nMatches == 2)
                    break;
                if (var.GetValues().empty())
                    continue;
                double* pRatio = nullptr;
                if (ZkStringUtil::CaseInsensitiveEquality(var.GetName(), std::wstring(L"Loss Ratio"), -1,
                                                          userLocale()))
                    pRatio = &dLossRatio;
                else if (ZkStringUtil::CaseInsensitiveEquality(var.GetName(), std::wstring(L"Survival Ratio"), -1,
                                                               userLocale()))
                    pRatio = &dSurvivalRatio;
                if (!pRatio)
                    continue;
                ++nMatches;
                m_wissNumber.clear();
                m_wissNumber.str(var.GetValues().back());
                double dValue = 0.0;
                *pRatio = (m_wissNumber >> dValue) ? dValue : kNaN;
            }
            const auto itImported = mapImported.find(id.nGroupID);
            if (itImported != mapImported.end()) {
                dLossRatio = itImported->second->dLossRatio;
                dSurvivalRatio = itImported->second->dSurvivalRatio;
            }

            // The progress step.
            if (nCounter % kProgressStep == 0) {
                m_wossGrouped.str(std::wstring());
                m_wossGrouped.clear();
                m_wossGrouped << L"Calculating relative ratios: " << nCounter << L" out of " << nTotal;
                if (!reportProgress(static_cast<int>(nCounter * 100 / nTotal), m_wossGrouped.str(), pAborter,
                                    false)) {
                    m_strErrorMessage += kAbortText;
                    return false;
                }
            }
            ++nCounter;

            if (std::isnan(dLossRatio) && std::isnan(dSurvivalRatio))
                continue;

            if (!std::isnan(dLossRatio) && isNonZeroNumber(dIndustryLoss)) {
                const double dQuotient = dLossRatio / dIndustryLoss;
                const std::string strValue =
                    relativeValue(m_ossFixed2, makeBandLabel(kBandRelLR, dQuotient), dQuotient);
                if (!AddTGVar(L"Relative Loss Ratio", strValue, vecVars, true)) {
                    m_strErrorMessage +=
                        L" AddTGVar() failed to save TG variables in postprocessing that calculates relative ratios.";
                    return false;
                }
            }
            if (!std::isnan(dSurvivalRatio) && isNonZeroNumber(dIndustrySurvival)) {
                const double dQuotient = dSurvivalRatio / dIndustrySurvival;
                const std::string strValue =
                    relativeValue(m_ossFixed2, makeBandLabel(kBandRelSR, dQuotient), dQuotient);
                if (!AddTGVar(L"Relative Survival Ratio", strValue, vecVars, true)) {
                    m_strErrorMessage +=
                        L" AddTGVar() failed to save TG variables in postprocessing that calculates relative ratios.";
                    return false;
                }
            }
            if (!m_pTGManager->SetTGVars(id, vecVars, 0, 0)) {
                m_strErrorMessage += kSaveFailedText;
                return false;
            }
        }
        ++nLine;
    }
    return true;
}

} // namespace ambest
