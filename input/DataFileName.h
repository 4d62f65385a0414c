// The rule of a data file's name: three words separated by blanks, the
// third starting with the file's date as eight digits.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <string>
#include <vector>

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

//! A data file of a set and the date its name carries.
struct DataFileDate {
    std::string strPath;
    boost::gregorian::date date;
};

//! Every data file of one import names one statement date, whose year sets
//! the accident years. \return empty when \p vecFiles all name the same
//! date; else the message that names the dates, each with its files (the
//! first three of a date, and how many more).
std::string differentDatesMessage(const std::vector<DataFileDate>& vecFiles);

} // namespace ambest
