// The names of a block's two triangle groups.
#include "reference/GroupNames.h"

#include "host/TorvaException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GroupNamesTest : public ::testing::Test {};

TEST_F(GroupNamesTest, ShortenedCompanyNameNumberAndLineCode) {
    struct Case {
        const char* szCompany;
        const char* szNumber;
        const char* szCode;
        const char* szName20x10; // the 10x10 name differs only in its last five characters
    };
    const Case cases[] = {
        // company name                              number    code     20x10 name
        {"Acme Insurance Company", "12345", "HOFO", "Acme Ins Co_12345_HOFO_20x10"},
        {"ABC Insurance Company", "86", "HOFO", "ABC Ins Co_86_HOFO_20x10"},
        {"Mutual Insurance Companies Group", "7", "PPA", "Mutual Ins Co-s Group_7_PPA_20x10"},
        {"INSURANCE COMPANY Reinsurance company", "7", "WC", "INSURANCE COMPANY Reins co_7_WC_20x10"},
        {"mutual companies", "7", "WC", "mutual co-s_7_WC_20x10"},
        {"Insurance Insurance", "7", "WC", "Ins Ins_7_WC_20x10"},
        {"", "12345", "HOFO", "_12345_HOFO_20x10"},
        // The industry aggregate: the directory's name is not used, and the
        // number must be exactly "99200".
        {"Industry Aggregate Insurance Company", "99200", "All", "Total_99200_All_20x10"},
        {"Industry", "099200", "All", "Industry_099200_All_20x10"},
        {"Industry", "99200 ", "All", "Industry_99200 _All_20x10"},
    };
    for (const Case& c : cases) {
        std::string strName20x10 = "old";
        std::string strName10x10 = "old";
        ambest::makeTGNames(c.szCompany, c.szNumber, c.szCode, strName20x10, strName10x10);
        std::string strExpected10x10 = c.szName20x10;
        strExpected10x10.replace(strExpected10x10.size() - 5, 5, "10x10");
        EXPECT_EQ(strName20x10, c.szName20x10) << "company '" << c.szCompany << "'";
        EXPECT_EQ(strName10x10, strExpected10x10) << "company '" << c.szCompany << "'";
    }
}

TEST_F(GroupNamesTest, CompanyNameIsCutAfterShorteningToFortyEightInAll) {
    struct Case {
        const char* szCompany;
        const char* szNumber;
        const char* szCode;
        const char* szName20x10;
    };
    // "_12345_MMOcc_20x10" has 18 characters and leaves 30 for the company,
    // "_12345_WC_20x10" has 15 and leaves 33.
    const Case cases[] = {
        // company name (length)                          number  code     20x10 name
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "12345", "MMOcc", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123_12345_MMOcc_20x10"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "12345", "WC", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456_12345_WC_20x10"},
        // 40 characters that shorten to 28: not cut.
        {"Alpha Insurance Beta Insurance Gamma1234", "12345", "MMOcc", "Alpha Ins Beta Ins Gamma1234_12345_MMOcc_20x10"},
        // 43 characters that shorten to 31: cut to 30.
        {"Alpha Insurance Beta Insurance Gamma1234567", "12345", "MMOcc",
         "Alpha Ins Beta Ins Gamma123456_12345_MMOcc_20x10"},
        // A 34-character number leaves one character with a five-character code.
        {"Zeta", "1234567890123456789012345678901234", "MMOcc", "Z_1234567890123456789012345678901234_MMOcc_20x10"},
    };
    for (const Case& c : cases) {
        std::string strName20x10;
        std::string strName10x10;
        ambest::makeTGNames(c.szCompany, c.szNumber, c.szCode, strName20x10, strName10x10);
        EXPECT_EQ(strName20x10, c.szName20x10) << "company '" << c.szCompany << "'";
        EXPECT_LE(strName20x10.size(), 48u);
        EXPECT_EQ(strName10x10.size(), strName20x10.size());
    }
}

TEST_F(GroupNamesTest, NumberLeavingNoRoomForTheCompanyIsAnAssertion) {
    struct Case {
        std::string strNumber;
        const char* szCode;
    };
    const Case cases[] = {
        // number                    code
        {std::string(40, '1'), "HOFO"},
        {std::string(40, '1'), "WC"},
        {std::string(40, '1'), "All"},
        {std::string(35, '1'), "MMOcc"}, // exactly 48 with the suffix: no room left
        {std::string(38, '1'), "WC"},
    };
    for (const Case& c : cases) {
        std::string strName20x10 = "keep 20";
        std::string strName10x10 = "keep 10";
        try {
            ambest::makeTGNames("Acme", c.strNumber, c.szCode, strName20x10, strName10x10);
            ADD_FAILURE() << "no assertion for a number of " << c.strNumber.size() << " with " << c.szCode;
        } catch (const zksysbase::AssertionException& e) {
            EXPECT_EQ(e.getMessage(), "nCompNameMaxSize > 0");
            EXPECT_EQ(e.getFile(), "ambestImporter");
            EXPECT_EQ(e.getAssertionType(), 0);
            EXPECT_EQ(e.getFileRevision(), "$Revision: #1 $");
            EXPECT_EQ(e.getTorvaVersion(), "11.03");
        }
        EXPECT_EQ(strName20x10, "keep 20");
        EXPECT_EQ(strName10x10, "keep 10");
    }
    // The industry aggregate's names have no limit.
    std::string strName20x10;
    std::string strName10x10;
    ambest::makeTGNames("Acme", "99200", std::string(60, 'L'), strName20x10, strName10x10);
    EXPECT_EQ(strName20x10, "Total_99200_" + std::string(60, 'L') + "_20x10");
}

} // namespace
