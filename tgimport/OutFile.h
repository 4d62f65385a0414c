// An output file of an export.
#pragma once

#include "tgimport/Export.h"

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tgimport {

//! An output file that reports the first failed write with its name.
class OutFile {
public:
    explicit OutFile(const boost::filesystem::path& path) : m_strPath(path.string()) {
        m_pFile = std::fopen(m_strPath.c_str(), "wb");
        if (!m_pFile)
            throw ExportError("cannot write " + m_strPath + ": " + std::strerror(errno));
        std::setvbuf(m_pFile, nullptr, _IOFBF, 1 << 16);
    }
    ~OutFile() {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    void write(std::string_view str) {
        if (std::fwrite(str.data(), 1, str.size(), m_pFile) != str.size())
            throw ExportError("cannot write " + m_strPath + ": " + std::strerror(errno));
    }
    //! One CSV record, ended by CRLF as RFC 4180 has it.
    void csvRow(std::initializer_list<std::string_view> vecFields) {
        std::string str;
        bool bFirst = true;
        for (std::string_view field : vecFields) {
            if (!bFirst)
                str += ',';
            bFirst = false;
            str += csvField(field);
        }
        str += "\r\n";
        write(str);
    }
    void close() {
        const bool bOk = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
        const bool bClosed = std::fclose(m_pFile) == 0;
        m_pFile = nullptr;
        if (!bOk || !bClosed)
            throw ExportError("cannot write " + m_strPath + ": " + std::strerror(errno));
    }

private:
    std::string m_strPath;
    std::FILE* m_pFile = nullptr;
};

} // namespace tgimport
