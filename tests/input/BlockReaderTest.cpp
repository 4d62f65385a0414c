// The block reader and the company directory on inline rows: where blocks
// and runs start, which fields of a row count, and the directory's search.
#include "input/BlockReader.h"

#include <boost/token_functions.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ambest::BlockReader;
using ambest::CompanyDirectory;
using ambest::CSVReader;
using ambest::RowFigure;

const ambest::YearRange kYears = {1994, 2013, 9};

//! One row as the block reader saw it: "B" when it starts a block, "R" when
//! it starts a run, then company, line ordinal and type code.
std::vector<std::string> walk(const std::string& strRows, int nFields) {
    CSVReader data = CSVReader::overText("Company,Line,AY,EY,Type,Value\n" + strRows);
    EXPECT_TRUE(data.open());
    BlockReader reader(data, nFields);
    reader.skipHeader();
    std::vector<std::string> vecRows;
    while (reader.nextRow()) {
        std::string strRow = reader.startsBlock() ? "B" : (reader.startsRun() ? "R" : "-");
        strRow += " " + std::string(reader.company()) + " " + std::to_string(reader.lobOrdinal());
        if (nFields > 4)
            strRow += " " + std::string(reader.typeCode());
        vecRows.push_back(strRow);
    }
    return vecRows;
}

TEST(BlockReaderTest, BlocksStartWithTheCompanyOrTheLineAndRunsWithTheTypeText) {
    const std::vector<std::string> vecRows = walk("100,4,2013,2013,38,7\n"
                                                  "100,4,2012,2013,38,8\n"
                                                  "100,4,2012,2013,038,8\n" // same code, other text: a new run
                                                  "100,4,2012\n"            // too few fields: passed over
                                                  "100,04,2012,2013,038,8\n" // the same ordinal: the same block
                                                  "100,5,2012,2013,038,8\n"  // another line: a block
                                                  "200,5,2012,2013,038,8\n"  // another company: a block
                                                  "200,x,2012,2013,038,8\n"  // no ordinal: -1, a block
                                                  "200,y,2012,2013,038,8\n"  // still -1: the same block
                                                  "\n"                       // an empty line ends the file
                                                  "300,1,2012,2013,38,8\n",
                                                  6);
    const std::vector<std::string> vecExpected = {"B 100 4 38",  "- 100 4 38",  "R 100 4 038", "- 100 4 038",
                                                  "B 100 5 038", "B 200 5 038", "B 200 -1 038", "- 200 -1 038"};
    EXPECT_EQ(vecExpected, vecRows);
}

//! The CSV form of \p account without its header.
std::string accountRows(const ambest::RowAccount& account) {
    std::ostringstream oss;
    account.writeCsv(oss);
    const std::string strCsv = oss.str();
    return strCsv.substr(strCsv.find('\n') + 1);
}

TEST(BlockReaderTest, ALineBeyondTheLimitIsPassedOverAndAccountedFor) {
    // Within a block: the block goes on after it; its company, line and
    // length are in the file's account, with the start of its text.
    const std::string strLong = "100,4,2012,2013,38," + std::string(ambest::CSVReader::kMaxLineLength, '9');
    CSVReader data = CSVReader::overText("Company,Line,AY,EY,Type,Value\n100,4,2012,2013,38,7\n" + strLong +
                                         "\n100,4,2013,2013,38,8\n");
    ASSERT_TRUE(data.open());
    BlockReader reader(data, 6);
    reader.skipHeader();
    std::vector<std::string> vecStarts;
    while (reader.nextRow())
        vecStarts.push_back(std::to_string(reader.lineNumber()) + (reader.startsBlock() ? " B" : " -"));
    EXPECT_EQ((std::vector<std::string>{"2 B", "4 -"}), vecStarts);
    EXPECT_EQ(1, reader.fileAccount().count(ambest::UnusedReason::LineTooLong));
    EXPECT_EQ(",3,line-too-long,100,4,\"" + strLong.substr(0, 200) + "... [a line of " +
                  std::to_string(strLong.size()) + " bytes; a line may hold 1048576]\"\n",
              accountRows(reader.fileAccount()));
}

TEST(BlockReaderTest, TwoFieldsAreEnoughForALookAtTheBlocks) {
    // The check of a file set reads company and line only: a short row counts.
    const std::vector<std::string> vecRows = walk("100,4\n100,4,2013\n100,1,x\n7\n", 2);
    EXPECT_EQ((std::vector<std::string>{"B 100 4", "- 100 4", "B 100 1"}), vecRows);
}

TEST(BlockReaderTest, ReadFigureTakesARowOnlyWhenEveryFieldHolds) {
    struct Case {
        const char* szRow;
        bool bSingleValued;
        RowFigure eFigure;
        int nOrigin, nDevelopment;
        double dValue;
    };
    const RowFigure None = RowFigure::None;
    const RowFigure Out = RowFigure::OutOfShape;
    const RowFigure Cell = RowFigure::Cell;
    // row                          single  figure  origin dev  value
    const Case aCases[] = {
        {"100,4,2013,2013,38,7", false, Cell, 19, 0, 7},
        {"100,4,1994,2003,38,11", false, Cell, 0, 9, 11},
        {"100,4,1994,2004,38,99", false, Out, 0, 10, 0},     // development 10
        {"100,4, 2005,2006,38,3", false, Cell, 11, 1, 3},    // blanks before a number
        {"100,4,2006,2006,38,1e3", false, Cell, 12, 0, 1000},
        {"100,4,2007,2007,38,12abc", false, Out, 13, 0, 0},   // a number followed by more: none
        {"100,4,2007,2007 ,38,12 ", false, Cell, 13, 0, 12},  // blanks after a number
        {"100,4,2007x,2007,38,12", false, None, 0, 0, 0},
        {"100,4,2007,2007.0,38,12", false, None, 0, 0, 0},
        {"\"100\",\"4\",\"2007\",\"2008\",\"38\",\"1\"\"2\"", false, Out, 13, 1, 0}, // quoted: 1"2 is no number
        {"\"100\",\"4\",\"2007\",\"2008\",\"38\",\"12\"", false, Cell, 13, 1, 12},
        {"100,4,2008,2008,38,abc", false, Out, 14, 0, 0},    // no number: counts, no cell
        {"100,4,,2009,38,4", false, None, 0, 0, 0},          // no accident year
        {"100,4,2009,,38,4", false, None, 0, 0, 0},          // no evaluation year for a triangle
        {"100,4,2010,2010,38,,", false, None, 0, 0, 0},      // no value ("...,38," has five fields)
        {"100,4,1993,1994,38,4", false, None, 0, 0, 0},      // accident year too early
        {"100,4,2012,2014,38,4", false, None, 0, 0, 0},      // evaluation year too late
        {"100,4,2011,2010,38,4", false, Out, 17, -1, 0},     // evaluation before accident
        {"100,4,2012,,3,500", true, Cell, 18, 0, 500},       // a premium of 2012
        {"100,4,2013,2013,3,900", true, None, 0, 0, 0},      // single-valued with an evaluation year
        {"100,4,x,,3,900", true, None, 0, 0, 0},             // no accident year as a number
    };
    for (const Case& c : aCases) {
        CSVReader data = CSVReader::overText(std::string(c.szRow) + "\n");
        ASSERT_TRUE(data.open());
        BlockReader reader(data, 6);
        ASSERT_TRUE(reader.nextRow()) << c.szRow;
        int nOrigin = 0;
        int nDevelopment = 0;
        double dValue = 0.0;
        EXPECT_EQ(c.eFigure, reader.readFigure(c.bSingleValued, kYears, nOrigin, nDevelopment, dValue)) << c.szRow;
        if (c.eFigure == RowFigure::None)
            continue;
        EXPECT_EQ(c.nOrigin, nOrigin) << c.szRow;
        EXPECT_EQ(c.nDevelopment, nDevelopment) << c.szRow;
        if (c.eFigure == RowFigure::Cell) {
            EXPECT_EQ(c.dValue, dValue) << c.szRow;
        }
    }
}

//! What the reader makes of the one row of \p strRows: the row's place
//! ("B"/"R"/"-", line ordinal and its trailing mark, or "passed over"), the
//! figure with its cell, and the rows of the file's and the block's
//! accounts by reason.
std::string readOneRow(const std::string& strRow, bool bSingleValued) {
    CSVReader data = CSVReader::overText(strRow + "\n");
    EXPECT_TRUE(data.open());
    BlockReader reader(data, 6);
    std::ostringstream os;
    if (!reader.nextRow()) {
        os << "passed over";
    } else {
        os << (reader.startsBlock() ? "B " : "- ") << reader.lobOrdinal() << (reader.lobUnreadable() ? "x" : "");
        int nOrigin = 0;
        int nDevelopment = 0;
        double dValue = 0.0;
        const RowFigure eFigure = reader.readFigure(bSingleValued, kYears, nOrigin, nDevelopment, dValue);
        os << " figure " << static_cast<int>(eFigure);
        if (eFigure == RowFigure::Cell)
            os << " " << nOrigin << "/" << nDevelopment << "=" << dValue
               << (dValue == 0.0 && std::signbit(dValue) ? " (minus)" : "");
    }
    ambest::RowAccount block;
    ambest::YearsFound years;
    reader.takeBlockAccount(block, years);
    for (std::size_t n = 0; n < ambest::kUnusedReasons; ++n) {
        const auto eReason = static_cast<ambest::UnusedReason>(n);
        if (const long long nCount = reader.fileAccount().count(eReason) + block.count(eReason))
            os << ", " << nCount << " " << ambest::reasonName(eReason);
    }
    return os.str();
}

//! \p strRow with each of its fields in double quotes.
std::string quoteEveryField(const std::string& strRow) {
    std::string strQuoted = "\"";
    for (const char c : strRow)
        strQuoted += c == ',' ? std::string("\",\"") : std::string(1, c);
    return strQuoted + "\"";
}

TEST(BlockReaderTest, TheOnePassReadingOfAPlainRowAgreesWithTheGeneralSplit) {
    // A row without quotes is read in one pass that takes the numbers as it
    // goes; the same row with every field quoted goes through the general
    // split and the number parsers. Both must read alike, at the edges of
    // the one pass (digit counts, signs, blanks, extra fields) above all.
    struct Case {
        const char* szRow;
        bool bSingleValued;
        const char* szExpected;
        const char* szQuotedExpected = nullptr; // when the quoted row reads otherwise
    };
    const Case aCases[] = {
        {"100,4,2013,2013,38,7", false, "B 4 figure 2 19/0=7"},
        {"100,04,002013,0002013,038,0007", false, "B 4 figure 2 19/0=7"},       // leading zeros
        {"100,4,2013,2013,38,-25", false, "B 4 figure 2 19/0=-25"},
        {"100,4,2013,2013,38,-0", false, "B 4 figure 2 19/0=-0 (minus)"},
        {"100,4,2013,2013,38,123456789012345", false, "B 4 figure 2 19/0=1.23457e+14"}, // 15 digits
        {"100,4,2013,2013,38,1234567890123456789", false, "B 4 figure 2 19/0=1.23457e+18"},
        {"100,4,2013,2013,38,+5", false, "B 4 figure 2 19/0=5"},
        {"100,4,2013,2013,38,2.5", false, "B 4 figure 2 19/0=2.5"},
        {"100,4,2013,2013,38,5 ", false, "B 4 figure 2 19/0=5"},
        {"100,4,2013,2013,38,-", false, "B 4 figure 1, 1 unreadable-number"},
        {"100,4,2013,2013,38,5-", false, "B 4 figure 1, 1 unreadable-number"},
        {"100,4,2013,2013,38,", false, "passed over, 1 short-row",
         "B 4 figure 0, 1 unreadable-number"}, // "" is an empty sixth field
        {"100,4,2013,2013,38,7,", false, "B 4 figure 2 19/0=7"},                 // an empty extra field
        {"100,4,2013,2013,38,7,8", false, "passed over, 1 long-row"},
        {"100,4,000000002013,2013,38,7", false, "B 4 figure 2 19/0=7"},          // 12 digits, 4 significant
        {"100,4,2013,2147483648,38,7", false, "B 4 figure 0, 1 unreadable-number"}, // beyond an int
        {"100,4,2013,999999999,38,7", false, "B 4 figure 0, 1 out-of-range"},
        {"100,4,2013,2013,4294967296,7", false, "B 4 figure 2 19/0=7"},          // the type code is not read here
        {"100,4x,2013,2013,38,7", false, "B -1x figure 2 19/0=7"},
        {"100,,2013,2013,38,7", false, "B -1 figure 2 19/0=7"},
        {"100,4,2012,,3,500", true, "B 4 figure 2 18/0=500"},
        {"100,4,2013,2013,3,900", true, "B 4 figure 0, 1 evaluation-year-misuse"},
        {"100,4,2013,,38,7", false, "B 4 figure 0, 1 unreadable-number"},
        {",4,2013,2013,38,7", false, "B 4 figure 2 19/0=7"},                      // an empty company
        {"100 ,4, 2013,2013\t,38,7", false, "B 4 figure 2 19/0=7"},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(c.szExpected, readOneRow(c.szRow, c.bSingleValued)) << c.szRow;
        EXPECT_EQ(c.szQuotedExpected ? c.szQuotedExpected : c.szExpected,
                  readOneRow(quoteEveryField(c.szRow), c.bSingleValued))
            << quoteEveryField(c.szRow);
    }
}

TEST(BlockReaderTest, EveryBlockSizeReadsTheSameRows) {
    // The usual row is found in the reader's buffer; a row across the
    // buffer's end, or any other row, is read as a line first. Every block
    // size puts the boundaries elsewhere and must read the same.
    const std::string strText = "Company,Line,AY,EY,Type,Value\r\n"
                                "100,4,2013,2013,38,7\r\n"
                                "100,4,2012,2013,38,-12\n"
                                "100,4,2011,2013,38,2.5\r\n"
                                "100,4,2010,2013,38,12\r5\n"
                                "\"100\",4,2009,2013,38,3\n"
                                "100,4,2008,2013,38,\r\n"
                                "100,4,2012,,3,500\n"
                                "200,1,2013,2013,38,1234567890123456\r\n"
                                "200,1,2012,2013,38,8,9\n"
                                "200,1,2011,2013,38,99";
    const auto readAll = [&](std::size_t nBlockSize) {
        CSVReader data = CSVReader::overText(strText);
        if (nBlockSize != 0)
            data.setBlockSize(nBlockSize);
        EXPECT_TRUE(data.open());
        BlockReader reader(data, 6);
        reader.skipHeader();
        std::ostringstream os;
        while (reader.nextRow()) {
            int nOrigin = 0;
            int nDevelopment = 0;
            double dValue = 0.0;
            const RowFigure eFigure =
                reader.readFigure(reader.typeCode() == "3", kYears, nOrigin, nDevelopment, dValue);
            os << reader.lineNumber() << " [" << reader.lineText() << "] " << (reader.startsBlock() ? "B " : "- ")
               << reader.company() << " " << reader.lobOrdinal() << " " << static_cast<int>(eFigure) << " "
               << nOrigin << "/" << nDevelopment << "=" << dValue << " " << reader.percentRead() << "\n";
        }
        ambest::RowAccount block;
        ambest::YearsFound years;
        reader.takeBlockAccount(block, years);
        block.merge(reader.fileAccount());
        block.writeCsv(os);
        return os.str();
    };
    const std::string strExpected = readAll(0);
    EXPECT_NE(std::string::npos, strExpected.find("3 [100,4,2012,2013,38,-12] - 100 4 2 18/1=-12")) << strExpected;
    EXPECT_NE(std::string::npos, strExpected.find("11 [200,1,2011,2013,38,99] - 200 1 2 17/2=99 ")) << strExpected;
    for (const std::size_t nBlockSize : {1, 2, 3, 7, 16, 22, 23, 24, 64})
        EXPECT_EQ(strExpected, readAll(nBlockSize)) << "block size " << nBlockSize;
}

const char* const kDirectory = "\"Company Number\",\"Company Name\",\"State\"\n"
                               "100,\"Alpha Insurance Company\",\"NY\"\n"
                               "200,\"Beta Mutual\",\"CA\"\n"
                               "300,\"Gamma\"\n";

TEST(CompanyDirectoryTest, HeaderThenAForwardSearchThatRewindsOnAMiss) {
    CSVReader file = CSVReader::overText(kDirectory);
    ASSERT_TRUE(file.open());
    CompanyDirectory directory(file);
    std::vector<std::string> vecHeader;
    directory.readHeader(vecHeader, 4);
    EXPECT_EQ((std::vector<std::string>{"Company Number", "Company Name", "State", ""}), vecHeader);

    std::string strName;
    ASSERT_TRUE(directory.findForward("200", strName));
    EXPECT_EQ("Beta Mutual", strName);
    std::vector<std::string> vecRecord;
    directory.readRecord(vecRecord, 3);
    EXPECT_EQ((std::vector<std::string>{"200", "Beta Mutual", "CA"}), vecRecord);

    // 100 lies behind: the search ends at the end and starts again after the header.
    EXPECT_FALSE(directory.findForward("100", strName));
    EXPECT_EQ("Beta Mutual", strName);
    ASSERT_TRUE(directory.findForward("100", strName));
    EXPECT_EQ("Alpha Insurance Company", strName);
    // The number is compared as text.
    EXPECT_FALSE(directory.findForward("0300", strName));
    EXPECT_TRUE(directory.findForward("300", strName));
}

TEST(CompanyDirectoryTest, ARowOfOneFieldEndsTheSearch) {
    CSVReader file = CSVReader::overText("header\n100,\"A\"\n\n200,\"B\"\n");
    ASSERT_TRUE(file.open());
    CompanyDirectory directory(file);
    directory.skipHeader();
    std::string strName;
    EXPECT_FALSE(directory.findForward("200", strName));
    EXPECT_TRUE(directory.findForward("100", strName));
}

TEST(CompanyDirectoryTest, NamesByNumberTextTheFirstRowOfANumberWinning) {
    // The numbers are texts, as the search matches them: "0100" is not 100.
    CSVReader file = CSVReader::overText("header\n100,\"A\"\n100,\"A again\"\n0100,\"A zero\"\n7\n200,B\n");
    ASSERT_TRUE(file.open());
    CompanyDirectory directory(file);
    directory.skipHeader();
    EXPECT_EQ((std::map<std::string, std::string>{{"0100", "A zero"}, {"100", "A"}, {"200", "B"}}),
              directory.readNames());
}

TEST(CompanyDirectoryTest, AMalformedEscapeRaises) {
    CSVReader file = CSVReader::overText("header\n100,\"C:\\data\"\n");
    ASSERT_TRUE(file.open());
    CompanyDirectory directory(file);
    directory.skipHeader();
    std::string strName;
    EXPECT_THROW(directory.findForward("100", strName), boost::escaped_list_error);
}

TEST(CompanyDirectoryTest, LinesTheReadingsCannotTakeWholeAreAccountedForOnce) {
    // A record is one line: a quoted field that a line leaves open is cut
    // there and the lines up to the one that closes it are records of their
    // own, as the readings take them; a line beyond the limit is passed over.
    const std::string strLong = "400,\"" + std::string(ambest::CSVReader::kMaxLineLength, 'L') + "\"";
    const std::string strText = "header\n"
                                "100,\"Alpha\n"
                                " Insurance\",CA\n"
                                "200,\"Beta\",CA\n"
                                "300,\"Gamma\n"
                                "Mutual\n"
                                "Group\",OH\n" +
                                strLong + "\n"
                                "500,\"Epsilon\",NY\n"
                                "600,\"Zeta\n";
    struct Case {
        const char* szCompany;
        bool bFound;
        const char* szName;
    };
    // Through the open quote of 100: its second line is a record of one
    // field, which ends every search that reaches it, so 200 is never found
    // (a line of 300's does the same further on).
    const Case aCases[] = {{"100", true, "Alpha"}, {"200", false, ""}, {"200", false, ""}};
    CSVReader file = CSVReader::overText(strText);
    ASSERT_TRUE(file.open());
    CompanyDirectory directory(file);
    directory.skipHeader();
    for (const Case& c : aCases) {
        std::string strName;
        EXPECT_EQ(c.bFound, directory.findForward(c.szCompany, strName)) << c.szCompany;
        if (c.bFound) {
            EXPECT_EQ(c.szName, strName);
        }
    }

    CSVReader again = CSVReader::overText(strText);
    ASSERT_TRUE(again.open());
    ambest::RowAccount account;
    CompanyDirectory(again).accountLines(account);
    EXPECT_EQ(3, account.count(ambest::UnusedReason::UnclosedQuote));
    EXPECT_EQ(1, account.count(ambest::UnusedReason::LineTooLong));
    const std::string strCompletes = " which would complete it in CSV, ";
    EXPECT_EQ(",2,unclosed-quote,100,,\"100,\"\"Alpha [ends inside a quoted field; line 3," + strCompletes +
                  "is read as a record of its own; write a line feed inside a field as \\n]\"\n"
                  ",5,unclosed-quote,300,,\"300,\"\"Gamma [ends inside a quoted field; lines 6 to 7," +
                  strCompletes + "are read as records of their own; write a line feed inside a field as \\n]\"\n"
                  ",8,line-too-long,400,,\"" + std::string("400,\"\"") + std::string(195, 'L') + "... [a line of " +
                  std::to_string(strLong.size()) + " bytes; a line may hold 1048576]\"\n"
                  ",10,unclosed-quote,600,,\"600,\"\"Zeta [ends inside a quoted field that no later line closes]\"\n",
              accountRows(account));

    // The search and the names of the check pass the long line over.
    CSVReader names = CSVReader::overText("header\n100,A\n" + strLong + "\n200,B\n");
    ASSERT_TRUE(names.open());
    CompanyDirectory namesDirectory(names);
    namesDirectory.skipHeader();
    std::string strName;
    EXPECT_TRUE(namesDirectory.findForward("200", strName));
    EXPECT_EQ("B", strName);
    names.rewind();
    namesDirectory.skipHeader();
    EXPECT_EQ((std::map<std::string, std::string>{{"100", "A"}, {"200", "B"}}), namesDirectory.readNames());
}

} // namespace
