// A table of records (one company a row) that a command prints as an aligned
// text table or as CSV, TSV or JSON, sorted by any of its columns: the form
// of `screen` and `lookback`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tgimport {

struct TableFit;

//! One column: its name in the machine formats and --sort, its heading in the
//! text table (empty: machine formats only), and whether it holds numbers.
struct RecordColumn {
    std::string strName;
    std::string strHeading;
    bool bNumber = false;
};

//! One field: the text the table shows and, for a number column, the number
//! the machine formats write in full and --sort orders by (empty: no figure).
struct RecordField {
    std::string strText;
    std::optional<double> dNumber;
};

//! A number field: \p dNumber shown with \p nDecimals decimals; "-" and no figure when empty.
RecordField numberField(const std::optional<double>& dNumber, int nDecimals);
//! A text field.
RecordField textField(std::string strText);

//! \p strText with each of its lines broken at blanks into lines of at most
//! \p nWidth characters (a longer word stays whole), the continuations indented
//! by two blanks: the explanations above a table.
std::string wrapLines(const std::string& strText, std::size_t nWidth = 100);

//! Records under their columns; the first \p nPinned rows stay first whatever the order.
class RecordTable {
public:
    explicit RecordTable(std::vector<RecordColumn> vecColumns) : m_vecColumns(std::move(vecColumns)) {}

    const std::vector<RecordColumn>& columns() const { return m_vecColumns; }
    //! The names of the columns, as --sort takes them.
    std::vector<std::string> columnNames() const;
    void add(std::vector<RecordField> vecFields, bool bPinned = false);
    std::size_t size() const { return m_vecRows.size(); }

    //! Orders the rows that are not pinned by the column \p strSort ('-' before
    //! it: descending); numbers by value, rows without one last either way; ties
    //! keep their order. An unknown column changes nothing.
    void sort(const std::string& strSort);
    //! Keeps the pinned rows and the first \p nRows others (0: all).
    void keepFirst(std::size_t nRows);

    //! The table as "table" (the text table's columns, an empty text shown as "-", split into blocks that
    //! repeat the first \p nLabelColumns table columns when wider than \p pFit's width;
    //! null: no limit; a split is marked in \p pFit), "csv" (RFC 4180, CRLF), "tsv" or
    //! "json" (an array of objects, numbers as numbers, null where there is none).
    std::string format(const std::string& strFormat, TableFit* pFit = nullptr, std::size_t nLabelColumns = 1) const;

private:
    struct Row {
        std::vector<RecordField> vecFields;
        bool bPinned = false;
    };
    std::vector<RecordColumn> m_vecColumns;
    std::vector<Row> m_vecRows;
};

} // namespace tgimport
