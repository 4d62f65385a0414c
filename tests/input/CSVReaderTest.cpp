// The CSV reader on inline text, each case over a file and over the text in
// memory: both splits, line ends, the byte count, rewinding, and stripQuotes.
#include "input/CSVReader.h"
#include "tests/support/Files.h"

#include <boost/token_functions.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ambest::CSVReader;

using testsupport::TempFolder;

//! Where a reader's bytes come from.
enum class Source { File, Text };

//! Every line of \p reader as the plain split gives it, until the first 0.
std::vector<std::string> readAllLines(CSVReader& reader) {
    std::vector<std::string> vecLines;
    std::vector<std::string> row;
    while (reader.readRow(row, 1) != 0)
        vecLines.emplace_back(reader.currentLine());
    return vecLines;
}

struct SplitCase {
    const char* szLine;
    int nCount;
    int nExpected;
    std::vector<std::string> vecFields; // all nCount slots
};

class CSVReaderTest : public ::testing::TestWithParam<Source> {
protected:
    //! An open reader of \p strContent: a file of that content (named
    //! \p strName) or the text itself, as the test's parameter says.
    //! \p nBlockSize, when not 0, is the reader's block size.
    std::unique_ptr<CSVReader> makeReader(const std::string& strContent, const std::string& strName = "data.csv",
                                          std::size_t nBlockSize = 0) {
        std::unique_ptr<CSVReader> pReader(GetParam() == Source::File
                                               ? new CSVReader(m_folder.write(strName, strContent).c_str())
                                               : new CSVReader(CSVReader::overText(strContent)));
        if (nBlockSize != 0)
            pReader->setBlockSize(nBlockSize);
        EXPECT_TRUE(pReader->open());
        return pReader;
    }
    std::vector<std::string> readAllLines(const std::string& strContent) {
        return ::readAllLines(*makeReader(strContent));
    }
    //! A reader holding \p strLine and a line end.
    int split(const std::string& strLine, int nCount, bool bQuoted, std::vector<std::string>& row) {
        const std::unique_ptr<CSVReader> pReader = makeReader(strLine + "\n", "line.csv");
        return bQuoted ? pReader->readQuotedRow(row, nCount) : pReader->readRow(row, nCount);
    }

    TempFolder m_folder;
};

std::string sourceName(const ::testing::TestParamInfo<Source>& param) {
    return param.param == Source::File ? "File" : "Text";
}

INSTANTIATE_TEST_SUITE_P(FileAndText, CSVReaderTest, ::testing::Values(Source::File, Source::Text), sourceName);

TEST_P(CSVReaderTest, PlainSplitTakesEveryCommaAndNothingElse) {
    const SplitCase cases[] = {
        // line              count  returned  fields (every slot)
        {"a,,c", 3, 3, {"a", "", "c"}},
        {"a,b,", 3, 2, {"a", "b", ""}},
        {",", 1, 1, {""}},
        {",", 2, 1, {"", ""}},
        {"\"a,b\",c", 3, 3, {"\"a", "b\"", "c"}},
        {"a,b,c,d", 2, 2, {"a", "b"}},
        {"a,b", 4, 2, {"a", "b", "", ""}},
        {" a , b ", 2, 2, {" a ", " b "}},
        {"C:\\temp,x\\", 2, 2, {"C:\\temp", "x\\"}},
        {"", 3, 0, {"", "", ""}},
        {"12345,4,2004,2007,38,155905", 6, 6, {"12345", "4", "2004", "2007", "38", "155905"}},
        {"12345,4,2004,,1,-7.5e3,extra", 6, 6, {"12345", "4", "2004", "", "1", "-7.5e3"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> row = {"stale", "stale", "stale", "stale", "stale", "stale", "stale", "stale"};
        EXPECT_EQ(split(c.szLine, c.nCount, false, row), c.nExpected) << "line '" << c.szLine << "'";
        EXPECT_EQ(row, c.vecFields) << "line '" << c.szLine << "', count " << c.nCount;
    }
}

TEST_P(CSVReaderTest, PlainSplitAgreesWithGetlineAtCommas) {
    // The split that the data files were first read with: getline into each
    // slot from a stream holding the line. Generated lines from a fixed seed.
    // Lengths reach past the reader's eight-byte steps and short-copy limit.
    const std::string strAlphabet = "a,\" \\aaaaaaa";
    std::mt19937 generator(38u);
    std::uniform_int_distribution<std::size_t> length(0, 48);
    std::uniform_int_distribution<std::size_t> pick(0, strAlphabet.size() - 1);
    std::uniform_int_distribution<int> count(0, 5);
    std::vector<std::string> vecLines(4000);
    std::string strContent;
    for (std::string& strLine : vecLines) {
        strLine.assign(length(generator), ' ');
        for (char& c : strLine)
            c = strAlphabet[pick(generator)];
        strContent += strLine + "\n";
    }
    const std::unique_ptr<CSVReader> pReader = makeReader(strContent, "generated.csv");
    CSVReader& csv = *pReader;
    std::vector<std::string> row;
    for (const std::string& strLine : vecLines) {
        const int nCount = count(generator);
        std::vector<std::string> vecExpected(static_cast<std::size_t>(nCount));
        std::istringstream iss(strLine);
        int nExpected = nCount;
        for (int i = 0; i < nCount; ++i) {
            if (!std::getline(iss, vecExpected[static_cast<std::size_t>(i)], ',')) {
                nExpected = i;
                break;
            }
        }
        ASSERT_EQ(csv.readRow(row, nCount), nExpected) << "line '" << strLine << "', count " << nCount;
        ASSERT_EQ(row, vecExpected) << "line '" << strLine << "', count " << nCount;
    }
}

TEST_P(CSVReaderTest, QuotedSplitFollowsTheEscapedListRules) {
    const SplitCase cases[] = {
        // line                    count  returned  fields (every slot)
        {"a,b,", 3, 3, {"a", "b", ""}},
        {"\"a,b\",c", 3, 2, {"a,b", "c", ""}},
        {",", 1, 1, {""}},
        {",", 2, 2, {"", ""}},
        {"", 2, 0, {"", ""}},
        {" a , b ", 2, 2, {" a ", " b "}},
        {"a,b,c,d", 2, 2, {"a", "b"}},
        {"\"x\"\"y\"", 1, 1, {"xy"}},
        {"a\\nb,\\\"q\\\",x\\,y\\\\", 3, 3, {"a\nb", "\"q\"", "x,y\\"}},
        {"\"in \\\"quotes\\\"\",2", 2, 2, {"in \"quotes\"", "2"}},
        // The error lies two tokens beyond the last slot and is never reached.
        {"a,b,c,C:\\temp", 2, 2, {"a", "b"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> row = {"stale", "stale", "stale"};
        EXPECT_EQ(split(c.szLine, c.nCount, true, row), c.nExpected) << "line '" << c.szLine << "'";
        EXPECT_EQ(row, c.vecFields) << "line '" << c.szLine << "', count " << c.nCount;
    }
}

TEST_P(CSVReaderTest, QuotedSplitRaisesMalformedEscapesUpToTheTokenAfterTheLast) {
    struct ErrorCase {
        const char* szLine;
        int nCount;
        const char* szError;
        std::vector<std::string> vecFields; // the row when the error has passed
    };
    const ErrorCase cases[] = {
        // line              count  error text                  fields taken before it
        {"1,C:\\temp", 2, "unknown escape sequence", {"1", ""}},
        {"C:\\temp,1", 2, "unknown escape sequence", {"", ""}},
        {"1,\"C:\\data\"", 2, "unknown escape sequence", {"1", ""}},
        {"1,name\\", 2, "cannot end with escape", {"1", ""}},
        {"\\", 1, "cannot end with escape", {""}},
        // The token right after the last slot is still examined.
        {"a,b,C:\\temp", 2, "unknown escape sequence", {"a", "b"}},
    };
    for (const ErrorCase& c : cases) {
        std::vector<std::string> row;
        try {
            split(c.szLine, c.nCount, true, row);
            ADD_FAILURE() << "no error for '" << c.szLine << "'";
        } catch (const boost::escaped_list_error& e) {
            EXPECT_STREQ(e.what(), c.szError) << "line '" << c.szLine << "'";
        }
        EXPECT_EQ(row, c.vecFields) << "line '" << c.szLine << "'";
    }
}

TEST_P(CSVReaderTest, LineEndsLfAndCrlfReadTheSame) {
    const std::vector<std::string> vecExpected = {"Company Number,Line", "86,4", "655,1"};
    EXPECT_EQ(readAllLines("Company Number,Line\n86,4\n655,1\n"), vecExpected);
    EXPECT_EQ(readAllLines("Company Number,Line\r\n86,4\r\n655,1\r\n"), vecExpected);
    // The last line without a line end is a line like the others.
    EXPECT_EQ(readAllLines("Company Number,Line\r\n86,4\r\n655,1"), vecExpected);
    // Only a carriage return right before the line feed belongs to the line
    // end. A file on Windows is read in text mode, which takes CRLF as the
    // line feed before the reader sees it: the reader then drops one more.
#ifdef _WIN32
    const bool bTextMode = GetParam() == Source::File;
#else
    const bool bTextMode = false;
#endif
    EXPECT_EQ(readAllLines("a\rb\r\r\nc\r"), (std::vector<std::string>{bTextMode ? "a\rb" : "a\rb\r", "c\r"}));
}

TEST_P(CSVReaderTest, EmptyLineEndsTheDataLikeTheEndOfTheFile) {
    const std::unique_ptr<CSVReader> pReader = makeReader("head\n1,2\n\n3,4\n");
    CSVReader& reader = *pReader;
    std::vector<std::string> row;
    EXPECT_EQ(reader.readRow(row, 0), 0); // the header, consumed
    EXPECT_EQ(reader.currentLine(), "head");
    EXPECT_EQ(reader.readRow(row, 2), 2);
    EXPECT_EQ(reader.readQuotedRow(row, 2), 0);
    EXPECT_EQ(row, (std::vector<std::string>{"", ""}));
    // The line after the gap is still there for a caller that reads on.
    EXPECT_EQ(reader.readRow(row, 2), 2);
    EXPECT_EQ(row, (std::vector<std::string>{"3", "4"}));
    // At the end every read answers 0 and the last line stays current.
    EXPECT_EQ(reader.readRow(row, 2), 0);
    EXPECT_EQ(reader.readQuotedRow(row, 2), 0);
    EXPECT_FALSE(reader.readLine());
    EXPECT_EQ(reader.currentLine(), "3,4");
}

TEST_P(CSVReaderTest, ReuseLineSplitsTheCurrentLineAgain) {
    const std::unique_ptr<CSVReader> pReader = makeReader("86,\"Acme Ins Co\",\"0\",\"2\"\nnext\n");
    CSVReader& reader = *pReader;
    std::vector<std::string> row;
    EXPECT_EQ(reader.readQuotedRow(row, 2), 2);
    EXPECT_EQ(reader.readQuotedRow(row, 5, true), 4);
    EXPECT_EQ(row, (std::vector<std::string>{"86", "Acme Ins Co", "0", "2", ""}));
    EXPECT_EQ(reader.readRow(row, 2, true), 2);
    EXPECT_EQ(row, (std::vector<std::string>{"86", "\"Acme Ins Co\""}));
    EXPECT_EQ(reader.readRow(row, 1), 1);
    EXPECT_EQ(row[0], "next");
}

TEST_P(CSVReaderTest, ByteCountAndPercentRead) {
    // Lines of 6, 2 and 5 characters: 7 + 3 + 6 = 16 bytes with LF line ends.
    const std::unique_ptr<CSVReader> pLf = makeReader("head,x\nab\nabcde\n");
    CSVReader& lf = *pLf;
    std::vector<std::string> row;
    lf.readRow(row, 0);
    EXPECT_DOUBLE_EQ(lf.percentRead(), 7 * 100.0 / 16);
    while (lf.readRow(row, 1) != 0) {
    }
    EXPECT_EQ(lf.percentRead(), 100.0);

    // CRLF: 8 + 4 + 7 = 19 bytes on disk, but each line counts its length plus one.
    const std::unique_ptr<CSVReader> pCrlf = makeReader("head,x\r\nab\r\nabcde\r\n");
    CSVReader& crlf = *pCrlf;
    while (crlf.readRow(row, 1) != 0) {
    }
    EXPECT_DOUBLE_EQ(crlf.percentRead(), 16 * 100.0 / 19);
}

TEST_P(CSVReaderTest, RewindAfterTheEndStartsAgainAtTheFirstLine) {
    const std::unique_ptr<CSVReader> pReader = makeReader("first\nsecond\n");
    CSVReader& reader = *pReader;
    std::vector<std::string> row;
    while (reader.readRow(row, 1) != 0) {
    }
    reader.rewind();
    EXPECT_EQ(reader.percentRead(), 0.0);
    EXPECT_EQ(reader.readRow(row, 1), 1);
    EXPECT_EQ(row[0], "first");
    EXPECT_DOUBLE_EQ(reader.percentRead(), 6 * 100.0 / 13);
    // In the middle of the file as well.
    reader.rewind();
    EXPECT_EQ(reader.readRow(row, 1), 1);
    EXPECT_EQ(row[0], "first");
}

TEST_P(CSVReaderTest, OpenFailsOnAMissingFileAFolderAndASecondOpen) {
    CSVReader missing(m_folder.file("missing.csv").c_str());
    EXPECT_FALSE(missing.open());
    std::vector<std::string> row;
    EXPECT_EQ(missing.readRow(row, 2), 0);
    missing.rewind();
    EXPECT_EQ(missing.readRow(row, 2), 0);

    CSVReader folder(m_folder.path().string().c_str());
    EXPECT_FALSE(folder.open());

    // A second open fails and leaves the reader unreadable until a rewind.
    const std::unique_ptr<CSVReader> pTwice = makeReader("a\nb\n", "t.csv");
    CSVReader& twice = *pTwice;
    EXPECT_FALSE(twice.open());
    EXPECT_EQ(twice.readRow(row, 1), 0);
    twice.rewind();
    EXPECT_EQ(twice.readRow(row, 1), 1);
    EXPECT_EQ(row[0], "a");
}

TEST_P(CSVReaderTest, LinesLongerThanTheReadBlockStayWhole) {
    // A line end whose carriage return and line feed fall into different
    // blocks, then lines of several blocks each.
    const std::size_t nBlock = 4096;
    const std::string strFirst(nBlock - 1, 'x');
    const std::string strLong(3 * nBlock, 'y');
    const std::unique_ptr<CSVReader> pReader =
        makeReader(strFirst + "\r\n" + strLong + "\n" + strLong + ",z", "data.csv", nBlock);
    const std::vector<std::string> vecLines = ::readAllLines(*pReader);
    ASSERT_EQ(vecLines.size(), 3u);
    EXPECT_EQ(vecLines[0], strFirst);
    EXPECT_EQ(vecLines[1], strLong);
    EXPECT_EQ(vecLines[2], strLong + ",z");
}

TEST_P(CSVReaderTest, LinesBeyondTheLimitAreCutMarkedAndGiveNoField) {
    // A line of the limit's length is whole; one byte more and it is cut, its
    // length known, its fields none, and the next line reads as ever. The
    // cut of the quoted line falls right after a backslash, an escape that
    // the quoted split would refuse.
    const std::size_t nLimit = CSVReader::kMaxLineLength;
    const std::string strAtLimit(nLimit, 'x');
    const std::string strOver = "7," + std::string(nLimit - 1, 'y');
    const std::string strQuoted = "\"" + std::string(nLimit - 2, 'q') + "\\n\"";
    const std::string strContent =
        "a,b\n" + strAtLimit + "\n" + strOver + "\r\nc,d\n" + strQuoted + "\ne,f\n" + std::string(3 * nLimit, 'z') + "\n";
    struct Line {
        int nFields;          // of the plain split into 2 slots (the quoted split for the quoted line)
        bool bTooLong;
        std::uint64_t nLength;
    };
    const Line aLines[] = {{2, false, 3},         {1, false, nLimit},    {0, true, nLimit + 1}, {2, false, 3},
                           {0, true, nLimit + 2}, {2, false, 3},         {0, true, 3 * nLimit}};
    for (const std::size_t nBlockSize : {CSVReader::kDefaultBlockSize, std::size_t(4096)}) {
        SCOPED_TRACE(nBlockSize);
        const std::unique_ptr<CSVReader> pReader = makeReader(strContent, "long.csv", nBlockSize);
        std::vector<std::string> row;
        for (const Line& line : aLines) {
            const long long nLine = pReader->lineNumber() + 1;
            const int nFields = nLine == 5 ? pReader->readQuotedRow(row, 2) : pReader->readRow(row, 2);
            EXPECT_EQ(line.nFields, nFields) << "line " << nLine;
            EXPECT_EQ(nLine, pReader->lineNumber());
            EXPECT_EQ(line.bTooLong, pReader->lineTooLong()) << "line " << nLine;
            EXPECT_EQ(line.nLength, pReader->lineLength()) << "line " << nLine;
            EXPECT_EQ(std::min<std::uint64_t>(line.nLength, nLimit), pReader->currentLine().size()) << "line " << nLine;
        }
        EXPECT_EQ("zzz", pReader->currentLine().substr(0, 3));
        // The end of the file: no line, so none cut.
        EXPECT_FALSE(pReader->readLine());
        EXPECT_FALSE(pReader->lineTooLong());
        // Every byte counts as read but the carriage return.
        const double dSize = static_cast<double>(strContent.size());
        EXPECT_DOUBLE_EQ((dSize - 1.0) * 100.0 / dSize, pReader->percentRead());
    }
}

TEST_P(CSVReaderTest, EveryBlockSizeReadsTheSameLinesAndBytes) {
    // A byte-order mark, a CRLF, an empty field, a line of several small
    // blocks and a last line without a line end, read with blocks from one
    // byte up: lines, line numbers and the byte count as with the default.
    const std::string strContent = "\xEF\xBB\xBF" "a,b\r\n,x\n" + std::string(100, 'y') + "\r\nlast";
    struct Read {
        std::vector<std::string> vecLines;
        long long nLastLine = 0;
        double dPercent = 0.0;
    };
    auto readWith = [&](std::size_t nBlockSize) {
        const std::unique_ptr<CSVReader> pReader = makeReader(strContent, "data.csv", nBlockSize);
        Read read;
        read.vecLines = ::readAllLines(*pReader);
        read.nLastLine = pReader->lineNumber();
        read.dPercent = pReader->percentRead();
        pReader->rewind();
        std::vector<std::string> row;
        EXPECT_EQ(pReader->readRow(row, 2), 2);
        EXPECT_EQ(row[0], "a") << "block size " << nBlockSize;
        return read;
    };
    const Read expected = readWith(CSVReader::kDefaultBlockSize);
    ASSERT_EQ(expected.vecLines, (std::vector<std::string>{"a,b", ",x", std::string(100, 'y'), "last"}));
    for (const std::size_t nBlockSize : {1u, 2u, 3u, 4u, 7u, 64u}) {
        const Read read = readWith(nBlockSize);
        EXPECT_EQ(read.vecLines, expected.vecLines) << "block size " << nBlockSize;
        EXPECT_EQ(read.nLastLine, expected.nLastLine) << "block size " << nBlockSize;
        EXPECT_EQ(read.dPercent, expected.dPercent) << "block size " << nBlockSize;
    }
}

TEST(StripQuotesTest, RemovesOneQuoteAtEachEnd) {
    struct Case {
        const char* szIn;
        const char* szOut;
    };
    const Case cases[] = {
        // in               out
        {"\"word\"", "word"},   {"\"word", "word"},     {"word\"", "word"},   {"\"\"", ""},
        {"\"", ""},             {"", ""},               {"wo\"rd", "wo\"rd"}, {"\"\"word\"\"", "\"word\""},
        {" \"word\" ", " \"word\" "},
    };
    for (const Case& c : cases) {
        std::string str = c.szIn;
        ambest::stripQuotes(str);
        EXPECT_EQ(str, c.szOut) << "in '" << c.szIn << "'";
    }
}

} // namespace

namespace {

TEST_P(CSVReaderTest, ByteOrderMarkAtTheStartIsNotPartOfTheFirstLine) {
    // A spreadsheet's UTF-8 export: the mark would otherwise stick to the
    // first header name, or to the first company number of a directory.
    const std::string strMark = "\xEF\xBB\xBF";
    const std::unique_ptr<CSVReader> pReader = makeReader(strMark + "\"Company Number\",x\n" + strMark + "86,y\n");
    CSVReader& reader = *pReader;
    std::vector<std::string> row;
    ASSERT_EQ(reader.readQuotedRow(row, 2), 2);
    EXPECT_EQ(row[0], "Company Number");
    // Only the file's start is special; the three bytes still count as read.
    ASSERT_EQ(reader.readRow(row, 2), 2);
    EXPECT_EQ(row[0], strMark + "86");
    EXPECT_EQ(reader.percentRead(), 100.0);
    reader.rewind();
    ASSERT_EQ(reader.readRow(row, 1), 1);
    EXPECT_EQ(row[0], "\"Company Number\"");
}

} // namespace
