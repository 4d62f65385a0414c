// What the importer asks of the operating system: the user's temporary
// folder and the name of the user running the process.
#pragma once

#include <string>

namespace ambest {
namespace platform {

//! The user's temporary folder with a trailing separator: $TMPDIR when it is
//! set and not empty, else the user's own folder in /tmp (see ownFolderUnder).
//! \return false (and \p strFolder untouched) when that folder does not exist,
//! is not a folder or cannot be made.
bool getTempFolder(std::string& strFolder);

//! The folder "schedule-p-UID" (UID the effective user's id) in \p strParent,
//! made with mode 0700 when it does not exist, with a trailing separator.
//! \return false (and \p strFolder untouched) when it cannot be made, is a
//! symbolic link or not a folder, or belongs to another user.
bool ownFolderUnder(const std::string& strParent, std::string& strFolder);

//! Creates \p strPath (mode 0600) or empties it, without following a symbolic link.
//! \return false when it cannot be opened for writing, is a symbolic link, is
//! not a regular file or belongs to another user.
bool createOwnFile(const std::string& strPath);

//! The login name of the effective user; empty when it cannot be read or is
//! longer than 30 characters.
std::string getUserName();

} // namespace platform
} // namespace ambest
