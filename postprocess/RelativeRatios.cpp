// The relative ratios: every group's loss and survival ratio divided by the
// industry aggregate's ratio of the same line, stored as two further
// triangle-group variables.
#include "postprocess/RelativeRatios.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"
#include "reference/Vocabulary.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace ambest {

namespace {

using zkfoundation::TGVariable;
using zkfoundation::TrGrMemberID;
using zksysbase::ZkStringUtil;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
//! Progress is reported for every tenth group.
const std::size_t kProgressStep = 10;

const wchar_t* const kAbortText = L" Importing aborted on postprocessing stage while calculating relative ratios.";
const wchar_t* const kSaveFailedText = L" Failed to save TG variables in postprocessing that calculates relative ratios.";
const wchar_t* const kAddFailedByLineText =
    L" AddTGVar() failed to save TG variables in postprocessing that calculates relative ratios.";

bool isNonZeroNumber(double d) {
    return !std::isnan(d) && d != 0.0;
}

//! The industry's survival ratio of a line; 0 when it has none.
double industrySurvival(const IndustryRatios& industry, int nLOBOrdinal) {
    const auto it = industry.m_mapIndustrySurvivalRatio.find(nLOBOrdinal);
    return it == industry.m_mapIndustrySurvivalRatio.end() ? 0.0 : it->second;
}

//! A group's stored loss and survival ratios: the number after the last
//! backslash of the first variable of each name (compared without case);
//! NaN where there is none or it does not read as a number.
void storedRatios(const std::vector<TGVariable>& vecVars, NumberStreams& streams, double& dLossRatio,
                  double& dSurvivalRatio) {
    int nMatches = 0;
    for (const TGVariable& var : vecVars) {
        if (nMatches == 2)
            break;
        if (var.GetValues().empty())
            continue;
        double* pRatio = nullptr;
        if (ZkStringUtil::CaseInsensitiveEquality(var.GetName(), std::wstring(kVarLossRatio), -1, userLocale()))
            pRatio = &dLossRatio;
        else if (ZkStringUtil::CaseInsensitiveEquality(var.GetName(), std::wstring(kVarSurvivalRatio), -1,
                                                       userLocale()))
            pRatio = &dSurvivalRatio;
        if (!pRatio)
            continue;
        ++nMatches;
        double dValue = 0.0;
        *pRatio = streams.readNumber(var.GetValues().back(), dValue) ? dValue : kNaN;
    }
}

} // namespace

void IndustryRatios::keepIndustryRatios(int nLOBOrdinal, double dLossRatio, double dSurvivalRatio) {
    if (isNonZeroNumber(dLossRatio))
        m_mapIndustryLossRatio.insert(std::make_pair(nLOBOrdinal, dLossRatio));
    if (isNonZeroNumber(dSurvivalRatio))
        m_mapIndustrySurvivalRatio.insert(std::make_pair(nLOBOrdinal, dSurvivalRatio));
}

void IndustryRatios::clear() {
    m_mapIndustryLossRatio.clear();
    m_mapIndustrySurvivalRatio.clear();
}

RelativeRatios::RelativeRatios(zkdata::ZkTriangleGroupMgrProt& manager, const LinesOfBusiness& lines)
    : m_manager(manager), m_lines(lines), m_variables(manager) {}

bool RelativeRatios::reportStep(BatchProgress& progress, std::size_t nCounter, std::size_t nTotal,
                                std::wstring& strErrorMessage) {
    if (nCounter % kProgressStep != 0)
        return true;
    std::wostringstream& wossGrouped = m_variables.streams().m_wossGrouped;
    resetStream(wossGrouped);
    wossGrouped << L"Calculating relative ratios: " << nCounter << L" out of " << nTotal;
    if (progress.reportProgress(static_cast<int>(nCounter * 100 / nTotal), wossGrouped.str(), false))
        return true;
    strErrorMessage += kAbortText;
    return false;
}

bool RelativeRatios::calcRelativeRatiosOfBatch(const std::vector<ImportedGroup>& vecGroups,
                                               const IndustryRatios& industry, BatchProgress& progress,
                                               std::wstring& strErrorMessage) {
    const std::size_t nTotal = vecGroups.size();
    std::size_t nCounter = 0;
    std::vector<TGVariable> vecVars;

    for (const ImportedGroup& group : vecGroups) {
        if (!reportStep(progress, nCounter, nTotal, strErrorMessage))
            return false;
        ++nCounter;

        if (std::isnan(group.dLossRatio) && std::isnan(group.dSurvivalRatio))
            continue;

        const TrGrMemberID id(group.nGroupID, 0);
        vecVars.clear();
        if (!m_manager.GetTGVars(id, vecVars)) {
            strErrorMessage += L" Failed to access TG variables in postprocessing that calculates relative ratios.";
            return false;
        }

        bool bChanged = false;
        const auto itLoss = industry.m_mapIndustryLossRatio.find(group.nLOBOrdinal);
        if (!std::isnan(group.dLossRatio) && itLoss != industry.m_mapIndustryLossRatio.end()) {
            const double dQuotient = group.dLossRatio / itLoss->second;
            const std::string strValue = m_variables.makeBandedValue(BandKind::RelativeLossRatio, dQuotient, 2);
            if (!m_variables.AddTGVar(kVarRelativeLossRatio, strValue, vecVars, true)) {
                strErrorMessage += L" Failed to add TG variables in postprocessing that calculates relative ratios.";
                return false;
            }
            bChanged = true;
        }
        const auto itSurvival = industry.m_mapIndustrySurvivalRatio.find(group.nLOBOrdinal);
        if (!std::isnan(group.dSurvivalRatio) && itSurvival != industry.m_mapIndustrySurvivalRatio.end()) {
            const double dQuotient = group.dSurvivalRatio / itSurvival->second;
            const std::string strValue = m_variables.makeBandedValue(BandKind::RelativeSurvivalRatio, dQuotient, 2);
            if (!m_variables.AddTGVar(kVarRelativeSurvivalRatio, strValue, vecVars, true)) {
                strErrorMessage += L" Failed to add TG variables in postprocessing that calculates relative ratios.";
                return false;
            }
            bChanged = true;
        }

        if (bChanged && !m_manager.SetTGVars(id, vecVars, 0, 0)) {
            strErrorMessage += kSaveFailedText;
            return false;
        }
    }
    return true;
}

bool RelativeRatios::groupsByLine(const IndustryRatios& industry,
                                  std::vector<std::vector<TrGrMemberID>>& vecLineIDs, std::size_t& nTotal,
                                  std::wstring& strErrorMessage) {
    // A line without a usable industry ratio keeps an empty list and is not looked up.
    vecLineIDs.reserve(industry.m_mapIndustryLossRatio.size());
    nTotal = 0;
    for (const auto& loss : industry.m_mapIndustryLossRatio) {
        vecLineIDs.emplace_back();
        if (!isNonZeroNumber(loss.second) && !isNonZeroNumber(industrySurvival(industry, loss.first)))
            continue;
        // The check reports its expression and the line it has always
        // reported, so the table keeps the member's name here.
        const std::map<int, std::string>& m_mapLOBOrdinalToLOBDescription = m_lines.m_mapLOBOrdinalToLOBDescription;
        const auto pLOBOrdinalToLOBDescription = m_mapLOBOrdinalToLOBDescription.find(loss.first);
        ZK_ASSERT_AT(pLOBOrdinalToLOBDescription != m_mapLOBOrdinalToLOBDescription.end(), "ambestImporter", 122);
        std::wstring strDescription = ZkStringUtil::ConvertStringToWString(pLOBOrdinalToLOBDescription->second);
        if (strDescription.size() > kMaxVariableText)
            strDescription.resize(kMaxVariableText);
        const std::vector<TGVariable> vecQuery(
            1, TGVariable(kVarLineOfBusiness, std::vector<std::wstring>(1, strDescription)));
        if (!m_manager.GetTGByVar(vecQuery, vecLineIDs.back())) {
            strErrorMessage += L" GetTGByVar() failed.";
            return false;
        }
        nTotal += vecLineIDs.back().size();
    }
    return true;
}

bool RelativeRatios::calcRelativeRatiosByLine(const std::vector<ImportedGroup>& vecGroups, IndustryRatios& industry,
                                              BatchProgress& progress, std::wstring& strErrorMessage) {
    // -- every line with an industry ratio gets an entry in the loss map ----------
    for (const auto& survival : industry.m_mapIndustrySurvivalRatio)
        industry.m_mapIndustryLossRatio.insert(std::make_pair(survival.first, kNaN));

    // -- the groups of every line, as the host finds them by "Line of Business" ---
    std::vector<std::vector<TrGrMemberID>> vecLineIDs;
    std::size_t nTotal = 0;
    if (!groupsByLine(industry, vecLineIDs, nTotal, strErrorMessage))
        return false;

    // -- every group of every line ------------------------------------------------
    // A group this import built has its ratios at full precision; the others
    // only as their variables' texts, which are rounded to two decimals.
    std::unordered_map<unsigned, const ImportedGroup*> mapImported;
    for (const ImportedGroup& group : vecGroups)
        mapImported[group.nGroupID] = &group;
    std::size_t nCounter = 0;
    std::size_t nLine = 0;
    std::vector<TGVariable> vecVars;
    for (const auto& loss : industry.m_mapIndustryLossRatio) {
        const double dIndustryLoss = loss.second;
        const double dIndustrySurvival = industrySurvival(industry, loss.first);
        for (const TrGrMemberID& id : vecLineIDs[nLine]) {
            if (m_manager.IsTGExcluded(id)) {
                ++nCounter;
                continue;
            }
            vecVars.clear();
            if (!m_manager.GetTGVars(id, vecVars)) {
                strErrorMessage += L" GetTGVars() failed.";
                return false;
            }
            double dLossRatio = kNaN;
            double dSurvivalRatio = kNaN;
            storedRatios(vecVars, m_variables.streams(), dLossRatio, dSurvivalRatio);
            const auto itImported = mapImported.find(id.nGroupID);
            if (itImported != mapImported.end()) {
                dLossRatio = itImported->second->dLossRatio;
                dSurvivalRatio = itImported->second->dSurvivalRatio;
            }

            if (!reportStep(progress, nCounter, nTotal, strErrorMessage))
                return false;
            ++nCounter;

            if (std::isnan(dLossRatio) && std::isnan(dSurvivalRatio))
                continue;

            if (!std::isnan(dLossRatio) && isNonZeroNumber(dIndustryLoss)) {
                const double dQuotient = dLossRatio / dIndustryLoss;
                const std::string strValue = m_variables.makeBandedValue(BandKind::RelativeLossRatio, dQuotient, 2);
                if (!m_variables.AddTGVar(kVarRelativeLossRatio, strValue, vecVars, true)) {
                    strErrorMessage += kAddFailedByLineText;
                    return false;
                }
            }
            if (!std::isnan(dSurvivalRatio) && isNonZeroNumber(dIndustrySurvival)) {
                const double dQuotient = dSurvivalRatio / dIndustrySurvival;
                const std::string strValue = m_variables.makeBandedValue(BandKind::RelativeSurvivalRatio, dQuotient, 2);
                if (!m_variables.AddTGVar(kVarRelativeSurvivalRatio, strValue, vecVars, true)) {
                    strErrorMessage += kAddFailedByLineText;
                    return false;
                }
            }
            if (!m_manager.SetTGVars(id, vecVars, 0, 0)) {
                strErrorMessage += kSaveFailedText;
                return false;
            }
        }
        ++nLine;
    }
    return true;
}

} // namespace ambest
