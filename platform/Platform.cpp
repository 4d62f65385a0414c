// The platform services of the importer, for POSIX systems.
#include "platform/Platform.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambest {
namespace platform {

namespace {
//! Longest user name the log header carries.
const std::size_t kMaxUserName = 30;
} // namespace

bool ownFolderUnder(const std::string& strParent, std::string& strFolder, std::string& strWhy) {
    std::string strPath = strParent;
    if (strPath.empty() || strPath.back() != '/')
        strPath += '/';
    strPath += "schedule-p-" + std::to_string(::geteuid());
    // The folder is the user's own, or /tmp is shared with whoever made it:
    // set TMPDIR is the way out of the three refusals below.
    static const char kWayOut[] = "; set TMPDIR to a folder of your own";
    if (::mkdir(strPath.c_str(), 0700) != 0 && errno != EEXIST) {
        strWhy = strPath + " cannot be made: " + std::strerror(errno);
        return false;
    }
    // Made now or before: it must be a folder (not a link to one) of this user's.
    struct stat info;
    if (::lstat(strPath.c_str(), &info) != 0) {
        strWhy = strPath + " cannot be read: " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        strWhy = strPath + " is a link" + kWayOut;
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        strWhy = strPath + " is not a folder" + kWayOut;
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        strWhy = strPath + " is owned by another user (uid " + std::to_string(info.st_uid) + ")" + kWayOut;
        return false;
    }
    strFolder = strPath + '/';
    return true;
}

bool getTempFolder(std::string& strFolder, std::string& strWhy) {
    // /tmp is shared by every user: without $TMPDIR the user gets a folder of their own in it.
    const char* szTmpDir = std::getenv("TMPDIR");
    if (!szTmpDir || !*szTmpDir)
        return ownFolderUnder("/tmp", strFolder, strWhy);
    std::string strPath = szTmpDir;

    struct stat info;
    if (::stat(strPath.c_str(), &info) != 0) {
        strWhy = strPath + " (TMPDIR): " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        strWhy = strPath + " (TMPDIR) is not a folder";
        return false;
    }
    if (strPath.back() != '/')
        strPath += '/';
    strFolder = strPath;
    return true;
}

bool createOwnFile(const std::string& strPath) {
    // O_NOFOLLOW: a symbolic link planted under the name is refused, not
    // followed. Once the file is this user's, in a folder with the sticky bit
    // (as /tmp has) no other user can replace it before the caller opens it.
    const int nFile = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (nFile < 0)
        return false;
    struct stat info;
    const bool bOwn = ::fstat(nFile, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    ::close(nFile);
    return bOwn;
}

std::string getUserName() {
    // getpwuid_r with a buffer of the size the system suggests; the name is
    // copied before the buffer goes.
    long nSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (nSize <= 0)
        nSize = 16384;
    std::string strBuffer(static_cast<std::size_t>(nSize), '\0');
    struct passwd entry;
    struct passwd* pResult = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, &strBuffer[0], strBuffer.size(), &pResult) != 0 || !pResult ||
        !pResult->pw_name)
        return std::string();
    std::string strName(pResult->pw_name);
    if (strName.size() > kMaxUserName)
        return std::string();
    return strName;
}

const char* const kUserLocaleName = "";

template <class CharT>
bool userNumberSettings(NumberSettings<CharT>& /*settings*/) {
    return false;
}

template bool userNumberSettings<char>(NumberSettings<char>&);
template bool userNumberSettings<wchar_t>(NumberSettings<wchar_t>&);

bool severalCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return true;
    return CPU_COUNT(&set) > 1;
}

double strtodClassic(const char* sz, char** pEnd) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(sz, pEnd, cLocale);
}

std::string fileNameOf(const std::string& strPath) {
    return boost::filesystem::path(strPath).filename().string();
}

std::string folderOf(const std::string& strPath) {
    return boost::filesystem::path(strPath).parent_path().string();
}

bool fileSize(const std::string& strPath, std::uintmax_t& nSize) {
    boost::system::error_code ec;
    const boost::uintmax_t nBytes = boost::filesystem::file_size(strPath, ec);
    if (ec)
        return false;
    nSize = nBytes;
    return true;
}

std::FILE* openForReading(const std::string& strPath) {
    return std::fopen(strPath.c_str(), "r");
}

void openTextForWriting(std::ofstream& file, const std::string& strPath) {
    file.open(strPath.c_str(), std::ios_base::out | std::ios_base::trunc);
}

void openBinaryForWriting(std::ofstream& file, const std::string& strPath) {
    file.open(strPath.c_str(), std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
}

bool removeFile(const std::string& strPath) {
    return ::unlink(strPath.c_str()) == 0;
}

} // namespace platform
} // namespace ambest
