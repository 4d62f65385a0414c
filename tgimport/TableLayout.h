// Fitting a text table to the terminal: which columns get how many characters,
// how a group name is shortened, and how a wide table is split into blocks of
// columns. Widths only; TextTable lays out the text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tgimport {

//! The widths a table's columns get within a line's width.
struct ColumnWidths {
    std::vector<std::size_t> vecWidths;
    bool bShortened = false; //!< the column to shorten is narrower than its longest text
    bool bFits = true;       //!< the lines fit the width (false: even the shortest column leaves them wider)
};

//! The widths of columns of natural widths \p vecNatural in lines of \p nWidth
//! characters (0: no limit), \p nFixed of them taken by the indent and the
//! separators: the column \p nShrink is shortened first and alone, down to
//! \p nMinShrink characters; every other column keeps its width, so no figure
//! is cut or left out.
ColumnWidths fitColumnWidths(std::vector<std::size_t> vecNatural, std::size_t nFixed, std::size_t nWidth,
                             std::size_t nShrink, std::size_t nMinShrink);

//! What a shortened group name keeps of its end.
enum class NameTail {
    NumberLineShape, //!< "_1767_WC_10x10": where nothing beside the name shows the line and shape
    Number,          //!< "_1767": where columns of their own show the line and shape
};

//! \p strName (UTF-8) in at most \p nColumns characters. A group name of the
//! importer's form, COMPANY_NUMBER_LINE_SHAPE, keeps its tail \p eTail
//! ("State Farm M~_1767_WC_10x10", "State Farm Mut Grp~_1767"), which tells
//! the groups of one company apart; other texts, and names too short for their
//! tail, are cut at the end. A cut is marked by '~'.
std::string shortenName(const std::string& strName, std::size_t nColumns, NameTail eTail = NameTail::NumberLineShape);

//! \p strText with each of its lines wider than \p nWidth characters (a title,
//! a note; a fitted table has none) broken at blanks, the continuations
//! indented by two; the others as they are. \p nWidth 0: the text as it is.
std::string wrapWideLines(const std::string& strText, std::size_t nWidth);

//! No column (FitRule::nShrink).
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

//! How a text table that is wider than its width is fitted, in steps until
//! it fits: its headings are broken at their blanks onto several lines
//! (which loses nothing); the texts of column \p nWrap (a list of figures)
//! are broken at their blanks onto several lines, the column no narrower than
//! \p nMinWrap; the column \p nShrink (a name) is shortened, to no fewer than
//! \p nMinShrink characters; the table is split into blocks of columns, each
//! repeating the first \p nLabels. No figure is cut.
struct FitRule {
    std::size_t nWrap = kNoColumn;
    std::size_t nMinWrap = 24;
    std::size_t nShrink = kNoColumn;
    std::size_t nMinShrink = 12;
    //! The column nShrink holds group names, shortened keeping this much of their end.
    bool bGroupNames = false;
    NameTail eTail = NameTail::Number;
    std::size_t nLabels = 1;
};

//! The width the tables of one output are fitted to (0: none, the lines are
//! whole) and what the fitting did to them, for the one line that says so.
struct TableFit {
    std::size_t nWidth = 0;
    bool bShortened = false; //!< texts of a column were shortened
    bool bSplit = false;     //!< a table was split into blocks of columns
    //! "(fitted to 90 columns: names shortened; WHOLE)", or "tables in blocks
    //! of columns", with its line end; empty when no table lost a character.
    std::string note(const std::string& strWhole) const;
};

//! The columns of each block when a table of column widths \p vecWidths is
//! split to fit lines of \p nWidth characters: every block repeats the
//! first \p nKeep columns (the row labels) and takes as many of the others,
//! in order, as fit (at least one); \p nIndent characters before each line,
//! \p nSeparator between columns. One block when everything fits or \p nWidth is 0.
std::vector<std::vector<std::size_t>> columnBlocks(const std::vector<std::size_t>& vecWidths, std::size_t nKeep,
                                                   std::size_t nIndent, std::size_t nSeparator, std::size_t nWidth);

} // namespace tgimport
