// The platform services of the importer, for POSIX systems.
#include "importer/Platform.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambest {
namespace platform {

namespace {
//! Longest user name the log header carries.
const std::size_t kMaxUserName = 30;
} // namespace

bool getTempFolder(std::string& strFolder) {
    const char* szTmpDir = std::getenv("TMPDIR");
    std::string strPath = (szTmpDir && *szTmpDir) ? szTmpDir : "/tmp";

    struct stat info;
    if (::stat(strPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (strPath.back() != '/')
        strPath += '/';
    strFolder = strPath;
    return true;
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

} // namespace platform
} // namespace ambest
