// The command table: the command line read against it, the usage errors, the
// help of every command, and end to end the errors that name what is wrong.
#include "tests/tgimport/commands/CliTest.h"
#include "tgimport/CommandTable.h"
#include "tgimport/commands/FileSetRun.h"
#include "tgimport/commands/FilterOptions.h"

namespace clitest {
namespace {

using namespace tgimport;

TEST(CommandLine, ReadsEveryCommandAndOption) {
    const CommandLine cl = parseCommandLine({"import", "a", "--db=x.tgdb", "b", "--update", "--select", "G_1_WC_20x10=New",
                                             "--select", "G_2_WC_10x10", "--skip-variables", "--plugin", "p.so"});
    ASSERT_TRUE(cl.pCommand);
    EXPECT_EQ(cl.pCommand->strName, "import");
    EXPECT_EQ(cl.args.positional(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cl.args.document(), "x.tgdb");
    EXPECT_TRUE(cl.args.flag("--update"));
    EXPECT_TRUE(cl.args.flag("--skip-variables"));
    EXPECT_FALSE(cl.args.flag("--strict"));
    EXPECT_EQ(cl.args.value("--plugin"), "p.so");
    const FileSetRequest request = fileSetRequest(cl.args);
    ASSERT_EQ(request.vecSelections.size(), 2u);
    EXPECT_EQ(request.vecSelections[0].strName, "G_1_WC_20x10");
    EXPECT_EQ(request.vecSelections[0].strTarget, "New");
    EXPECT_EQ(request.vecSelections[1].strTarget, "G_2_WC_10x10");
    EXPECT_EQ(request.strDocument, "x.tgdb");

    const CommandLine show = parseCommandLine({"show", "G", "PL(C)"});
    EXPECT_EQ(show.args.positional(), (std::vector<std::string>{"G", "PL(C)"}));
    EXPECT_EQ(show.args.document(), "triangles.tgdb");
    const CommandLine exp = parseCommandLine({"export", "--format", "json", "--out", "dir"});
    EXPECT_EQ(exp.args.value("--format"), "json");
    EXPECT_EQ(exp.args.value("--out"), "dir");
    EXPECT_TRUE(parseCommandLine({"groups", "--help"}).bHelp);
    EXPECT_EQ(parseCommandLine({"help", "export"}).pCommand->strName, "export");
    EXPECT_EQ(parseCommandLine({"list", "--", "--odd name.csv"}).args.positional(),
              (std::vector<std::string>{"--odd name.csv"}));
    // --plugin before the command is the command's.
    EXPECT_EQ(parseCommandLine({"--plugin=q.so", "list", "a"}).args.value("--plugin"), "q.so");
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
        {{"help", "frobnicate"}, "", "unknown command 'frobnicate'"},
        {{"--plugin"}, "", "option --plugin needs a value"},
        {{"import"}, "import", "import needs at least one file or folder"},
        {{"list", "a", "--db", "x"}, "list", "unknown option '--db' for list"},
        {{"import", "a", "--db"}, "import", "option --db needs a value"},
        {{"groups", "--db="}, "groups", "option --db needs a value"},
        {{"import", "a", "--update=yes"}, "import", "option --update takes no value"},
        {{"import", "a", "--select", "=B"}, "import", "--select needs NAME or NAME=TARGET, not '=B'"},
        {{"show"}, "show", "show needs the name of a group"},
        {{"show", "G", "T", "extra"}, "show", "unexpected argument 'extra'"},
        {{"export"}, "export", "export needs --out DIR"},
        {{"export", "--out", "d", "--format", "xml"}, "export", "--format must be csv, json or xlsx, not 'xml'"},
        {{"groups", "--format", "xlsx"}, "groups", "--format must be table, csv, tsv or json, not 'xlsx'"},
        {{"groups", "--company", "A1"}, "groups", "--company needs a company number, not 'A1'"},
        {{"groups", "--shape", "5x5"}, "groups", "--shape must be 20x10 or 10x10, not '5x5'"},
        // An error before --help is still an error.
        {{"groups", "--bogus", "--help"}, "groups", "unknown option '--bogus' for groups"},
        {{"show", "G", "PL(C)", "--premiums"}, "show", "show takes one of TRIANGLE, --premiums, --exposures and --triangles"},
        {{"show", "G", "--force"}, "show", "unknown option '--force' for show"},
        {{"groups", "-q"}, "groups", "unknown option '-q' for groups"},
        {{"import", "a", "-q", "-v"}, "import", "--quiet and --verbose exclude each other"},
        {{"groups", "--where", "Loss Ratio"}, "groups",
         "--where needs NAME OP VALUE with OP one of =, !=, <, <=, >, >= (as in \"Loss Ratio>90\"), not 'Loss Ratio'"},
        {{"report", "--out", "r.html"}, "report",
         "report --out FILE.html needs a GROUP, --line CODE or a filter (a folder, --out DIR, holds every group)"},
        // The record tables' shared options (--top, --shape, --sort: the column, with or without its '-').
        {{"screen", "--line", "WC", "--top", "0"}, "screen", "--top needs a count above 0, not '0'"},
        {{"lookback", "--line", "WC", "--top", "2x"}, "lookback", "--top needs a count above 0, not '2x'"},
        {{"screen", "--line", "WC", "--shape", "5x5"}, "screen", "--shape must be 10x10 or 20x10, not '5x5'"},
        {{"lookback", "--line", "WC", "--sort", "-Distance"}, "lookback",
         "--sort must be one of id, group, company_number, company_name, method, years_back, cut_year, "
         "cut_last_age, years, expected, actual, ratio, std_error, distance, percentile, band or notes (with '-' "
         "before it for descending order), not '-Distance'"},
        {{"screen", "--line", "WC", "--sort", "z_1"}, "screen",
         "--sort must be a column of the screen's csv or json (such as max_abs_z, z_1_2, held_vs_cl_se, "
         "company_name), with '-' before it for descending order, not 'z_1'"},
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

TEST(CommandLine, FiltersFormatsAndVerbosity) {
    const CommandLine groups = parseCommandLine({"groups", "--company", "86", "--company=655", "--name", "all state",
                                                 "--line", "WC", "--shape", "10x10", "--sort", "-loss_ratio"});
    const GroupFilter filter = groupFilter(groups.args);
    EXPECT_EQ(filter.vecCompanies, (std::vector<std::string>{"86", "655"}));
    EXPECT_EQ(filter.strName, "all state");
    EXPECT_EQ(filter.strLine, "WC");
    EXPECT_EQ(filter.strShape, "10x10");
    EXPECT_EQ(groups.args.value("--sort"), "-loss_ratio");
    EXPECT_EQ(groups.args.value("--format"), "table");
    EXPECT_EQ(parseCommandLine({"export", "--out", "d"}).args.value("--format"), "csv");
    EXPECT_TRUE(parseCommandLine({"export", "--out", "d", "--force", "--format", "xlsx"}).args.flag("--force"));
    // --quiet or --verbose (both together are refused: RefusesWhatItCannotRun).
    struct Case {
        std::vector<std::string> vecArgs;
        Verbosity verbosity;
    };
    const Case cases[] = {
        {{"import", "a"}, Verbosity::Normal},
        {{"import", "a", "-q"}, Verbosity::Quiet},
        {{"import", "a", "--verbose"}, Verbosity::Verbose},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileSetRequest(parseCommandLine(c.vecArgs).args).verbosity, c.verbosity) << c.vecArgs.back();
    EXPECT_TRUE(parseCommandLine({"show", "G", "--premiums"}).args.flag("--premiums"));
    // A known --sort column passes, descending too.
    for (const std::vector<std::string>& vecArgs :
         {std::vector<std::string>{"screen", "--line", "WC", "--sort", "-z_1_2"},
          std::vector<std::string>{"lookback", "--line", "WC", "--sort", "-distance"},
          std::vector<std::string>{"groups", "--sort", "company_name"}})
        EXPECT_EQ(parseCommandLine(vecArgs).args.value("--sort"), vecArgs.back());
    EXPECT_TRUE(parseCommandLine({"-V"}).bVersion);
    EXPECT_TRUE(parseCommandLine({"groups", "--version"}).bVersion);
}

//! Every command of the table: its help begins with its usage and lists each
//! of its options and -V, the overview lists it, and it runs.
TEST(CommandLine, EveryCommandOfTheTableHasItsHelpAndItsRun) {
    ASSERT_FALSE(commandTable().empty());
    const std::string strOverview = helpText("");
    EXPECT_NE(strOverview.find("-V, --version"), std::string::npos);
    for (const Command& command : commandTable()) {
        const std::string strHelp = helpText(command.strName);
        EXPECT_EQ(strHelp.rfind("Usage: tgimport " + command.strName + " ", 0), 0u) << command.strName;
        EXPECT_NE(strHelp.find("  -V, --version    the version of tgimport\n"), std::string::npos) << command.strName;
        for (const Option& option : command.vecOptions)
            EXPECT_NE(strHelp.find(option.strName + (option.isFlag() ? "" : " " + option.strValue)), std::string::npos)
                << command.strName << " " << option.strName;
        EXPECT_NE(strOverview.find("\n  " + command.strSynopsis), std::string::npos) << command.strName;
        EXPECT_TRUE(command.fnRun) << command.strName;
        EXPECT_EQ(findCommand(command.strName), &command);
    }
}

//! The completion reads the table: a line for each command and each of its
//! options, with the kind of value and the choices.
TEST(CommandLine, CompletionTableHasEveryCommandAndOption) {
    const std::string strTable = completionTable();
    for (const Command& command : commandTable()) {
        EXPECT_NE(strTable.find("\ncommand " + command.strName + " "), std::string::npos) << command.strName;
        for (const Option& option : command.vecOptions)
            EXPECT_NE(strTable.find("\noption " + command.strName + " " + option.strName + " "), std::string::npos)
                << command.strName << " " << option.strName;
        EXPECT_NE(strTable.find("\noption " + command.strName + " --help -h flag\n"), std::string::npos);
    }
    for (const char* szLine : {"\ncommand import file file\n", "\ncommand show groups triangles\n",
                               "\ncommand report groups groups\n", "\ncommand lookback groups none\n",
                               "\noption import --quiet -q flag\n",
                               "\noption export --format - choices csv json xlsx", "\noption groups --line - lines\n",
                               "\noption - --plugin - file\n"})
        EXPECT_NE(strTable.find(szLine), std::string::npos) << szLine;
}

TEST(CommandLine, HelpNamesTheDefaultDocument) {
    for (const char* szCommand : {"import", "groups", "show", "export"})
        EXPECT_NE(helpText(szCommand).find("default triangles.tgdb in the current folder"), std::string::npos) << szCommand;
    EXPECT_NE(helpText("").find("list PATH..."), std::string::npos);
}

TEST_F(CliTest, ErrorsNameWhatIsWrong) {
    std::ofstream((m_dir / "notes.tgdb").string()) << "not a document\n";
    const std::string strMissing = (m_dir / "nowhere").string();
    struct Case {
        std::vector<std::string> vecArgs;
        int nStatus;
        std::string strErr;
    };
    const Case cases[] = {
        // arguments                                           status  stderr
        {{"import", strMissing}, 1, "tgimport: no such file or folder: " + strMissing + "\n"},
        {{"import", kSample, "--db", "notes.tgdb"}, 1,
         "tgimport: notes.tgdb is not a tgimport document (not an SQLite database)\n"},
        {{"groups", "--db", "none.tgdb"}, 1, "tgimport: there is no document none.tgdb (import into it first)\n"},
        {{"list", kSample, "--plugin", strMissing}, 1,
         "tgimport: the plug-in " + strMissing + " does not exist (name another with --plugin FILE)\n"},
        {{"list", kSample, "--plugin", TG_ZKHOST_PATH}, 1,
         std::string("tgimport: the plug-in ") + TG_ZKHOST_PATH +
             " does not export GetAMBestCSVImporter (is it an importer plug-in?)\n"},
        {{"import", "--frobnicate"}, 2, "tgimport: unknown option '--frobnicate' for import\nTry 'tgimport import --help'.\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strErr;
        EXPECT_EQ(r.strErr, c.strErr);
    }
    EXPECT_EQ(ReadAll(m_dir / "notes.tgdb"), "not a document\n");
}

} // namespace
} // namespace clitest
