// `tgimport report`: one self-contained HTML file (inline CSS and SVG, no
// script, nothing fetched) with a section per group and a page per line of
// business.
#pragma once

#include "document_store/DocumentStore.h"
#include "tgimport/GroupList.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! A report that cannot be made as asked; the text says why.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The most groups a report holds without --force.
constexpr std::size_t kReportGroupLimit = 500;

//! What a report is to hold.
struct ReportRequest {
    std::vector<std::string> vecGroups; //!< group names, as `show` takes them (a company number: all its groups)
    std::vector<std::string> vecLines;  //!< line codes ("WC") or descriptions
    std::string strOut;                 //!< the HTML file ("-": the standard output), or the folder
    bool bForce = false;                //!< more than kReportGroupLimit groups; a folder that is not empty
    bool bLineGroups = false;           //!< a section for every group of each line too
    GroupFilter filter;                 //!< more groups, selected as `groups` selects them
    bool bFolder = false;               //!< strOut is a folder: an index, a page per group and per line
};

//! What a report holds.
struct ReportCounts {
    std::size_t nGroups = 0;
    std::size_t nLines = 0;
};

//! Writes the report of \p request: a page for each line with every company's
//! relative loss and survival ratio, and a section for every named group (and,
//! with bLineGroups, for every group of each line); a company of a line's
//! page links to its group's section when the report has one. The file is written beside its name
//! and renamed into place once complete.
//! \warning throws NotFoundError (an unknown group), ReportError (an unknown
//! line, too many groups), ExportError (the file cannot be written).
ReportCounts writeHtmlReport(docstore::DocumentStore& store, const ReportRequest& request);

} // namespace tgimport
