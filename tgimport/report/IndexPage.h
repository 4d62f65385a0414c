// The index page of a folder report: every group of the report in one table
// with its key figures, filtered by line and shape, searched by name and
// sorted by any column, all by a small inline script (nothing is fetched).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tgimport::report {

//! The key figures of the index, in the order of its columns.
enum IndexFigure {
    kLossRatio,
    kEarnedPremium,
    kReservesHeld,
    kSurvivalRatio,
    kIbnrShare,
    kRelativeLossRatio,
    kRelativeSurvivalRatio,
    kIndexFigures
};

//! One group of the index.
struct IndexRow {
    std::string strHref;  //!< its page, relative to the index ("groups/12.html")
    std::string strGroup; //!< its name
    std::string strCompanyNumber;
    std::string strCompanyName;
    std::string strParent; //!< the group of companies it belongs to ("Group Name"); may be empty
    std::string strLineCode;
    std::string strLineHref; //!< its line's page; empty when the report has none
    std::string strShape;    //!< "10x10"
    std::optional<double> aFigures[kIndexFigures];
};

//! One line of business of the report.
struct IndexLine {
    std::string strCode;
    std::string strDescription;
    std::string strHref; //!< its page
    std::size_t nGroups = 0;
};

//! The body of the index page (from its header to its script): \p strMeta
//! under the title, the lines with their pages, and the table of \p vecRows
//! in their order, with a search box (group, company, parent group or company
//! number, in any case), a choice of line and of shape, the count shown, and
//! column headers that sort (numbers by value, empty cells last).
std::string indexBody(const std::string& strTitle, const std::string& strMeta, const std::vector<IndexLine>& vecLines,
                      const std::vector<IndexRow>& vecRows);

} // namespace tgimport::report
