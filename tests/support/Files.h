// What every test binary may need around files and the environment: a
// temporary folder, environment settings for a scope, whole-file reads and
// writes, and the narrow/wide conversions of the host's strings. Paths are
// UTF-8, as the importer's.
#pragma once

#include "host/ZkStringUtil.h"
#include "tests/support/Portable.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <boost/filesystem.hpp>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testsupport {

#ifdef _WIN32
//! A path of the tests: std::filesystem's in the Windows build, which has no
//! compiled Boost.Filesystem; Boost's on POSIX, where the tests of the
//! document and of tgimport use it.
typedef std::filesystem::path Path;
#else
typedef boost::filesystem::path Path;
#endif

inline void WriteFile(const std::string& strPath, const std::string& strContent) {
    std::ofstream file(std::filesystem::u8path(strPath), std::ios::binary);
    file << strContent;
    if (!file)
        throw std::runtime_error("cannot write " + strPath);
}

inline std::string ReadFile(const std::string& strPath) {
    std::ifstream file(std::filesystem::u8path(strPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

//! The text of \p strPath, a file written in text mode, with each line end as
//! "\n"; a line end of another form than the system's (CRLF on Windows)
//! fails the test.
inline std::string ReadTextFile(const std::string& strPath) {
    const std::string strBytes = ReadFile(strPath);
    const std::string strLineEnd = portable::kLineEnd;
    std::string strText;
    for (std::size_t n = 0; n < strBytes.size();) {
        if (strBytes.compare(n, strLineEnd.size(), strLineEnd) == 0) {
            strText += '\n';
            n += strLineEnd.size();
            continue;
        }
        EXPECT_FALSE(strBytes[n] == '\n' || strBytes[n] == '\r') << "a bare line end at byte " << n << " of " << strPath;
        strText += strBytes[n++];
    }
    return strText;
}

//! A fresh folder under the system's temporary folder (on POSIX made with
//! mkdtemp, so only its owner can use it), removed with its content.
class TempFolder {
public:
    TempFolder() : m_path(portable::MakeTempFolder("tgtest").u8string()) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::u8path(m_path.string()), ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const Path& path() const { return m_path; }
    //! The path of \p strName inside the folder.
    std::string file(const std::string& strName) const {
        return (std::filesystem::u8path(m_path.string()) / std::filesystem::u8path(strName)).u8string();
    }
    //! Writes \p strContent byte for byte into \p strName; \return the file's path.
    std::string write(const std::string& strName, const std::string& strContent) const {
        const std::string strPath = file(strName);
        WriteFile(strPath, strContent);
        return strPath;
    }
    //! Makes the folder \p strName inside the folder; \return its path.
    std::string folder(const std::string& strName) const {
        const std::string strPath = file(strName);
        std::filesystem::create_directory(std::filesystem::u8path(strPath));
        return strPath;
    }
    //! Removes everything the folder holds.
    void clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(m_path.string())))
            std::filesystem::remove_all(entry.path());
    }

private:
    Path m_path;
};

//! Sets (or, with a null value, removes) an environment variable for the
//! life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* szName, const char* szValue) : m_strName(szName) {
        const char* szOld = std::getenv(szName);
        m_bHadValue = szOld != nullptr;
        if (szOld)
            m_strOld = szOld;
        portable::SetEnv(szName, szValue);
    }
    ~ScopedEnv() { portable::SetEnv(m_strName.c_str(), m_bHadValue ? m_strOld.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHadValue = false;
};

inline std::string Narrow(const std::wstring& str) {
    return zksysbase::ZkStringUtil::ConvertWStringToString(str);
}

inline std::wstring Wide(const std::string& str) {
    return zksysbase::ZkStringUtil::ConvertStringToWString(str);
}

} // namespace testsupport
