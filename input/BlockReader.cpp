// Blocks and runs of a data file, the fields of a row that count, and the
// company directory.
#include "input/BlockReader.h"

#include <algorithm>

namespace ambest {

BlockReader::BlockReader(CSVReader& data, int nFields) : m_data(data), m_nFields(nFields) {}

void BlockReader::skipHeader() {
    m_data.readRowViews(m_vecRow, 0);
}

void YearsFound::add(int nAccidentYear, int nEvaluationYear) {
    if (empty()) {
        nFirstAccident = nLastAccident = nAccidentYear;
        nLastEvaluation = nEvaluationYear;
        return;
    }
    nFirstAccident = std::min(nFirstAccident, nAccidentYear);
    nLastAccident = std::max(nLastAccident, nAccidentYear);
    nLastEvaluation = std::max(nLastEvaluation, nEvaluationYear);
}

void YearsFound::add(const YearsFound& other) {
    if (other.empty())
        return;
    add(other.nFirstAccident, other.nLastEvaluation);
    add(other.nLastAccident, other.nLastEvaluation);
}

void BlockReader::takeBlockAccount(RowAccount& account, YearsFound& years) {
    std::swap(account, m_blockAccount);
    m_blockAccount.clear();
    years = m_outOfRange;
    m_outOfRange = YearsFound();
}

void BlockReader::noteTrailing(const char* szField, std::string_view text) {
    noteRow(m_blockAccount, UnusedReason::UnreadableNumber,
            std::string(" [") + szField + " '" + std::string(text) + "': a number followed by other characters]");
}

void BlockReader::noteLongRow() {
    noteRow(m_account, UnusedReason::LongRow,
            " [more than " + std::to_string(kDataFields) + " fields; a comma inside a value splits it]");
}

namespace {

bool isFieldBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool BlockReader::extraFieldsAfterPlainSplit() const {
    const std::string& strLine = m_data.currentLine();
    const std::string_view last = m_vecRow[static_cast<std::size_t>(m_nFields) - 1];
    const std::size_t nRest = static_cast<std::size_t>(last.data() + last.size() - strLine.data());
    for (std::size_t n = nRest; n < strLine.size(); ++n)
        if (strLine[n] != ',' && !isFieldBlank(strLine[n]))
            return true;
    return false;
}

int BlockReader::splitQuoted(bool& bLong) {
    // RFC 4180 fields: one that starts with a quote (after blanks) runs to
    // the closing quote, a doubled quote standing for one; what follows the
    // closing quote up to the comma is kept too. A comma at the end of the
    // line gives no further field, as in the plain split.
    const std::string& strLine = m_data.currentLine();
    const std::size_t nFields = static_cast<std::size_t>(m_nFields);
    std::size_t nFilled = 0;
    bLong = false;
    std::string strExtra;
    std::size_t n = 0;
    while (n < strLine.size() || nFilled == 0) {
        std::string& strField = nFilled < nFields ? (m_vecUnquoted.size() <= nFilled ? m_vecUnquoted.emplace_back()
                                                                                     : m_vecUnquoted[nFilled])
                                                  : strExtra;
        strField.clear();
        std::size_t nStart = n;
        while (nStart < strLine.size() && isFieldBlank(strLine[nStart]))
            ++nStart;
        if (nStart < strLine.size() && strLine[nStart] == '"') {
            n = nStart + 1;
            while (n < strLine.size()) {
                if (strLine[n] == '"') {
                    if (n + 1 < strLine.size() && strLine[n + 1] == '"') {
                        strField += '"';
                        n += 2;
                        continue;
                    }
                    ++n;
                    break;
                }
                strField += strLine[n++];
            }
        }
        while (n < strLine.size() && strLine[n] != ',')
            strField += strLine[n++];
        if (nFilled >= nFields && m_nFields == kDataFields) {
            for (const char c : strExtra)
                if (!isFieldBlank(c))
                    bLong = true;
        }
        ++nFilled;
        if (n >= strLine.size())
            break;
        ++n; // the comma
    }
    const std::size_t nKept = std::min(nFilled, nFields);
    for (std::size_t k = 0; k < nFields; ++k)
        m_vecRow[k] = k < nKept ? std::string_view(m_vecUnquoted[k]) : std::string_view();
    return static_cast<int>(nKept);
}

BlockReader::CellsGiven& BlockReader::cellsOfRun(const YearRange& years) {
    for (std::size_t n = 0; n < m_nCellsGiven; ++n)
        if (m_vecCellsGiven[n].strCode == m_strRunCode)
            return m_vecCellsGiven[n];
    if (m_nCellsGiven == m_vecCellsGiven.size())
        m_vecCellsGiven.emplace_back();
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
        mapNames.emplace(m_vecRow[0], m_vecRow[1]);
    }
    return mapNames;
}

} // namespace ambest
