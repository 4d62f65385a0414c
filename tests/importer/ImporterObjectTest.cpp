// The importer object: its state after construction, the small queries, and
// the number formatting of its streams under real user locales.
#include "reference/TorvaNumpunct.h"
#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace importertest {
namespace {

TEST(ImporterObject, FreshImporterHasEmptyStateAndTheGrossNames) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    ImporterProbe importer(pManager);

    EXPECT_TRUE(importer.m_lines.m_mapLOBOrdinalToLOBCode.empty());
    EXPECT_TRUE(importer.m_lines.m_mapLOBOrdinalToLOBDescription.empty());
    EXPECT_TRUE(importer.m_catalogue.details().empty());
    EXPECT_TRUE(!importer.m_pDimensionSet20x10);
    EXPECT_TRUE(!importer.m_pDimensionSet10x10);
    EXPECT_EQ(0, importer.m_counters.m_nCreated);
    EXPECT_EQ(0, importer.m_counters.m_nUpdated);
    EXPECT_EQ(0, importer.m_counters.m_nSkipped);
    EXPECT_EQ(0, importer.m_counters.m_nMissingInGeneralInfo);
    EXPECT_TRUE(importer.m_strErrorMessage.empty());
    EXPECT_FALSE(importer.m_log.isOpen());
    EXPECT_TRUE(importer.getLogFile().empty());

    const std::vector<std::wstring> vecExpected = {
        L"PL(C)G",          L"CRE(I)G",          L"Bulk & IBNR G",        L"IL(C)G",
        L"Reserves Held G", L"Ultimate Held G",  L"PL(I)G",               L"IL(I)G",
        L"PL(I)G_EPG",      L"PL(C)G_EPG",       L"IL(C)G_EPG",           L"Ultimate Held G_EPG",
        L"Reserves Held G_EPG", L"PL(I)G_N",     L"PL(C)G_N",             L"IL(C)G_N",
        L"Ultimate Held G_N",   L"Reserves Held G_N"};
    EXPECT_EQ(vecExpected, importer.m_builder.grossTriangleNames());
}

TEST(ImporterObject, SmallQueries) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    ImporterProbe importer(pManager);
    EXPECT_EQ("CSV from A.M.Best (*.csv)|*.csv", importer.getFileFilter());
    EXPECT_EQ(0, importer.defaultQueryA(0));
    EXPECT_EQ(0, importer.defaultQueryA(7));
    EXPECT_EQ(0, importer.defaultQueryB(0));
    EXPECT_EQ(0, importer.defaultQueryB(-1));
}

TEST(ImporterObject, IsValidExtensionOnlyForCsvInAnyCase) {
    struct Case {
        const char* szExtension; // null: no text at all
        bool bValid;
    };
    // extension  valid
    const Case aCases[] = {
        {"csv", true},   {"CSV", true},  {"Csv", true},  {"cSv", true},
        {".csv", false}, {"csv ", false}, {" csv", false}, {"txt", false},
        {"", false},     {"cs", false},  {"csvx", false}, {nullptr, false},
    };
    standin::ManagerSmPtr pManager = standin::MakeManager();
    ImporterProbe importer(pManager);
    for (const Case& c : aCases)
        EXPECT_EQ(c.bValid, importer.isValidExtension(c.szExtension))
            << "extension '" << (c.szExtension ? c.szExtension : "(null)") << "'";
}

TEST(ImporterObject, DeletingTheImporterReleasesTheManagerOnce) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    const long nBefore = pManager.getRefCounter()->GetRefCount();
    {
        ImporterProbe importer(pManager);
        EXPECT_EQ(nBefore + 1, pManager.getRefCounter()->GetRefCount());
    }
    EXPECT_EQ(nBefore, pManager.getRefCounter()->GetRefCount());
}

TEST(NumberPunctuation, GroupingTextsOfTheStandardForms) {
    struct Case {
        std::string strStdGrouping; // as the standard library reports it
        std::string strText;        // the grouping text the rules read
        std::string strUsed;        // the grouping the grouped stream then uses
    };
    // std grouping   text      used
    const Case aCases[] = {
        {"\3", "3;0", "\3"},
        {"\3\2", "3;2;0", "\3\2"},
        {"", "0;0", ""},
        {"\3\3", "\3\3", "\3"}, // glibc's form for most locales: any other text groups by threes
        {"\4", "\4", "\3"},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(c.strText, ambest::groupingText(c.strStdGrouping));
        EXPECT_EQ(c.strUsed, ambest::groupingFromText(ambest::groupingText(c.strStdGrouping)));
    }
    EXPECT_EQ("\3", ambest::groupingFromText("2;0")); // an unknown text groups by threes
}

// -- formatting under real user locales ------------------------------------------
//
// POSIX only: on Windows the user's number format comes from the regional
// settings (PlatformWindowsTest.cpp).
#ifndef _WIN32
//
// The user's locale is made once per process, so each locale runs the
// DISABLED_ tests below in a child process of its own (RunChildTest).

std::string Fixed2(ambest::NumberStreams& streams, double d) {
    streams.m_ossFixed2.str("");
    streams.m_ossFixed2 << d;
    return streams.m_ossFixed2.str();
}
std::string Fixed0(ambest::NumberStreams& streams, double d) {
    streams.m_ossFixed0.str("");
    streams.m_ossFixed0 << d;
    return streams.m_ossFixed0.str();
}
std::string Grouped(ambest::NumberStreams& streams, long n) {
    streams.m_wossGrouped.str(L"");
    streams.m_wossGrouped << n;
    return Narrow(streams.m_wossGrouped.str());
}
double ReadNumber(ambest::NumberStreams& streams, const std::wstring& strText) {
    double d = std::nan("");
    streams.readNumber(strText, d);
    return d;
}

TEST(LocaleChild, DISABLED_German) {
    ambest::NumberStreams streams;
    EXPECT_EQ("1234,56", Fixed2(streams, 1234.56));
    EXPECT_EQ("1234,50", Fixed2(streams, 1234.5));
    EXPECT_EQ("1234567,89", Fixed2(streams, 1234567.891)); // never grouped
    EXPECT_EQ("1235", Fixed0(streams, 1234.56));
    EXPECT_EQ("1.234.567", Grouped(streams, 1234567));
    EXPECT_DOUBLE_EQ(62.35, ReadNumber(streams, L"62,35"));
    ambest::ImportCounters counters;
    counters.m_nCreated = 1234;
    EXPECT_EQ("\n1.234 triangle groups were created.", Narrow(ambest::ImportLog().makeSummary(counters)));
}

TEST(LocaleChild, DISABLED_Indian) {
    ambest::NumberStreams streams;
    EXPECT_EQ("12,34,567", Grouped(streams, 1234567));
    EXPECT_EQ("1234.56", Fixed2(streams, 1234.56));
    EXPECT_EQ("1235", Fixed0(streams, 1234.56));
}

TEST(LocaleChild, DISABLED_UnitedStates) {
    ambest::NumberStreams streams;
    EXPECT_EQ("1,234,567", Grouped(streams, 1234567));
    EXPECT_EQ("1234567.89", Fixed2(streams, 1234567.891));
    EXPECT_DOUBLE_EQ(62.35, ReadNumber(streams, L"62.35"));
    ambest::ImportCounters counters;
    counters.m_nCreated = 1234;
    EXPECT_EQ("\n1,234 triangle groups were created.", Narrow(ambest::ImportLog().makeSummary(counters)));
}

TEST(LocaleChild, DISABLED_DecimalOutsideAscii) {
    // U+066B: the narrow streams write the first byte of its UTF-8 form, which
    // the host takes alone for a character of its own (U+00D9), and
    // m_wissNumber's decimal character is that byte widened, which is none.
    // What the narrow streams wrote reads whole all the same.
    ambest::NumberStreams streams;
    ASSERT_EQ('\xD9', streams.m_cDecimalPoint);
    EXPECT_DOUBLE_EQ(62.35, ReadNumber(streams, Wide(Fixed2(streams, 62.35))));
    // A loss ratio an earlier batch stored: 62.35 / 50 = 1.247, not 62 / 50 = 1.24.
    standin::ManagerSmPtr pManager = standin::MakeManager();
    const std::string strExpected =
        ambest::VariableWriter(*pManager).makeBandedValue(ambest::BandKind::RelativeLossRatio, 1.247, 2);
    EXPECT_EQ(Narrow(Wide(strExpected)), RelativeLossRatioOfAnEarlierGroup(62.35, 50.0));
}

TEST(LocaleChild, DISABLED_Classic) {
    ambest::NumberStreams streams;
    EXPECT_EQ("1234567", Grouped(streams, 1234567)); // no grouping in the C locale
    EXPECT_EQ("1234.56", Fixed2(streams, 1234.56));
}

TEST(LocaleChild, DISABLED_NotInstalled) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    EXPECT_THROW(ImporterProbe importer(pManager), std::runtime_error);
    EXPECT_THROW(ambest::NumberStreams streams, std::runtime_error);
}

TEST(UserLocale, StreamsTakeTheUsersPunctuation) {
    struct Case {
        const char* szLocale;
        const char* szChildTest;
    };
    // LC_ALL          child test
    const Case aCases[] = {
        {"de_DE.UTF-8", "LocaleChild.DISABLED_German"},
        {"en_IN.UTF-8", "LocaleChild.DISABLED_Indian"},
        {"en_US.UTF-8", "LocaleChild.DISABLED_UnitedStates"},
        {"ps_AF.UTF-8", "LocaleChild.DISABLED_DecimalOutsideAscii"},
        {"C", "LocaleChild.DISABLED_Classic"},
        {"xx_NOWHERE.UTF-8", "LocaleChild.DISABLED_NotInstalled"},
    };
    for (const Case& c : aCases) {
        const ChildResult result = RunChildTest(c.szChildTest, {{"LC_ALL", c.szLocale}});
        EXPECT_EQ(0, result.nExitCode) << "LC_ALL=" << c.szLocale << "\n" << result.strOutput;
    }
}
#endif

} // namespace
} // namespace importertest
