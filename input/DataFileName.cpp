// The rule of a data file's name.
#include "input/DataFileName.h"

#include <boost/date_time/gregorian/formatters.hpp>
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

std::string differentDatesMessage(const std::vector<DataFileDate>& vecFiles) {
    constexpr std::size_t kFilesNamed = 3;
    // The dates in the order first met, each with its files in list order.
    std::vector<std::pair<boost::gregorian::date, std::vector<std::string>>> vecDates;
    for (const DataFileDate& file : vecFiles) {
        auto it = vecDates.begin();
        while (it != vecDates.end() && it->first != file.date)
            ++it;
        if (it == vecDates.end())
            it = vecDates.insert(it, {file.date, {}});
        it->second.push_back(file.strPath);
    }
    if (vecDates.size() < 2)
        return std::string();
    std::string strMessage = "The data files name different dates; every data file of one import must name the same "
                             "statement date:";
    for (std::size_t n = 0; n < vecDates.size(); ++n) {
        const std::vector<std::string>& vecPaths = vecDates[n].second;
        strMessage += (n == 0 ? " " : "; ") + boost::gregorian::to_iso_string(vecDates[n].first) + " in ";
        for (std::size_t k = 0; k < vecPaths.size() && k < kFilesNamed; ++k)
            strMessage += (k == 0 ? "'" : ", '") + vecPaths[k] + "'";
        if (vecPaths.size() > kFilesNamed)
            strMessage += " and " + std::to_string(vecPaths.size() - kFilesNamed) + " more";
    }
    return strMessage;
}

} // namespace ambest
