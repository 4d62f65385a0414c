// Plain-text tables of the show and groups commands.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tgimport {

//! Characters (not bytes) of a UTF-8 text.
inline std::size_t columns(const std::string& str) {
    std::size_t n = 0;
    for (unsigned char c : str)
        n += (c & 0xC0) != 0x80;
    return n;
}

//! A table of text cells; columns flagged in \p vecRight are right-aligned.
class Table {
public:
    explicit Table(std::vector<std::string> vecHeader, std::vector<bool> vecRight = {})
        : m_vecRight(std::move(vecRight)) {
        m_vecRows.push_back(std::move(vecHeader));
        m_vecRight.resize(m_vecRows[0].size(), false);
    }
    void add(std::vector<std::string> vecRow) {
        vecRow.resize(m_vecRows[0].size());
        m_vecRows.push_back(std::move(vecRow));
    }
    std::string str(const std::string& strIndent = "  ") const {
        std::vector<std::size_t> vecWidth(m_vecRows[0].size(), 0);
        for (const auto& row : m_vecRows)
            for (std::size_t c = 0; c < row.size(); ++c)
                vecWidth[c] = std::max(vecWidth[c], columns(row[c]));
        std::string strOut;
        for (const auto& row : m_vecRows) {
            std::string strLine = strIndent;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string strPad(vecWidth[c] - columns(row[c]), ' ');
                if (c)
                    strLine += "  ";
                strLine += m_vecRight[c] ? strPad + row[c] : row[c] + strPad;
            }
            while (!strLine.empty() && strLine.back() == ' ')
                strLine.pop_back();
            strOut += strLine + "\n";
        }
        return strOut;
    }

private:
    std::vector<std::vector<std::string>> m_vecRows;
    std::vector<bool> m_vecRight;
};

} // namespace tgimport
