// The importer's account of unused rows as tgimport reads and prints it.
#pragma once

#include <array>
#include <string>

#include "input/RowAccount.h"

namespace tgimport {

//! The counts of an account file, by reason.
struct AccountCounts {
    std::string strPath; //!< empty when the import wrote no account (nothing was passed over)
    std::array<long long, ambest::kUnusedReasons> anCount{};
    bool hasBrokenInput() const;
};

//! Reads the account that the import logged in \p strLogPath wrote beside it:
//! a row with a line counts one, a row without (a count) the number its text
//! starts with. No file gives empty counts.
//! \warning throws std::runtime_error when the file is there but cannot be read.
AccountCounts readAccount(const std::string& strLogPath);

//! One line per reason with a count above zero, broken input first, and a
//! last line with the account's path; empty for an empty account.
std::string accountLines(const AccountCounts& counts);

} // namespace tgimport
