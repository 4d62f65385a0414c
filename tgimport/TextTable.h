// A table of text cells laid out in aligned columns for the terminal.
#pragma once

#include "tgimport/TableLayout.h"

#include <string>
#include <vector>

namespace tgimport {

//! Characters (not bytes) of a UTF-8 text.
std::size_t columns(const std::string& str);

//! \p str cut to at most \p nColumns characters (UTF-8 aware: a multi-byte
//! character counts once and is never split).
std::string fitColumns(const std::string& str, std::size_t nColumns);

//! Rows of text cells under a header; columns flagged right-aligned are padded on the left.
class TextTable {
public:
    explicit TextTable(std::vector<std::string> vecHeader, std::vector<bool> vecRight = {});
    void add(std::vector<std::string> vecRow);
    //! The table, each line starting with \p strIndent, columns two blanks apart.
    std::string str(const std::string& strIndent = "  ") const;
    //! The table fitted to \p fit's width as \p rule says, when it is wider;
    //! what the fitting did is added to \p fit.
    std::string str(const std::string& strIndent, TableFit& fit, const FitRule& rule = FitRule()) const;

private:
    //! The lines of the columns \p vecColumns (every one when empty) in widths
    //! \p vecWidths, the header's on several lines when \p bFitted, the texts of
    //! \p rule's columns wrapped and shortened to their width.
    std::string lines(const std::string& strIndent, const std::vector<std::size_t>& vecWidths, bool bFitted,
                      const std::vector<std::size_t>& vecColumns, const FitRule& rule) const;

    std::vector<std::vector<std::string>> m_vecRows;
    std::vector<bool> m_vecRight;
};

} // namespace tgimport
