// The record of filled cells of a triangle and what it becomes in the
// triangles derived from it.
#include "reference/FilledRecord.h"

#include "host/DimensionSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ambest::FilledRecord;

//! A triangle of three accident years by three developments (rows of 3, 2 and 1 cells).
zkdata::DoubleTriangle threeByThree() {
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
    return zkdata::DoubleTriangle(*pDims);
}

//! The record from "101 01 1" (rows separated by blanks); "" for every cell.
FilledRecord recordOf(const std::string& strCells) {
    FilledRecord record;
    for (const char c : strCells)
        if (c != ' ')
            record.vecCells.push_back(c == '1' ? 1 : 0);
    return record;
}

std::string textOf(const FilledRecord& record) {
    if (record.everyCell())
        return "every cell";
    std::string str;
    for (std::size_t n = 0; n < record.vecCells.size(); ++n)
        str += std::string(n == 3 || n == 5 ? " " : "") + (record.vecCells[n] ? "1" : "0");
    return str;
}

TEST(FilledRecordTest, DerivedTrianglesAreFilledWhereTheirFiguresWere) {
    const zkdata::DoubleTriangle data = threeByThree();
    struct Case {
        const char* szCells;
        const char* szDecumulated; // a difference needs both cells
        const char* szCumulated;   // a running sum needs every cell before
    };
    const Case aCases[] = {
        {"111 11 1", "every cell", "every cell"},
        {"101 11 1", "100 11 1", "100 11 1"},
        {"011 01 0", "001 00 0", "000 00 0"},
        {"110 10 0", "110 10 0", "110 10 0"},
    };
    for (const Case& c : aCases) {
        const FilledRecord record = recordOf(c.szCells);
        EXPECT_EQ(c.szDecumulated, textOf(ambest::filledDecumulated(data, record))) << c.szCells;
        EXPECT_EQ(c.szCumulated, textOf(ambest::filledCumulated(data, record))) << c.szCells;
    }
    // A sum is filled where either part is; a part with every cell filled fills every cell.
    EXPECT_EQ("101 11 0", textOf(ambest::filledOfSum(recordOf("100 10 0"), recordOf("001 11 0"))));
    EXPECT_EQ("every cell", textOf(ambest::filledOfSum(recordOf("100 10 0"), FilledRecord())));
    EXPECT_EQ("every cell", textOf(ambest::filledOfSum(recordOf("100 10 1"), recordOf("011 01 0"))));
}

TEST(FilledRecordTest, FillAndCutFollowTheRowsOfTheShape) {
    const zkdata::DoubleTriangle data = threeByThree();
    FilledRecord record = FilledRecord::noCellOf(data);
    record.fill(data, 1, 1);
    record.fill(data, 2, 0);
    EXPECT_EQ("000 01 1", textOf(record));
    EXPECT_TRUE(record.isFilled(data, 1, 1));
    EXPECT_FALSE(record.isFilled(data, 1, 0));
    // The last two years cut into a shape of two years by two developments.
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 1, 1, 1, 3, 2012, 0);
    const zkdata::DoubleTriangle cut(*pDims);
    const FilledRecord cutRecord = ambest::filledCut(data, record, 1, cut);
    ASSERT_EQ(3u, cutRecord.vecCells.size());
    EXPECT_EQ((std::vector<unsigned char>{0, 1, 1}), cutRecord.vecCells);
    record.fill(data, 0, 0);
    record.fill(data, 0, 1);
    record.fill(data, 0, 2);
    record.fill(data, 1, 0);
    record.compact();
    EXPECT_TRUE(record.everyCell());
}

} // namespace
