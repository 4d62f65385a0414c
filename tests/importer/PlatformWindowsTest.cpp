// The platform services on Windows: the temporary folder from TMP and TEMP,
// the user name, the user's number format from the regional settings, and
// file names outside ASCII.
#include "importer/ImportLog.h"
#include "input/CSVReader.h"
#include "platform/Platform.h"
#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace importertest {
namespace {

//! True under Wine, whose ntdll exports its version.
bool UnderWine() {
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version");
}

TEST(PlatformWindows, TemporaryFolderFromTmpThenTemp) {
    TempFolder temp;
    const std::string strTemp = temp.path().string();
    const std::string strOther = temp.file("other");
    std::filesystem::create_directory(strOther);
    const std::string strFile = temp.file("f");
    WriteFile(strFile, "");
    struct Case {
        const char* szTmp;  // null: not set
        const char* szTemp; // null: not set
        bool bFound;
        std::string strFolder;
    };
    const std::string strTempSlash = strTemp + "\\";
    const std::string strMissing = strTemp + "\\missing";
    // TMP                    TEMP               found  folder
    const Case aCases[] = {
        {strTemp.c_str(), strOther.c_str(), true, strTemp + "\\"},
        {strTempSlash.c_str(), nullptr, true, strTemp + "\\"},
        {nullptr, strOther.c_str(), true, strOther + "\\"},
        {strMissing.c_str(), strOther.c_str(), false, ""},
        {strFile.c_str(), nullptr, false, ""},
    };
    for (const Case& c : aCases) {
        ScopedEnv tmp("TMP", c.szTmp);
        ScopedEnv tempVariable("TEMP", c.szTemp);
        std::string strFolder = "untouched";
        std::string strWhy;
        EXPECT_EQ(c.bFound, ambest::platform::getTempFolder(strFolder, strWhy))
            << "TMP=" << (c.szTmp ? c.szTmp : "(unset)") << " TEMP=" << (c.szTemp ? c.szTemp : "(unset)");
        EXPECT_EQ(c.bFound ? c.strFolder : std::string("untouched"), strFolder);
        EXPECT_EQ(c.bFound, strWhy.empty()) << strWhy;
    }
}

TEST(PlatformWindows, UserNameOfThirtyCharactersAtMost) {
    const std::string strLogin = portable::LoginName();
    ASSERT_FALSE(strLogin.empty());
    EXPECT_EQ(strLogin.size() > 30 ? std::string() : strLogin, ambest::platform::getUserName());

    // Wine answers GetUserNameW with WINEUSERNAME, which lets the test give
    // the process a name of its choice.
    if (!UnderWine())
        GTEST_SKIP() << "the names below need Wine";
    const std::string str30(30, 'n');
    struct Case {
        std::string strName;
        std::string strExpected;
    };
    // the user's name                 getUserName
    const Case aCases[] = {
        {"Ren\xC3\xA9", "Ren\xC3\xA9"},
        {str30, str30},
        {str30 + "x", ""},
    };
    for (const Case& c : aCases) {
        ScopedEnv name("WINEUSERNAME", c.strName.c_str());
        EXPECT_EQ(c.strExpected, ambest::platform::getUserName()) << c.strName;
    }
}

//! Sets the user's regional number settings for the life of the object,
//! then puts the earlier ones back.
class ScopedNumberSettings {
public:
    ScopedNumberSettings(const wchar_t* szDecimal, const wchar_t* szThousands, const wchar_t* szGrouping) {
        for (const Setting& setting : {Setting{LOCALE_SDECIMAL, szDecimal}, Setting{LOCALE_STHOUSAND, szThousands},
                                       Setting{LOCALE_SGROUPING, szGrouping}}) {
            wchar_t aOld[16] = {};
            ::GetLocaleInfoW(LOCALE_USER_DEFAULT, setting.nType, aOld, 16);
            m_vecOld.push_back({setting.nType, aOld});
            if (!::SetLocaleInfoW(LOCALE_USER_DEFAULT, setting.nType, setting.strValue.c_str()))
                ADD_FAILURE() << "SetLocaleInfoW failed: " << ::GetLastError();
        }
    }
    ~ScopedNumberSettings() {
        for (const Setting& setting : m_vecOld)
            ::SetLocaleInfoW(LOCALE_USER_DEFAULT, setting.nType, setting.strValue.c_str());
    }
    ScopedNumberSettings(const ScopedNumberSettings&) = delete;
    ScopedNumberSettings& operator=(const ScopedNumberSettings&) = delete;

private:
    struct Setting {
        LCTYPE nType;
        std::wstring strValue;
    };
    std::vector<Setting> m_vecOld;
};

std::string Fixed2(ambest::NumberStreams& streams, double d) {
    streams.m_ossFixed2.str("");
    streams.m_ossFixed2 << d;
    return streams.m_ossFixed2.str();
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

TEST(SettingsChild, DISABLED_CommaAndDots) {
    ambest::NumberStreams streams;
    EXPECT_EQ("1234,56", Fixed2(streams, 1234.56));
    EXPECT_EQ("1234567,89", Fixed2(streams, 1234567.891)); // never grouped
    EXPECT_EQ("1.234.567", Grouped(streams, 1234567));
    EXPECT_DOUBLE_EQ(62.35, ReadNumber(streams, L"62,35"));
    ambest::ImportCounters counters;
    counters.m_nCreated = 1234;
    EXPECT_EQ("\n1.234 triangle groups were created.", Narrow(ambest::ImportLog().makeSummary(counters)));
}

TEST(SettingsChild, DISABLED_ThreeThenTwos) {
    ambest::NumberStreams streams;
    EXPECT_EQ("12,34,567", Grouped(streams, 1234567));
    EXPECT_EQ("1234.56", Fixed2(streams, 1234.56));
}

TEST(SettingsChild, DISABLED_NoGroupingAndAWideSeparator) {
    ambest::NumberStreams streams;
    EXPECT_EQ("1234567", Grouped(streams, 1234567));
    EXPECT_EQ("1234,56", Fixed2(streams, 1234.56));
}

TEST(SettingsChild, DISABLED_NoBreakSpaceBetweenThousands) {
    ambest::NumberStreams streams;
    EXPECT_EQ("1\xC2\xA0" "234\xC2\xA0" "567", Grouped(streams, 1234567));
    EXPECT_EQ("1234,56", Fixed2(streams, 1234.56));
}

TEST(SettingsChild, DISABLED_DecimalOutsideAscii) {
    ambest::NumberStreams streams;
    // The narrow streams hold UTF-8: they write '.' for U+066B. The wide
    // grouped stream keeps U+066C.
    EXPECT_EQ("1234.56", Fixed2(streams, 1234.56));
    EXPECT_EQ("1\xD9\xAC" "234\xD9\xAC" "567", Grouped(streams, 1234567));
    // What the narrow streams wrote reads whole, as does U+066B; no other
    // character is taken for the decimal.
    EXPECT_DOUBLE_EQ(62.35, ReadNumber(streams, L"62.35"));
    EXPECT_DOUBLE_EQ(62.35, ReadNumber(streams, L"62\u066B35"));
    EXPECT_DOUBLE_EQ(62.0, ReadNumber(streams, L"62,35"));
    // A loss ratio an earlier batch stored: 62.35 / 50 = 1.247, not 62 / 50 = 1.24.
    EXPECT_EQ("1<RelLR<=2\\1.25", RelativeLossRatioOfAnEarlierGroup(62.35, 50.0));
}

TEST(PlatformWindows, StreamsTakeTheUsersRegionalSettings) {
    struct Case {
        const wchar_t* szDecimal;
        const wchar_t* szThousands;
        const wchar_t* szGrouping;
        const char* szChildTest;
    };
    // decimal  thousands  grouping   child test
    const Case aCases[] = {
        {L",", L".", L"3;0", "SettingsChild.DISABLED_CommaAndDots"},
        {L".", L",", L"3;2;0", "SettingsChild.DISABLED_ThreeThenTwos"},
        {L",", L"\u00A0", L"0;0", "SettingsChild.DISABLED_NoGroupingAndAWideSeparator"},
        {L",", L"\u00A0", L"3;0", "SettingsChild.DISABLED_NoBreakSpaceBetweenThousands"},
        {L"\u066B", L"\u066C", L"3;0", "SettingsChild.DISABLED_DecimalOutsideAscii"},
    };
    for (const Case& c : aCases) {
        ScopedNumberSettings settings(c.szDecimal, c.szThousands, c.szGrouping);
        const ChildResult result = RunChildTest(c.szChildTest, {});
        EXPECT_EQ(0, result.nExitCode) << c.szChildTest << "\n" << result.strOutput;
    }
}

TEST(PlatformWindows, FileNamesOutsideAsciiReachTheSystem) {
    TempFolder temp;
    // A folder and a file whose names the system's narrow calls would not
    // take as UTF-8.
    const std::string strFolder = temp.file("Donn\xC3\xA9" "es \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC");
    std::filesystem::create_directory(std::filesystem::u8path(strFolder));
    // The file's name has U+1F600, a surrogate pair in UTF-16.
    const std::string strBase = "Soci\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 P 20131231";
    const std::string strFile = strFolder + "\\" + strBase + ".csv";
    WriteFile(strFile, "a,b\r\nc,d\r\n");

    EXPECT_EQ(strBase + ".csv", ambest::platform::fileNameOf(strFile));
    EXPECT_EQ(strFolder, ambest::platform::folderOf(strFile));
    std::uintmax_t nSize = 0;
    ASSERT_TRUE(ambest::platform::fileSize(strFile, nSize));
    EXPECT_EQ(10u, nSize);

    ambest::CSVReader reader(strFile.c_str());
    ASSERT_TRUE(reader.open());

    // The log goes into a temporary folder of such a name too.
    ScopedEnv tmp("TMP", strFolder.c_str());
    ambest::ImportLog log;
    ASSERT_TRUE(log.openLog(strFile, Wide("'" + strFile + "'")));
    log.closeLog(L"end", true);
    const std::string strLog = strFolder + "\\" + strBase + " imported on " + TodayDigits() + ".txt";
    EXPECT_EQ(Wide(strLog), log.path());
    const std::string strText = ReadTextFile(strLog);
    EXPECT_EQ(0u, strText.find("TORVA-NOVA Schedule P 11.03 imported '" + strFile + "' on "));
    ASSERT_GE(strText.size(), 6u);
    EXPECT_EQ("\n\n\nend", strText.substr(strText.size() - 6));
}

} // namespace
} // namespace importertest
