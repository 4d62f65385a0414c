// The group builder: one block of Schedule P triangles becomes one triangle
// group of the host, with its member triangles, premiums, exposures, derived
// triangles, modelling sets and variables.
#pragma once

#include "groupbuild/VariableWriter.h"
#include "host/DataModel.h"
#include "host/ImportServices.h"
#include "reference/LinesOfBusiness.h"
#include "reference/TriangleTypes.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ambest {

using zkdata::DataTriangleSmPtr;
using zkdata::DoubleTriangle;
using zkdata::ExposureObjectSmPtr;
using zkdata::ModellingSetSmPtr;
using zkdata::PremiumsObjectSmPtr;
using zkdata::ZkTriangleGroupMgrSmPtr;
using zkdata::ZkTriangleGroupSmPtr;
using zkfoundation::DimensionSetSmPtr;
using zkfoundation::TGVariable;
using zkfoundation::TrGrMemberID;

//! A company's record of the company directory: the header names and the
//! company's values, which become the group's first variables, paired by position.
struct DirectoryRecord {
    std::vector<std::wstring> m_vecGeneralInfoHeader;
    std::vector<std::string> m_vecGeneralInfoValues;
};

//! The records of filled cells of the triangles one build wrote, by name; a
//! triangle not here has every cell filled. Its entries (names and records)
//! are kept from build to build, so that they are allocated once.
class FilledByName {
public:
    void clear() { m_nUsed = 0; }
    //! The record of \p strName; a record of every cell when there is none.
    const FilledRecord& of(const std::wstring& strName) const;
    //! \p filled becomes the record of \p strName (it may be one of this table's).
    void set(const std::wstring& strName, const FilledRecord& filled);

private:
    std::vector<std::pair<std::wstring, FilledRecord>> m_vecEntries;
    std::size_t m_nUsed = 0;
};

//! What the builder asks for one group.
struct GroupBuildInput {
    std::wstring strGroupName;
    //! Line-of-business ordinal, for the variable "Line of Business".
    int nLOBOrdinal = 0;
    //! The group's shape; every member is made in it.
    DimensionSetSmPtr pDimensionSet;
    //! The shape is the 20x10 one: its sums and tests start at origin 10 (2004).
    bool b20x10 = false;
    //! An existing group of the name is overwritten (else the build fails).
    bool bAllowUpdate = false;
    //! The group gets no variables.
    bool bSkipVariables = false;
};

//! What became of one group.
enum class BuildOutcome { Created, Updated, Skipped, Failed };

//! The import log's word for \p eOutcome: " created", " updated", " skipped"
//! (the line is the group name followed by it); null for Failed.
const wchar_t* outcomeText(BuildOutcome eOutcome);

//! What the builder hands back.
struct GroupBuildResult {
    BuildOutcome eOutcome = BuildOutcome::Failed;
    //! The saved group's id; 0 unless created or updated.
    unsigned nGroupID = 0;
    //! The group's loss and survival ratios as its variables state them; NaN
    //! when the group has none (also when skipped or built without variables).
    double dLossRatio = std::numeric_limits<double>::quiet_NaN();
    double dSurvivalRatio = std::numeric_limits<double>::quiet_NaN();
    //! The group name followed by what failed, when the build failed.
    std::wstring strErrorMessage;
};

//! Builds triangle groups in one host document.
class GroupBuilder {
public:
    //! \p manager is the document the groups go into; \p lines gives the
    //! "Line of Business" descriptions. Both must outlive the builder.
    GroupBuilder(zkdata::ZkTriangleGroupMgrProt& manager, const LinesOfBusiness& lines);

    //! Builds the group \p input names from \p vecTriangles, the block's
    //! triangles in \p input's shape, and \p record. The triangles are
    //! brought into the form the group keeps in place (tail filled beyond
    //! development 9, cumulated or decumulated), and a caller that cuts a
    //! further shape from them sees them so. A block without paid losses, or
    //! whose cumulative paid losses have no positive cell in the years
    //! counted, is skipped.
    //! \warning throws zksysbase::AssertionException when the line has no
    //! description or the paid-loss triangles are missing after the members.
    GroupBuildResult buildTriangleGroup(const GroupBuildInput& input,
                                        std::vector<TriangleAndTrTypeDetails>& vecTriangles,
                                        const DirectoryRecord& record);

    //! The band labels and variable lists the builder writes.
    VariableWriter& variables() { return m_variables; }
    //! The names of the modelling sets that take the gross premiums "EPG".
    const std::vector<std::wstring>& grossTriangleNames() const { return m_vecGrossTriangleNames; }
    //! The host records which cells a row filled: the caller gives the
    //! block's triangles their records (TriangleAndTrTypeDetails::filled).
    bool keepsFilledCells() const { return m_pFilledCells != nullptr; }

private:
    struct GroupBuild;

    bool getOrCreateGroup(GroupBuild& build);
    bool addMembers(GroupBuild& build, std::vector<TriangleAndTrTypeDetails>& vecTriangles);
    bool addPremiums(GroupBuild& build, const TriangleAndTrTypeDetails& entry);
    bool deriveTriangles(GroupBuild& build);
    bool aggregate(GroupBuild& build, bool bWithGross);
    bool addUltimateHeldPremiums(GroupBuild& build);
    void addNormalisedSets(GroupBuild& build);
    void setPremiumsOfSets(GroupBuild& build);
    bool buildVariables(GroupBuild& build, const DirectoryRecord& record);
    //! The variables of a group that had none: the first \p nCount pairs of
    //! \p record's and the computed names and values.
    bool buildNewVariables(GroupBuild& build, const DirectoryRecord& record, const std::vector<std::wstring>& vecNames,
                           const std::vector<std::string>& vecValues, std::size_t nCount);
    //! The computed variables, in their order: names into \p vecNames, values into \p vecValues.
    void computeVariables(GroupBuild& build, std::vector<std::wstring>& vecNames, std::vector<std::string>& vecValues);
    //! The build fails with the group name followed by \p szMessage; \return false.
    bool failBuild(GroupBuild& build, const wchar_t* szMessage);

    //! Also hands the host that records them the cells \p filled.
    DataTriangleSmPtr CreateTriangleWithData(GroupBuild& build, const std::wstring& strName,
                                             const DoubleTriangle& data, int nType, bool bIncremental,
                                             const FilledRecord& filled);
    //! Tells the host that records them which cells of \p pTriangle, named
    //! \p strName, a row filled, and keeps it for what is derived from it.
    void setFilled(GroupBuild& build, const DataTriangleSmPtr& pTriangle, const std::wstring& strName,
                   const FilledRecord& filled);
    //! \p filled: the record of the sum's cells (FilledRecord.h), for a host that records them.
    ModellingSetSmPtr AggregateTriangles(GroupBuild& build, DataTriangleSmPtr pA, DataTriangleSmPtr pB,
                                         double dWeightA, double dWeightB, const std::wstring& strName, int nType,
                                         bool bIncremental, const FilledRecord& filled);
    bool DecumulateTriangle(GroupBuild& build, const std::wstring& strCumulative,
                            const std::wstring& strIncremental);

    zkdata::ZkTriangleGroupMgrProt& m_manager;
    //! The manager's record of filled cells, when the host offers one.
    zkdata::FilledCellsProt* m_pFilledCells;
    const LinesOfBusiness& m_lines;
    VariableWriter m_variables;
    //! Modelling sets of these names take the premiums "EPG", the others "EP".
    std::vector<std::wstring> m_vecGrossTriangleNames;
    //! The working records of the build under way.
    FilledByName m_filledByName;
    //! The variables of a directory record, made once for all the groups of its company.
    struct DirectoryVariables {
        bool bValid = false;
        std::vector<std::wstring> vecHeader; //!< the record they were made of (as many names as values)
        std::vector<std::string> vecValues;
        std::vector<TGVariable> vecVars; //!< for each pair; no name for an empty value
        //! Makes the variables anew unless \p record is the one they were made of; \return whether it did.
        bool refresh(const DirectoryRecord& record);
    };
    DirectoryVariables m_directoryVariables;
    //! The variable list of a new group; its entries are kept from group to group.
    std::vector<TGVariable> m_vecNewVariables;
    //! The operands of AggregateTriangles (empty between its calls) and their weights.
    std::vector<zkdata::DataTriangleConstSmPtr> m_vecOperands;
    std::vector<double> m_vecWeights;
    //! The name of a paid-loss triangle, made of its entry's name and its form.
    std::wstring m_strPaidName;
};

//! Get-or-create of a member: \p pFound when it is there, else the object
//! \p create() makes, named \p strName and attached to \p pGroup (null when
//! \p create fails).
template <class MemberSmPtr, class Create>
MemberSmPtr getOrCreateMember(MemberSmPtr pFound, const ZkTriangleGroupSmPtr& pGroup, const std::wstring& strName,
                              Create&& create) {
    if (!!pFound)
        return pFound;
    MemberSmPtr pMember = create();
    if (!pMember)
        return pMember;
    pMember->GetDataObject()->SetName(strName);
    pMember->GetDataObject()->AttachToGroup(pGroup);
    return pMember;
}

//! The exposure \p strName of \p pGroup, made in \p pDimensionSet if it is not
//! there, given \p vecValues with every value of 0 or less replaced by 1 (an
//! exposure divides). \return null when the host cannot make it.
ExposureObjectSmPtr CreateExposure(const DimensionSetSmPtr& pDimensionSet, ZkTriangleGroupSmPtr pGroup,
                                   const std::vector<double>& vecValues, const std::wstring& strName);

//! The modelling set \p strName (empty: the triangle's own name) of
//! \p pGroup, made if it is not there, with \p pTriangle as its triangle.
ModellingSetSmPtr CreateDatasetForTriangle(DataTriangleSmPtr pTriangle, ZkTriangleGroupSmPtr pGroup,
                                           const std::wstring& strName);

//! The paid-loss test of \p dims over the origins from \p nStartRow: true when
//! a cell of \p cumulative there is positive. \p dLatestPaidSum gets the
//! incremental paid amounts of the latest calendar year of those origins
//! but the last; \p nNonPositive the cells of \p incremental up to
//! development 9, over every origin, that are 0 or less.
bool checkPaidLosses(const zkfoundation::DimensionSetProt& dims, const DoubleTriangle& cumulative,
                     const DoubleTriangle& incremental, int nStartRow, double& dLatestPaidSum, int& nNonPositive);

} // namespace ambest
