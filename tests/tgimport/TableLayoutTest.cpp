// Fitting text tables to the terminal: column widths, shortened names, blocks of columns.
#include "tgimport/TableLayout.h"
#include "tgimport/TextTable.h"

#include <gtest/gtest.h>

namespace {

using namespace tgimport;

TEST(TableLayout, ShortensTheNameColumnAloneAndKeepsEveryFigure) {
    // Columns: ID 4, group 40, line 5, shape 5, a figure 10; indent and separators 10: 74 in all.
    const std::vector<std::size_t> vecNatural = {4, 40, 5, 5, 10};
    struct Case {
        std::size_t nWidth;
        std::size_t nGroupWidth;
        bool bShortened, bFits;
    };
    const Case aCases[] = {
        {0, 40, false, true},   // no limit
        {80, 40, false, true},  // fits as it is
        {74, 40, false, true},  // exactly
        {60, 26, true, true},   // 14 over: the group column gives them
        {40, 20, true, false},  // 34 over: the group column stops at 20, the line stays wider
    };
    for (const Case& c : aCases) {
        const ColumnWidths fit = fitColumnWidths(vecNatural, 10, c.nWidth, 1, 20);
        const std::vector<std::size_t> vecExpected = {4, c.nGroupWidth, 5, 5, 10};
        EXPECT_EQ(fit.vecWidths, vecExpected) << c.nWidth;
        EXPECT_EQ(fit.bShortened, c.bShortened) << c.nWidth;
        EXPECT_EQ(fit.bFits, c.bFits) << c.nWidth;
    }
    // A column already narrower than the least width is not widened.
    EXPECT_EQ(fitColumnWidths({4, 12, 30}, 4, 30, 1, 20).vecWidths, (std::vector<std::size_t>{4, 12, 30}));
}

TEST(TableLayout, ShortensGroupNamesKeepingNumberLineAndShape) {
    struct Case {
        const char* szName;
        std::size_t nColumns;
        const char* szShown;
    };
    const Case aCases[] = {
        {"State Farm Mut Grp_1767_WC_10x10", 40, "State Farm Mut Grp_1767_WC_10x10"}, // fits
        {"State Farm Mut Grp_1767_WC_10x10", 27, "State Farm M~_1767_WC_10x10"},      // 14 of tail, 12 + '~'
        {"State Farm Mut Grp_1767_WC_10x10", 16, "S~_1767_WC_10x10"},                 // the least with the tail
        {"State Farm Mut Grp_1767_WC_10x10", 15, "State Farm Mut~"},                  // too short for the tail
        {"Société Générale_4_CAL_20x10", 20, "Société~_4_CAL_20x10"}, // characters, not bytes: 7 + 1 + 12
        {"A name without the form of a group", 12, "A name with~"},
        {"Under_scores_but_no_shape", 12, "Under_score~"},
        {"A_1_WC_5x5", 6, "A_1_W~"}, // not a shape of the importer
    };
    for (const Case& c : aCases) {
        const std::string strShown = shortenName(c.szName, c.nColumns);
        EXPECT_EQ(strShown, c.szShown) << c.szName << " in " << c.nColumns;
        EXPECT_LE(columns(strShown), c.nColumns) << c.szName;
    }
    // Where columns of their own show the line and shape, the name keeps its company number only.
    EXPECT_EQ(shortenName("State Farm Mut Grp_1767_WC_10x10", 19, NameTail::Number), "State Farm Mu~_1767");
    EXPECT_EQ(shortenName("A_b_1_PLOcc_20x10", 7, NameTail::Number), "A_b~_1"); // the company whole, its line and shape cut
    EXPECT_EQ(shortenName("State Farm Mut Grp_1767_WC_10x10", 6, NameTail::Number), "State~");
}

TEST(TableLayout, SplitsWideTablesIntoBlocksThatRepeatTheLabels) {
    using Blocks = std::vector<std::vector<std::size_t>>;
    // Labels 13 wide, nine columns of 7, two blanks between: 13 + 3 x 9 = 40 fits 40.
    const std::vector<std::size_t> vecWidths = {13, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(columnBlocks(vecWidths, 1, 0, 2, 40), (Blocks{{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}}));
    EXPECT_EQ(columnBlocks(vecWidths, 1, 0, 2, 39), (Blocks{{0, 1, 2}, {0, 3, 4}, {0, 5, 6}, {0, 7, 8}, {0, 9}}));
    EXPECT_EQ(columnBlocks(vecWidths, 1, 0, 2, 0), (Blocks{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}));
    // A column wider than the line still gets a block of its own; an indent counts.
    EXPECT_EQ(columnBlocks({10, 50, 5}, 1, 2, 2, 30), (Blocks{{0, 1}, {0, 2}}));
    // Two label columns repeated.
    EXPECT_EQ(columnBlocks({6, 4, 8, 8}, 2, 0, 2, 22), (Blocks{{0, 1, 2}, {0, 1, 3}}));
    // Labels only.
    EXPECT_EQ(columnBlocks({6}, 1, 0, 2, 10), (Blocks{{0}}));
}

} // namespace
