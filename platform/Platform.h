// What the importer asks of the operating system: the user's temporary
// folder, the name of the user running the process, the user's number
// settings, and the file operations whose form differs between systems.
//
// One source file implements it per system, platform/Platform.cpp for POSIX
// and platform/PlatformWindows.cpp for Windows; the build picks one. Paths are
// narrow strings in UTF-8 on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace ambest {
namespace platform {

//! The user's temporary folder with a trailing separator: $TMPDIR when it is
//! set and not empty, else the user's own folder in /tmp (see ownFolderUnder).
//! On Windows the folder GetTempPathW reports (%TMP%, else %TEMP%, else the
//! user's profile folder), which is the user's own.
//! \return false (and \p strFolder untouched) when that folder does not exist,
//! is not a folder or cannot be made; \p strWhy then names the folder and
//! says why ("/tmp/schedule-p-1000 is owned by another user (uid 1001)").
bool getTempFolder(std::string& strFolder, std::string& strWhy);

#ifndef _WIN32
//! The folder "schedule-p-UID" (UID the effective user's id) in \p strParent,
//! made with mode 0700 when it does not exist, with a trailing separator.
//! \return false (and \p strFolder untouched) when it cannot be made, is a
//! symbolic link or not a folder, or belongs to another user; \p strWhy
//! then names it and gives the reason ("is a link", "is owned by another
//! user (uid N)", "is not a folder", "cannot be made: REASON").
//! POSIX only: a Windows user's temporary folder is already their own.
bool ownFolderUnder(const std::string& strParent, std::string& strFolder, std::string& strWhy);
#endif

//! Creates \p strPath (mode 0600) or empties it, without following a symbolic link.
//! \return false when it cannot be opened for writing, is a symbolic link, is
//! not a regular file or belongs to another user. On Windows it creates or
//! empties the file, which lies in the user's own temporary folder; false
//! when it cannot be opened for writing.
bool createOwnFile(const std::string& strPath);

//! The login name of the effective user; empty when it cannot be read or is
//! longer than 30 characters.
std::string getUserName();

//! The locale name the importer's user locale is made from: the empty name
//! (the user's locale from the environment) on POSIX; "C" on Windows, where
//! the C++ library knows only the classic locale and the user's number
//! settings come from userNumberSettings.
extern const char* const kUserLocaleName;

//! Number punctuation for streams of characters of type CharT.
template <class CharT>
struct NumberSettings {
    CharT cDecimalPoint;
    CharT cThousandsSep;
    //! The grouping as a text: "3;0" by threes, "3;2;0" three then twos, "0;0" none.
    std::string strGroupingText;
};

//! The user's number settings where the system keeps them apart from the C++
//! locale: on Windows the decimal character, thousands separator and grouping
//! of the user's regional settings (for narrow streams, which hold UTF-8, a
//! character outside ASCII becomes '.' for the decimal and no separator).
//! \return false, \p settings untouched, on POSIX, where the locale made from
//! kUserLocaleName holds them.
template <class CharT>
bool userNumberSettings(NumberSettings<CharT>& settings);

//! True when the process may run on more than one core (and when that cannot
//! be read).
bool severalCores();

//! strtod in the "C" locale whatever the process's C locale is.
double strtodClassic(const char* sz, char** pEnd);

//! The file name of \p strPath: what follows its last separator ('/'; on
//! Windows also '\\' and a drive's ':').
std::string fileNameOf(const std::string& strPath);

//! The folder of \p strPath, without a trailing separator; empty for a bare
//! file name.
std::string folderOf(const std::string& strPath);

//! The size of the file \p strPath in bytes. \return false when it cannot be read.
bool fileSize(const std::string& strPath, std::uintmax_t& nSize);

//! Opens \p strPath for reading in text mode (on Windows through its wide
//! name); null when it cannot be opened.
std::FILE* openForReading(const std::string& strPath);

//! Opens \p file on \p strPath for writing in text mode (each "\n" written
//! as the system's line end), created or emptied (on Windows through its
//! wide name).
void openTextForWriting(std::ofstream& file, const std::string& strPath);

//! Opens \p file on \p strPath for writing in binary mode, created or
//! emptied (on Windows through its wide name).
void openBinaryForWriting(std::ofstream& file, const std::string& strPath);

//! Removes the file \p strPath. \return false when it cannot be removed.
bool removeFile(const std::string& strPath);

} // namespace platform
} // namespace ambest
