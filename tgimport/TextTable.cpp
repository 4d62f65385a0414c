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

namespace {

//! \p strHeading broken at its blanks into lines of at most \p nWidth
//! characters (a longer word stays whole on its line).
std::vector<std::string> headingLines(const std::string& strHeading, std::size_t nWidth) {
    std::vector<std::string> vecLines;
    std::string strWord;
    auto place = [&]() {
        if (strWord.empty())
            return;
        if (!vecLines.empty() && columns(vecLines.back()) + 1 + columns(strWord) <= nWidth)
            vecLines.back() += " " + strWord;
        else
            vecLines.push_back(strWord);
        strWord.clear();
    };
    for (char c : strHeading) {
        if (c == ' ')
            place();
        else
            strWord += c;
    }
    place();
    if (vecLines.empty())
        vecLines.push_back(std::string());
    return vecLines;
}

//! Characters of the longest blank-free word of \p str.
std::size_t longestWord(const std::string& str) {
    std::size_t nLongest = 0;
    for (const std::string& strWord : headingLines(str, 0))
        nLongest = std::max(nLongest, columns(strWord));
    return nLongest;
}

std::size_t lineWidth(const std::vector<std::size_t>& vecWidths, std::size_t nIndent) {
    std::size_t n = nIndent;
    for (std::size_t c = 0; c < vecWidths.size(); ++c)
        n += vecWidths[c] + (c ? 2 : 0);
    return n;
}

} // namespace

std::string TextTable::str(const std::string& strIndent) const {
    TableFit none;
    return str(strIndent, none);
}

std::string TextTable::str(const std::string& strIndent, TableFit& fit, const FitRule& rule) const {
    const std::size_t nColumns = m_vecRows[0].size();
    std::vector<std::size_t> vecWidths(nColumns, 0), vecBody(nColumns, 0);
    for (std::size_t r = 0; r < m_vecRows.size(); ++r)
        for (std::size_t c = 0; c < nColumns; ++c)
            (r ? vecBody : vecWidths)[c] = std::max((r ? vecBody : vecWidths)[c], columns(m_vecRows[r][c]));
    for (std::size_t c = 0; c < nColumns; ++c)
        vecWidths[c] = std::max(vecWidths[c], vecBody[c]);
    if (fit.nWidth == 0 || lineWidth(vecWidths, strIndent.size()) <= fit.nWidth)
        return lines(strIndent, vecWidths, false, {}, rule);

    // A caption row (a text in the first column alone, such as "Industry (...)") may
    // reach into the empty cells beside it.
    vecBody[0] = 0;
    for (std::size_t r = 1; r < m_vecRows.size(); ++r)
        if (nColumns == 1 || std::any_of(m_vecRows[r].begin() + 1, m_vecRows[r].end(),
                                         [](const std::string& str) { return !str.empty(); }))
            vecBody[0] = std::max(vecBody[0], columns(m_vecRows[r][0]));
    // Headings on several lines, each column as wide as its cells or its longest word.
    for (std::size_t c = 0; c < nColumns; ++c)
        vecWidths[c] = std::max(vecBody[c], longestWord(m_vecRows[0][c]));
    const std::size_t nFixed = strIndent.size() + 2 * (nColumns - 1);
    // The list of figures on several lines, then the names shortened.
    for (const std::pair<std::size_t, std::size_t>& column : {std::make_pair(rule.nWrap, rule.nMinWrap),
                                                             std::make_pair(rule.nShrink, rule.nMinShrink)}) {
        if (column.first >= nColumns)
            continue;
        std::size_t nLeast = column.second;
        for (std::size_t r = 0; r < m_vecRows.size(); ++r)
            nLeast = std::max(nLeast, column.first == rule.nWrap || r == 0 ? longestWord(m_vecRows[r][column.first]) : 0);
        vecWidths = fitColumnWidths(vecWidths, nFixed, fit.nWidth, column.first, nLeast).vecWidths;
        if (column.first == rule.nShrink && vecWidths[column.first] < vecBody[column.first])
            fit.bShortened = true;
    }
    // Blocks of columns, each repeating the labels.
    const std::vector<std::vector<std::size_t>> vecBlocks =
        columnBlocks(vecWidths, rule.nLabels, strIndent.size(), 2, fit.nWidth);
    if (vecBlocks.size() == 1)
        return lines(strIndent, vecWidths, true, {}, rule);
    fit.bSplit = true;
    std::string strOut;
    for (std::size_t b = 0; b < vecBlocks.size(); ++b)
        strOut += (b ? "\n" : "") + lines(strIndent, vecWidths, true, vecBlocks[b], rule);
    return strOut;
}

std::string TextTable::lines(const std::string& strIndent, const std::vector<std::size_t>& vecWidths, bool bFitted,
                             const std::vector<std::size_t>& vecShown, const FitRule& rule) const {
    std::vector<std::size_t> vecColumns = vecShown;
    if (vecColumns.empty())
        for (std::size_t c = 0; c < vecWidths.size(); ++c)
            vecColumns.push_back(c);
    // Each row's cells as lines: a heading's last line beside the cells, a wrapped cell's first at the top.
    std::string strOut;
    for (std::size_t r = 0; r < m_vecRows.size(); ++r) {
        std::vector<std::vector<std::string>> vecCells;
        std::size_t nHeight = 1;
        for (std::size_t c : vecColumns) {
            const std::string& strCell = m_vecRows[r][c];
            std::vector<std::string> vecLines{strCell};
            if (bFitted && (r == 0 || c == rule.nWrap) && columns(strCell) > vecWidths[c])
                vecLines = headingLines(strCell, vecWidths[c]);
            else if (r > 0 && c == rule.nShrink && columns(strCell) > vecWidths[c])
                vecLines = {rule.bGroupNames ? shortenName(strCell, vecWidths[c], rule.eTail)
                                             : fitColumns(strCell, vecWidths[c] - 1) + "~"};
            nHeight = std::max(nHeight, vecLines.size());
            vecCells.push_back(std::move(vecLines));
        }
        for (std::size_t h = 0; h < nHeight; ++h) {
            std::string strLine = strIndent;
            for (std::size_t k = 0; k < vecColumns.size(); ++k) {
                const std::size_t c = vecColumns[k];
                const std::vector<std::string>& vecLines = vecCells[k];
                const std::size_t nSkip = r == 0 ? nHeight - vecLines.size() : 0;
                const std::string strText = h >= nSkip && h - nSkip < vecLines.size() ? vecLines[h - nSkip] : "";
                const std::string strPad(vecWidths[c] - std::min(vecWidths[c], columns(strText)), ' ');
                strLine += (k ? "  " : "") + (m_vecRight[c] ? strPad + strText : strText + strPad);
            }
            while (!strLine.empty() && strLine.back() == ' ')
                strLine.pop_back();
            strOut += strLine + "\n";
        }
    }
    return strOut;
}

} // namespace tgimport
