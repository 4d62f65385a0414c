// What the fuzz targets share: a scratch folder per process, writing a file
// byte for byte, a model of the CSV reader's line reading, and the way a
// target reports a broken expectation.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace fuzzsupport {

//! Prints \p szWhat and aborts, which libFuzzer records as a crash with the input.
[[noreturn]] inline void fail(const char* szWhat, const std::string& strDetail = std::string()) {
    std::fprintf(stderr, "FUZZ EXPECTATION FAILED: %s %s\n", szWhat, strDetail.c_str());
    std::abort();
}

#define FUZZ_EXPECT(cond, detail)                     \
    do {                                              \
        if (!(cond))                                  \
            ::fuzzsupport::fail(#cond, (detail));     \
    } while (false)

//! A folder made once for the process, $TMPDIR/tgfuzz-<tag>-<pid> (or under
//! /tmp), removed at a normal exit. libFuzzer ends its processes with _Exit
//! on a finding or a timeout, so folders of processes that are gone are
//! swept here when the next process starts.
inline const std::string& scratchFolder(const char* szTag) {
    static const std::string s_strFolder = [szTag]() {
        namespace fs = boost::filesystem;
        const char* szBase = std::getenv("TMPDIR");
        const fs::path base(szBase && *szBase ? szBase : "/tmp");
        boost::system::error_code ec;
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string strName = it->path().filename().string();
            const std::string::size_type nDash = strName.rfind('-');
            if (strName.compare(0, 7, "tgfuzz-") != 0 || nDash == std::string::npos)
                continue;
            const long nPid = std::strtol(strName.c_str() + nDash + 1, nullptr, 10);
            if (nPid > 0 && ::kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH) {
                boost::system::error_code ecRemove;
                fs::remove_all(it->path(), ecRemove);
            }
        }
        const fs::path folder = base / ("tgfuzz-" + std::string(szTag) + "-" + std::to_string(::getpid()));
        fs::remove_all(folder, ec);
        if (!fs::create_directories(folder, ec))
            throw std::runtime_error("cannot create " + folder.string());
        static std::string s_strRemove;
        s_strRemove = folder.string();
        std::atexit([]() {
            boost::system::error_code ecRemove;
            boost::filesystem::remove_all(s_strRemove, ecRemove);
        });
        return folder.string();
    }();
    return s_strFolder;
}

//! Replaces the content of \p strPath by the \p nSize bytes at \p pData.
inline void writeFile(const std::string& strPath, const void* pData, std::size_t nSize) {
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        throw std::runtime_error("cannot write " + strPath);
    const bool bOk = (nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize);
    if (std::fclose(pFile) != 0 || !bOk)
        throw std::runtime_error("cannot write " + strPath);
}

//! The reader's line reading, written out plainly from its contract: lines
//! end at a line feed, which is not kept, nor is a carriage return right
//! before it; a last line without a line end counts when it holds a byte; the
//! first line of the file (again after every rewind) loses a UTF-8 byte-order
//! mark, whose three bytes still count as read; every line counts its length
//! plus one.
class LineModel {
public:
    explicit LineModel(const std::string& strContent) : m_dSize(static_cast<double>(strContent.size())) {
        std::size_t nStart = 0;
        while (nStart < strContent.size()) {
            const std::size_t nFeed = strContent.find('\n', nStart);
            std::string strLine;
            if (nFeed == std::string::npos) {
                strLine = strContent.substr(nStart);
                nStart = strContent.size();
            } else {
                strLine = strContent.substr(nStart, nFeed - nStart);
                if (!strLine.empty() && strLine.back() == '\r')
                    strLine.pop_back();
                nStart = nFeed + 1;
            }
            m_vecLines.push_back(strLine);
        }
    }

    //! false at the end of the file, the current line kept.
    bool readLine() {
        if (m_nNext == m_vecLines.size())
            return false;
        m_strLine = m_vecLines[m_nNext];
        if (m_nNext == 0 && m_strLine.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            m_strLine.erase(0, 3);
            m_dBytesRead += 3.0;
        }
        ++m_nNext;
        m_dBytesRead += static_cast<double>(m_strLine.size()) + 1.0;
        return true;
    }
    void rewind() {
        m_nNext = 0;
        m_dBytesRead = 0.0;
    }
    double percentRead() const { return m_dSize <= 0.0 ? 100.0 : m_dBytesRead * 100.0 / m_dSize; }
    bool atEnd() const { return m_nNext == m_vecLines.size(); }
    std::size_t lineCount() const { return m_vecLines.size(); }
    const std::string& line() const { return m_strLine; }

private:
    std::vector<std::string> m_vecLines;
    std::size_t m_nNext = 0;
    std::string m_strLine;
    double m_dSize;
    double m_dBytesRead = 0.0;
};

//! The operations of a reader target, decoded from one byte each: the top
//! bit asks to reuse the current line, 0x7F (without it) asks for a rewind,
//! any other value gives the count (value modulo 21, so 0 to 20).
struct ReaderOp {
    bool bRewind;
    bool bReuseLine;
    int nCount;
};

inline ReaderOp decodeOp(unsigned char nByte) {
    ReaderOp op;
    op.bReuseLine = (nByte & 0x80) != 0;
    op.bRewind = nByte == 0x7F;
    op.nCount = (nByte & 0x7F) % 21;
    return op;
}

//! The block size the reader targets give the reader: small, so that the
//! lines of a fuzzed file lie across block boundaries and each run stays
//! cheap; the reader's rules do not depend on the size.
constexpr std::size_t kReaderBlock = 256;

//! The file and the operations of a reader target, from its input:
//!   byte 0: bits 0-2 the number of operation bytes less one; bit 7 asks for a
//!           padding line in front of the file, so that the fuzzed lines lie
//!           across the reader's first block boundary
//!   byte 1 (with bit 7 only): how many bytes of the fuzzed part fall before
//!           that boundary
//!   then the operation bytes (decodeOp), then the fuzzed part of the file.
//! The padding line is up to a block long: the targets read past it after the
//! open and after every rewind (\p bPadded) and never split it.
//! \return false when the input is too short.
inline bool decodeReaderInput(const unsigned char* pData, std::size_t nSize, std::vector<ReaderOp>& vecOps,
                              std::string& strContent, bool& bPadded) {
    if (nSize < 1)
        return false;
    const std::size_t nOps = 1 + (pData[0] & 7u);
    const bool bPadding = (pData[0] & 0x80u) != 0;
    bPadded = bPadding;
    std::size_t nPos = 1;
    std::size_t nBeforeBoundary = 0;
    if (bPadding) {
        if (nSize < 2)
            return false;
        nBeforeBoundary = pData[1];
        nPos = 2;
    }
    if (nSize < nPos + nOps)
        return false;
    vecOps.clear();
    for (std::size_t i = 0; i < nOps; ++i)
        vecOps.push_back(decodeOp(pData[nPos + i]));
    nPos += nOps;
    strContent.clear();
    if (bPadding) {
        strContent.assign(kReaderBlock - nBeforeBoundary - 1, 'p');
        strContent += '\n';
    }
    strContent.append(reinterpret_cast<const char*>(pData) + nPos, nSize - nPos);
    return true;
}

//! Quotes \p str for a message, bytes outside printable ASCII as \xNN.
inline std::string show(const std::string& strFull) {
    // Lines of a reader target may be long.
    const std::string str = strFull.size() > 200 ? strFull.substr(0, 80) + "..." + strFull.substr(strFull.size() - 80) : strFull;
    std::string strOut = "'";
    for (const unsigned char c : str) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            strOut += static_cast<char>(c);
        } else {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\x%02X", c);
            strOut += sz;
        }
    }
    return strOut + "'";
}

inline std::string show(const std::vector<std::string>& vec) {
    std::string strOut = "[";
    for (std::size_t i = 0; i < vec.size(); ++i)
        strOut += (i ? "," : "") + show(vec[i]);
    return strOut + "]";
}

//! Runs the reader operations that \p pData decodes (decodeReaderInput) over
//! a file of its content, \p szFile in a scratch folder of \p szTag, until
//! the file has been read through and one more round has been made. After
//! each step the reader's current line and byte count must match LineModel.
//! \p splitAndCheck(reader, op, strLine, bAdvanced) makes the split of a
//! step that is not a rewind and checks its row: \p strLine is the model's
//! current line, \p bAdvanced whether the model found a next line.
//! \warning the caller must include input/CSVReader.h.
template <class Reader, class SplitAndCheck>
int runReaderSession(const unsigned char* pData, std::size_t nSize, const char* szTag, const char* szFile,
                     SplitAndCheck splitAndCheck) {
    std::vector<ReaderOp> vecOps;
    std::string strContent;
    bool bPadded = false;
    if (!decodeReaderInput(pData, nSize, vecOps, strContent, bPadded))
        return 0;
    const std::size_t nOps = vecOps.size();

    const std::string strPath = scratchFolder(szTag) + "/" + szFile;
    writeFile(strPath, strContent.data(), strContent.size());

    Reader reader(strPath.c_str());
    reader.setBlockSize(kReaderBlock);
    FUZZ_EXPECT(reader.open(), strPath);
    LineModel model(strContent);
    // Past the padding line, which a count of 0 consumes without splitting.
    // While it is the current line, reuses of it are left out.
    bool bOnPadding = false;
    auto skipPadding = [&]() {
        if (!bPadded)
            return;
        std::vector<std::string> vecNone;
        FUZZ_EXPECT(reader.readRow(vecNone, 0) == 0 && model.readLine(), "padding");
        bOnPadding = true;
    };
    skipPadding();

    const std::size_t nSteps = (model.lineCount() + 2) * nOps;
    for (std::size_t nStep = 0; nStep < nSteps; ++nStep) {
        const ReaderOp& op = vecOps[nStep % nOps];
        if (op.bRewind) {
            reader.rewind();
            model.rewind();
            skipPadding();
        } else if (op.bReuseLine && bOnPadding) {
            continue;
        } else {
            const bool bAdvanced = !op.bReuseLine && model.readLine();
            if (bAdvanced)
                bOnPadding = false;
            splitAndCheck(reader, op, model.line(), bAdvanced);
        }
        FUZZ_EXPECT(reader.currentLine() == model.line(), show(std::string(reader.currentLine())) + " expected " + show(model.line()));
        FUZZ_EXPECT(reader.percentRead() == model.percentRead(),
                    std::to_string(reader.percentRead()) + " expected " + std::to_string(model.percentRead()));
    }
    return 0;
}

} // namespace fuzzsupport
