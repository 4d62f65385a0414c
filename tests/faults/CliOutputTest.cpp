// What tgimport writes: only where it is asked to (never through a link, an
// existing report only with --force), whole or not at all under a file-size
// limit, and in forms that are safe to open: CSV and workbook texts that a
// spreadsheet cannot run as formulas, valid workbook XML, and names whose
// control characters reach no terminal.
#include "tests/support/Tgimport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace clitest {
namespace {

const std::string kDataHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";

std::string Block(const std::string& strCompany) {
    const std::string strKey = strCompany + ",4,";
    return strKey + "2012,,3,1000\n" + strKey + "2013,,3,1000\n" + strKey + "2012,2012,38,100\n" + strKey +
           "2012,2013,38,-300\n" + strKey + "2013,2013,38,200\n";
}

class CliOutputTest : public ::testing::Test {
protected:
    //! A document of companies 100, with the name \p strName, and 99200.
    void importSet(const std::string& strName) {
        const fs::path set = m_scratch.path() / "set";
        fs::create_directories(set);
        WriteAll(set / "General Info.csv",
                 "\"Company Number\",\"Company Name\",\"State\"\n100,\"" + strName + "\",\"NY\"\n99200,\"Total\",\"\"\n");
        WriteAll(set / "Out P 20131231.csv", kDataHeader + Block("100") + Block("99200"));
        const Outcome outcome = RunTgimport(m_scratch.path(), {"import", set.string(), "--db", "doc.tgdb"});
        ASSERT_EQ(0, outcome.nStatus) << outcome.strErr;
    }
    Outcome run(std::vector<std::string> vecArgs, ChildSetup setup = ChildSetup()) {
        vecArgs.push_back("--db");
        vecArgs.push_back("doc.tgdb");
        return RunTgimport(m_scratch.path(), vecArgs, {}, std::move(setup));
    }
    fs::path at(const std::string& strName) const { return m_scratch.path() / strName; }

    Scratch m_scratch;
};

// report --out: an existing file only with --force; a link, never (the
// target it names stays as it was); a link planted where an earlier version
// wrote its part file is not followed either.
TEST_F(CliOutputTest, ReportWritesOnlyTheFileAskedFor) {
    importSet("Alpha Insurance");
    const std::string strGroup = "Alpha Ins_100_WC_10x10";
    WriteAll(at("other"), "another user's file\n");
    fs::create_symlink(at("other"), at("planted.html.part"));
    ASSERT_EQ(0, run({"report", strGroup, "--out", "planted.html"}).nStatus);
    EXPECT_EQ("another user's file\n", ReadAll(at("other")));

    WriteAll(at("old.html"), "old\n");
    fs::create_symlink(at("other"), at("link.html"));
    struct Case {
        const char* szOut;
        bool bForce;
        int nStatus;
        std::string strMessage;
    };
    // --out, --force | status, message
    const Case aCases[] = {
        {"old.html", false, 1, "tgimport: the file old.html exists; add --force to replace it"},
        {"old.html", true, 0, ""},
        {"link.html", true, 1,
         "tgimport: link.html is a symbolic link; tgimport does not write through it (give the path of the file "
         "itself)"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.szOut) + (c.bForce ? " --force" : ""));
        const std::string strBefore = ReadAll(at(c.szOut));
        std::vector<std::string> vecArgs = {"report", strGroup, "--out", c.szOut};
        if (c.bForce)
            vecArgs.push_back("--force");
        const Outcome outcome = run(vecArgs);
        EXPECT_EQ(c.nStatus, outcome.nStatus) << outcome.strErr;
        EXPECT_EQ(c.strMessage.empty() ? std::vector<std::string>() : std::vector<std::string>{c.strMessage},
                  MessageLines(outcome.strErr));
        if (c.nStatus == 0) {
            EXPECT_EQ(0u, ReadAll(at(c.szOut)).find("<!DOCTYPE html>"));
        } else {
            EXPECT_EQ(strBefore, ReadAll(at(c.szOut)));
        }
    }
    EXPECT_TRUE(fs::is_symlink(at("link.html")));
    EXPECT_EQ("another user's file\n", ReadAll(at("other")));
    // The report has the mode a new file gets (0666 less the umask), not mkstemp's 0600.
    struct stat info;
    ASSERT_EQ(0, ::stat(at("old.html").c_str(), &info));
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    EXPECT_EQ(0666u & ~nMask, info.st_mode & 0777u);
}

// export --out LINK: through a link to a folder of the user's own (the link
// stays a link), refused for a link to another user's folder.
TEST_F(CliOutputTest, ExportWritesThroughALinkOnlyToAFolderOfTheUsers) {
    importSet("Alpha Insurance");
    fs::create_directories(at("mine"));
    fs::create_symlink(at("mine"), at("to-mine"));
    const Outcome mine = run({"export", "--out", "to-mine"});
    EXPECT_EQ(0, mine.nStatus) << mine.strErr;
    EXPECT_TRUE(fs::is_symlink(at("to-mine")));
    EXPECT_TRUE(fs::exists(at("mine") / "triangles.csv"));
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's folder needs root";
    fs::create_directories(at("theirs"));
    ASSERT_EQ(0, ::chown(at("theirs").c_str(), 65534, 65534));
    fs::create_symlink(at("theirs"), at("to-theirs"));
    const Outcome theirs = run({"export", "--out", "to-theirs"});
    EXPECT_EQ(1, theirs.nStatus);
    EXPECT_EQ(std::vector<std::string>{"tgimport: to-theirs is a link to " + at("theirs").string() +
                                       ", which is not a folder of yours; tgimport writes through a link only to a "
                                       "folder you own"},
              MessageLines(theirs.strErr));
    EXPECT_TRUE(fs::is_empty(at("theirs")));
}

// A company name that a spreadsheet would run ("=1+2", "@SUM(A1)", "-2+3")
// is written with an apostrophe before it in the CSV files (OWASP's form);
// numbers, negative ones too, stay numbers. In the workbook the names are
// string cells, and its XML texts stay valid with ESC and BEL in a name.
TEST_F(CliOutputTest, ExportsCannotRunFormulasAndTheirXmlIsValid) {
    importSet("=1+2\x1b\a");
    ASSERT_EQ(0, run({"export", "--out", "csv"}).nStatus);
    const std::string strTriangles = ReadAll(at("csv") / "triangles.csv");
    EXPECT_NE(std::string::npos, strTriangles.find("\r\n'=1+2\x1b\a_100_WC_10x10,")) << strTriangles.substr(0, 400);
    EXPECT_NE(std::string::npos, strTriangles.find(",-300,1,")) << strTriangles.substr(0, 400);
    EXPECT_EQ(std::string::npos, strTriangles.find("\r\n=")) << strTriangles.substr(0, 400);
    for (const std::string& strText : {std::string("@SUM(A1)"), std::string("-2+3")}) {
        fs::remove_all(at("set"));
        fs::remove(at("doc.tgdb"));
        importSet(strText);
        const Outcome groups = run({"groups", "--format", "csv"});
        EXPECT_NE(std::string::npos, groups.strOut.find(",'" + strText)) << groups.strOut;
    }

    fs::remove_all(at("set"));
    fs::remove(at("doc.tgdb"));
    importSet("Bell\a Esc\x1b Co");
    ASSERT_EQ(0, run({"export", "--out", "xlsx", "--format", "xlsx"}).nStatus);
    // Every XML part of the workbook parses.
    const std::string strCheck = "python3 -c 'import sys, zipfile, xml.dom.minidom as m\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "[m.parseString(z.read(n)) for n in z.namelist() if n.endswith(\".xml\") or n.endswith(\".rels\")]' '" +
                                 (at("xlsx") / "triangles.xlsx").string() + "'";
    EXPECT_EQ(0, std::system(strCheck.c_str()));
}

// groups and show print a name's control characters as visible escapes.
TEST_F(CliOutputTest, NamesReachTheTerminalWithoutTheirControlCharacters) {
    importSet("Esc\x1b[31m Bell\a Bs\b");
    for (const std::vector<std::string>& vecArgs :
         {std::vector<std::string>{"groups"}, std::vector<std::string>{"show", "2"}}) {
        const Outcome outcome = run(vecArgs);
        EXPECT_EQ(0, outcome.nStatus) << outcome.strErr;
        EXPECT_NE(std::string::npos, outcome.strOut.find("Esc\\x1B[31m Bell\\x07 Bs\\x08")) << outcome.strOut;
        EXPECT_EQ(std::string::npos, outcome.strOut.find_first_of("\x1b\a\b")) << outcome.strOut;
    }
}

// Beyond a file-size limit (without SIGXFSZ ignored by the caller, as a
// shell's ulimit -f leaves it) a write fails with "File too large": tgimport
// says so, exits 1 and leaves no staging folder, part file or new document.
TEST_F(CliOutputTest, AFileSizeLimitIsAFailedWriteNotASilentDeath) {
    importSet("Alpha Insurance");
    const auto limit = [] {
        const struct rlimit fileSize = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    };
    const std::vector<std::vector<std::string>> vecRuns = {
        {"export", "--out", "out"}, {"report", "Alpha Ins_100_WC_10x10", "--out", "r.html"}};
    for (const std::vector<std::string>& vecArgs : vecRuns) {
        SCOPED_TRACE(vecArgs.front());
        const Outcome outcome = run(vecArgs, limit);
        EXPECT_EQ(1, outcome.nStatus) << outcome.strErr;
        EXPECT_NE(std::string::npos, outcome.strErr.find("File too large")) << outcome.strErr;
        for (fs::directory_iterator it(m_scratch.path()), end; it != end; ++it)
            EXPECT_NE('.', it->path().filename().string()[0]) << it->path();
        EXPECT_FALSE(fs::exists(at("out")));
        EXPECT_FALSE(fs::exists(at("r.html")));
    }
    const Outcome import = RunTgimport(m_scratch.path(), {"import", at("set").string(), "--db", "new.tgdb"}, {}, limit);
    EXPECT_EQ(1, import.nStatus) << import.strErr;
    EXPECT_NE(std::string::npos, import.strErr.find("File too large")) << import.strErr;
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(at(std::string("new.tgdb") + szSuffix))) << szSuffix;
}

// Every sheet of a workbook keeps a file open while it is written: a soft
// limit of open files below what the sheets need is raised (up to the hard
// limit), and a hard limit below it refuses the export before it writes.
TEST_F(CliOutputTest, AWorkbookNeedsAnOpenFileForEachSheet) {
    // 4 groups: 4 sheets, the index and the variables, 38 files with the spare ones; the export of a
    // soft limit of 12 files fails without the raise.
    importSet("Alpha Insurance");
    struct Case {
        rlim_t nSoft, nHard;
        int nStatus;
    };
    for (const Case& c : {Case{12, 4096, 0}, Case{12, 30, 1}}) {
        SCOPED_TRACE(c.nHard);
        fs::remove_all(at("xlsx"));
        const Outcome outcome = run({"export", "--out", "xlsx", "--format", "xlsx"}, [c] {
            const struct rlimit files = {c.nSoft, c.nHard};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
        EXPECT_EQ(c.nStatus, outcome.nStatus) << outcome.strErr;
        EXPECT_EQ(c.nStatus == 0, fs::exists(at("xlsx") / "triangles.xlsx"));
        if (c.nStatus != 0) {
            EXPECT_EQ("tgimport: a workbook of 4 groups keeps a file open for each sheet while it is written, 38 "
                      "open files in all, and this process may open 30 (ulimit -Hn); select fewer groups or raise "
                      "the limit\n",
                      outcome.strErr);
        }
    }
}

// The same folder given twice is read once: the import succeeds with the
// groups and relative ratios of one reading.
TEST_F(CliOutputTest, AFileGivenTwiceIsReadOnce) {
    importSet("Alpha Insurance");
    const fs::path set = at("set");
    const Outcome twice = RunTgimport(m_scratch.path(), {"import", set.string(), (set / "Out P 20131231.csv").string(),
                                                         set.string() + "/", "--db", "twice.tgdb"});
    EXPECT_EQ(0, twice.nStatus) << twice.strErr;
    EXPECT_EQ(Snapshot(at("doc.tgdb")), Snapshot(at("twice.tgdb")));
}

} // namespace
} // namespace clitest
