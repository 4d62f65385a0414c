// Line-by-line CSV reading: a buffered line scanner, the plain comma split of
// the data files and the escaped-list split of the company directory.
#include "input/CSVReader.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>
#include <boost/tokenizer.hpp>

#include <cstring>

namespace ambest {

namespace {

//! Bytes read from the file at a time. Data files run to hundreds of
//! megabytes; large blocks keep the system calls out of the row loop.
constexpr std::size_t kBufferSize = std::size_t(1) << 20;

//! Gives \p row exactly \p nCount empty slots, keeping the slots' storage.
void resetRow(std::vector<std::string>& row, int nCount) {
    const std::size_t nSlots = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    row.resize(nSlots);
    for (std::string& strSlot : row)
        strSlot.clear();
}

} // namespace

CSVReader::CSVReader(const char* szFileName) : m_strFileName(szFileName ? szFileName : "") {}

CSVReader::~CSVReader() {
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CSVReader::open() {
    boost::system::error_code ec;
    const boost::uintmax_t nSize = boost::filesystem::file_size(m_strFileName, ec);
    if (ec)
        return false;
    m_dFileSize = static_cast<double>(nSize);
    m_dBytesRead = 0.0;

    // A second open of an open reader fails and leaves it unreadable until a
    // rewind, as a file stream's failed open does.
    if (m_pFile) {
        m_bGood = false;
        return false;
    }
    // Text mode and binary mode are the same here; readLine drops the
    // carriage return of a CRLF line end itself.
    m_pFile = std::fopen(m_strFileName.c_str(), "r");
    if (!m_pFile)
        return false;
    // Reads go straight into our own large buffer.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    if (!m_pBuffer)
        m_pBuffer.reset(new char[kBufferSize]);
    m_nBufferPos = 0;
    m_nBufferEnd = 0;
    m_bGood = true;
    return true;
}

bool CSVReader::fillBuffer() {
    m_nBufferPos = 0;
    m_nBufferEnd = std::fread(m_pBuffer.get(), 1, kBufferSize, m_pFile);
    return m_nBufferEnd != 0;
}

bool CSVReader::readLine() {
    if (!m_pFile || !m_bGood)
        return false;

    bool bAnyChar = false;
    bool bLineFeed = false;
    for (;;) {
        if (m_nBufferPos == m_nBufferEnd && !fillBuffer())
            break;
        const char* pStart = m_pBuffer.get() + m_nBufferPos;
        const std::size_t nAvailable = m_nBufferEnd - m_nBufferPos;
        const auto* pLineFeed = static_cast<const char*>(std::memchr(pStart, '\n', nAvailable));
        const std::size_t nTake = pLineFeed ? static_cast<std::size_t>(pLineFeed - pStart) : nAvailable;
        // The previous line stays current until a character of the next one is seen.
        if (bAnyChar)
            m_strLine.append(pStart, nTake);
        else
            m_strLine.assign(pStart, nTake);
        bAnyChar = true;
        if (pLineFeed) {
            m_nBufferPos += nTake + 1;
            bLineFeed = true;
            break;
        }
        m_nBufferPos = m_nBufferEnd;
    }
    if (!bAnyChar)
        return false;

    if (bLineFeed && !m_strLine.empty() && m_strLine.back() == '\r')
        m_strLine.pop_back();
    m_dBytesRead += static_cast<double>(m_strLine.size()) + 1.0;
    return true;
}

int CSVReader::readRow(std::vector<std::string>& row, int nCount, bool bReuseLine) {
    resetRow(row, nCount);
    if (!bReuseLine && !readLine())
        return 0;

    // Each slot takes the characters up to the next comma, which is consumed.
    // A slot fails only when nothing at all is left: so 'a,b,' gives two
    // fields, while ',' gives one empty field.
    const char* p = m_strLine.data();
    const char* const pEnd = p + m_strLine.size();
    for (int i = 0; i < nCount; ++i) {
        if (p == pEnd)
            return i;
        const auto* pComma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(pEnd - p)));
        if (pComma) {
            row[static_cast<std::size_t>(i)].assign(p, pComma);
            p = pComma + 1;
        } else {
            row[static_cast<std::size_t>(i)].assign(p, pEnd);
            p = pEnd;
        }
    }
    return nCount;
}

int CSVReader::readQuotedRow(std::vector<std::string>& row, int nCount, bool bReuseLine) {
    resetRow(row, nCount);
    if (!bReuseLine && !readLine())
        return 0;

    // Tokens are made one at a time: an escape error is raised only within
    // the tokens up to the one after the last slot, and the slots filled
    // before it keep their fields.
    typedef boost::tokenizer<boost::escaped_list_separator<char>> Tokenizer;
    const Tokenizer tokens(m_strLine, boost::escaped_list_separator<char>());
    Tokenizer::iterator it = tokens.begin();
    for (int i = 0; i < nCount; ++i) {
        if (it == tokens.end())
            return i;
        row[static_cast<std::size_t>(i)] = *it;
        ++it;
    }
    return nCount;
}

void CSVReader::rewind() {
    m_bGood = false;
    if (m_pFile && std::fseek(m_pFile, 0, SEEK_SET) == 0) {
        std::clearerr(m_pFile);
        m_bGood = true;
    }
    m_nBufferPos = 0;
    m_nBufferEnd = 0;
    m_dBytesRead = 0.0;
}

double CSVReader::percentRead() const {
    // Nothing is left to read in an empty file.
    if (m_dFileSize <= 0.0)
        return 100.0;
    return m_dBytesRead * 100.0 / m_dFileSize;
}

void stripQuotes(std::string& str) {
    if (!str.empty() && str.back() == '"')
        str.pop_back();
    if (!str.empty() && str.front() == '"')
        str.erase(0, 1);
}

} // namespace ambest
