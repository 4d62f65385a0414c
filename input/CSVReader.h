// Line-by-line reader of one CSV file, or of CSV text in memory, with a plain
// and a quoted split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambest {

//! Reads one CSV file line by line and splits the current line into a row of
//! a fixed number of fields.
//!
//! A UTF-8 byte-order mark at the start of the file, as spreadsheet programs
//! write it, is not part of the first line (its three bytes still count as
//! read). Line ends are LF or CRLF; the carriage return is dropped and the byte
//! count (length of the line plus one) does not include it, so a CRLF file
//! never quite reaches 100 percent.
class CSVReader {
public:
    //! Stores the path; nothing is opened.
    explicit CSVReader(const char* szFileName);
    //! A reader of \p strText as if it were the content of a file (tests
    //! and callers that hold the rows already); open() still comes first.
    static CSVReader overText(std::string strText);
    ~CSVReader();
    CSVReader(const CSVReader&) = delete;
    CSVReader& operator=(const CSVReader&) = delete;

    //! The longest line kept whole, 1 MiB. A longer line is cut there and
    //! marked (lineTooLong): the rest of it is passed over up to its line end
    //! (and counted as read), so that a file of one endless line takes no more
    //! memory than this, and the splits give no field of it.
    static constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

    //! Bytes read at a time; data files run to hundreds of megabytes, and
    //! large blocks keep the system calls out of the row loop.
    static constexpr std::size_t kDefaultBlockSize = std::size_t(1) << 20;
    //! Reads \p nBytes (at least 1) at a time from the next open() on. Small
    //! blocks put the lines of a small file across many block boundaries,
    //! which is what tests and fuzzing of the line reading want.
    void setBlockSize(std::size_t nBytes);

    //! \return the size was taken and the file is open and readable.
    bool open();
    //! Reads the next line into the current line; false at the end of the file.
    bool readLine();
    //! For a caller that finds the end of the next line itself: the bytes
    //! of the buffer from the next line's start on (none before the first
    //! line, which may begin with a byte-order mark). A line feed among them
    //! ends the next line; without one, readLine reads it.
    std::string_view bufferedAhead() const {
        if (!m_bOpen || !m_bGood || m_bAtFileStart)
            return std::string_view();
        return std::string_view(m_pBuffer.get() + m_nBufferPos, m_nBufferEnd - m_nBufferPos);
    }
    //! Reads the next line as readLine does, when the caller has found it in
    //! bufferedAhead(): its first \p nLength bytes, which a line feed
    //! follows, or with \p bCarriageReturn a CRLF.
    //! \pre nLength is at most kMaxLineLength.
    void takeAheadLine(std::size_t nLength, bool bCarriageReturn) {
        // As takeLine for a line of the buffer after the first (no mark to strip).
        m_line = std::string_view(m_pBuffer.get() + m_nBufferPos, nLength);
        m_bLineInBuffer = true;
        m_nBufferPos += nLength + (bCarriageReturn ? 2 : 1);
        m_bLineTooLong = false;
        m_nLineLength = nLength;
        m_dBytesRead += static_cast<double>(nLength) + 1.0;
        ++m_nLineNumber;
    }
    //! Plain split at every comma into \p row, which gets exactly \p nCount
    //! slots. \return the number of fields filled; 0 at the end of the file,
    //! on an empty line or on a line cut at kMaxLineLength (lineTooLong tells
    //! the last). With \p bReuseLine the current line is split again.
    int readRow(std::vector<std::string>& row, int nCount, bool bReuseLine = false);
    //! The plain split of readRow, with the same fields and the same result,
    //! into views of the current line instead of copies.
    //! \warning the views are valid only until the next read or rewind.
    int readRowViews(std::vector<std::string_view>& row, int nCount, bool bReuseLine = false);
    //! Split with the escaped-list rules (quotes, backslash escapes); like
    //! readRow it gives no field of a line cut at kMaxLineLength.
    //! \warning raises boost::escaped_list_error on a malformed escape.
    int readQuotedRow(std::vector<std::string>& row, int nCount, bool bReuseLine = false);
    //! Back to the first line, byte count 0.
    void rewind();
    //! Bytes consumed x 100 / file size.
    double percentRead() const;

    //! The current line; its first kMaxLineLength bytes when it is longer.
    //! \warning a view of the reader's buffer: valid until the next read or rewind.
    std::string_view currentLine() const { return m_line; }
    //! The last read gave a line, and it was longer than kMaxLineLength and
    //! is cut (false once a read finds the end of the file).
    bool lineTooLong() const { return m_bLineTooLong; }
    //! The current line's length in bytes as the file has it (without its line end).
    std::uint64_t lineLength() const { return m_nLineLength; }
    //! The number of the current line, from 1 (0 before the first read and after a rewind).
    long long lineNumber() const { return m_nLineNumber; }
    //! The path given to the constructor; empty for text in memory.
    const std::string& fileName() const { return m_strFileName; }

private:
    struct InMemory {};
    CSVReader(InMemory, std::string strText);

    //! Reads up to \p nBytes of the file (or text) into \p pTo. \return the
    //! bytes read; 0 at the end of the file or on an error.
    std::size_t readBytes(char* pTo, std::size_t nBytes);
    //! Refills the read buffer; false at the end of the file or on an error.
    bool fillBuffer();
    //! readLine for a line that the buffer does not hold whole: the rest of
    //! the buffer moves to its front and the buffer is filled up after it.
    bool readLineAcrossBlocks();
    //! readLine for a line longer than the buffer, gathered in m_strLine;
    //! the buffer, full, holds its start.
    bool readLongLine();
    //! Makes the \p nKept bytes at \p pKept (the line's first
    //! kMaxLineLength bytes, of \p nLength in the file, without the line
    //! feed) the current line: \p bCarriageReturn, the line ends with CRLF.
    void takeLine(const char* pKept, std::size_t nKept, std::uint64_t nLength, bool bCarriageReturn);

    std::string m_strFileName;
    //! Reading m_strText instead of a file; m_nTextPos is the next byte to hand out.
    bool m_bInMemory = false;
    std::string m_strText;
    std::size_t m_nTextPos = 0;
    //! open() has succeeded (the file, or the text).
    bool m_bOpen = false;
    //! The open file, read in large blocks into m_pBuffer (no stdio buffering).
    std::FILE* m_pFile = nullptr;
    //! False after a failed open or seek: reads answer false until a rewind succeeds.
    bool m_bGood = false;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nBlockSize = kDefaultBlockSize;
    //! The size m_pBuffer was allocated with (0: not yet).
    std::size_t m_nBufferSize = 0;
    std::size_t m_nBufferPos = 0;
    std::size_t m_nBufferEnd = 0;
    //! The current line: a view of m_pBuffer where the buffer holds it whole
    //! (the usual case: no copy), else of m_strLine.
    std::string_view m_line;
    //! m_line is a view of m_pBuffer.
    bool m_bLineInBuffer = false;
    //! A line that the buffer does not hold whole, and the current line kept
    //! while the buffer is refilled (it stays current until the next is found).
    std::string m_strLine;
    bool m_bLineTooLong = false;
    std::uint64_t m_nLineLength = 0;
    //! The next line read is the file's first, which may carry a byte-order mark.
    bool m_bAtFileStart = false;
    double m_dFileSize = 0.0;
    double m_dBytesRead = 0.0;
    long long m_nLineNumber = 0;
};

//! Removes one double quote from the end, then one from the start, if present.
void stripQuotes(std::string& str);

} // namespace ambest
