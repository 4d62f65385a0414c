// The forms of a group name and of a banded variable value as readers take them apart.
#include "reference/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

TEST(Vocabulary, BandAndNumberOfAVariableValue) {
    struct Case {
        const char* szText;
        bool bBanded;
        const char* szBand;
        const char* szNumber;
        const char* szFigure; //!< variableFigure
    };
    const Case cases[] = {
        // text                    banded  band          number      figure
        {"75<LR<=80\\77.16", true, "75<LR<=80", "77.16", "77.16"},
        {"TEP>1000000\\2238741", true, "TEP>1000000", "2238741", "2238741"},
        {"75<LR<=80\\77,16", true, "75<LR<=80", "77.16", "77,16"}, // a locale's decimal comma
        {"RH<=0\\-12", true, "RH<=0", "-12", "-12"},
        {"a\\b\\1.5", true, "a\\b", "1.5", "1.5"},                  // the last backslash
        {"Allstate Ins Co Grp", false, "", "", "Allstate Ins Co Grp"},
        {"a\\b", false, "", "", "b"},
        {"band\\", false, "", "", ""},
    };
    for (const Case& c : cases) {
        ambest::BandedValue value;
        EXPECT_EQ(ambest::splitBandedValue(c.szText, value), c.bBanded) << c.szText;
        EXPECT_EQ(value.strBand, c.szBand) << c.szText;
        EXPECT_EQ(value.strNumber, c.szNumber) << c.szText;
        EXPECT_EQ(ambest::variableFigure(c.szText), c.szFigure) << c.szText;
    }
    double d = 0;
    EXPECT_TRUE(ambest::readFigure("77,16", d));
    EXPECT_DOUBLE_EQ(d, 77.16);
    EXPECT_FALSE(ambest::readFigure("77.16 %", d));
    EXPECT_FALSE(ambest::readFigure("", d));
}

TEST(Vocabulary, LineCodeAndPartnerOfAGroupName) {
    struct Case {
        const char* szName;
        const char* szLine;
        const char* szPartner;
    };
    const Case cases[] = {
        // name                                 line     partner
        {"Allstate Ins Co Grp_86_WC_10x10", "WC", "Allstate Ins Co Grp_86_WC_20x10"},
        {"Total_99200_PLOcc_20x10", "PLOcc", "Total_99200_PLOcc_10x10"},
        {"A_b_c_1_WC_20x10", "WC", "A_b_c_1_WC_10x10"}, // underscores in the company's name
        {"Renamed", "", ""},
        {"WC_20x10", "", "WC_10x10"},  // no number before the line
        {"_20x10", "", ""},            // a shape alone
        {"G_1_WC_5x5", "", ""},        // not a shape of the importer
        {"G_1_WC_20x10 ", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ambest::lineCodeOfGroupName(c.szName), c.szLine) << c.szName;
        EXPECT_EQ(ambest::partnerGroupName(c.szName), c.szPartner) << c.szName;
    }
}

TEST(Vocabulary, GroupNameSplitFromItsEnd) {
    struct Case {
        const char* szName;
        bool bForm, bNumber;
        const char *szCompany, *szNumber, *szLine, *szShape;
    };
    const Case cases[] = {
        {"State Farm Mut Grp_1767_WC_10x10", true, true, "State Farm Mut Grp", "1767", "WC", "10x10"},
        {"A_b_c_1_PLOcc_20x10", true, true, "A_b_c", "1", "PLOcc", "20x10"}, // underscores in the company's name
        {"_1_WC_20x10", true, true, "", "1", "WC", "20x10"},
        {"X_WC_20x10", true, false, "", "", "WC", "20x10"}, // a code, no number before it
        {"WC_20x10", false, false, "", "", "", ""},
        {"G_1_WC_5x5", false, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        ambest::GroupNameParts parts;
        EXPECT_EQ(ambest::splitGroupName(c.szName, parts), c.bForm) << c.szName;
        EXPECT_EQ(parts.bNumber, c.bNumber) << c.szName;
        EXPECT_EQ(parts.strCompany, c.szCompany) << c.szName;
        EXPECT_EQ(parts.strNumber, c.szNumber) << c.szName;
        EXPECT_EQ(parts.strLineCode, c.szLine) << c.szName;
        EXPECT_EQ(parts.strShape, c.szShape) << c.szName;
    }
}

TEST(Vocabulary, CellFormOfBalanceTriangles) {
    EXPECT_STREQ(ambest::cellForm("Reserves Held", true), "balance");
    EXPECT_STREQ(ambest::cellForm("Bulk & IBNR G", true), "balance");
    EXPECT_STREQ(ambest::cellForm("PL(I)", true), "incremental");
    EXPECT_STREQ(ambest::cellForm("PL(C)", false), "cumulative");
}

} // namespace
