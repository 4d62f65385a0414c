// Numbers from CSV fields: each case is worked out by hand from the classic
// locale's stream rules and also checked against the stream itself, so a
// difference between the fast reading and the stream shows at once.
#include "input/NumberParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <locale>
#include <sstream>
#include <string>

namespace {

//! What `std::istringstream >> value` gives in the classic locale.
template <class T>
bool streamRead(const std::string& strText, T& value) {
    std::istringstream iss(strText);
    iss.imbue(std::locale::classic());
    iss >> value;
    return !iss.fail();
}

TEST(NumberParseTest, IntFollowsTheStream) {
    struct Case {
        const char* szText;
        bool bNumber;
        int nValue;
    };
    const Case cases[] = {
        // text              number  value
        {"4", true, 4},
        {"  \t23", true, 23},
        {"+7", true, 7},
        {"-12", true, -12},
        {"0012345", true, 12345},
        {"12x", true, 12},
        {"12 3", true, 12},
        {"1.9", true, 1},
        {"1,234", true, 1},
        {"0x1A", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+-3", false, 0},
        {"- 3", false, 0},
        {"x12", false, 0},
        {"\"12\"", false, 0},
    };
    for (const Case& c : cases) {
        int nValue = -99;
        EXPECT_EQ(ambest::parseInt(c.szText, nValue), c.bNumber) << "text '" << c.szText << "'";
        EXPECT_EQ(nValue, c.bNumber ? c.nValue : -99) << "text '" << c.szText << "'";
        int nStream = 0;
        const bool bStream = streamRead(c.szText, nStream);
        EXPECT_EQ(bStream, c.bNumber) << "stream on '" << c.szText << "'";
        if (bStream) {
            EXPECT_EQ(nStream, c.nValue) << "stream on '" << c.szText << "'";
        }
    }
}

TEST(NumberParseTest, UnsignedFollowsTheStreamIncludingItsWrapOfNegatives) {
    struct Case {
        const char* szText;
        bool bNumber;
        unsigned nValue;
    };
    const Case cases[] = {
        // text              number  value
        {"38", true, 38u},
        {" 038", true, 38u},
        {"+44", true, 44u},
        {"38 ", true, 38u},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0u},
        {"-1", true, 4294967295u},
        {"-38", true, 4294967258u},
        {"-4294967295", true, 1u},
        {"-4294967296", false, 0u},
        {"-0", true, 0u},
        {"", false, 0u},
        {"T38", false, 0u},
    };
    for (const Case& c : cases) {
        unsigned nValue = 77u;
        EXPECT_EQ(ambest::parseUnsigned(c.szText, nValue), c.bNumber) << "text '" << c.szText << "'";
        EXPECT_EQ(nValue, c.bNumber ? c.nValue : 77u) << "text '" << c.szText << "'";
        unsigned nStream = 0;
        const bool bStream = streamRead(c.szText, nStream);
        EXPECT_EQ(bStream, c.bNumber) << "stream on '" << c.szText << "'";
        if (bStream) {
            EXPECT_EQ(nStream, c.nValue) << "stream on '" << c.szText << "'";
        }
    }
}

TEST(NumberParseTest, DoubleFollowsTheStream) {
    struct Case {
        const char* szText;
        bool bNumber;
        double dValue;
    };
    const Case cases[] = {
        // text              number  value
        {"155905", true, 155905.0},
        {" -70.5", true, -70.5},
        {"+.25", true, 0.25},
        {"5.", true, 5.0},
        {"007.50", true, 7.5},
        {"1e3", true, 1000.0},
        {"2.5E-2", true, 0.025},
        {"1e+2x", true, 100.0},
        {"1.2.3", true, 1.2},
        {"1,234.5", true, 1.0},
        {"12 34", true, 12.0},
        {"0x10", true, 0.0},
        {"1e5e2", true, 100000.0},
        {"1e-400", true, 0.0},
        {"0.1", true, 0.1},
        {"1e", false, 0.0},
        {"1e+", false, 0.0},
        {"1ex", false, 0.0},
        {"3.5e-", false, 0.0},
        {".", false, 0.0},
        {"-", false, 0.0},
        {"+", false, 0.0},
        {".e1", false, 0.0},
        {"e5", false, 0.0},
        {"", false, 0.0},
        {"  ", false, 0.0},
        {"inf", false, 0.0},
        {"nan", false, 0.0},
        {"-infinity", false, 0.0},
        {"1e400", false, 0.0},
        {"-1e400", false, 0.0},
        {"$100", false, 0.0},
    };
    for (const Case& c : cases) {
        double dValue = -1.25;
        EXPECT_EQ(ambest::parseDouble(c.szText, dValue), c.bNumber) << "text '" << c.szText << "'";
        EXPECT_EQ(dValue, c.bNumber ? c.dValue : -1.25) << "text '" << c.szText << "'";
        double dStream = 0.0;
        const bool bStream = streamRead(c.szText, dStream);
        EXPECT_EQ(bStream, c.bNumber) << "stream on '" << c.szText << "'";
        if (bStream) {
            EXPECT_EQ(dStream, c.dValue) << "stream on '" << c.szText << "'";
        }
    }
}

TEST(NumberParseTest, DoubleRoundsLikeTheStream) {
    // Values near the ends of the range and with long mantissas, where a
    // conversion that is not correctly rounded would differ in the last bit.
    const char* const texts[] = {"4.9406564584124654e-324", "2.2250738585072011e-308", "1.7976931348623157e308",
                                 "0.30000000000000004", "123456789012345678901234567890", "9007199254740993",
                                 "-0", "0.000000000000000000000000000000001"};
    for (const char* szText : texts) {
        double dValue = 0.0;
        double dStream = 0.0;
        ASSERT_TRUE(streamRead(szText, dStream)) << szText;
        ASSERT_TRUE(ambest::parseDouble(szText, dValue)) << szText;
        EXPECT_EQ(dValue, dStream) << szText;
        EXPECT_EQ(std::signbit(dValue), std::signbit(dStream)) << szText;
    }
}

TEST(NumberParseTest, AgreesWithTheStreamOnGeneratedTexts) {
    // Short texts over the characters that matter to the stream's grammar,
    // from a fixed seed so that a failure repeats.
    const std::string strAlphabet = " \t+-.eE0123456789x,";
    std::mt19937 generator(20131231u);
    std::uniform_int_distribution<std::size_t> length(0, 9);
    std::uniform_int_distribution<std::size_t> pick(0, strAlphabet.size() - 1);
    for (int i = 0; i < 50000; ++i) {
        std::string strText(length(generator), ' ');
        for (char& c : strText)
            c = strAlphabet[pick(generator)];

        int nFast = 0, nStream = 0;
        const bool bIntFast = ambest::parseInt(strText, nFast);
        ASSERT_EQ(bIntFast, streamRead(strText, nStream)) << "int '" << strText << "'";
        if (bIntFast) {
            ASSERT_EQ(nFast, nStream) << "int '" << strText << "'";
        }
        unsigned uFast = 0, uStream = 0;
        const bool bUnsignedFast = ambest::parseUnsigned(strText, uFast);
        ASSERT_EQ(bUnsignedFast, streamRead(strText, uStream)) << "unsigned '" << strText << "'";
        if (bUnsignedFast) {
            ASSERT_EQ(uFast, uStream) << "unsigned '" << strText << "'";
        }
        double dFast = 0.0, dStream = 0.0;
        const bool bDoubleFast = ambest::parseDouble(strText, dFast);
        ASSERT_EQ(bDoubleFast, streamRead(strText, dStream)) << "double '" << strText << "'";
        if (bDoubleFast) {
            ASSERT_EQ(dFast, dStream) << "double '" << strText << "'";
        }
    }
}

// The fields of a data row: the number in whole, followed by nothing but
// blanks, or no number at all.
TEST(NumberParseTest, FieldsAreNumbersInWholeOrNone) {
    using ambest::FieldNumber;
    struct Case {
        const char* szText;
        FieldNumber eInt;
        FieldNumber eDouble;
        double dValue; // of the double, when whole
    };
    const FieldNumber Whole = FieldNumber::Whole;
    const FieldNumber None = FieldNumber::None;
    const FieldNumber Trailing = FieldNumber::Trailing;
    // text            int       double    value
    const Case aCases[] = {
        {"2004", Whole, Whole, 2004},
        {" 2004 \t", Whole, Whole, 2004},       // blanks around it
        {"25I595", Trailing, Trailing, 0},
        {"220744abc", Trailing, Trailing, 0},
        {"274156 USD", Trailing, Trailing, 0},
        {"1e5", Trailing, Whole, 100000},        // an int stops at the e
        {"1e5x", Trailing, Trailing, 0},
        {"2004.0", Trailing, Whole, 2004},
        {"1,000", Trailing, Trailing, 0},
        {"1 000", Trailing, Trailing, 0},
        {"-7", Whole, Whole, -7},
        {"abc", None, None, 0},
        {"", None, None, 0},
        {"1e", Trailing, None, 0},               // the double stream fails on a bare exponent
        {"99999999999", None, Whole, 99999999999.0}, // too large for an int
    };
    for (const Case& c : aCases) {
        int nValue = -1;
        double dValue = -1.0;
        unsigned nUnsigned = 1;
        EXPECT_EQ(c.eInt, ambest::readWholeInt(c.szText, nValue)) << c.szText;
        EXPECT_EQ(c.eInt == Whole ? static_cast<int>(c.dValue) : -1, nValue) << c.szText;
        EXPECT_EQ(c.eDouble, ambest::readWholeDouble(c.szText, dValue)) << c.szText;
        EXPECT_EQ(c.eDouble == Whole ? c.dValue : -1.0, dValue) << c.szText;
        if (c.szText[0] != '-' && c.eInt != None) {
            EXPECT_EQ(c.eInt, ambest::readWholeUnsigned(c.szText, nUnsigned)) << c.szText;
        }
    }
}

} // namespace
