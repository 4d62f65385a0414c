// `screen`: each company of a line against its peers, as a table of records
// (RecordTable) with the lines that head it.
#pragma once

#include "reference/Vocabulary.h"
#include "tgimport/LineData.h"
#include "tgimport/RecordTable.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tgimport {

//! What a screen is asked for.
struct ScreenRequest {
    std::string strLine;                 //!< the line's code
    std::string strShape = ambest::kShape10x10;
    std::string strTriangle = ambest::kCumulativePaid;
    double dThreshold = 3.0;             //!< |robust z| above this is flagged
    std::vector<double> vecBandLimits;   //!< the size bands' limits; empty: the line's quartiles
};

//! The screen of a line with what it was made of.
struct ScreenResult {
    LineData data;
    std::optional<double> dLossRatio;    //!< the industry's chain-ladder loss ratio (Bornhuetter-Ferguson's prior)
    development::LineScreen screen;      //!< its companies are those of data.vecCompanies that have the triangle
    std::vector<std::size_t> vecGroups;  //!< the index in data.vecCompanies of each of screen.vecCompanies
    std::size_t nLeftOut = 0;            //!< groups of the line without the triangle
};

//! The screen of the line \p request names in \p store.
//! \warning throws LineError, docstore::StoreError.
ScreenResult screenOf(docstore::DocumentStore& store, const ScreenRequest& request);

//! The screen of a line already read.
ScreenResult screenOf(LineData data, const ScreenRequest& request);

//! The records of \p result: the industry aggregate first (pinned), then the
//! companies in the order of the line; with \p pOnly the groups of those IDs alone.
RecordTable screenRecords(const ScreenResult& result, const std::set<unsigned>* pOnly = nullptr);

//! The lines above the text table: the line, the triangle, the peers, the
//! bands, the prior loss ratio, the threshold, and what the columns mean.
std::string screenHeading(const ScreenResult& result, const ScreenRequest& request, std::size_t nShown);

//! The columns of a screen of \p nDevelopments developments, as --sort takes them.
std::vector<std::string> screenColumns(int nDevelopments);

//! The text of Mack's two tests of \p test (inside both: "pass").
std::string testsText(const std::optional<development::CalendarYearTest>& calendarYear,
                      const std::optional<development::CorrelationTest>& correlation);

} // namespace tgimport
