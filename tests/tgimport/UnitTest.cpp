// tgimport's parts without the plug-in: the export formats, the progress
// display, the messages for the plug-in's exceptions
// and the expansion of folders.
#include "host/TorvaException.h"
#include "tests/support/Files.h"
#include "tgimport/ConsoleAborter.h"
#include "tgimport/Export.h"
#include "tgimport/ExportPipeline.h"
#include "tgimport/Failure.h"
#include "tgimport/GroupList.h"
#include "tgimport/InputPaths.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <boost/filesystem.hpp>
#include <boost/token_functions.hpp>
#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <stdexcept>

namespace {

using namespace tgimport;

TEST(ExportFormats, AWorkbookOfManyGroupsNeedsForce) {
    EXPECT_NO_THROW(checkWorkbookSize(kXlsxMaxGroups, false));
    EXPECT_NO_THROW(checkWorkbookSize(kXlsxMaxGroups + 1, true));
    try {
        checkWorkbookSize(2092, false);
        ADD_FAILURE() << "accepted";
    } catch (const ExportError& e) {
        EXPECT_STREQ(e.what(), "a workbook of 2092 groups (a sheet each) is more than 500; select fewer with "
                               "--company, --name, --line or --shape, or add --force");
    }
}

//! Formats group k as "k;" into text 0 and "k" as many times as k % 7 into text 1,
//! failing at group nFailAt; counts the threads that formatted.
class NumberFormatter : public GroupFormatter {
public:
    NumberFormatter(std::size_t nFailAt, std::atomic<int>& nFormatters) : m_nFailAt(nFailAt) { ++nFormatters; }
    void format(std::size_t nGroup, std::vector<std::string>& vecTexts) override {
        if (nGroup == m_nFailAt)
            throw std::runtime_error("group " + std::to_string(nGroup) + " fails");
        vecTexts[0] += std::to_string(nGroup) + ";";
        for (std::size_t k = 0; k < nGroup % 7; ++k)
            vecTexts[1] += std::to_string(nGroup);
    }

private:
    std::size_t m_nFailAt;
};

TEST(ExportPipeline, TextsReachTheWriterInTheOrderOfTheGroupsAndTheFirstFailureStopsIt) {
    testsupport::TempFolder folder;
    docstore::DocumentStore store(folder.file("doc.tgdb"), true);
    const docstore::ReadSnapshot snapshot(store);
    struct Case {
        std::size_t nGroups; // a few on the calling thread, many on threads of their own
        std::size_t nFailAt; // a group, or none (nGroups)
        std::size_t nFailWriteAt; // the writer's call that fails, or none
    };
    for (const Case& c : {Case{5, 5, 99}, Case{3000, 3000, 99999}, Case{3000, 1777, 99999}, Case{3000, 3000, 40},
                          Case{20, 11, 99}}) {
        std::atomic<int> nFormatters{0};
        std::string strExpected[2], strWritten[2];
        for (std::size_t k = 0; k < std::min(c.nGroups, c.nFailAt); ++k) {
            strExpected[0] += std::to_string(k) + ";";
            for (std::size_t n = 0; n < k % 7; ++n)
                strExpected[1] += std::to_string(k);
        }
        std::size_t nWrites = 0;
        auto run = [&] {
            formatGroupsInOrder(
                store, c.nGroups, 2,
                [&](docstore::DocumentStore&) { return std::make_unique<NumberFormatter>(c.nFailAt, nFormatters); },
                [&](const std::vector<std::string>& vecTexts) {
                    if (nWrites++ == c.nFailWriteAt)
                        throw ExportError("the writer fails");
                    strWritten[0] += vecTexts[0];
                    strWritten[1] += vecTexts[1];
                });
        };
        if (c.nFailAt < c.nGroups) {
            EXPECT_THROW(
                try { run(); } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), ("group " + std::to_string(c.nFailAt) + " fails").c_str());
                    throw;
                },
                std::runtime_error);
            // What was written is the start of the texts, in order.
            EXPECT_EQ(strExpected[0].compare(0, strWritten[0].size(), strWritten[0]), 0);
            EXPECT_EQ(strExpected[1].compare(0, strWritten[1].size(), strWritten[1]), 0);
        } else if (c.nFailWriteAt < c.nGroups) {
            EXPECT_THROW(run(), ExportError);
        } else {
            run();
            EXPECT_EQ(strWritten[0], strExpected[0]) << c.nGroups;
            EXPECT_EQ(strWritten[1], strExpected[1]) << c.nGroups;
        }
        if (c.nGroups < 64) {
            EXPECT_EQ(nFormatters, 1) << "few groups are formatted on the calling thread";
        }
    }
}

TEST(TextTable, FitsAWidthByHeadingsOnTwoLinesThenShorterNamesThenBlocks) {
    TextTable table({"ID", "Group", "Loss ratio", "% IBNR"}, {true, false, true, true});
    table.add({"1", "Allstate Ins Co Grp_86_WC_20x10", "77.16", "41.70"});
    table.add({"12", "FM Global_655_WC_10x10", "0.13", "-"});
    FitRule names;
    names.nShrink = 1;
    names.nMinShrink = 8;
    names.bGroupNames = true;
    names.nLabels = 2;
    struct Case {
        std::size_t nWidth;
        const char* szTable;
        bool bShortened, bSplit;
    };
    const Case aCases[] = {
        // No width, or wide enough: one line a row as it is (57 characters).
        {0,
         "  ID  Group                            Loss ratio  % IBNR\n"
         "   1  Allstate Ins Co Grp_86_WC_20x10       77.16   41.70\n"
         "  12  FM Global_655_WC_10x10                 0.13       -\n",
         false, false},
        {57,
         "  ID  Group                            Loss ratio  % IBNR\n"
         "   1  Allstate Ins Co Grp_86_WC_20x10       77.16   41.70\n"
         "  12  FM Global_655_WC_10x10                 0.13       -\n",
         false, false},
        // The headings on two lines lose nothing: no name is cut.
        {52,
         "                                        Loss      %\n"
         "  ID  Group                            ratio   IBNR\n"
         "   1  Allstate Ins Co Grp_86_WC_20x10  77.16  41.70\n"
         "  12  FM Global_655_WC_10x10            0.13      -\n",
         false, false},
        // Then the names, keeping their company number; every figure stays.
        {40,
         "                             Loss      %\n"
         "  ID  Group                 ratio   IBNR\n"
         "   1  Allstate Ins Co ~_86  77.16  41.70\n"
         "  12  FM Global~_655         0.13      -\n",
         true, false},
        // Names no shorter than 8: the figures go into blocks beside ID and group.
        {24,
         "                 Loss\n"
         "  ID  Group     ratio\n"
         "   1  Alls~_86  77.16\n"
         "  12  FM ~_655   0.13\n"
         "\n"
         "                    %\n"
         "  ID  Group      IBNR\n"
         "   1  Alls~_86  41.70\n"
         "  12  FM ~_655      -\n",
         true, true},
    };
    for (const Case& c : aCases) {
        TableFit fit;
        fit.nWidth = c.nWidth;
        const std::string strTable = table.str("  ", fit, names);
        EXPECT_EQ(strTable, c.szTable) << c.nWidth;
        EXPECT_EQ(fit.bShortened, c.bShortened) << c.nWidth;
        EXPECT_EQ(fit.bSplit, c.bSplit) << c.nWidth;
        std::istringstream lines(strTable);
        for (std::string strLine; std::getline(lines, strLine);)
            EXPECT_LE(columns(strLine), c.nWidth ? c.nWidth : 57u) << strLine;
    }
}

TEST(TextTable, WrapsAListOfFiguresAndLetsACaptionReachAcross) {
    TextTable table({"Name", "Total", "Values by accident year"}, {false, true, false});
    table.add({"EP", "2905415", "177104 201118 246010 286019 340183 418755"});
    table.add({"Industry (Total_99200_WC_10x10)"});
    FitRule wrap;
    wrap.nWrap = 2;
    wrap.nMinWrap = 12;
    TableFit fit;
    fit.nWidth = 40;
    EXPECT_EQ(table.str("  ", fit, wrap), "  Name    Total  Values by accident year\n"
                                          "  EP    2905415  177104 201118 246010\n"
                                          "                 286019 340183 418755\n"
                                          "  Industry (Total_99200_WC_10x10)\n");
    EXPECT_FALSE(fit.bShortened || fit.bSplit);
    EXPECT_EQ(fit.note("x"), "");
    fit.bSplit = true;
    EXPECT_EQ(fit.note("piped, the lines are whole"),
              "(fitted to 40 columns: tables in blocks of columns; piped, the lines are whole)\n");
}

TEST(ExportFormats, FieldsAndNumbers) {
    struct Case {
        const char* szIn;
        const char* szCsv;
        const char* szJson;
    };
    const Case cases[] = {
        // text                    CSV field                     JSON string
        {"PL(C)", "PL(C)", "\"PL(C)\""},
        {"Acme, Inc", "\"Acme, Inc\"", "\"Acme, Inc\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
        {"60<LR<=65\\62.50", "60<LR<=65\\62.50", "\"60<LR<=65\\\\62.50\""},
        {"two\nlines", "\"two\nlines\"", "\"two\\nlines\""},
        {" padded", "\" padded\"", "\" padded\""},
        {"", "", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csvField(c.szIn), c.szCsv) << c.szIn;
        EXPECT_EQ(jsonString(c.szIn), c.szJson) << c.szIn;
    }
    // Texts that a spreadsheet would run as a formula, in a CSV and a TSV field;
    // numbers, with a sign too, stay numbers.
    const char* const aFormulas[][3] = {
        // text               CSV field             TSV field
        {"=1+2", "'=1+2", "'=1+2"},
        {"+A1", "'+A1", "'+A1"},
        {"-2+3", "'-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1", "' =1"},
        {"=a,b", "\"'=a,b\"", "'=a,b"},
        {"-12.5", "-12.5", "-12.5"},
        {"+3", "+3", "+3"},
        {"a\tb\nc", "\"a\tb\nc\"", "a b c"},
    };
    for (const auto& c : aFormulas) {
        EXPECT_EQ(csvField(c[0]), c[1]) << c[0];
        EXPECT_EQ(tsvField(c[0]), c[2]) << c[0];
    }
    EXPECT_EQ(formatNumber(72450.0), "72450");
    EXPECT_EQ(formatNumber(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(formatNumber(-2.5), "-2.5");
    EXPECT_EQ(std::stod(formatNumber(1.0 / 3.0)), 1.0 / 3.0);
}

//! A clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point t{};
    ConsoleAborter::Clock fn() {
        return [this] { return t; };
    }
};

std::string readAll(std::FILE* pFile) {
    std::fflush(pFile);
    std::rewind(pFile);
    std::string str;
    char sz[4096];
    std::size_t n;
    while ((n = std::fread(sz, 1, sizeof sz, pFile)) > 0)
        str.append(sz, n);
    return str;
}

//! The importer's progress reports, as its reportProgress makes them.
struct Reporter {
    ConsoleAborter& aborter;
    void first(int nPercent, const wchar_t* szText) {
        aborter.ReportProgress1(nPercent);
        aborter.ChangeText1(szText);
        aborter.CheckForUserAbort();
    }
    void second(int nPercent, const wchar_t* szText) {
        aborter.ReportProgress2(nPercent);
        aborter.ChangeText2(szText);
        aborter.CheckForUserAbort();
    }
};

TEST(ConsoleAborter, PlainLinesOfOneBarOverAllFilesThenTheRatios) {
    std::FILE* pFile = std::tmpfile();
    ASSERT_TRUE(pFile);
    FakeClock clock;
    {
        // 100, 300 and 100 bytes: the first file is a fifth of the import.
        ConsoleAborter aborter(pFile, ConsoleAborter::Display::Plain, false,
                               {{"a.csv", 100}, {"b.csv", 300}, {"c.csv", 100}}, 80, clock.fn());
        Reporter r{aborter};
        r.first(20, L"A_1_WC_20x10");             // 20% of the first file: 4% of all
        r.first(20, L"A_1_WC_10x10");             // the same block: no line
        r.first(100, L"B_2_WC_20x10");            // the end of the first file: 20%
        r.first(100, L"B_2_WC_10x10");            // the same block, still the first file
        r.first(10, L"C_3_WC_20x10");             // falls back: the second file, (100 + 30) / 500
        r.first(10, L"C_3_WC_10x10");
        r.first(12, L"D_4_WC_20x10");             // 27%: no line
        r.first(12, L"D_4_WC_10x10");
        r.first(100, L"E_5_WC_20x10");            // (100 + 300) / 500
        r.first(100, L"E_5_WC_10x10");
        r.first(100, L"F_6_WC_20x10");            // a block after the end of a file: the third
        r.first(100, L"F_6_WC_10x10");
        r.first(100, L"Importing is completed");
        r.second(0, L"Preparing to calculate relative ratios");
        r.second(40, L"Calculating relative ratios: 10 out of 25");
        r.second(80, L"Calculating relative ratios: 20 out of 25");
        aborter.finish(true);                      // the ratios end at 100%
    }
    EXPECT_EQ(readAll(pFile), "[  4%] file 1 of 3: A_1_WC_20x10\n"
                              "[ 20%] file 1 of 3: B_2_WC_20x10\n"
                              "[ 26%] file 2 of 3: C_3_WC_20x10\n"
                              "[ 80%] file 2 of 3: E_5_WC_20x10\n"
                              "[100%] file 3 of 3: F_6_WC_20x10\n"
                              "[100%] Importing is completed\n"
                              "  [  0%] Preparing to calculate relative ratios\n"
                              "  [ 40%] Calculating relative ratios: 10 out of 25\n"
                              "  [ 80%] Calculating relative ratios: 20 out of 25\n"
                              "  [100%] Relative ratios calculated\n");
    std::fclose(pFile);
}

TEST(ConsoleAborter, AStoppedImportLeavesTheBarWhereItWas) {
    std::FILE* pFile = std::tmpfile();
    FakeClock clock;
    {
        ConsoleAborter aborter(pFile, ConsoleAborter::Display::Plain, false, {{"a.csv", 100}, {"b.csv", 100}}, 80,
                               clock.fn());
        Reporter r{aborter};
        r.first(50, L"A_1_WC_20x10");
        r.first(30, L"B_2_WC_20x10");
        aborter.finish(false);
    }
    EXPECT_EQ(readAll(pFile), "[ 25%] file 1 of 2: A_1_WC_20x10\n"
                              "[ 65%] file 2 of 2: B_2_WC_20x10\n");
    std::fclose(pFile);
}

TEST(ConsoleAborter, TerminalRedrawsOneBarAndKeepsFinishedSteps) {
    std::FILE* pFile = std::tmpfile();
    ASSERT_TRUE(pFile);
    FakeClock clock;
    ConsoleAborter aborter(pFile, ConsoleAborter::Display::Terminal, true, {}, 60, clock.fn());
    Reporter r{aborter};
    r.first(50, L"Acme Ins Co_12345_HOFO_20x10 and a text too long for the line");
    aborter.noteSaved("Acme Ins Co_12345_HOFO_20x10");
    r.first(100, L"Importing is completed");
    r.second(0, L"Preparing to calculate relative ratios");
    aborter.finish(true);
    const std::string strOut = readAll(pFile);
    EXPECT_EQ(strOut.substr(0, 5 + 29), "\r\033[2K[##########----------]  50%  ");
    // The text is cut so that the line (59 columns) never wraps.
    EXPECT_NE(strOut.find("]  50%  Acme Ins Co_12345_HOFO_20x10 a\r"), std::string::npos) << strOut;
    // A saved group gets a line of its own above the bar, which is drawn again.
    EXPECT_NE(strOut.find("\r\033[2Ksaved Acme Ins Co_12345_HOFO_20x10\n\r\033[2K[##########"), std::string::npos)
        << strOut;
    // Each step ends at 100% on a line of its own.
    EXPECT_NE(strOut.find("\r\033[2K[####################] 100%  Importing is completed\n"), std::string::npos) << strOut;
    const std::string strLast = "\r\033[2K[####################] 100%  No relative ratios to calculat\n";
    EXPECT_EQ(strOut.substr(strOut.size() - strLast.size()), strLast) << strOut;
    std::fclose(pFile);
}

TEST(ConsoleAborter, QuietPrintsNothingAndAbortIsSeenAtTheNextCheck) {
    std::FILE* pFile = std::tmpfile();
    {
        ConsoleAborter aborter(pFile, ConsoleAborter::Display::Quiet, false, {{"a.csv", 10}});
        Reporter r{aborter};
        r.first(10, L"A_20x10");
        aborter.requestAbort();
        EXPECT_FALSE(aborter.IsAborted());
        aborter.CheckForUserAbort();
        EXPECT_TRUE(aborter.IsAborted());
        aborter.noteSaved("A_20x10");
        aborter.finish(false);
    }
    EXPECT_EQ(readAll(pFile), "");
    std::fclose(pFile);
}

TEST(InterruptGuard, FirstCtrlCAsksSecondEnds) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InterruptGuard guard;
        std::raise(SIGINT);
        if (!InterruptGuard::interrupted())
            _exit(3);
        std::raise(SIGINT);
        _exit(4); // not reached: the second one ends the process
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << WEXITSTATUS(nStatus);
    EXPECT_EQ(WTERMSIG(nStatus), SIGINT);
}

std::string describe(const std::function<void()>& fnThrow) {
    try {
        fnThrow();
    } catch (...) {
        return describeCurrentException();
    }
    return "<nothing thrown>";
}

TEST(Failure, EachExceptionOfThePluginGetsItsMessage) {
    EXPECT_EQ(describe([] { throw zksysbase::AssertionException(0, "nCompNameMaxSize > 0", "ambestImporter", 512,
                                                                "$Revision: #1 $", "11.03"); }),
              "the importer failed an internal check: nCompNameMaxSize > 0 (ambestImporter, line 512, version 11.03)");
    EXPECT_EQ(describe([] { throw zksysbase::TorvaException("failed to obtain the temporary directory", "importLog", 7,
                                                            "$Revision: #1 $", "11.03"); }),
              "the importer failed: failed to obtain the temporary directory");
    EXPECT_EQ(describe([] { throw boost::escaped_list_error("unknown escape sequence"); }),
              "the company directory \"General Info.csv\" has a malformed escape: unknown escape sequence");
    EXPECT_EQ(describe([] { throw std::out_of_range("index above upper boundary"); }),
              "the importer failed: index above upper boundary");
}

TEST(InputPaths, FoldersGiveTheirCsvFilesInNameOrder) {
    namespace fs = boost::filesystem;
    const testsupport::TempFolder folder, elsewhere;
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "sub.csv");
    for (const char* szName : {"b.csv", "General Info.csv", "a.CSV", "notes.txt", "c.csv.bak"})
        std::ofstream((dir / szName).string()) << "x\n";
    const std::string strOther = elsewhere.write("other.txt", "x\n");
    auto isCsv = [](const std::string& strExt) { return strExt == "csv" || strExt == "CSV"; };
    // A file given by name is kept whatever its extension.
    EXPECT_EQ(expandInputPaths({dir.string(), strOther}, isCsv),
              (std::vector<std::string>{(dir / "General Info.csv").string(), (dir / "a.CSV").string(),
                                        (dir / "b.csv").string(), strOther}));
    try {
        expandInputPaths({(dir / "missing").string()}, isCsv);
        ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), "no such file or folder: " + (dir / "missing").string());
    }
    try {
        expandInputPaths({(dir / "sub.csv").string()}, isCsv);
        ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), "the folder " + (dir / "sub.csv").string() + " holds no .csv file");
    }
}

TEST(InputPaths, DataFilesThatCannotBeOpenedAndTheDirectoryPath) {
    namespace fs = boost::filesystem;
    const testsupport::TempFolder folder;
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "folder.csv");
    std::ofstream((dir / "a.csv").string()) << "x\n";
    const std::string strA = (dir / "a.csv").string(), strFolder = (dir / "folder.csv").string(),
                      strPipe = (dir / "pipe.csv").string(), strMissing = (dir / "missing.csv").string(),
                      strLookup = (dir / "Line Lookup.CSV").string(), strInfo = (dir / "general info.csv").string();
    ASSERT_EQ(::mkfifo(strPipe.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(strLookup.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(strInfo.c_str(), 0644), 0);
    const std::locale loc = std::locale::classic();
    struct Case {
        std::vector<std::string> vecFiles;
        std::string strExpected;
    };
    // files | the first that cannot be opened
    const std::vector<Case> vecCases = {
        {{strA}, ""},
        {{strA, strFolder, strPipe}, strFolder},
        {{strPipe, strMissing}, strPipe},
        {{strA, strMissing}, strMissing},
        // The company directory and the line lookup, in any case, are passed over.
        {{strLookup, strInfo, strA}, ""},
    };
    for (const Case& c : vecCases)
        EXPECT_EQ(firstUnopenableDataFile(c.vecFiles, loc), c.strExpected) << c.vecFiles.size();

    EXPECT_EQ(companyDirectoryOf("set/a b.csv"), "set/General Info.csv");
    EXPECT_EQ(companyDirectoryOf("a.csv"), "General Info.csv");
    EXPECT_EQ(companyDirectoryOf("/x/a.csv"), "/x/General Info.csv");
}

} // namespace
