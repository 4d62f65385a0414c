// The importer's account of unused rows as tgimport reads and prints it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "input/RowAccount.h"

namespace tgimport {

//! The counts of an account file, by reason.
struct AccountCounts {
    //! Empty when the import wrote no account (nothing was passed over, or
    //! it could not be written whole).
    std::string strPath;
    std::array<long long, ambest::kUnusedReasons> anCount{};
    //! One line for the log and one for the account when the importer could
    //! not write it whole ("the log PATH could not be written whole: REASON").
    std::vector<std::string> vecUnwritten;
    bool hasBrokenInput() const;
};

//! The account of the last batch as the plug-in gives it (see
//! importer/BatchAccount.h): the counts of the run, the account's path when
//! it was written whole beside the log \p strLogPath, and what of the two the
//! importer could not write whole. \p nLogError and \p nAccountError are the
//! system's error numbers (0: written whole).
AccountCounts accountOfRun(const std::string& strLogPath, const long long* pCounts, int nLogError,
                           int nAccountError);

//! Reads the account that the import logged in \p strLogPath wrote beside it:
//! a row with a line counts one, a row without (a count) the number its text
//! starts with. No file gives empty counts.
//! \warning throws std::runtime_error when the file is there but cannot be read.
AccountCounts readAccount(const std::string& strLogPath);

//! One line per reason with a count above zero, broken input first, and a
//! last line with the account's path; empty for an empty account.
std::string accountLines(const AccountCounts& counts);

} // namespace tgimport
