// The names of the two triangle groups of one block.
#pragma once

#include <string>

namespace ambest {

//! The 20x10 and 10x10 group names of a company in a line: the company name
//! (shortened: "Insurance" to "Ins", "Company" to "Co", ...; cut to what 48
//! characters leave), then "_NUMBER_CODE_20x10" or "_10x10". The industry
//! company's groups are "Total_NUMBER_CODE_...".
//! \pre the suffix leaves room for the company name ("nCompNameMaxSize > 0").
void makeTGNames(const std::string& strCompanyName, const std::string& strCompanyNumber, const std::string& strLOBCode,
                 std::string& strName20x10, std::string& strName10x10);

} // namespace ambest
