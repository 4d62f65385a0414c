// The rule of a data file's name.
#include "input/DataFileName.h"

#include <boost/date_time/gregorian/parsers.hpp>

#include <sstream>

namespace ambest {

namespace {

//! The file name less its last extension (everything before the last full stop).
std::string stemOf(const std::string& strFileName) {
    const std::string::size_type nDot = strFileName.find_last_of('.');
    return nDot == std::string::npos ? strFileName : strFileName.substr(0, nDot);
}

//! The third of the words of \p strBase that run up to the next blank (two
//! blanks in a row give an empty word). \return false when there are fewer than three.
bool thirdWord(const std::string& strBase, std::string& strWord) {
    std::istringstream iss(strBase);
    for (int i = 0; i < 3; ++i)
        if (!std::getline(iss, strWord, ' '))
            return false;
    return true;
}

//! The date written as eight digits (year, month, day) at the start of \p strWord.
//! \return false when the eight digits are not there or name no calendar date.
bool readFileDate(const std::string& strWord, boost::gregorian::date& date) {
    // Boost's undelimited parser takes a short text too ("2013123" is 3 December
    // 2013), so the eight digits are checked before it is asked.
    if (strWord.size() < 8)
        return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (strWord[i] < '0' || strWord[i] > '9')
            return false;
    try {
        date = boost::gregorian::from_undelimited_string(strWord.substr(0, 8));
    } catch (const std::exception&) {
        return false;
    }
    return !date.is_special();
}

} // namespace

bool readDataFileDate(const std::string& strFileName, std::string& strDateWord, boost::gregorian::date& date) {
    return thirdWord(stemOf(strFileName), strDateWord) && readFileDate(strDateWord, date);
}

} // namespace ambest
