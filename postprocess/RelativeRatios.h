// The relative ratios: every group's loss and survival ratio divided by the
// industry aggregate's ratio of the same line, stored as two further
// triangle-group variables.
#pragma once

#include "groupbuild/VariableWriter.h"
#include "host/DataModel.h"
#include "postprocess/BatchProgress.h"
#include "reference/LinesOfBusiness.h"

#include <map>
#include <string>
#include <vector>

namespace ambest {

//! One group built by a batch.
struct ImportedGroup {
    unsigned nGroupID;
    int nLOBOrdinal;
    double dLossRatio;
    double dSurvivalRatio;
    bool b20x10;
};

//! The industry aggregate's ratios by line ordinal.
struct IndustryRatios {
    //! Keeps the ratios of the industry's group of a line; NaN and 0 are
    //! passed over, and the first value of a line stays.
    void keepIndustryRatios(int nLOBOrdinal, double dLossRatio, double dSurvivalRatio);
    bool empty() const { return m_mapIndustryLossRatio.empty() && m_mapIndustrySurvivalRatio.empty(); }
    void clear();

    std::map<int, double> m_mapIndustryLossRatio;
    std::map<int, double> m_mapIndustrySurvivalRatio;
};

//! Computes and stores the relative ratios in one host document.
class RelativeRatios {
public:
    //! \p manager and \p lines must outlive the object.
    //! \warning throws std::runtime_error when the user's locale is not installed.
    RelativeRatios(zkdata::ZkTriangleGroupMgrProt& manager, const LinesOfBusiness& lines);

    //! The pass over the groups of the batch, \p vecGroups with the ratios
    //! the builder handed back. A failure or an abort appends its text to
    //! \p strErrorMessage. Progress goes to the second line, every tenth group.
    bool calcRelativeRatiosOfBatch(const std::vector<ImportedGroup>& vecGroups, const IndustryRatios& industry,
                                   BatchProgress& progress, std::wstring& strErrorMessage);
    //! The pass over every group of the document whose "Line of Business" is
    //! a line of \p industry, with the ratios its variables state (those of
    //! \p vecGroups, the groups this batch built, at full precision). Every
    //! line of the survival map gets an entry in the loss map first (NaN
    //! where it has none).
    bool calcRelativeRatiosByLine(const std::vector<ImportedGroup>& vecGroups, IndustryRatios& industry,
                                  BatchProgress& progress, std::wstring& strErrorMessage);

private:
    //! The progress report of group \p nCounter of \p nTotal (every tenth one).
    bool reportStep(BatchProgress& progress, std::size_t nCounter, std::size_t nTotal, std::wstring& strErrorMessage);
    //! The lists of group ids of each line of \p industry's loss map, in its order; \p nTotal their sum.
    bool groupsByLine(const IndustryRatios& industry, std::vector<std::vector<zkfoundation::TrGrMemberID>>& vecLineIDs,
                      std::size_t& nTotal, std::wstring& strErrorMessage);

    zkdata::ZkTriangleGroupMgrProt& m_manager;
    const LinesOfBusiness& m_lines;
    VariableWriter m_variables;
};

} // namespace ambest
