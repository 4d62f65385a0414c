// The account of unused rows: what the block reader puts into it row by row,
// the cap on the rows kept, merging, and the CSV form.
#include "input/BlockReader.h"
#include "input/RowAccount.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using ambest::BlockReader;
using ambest::CSVReader;
using ambest::RowAccount;
using ambest::UnusedReason;

//! The years of the importer: 1994 to 2013, developments 0 to 9.
constexpr ambest::YearRange kYears = {1994, 2013, 9};

//! Reads \p strText as the importer reads a data file: every row of every
//! run, type code 3 single-valued, every block kept; \return the accounts of
//! the blocks and of the file merged, as CSV.
std::string accountOf(const std::string& strText) {
    CSVReader data = CSVReader::overText(strText);
    EXPECT_TRUE(data.open());
    BlockReader reader(data, 6);
    reader.skipHeader();
    RowAccount total, block;
    ambest::YearsFound years;
    while (reader.nextRow()) {
        if (reader.startsBlock()) {
            reader.takeBlockAccount(block, years);
            total.merge(block);
        }
        int nOrigin = 0, nDevelopment = 0;
        double dValue = 0.0;
        reader.readFigure(reader.typeCode() == "3", kYears, nOrigin, nDevelopment, dValue);
    }
    reader.takeBlockAccount(block, years);
    total.merge(block);
    total.merge(reader.fileAccount());
    std::ostringstream oss;
    total.writeCsv(oss);
    return oss.str();
}

const std::string kHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";

TEST(RowAccountTest, EveryReasonOfTheReaderAtItsLine) {
    // line  row                           what the reader makes of it
    const std::string strText = kHeader +   //  1
                                "100,4,2012,2012,38,100\n"   //  2 a cell
                                "100,4,2012,2013,38,abc\n"   //  3 the value is no number
                                "100,4,,2013,38,5\n"         //  4 no accident year
                                "100,4,2012\n"               //  5 three fields
                                "100,4,1990,1990,38,5\n"     //  6 a year before 1994
                                "100,4,2003,2013,38,5\n"     //  7 development 10
                                "100,4,2012,2012,38,100\n"   //  8 the cell of line 2, same value
                                "100,4,2012,2012,38,150\n"   //  9 the cell of line 8, another value
                                "100,4,2012,2012,3,1000\n"   // 10 an evaluation year with code 3
                                "100,4,2013,,38,5\n"         // 11 no evaluation year with code 38
                                "100,4,2012,,3,1000\n"       // 12 a cell of code 3
                                "100,4,2012,2012,38,7\n"     // 13 code 38 again in the block: line 9's cell
                                "200,4,2012,2012,38,1\n"     // 14 a new block: a new cell
                                "200,4,2012,2013,38,\n"      // 15 an empty last value: five fields
                                "200,4,2011,2012,38,274156 USD\n" // 16 a number followed by more
                                "200,4,2011,2013,38,38,155,905\n" // 17 a thousands separator: eight fields
                                "200,4,2010,2012,38,5,, ,\n"  // 18 empty extra fields: a cell
                                "\"200\",\"4\",\"2010x\",\"2013\",\"38\",\"5\"\n" // 19 quoted, a year followed by more
                                "\n"                         // 20 the end of the data
                                "200,4,2013,2013,38,1\n"     // 21 unread
                                "\n"                         // 22 (no text)
                                "200,4,2013,2013,38,2\n";    // 23 unread
    EXPECT_EQ("file,line,reason,company,line_of_business,text\n"
              ",3,unreadable-number,100,4,\"100,4,2012,2013,38,abc\"\n"
              ",4,unreadable-number,100,4,\"100,4,,2013,38,5\"\n"
              ",5,short-row,100,4,\"100,4,2012\"\n"
              ",6,out-of-range,100,4,\"100,4,1990,1990,38,5\"\n"
              ",7,out-of-range,100,4,\"100,4,2003,2013,38,5\"\n"
              ",8,duplicate-cell,100,4,\"100,4,2012,2012,38,100 [the cell of line 2 again, same value]\"\n"
              ",9,duplicate-cell,100,4,\"100,4,2012,2012,38,150 [the cell of line 8 again, other value]\"\n"
              ",10,evaluation-year-misuse,100,4,\"100,4,2012,2012,3,1000\"\n"
              ",11,unreadable-number,100,4,\"100,4,2013,,38,5\"\n"
              ",13,duplicate-cell,100,4,\"100,4,2012,2012,38,7 [the cell of line 9 again, other value]\"\n"
              ",15,short-row,200,4,\"200,4,2012,2013,38,\"\n"
              ",16,unreadable-number,200,4,\"200,4,2011,2012,38,274156 USD [value '274156 USD': a number followed by other characters]\"\n"
              ",17,long-row,200,4,\"200,4,2011,2013,38,38,155,905 [more than 6 fields; a comma inside a value splits it]\"\n"
              ",19,unreadable-number,200,4,\"\"\"200\"\",\"\"4\"\",\"\"2010x\"\",\"\"2013\"\",\"\"38\"\",\"\"5\"\" [accident year '2010x': a number followed by other characters]\"\n"
              ",20,after-empty-line,,,2 lines with text followed unread\n",
              accountOf(strText));
}

TEST(RowAccountTest, CleanRowsAndBlankLinesAtTheEndLeaveItEmpty) {
    const std::string strText = kHeader + "100,4,2012,2012,38,100\n100,4,2012,2013,38,200\n100,4,2012,,3,1\n\n\n";
    EXPECT_EQ("file,line,reason,company,line_of_business,text\n", accountOf(strText));
}

TEST(RowAccountTest, CountsStayExactBeyondTheRowsKept) {
    // Two files of 6000 short rows each: 12000 counted, the first 10000 kept.
    RowAccount first, second;
    for (int n = 0; n < 6000; ++n) {
        first.addRow(UnusedReason::ShortRow, "a.csv", n + 2, "1", "4", "1,4");
        second.addRow(UnusedReason::ShortRow, "b.csv", n + 2, "1", "4", "1,4");
    }
    ++first.designCount(UnusedReason::LineNotModelled, "a.csv", "99");
    second.designCount(UnusedReason::TypeNotUsed, "b.csv", "77") += 2;
    first.merge(second);
    EXPECT_EQ(12000, first.count(UnusedReason::ShortRow));
    EXPECT_EQ(1, first.count(UnusedReason::LineNotModelled));
    EXPECT_EQ(2, first.count(UnusedReason::TypeNotUsed));
    EXPECT_TRUE(first.hasBrokenInput());
    std::ostringstream oss;
    first.writeCsv(oss);
    const std::string strCsv = oss.str();
    EXPECT_EQ(std::string::npos, strCsv.find("b.csv,4002,")); // the 10001st row
    EXPECT_NE(std::string::npos, strCsv.find("b.csv,4001,short-row,1,4,\"1,4\"\n")); // the 10000th row
    const std::string strTail = ",,short-row,,,2000 more rows not listed (the account lists the first 10000 rows "
                                "of a reason)\n"
                                "a.csv,,line-not-modelled,,99,1 row\n"
                                "b.csv,,type-not-used,,,2 rows of type code 77\n";
    ASSERT_GE(strCsv.size(), strTail.size());
    EXPECT_EQ(strTail, strCsv.substr(strCsv.size() - strTail.size()));
}

TEST(RowAccountTest, TheAccountLiesBesideTheLog) {
    EXPECT_EQ("/tmp/x/Data P 20131231 imported on 20261223 unused rows.csv",
              ambest::accountPathOf("/tmp/x/Data P 20131231 imported on 20261223.txt"));
}

} // namespace
