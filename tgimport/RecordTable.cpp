// Records as a text table or a machine format.
#include "tgimport/RecordTable.h"

#include "tgimport/TableLayout.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tgimport {

RecordField numberField(const std::optional<double>& dNumber, int nDecimals) {
    if (!dNumber || !std::isfinite(*dNumber))
        return {"-", std::nullopt};
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.*f", nDecimals, *dNumber);
    std::string strText = sz;
    if (strText == "-0" || (strText.rfind("-0.", 0) == 0 && strText.find_first_not_of("-0.") == std::string::npos))
        strText.erase(0, 1);  // no minus sign before a figure shown as 0
    return {strText, dNumber};
}

RecordField textField(std::string strText) { return {std::move(strText), std::nullopt}; }

std::string wrapLines(const std::string& strText, std::size_t nWidth) {
    std::string strOut;
    std::size_t nAt = 0;
    while (nAt < strText.size()) {
        const std::size_t nEnd = std::min(strText.find('\n', nAt), strText.size());
        std::string strLine;
        std::size_t nWord = nAt;
        while (nWord < nEnd) {
            const std::size_t nBlank = std::min(strText.find(' ', nWord), nEnd);
            const std::string strWord = strText.substr(nWord, nBlank - nWord);
            if (!strLine.empty() && tgimport::columns(strLine) + 1 + tgimport::columns(strWord) > nWidth) {
                strOut += strLine + "\n";
                strLine = "  ";
            } else if (!strLine.empty() && strLine != "  ") {
                strLine += " ";
            }
            strLine += strWord;
            nWord = nBlank + 1;
        }
        strOut += strLine + "\n";
        nAt = nEnd + 1;
    }
    return strOut;
}

std::vector<std::string> RecordTable::columnNames() const {
    std::vector<std::string> vec;
    for (const RecordColumn& column : m_vecColumns)
        vec.push_back(column.strName);
    return vec;
}

void RecordTable::add(std::vector<RecordField> vecFields, bool bPinned) {
    vecFields.resize(m_vecColumns.size());
    m_vecRows.push_back(Row{std::move(vecFields), bPinned});
}

void RecordTable::sort(const std::string& strSort) {
    if (strSort.empty())
        return;
    const bool bDescending = strSort[0] == '-';
    const std::string strName = bDescending ? strSort.substr(1) : strSort;
    const auto it = std::find_if(m_vecColumns.begin(), m_vecColumns.end(),
                                 [&](const RecordColumn& column) { return column.strName == strName; });
    if (it == m_vecColumns.end())
        return;
    const std::size_t c = static_cast<std::size_t>(it - m_vecColumns.begin());
    const bool bNumber = it->bNumber;
    std::stable_sort(m_vecRows.begin(), m_vecRows.end(), [&](const Row& a, const Row& b) {
        if (a.bPinned != b.bPinned)
            return a.bPinned;
        if (a.bPinned)
            return false;
        const RecordField& fa = a.vecFields[c];
        const RecordField& fb = b.vecFields[c];
        if (!bNumber)
            return bDescending ? fb.strText < fa.strText : fa.strText < fb.strText;
        if (fa.dNumber.has_value() != fb.dNumber.has_value())
            return fa.dNumber.has_value();  // rows without a figure last, either way
        return fa.dNumber && (bDescending ? *fb.dNumber < *fa.dNumber : *fa.dNumber < *fb.dNumber);
    });
}

void RecordTable::keepFirst(std::size_t nRows) {
    if (nRows == 0)
        return;
    std::vector<Row> vecKept;
    std::size_t nOthers = 0;
    for (Row& row : m_vecRows)
        if (row.bPinned || nOthers++ < nRows)
            vecKept.push_back(std::move(row));
    m_vecRows = std::move(vecKept);
}

std::string RecordTable::format(const std::string& strFormat, TableFit* pFit, std::size_t nLabelColumns) const {
    auto machineText = [&](const RecordColumn& column, const RecordField& field) {
        if (column.bNumber)
            return field.dNumber ? formatNumber(*field.dNumber) : std::string();
        return field.strText;
    };
    if (strFormat == "json") {
        std::string strOut = "[";
        for (std::size_t r = 0; r < m_vecRows.size(); ++r) {
            strOut += r ? ",\n  {" : "\n  {";
            for (std::size_t c = 0; c < m_vecColumns.size(); ++c) {
                const RecordColumn& column = m_vecColumns[c];
                const RecordField& field = m_vecRows[r].vecFields[c];
                strOut += (c ? ", " : "") + jsonString(column.strName) + ": " +
                          (!column.bNumber ? jsonString(field.strText)
                                           : field.dNumber ? formatNumber(*field.dNumber) : std::string("null"));
            }
            strOut += "}";
        }
        return strOut + (m_vecRows.empty() ? "]\n" : "\n]\n");
    }
    if (strFormat == "csv" || strFormat == "tsv") {
        const bool bCsv = strFormat == "csv";
        auto line = [&](auto fieldOf) {
            std::string str;
            for (std::size_t c = 0; c < m_vecColumns.size(); ++c) {
                const std::string strField = fieldOf(c);
                str += (c ? (bCsv ? "," : "\t") : "") + (bCsv ? csvField(strField) : tsvField(strField));
            }
            return str + (bCsv ? "\r\n" : "\n");
        };
        std::string strOut = line([&](std::size_t c) { return m_vecColumns[c].strName; });
        for (const Row& row : m_vecRows)
            strOut += line([&](std::size_t c) { return machineText(m_vecColumns[c], row.vecFields[c]); });
        return strOut;
    }

    // The text table: its columns' widths, then blocks of columns that fit.
    std::vector<std::size_t> vecShown;
    for (std::size_t c = 0; c < m_vecColumns.size(); ++c)
        if (!m_vecColumns[c].strHeading.empty())
            vecShown.push_back(c);
    std::vector<std::size_t> vecWidths;
    for (std::size_t c : vecShown) {
        std::size_t n = tgimport::columns(m_vecColumns[c].strHeading);
        for (const Row& row : m_vecRows)
            n = std::max(n, tgimport::columns(row.vecFields[c].strText));
        vecWidths.push_back(n);
    }
    std::string strOut;
    const std::size_t nWidth = pFit ? pFit->nWidth : 0;
    const std::vector<std::vector<std::size_t>> vecBlocks = columnBlocks(vecWidths, nLabelColumns, 2, 2, nWidth);
    if (pFit && vecBlocks.size() > 1)
        pFit->bSplit = true;
    for (std::size_t b = 0; b < vecBlocks.size(); ++b) {
        std::vector<std::string> vecHeader;
        std::vector<bool> vecRight;
        for (std::size_t k : vecBlocks[b]) {
            vecHeader.push_back(m_vecColumns[vecShown[k]].strHeading);
            vecRight.push_back(m_vecColumns[vecShown[k]].bNumber);
        }
        TextTable table(vecHeader, vecRight);
        for (const Row& row : m_vecRows) {
            std::vector<std::string> vecCells;
            for (std::size_t k : vecBlocks[b]) {
                const std::string& strText = row.vecFields[vecShown[k]].strText;
                vecCells.push_back(strText.empty() ? "-" : strText);
            }
            table.add(vecCells);
        }
        strOut += (b ? "\n" : "") + table.str("  ");
    }
    return strOut;
}

} // namespace tgimport
