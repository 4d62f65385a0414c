// An output file of an export.
#pragma once

#include "tgimport/Export.h"
#include "tgimport/TextFormat.h"

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace tgimport {

//! An output file that reports the first failed write with its name.
//!
//! It is made new (O_EXCL) and never through a symbolic link (O_NOFOLLOW):
//! tgimport writes into a folder or file of its own making beside the target
//! (Staging.h), and a name that is taken there is an error, not a file to
//! write through.
class OutFile {
public:
    explicit OutFile(const boost::filesystem::path& path) : m_strPath(path.string()) {
        adopt(createNew(m_strPath));
    }
    //! The file \p nFile, open for writing (made by the caller, as StagedFile
    //! does), named \p strPath in messages; closed with the object.
    OutFile(int nFile, const std::string& strPath) : m_strPath(strPath) { adopt(nFile); }
    ~OutFile() {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    //! Makes \p strPath, a file that must not exist yet (mode 0666 less the
    //! umask), without following a link. \return its descriptor.
    //! \warning throws ExportError naming the file and the reason.
    static int createNew(const std::string& strPath) {
        const int nFile = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (nFile < 0)
            throw ExportError("cannot write " + strPath + ": " + std::strerror(errno));
        return nFile;
    }

    void write(std::string_view str) {
        if (std::fwrite(str.data(), 1, str.size(), m_pFile) != str.size())
            throw ExportError("cannot write " + m_strPath + ": " + std::strerror(errno));
    }
    //! One CSV record, ended by CRLF as RFC 4180 has it.
    void csvRow(std::initializer_list<std::string_view> vecFields) {
        m_strRow.clear();
        appendCsvRow(m_strRow, vecFields);
        write(m_strRow);
    }
    void close() {
        const bool bOk = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
        const bool bClosed = std::fclose(m_pFile) == 0;
        m_pFile = nullptr;
        if (!bOk || !bClosed)
            throw ExportError("cannot write " + m_strPath + ": " + std::strerror(errno));
    }

private:
    void adopt(int nFile) {
        m_pFile = nFile < 0 ? nullptr : ::fdopen(nFile, "wb");
        if (!m_pFile) {
            const int nError = errno;
            if (nFile >= 0)
                ::close(nFile);
            throw ExportError("cannot write " + m_strPath + ": " + std::strerror(nError));
        }
        std::setvbuf(m_pFile, nullptr, _IOFBF, 1 << 16);
    }

    std::string m_strPath;
    std::FILE* m_pFile = nullptr;
    std::string m_strRow; //!< the record being written, its memory kept from row to row
};

} // namespace tgimport
