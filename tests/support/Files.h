// What every test binary may need around files and the environment: a
// temporary folder, environment settings for a scope, whole-file reads and
// writes, and the narrow/wide conversions of the host's strings.
#pragma once

#include "host/ZkStringUtil.h"

#include <boost/filesystem.hpp>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testsupport {

inline void WriteFile(const std::string& strPath, const std::string& strContent) {
    std::ofstream file(strPath, std::ios::binary);
    file << strContent;
    if (!file)
        throw std::runtime_error("cannot write " + strPath);
}

inline std::string ReadFile(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

//! A fresh folder under the system's temporary folder (made with mkdtemp, so
//! only its owner can use it), removed with its content.
class TempFolder {
public:
    TempFolder() {
        std::string strTemplate = (boost::filesystem::temp_directory_path() / "tgtest-XXXXXX").string();
        if (!::mkdtemp(&strTemplate[0]))
            throw std::runtime_error("mkdtemp failed");
        m_path = strTemplate;
    }
    ~TempFolder() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const boost::filesystem::path& path() const { return m_path; }
    //! The path of \p strName inside the folder.
    std::string file(const std::string& strName) const { return (m_path / strName).string(); }
    //! Writes \p strContent byte for byte into \p strName; \return the file's path.
    std::string write(const std::string& strName, const std::string& strContent) const {
        const std::string strPath = file(strName);
        WriteFile(strPath, strContent);
        return strPath;
    }

private:
    boost::filesystem::path m_path;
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
        if (szValue)
            ::setenv(szName, szValue, 1);
        else
            ::unsetenv(szName);
    }
    ~ScopedEnv() {
        if (m_bHadValue)
            ::setenv(m_strName.c_str(), m_strOld.c_str(), 1);
        else
            ::unsetenv(m_strName.c_str());
    }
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
