// Blocks and runs of a data file, the fields of a row that count, and the
// company directory.
#include "input/BlockReader.h"

namespace ambest {

// Accounts for rows of a data file that go unused, keeps a cell table per run code, and looks
// companies up in a separate directory file. Duplicates gather in m_blockAccount until
// takeBlockAccount hands them over, while text after an empty line goes straight to m_account. A
// note combines m_vecRow with the current line of m_data, so it must be made before the next read.
BlockReader::BlockReader(CSVReader& data, int nFields) : m_data(data), m_nFields(nFields) {}

void BlockReader::skipHeader() {
    m_data.readRowViews(m_vecRow, 0);
}

void BlockReader::takeBlockAccount(RowAccount& account) {
    // The swap hands over the block's rows without copying; the clear then drops whatever the
    // caller's account held before.
    std::swap(account, m_blockAccount);
    m_blockAccount.clear();
}

// A known code gets its earlier table back with contents and size unchanged; years matters only
// for a new code.
BlockReader::CellsGiven& BlockReader::cellsOfRun(const YearRange& years) {
    for (std::size_t n = 0; n < m_nCellsGiven; ++n)
        if (m_vecCellsGiven[n].strCode == m_strRunCode)
            return m_vecCellsGiven[n];
    if (m_nCellsGiven == m_vecCellsGiven.size())
        m_vecCellsGiven.emplace_back();
    // Entries from m_nCellsGiven on are left over from earlier use and are overwritten here. Years
    // 2001 to 2010 with last development 9 give 10 * 10 = 100 cells.
    CellsGiven& cells = m_vecCellsGiven[m_nCellsGiven++];
    const auto nCells =
        static_cast<std::size_t>((years.nLastYear - years.nFirstYear + 1) * (years.nLastDevelopment + 1));
    cells.strCode = m_strRunCode;
    cells.vecLine.assign(nCells, 0);
    cells.vecValue.assign(nCells, 0.0);
    return cells;
}

void BlockReader::noteRow(RowAccount& account, UnusedReason eReason, const std::string& strNote) {
    const std::string_view company = m_vecRow.empty() ? std::string_view() : m_vecRow[0];
    const std::string_view lineOfBusiness = m_vecRow.size() < 2 ? std::string_view() : m_vecRow[1];
    account.addRow(eReason, m_data.fileName(), m_data.lineNumber(), company, lineOfBusiness,
                   strNote.empty() ? m_data.currentLine() : m_data.currentLine() + strNote);
}

void BlockReader::noteDuplicate(long long nEarlierLine, bool bSameValue) {
    noteRow(m_blockAccount, UnusedReason::DuplicateCell,
            " [the cell of line " + std::to_string(nEarlierLine) + " again, " +
                (bSameValue ? "same value]" : "other value]"));
}

void BlockReader::noteEmptyLine() {
    // Only lines with text count: blank lines at the end lose nothing.
    const long long nEmptyLine = m_data.lineNumber();
    // Counting reads the file to its end, which is why the empty line's number is saved first.
    long long nUnread = 0;
    while (m_data.readLine())
        if (!m_data.currentLine().empty())
            ++nUnread;
    if (nUnread == 0)
        return;
    m_account.addRow(UnusedReason::AfterEmptyLine, m_data.fileName(), nEmptyLine, {}, {},
                     std::to_string(nUnread) + (nUnread == 1 ? " line" : " lines") + " with text followed unread");
}

void CompanyDirectory::readHeader(std::vector<std::string>& vecNames, int nColumns) {
    m_directory.readQuotedRow(vecNames, nColumns);
    for (std::string& strName : vecNames)
        stripQuotes(strName);
}

bool CompanyDirectory::findForward(const std::string& strCompany, std::string& strName) {
    for (;;) {
        if (m_directory.readQuotedRow(m_vecRow, 2) < 2) {
            // A miss rewinds and skips the first row, so the next search covers the records from
            // the top; a hit leaves the file just after the record found.
            m_directory.rewind();
            m_directory.readQuotedRow(m_vecRow, 1);
            return false;
        }
        if (m_vecRow[0] == strCompany)
            break;
    }
    strName = m_vecRow[1];
    stripQuotes(strName);
    return true;
}

void CompanyDirectory::readRecord(std::vector<std::string>& vecValues, int nColumns) {
    m_directory.readQuotedRow(vecValues, nColumns, true);
    for (std::string& strValue : vecValues)
        stripQuotes(strValue);
}

std::map<std::string, std::string> CompanyDirectory::readNames() {
    std::map<std::string, std::string> mapNames;
    int nFields = 0;
    while ((nFields = m_directory.readQuotedRow(m_vecRow, 2)) != 0) {
        if (nFields < 2)
            continue;
        stripQuotes(m_vecRow[1]);
        // For a repeated company emplace keeps the first name.
        mapNames.emplace(m_vecRow[0], m_vecRow[1]);
    }
    return mapNames;
}

} // namespace ambest
