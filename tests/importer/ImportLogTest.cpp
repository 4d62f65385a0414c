// The import log and the platform services behind it: the temporary folder,
// the user name, the file name, the header, the lines, the summary and the
// closing text.
#include "importer/ImportLog.h"
#include "platform/Platform.h"
#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace importertest {
namespace {

class ImportLogTest : public ::testing::Test {
protected:
    ImportLogTest() : m_tmpdir(portable::kTempFolderVariable, m_temp.path().string().c_str()) {}

    //! Where the log of a first data file with base name \p strBase goes today.
    std::string LogPath(const std::string& strBase) const {
        return m_temp.file(strBase + " imported on " + TodayDigits() + ".txt");
    }

    TempFolder m_temp;
    ScopedEnv m_tmpdir;
    ambest::ImportLog m_log;
    ambest::ImportCounters m_counters;
};

TEST_F(ImportLogTest, WholeLogOfANormalEnd) {
    ASSERT_TRUE(m_log.openLog("/data/set/Sample P 20131231.csv",
                                   L"'/data/set/C P 20131231.csv', '/data/set/Sample P 20131231.csv'"));
    EXPECT_EQ(Wide(LogPath("Sample P 20131231")), m_log.path());

    m_log.logGroup(L"Acme Ins Co_12345_HOFO_20x10", L" created");
    m_log.logMissingCompany("777");
    m_counters.m_nCreated = 1;
    m_counters.m_nSkipped = 2;
    m_log.closeLog(m_log.makeSummary(m_counters), true);
    EXPECT_FALSE(m_log.isOpen());

    const std::string strExpected =
        "TORVA-NOVA Schedule P 11.03 imported '/data/set/C P 20131231.csv', '/data/set/Sample P 20131231.csv' on " +
        TodayIso() + " by " + UserName() +
        ".\n"
        "\n"
        "Acme Ins Co_12345_HOFO_20x10 created\n"
        "777 missing in General Info.csv\n"
        "\n"
        "\n1 triangle group was created."
        "\n2 triangle groups were skipped because the paid losses triangle is either missing or does not contain "
        "any positive values.";
    EXPECT_EQ(strExpected, ReadTextFile(LogPath("Sample P 20131231")));
}

TEST_F(ImportLogTest, FailureEndWritesTwoLineEndsBeforeTheMessage) {
    ASSERT_TRUE(m_log.openLog("x/A B 20131231.csv", L"'x/A B 20131231.csv'"));
    m_log.logGroup(L"G_20x10", L" skipped");
    m_log.closeLog(L"Failed to open General Info.csv", false);
    const std::string strLog = ReadTextFile(LogPath("A B 20131231"));
    const std::string strTail = "G_20x10 skipped\n\n\nFailed to open General Info.csv";
    ASSERT_GE(strLog.size(), strTail.size());
    EXPECT_EQ(strTail, strLog.substr(strLog.size() - strTail.size()));
}

TEST_F(ImportLogTest, TextOutsideAsciiArrivesWholeAsUtf8) {
    // U+1F600 lies beyond U+FFFF: a surrogate pair where wchar_t has 16 bits.
    const std::string strSmile = "\xF0\x9F\x98\x80";
    ASSERT_TRUE(m_log.openLog("A B 20131231.csv", Wide("'Caf\xC3\xA9 " + strSmile + " B 20131231.csv'")));
    m_log.logGroup(Wide("Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale " + strSmile + "_300_WC_20x10"), L" created");
    m_log.logMissingCompany("\xC3\x9C" "123" + strSmile); // a U-umlaut and U+1F600, in UTF-8
    m_log.closeLog(Wide("done \xE2\x82\xAC " + strSmile), true);
    EXPECT_FALSE(m_log.isOpen());
    const std::string strLog = ReadTextFile(LogPath("A B 20131231"));
    EXPECT_NE(std::string::npos, strLog.find(" imported 'Caf\xC3\xA9 " + strSmile + " B 20131231.csv' on "));
    const std::string strTail = "\n\nSoci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale " + strSmile + "_300_WC_20x10 created\n"
                                "\xC3\x9C" "123" + strSmile + " missing in General Info.csv\n"
                                "\ndone \xE2\x82\xAC " + strSmile;
    ASSERT_GE(strLog.size(), strTail.size());
    EXPECT_EQ(strTail, strLog.substr(strLog.size() - strTail.size()));
}

TEST_F(ImportLogTest, LongTextsBeyondTheFirstPlaneArriveWhole) {
    // Texts longer than a file buffer, each character a surrogate pair where
    // wchar_t has 16 bits, starting at an odd and at an even place of their
    // line: somewhere a buffer ends between the two halves of a pair.
    std::string strPairs;
    for (int n = 0; n < 5000; ++n)
        strPairs += "\xF0\x9F\x98\x80";
    const std::string strList = "'" + strPairs + "'"; // after the header's 37 characters
    ASSERT_TRUE(m_log.openLog("A B 20131231.csv", Wide(strList)));
    m_log.logGroup(Wide(strPairs), L" created");
    m_log.logGroup(Wide("x" + strPairs), L" created");
    m_log.closeLog(L"end", true);
    const std::string strLog = ReadTextFile(LogPath("A B 20131231"));
    EXPECT_EQ(0u, strLog.find("TORVA-NOVA Schedule P 11.03 imported " + strList + " on "));
    const std::string strTail = "\n\n" + strPairs + " created\nx" + strPairs + " created\n\nend";
    ASSERT_GE(strLog.size(), strTail.size());
    EXPECT_TRUE(strTail == strLog.substr(strLog.size() - strTail.size())) << strLog.size() << " bytes";
}

TEST_F(ImportLogTest, UnitThatIsNoCharacterBecomesAReplacementAndTheLogGoesOn) {
    // Where wchar_t has 16 bits, half a surrogate pair alone: the second half
    // inside a text, the first at its end. Where it has 32, a value beyond
    // U+10FFFF.
    const bool b16 = sizeof(wchar_t) == 2;
    const wchar_t cInside = static_cast<wchar_t>(b16 ? 0xDC00 : 0x110000);
    const wchar_t cAtEnd = static_cast<wchar_t>(b16 ? 0xD800 : 0x110000);
    ASSERT_TRUE(m_log.openLog("A B 20131231.csv", L"'A B 20131231.csv'"));
    m_log.logGroup(L"a" + std::wstring(1, cInside) + L"b", L" created");
    m_log.logMissingCompany("777");
    m_log.closeLog(L"end" + std::wstring(1, cAtEnd), true);
    EXPECT_FALSE(m_log.isOpen());
    const std::string strLog = ReadTextFile(LogPath("A B 20131231"));
    const std::string strTail = "\n\na\xEF\xBF\xBD" "b created\n777 missing in General Info.csv\n\nend\xEF\xBF\xBD";
    ASSERT_GE(strLog.size(), strTail.size());
    EXPECT_EQ(strTail, strLog.substr(strLog.size() - strTail.size()));
}

TEST_F(ImportLogTest, SummaryHasOneLinePerCounterThatIsNotZero) {
    struct Case {
        int nCreated, nUpdated, nMissing, nSkipped;
        const char* szSummary;
    };
    // created updated missing skipped  summary
    const Case aCases[] = {
        {0, 0, 0, 0, ""},
        {1, 0, 0, 0, "\n1 triangle group was created."},
        {2, 1, 0, 0, "\n2 triangle groups were created.\n1 triangle group was updated."},
        {0, 0, 1, 0, "\n1 triangle group was not imported because their entry was missing in the General Info.csv."},
        {0, 0, 3, 0, "\n3 triangle groups were not imported because their entry was missing in the General Info.csv."},
        {0, 0, 0, 1, "\n1 triangle group was skipped because the paid losses triangle is either missing or does not "
                     "contain any positive values."},
        {0, 12, 0, 0, "\n12 triangle groups were updated."},
    };
    for (const Case& c : aCases) {
        m_counters.m_nCreated = c.nCreated;
        m_counters.m_nUpdated = c.nUpdated;
        m_counters.m_nMissingInGeneralInfo = c.nMissing;
        m_counters.m_nSkipped = c.nSkipped;
        EXPECT_EQ(c.szSummary, Narrow(m_log.makeSummary(m_counters)))
            << c.nCreated << " " << c.nUpdated << " " << c.nMissing << " " << c.nSkipped;
    }
}

TEST_F(ImportLogTest, NoTemporaryFolderRaisesNamingTheFolder) {
    const std::string strFile = m_temp.file("plain file");
    WriteFile(strFile, "x");
    struct Case {
        std::string strTmpDir;
        std::string strWhy; // what the message says after the folder
    };
#ifdef _WIN32
    const Case aCases[] = {{m_temp.file("no such folder"), " (TMP or TEMP) does not exist"},
                           {strFile, " (TMP or TEMP) is not a folder"}};
#else
    const Case aCases[] = {{m_temp.file("no such folder"), " (TMPDIR): No such file or directory"},
                           {strFile, " (TMPDIR) is not a folder"}};
#endif
    for (const Case& c : aCases) {
        ScopedEnv tmpdir(portable::kTempFolderVariable, c.strTmpDir.c_str());
        try {
            m_log.openLog("A B 20131231.csv", L"'A B 20131231.csv'");
            ADD_FAILURE() << "no error for " << portable::kTempFolderVariable << "=" << c.strTmpDir;
        } catch (const std::runtime_error& e) {
            // The system may report the folder with a separator after it.
            const std::string strWhat = e.what();
#ifdef _WIN32
            const std::string strStart = "failed to obtain the temporary directory: ";
#else
            const std::string strStart = "failed to obtain the temporary directory: " + c.strTmpDir;
#endif
            EXPECT_EQ(0u, strWhat.find(strStart)) << strWhat;
            EXPECT_EQ(c.strWhy, strWhat.substr(strWhat.size() - std::min(strWhat.size(), c.strWhy.size())))
                << strWhat;
        }
        EXPECT_TRUE(m_log.path().empty());
    }
}

TEST_F(ImportLogTest, LogThatCannotBeCreatedAnswersFalseAndTheNextOpensNormally) {
    // A folder in the place of the log file: the file cannot be created.
    std::filesystem::create_directory(LogPath("A B 20131231"));
    EXPECT_FALSE(m_log.openLog("A B 20131231.csv", L"'A B 20131231.csv'"));
    EXPECT_TRUE(m_log.path().empty());

    ASSERT_TRUE(m_log.openLog("C D 20131231.csv", L"'C D 20131231.csv'"));
    m_log.closeLog(L"end", true);
    const std::string strLog = ReadTextFile(LogPath("C D 20131231"));
    EXPECT_EQ(0u, strLog.find("TORVA-NOVA Schedule P 11.03 imported 'C D 20131231.csv' on "));
    EXPECT_EQ("\n\n\nend", strLog.substr(strLog.size() - 6));
}

TEST_F(ImportLogTest, ReopeningOverwritesTheLogOfTheSameDay) {
    ASSERT_TRUE(m_log.openLog("A B 20131231.csv", L"'first'"));
    m_log.logGroup(L"Old", L" created");
    // Left open on purpose: the next opening closes it first.
    ASSERT_TRUE(m_log.openLog("A B 20131231.csv", L"'second'"));
    m_log.closeLog(L"end", true);
    const std::string strLog = ReadTextFile(LogPath("A B 20131231"));
    EXPECT_EQ(std::string::npos, strLog.find("Old"));
    EXPECT_NE(std::string::npos, strLog.find("'second'"));
}

// -- platform services ---------------------------------------------------------

// POSIX: the Windows services have tests of their own (PlatformWindowsTest.cpp).
#ifndef _WIN32
TEST(Platform, TemporaryFolderFromTmpDirOrTmp) {
    TempFolder temp;
    const std::string strTemp = temp.path().string();
    const std::string strFile = temp.file("f");
    WriteFile(strFile, "");
    struct Case {
        bool bSet;               // false: TMPDIR not set
        std::string strTmpDir;
        bool bFound;
        std::string strFolder;   // or the reason it gives
    };
    const std::string strOwn = "/tmp/schedule-p-" + std::to_string(::geteuid()) + "/";
    // set    TMPDIR                 found  folder, or why not
    const Case aCases[] = {
        {false, "", true, strOwn},
        {true, "", true, strOwn},
        {true, strTemp, true, strTemp + "/"},
        {true, strTemp + "/", true, strTemp + "/"},
        {true, strTemp + "/missing", false, strTemp + "/missing (TMPDIR): No such file or directory"},
        {true, strFile, false, strFile + " (TMPDIR) is not a folder"},
    };
    for (const Case& c : aCases) {
        ScopedEnv tmpdir("TMPDIR", c.bSet ? c.strTmpDir.c_str() : nullptr);
        std::string strFolder = "untouched";
        std::string strWhy;
        EXPECT_EQ(c.bFound, ambest::platform::getTempFolder(strFolder, strWhy)) << (c.bSet ? c.strTmpDir : "(unset)");
        EXPECT_EQ(c.bFound ? c.strFolder : std::string("untouched"), strFolder);
        EXPECT_EQ(c.bFound ? std::string() : c.strFolder, strWhy);
    }
}

TEST(Platform, OwnFolderIsPrivateAndRefusedWhenNotTheUsers) {
    TempFolder temp;
    const std::string strParent = temp.path().string();
    const std::string strName = temp.file("schedule-p-" + std::to_string(::geteuid()));
    struct stat info;

    // Made with mode 0700; found again the next time.
    for (int nTime = 0; nTime < 2; ++nTime) {
        std::string strFolder;
        std::string strWhy;
        ASSERT_TRUE(ambest::platform::ownFolderUnder(strParent, strFolder, strWhy)) << strWhy;
        EXPECT_EQ(strName + "/", strFolder);
        ASSERT_EQ(0, ::lstat(strName.c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 0777u);
    }
    ASSERT_EQ(0, ::rmdir(strName.c_str()));

    // What takes its name: a link to a folder, a regular file, another user's
    // folder; each refusal names the folder and the reason.
    const std::string strWayOut = "; set TMPDIR to a folder of your own";
    const std::string strElsewhere = temp.file("elsewhere");
    ASSERT_EQ(0, ::mkdir(strElsewhere.c_str(), 0700));
    ASSERT_EQ(0, ::symlink(strElsewhere.c_str(), strName.c_str()));
    std::string strFolder = "untouched";
    std::string strWhy;
    EXPECT_FALSE(ambest::platform::ownFolderUnder(strParent, strFolder, strWhy));
    EXPECT_EQ(strName + " is a link" + strWayOut, strWhy);
    ASSERT_EQ(0, ::unlink(strName.c_str()));
    WriteFile(strName, "");
    EXPECT_FALSE(ambest::platform::ownFolderUnder(strParent, strFolder, strWhy));
    EXPECT_EQ(strName + " is not a folder" + strWayOut, strWhy);
    ASSERT_EQ(0, ::unlink(strName.c_str()));
    if (::geteuid() == 0) {
        ASSERT_EQ(0, ::mkdir(strName.c_str(), 0700));
        ASSERT_EQ(0, ::chown(strName.c_str(), 65534, 65534));
        EXPECT_FALSE(ambest::platform::ownFolderUnder(strParent, strFolder, strWhy));
        EXPECT_EQ(strName + " is owned by another user (uid 65534)" + strWayOut, strWhy);
        ASSERT_EQ(0, ::rmdir(strName.c_str()));
    }
    // A parent that does not exist: the folder cannot be made.
    EXPECT_FALSE(ambest::platform::ownFolderUnder(strParent + "/none", strFolder, strWhy));
    EXPECT_EQ(strParent + "/none/schedule-p-" + std::to_string(::geteuid()) +
                  " cannot be made: No such file or directory",
              strWhy);
    EXPECT_EQ("untouched", strFolder);
}

TEST_F(ImportLogTest, LogNeverFollowsASymbolicLink) {
    // A link planted under the log's name is refused, and what it names is left alone.
    const std::string strTarget = m_temp.file("target");
    WriteFile(strTarget, "kept\n");
    ASSERT_EQ(0, ::symlink(strTarget.c_str(), LogPath("A B 20131231").c_str()));
    EXPECT_FALSE(m_log.openLog("A B 20131231.csv", L"'A B 20131231.csv'"));
    EXPECT_EQ("kept\n", ReadFile(strTarget));
    // A log of the same day left before is overwritten as usual.
    WriteFile(LogPath("C D 20131231"), "old log\n");
    ASSERT_TRUE(m_log.openLog("C D 20131231.csv", L"'C D 20131231.csv'"));
    m_log.closeLog(L"end", true);
    EXPECT_EQ(std::string::npos, ReadFile(LogPath("C D 20131231")).find("old log"));
}

TEST(Platform, UserNameIsTheEffectiveUsersLoginName) {
    const passwd* pEntry = ::getpwuid(::geteuid());
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(std::string(pEntry->pw_name), ambest::platform::getUserName());
}

#endif

} // namespace
} // namespace importertest
