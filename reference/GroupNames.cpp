// The names of the two triangle groups of one block: company, number and
// line code, kept within 48 characters.
#include "reference/GroupNames.h"

#include "reference/Vocabulary.h"

#include "host/TorvaException.h"

#include <boost/algorithm/string/replace.hpp>

namespace ambest {

namespace {

//! Longest group name the host is given.
constexpr int kMaxGroupNameSize = 48;

} // namespace

void makeTGNames(const std::string& strCompanyName, const std::string& strCompanyNumber, const std::string& strLOBCode,
                 std::string& strName20x10, std::string& strName10x10) {
    const std::string strSuffix = "_" + strCompanyNumber + "_" + strLOBCode;
    if (strCompanyNumber == kIndustryCompany) {
        strName20x10 = "Total" + strSuffix + kSuffix20x10;
        strName10x10 = "Total" + strSuffix + kSuffix10x10;
        return;
    }

    // Both suffixes have the same length; the company name gets what is left.
    const std::string strSuffix20x10 = strSuffix + kSuffix20x10;
    const std::string strSuffix10x10 = strSuffix + kSuffix10x10;
    const int nCompNameMaxSize = kMaxGroupNameSize - static_cast<int>(strSuffix20x10.size());
    // The line number is the one this check has always reported.
    ZK_ASSERT_AT(nCompNameMaxSize > 0, "ambestImporter", 35);

    // Shorten, each replacement working on the result of the one before.
    std::string strShortName = strCompanyName;
    boost::algorithm::replace_all(strShortName, "Insurance", "Ins");
    boost::algorithm::replace_all(strShortName, "insurance", "ins");
    boost::algorithm::replace_all(strShortName, "Company", "Co");
    boost::algorithm::replace_all(strShortName, "company", "co");
    boost::algorithm::replace_all(strShortName, "Companies", "Co-s");
    boost::algorithm::replace_all(strShortName, "companies", "co-s");
    if (strShortName.size() > static_cast<std::size_t>(nCompNameMaxSize))
        strShortName.resize(static_cast<std::size_t>(nCompNameMaxSize));

    strName20x10 = strShortName + strSuffix20x10;
    strName10x10 = strShortName + strSuffix10x10;
}

} // namespace ambest
