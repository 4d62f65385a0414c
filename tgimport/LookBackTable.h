// `lookback`: how the projections of a method made at an earlier evaluation
// came out, for one group (by accident year) or every company of a line (by
// company, with the line's summary), as a table of records (RecordTable).
#pragma once

#include "development/LookBack.h"
#include "reference/Vocabulary.h"
#include "tgimport/LineData.h"
#include "tgimport/RecordTable.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tgimport {

//! A method by its name in --method: "chain-ladder", "bf", "cape-cod".
struct LookBackMethodName {
    const char* szName;
    const char* szLabel;   //!< "Chain ladder"
    development::LookBackMethod eMethod;
};
const std::vector<LookBackMethodName>& lookBackMethods();

//! What a look back is asked for: a line (strLine) or one group (strGroup).
struct LookBackRequest {
    std::string strLine;
    std::string strGroup;
    std::string strShape = ambest::kShape10x10;
    std::string strTriangle = ambest::kCumulativePaid;
    std::vector<std::string> vecMethods = {"chain-ladder"};
    std::optional<int> nYearsBack;     //!< empty: half the accident years (5 for 10x10, 10 for 20x10)
};

//! The look backs of one method.
struct MethodLookBack {
    const LookBackMethodName* pMethod = nullptr;
    std::vector<development::LookBack> vecLooks;   //!< one per group of LookBackResult::vecGroups
    development::LookBackSummary summary;
};

//! The look backs of a line or of one group.
struct LookBackResult {
    LineData data;                       //!< for one group: the group alone in vecCompanies
    std::vector<std::size_t> vecGroups;  //!< the indexes into data.vecCompanies of the groups looked back on
    std::size_t nLeftOut = 0;            //!< groups without the triangle
    int nYearsBack = 0;
    int nLatestYear = 0;                 //!< the latest evaluation
    std::optional<double> dLossRatio;    //!< the industry's loss ratio at the cut (Bornhuetter-Ferguson's prior)
    std::vector<MethodLookBack> vecMethods;
    bool bGroup = false;                 //!< a single group was asked for
};

//! The look back \p request asks for.
//! \warning throws LineError, NotFoundError, docstore::StoreError.
LookBackResult lookBackOf(docstore::DocumentStore& store, const LookBackRequest& request);

//! The look back of \p data, a line read (or, when \p request names a group,
//! that group's LineData). With \p pOnly only the line's groups of those IDs
//! are looked back on (and summarised), at the cut and latest evaluation of the
//! whole line: a group's look back needs no other company's figures.
LookBackResult lookBackOf(LineData data, const LookBackRequest& request, const std::set<unsigned>* pOnly = nullptr);

//! The records of a line's look back: a row per company and method; of a
//! group's: a row per accident year and method, and each method's total.
//! With \p pOnly, a line's groups of those IDs alone.
RecordTable lookBackRecords(const LookBackResult& result, const std::set<unsigned>* pOnly = nullptr);

//! The lines above the table, and (for a line) each method's summary with a
//! histogram of the distances.
std::string lookBackHeading(const LookBackResult& result);
std::string lookBackSummaryText(const LookBackResult& result);

//! The columns of a line's look back, as --sort takes them.
std::vector<std::string> lookBackColumns();

//! The counts of \p vecDistances in the bins of one standard error from -4
//! to 4 (below -4 in the first, from 4 in the last): 10 bins.
std::vector<int> distanceHistogram(const std::vector<double>& vecDistances);

} // namespace tgimport
