// What the importer asks of the operating system: the user's temporary
// folder and the name of the user running the process.
#pragma once

#include <string>

namespace ambest {
namespace platform {

//! The user's temporary folder with a trailing separator: $TMPDIR when it is
//! set and not empty, else /tmp.
//! \return false (and \p strFolder untouched) when that folder does not exist
//! or is not a folder.
bool getTempFolder(std::string& strFolder);

//! The login name of the effective user; empty when it cannot be read or is
//! longer than 30 characters.
std::string getUserName();

} // namespace platform
} // namespace ambest
