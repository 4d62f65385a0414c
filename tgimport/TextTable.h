// A table of text cells laid out in aligned columns for the terminal.
#pragma once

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
    //! With \p nWidth (0: no limit) the lines fit that many characters: column
    //! \p nShrink is cut first (to no fewer than 16 characters, cut texts
    //! ending in '~'), then columns are left out from the right.
    std::string str(const std::string& strIndent = "  ", std::size_t nWidth = 0, std::size_t nShrink = 0) const;

private:
    std::vector<std::vector<std::string>> m_vecRows;
    std::vector<bool> m_vecRight;
};

} // namespace tgimport
