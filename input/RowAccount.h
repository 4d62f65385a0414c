// The account of the rows an import reads but does not use: every row and
// block passed over, counted by reason, and the rows of broken input kept with
// their file, line and text.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace ambest {

//! Why a row or block was not used. The first ten are broken input, the
//! last two are not used by design.
enum class UnusedReason {
    UnreadableNumber,     //!< a year, evaluation year, type code or value empty, not a number, or a number followed by more
    ShortRow,             //!< one to five fields
    LongRow,              //!< more than six fields, some of the extra ones not empty
    AfterEmptyLine,       //!< an empty line ended the file's data (the row is the empty line)
    DuplicateCell,        //!< a cell given again in a block (the later row, whose value stands)
    OutOfRange,           //!< accident year or development outside the shape
    EvaluationYearMisuse, //!< an evaluation year with a single-valued type code
    CompanyMissing,       //!< a block whose company the directory search did not find (its first row)
    LineTooLong,          //!< a line longer than CSVReader::kMaxLineLength, passed over
    UnclosedQuote,        //!< a directory line that ends inside a quoted field (its record is cut there)
    LineNotModelled,      //!< a line ordinal not in the table (counted, not listed)
    TypeNotUsed           //!< a type code not in the catalogue (counted, not listed)
};
constexpr std::size_t kUnusedReasons = 12;

//! The reason's name as the account writes it ("unreadable-number", ...).
const char* reasonName(UnusedReason eReason);
//! True for the reasons of broken input, false for those of design.
constexpr bool isBrokenInput(UnusedReason eReason) { return eReason < UnusedReason::LineNotModelled; }

//! One entry of the account as it is written.
struct UnusedRow {
    std::string strFile;
    long long nLine = 0; //!< from 1, the header being line 1; 0 for a count
    UnusedReason eReason = UnusedReason::ShortRow;
    std::string strCompany;
    std::string strLineOfBusiness;
    std::string strText;
};

//! The account of one file or of a whole batch. Counts are exact; of each
//! reason of broken input the first kListedRows rows are kept in detail.
class RowAccount {
public:
    //! Rows of one reason kept in detail.
    static constexpr std::size_t kListedRows = 10000;

    //! Counts one row of broken input and keeps it while its reason has room.
    void addRow(UnusedReason eReason, const std::string& strFile, long long nLine, std::string_view company,
                std::string_view lineOfBusiness, std::string_view text);
    //! The counter of the rows passed over by design in \p strFile for \p key
    //! (the line ordinal or type code as written).
    //! \warning the reference stays valid for the account's life, not across merge.
    long long& designCount(UnusedReason eReason, const std::string& strFile, std::string_view key);
    //! Adds \p other (files read later) to this account.
    void merge(const RowAccount& other);

    //! The exact count of \p eReason: rows (blocks for company-missing, empty
    //! lines for after-empty-line).
    long long count(UnusedReason eReason) const;
    bool empty() const;
    //! Forgets every count and row (the memory is kept for the next use).
    void clear();
    bool hasBrokenInput() const;

    //! The account as CSV: a header "file,line,reason,company,line_of_business,text",
    //! the rows of broken input in the order read, one row for each reason whose
    //! rows were not all kept ("N more rows not listed ..."), then one row for
    //! each count by design ("N rows" in the text). Fields are quoted where needed.
    void writeCsv(std::ostream& os) const;

private:
    //! Counts of broken input (the design counts are in m_mapDesign).
    std::array<long long, kUnusedReasons> m_anCount{};
    std::array<std::size_t, kUnusedReasons> m_anListed{};
    std::vector<UnusedRow> m_vecRows;
    //! (reason, file, key) to rows passed over by design.
    std::map<std::tuple<UnusedReason, std::string, std::string>, long long> m_mapDesign;
};

//! The account's path for the log \p strLogPath: ".txt" becomes " unused rows.csv".
std::string accountPathOf(const std::string& strLogPath);

} // namespace ambest
