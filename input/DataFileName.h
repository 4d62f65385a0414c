// The rule of a data file's name: three words separated by blanks, the
// third starting with the file's date as eight digits.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <string>

namespace ambest {

//! The rule as users are told it, with an example.
constexpr const char* kDataFileNameRule =
    "a data file's name is three words separated by blanks, the third starting with the date as eight digits "
    "(year, month, day), as in \"Sample P1 20131231.csv\"";

//! Reads the date of the data file named \p strFileName (a name without a
//! folder): the third blank-separated word of the name less its last
//! extension (two blanks in a row make an empty word) must start with eight
//! digits that name a calendar date. \p strDateWord gets that whole word.
//! \return false when the name does not follow the rule.
bool readDataFileDate(const std::string& strFileName, std::string& strDateWord, boost::gregorian::date& date);

} // namespace ambest
