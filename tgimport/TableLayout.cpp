// The widths and blocks of a text table that fits its terminal.
#include "tgimport/TableLayout.h"

#include "reference/Vocabulary.h"
#include "tgimport/RecordTable.h"
#include "tgimport/TextTable.h"

#include <algorithm>
#include <numeric>

namespace tgimport {

ColumnWidths fitColumnWidths(std::vector<std::size_t> vecNatural, std::size_t nFixed, std::size_t nWidth,
                             std::size_t nShrink, std::size_t nMinShrink) {
    ColumnWidths fit;
    const std::size_t nTotal = std::accumulate(vecNatural.begin(), vecNatural.end(), nFixed);
    if (nWidth > 0 && nTotal > nWidth && nShrink < vecNatural.size()) {
        const std::size_t nOver = nTotal - nWidth;
        const std::size_t nNatural = vecNatural[nShrink];
        const std::size_t nLeast = std::min(nMinShrink, nNatural);
        vecNatural[nShrink] = nNatural > nOver ? std::max(nLeast, nNatural - nOver) : nLeast;
        fit.bShortened = vecNatural[nShrink] < nNatural;
    }
    fit.bFits = nWidth == 0 || std::accumulate(vecNatural.begin(), vecNatural.end(), nFixed) <= nWidth;
    fit.vecWidths = std::move(vecNatural);
    return fit;
}

std::string shortenName(const std::string& strName, std::size_t nColumns, NameTail eTail) {
    if (columns(strName) <= nColumns)
        return strName;
    if (nColumns == 0)
        return std::string();
    // The tail: "_NUMBER_LINE_SHAPE" or "_NUMBER", after at least a character of the company and the '~'.
    ambest::GroupNameParts parts;
    if (ambest::splitGroupName(strName, parts) && parts.bNumber && !parts.strCompany.empty()) {
        std::string strTail = "_" + parts.strNumber;
        if (eTail == NameTail::NumberLineShape)
            strTail += "_" + parts.strLineCode + "_" + parts.strShape;
        const std::size_t nTailColumns = columns(strTail);
        if (nColumns >= nTailColumns + 2)
            return fitColumns(parts.strCompany, nColumns - nTailColumns - 1) + "~" + strTail;
    }
    return fitColumns(strName, nColumns - 1) + "~";
}

std::string wrapWideLines(const std::string& strText, std::size_t nWidth) {
    if (nWidth == 0)
        return strText;
    std::string strOut;
    std::size_t nAt = 0;
    while (nAt < strText.size()) {
        const std::size_t nEnd = std::min(strText.find('\n', nAt), strText.size());
        const std::string strLine = strText.substr(nAt, nEnd - nAt);
        strOut += columns(strLine) > nWidth ? wrapLines(strLine, nWidth) : strLine + (nEnd < strText.size() ? "\n" : "");
        nAt = nEnd + 1;
    }
    return strOut;
}

std::string TableFit::note(const std::string& strWhole) const {
    if (!bShortened && !bSplit)
        return std::string();
    std::string str = "(fitted to " + std::to_string(nWidth) + " columns: ";
    if (bShortened)
        str += "names shortened";
    if (bSplit)
        str += std::string(bShortened ? ", " : "") + "tables in blocks of columns";
    return str + (strWhole.empty() ? std::string() : "; " + strWhole) + ")\n";
}

std::vector<std::vector<std::size_t>> columnBlocks(const std::vector<std::size_t>& vecWidths, std::size_t nKeep,
                                                   std::size_t nIndent, std::size_t nSeparator, std::size_t nWidth) {
    nKeep = std::min(nKeep, vecWidths.size());
    std::vector<std::size_t> vecLabels(nKeep);
    std::iota(vecLabels.begin(), vecLabels.end(), 0);
    std::size_t nLabels = nIndent;
    for (std::size_t c = 0; c < nKeep; ++c)
        nLabels += vecWidths[c] + (c ? nSeparator : 0);

    std::vector<std::vector<std::size_t>> vecBlocks;
    std::vector<std::size_t> vecBlock = vecLabels;
    std::size_t nLine = nLabels;
    for (std::size_t c = nKeep; c < vecWidths.size(); ++c) {
        const std::size_t nAdd = vecWidths[c] + (vecBlock.empty() ? 0 : nSeparator);
        if (nWidth > 0 && vecBlock.size() > nKeep && nLine + nAdd > nWidth) {
            vecBlocks.push_back(vecBlock);
            vecBlock = vecLabels;
            nLine = nLabels;
        }
        nLine += vecWidths[c] + (vecBlock.empty() ? 0 : nSeparator);
        vecBlock.push_back(c);
    }
    if (vecBlock.size() > nKeep || vecBlocks.empty())
        vecBlocks.push_back(vecBlock);
    return vecBlocks;
}

} // namespace tgimport
