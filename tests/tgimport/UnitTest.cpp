// tgimport's parts without the plug-in: the command line, the export
// formats, the progress display, the messages for the plug-in's exceptions
// and the expansion of folders.
#include "host/TorvaException.h"
#include "tgimport/CommandLine.h"
#include "tgimport/ConsoleAborter.h"
#include "tgimport/Export.h"
#include "tgimport/Failure.h"
#include "tgimport/InputPaths.h"

#include <boost/filesystem.hpp>
#include <boost/token_functions.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

namespace {

using namespace tgimport;

TEST(CommandLine, ReadsEveryCommandAndOption) {
    const CommandLine cl = parseCommandLine({"import", "a", "--db=x.tgdb", "b", "--update", "--select", "G_1_WC_20x10=New",
                                             "--select", "G_2_WC_10x10", "--skip-variables", "--plugin", "p.so"});
    EXPECT_EQ(cl.strCommand, "import");
    EXPECT_EQ(cl.vecPaths, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cl.strDocument, "x.tgdb");
    EXPECT_TRUE(cl.bUpdate);
    EXPECT_TRUE(cl.bSkipVariables);
    EXPECT_EQ(cl.strPlugin, "p.so");
    ASSERT_EQ(cl.vecSelections.size(), 2u);
    EXPECT_EQ(cl.vecSelections[0].strName, "G_1_WC_20x10");
    EXPECT_EQ(cl.vecSelections[0].strTarget, "New");
    EXPECT_EQ(cl.vecSelections[1].strTarget, "G_2_WC_10x10");

    const CommandLine show = parseCommandLine({"show", "G", "PL(C)"});
    EXPECT_EQ(show.strGroup, "G");
    EXPECT_EQ(show.strTriangle, "PL(C)");
    EXPECT_EQ(show.strDocument, "triangles.tgdb");
    const CommandLine exp = parseCommandLine({"export", "--format", "json", "--out", "dir"});
    EXPECT_EQ(exp.strFormat, "json");
    EXPECT_EQ(exp.strOutDir, "dir");
    EXPECT_TRUE(parseCommandLine({"groups", "--help"}).bHelp);
    EXPECT_EQ(parseCommandLine({"help", "export"}).strCommand, "export");
    EXPECT_EQ(parseCommandLine({"list", "--", "--odd name.csv"}).vecPaths, (std::vector<std::string>{"--odd name.csv"}));
}

TEST(CommandLine, RefusesWhatItCannotRun) {
    struct Case {
        std::vector<std::string> vecArgs;
        const char* szCommand;
        const char* szMessage;
    };
    const Case cases[] = {
        // arguments                              command   message
        {{}, "", "no command given"},
        {{"frobnicate"}, "", "unknown command 'frobnicate'"},
        {{"import"}, "import", "import needs at least one file or folder"},
        {{"list", "a", "--db", "x"}, "list", "unknown option '--db' for list"},
        {{"import", "a", "--db"}, "import", "option --db needs a value"},
        {{"import", "a", "--update=yes"}, "import", "option --update takes no value"},
        {{"import", "a", "--select", "=B"}, "import", "--select needs NAME or NAME=TARGET, not '=B'"},
        {{"show"}, "show", "show needs the name of a group"},
        {{"show", "G", "T", "extra"}, "show", "unexpected argument 'extra'"},
        {{"export"}, "export", "export needs --out DIR"},
        {{"export", "--out", "d", "--format", "xml"}, "export", "--format must be csv or json, not 'xml'"},
    };
    for (const Case& c : cases) {
        try {
            parseCommandLine(c.vecArgs);
            ADD_FAILURE() << "accepted: " << c.szMessage;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.szMessage);
            EXPECT_EQ(e.command(), c.szCommand) << c.szMessage;
        }
    }
}

TEST(CommandLine, HelpNamesTheDefaultDocument) {
    for (const char* szCommand : {"import", "groups", "show", "export"})
        EXPECT_NE(helpText(szCommand).find("default triangles.tgdb in the current folder"), std::string::npos) << szCommand;
    EXPECT_NE(helpText("").find("list PATH..."), std::string::npos);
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

TEST(ConsoleAborter, PlainLinesOnlyWhenThePercentChangesOrASecondPassed) {
    std::FILE* pFile = std::tmpfile();
    ASSERT_TRUE(pFile);
    FakeClock clock;
    {
        ConsoleAborter aborter(pFile, false, 80, clock.fn());
        auto report = [&](int nPercent, const wchar_t* szText) {
            aborter.ReportProgress1(nPercent);
            aborter.ChangeText1(szText);
            aborter.CheckForUserAbort();
            EXPECT_FALSE(aborter.IsAborted());
        };
        report(0, L"A_20x10");                                // first report: printed
        report(0, L"B_20x10");                                // same percent, same second: not
        clock.t += std::chrono::milliseconds(1500);
        report(0, L"C_20x10");                                // a second later: printed
        report(1, L"D_20x10");                                // percent changed: printed
        report(1, L"E_20x10");                                // not
        aborter.ReportProgress2(0);
        aborter.ChangeText2(L"Preparing to calculate relative ratios");
        aborter.CheckForUserAbort();                          // second line: printed, indented
        aborter.finish();                                     // the last text of line 1: printed
    }
    EXPECT_EQ(readAll(pFile), "[  0%] A_20x10\n"
                              "[  0%] C_20x10\n"
                              "[  1%] D_20x10\n"
                              "  [  0%] Preparing to calculate relative ratios\n"
                              "[  1%] E_20x10\n");
    std::fclose(pFile);
}

TEST(ConsoleAborter, TerminalRedrawsBothLinesInPlace) {
    std::FILE* pFile = std::tmpfile();
    ASSERT_TRUE(pFile);
    FakeClock clock;
    ConsoleAborter aborter(pFile, true, 60, clock.fn());
    aborter.ReportProgress1(50);
    aborter.ChangeText1(L"Acme Ins Co_12345_HOFO_20x10 and a text too long for the line");
    aborter.CheckForUserAbort();
    aborter.ReportProgress1(100);
    aborter.CheckForUserAbort();
    aborter.finish();
    const std::string strOut = readAll(pFile);
    EXPECT_EQ(strOut.substr(0, 4 + 29), "\033[2K[##########----------]  50%  ");
    EXPECT_NE(strOut.find("\r\033[1A\033[2K[####################] 100%  "), std::string::npos);
    // The text is cut so that the line (59 columns) never wraps.
    EXPECT_NE(strOut.find("Acme Ins Co_12345_HOFO_20x10 a\n"), std::string::npos);
    std::fclose(pFile);
}

TEST(ConsoleAborter, AbortIsSeenAtTheNextCheck) {
    std::FILE* pFile = std::tmpfile();
    ConsoleAborter aborter(pFile, false);
    aborter.requestAbort();
    EXPECT_FALSE(aborter.IsAborted());
    aborter.CheckForUserAbort();
    EXPECT_TRUE(aborter.IsAborted());
    aborter.finish();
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
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("paths-%%%%-%%%%");
    fs::create_directories(dir / "sub.csv");
    for (const char* szName : {"b.csv", "General Info.csv", "a.CSV", "notes.txt", "c.csv.bak"})
        std::ofstream((dir / szName).string()) << "x\n";
    const std::string strOther = dir.string() + "-other.txt";
    std::ofstream(strOther) << "x\n";
    auto isCsv = [](const std::string& strExt) { return strExt == "csv" || strExt == "CSV"; };
    // A file given by name is kept whatever its extension.
    EXPECT_EQ(expandInputPaths({dir.string(), strOther}, isCsv),
              (std::vector<std::string>{(dir / "General Info.csv").string(), (dir / "a.CSV").string(),
                                        (dir / "b.csv").string(), strOther}));
    fs::remove(strOther);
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
    fs::remove_all(dir);
}

TEST(InputPaths, DataFilesThatCannotBeOpenedAndTheDirectoryPath) {
    namespace fs = boost::filesystem;
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("open-%%%%-%%%%");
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
    fs::remove_all(dir);

    EXPECT_EQ(companyDirectoryOf("set/a b.csv"), "set/General Info.csv");
    EXPECT_EQ(companyDirectoryOf("a.csv"), "General Info.csv");
    EXPECT_EQ(companyDirectoryOf("/x/a.csv"), "/x/General Info.csv");
}

} // namespace
