// Reading and printing the account of unused rows.
#include "tgimport/Account.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tgimport {

namespace {

using ambest::UnusedReason;

//! The fields of one CSV line: quoted fields with their quotes doubled, or plain.
std::vector<std::string> splitCsv(const std::string& strLine) {
    std::vector<std::string> vecFields(1);
    bool bQuoted = false;
    for (std::size_t i = 0; i < strLine.size(); ++i) {
        const char c = strLine[i];
        if (bQuoted) {
            if (c != '"')
                vecFields.back() += c;
            else if (i + 1 < strLine.size() && strLine[i + 1] == '"')
                vecFields.back() += strLine[++i];
            else
                bQuoted = false;
        } else if (c == '"') {
            bQuoted = true;
        } else if (c == ',') {
            vecFields.emplace_back();
        } else {
            vecFields.back() += c;
        }
    }
    return vecFields;
}

//! What one entry of \p eReason is, for "N rows".
std::string unitOf(UnusedReason eReason, long long nCount) {
    const bool bOne = nCount == 1;
    if (eReason == UnusedReason::CompanyMissing)
        return bOne ? "block" : "blocks";
    if (eReason == UnusedReason::AfterEmptyLine)
        return bOne ? "empty line" : "empty lines";
    return bOne ? "row" : "rows";
}

//! What the user can do about \p eReason, where a hint helps.
const char* hintOf(UnusedReason eReason) {
    switch (eReason) {
    case UnusedReason::AfterEmptyLine:
        return " (an empty line ends a file's data; the lines after it were not read)";
    case UnusedReason::CompanyMissing:
        return " (the company was not found in General Info.csv; a file's blocks must follow the directory's order)";
    case UnusedReason::DuplicateCell:
        return " (the later row's value stands)";
    case UnusedReason::LongRow:
        return " (a row has six fields; a comma inside a value, such as a thousands separator, splits it)";
    case UnusedReason::OutOfRange:
        return " (outside the accident years of the statement year, or beyond the tenth development)";
    default:
        return "";
    }
}

} // namespace

bool AccountCounts::hasBrokenInput() const {
    for (std::size_t n = 0; n < anCount.size(); ++n)
        if (ambest::isBrokenInput(static_cast<UnusedReason>(n)) && anCount[n] != 0)
            return true;
    return false;
}

AccountCounts accountOfRun(const std::string& strLogPath, const long long* pCounts, int nLogError,
                           int nAccountError) {
    AccountCounts counts;
    bool bAny = false;
    for (std::size_t n = 0; n < counts.anCount.size(); ++n) {
        counts.anCount[n] = pCounts[n];
        bAny = bAny || pCounts[n] != 0;
    }
    if (strLogPath.empty())
        return counts;
    const std::string strPath = ambest::accountPathOf(strLogPath);
    if (nLogError != 0)
        counts.vecUnwritten.push_back("the log " + strLogPath + " could not be written whole: " +
                                      std::strerror(nLogError));
    if (nAccountError != 0)
        counts.vecUnwritten.push_back("the account of unused rows " + strPath + " could not be written whole: " +
                                      std::strerror(nAccountError) + " (the counts above are the import's own)");
    else if (bAny)
        counts.strPath = strPath;
    return counts;
}

AccountCounts readAccount(const std::string& strLogPath) {
    AccountCounts counts;
    if (strLogPath.empty())
        return counts;
    const std::string strPath = ambest::accountPathOf(strLogPath);
    std::ifstream file(strPath.c_str(), std::ios_base::binary);
    if (!file.is_open())
        return counts;
    counts.strPath = strPath;
    std::string strLine;
    std::getline(file, strLine); // the header
    while (std::getline(file, strLine)) {
        const std::vector<std::string> vecFields = splitCsv(strLine);
        if (vecFields.size() < 6)
            continue;
        for (std::size_t n = 0; n < ambest::kUnusedReasons; ++n) {
            if (vecFields[2] != ambest::reasonName(static_cast<UnusedReason>(n)))
                continue;
            counts.anCount[n] += vecFields[1].empty() ? std::stoll("0" + vecFields[5].substr(0, vecFields[5].find(' ')))
                                                      : 1;
            break;
        }
    }
    if (file.bad())
        throw std::runtime_error("cannot read the account " + strPath);
    return counts;
}

std::string accountLines(const AccountCounts& counts) {
    std::string strLines;
    for (const bool bBroken : {true, false}) {
        for (std::size_t n = 0; n < counts.anCount.size(); ++n) {
            const auto eReason = static_cast<UnusedReason>(n);
            const long long nCount = counts.anCount[n];
            if (nCount == 0 || ambest::isBrokenInput(eReason) != bBroken)
                continue;
            strLines += std::string(bBroken ? "Broken input: " : "Not used by design: ") + std::to_string(nCount) +
                        " " + unitOf(eReason, nCount) + " " + ambest::reasonName(eReason) + hintOf(eReason) + "\n";
        }
    }
    if (!counts.strPath.empty())
        strLines += "Unused rows: " + counts.strPath + "\n";
    return strLines;
}

} // namespace tgimport
