// The report's rules for paper: A4 landscape, a group to a page (its title
// on the first), tables and charts whole and headings with what follows.
#pragma once

namespace tgimport::report {

//! The @page rule and the print media rules of every report page. With them
//! a 10x10 group prints on three A4 landscape pages: the rules shrink the
//! type and the charts, keep each table, chart and legend whole, keep
//! headings with what follows, and start each section on a new page but the
//! one after the title. A table of companies, longer than a page, breaks
//! between rows (its header repeats).
extern const char* const kPrintStyle;

} // namespace tgimport::report
