// Line-by-line CSV reading: a buffered line scanner, the plain comma split of
// the data files and the escaped-list split of the company directory.
#include "input/CSVReader.h"

#include "platform/Platform.h"

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ambest {

namespace {

//! Gives \p row exactly \p nCount empty slots, keeping the slots' storage.
void resetRow(std::vector<std::string>& row, int nCount) {
    const std::size_t nSlots = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    row.resize(nSlots);
    for (std::string& strSlot : row)
        strSlot.clear();
}

//! Copies \p n bytes (n up to 16) without a call: two overlapping moves
//! that stay inside both ranges.
inline void copySmall(char* pTo, const char* pFrom, std::size_t n) {
    if (n >= 8) {
        std::uint64_t nHead, nTail;
        std::memcpy(&nHead, pFrom, 8);
        std::memcpy(&nTail, pFrom + n - 8, 8);
        std::memcpy(pTo, &nHead, 8);
        std::memcpy(pTo + n - 8, &nTail, 8);
    } else if (n >= 4) {
        std::uint32_t nHead, nTail;
        std::memcpy(&nHead, pFrom, 4);
        std::memcpy(&nTail, pFrom + n - 4, 4);
        std::memcpy(pTo, &nHead, 4);
        std::memcpy(pTo + n - 4, &nTail, 4);
    } else if (n != 0) {
        pTo[0] = pFrom[0];
        pTo[n / 2] = pFrom[n / 2];
        pTo[n - 1] = pFrom[n - 1];
    }
}

//! \p str becomes the \p nLength characters at \p p.
//!
//! The row loop of a data file sets tens of millions of short fields, and
//! consecutive rows mostly repeat each field's length: only a change of
//! length goes through the string's own (out-of-line) resizing, and short
//! texts are copied in place without a call.
inline void setText(std::string& str, const char* p, std::size_t nLength) {
    if (str.size() != nLength)
        str.resize(nLength);
    if (nLength <= 16)
        copySmall(&str[0], p, nLength);
    else
        std::memcpy(&str[0], p, nLength);
}

//! Marks the comma bytes of \p nWord; the lowest mark is the first comma
//! (marks above it may be false).
inline std::uint64_t commaMarks(std::uint64_t nWord) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    constexpr std::uint64_t kCommas = kOnes * static_cast<unsigned char>(',');
    const std::uint64_t nX = nWord ^ kCommas;
    return (nX - kOnes) & ~nX & kHighs;
}

//! The \p n bytes at \p p (n from 1 to 7) as the low bytes of a
//! little-endian word, the others zero; no load leaves the range.
inline std::uint64_t loadShort(const char* p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t nHead, nTail;
        std::memcpy(&nHead, p, 4);
        std::memcpy(&nTail, p + n - 4, 4);
        return nHead | (static_cast<std::uint64_t>(nTail) << ((n - 4) * 8));
    }
    const auto byteAt = [p](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (i * 8);
    };
    return byteAt(0) | byteAt(n / 2) | byteAt(n - 1);
}

//! The first comma in [p, pEnd), or pEnd. Eight bytes at a time, all loads
//! inside the range: a field rarely needs more than one step.
inline const char* findComma(const char* p, const char* pEnd) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (pEnd - p >= 8) {
        std::uint64_t nWord;
        std::memcpy(&nWord, p, 8);
        if (const std::uint64_t nMarks = commaMarks(nWord))
            return p + (__builtin_ctzll(nMarks) >> 3);
        p += 8;
    }
    // The last bytes, padded with zeros, which are no commas and cause no
    // false mark below the first true one.
    const auto nRest = static_cast<std::size_t>(pEnd - p);
    if (nRest == 0)
        return pEnd;
    const std::uint64_t nMarks = commaMarks(loadShort(p, nRest));
    return nMarks ? p + (__builtin_ctzll(nMarks) >> 3) : pEnd;
#else
    while (p != pEnd && *p != ',')
        ++p;
    return p;
#endif
}

} // namespace

CSVReader::CSVReader(const char* szFileName) : m_strFileName(szFileName ? szFileName : "") {}

CSVReader::CSVReader(InMemory, std::string strText) : m_bInMemory(true), m_strText(std::move(strText)) {}

CSVReader CSVReader::overText(std::string strText) {
    return CSVReader(InMemory(), std::move(strText));
}

CSVReader::~CSVReader() {
    if (m_pFile)
        std::fclose(m_pFile);
}

void CSVReader::setBlockSize(std::size_t nBytes) {
    m_nBlockSize = std::max<std::size_t>(nBytes, 1);
}

bool CSVReader::open() {
    if (m_bInMemory) {
        m_dFileSize = static_cast<double>(m_strText.size());
    } else {
        std::uintmax_t nSize = 0;
        if (!platform::fileSize(m_strFileName, nSize))
            return false;
        m_dFileSize = static_cast<double>(nSize);
    }
    m_dBytesRead = 0.0;
    m_nLineNumber = 0;
    m_bLineTooLong = false;
    m_nLineLength = 0;

    // A second open of an open reader fails and leaves it unreadable until a
    // rewind, as a file stream's failed open does.
    if (m_bOpen) {
        m_bGood = false;
        return false;
    }
    if (!m_bInMemory) {
        // Text mode: on Windows the C library takes a CRLF as the line end;
        // elsewhere readLine drops the carriage return of a CRLF itself.
        m_pFile = platform::openForReading(m_strFileName);
        if (!m_pFile)
            return false;
        // Reads go straight into our own large buffer.
        std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    }
    if (m_nBufferSize != m_nBlockSize) {
        m_pBuffer.reset(new char[m_nBlockSize]);
        m_nBufferSize = m_nBlockSize;
    }
    m_nTextPos = 0;
    m_nBufferPos = 0;
    m_nBufferEnd = 0;
    m_bOpen = true;
    m_bGood = true;
    m_bAtFileStart = true;
    return true;
}

std::size_t CSVReader::readBytes(char* pTo, std::size_t nBytes) {
    if (m_bInMemory) {
        const std::size_t nCopied = std::min(nBytes, m_strText.size() - m_nTextPos);
        std::memcpy(pTo, m_strText.data() + m_nTextPos, nCopied);
        m_nTextPos += nCopied;
        return nCopied;
    }
    return std::fread(pTo, 1, nBytes, m_pFile);
}

bool CSVReader::fillBuffer() {
    m_nBufferPos = 0;
    m_nBufferEnd = readBytes(m_pBuffer.get(), m_nBufferSize);
    return m_nBufferEnd != 0;
}

bool CSVReader::readLine() {
    m_bLineTooLong = false;
    if (!m_bOpen || !m_bGood)
        return false;
    // A line the buffer holds up to its line feed becomes the current line
    // where it is.
    const char* const pStart = m_pBuffer.get() + m_nBufferPos;
    const std::size_t nAvailable = m_nBufferEnd - m_nBufferPos;
    const auto* pLineFeed = nAvailable ? static_cast<const char*>(std::memchr(pStart, '\n', nAvailable)) : nullptr;
    if (pLineFeed == nullptr)
        return readLineAcrossBlocks();
    const auto nLength = static_cast<std::size_t>(pLineFeed - pStart);
    m_nBufferPos += nLength + 1;
    takeLine(pStart, std::min(nLength, kMaxLineLength), nLength, nLength != 0 && pStart[nLength - 1] == '\r');
    m_bLineInBuffer = true;
    return true;
}

bool CSVReader::readLineAcrossBlocks() {
    // The previous line stays current until a character of the next one is
    // seen; the buffer it may be a view of is about to be written.
    if (m_bLineInBuffer) {
        m_strLine.assign(m_line.data(), m_line.size());
        m_line = m_strLine;
        m_bLineInBuffer = false;
    }
    // -- the start of the line to the front, the buffer filled up after it ---------
    char* const pFront = m_pBuffer.get();
    const std::size_t nHeld = m_nBufferEnd - m_nBufferPos;
    if (nHeld != 0 && m_nBufferPos != 0)
        std::memmove(pFront, pFront + m_nBufferPos, nHeld);
    m_nBufferPos = 0;
    m_nBufferEnd = nHeld;
    while (m_nBufferEnd < m_nBufferSize) {
        const std::size_t nRead = readBytes(pFront + m_nBufferEnd, m_nBufferSize - m_nBufferEnd);
        if (nRead == 0)
            break;
        const char* const pNew = pFront + m_nBufferEnd;
        m_nBufferEnd += nRead;
        if (const auto* pLineFeed = static_cast<const char*>(std::memchr(pNew, '\n', nRead))) {
            const auto nLength = static_cast<std::size_t>(pLineFeed - pFront);
            m_nBufferPos = nLength + 1;
            takeLine(pFront, std::min(nLength, kMaxLineLength), nLength,
                     nLength != 0 && pFront[nLength - 1] == '\r');
            m_bLineInBuffer = true;
            return true;
        }
    }
    if (m_nBufferEnd == m_nBufferSize)
        return readLongLine();
    // -- the end of the file: what is left is the last line, without a line feed ----
    if (m_nBufferEnd == 0)
        return false;
    m_nBufferPos = m_nBufferEnd;
    takeLine(pFront, std::min(m_nBufferEnd, kMaxLineLength), m_nBufferEnd, false);
    m_bLineInBuffer = true;
    return true;
}

bool CSVReader::readLongLine() {
    // Beyond the limit the bytes are only counted.
    const char* const pFront = m_pBuffer.get();
    m_strLine.assign(pFront, std::min(m_nBufferEnd, kMaxLineLength));
    std::uint64_t nLength = m_nBufferEnd;
    char cLast = pFront[m_nBufferEnd - 1];
    bool bLineFeed = false;
    m_nBufferPos = m_nBufferEnd;
    while (fillBuffer()) {
        const auto* pLineFeed = static_cast<const char*>(std::memchr(pFront, '\n', m_nBufferEnd));
        const std::size_t nTake = pLineFeed ? static_cast<std::size_t>(pLineFeed - pFront) : m_nBufferEnd;
        m_strLine.append(pFront, std::min(nTake, kMaxLineLength - m_strLine.size()));
        nLength += nTake;
        if (nTake != 0)
            cLast = pFront[nTake - 1];
        if (pLineFeed) {
            m_nBufferPos = nTake + 1;
            bLineFeed = true;
            break;
        }
        m_nBufferPos = m_nBufferEnd;
    }
    takeLine(m_strLine.data(), m_strLine.size(), nLength, bLineFeed && cLast == '\r');
    return true;
}

void CSVReader::takeLine(const char* pKept, std::size_t nKept, std::uint64_t nLength, bool bCarriageReturn) {
    // The carriage return of a CRLF is no part of the line (nor of a line cut
    // at the limit, whose kept bytes end before it).
    const bool bTooLong = nKept < nLength;
    if (bCarriageReturn) {
        --nLength;
        if (!bTooLong)
            --nKept;
    }
    if (m_bAtFileStart) {
        // Left in place, the mark would become part of the first header name
        // or hide the first company of a directory without a header.
        m_bAtFileStart = false;
        static const char kByteOrderMark[] = "\xEF\xBB\xBF";
        if (nKept >= 3 && std::memcmp(pKept, kByteOrderMark, 3) == 0) {
            pKept += 3;
            nKept -= 3;
            m_dBytesRead += 3.0;
            nLength -= 3;
        }
    }
    m_line = std::string_view(pKept, nKept);
    m_bLineTooLong = bTooLong;
    m_nLineLength = nLength;
    m_dBytesRead += static_cast<double>(nLength) + 1.0;
    ++m_nLineNumber;
}

namespace {

//! The plain split of \p strLine: each of the first \p nSlots fields takes
//! the characters up to the next comma, which is consumed; \p setField(k, p, n)
//! receives field k. A field fails only when nothing at all is left: so
//! 'a,b,' gives two fields, while ',' gives one empty field.
//! \return the number of fields filled.
template <class SetField>
std::size_t splitPlain(std::string_view strLine, std::size_t nSlots, SetField&& setField) {
    const char* p = strLine.data();
    const char* const pEnd = p + strLine.size();
    std::size_t nFilled = 0;
    for (; nFilled < nSlots && p != pEnd; ++nFilled) {
        const char* const pComma = findComma(p, pEnd);
        setField(nFilled, p, static_cast<std::size_t>(pComma - p));
        p = pComma == pEnd ? pEnd : pComma + 1;
    }
    return nFilled;
}

} // namespace

int CSVReader::readRow(std::vector<std::string>& row, int nCount, bool bReuseLine) {
    if ((!bReuseLine && !readLine()) || m_bLineTooLong) {
        resetRow(row, nCount);
        return 0;
    }
    const std::size_t nSlots = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    if (row.size() != nSlots)
        row.resize(nSlots);
    const std::size_t nFilled = splitPlain(
        m_line, nSlots, [&row](std::size_t k, const char* p, std::size_t n) { setText(row[k], p, n); });
    for (std::size_t i = nFilled; i < nSlots; ++i)
        row[i].clear();
    return static_cast<int>(nFilled);
}

int CSVReader::readRowViews(std::vector<std::string_view>& row, int nCount, bool bReuseLine) {
    const std::size_t nSlots = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    if (row.size() != nSlots)
        row.resize(nSlots);
    std::size_t nFilled = 0;
    if ((bReuseLine || readLine()) && !m_bLineTooLong)
        nFilled = splitPlain(m_line, nSlots,
                             [&row](std::size_t k, const char* p, std::size_t n) { row[k] = std::string_view(p, n); });
    for (std::size_t i = nFilled; i < nSlots; ++i)
        row[i] = std::string_view();
    return static_cast<int>(nFilled);
}

int CSVReader::readQuotedRow(std::vector<std::string>& row, int nCount, bool bReuseLine) {
    resetRow(row, nCount);
    if ((!bReuseLine && !readLine()) || m_bLineTooLong)
        return 0;

    // Tokens are made one at a time: an escape error is raised only within
    // the tokens up to the one after the last slot, and the slots filled
    // before it keep their fields.
    typedef boost::tokenizer<boost::escaped_list_separator<char>, std::string_view::const_iterator, std::string>
        Tokenizer;
    const Tokenizer tokens(m_line.begin(), m_line.end(), boost::escaped_list_separator<char>());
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
    if (m_bInMemory && m_bOpen) {
        m_nTextPos = 0;
        m_bGood = true;
        m_bAtFileStart = true;
    } else if (m_pFile && std::fseek(m_pFile, 0, SEEK_SET) == 0) {
        std::clearerr(m_pFile);
        m_bGood = true;
        m_bAtFileStart = true;
    }
    m_nBufferPos = 0;
    m_nBufferEnd = 0;
    m_dBytesRead = 0.0;
    m_nLineNumber = 0;
    m_bLineTooLong = false;
    m_nLineLength = 0;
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
