// What the commands that print a table of records share (groups, screen,
// lookback): their --format, --top, the check of --sort, the --triangle and
// --shape of a line's companies, and the width of the terminal that the table
// is fitted to.
#pragma once

#include "tgimport/CommandTable.h"
#include "tgimport/TableLayout.h"

#include <string>
#include <vector>

namespace tgimport {

//! --format FORMAT: table (the default), csv, tsv or json.
Option recordFormatOption();

//! --top N, a count above 0; \p strHelp says what it keeps.
Option topOption(const std::string& strHelp);

//! --triangle NAME: the cumulative loss triangle that a line's companies are
//! compared on, PL(C) (the default), IL(C), PL(C)G or IL(C)G.
Option lossTriangleOption();

//! --shape SHAPE of a line's groups, 10x10 (the default) or 20x10; \p strHelp says so.
Option lineShapeOption(const std::string& strHelp);

//! Whether \p strValue of --sort, without the '-' of a descending order, is one of \p vecColumns.
bool isSortColumn(const std::string& strValue, const std::vector<std::string>& vecColumns);

//! The usage error of --sort \p strValue when it is none of \p vecColumns
//! (the message lists them); empty when it is one.
std::string checkSortColumn(const std::string& strValue, const std::vector<std::string>& vecColumns);

//! The width that the tables of the standard output are fitted to: the
//! terminal's columns when it goes to one; else COLUMNS when that is set to
//! a number; else 0, a file or a pipe, whose tables are not fitted.
int outputWidth();

//! The width that the explanations above a table are broken to: 100
//! characters, or less when \p fit's width is less.
std::size_t headingWidth(const TableFit& fit);

//! What the fitting note says of piped output (TableFit::note).
inline constexpr const char* kWholeLines = "piped, the lines are whole";

} // namespace tgimport
