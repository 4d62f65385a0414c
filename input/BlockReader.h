// The reading rules of a Schedule P file set in one place: the rows of a data
// file as blocks (the rows of one company in one line of business) and runs
// (the rows of one type code within a block), which fields of a row count,
// and the company directory.
#pragma once

#include "input/CSVReader.h"
#include "input/RowAccount.h"
#include "input/NumberParse.h"
#include "reference/Vocabulary.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ambest {

//! The years a data row may name and the developments a triangle keeps.
struct YearRange {
    int nFirstYear;
    int nLastYear;
    int nLastDevelopment;
};

//! What one row of a run gives (see BlockReader::readFigure).
enum class RowFigure {
    None,       //!< the row does not count: a field is missing or a year is outside the range
    OutOfShape, //!< the row counts as data, but gives no cell (development or value unusable)
    Cell        //!< the row counts and gives the cell (origin, development) its value
};

//! The accident and evaluation years of the rows a block passed over as
//! out of range: the years found, for a set whose every row lies outside.
struct YearsFound {
    int nFirstAccident = 0; //!< 0: no such row
    int nLastAccident = 0;
    int nLastEvaluation = 0;
    void add(int nAccidentYear, int nEvaluationYear);
    void add(const YearsFound& other);
    bool empty() const { return nFirstAccident == 0 && nLastAccident == 0; }
};

//! Reads the rows of one data file: company, line ordinal, accident year,
//! evaluation year, type code, value. A field in double quotes is read as
//! its content (a doubled quote inside it is one quote), so that a row whose
//! every field is quoted, as spreadsheet programs write, reads as the same
//! row unquoted. A row with fewer fields than asked for, and a line longer
//! than CSVReader::kMaxLineLength, is passed over, and
//! so, when all six are asked for, is a row with more of them unless the
//! extra ones are empty (a thousands separator in a value splits it); an
//! empty line ends the file as its end does. A block
//! starts at the first row and wherever the company text or the line
//! ordinal changes; a run starts with its block and wherever the type-code
//! text changes.
//!
//! Every row it passes over goes into the reader's account of unused rows:
//! short rows and the lines after an empty line into the file's account, the
//! rows readFigure does not take (and the cells it takes again) into the
//! current block's, which its caller takes at the block's end (takeBlockAccount)
//! and keeps or drops as it keeps or drops the block.
//!
//! \warning the texts of a row are views of the reader's current line, valid
//! until the next call of nextRow.
class BlockReader {
public:
    //! Reads \p data, which must be open, from its current line; the first
    //! \p nFields fields of each row are split (kDataFields for an import;
    //! two, company and line, for a look at the blocks only).
    BlockReader(CSVReader& data, int nFields);

    //! Passes over the header line.
    void skipHeader();
    //! Reads the next row. \return false at the end of the file.
    bool nextRow();

    //! The row starts a block (and so a run).
    bool startsBlock() const { return m_bStartsBlock; }
    //! The row starts a run.
    bool startsRun() const { return m_bStartsRun; }

    std::string_view company() const { return m_vecRow[0]; }
    //! The line ordinal; -1 when the field is not a whole number.
    int lobOrdinal() const { return m_nLOBOrdinal; }
    //! The line field is a number followed by other characters ("4x"): the
    //! block's rows are unreadable, not of a line the table lacks.
    bool lobUnreadable() const { return m_bLOBTrailing; }
    std::string_view lobText() const { return m_vecRow[1]; }
    std::string_view typeCode() const { return m_vecRow[4]; }

    //! The figure of the current row of a run of a known type. A row counts
    //! when its accident year and value are there, its evaluation year is
    //! there exactly when the type is not single-valued (\p bSingleValued:
    //! one value per accident year, at development 0), and both years are in
    //! \p years. It gives a cell when its development (evaluation less
    //! accident year) is within the range and its value is a number.
    //! A year or value is a number in whole or none (readWholeInt, readWholeDouble).
    //! A row that gives no cell goes into the block's account with its
    //! reason, as does a cell that an earlier row of the block gave for the
    //! same type code (the later row's value stands).
    //! \pre the reader reads all six fields; \p years is the same for every call.
    RowFigure readFigure(bool bSingleValued, const YearRange& years, int& nOrigin, int& nDevelopment,
                         double& dValue);

    //! Puts the current row into the block's account as unreadable-number:
    //! its field \p szField, \p text, holds a number followed by other characters.
    void noteTrailing(const char* szField, std::string_view text);

    //! Bytes consumed x 100 / file size.
    double percentRead() const { return m_data.percentRead(); }
    //! The number of the current row's line, from 1 (the header is line 1).
    long long lineNumber() const { return m_data.lineNumber(); }
    //! The current row's line as read.
    //! \warning a view of the reader's buffer, valid until the next call of nextRow.
    std::string_view lineText() const { return m_data.currentLine(); }

    //! The block account's counter of the rows passed over by design for
    //! \p eReason and \p key (a type code not used).
    //! \warning valid until the next takeBlockAccount.
    long long& designCount(UnusedReason eReason, std::string_view key) {
        return m_blockAccount.designCount(eReason, m_data.fileName(), key);
    }
    //! Hands the account of the block read so far to \p account (its earlier
    //! content goes), and the years of its out-of-range rows to \p years,
    //! and starts the next block's empty.
    void takeBlockAccount(RowAccount& account, YearsFound& years);
    //! The account of the file's rows outside any block's: short rows and
    //! the lines after an empty line.
    const RowAccount& fileAccount() const { return m_account; }

private:
    //! The cells given so far in the current block for one type code: the
    //! line that gave each (0: none yet) and its value.
    struct CellsGiven {
        std::string strCode;
        std::vector<long long> vecLine;
        std::vector<double> vecValue;
    };
    //! The cells given for the current run's type code, made ready on first use.
    CellsGiven& cellsOfRun(const YearRange& years);
    //! Puts the current row into \p account for \p eReason, \p strNote after its text.
    void noteRow(RowAccount& account, UnusedReason eReason, const std::string& strNote = std::string());
    //! The current row, a cell given again after the row of \p nEarlierLine.
    void noteDuplicate(long long nEarlierLine, bool bSameValue);
    //! An empty line: counts the lines with text after it.
    void noteEmptyLine();
    //! Splits the current line again with quoted fields read as their
    //! content, into m_vecUnquoted and views of it in m_vecRow.
    //! \return the fields filled (as the plain split counts them); \p bLong:
    //! there are more than m_nFields and not all the extra ones are empty.
    int splitQuoted(bool& bLong);
    //! After a plain split that filled every field: the rest of the line
    //! holds a field that is not empty (blanks count as empty).
    bool extraFieldsAfterPlainSplit() const;
    //! The usual data row in one pass from \p p: a company without quotes;
    //! the line ordinal, accident year and type code of 1 to 9 digits, the
    //! evaluation year of 0 to 9; a value without quotes or commas. The
    //! numbers are taken as the digits are passed, the value when it is a
    //! whole number of at most 15 digits with an optional minus; each is what
    //! readWholeInt (readWholeDouble) makes of its field. The row is the line
    //! [p, pEnd); or, with \p bToLineFeed, the bytes up to the first line
    //! feed before pEnd (a carriage return before it, \p bCarriageReturn, is
    //! the line end's), and the value must then be such a whole number.
    //! \return false, with m_vecRow unchanged or part set, for any other row,
    //! which readLine and the general split then read; else \p nLength is the
    //! row's length.
    bool scanPlainRow(const char* p, const char* pEnd, bool bToLineFeed, std::size_t& nLength,
                      bool& bCarriageReturn);
    //! The general split of the current line: plain, or with quoted fields
    //! read as their content where the line has a quote. \return false when
    //! the row went into the file's account (short, or long).
    bool splitRow();
    //! Field \p nField (2 or 3) as a year, as readWholeInt reads it.
    FieldNumber readYear(std::size_t nField, int& nYear) const {
        if (!m_bScanned)
            return readWholeInt(m_vecRow[nField], nYear);
        nYear = static_cast<int>(m_anScanned[nField]);
        return FieldNumber::Whole;
    }
    //! The current row into the file's account as long-row.
    void noteLongRow();

    CSVReader& m_data;
    int m_nFields;
    RowAccount m_account;
    RowAccount m_blockAccount;
    std::vector<CellsGiven> m_vecCellsGiven;
    std::size_t m_nCellsGiven = 0; //!< entries of m_vecCellsGiven in use in the current block
    CellsGiven* m_pRunCells = nullptr;
    std::vector<std::string_view> m_vecRow;
    //! The current row was read by scanPlainRow: its numbers are in
    //! m_anScanned (by field; the evaluation year 0 when empty), and its value
    //! in m_dScannedValue when m_bValueScanned.
    bool m_bScanned = false;
    bool m_bValueScanned = false;
    unsigned m_anScanned[5] = {};
    double m_dScannedValue = 0.0;
    //! The fields of a line with quotes, unquoted (m_vecRow views them).
    std::vector<std::string> m_vecUnquoted;
    YearsFound m_outOfRange;
    bool m_bLOBTrailing = false;
    bool m_bInBlock = false;
    std::string m_strBlockCompany;
    //! The line text of the row before and its ordinal.
    std::string m_strLOBText;
    int m_nLOBOrdinal = -1;
    int m_nBlockLOBOrdinal = -1;
    std::string m_strRunCode;
    bool m_bStartsBlock = false;
    bool m_bStartsRun = false;
};

//! The company directory ("General Info.csv"): a header row, then one row a
//! company, number and name first, split with the escaped-list rules
//! (quotes, backslash escapes). A record is one line: a line feed inside a
//! field is written as the escape \n, and a line that ends inside a quoted
//! field ends its record there (see accountLines). A line longer than
//! CSVReader::kMaxLineLength is passed over by every reading.
//! \warning every read raises boost::escaped_list_error on a malformed escape.
class CompanyDirectory {
public:
    //! Reads \p directory, which must be open, from its first line.
    explicit CompanyDirectory(CSVReader& directory) : m_directory(directory) {}

    //! Passes over the header row without splitting it.
    void skipHeader() { m_directory.readLine(); }
    //! The header row: up to \p nColumns names, their quotes stripped.
    void readHeader(std::vector<std::string>& vecNames, int nColumns);
    //! Searches the rows from the current one forward for the row of
    //! \p strCompany (the number as text) and gives its name, quotes
    //! stripped. A row of fewer than two fields ends the search, as the end
    //! does: the directory is then back at its first row after the header
    //! and the answer is false.
    bool findForward(const std::string& strCompany, std::string& strName);
    //! The found company's row again: up to \p nColumns values, their quotes stripped.
    void readRecord(std::vector<std::string>& vecValues, int nColumns);
    //! The rows from the current one to the end: number to name (quotes
    //! stripped), the first row of a number winning; rows of one field are
    //! passed over. The number is the field's text, as findForward matches it.
    std::map<std::string, std::string> readNames();
    //! Reads the lines from the current one to the end and puts into
    //! \p account those that the readings above cannot take whole: a line
    //! longer than the limit (line-too-long), and a line that ends inside a
    //! quoted field (unclosed-quote), with its company number, once for the
    //! lines that would complete its field by the CSV rules, which the
    //! readings take as records of their own.
    void accountLines(RowAccount& account);

private:
    CSVReader& m_directory;
    std::vector<std::string> m_vecRow;
};

//! The current line of \p reader, cut at its limit, into \p account as
//! line-too-long: its first two fields as far as they go, the start of its
//! text and its length.
void noteLongLine(RowAccount& account, const CSVReader& reader);

// -- the per-row operations, inline: they run for every row of a data file ----

namespace detail {

//! \p text equals \p str. The keys compared for every row are a few
//! characters long: a byte loop costs less than a call of memcmp.
inline bool sameText(std::string_view text, const std::string& str) {
    if (text.size() != str.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != str[i])
            return false;
    return true;
}

} // namespace detail

inline bool BlockReader::scanPlainRow(const char* p, const char* const pEnd, const bool bToLineFeed,
                                      std::size_t& nLength, bool& bCarriageReturn) {
    const char* const pLine = p;
    // -- the company: up to the first comma ---------------------------------------
    const char* pField = p;
    for (; p != pEnd && *p != ','; ++p)
        if (*p == '"' || *p == '\n')
            return false;
    if (p == pEnd)
        return false;
    m_vecRow[0] = std::string_view(pField, static_cast<std::size_t>(p - pField));
    ++p;
    // -- line ordinal, accident year, evaluation year, type code: digits -------------
    for (std::size_t k = 1; k != 5; ++k) {
        pField = p;
        unsigned n = 0;
        for (; p != pEnd && static_cast<unsigned>(*p - '0') < 10u; ++p)
            n = n * 10 + static_cast<unsigned>(*p - '0');
        const auto nDigits = static_cast<std::size_t>(p - pField);
        if (p == pEnd || *p != ',' || nDigits > 9 || (nDigits == 0 && k != 3))
            return false;
        m_anScanned[k] = n;
        m_vecRow[k] = std::string_view(pField, nDigits);
        ++p;
    }
    // -- the value: the rest of the row --------------------------------------------
    // An empty one leaves five fields (a short row).
    if (p == pEnd)
        return false;
    pField = p;
    const bool bNegative = *p == '-';
    if (bNegative)
        ++p;
    const char* const pDigits = p;
    std::uint64_t nValue = 0;
    for (; p != pEnd && static_cast<unsigned>(*p - '0') < 10u; ++p)
        nValue = nValue * 10 + static_cast<unsigned>(*p - '0');
    const auto nDigits = p - pDigits;
    m_bValueScanned = nDigits != 0 && nDigits <= 15;
    const char* const pValueEnd = bToLineFeed ? p : pEnd;
    bCarriageReturn = false;
    if (bToLineFeed) {
        // The digits end the row: a line feed, or a CRLF, follows them.
        bCarriageReturn = p != pEnd && *p == '\r';
        if (bCarriageReturn)
            ++p;
        if (!m_bValueScanned || p == pEnd || *p != '\n')
            return false;
    } else if (p != pEnd) {
        // A value that is no plain number: the number parser reads it.
        m_bValueScanned = false;
        for (; p != pEnd; ++p)
            if (*p == ',' || *p == '"')
                return false;
    }
    // A line longer than the limit is cut by readLine (its CR counts there).
    nLength = static_cast<std::size_t>(pValueEnd - pLine);
    if (nLength + (bCarriageReturn ? 1 : 0) > CSVReader::kMaxLineLength)
        return false;
    if (m_bValueScanned) {
        // At most 15 digits: exact in a double, as the number parser gives it.
        const double d = static_cast<double>(nValue);
        m_dScannedValue = bNegative ? -d : d;
    }
    m_vecRow[5] = std::string_view(pField, static_cast<std::size_t>(pValueEnd - pField));
    return true;
}

inline bool BlockReader::nextRow() {
    for (;;) {
        // -- the usual row, found in the reader's buffer and read in one pass -----------
        m_bScanned = false;
        std::size_t nLength = 0;
        bool bCarriageReturn = false;
        if (m_nFields == kDataFields) {
            const std::string_view ahead = m_data.bufferedAhead();
            m_bScanned =
                scanPlainRow(ahead.data(), ahead.data() + ahead.size(), true, nLength, bCarriageReturn);
            if (m_bScanned)
                m_data.takeAheadLine(nLength, bCarriageReturn);
        }
        // -- any other: the line read whole, then split -------------------------------
        if (!m_bScanned) {
            if (!m_data.readLine()) {
                m_vecRow.assign(m_vecRow.size(), std::string_view());
                return false;
            }
            if (m_data.lineTooLong()) {
                noteLongLine(m_account, m_data);
                continue;
            }
            const std::string_view line = m_data.currentLine();
            if (line.empty()) {
                // An empty line ends the file's data.
                m_vecRow.assign(m_vecRow.size(), std::string_view());
                noteEmptyLine();
                return false;
            }
            m_bScanned = m_nFields == kDataFields &&
                         scanPlainRow(line.data(), line.data() + line.size(), false, nLength, bCarriageReturn);
            if (!m_bScanned && !splitRow())
                continue;
        }
        // The line ordinal is read again only when its text changes.
        if (!detail::sameText(m_vecRow[1], m_strLOBText)) {
            m_strLOBText.assign(m_vecRow[1].data(), m_vecRow[1].size());
            FieldNumber eLOB = FieldNumber::Whole;
            if (m_bScanned)
                m_nLOBOrdinal = static_cast<int>(m_anScanned[1]);
            else
                eLOB = readWholeInt(m_vecRow[1], m_nLOBOrdinal);
            m_bLOBTrailing = eLOB == FieldNumber::Trailing;
            if (eLOB != FieldNumber::Whole)
                m_nLOBOrdinal = -1;
        }
        m_bStartsBlock =
            !m_bInBlock || !detail::sameText(m_vecRow[0], m_strBlockCompany) || m_nLOBOrdinal != m_nBlockLOBOrdinal;
        if (m_bStartsBlock) {
            m_bInBlock = true;
            m_strBlockCompany.assign(m_vecRow[0].data(), m_vecRow[0].size());
            m_nBlockLOBOrdinal = m_nLOBOrdinal;
            m_nCellsGiven = 0;
        }
        m_bStartsRun = m_bStartsBlock;
        if (m_nFields > 4 && (m_bStartsRun || !detail::sameText(m_vecRow[4], m_strRunCode))) {
            m_bStartsRun = true;
            m_strRunCode.assign(m_vecRow[4].data(), m_vecRow[4].size());
        }
        if (m_bStartsRun)
            m_pRunCells = nullptr;
        return true;
    }
}

inline RowFigure BlockReader::readFigure(bool bSingleValued, const YearRange& years, int& nOrigin,
                                         int& nDevelopment, double& dValue) {
    const std::string_view accidentYear = m_vecRow[2];
    const std::string_view evaluationYear = m_vecRow[3];
    const std::string_view value = m_vecRow[5];
    // -- the fields a row must have: a row without them does not count -----------
    if (accidentYear.empty() || bSingleValued != evaluationYear.empty() || value.empty()) {
        noteRow(m_blockAccount, bSingleValued && !evaluationYear.empty() && !accidentYear.empty()
                                    ? UnusedReason::EvaluationYearMisuse
                                    : UnusedReason::UnreadableNumber);
        return RowFigure::None;
    }
    int nAccidentYear = 0;
    int nEvaluationYear = 0;
    const FieldNumber eAccident = readYear(2, nAccidentYear);
    if (eAccident != FieldNumber::Whole) {
        if (eAccident == FieldNumber::Trailing)
            noteTrailing("accident year", accidentYear);
        else
            noteRow(m_blockAccount, UnusedReason::UnreadableNumber);
        return RowFigure::None;
    }
    if (bSingleValued) {
        nEvaluationYear = nAccidentYear;
    } else {
        const FieldNumber eEvaluation = readYear(3, nEvaluationYear);
        if (eEvaluation != FieldNumber::Whole) {
            if (eEvaluation == FieldNumber::Trailing)
                noteTrailing("evaluation year", evaluationYear);
            else
                noteRow(m_blockAccount, UnusedReason::UnreadableNumber);
            return RowFigure::None;
        }
    }
    if (nAccidentYear < years.nFirstYear || nAccidentYear > years.nLastYear || nEvaluationYear < years.nFirstYear ||
        nEvaluationYear > years.nLastYear) {
        m_outOfRange.add(nAccidentYear, nEvaluationYear);
        noteRow(m_blockAccount, UnusedReason::OutOfRange);
        return RowFigure::None;
    }
    // -- rows that count as data but give no cell ---------------------------------
    nOrigin = nAccidentYear - years.nFirstYear;
    nDevelopment = nEvaluationYear - nAccidentYear;
    if (nDevelopment < 0 || nDevelopment > years.nLastDevelopment) {
        noteRow(m_blockAccount, UnusedReason::OutOfRange);
        return RowFigure::OutOfShape;
    }
    FieldNumber eValue = FieldNumber::Whole;
    if (m_bScanned && m_bValueScanned)
        dValue = m_dScannedValue;
    else
        eValue = readWholeDouble(value, dValue);
    if (eValue != FieldNumber::Whole) {
        if (eValue == FieldNumber::Trailing)
            noteTrailing("value", value);
        else
            noteRow(m_blockAccount, UnusedReason::UnreadableNumber);
        return RowFigure::OutOfShape;
    }
    // -- the cell, and whether the block gave it before ----------------------------
    if (m_pRunCells == nullptr)
        m_pRunCells = &cellsOfRun(years);
    const auto nCell = static_cast<std::size_t>(nOrigin * (years.nLastDevelopment + 1) + nDevelopment);
    long long& nGivenAt = m_pRunCells->vecLine[nCell];
    if (nGivenAt != 0)
        noteDuplicate(nGivenAt, m_pRunCells->vecValue[nCell] == dValue);
    nGivenAt = m_data.lineNumber();
    m_pRunCells->vecValue[nCell] = dValue;
    return RowFigure::Cell;
}

} // namespace ambest
