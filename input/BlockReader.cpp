// Blocks and runs of a data file, the fields of a row that count, and the
// company directory.
#include "input/BlockReader.h"

#include <algorithm>

namespace ambest {

// m_vecRow starts with nFields empty views, or none for a negative count. nextRow compares
// m_vecRow[1] on every row, so a reader that walks rows needs at least two fields. The CSVReader
// is held by reference and must outlive this object.
BlockReader::BlockReader(CSVReader& data, int nFields)
    : m_data(data), m_nFields(nFields), m_vecRow(static_cast<std::size_t>(nFields > 0 ? nFields : 0)) {}

void BlockReader::skipHeader() {
    m_data.readLine();
}

bool BlockReader::splitRow() {
    int nRead = m_data.readRowViews(m_vecRow, m_nFields, true);
    // Quotes are rare: only a line that has one is split again.
    bool bLong = false;
    // splitQuoted fills every view of m_vecRow anew, so nothing of the plain split above survives
    // for a line with a quote.
    if (m_data.currentLine().find('"') != std::string_view::npos)
        nRead = splitQuoted(bLong);
    else
        bLong = nRead == kDataFields && m_nFields == kDataFields && extraFieldsAfterPlainSplit();
    // Both kinds of rejected row go to the file's account, because nextRow has not yet decided
    // which block the row belongs to. On false, nextRow goes on to the next line.
    if (nRead < m_nFields) {
        noteRow(m_account, UnusedReason::ShortRow);
        return false;
    }
    if (bLong) {
        noteLongRow();
        return false;
    }
    return true;
}

void YearsFound::add(int nAccidentYear, int nEvaluationYear) {
    // The first pair seeds the range. Taking the minimum with the initial 0 would leave
    // nFirstAccident at 0.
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
    // An empty range must not be merged: its zeros would be taken for years and pull
    // nFirstAccident down to 0.
    if (other.empty())
        return;
    // Adding both ends of the other range widens this one to cover it. Merging {1980, 1985, 1990}
    // into {1983, 1988, 1989} gives {1980, 1988, 1990}.
    add(other.nFirstAccident, other.nLastEvaluation);
    add(other.nLastAccident, other.nLastEvaluation);
}

// nextRow writes only to the file's account, so a caller that learns from startsBlock that a new
// block began can still take the previous block's account, as long as it does so before
// readFigure, noteTrailing or designCount runs for the new row.
void BlockReader::takeBlockAccount(RowAccount& account, YearsFound& years) {
    std::swap(account, m_blockAccount);
    // After the swap this holds the caller's earlier rows, which must not leak into the next
    // block.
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
    const std::string_view strLine = m_data.currentLine();
    const std::string_view last = m_vecRow[static_cast<std::size_t>(m_nFields) - 1];
    // The offset where the last wanted field ends. The pointer difference is valid only while that
    // view lies in the current line, so this must follow a plain split that filled every field,
    // not splitQuoted. With ",," left over the answer is false, with ",7" it is true.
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
    const std::string_view strLine = m_data.currentLine();
    const std::size_t nFields = static_cast<std::size_t>(m_nFields);
    std::size_t nFilled = 0;
    bLong = false;
    std::string strExtra;
    std::size_t n = 0;
    while (n < strLine.size() || nFilled == 0) {
        // Strings of earlier rows are reused. Fields past the wanted ones share strExtra, which is
        // cleared for each of them.
        std::string& strField = nFilled < nFields ? (m_vecUnquoted.size() <= nFilled ? m_vecUnquoted.emplace_back()
                                                                                     : m_vecUnquoted[nFilled])
                                                  : strExtra;
        strField.clear();
        std::size_t nStart = n;
        while (nStart < strLine.size() && isFieldBlank(strLine[nStart]))
            ++nStart;
        // Blanks before an opening quote are dropped because n jumps past it. Without a quote n
        // has not moved, so an unquoted field keeps its leading blanks.
        if (nStart < strLine.size() && strLine[nStart] == '"') {
            n = nStart + 1;
            while (n < strLine.size()) {
                if (strLine[n] == '"') {
                    // Inside quotes, "" adds one quote and reading goes on, so "a ""b""" becomes a
                    // "b". A field without a closing quote takes the rest of the line, commas
                    // included.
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
        // Reads an unquoted field whole, or the tail after a closing quote: "12"x becomes 12x. A
        // quote met here is ordinary text.
        while (n < strLine.size() && strLine[n] != ',')
            strField += strLine[n++];
        // Extra fields matter only when all six are asked for; a reader of two fields expects more
        // on the line.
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
    // The count is capped at the fields asked for; bLong alone reports extra ones. The views are
    // set only now, since growing m_vecUnquoted can move its strings, and unfilled fields get
    // empty views so that no text of an earlier row remains.
    const std::size_t nKept = std::min(nFilled, nFields);
    for (std::size_t k = 0; k < nFields; ++k)
        m_vecRow[k] = k < nKept ? std::string_view(m_vecUnquoted[k]) : std::string_view();
    return static_cast<int>(nKept);
}

BlockReader::CellsGiven& BlockReader::cellsOfRun(const YearRange& years) {
    // A type code may come back in a later run of the same block. It then gets its earlier entry,
    // so a cell repeated across runs is still noticed.
    for (std::size_t n = 0; n < m_nCellsGiven; ++n)
        if (m_vecCellsGiven[n].strCode == m_strRunCode)
            return m_vecCellsGiven[n];
    // Entries past m_nCellsGiven are left from earlier blocks and are reused. Growing the vector
    // can move the entries, which is harmless to m_pRunCells because nextRow resets it at each run
    // and readFigure sets it from this call.
    if (m_nCellsGiven == m_vecCellsGiven.size())
        m_vecCellsGiven.emplace_back();
    CellsGiven& cells = m_vecCellsGiven[m_nCellsGiven++];
    // One slot for each accident year and development. For 1981 to 1990 and developments 0 to 9
    // that is 10 * 10 = 100, and readFigure puts accident year 1985, evaluation year 1987 at 4 *
    // 10 + 2 = 42.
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
                   strNote.empty() ? m_data.currentLine() : std::string(m_data.currentLine()) + strNote);
}

void BlockReader::noteDuplicate(long long nEarlierLine, bool bSameValue) {
    noteRow(m_blockAccount, UnusedReason::DuplicateCell,
            " [the cell of line " + std::to_string(nEarlierLine) + " again, " +
                (bSameValue ? "same value]" : "other value]"));
}

void BlockReader::noteEmptyLine() {
    // Only lines with text count: blank lines at the end lose nothing.
    const long long nEmptyLine = m_data.lineNumber();
    // The count reads the file to its end, which is why the empty line's number was saved first. A
    // line of blanks alone counts as text.
    long long nUnread = 0;
    while (m_data.readLine())
        if (!m_data.currentLine().empty())
            ++nUnread;
    if (nUnread == 0)
        return;
    m_account.addRow(UnusedReason::AfterEmptyLine, m_data.fileName(), nEmptyLine, {}, {},
                     std::to_string(nUnread) + (nUnread == 1 ? " line" : " lines") + " with text followed unread");
}

namespace {

//! The text of an account row kept of a line cut at the limit.
constexpr std::size_t kLongLineExcerpt = 200;

//! Field \p nField (from 0) of \p line by the plain split, when it ends
//! within the first kLongLineExcerpt bytes; else empty.
std::string_view leadingField(std::string_view line, std::size_t nField) {
    line = line.substr(0, kLongLineExcerpt);
    for (;;) {
        const std::size_t nComma = line.find(',');
        // A field with no comma after it in the excerpt may have been cut, so it is given as
        // empty.
        if (nComma == std::string_view::npos)
            return std::string_view();
        if (nField-- == 0)
            return line.substr(0, nComma);
        line.remove_prefix(nComma + 1);
    }
}

//! After a line that ended inside quotes (\p bQuoted), whether \p strLine
//! ends inside them too, by the escaped-list rules: a backslash takes the
//! character after it, a double quote opens or closes.
bool endsQuoted(std::string_view strLine, bool bQuoted) {
    for (std::size_t i = 0; i < strLine.size(); ++i) {
        // The skipped character may be a quote, which then changes nothing. A doubled quote flips
        // the state twice and so leaves it as it was.
        if (strLine[i] == '\\')
            ++i;
        else if (strLine[i] == '"')
            bQuoted = !bQuoted;
    }
    return bQuoted;
}

} // namespace

void noteLongLine(RowAccount& account, const CSVReader& reader) {
    const std::string_view strLine = reader.currentLine();
    account.addRow(UnusedReason::LineTooLong, reader.fileName(), reader.lineNumber(), leadingField(strLine, 0),
                   leadingField(strLine, 1),
                   std::string(strLine.substr(0, kLongLineExcerpt)) + "... [a line of " +
                       std::to_string(reader.lineLength()) + " bytes; a line may hold " +
                       std::to_string(CSVReader::kMaxLineLength) + "]");
}

void CompanyDirectory::readHeader(std::vector<std::string>& vecNames, int nColumns) {
    m_directory.readQuotedRow(vecNames, nColumns);
    for (std::string& strName : vecNames)
        stripQuotes(strName);
}

bool CompanyDirectory::findForward(const std::string& strCompany, std::string& strName) {
    for (;;) {
        if (m_directory.readQuotedRow(m_vecRow, 2) < 2 && !m_directory.lineTooLong()) {
            // Back at the top, one read passes the header. The search does not wrap by itself: a
            // company above the starting row gives false here, and a second call finds it.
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
    // Must follow a successful findForward with no other read between, as the reader has to be
    // still on the matched row.
    m_directory.readQuotedRow(vecValues, nColumns, true);
    for (std::string& strValue : vecValues)
        stripQuotes(strValue);
}

std::map<std::string, std::string> CompanyDirectory::readNames() {
    std::map<std::string, std::string> mapNames;
    int nFields = 0;
    // A count of zero ends the loop unless the line was too long; such a line is passed over and
    // reading goes on.
    while ((nFields = m_directory.readQuotedRow(m_vecRow, 2)) != 0 || m_directory.lineTooLong()) {
        if (nFields < 2)
            continue;
        stripQuotes(m_vecRow[1]);
        mapNames.emplace(m_vecRow[0], m_vecRow[1]);
    }
    return mapNames;
}

void CompanyDirectory::accountLines(RowAccount& account) {
    // The record that opened a quoted field it did not close: its line, its
    // company and the start of its text.
    bool bQuoted = false;
    long long nOpenedAt = 0;
    std::string strCompany;
    std::string strText;
    // The record ends at line nLastLine, which closes the field, or it is not closed.
    const auto noteRecord = [&](long long nLastLine, bool bClosed) {
        const bool bOne = nLastLine == nOpenedAt + 1;
        const std::string strLines = bOne ? "line " + std::to_string(nLastLine) + ", which would complete it in CSV, is"
                                          : "lines " + std::to_string(nOpenedAt + 1) + " to " +
                                                std::to_string(nLastLine) + ", which would complete it in CSV, are";
        const std::string strNote =
            bClosed ? " [ends inside a quoted field; " + strLines + " read as " + (bOne ? "a record" : "records") +
                          " of " + (bOne ? "its" : "their") + " own; write a line feed inside a field as \\n]"
                    : " [ends inside a quoted field that no later line closes]";
        account.addRow(UnusedReason::UnclosedQuote, m_directory.fileName(), nOpenedAt, strCompany, {},
                       strText + strNote);
    };
    while (m_directory.readLine()) {
        if (m_directory.lineTooLong()) {
            // The text of a line over the limit is cut, so its quotes cannot be followed. An open
            // record is noted as not closed, and the next line starts afresh.
            if (bQuoted)
                noteRecord(0, false);
            bQuoted = false;
            noteLongLine(account, m_directory);
            continue;
        }
        const std::string_view strLine = m_directory.currentLine();
        const bool bWasQuoted = bQuoted;
        bQuoted = endsQuoted(strLine, bQuoted);
        // A line that begins and ends inside quotes meets neither branch, even if it closes one
        // field and opens another: the record opened earlier stays open.
        if (bWasQuoted && !bQuoted) {
            noteRecord(m_directory.lineNumber(), true);
        } else if (!bWasQuoted && bQuoted) {
            nOpenedAt = m_directory.lineNumber();
            // Copied, because strLine does not outlast the next readLine. Without a comma find
            // gives npos, and the minimum then limits the company to the excerpt's length.
            strCompany = strLine.substr(0, std::min(strLine.find(','), kLongLineExcerpt));
            stripQuotes(strCompany);
            strText = strLine.substr(0, kLongLineExcerpt);
        }
    }
    // The file ended with a field still open.
    if (bQuoted)
        noteRecord(0, false);
}

} // namespace ambest
