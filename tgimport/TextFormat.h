// Numbers and texts as the machine formats of tgimport write them: the
// shortest exact number, a CSV field, a JSON string; the host's wide texts as UTF-8.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tgimport {

//! The shortest text that reads back as exactly \p d ("nan", "inf", "-inf" for those).
std::string formatNumber(double d);

//! Appends formatNumber(\p d) to \p str.
void appendNumber(std::string& str, double d);
//! Appends the decimal digits of \p n to \p str.
void appendInteger(std::string& str, long long n);

//! \p str as one CSV field (RFC 4180): quoted when it holds a comma, a quote,
//! CR or LF, or begins or ends with a blank, with quotes doubled. A text that
//! a spreadsheet would take for a formula (see formulaGuard) gets a leading
//! apostrophe first.
std::string csvField(std::string_view str);

//! Appends csvField(\p field) to \p str; most fields (no formula guard, no
//! quotes) as they are, without a copy of their own.
void appendCsvField(std::string& str, std::string_view field);

//! Appends the fields \p vecFields as one CSV record, ended by CRLF as RFC 4180 has it.
void appendCsvRow(std::string& str, std::initializer_list<std::string_view> vecFields);

//! \p str with an apostrophe before it when it begins with '=', '+', '-',
//! '@', a tab or a carriage return and is not a number ("-12.5", "+3" and
//! "1e-5" stay as they are): the form that spreadsheet programs show as text
//! instead of running it as a formula.
std::string formulaGuard(std::string_view str);

//! \p str as one TSV field: formulaGuard's apostrophe where it needs one, and
//! a blank for each tab, CR and LF (which would end the field or the record).
std::string tsvField(std::string_view str);

//! \p str as a JSON string literal, quotes included.
std::string jsonString(std::string_view str);

//! \p str without the blanks and tabs at its start and end.
std::string trimmed(const std::string& str);

//! \p d with \p nDecimals decimals, the digits of "%.*f".
std::string fixed(double d, int nDecimals);

//! "3-4": the age-to-age step from development \p j to \p j + 1, as the
//! tables and files label a factor.
std::string ageToAge(int j);

//! The host's wide text \p str (a name, a variable's text, a message) as UTF-8.
std::string utf8(const std::wstring& str);

} // namespace tgimport
