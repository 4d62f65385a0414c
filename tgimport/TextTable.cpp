// Aligned text columns.
#include "tgimport/TextTable.h"

#include <algorithm>

namespace tgimport {

std::size_t columns(const std::string& str) {
    std::size_t n = 0;
    for (unsigned char c : str)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string fitColumns(const std::string& str, std::size_t nColumns) {
    std::size_t nCount = 0;
    for (std::size_t k = 0; k < str.size(); ++k) {
        if ((static_cast<unsigned char>(str[k]) & 0xC0) != 0x80 && nCount++ == nColumns)
            return str.substr(0, k);
    }
    return str;
}

TextTable::TextTable(std::vector<std::string> vecHeader, std::vector<bool> vecRight) : m_vecRight(std::move(vecRight)) {
    m_vecRows.push_back(std::move(vecHeader));
    m_vecRight.resize(m_vecRows[0].size(), false);
}

void TextTable::add(std::vector<std::string> vecRow) {
    vecRow.resize(m_vecRows[0].size());
    m_vecRows.push_back(std::move(vecRow));
}

std::string TextTable::str(const std::string& strIndent, std::size_t nWidth, std::size_t nShrink) const {
    std::vector<std::size_t> vecWidth(m_vecRows[0].size(), 0);
    for (const auto& row : m_vecRows)
        for (std::size_t c = 0; c < row.size(); ++c)
            vecWidth[c] = std::max(vecWidth[c], columns(row[c]));

    // Fit the width: cut the column to shrink, then leave columns out from the right.
    std::size_t nShown = vecWidth.size();
    auto total = [&]() {
        std::size_t n = strIndent.size();
        for (std::size_t c = 0; c < nShown; ++c)
            n += vecWidth[c] + (c ? 2 : 0);
        return n;
    };
    const std::size_t nNatural = nShrink < vecWidth.size() ? vecWidth[nShrink] : 0;
    if (nWidth > 0 && total() > nWidth && nShrink < vecWidth.size()) {
        const std::size_t nOver = total() - nWidth;
        vecWidth[nShrink] = std::max<std::size_t>(std::min<std::size_t>(16, vecWidth[nShrink]),
                                                  vecWidth[nShrink] > nOver ? vecWidth[nShrink] - nOver : 0);
    }
    while (nWidth > 0 && nShown > 1 && total() > nWidth)
        --nShown;

    std::string strOut;
    for (const auto& row : m_vecRows) {
        std::string strLine = strIndent;
        for (std::size_t c = 0; c < nShown; ++c) {
            std::string strCell = row[c];
            if (c == nShrink && vecWidth[c] < nNatural && columns(strCell) > vecWidth[c])
                strCell = fitColumns(strCell, vecWidth[c] - 1) + "~";
            const std::string strPad(vecWidth[c] - columns(strCell), ' ');
            if (c)
                strLine += "  ";
            strLine += m_vecRight[c] ? strPad + strCell : strCell + strPad;
        }
        while (!strLine.empty() && strLine.back() == ' ')
            strLine.pop_back();
        strOut += strLine + "\n";
    }
    return strOut;
}

} // namespace tgimport
