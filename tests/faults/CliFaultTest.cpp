// Faults of the platform: a temporary folder that is missing or unusable, a
// log file that cannot be created, a disk that fills while the document is
// written. Through the plug-in on a stand-in document, and through tgimport.
#include "tests/support/Tgimport.h"
#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace faulttest {
namespace {

using namespace plugintest;
using namespace clitest;

const std::string kDirectoryHeader = "\"Company Number\",\"Company Name\",\"State\"\n";
const std::string kDataHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";

std::string Block(const std::string& strCompany) {
    const std::string strKey = strCompany + ",4,";
    return strKey + "2012,,3,1000\n" + strKey + "2013,,3,1000\n" + strKey + "2012,2012,38,100\n" + strKey +
           "2012,2013,38,300\n" + strKey + "2013,2013,38,200\n";
}

//! A set of one company's block in \p dir; \return the data file.
fs::path WriteSet(const fs::path& dir, const std::string& strCompany) {
    fs::create_directories(dir);
    WriteAll(dir / "General Info.csv", kDirectoryHeader + strCompany + ",\"Company " + strCompany + "\",\"OH\"\n");
    WriteAll(dir / "Small P 20131231.csv", kDataHeader + Block(strCompany));
    return dir / "Small P 20131231.csv";
}

class PlatformFaultTest : public ::testing::Test {
protected:
    Scratch m_scratch;
    FaultPlanReset m_faults;
};

// TMPDIR as root cannot be made unwritable by permissions; these settings
// fail for every user: a name that is taken by a folder, no folder at all,
// a path below a regular file, a regular file.
TEST_F(PlatformFaultTest, TemporaryFolderAndLogFile) {
    const fs::path set = m_scratch.path() / "set";
    const fs::path data = WriteSet(set, "900");
    const fs::path taken = m_scratch.path() / "taken";
    fs::create_directories(taken / ("Small P 20131231 imported on " + TodayDigits() + ".txt"));
    WriteAll(m_scratch.path() / "plain", "a file\n");
    struct Case {
        std::string strTmpDir;
        std::string strMessage;   // importBatch's message
        std::string strException; // or what it raises
        std::vector<std::string> vecLines;
    };
    // The refusal names the folder and says what is wrong with it.
    const std::string strRaised = "failed to obtain the temporary directory: ";
    const auto raised = [&](const fs::path& tmpdir, const std::string& strWhy) {
        return Case{tmpdir.string(), "", strRaised + tmpdir.string() + strWhy,
                    {"tgimport: the importer failed: " + strRaised + tmpdir.string() + strWhy,
                     "tgimport: the document doc.tgdb is unchanged"}};
    };
    // TMPDIR | message, raised | tgimport's lines
    const std::vector<Case> vecCases = {
        {taken.string(), "Failed to create a log file", "", {"tgimport: import failed: Failed to create a log file", "tgimport: the document doc.tgdb is unchanged"}},
        raised(m_scratch.path() / "none", " (TMPDIR): No such file or directory"),
        raised(m_scratch.path() / "plain" / "below", " (TMPDIR): Not a directory"),
        raised(m_scratch.path() / "plain", " (TMPDIR) is not a folder"),
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.strTmpDir);
        // Through the plug-in: no log, no bracket left open, no group.
        {
            ScopedEnv tmpdir("TMPDIR", c.strTmpDir.c_str());
            standin::ManagerSmPtr pManager = standin::MakeManager();
            std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
            BatchResult result;
            std::string strException;
            try {
                result = RunBatch(*pImporter, {data.string()});
            } catch (const std::exception& e) {
                strException = e.what();
            }
            EXPECT_EQ(c.strException, strException);
            EXPECT_FALSE(result.bResult);
            EXPECT_EQ(c.strMessage, Narrow(result.strMessage));
            EXPECT_TRUE(pImporter->getLogFile().empty());
            EXPECT_FALSE(pManager->InBatchUpdate());
            EXPECT_TRUE(pManager->Groups().empty());
            // The same importer, given a usable folder again, imports.
            ScopedEnv usable("TMPDIR", m_scratch.path().c_str());
            const BatchResult next = RunBatch(*pImporter, {data.string()});
            EXPECT_TRUE(next.bResult) << Narrow(next.strMessage);
            EXPECT_EQ(2u, pManager->Groups().size());
        }
        // Through tgimport: one clear message, the document as it was.
        fs::remove(m_scratch.path() / "doc.tgdb");
        ASSERT_EQ(0, RunTgimport(m_scratch.path(), {"import", (m_scratch.path() / "set").string(), "--db", "doc.tgdb"}).nStatus);
        const std::vector<std::string> vecBefore = Snapshot(m_scratch.path() / "doc.tgdb");
        const fs::path other = m_scratch.path() / "other";
        WriteSet(other, "901");
        const Outcome outcome =
            RunTgimport(m_scratch.path(), {"import", other.string(), "--db", "doc.tgdb"}, {{"TMPDIR", c.strTmpDir}});
        EXPECT_EQ(1, outcome.nStatus);
        EXPECT_EQ(c.vecLines, MessageLines(outcome.strErr)) << outcome.strErr;
        EXPECT_EQ(vecBefore, Snapshot(m_scratch.path() / "doc.tgdb"));
    }
}

//! A small file system mounted for the life of the object (as root); mounted()
//! tells whether the system allowed it.
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& dir, const char* szSize) : m_dir(dir) {
        fs::create_directories(dir);
        m_bMounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + szSize).c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (m_bMounted)
            ::umount2(m_dir.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_bMounted; }

private:
    fs::path m_dir;
    bool m_bMounted = false;
};

// A batch that passed rows over, on a temporary folder with room for both
// files, for the log alone, or for neither: the counts come from the run
// whatever was written, the plug-in says which file it could not write whole
// and the system's reason, and an account that failed is not left behind.
TEST_F(PlatformFaultTest, AccountAndLogThatCannotBeWrittenWholeAreKnown) {
    SmallFileSystem small(m_scratch.path() / "small", "64k");
    if (!small.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    // 2,000 short rows: an account of about 200 KB beside a log of a few lines.
    const fs::path data = WriteSet(m_scratch.path() / "set", "900");
    std::string strShortRows;
    for (int n = 0; n < 2000; ++n)
        strShortRows += "900,4,2012\n";
    WriteAll(data, kDataHeader + Block("900") + strShortRows);

    struct Case {
        const char* szName;
        fs::path tmpdir;
        bool bFill; // fill the folder's file system first
        int nLogError;
        int nAccountError;
    };
    // case, TMPDIR, filled | errors of the log and the account
    const Case aCases[] = {
        {"room for both", m_scratch.path(), false, 0, 0},
        {"room for the log alone", m_scratch.path() / "small", false, 0, ENOSPC},
        {"room for neither", m_scratch.path() / "small", true, ENOSPC, ENOSPC},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        if (c.bFill) {
            // Every page taken: the log of the case before goes first, or
            // emptying it would make room.
            for (const fs::directory_entry& entry : fs::directory_iterator(c.tmpdir))
                fs::remove_all(entry.path());
            std::ofstream filler((c.tmpdir / "filler").string(), std::ios_base::binary);
            const std::string strChunk(4096, 'x');
            while (filler.write(strChunk.data(), static_cast<std::streamsize>(strChunk.size())) && filler.flush()) {
            }
        }
        ScopedEnv tmpdir("TMPDIR", c.tmpdir.c_str());
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        const BatchResult result = RunBatch(*pImporter, {data.string()});
        EXPECT_TRUE(result.bResult) << Narrow(result.strMessage);
        const ambest::BatchAccount account = PluginBatchAccount(*pImporter);
        EXPECT_EQ(2000, account.anCount[static_cast<std::size_t>(ambest::UnusedReason::ShortRow)]);
        EXPECT_EQ(c.nLogError, account.nLogError) << std::strerror(account.nLogError);
        EXPECT_EQ(c.nAccountError, account.nAccountError) << std::strerror(account.nAccountError);
        const std::string strLog = Narrow(pImporter->getLogFile());
        EXPECT_EQ(c.nAccountError == 0, fs::exists(ambest::accountPathOf(strLog)));
    }
}

// check and import --strict on a temporary folder with no room for the
// account (2,000 short rows), or with no room at all: the counts come from
// the run, the message says what could not be written, check fails and a
// strict import writes nothing; a plain import warns and keeps its groups.
TEST_F(PlatformFaultTest, CheckAndStrictImportFailWhenTheAccountOrLogIsNotWhole) {
    const fs::path smallDir = m_scratch.path() / "small";
    SmallFileSystem small(smallDir, "64k");
    if (!small.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    const fs::path broken = WriteSet(m_scratch.path() / "broken", "900");
    std::string strShortRows;
    for (int n = 0; n < 2000; ++n)
        strShortRows += "900,4,2012\n";
    WriteAll(broken, kDataHeader + Block("900") + strShortRows);
    WriteSet(m_scratch.path() / "clean", "901");
    const std::string strLog = (smallDir / ("Small P 20131231 imported on " + TodayDigits() + ".txt")).string();
    const std::string strAccount = ambest::accountPathOf(strLog);
    const std::string strNoAccount = "tgimport: the account of unused rows " + strAccount +
                                     " could not be written whole: No space left on device (the counts above are "
                                     "the import's own)";
    const std::string strNoLog = "tgimport: the log " + strLog + " could not be written whole: No space left on device";

    struct Case {
        const char* szName;
        std::vector<std::string> vecArgs;
        bool bFull; // no room at all, not even for the log
        int nStatus;
        std::vector<std::string> vecLines; // the lines "tgimport: ..."
        bool bDocument;                    // doc.tgdb made
    };
    const std::string strSet = (m_scratch.path() / "broken").string();
    const std::string strClean = (m_scratch.path() / "clean").string();
    // case, arguments, full | status, messages, a document
    const std::vector<Case> vecCases = {
        {"check, no room for the account", {"check", strSet}, false, 1,
         {"tgimport: these files hold broken input (see the account)", strNoAccount}, false},
        {"check, no room at all", {"check", strClean}, true, 1, {strNoLog}, false},
        {"strict import, no room for the account", {"import", strSet, "--db", "doc.tgdb", "--strict"}, false, 1,
         {strNoAccount,
          "tgimport: --strict: these files hold broken input (see the account); nothing was written to doc.tgdb"},
         false},
        {"strict import of a clean set, no room at all", {"import", strClean, "--db", "doc.tgdb", "--strict"}, true, 1,
         {strNoLog, "tgimport: --strict: the import's account is not whole; nothing was written to doc.tgdb"}, false},
        {"import, no room at all", {"import", strClean, "--db", "doc.tgdb"}, true, 0, {"tgimport: warning: " + strNoLog.substr(10)},
         true},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        for (const fs::directory_entry& entry : fs::directory_iterator(smallDir))
            fs::remove_all(entry.path());
        if (c.bFull) {
            std::ofstream filler((smallDir / "filler").string(), std::ios_base::binary);
            const std::string strChunk(4096, 'x');
            while (filler.write(strChunk.data(), static_cast<std::streamsize>(strChunk.size())) && filler.flush()) {
            }
        }
        fs::remove(m_scratch.path() / "doc.tgdb");
        const Outcome outcome = RunTgimport(m_scratch.path(), c.vecArgs, {{"TMPDIR", smallDir.string()}});
        EXPECT_EQ(c.nStatus, outcome.nStatus) << outcome.strErr;
        EXPECT_EQ(c.vecLines, MessageLines(outcome.strErr)) << outcome.strErr;
        EXPECT_EQ(std::string::npos, outcome.strOut.find("Unused rows: ")) << outcome.strOut;
        // The counts of the run, whatever was written.
        EXPECT_EQ(c.vecArgs[1] == strSet, outcome.strOut.find("Broken input: 2000 rows short-row") != std::string::npos)
            << outcome.strOut;
        EXPECT_EQ(c.bDocument, fs::exists(m_scratch.path() / "doc.tgdb"));
    }
}

// The disk fills while the import writes the document (an import of some 340
// groups writes about 9 MB): tgimport says so, exits 1 and the document holds
// what it held before, with no journal left behind.
TEST_F(PlatformFaultTest, DiskFullWhileTheDocumentIsWritten) {
    const fs::path big = m_scratch.path() / "big";
    ASSERT_EQ(0, std::system(("'" + std::string(TG_GEN_PATH) + "' --out '" + big.string() +
                              "' --companies 40 --files 2 > /dev/null")
                                 .c_str()));
    WriteSet(m_scratch.path() / "seed", "900");
    SmallFileSystem small(m_scratch.path() / "small", "2m");

    struct Case {
        const char* szName;
        std::string strDocument; // relative to the scratch folder
        rlim_t nFileLimit;       // RLIMIT_FSIZE of tgimport, 0 for none
    };
    // case, document, file-size limit
    std::vector<Case> vecCases = {{"file size limit of 1 MB", "doc.tgdb", 1u << 20}};
    if (small.mounted())
        vecCases.push_back({"file system of 2 MB", "small/doc.tgdb", 0});
    else
        std::cerr << "note: tmpfs cannot be mounted here; only the file-size limit is tried\n";
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        const fs::path doc = m_scratch.path() / c.strDocument;
        ASSERT_EQ(0, RunTgimport(m_scratch.path(), {"import", (m_scratch.path() / "seed").string(), "--db", c.strDocument})
                         .nStatus);
        const std::vector<std::string> vecBefore = Snapshot(doc);
        const rlim_t nLimit = c.nFileLimit;
        const Outcome outcome = RunTgimport(m_scratch.path(), {"import", big.string(), "--db", c.strDocument}, {}, [nLimit] {
            if (nLimit) {
                ::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit = {nLimit, nLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        EXPECT_EQ(1, outcome.nStatus) << outcome.strOut << outcome.strErr;
        const std::vector<std::string> vecLines = MessageLines(outcome.strErr);
        ASSERT_FALSE(vecLines.empty()) << outcome.strErr;
        // SQLite names a short write "database or disk is full", a refused one "disk I/O error".
        const std::string strPrefix = "tgimport: the document " + c.strDocument + ": ";
        EXPECT_EQ(strPrefix, vecLines[0].substr(0, strPrefix.size())) << vecLines[0];
        EXPECT_TRUE(vecLines[0].find("database or disk is full") != std::string::npos ||
                    vecLines[0].find("disk I/O error") != std::string::npos)
            << vecLines[0];
        EXPECT_EQ(vecBefore, Snapshot(doc));
        EXPECT_EQ("ok", Sql(doc).value("PRAGMA integrity_check"));
        EXPECT_FALSE(fs::exists(doc.string() + "-journal"));
    }
}

// A new document that cannot be written (tgimport's file size limit) is not
// left behind, whether making it or saving the import into it fails, and the
// message gives the system's reason. A file that was there before the import
// (here an empty one) stays.
TEST_F(PlatformFaultTest, ANewDocumentThatCannotBeWrittenIsNotLeftBehind) {
    const fs::path big = m_scratch.path() / "big";
    ASSERT_EQ(0, std::system(("'" + std::string(TG_GEN_PATH) + "' --out '" + big.string() +
                              "' --companies 40 --files 2 > /dev/null")
                                 .c_str()));
    struct Case {
        const char* szName;
        rlim_t nFileLimit;
        bool bFileBefore; // an empty file at the path before the import
        std::string strFirstLine;
    };
    const std::string strLimit = ": disk I/O error (File too large)";
    // case, file-size limit, a file before | the first message
    const std::vector<Case> vecCases = {
        {"making it", 10u << 10, false, "tgimport: the document new.tgdb: making it" + strLimit},
        {"saving the import", 1u << 20, false, "tgimport: the document new.tgdb: saving the changes" + strLimit},
        {"an empty file there before", 10u << 10, true, "tgimport: the document new.tgdb: making it" + strLimit},
    };
    const fs::path doc = m_scratch.path() / "new.tgdb";
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        if (c.bFileBefore)
            WriteAll(doc, "");
        const rlim_t nLimit = c.nFileLimit;
        const Outcome outcome = RunTgimport(m_scratch.path(), {"import", big.string(), "--db", "new.tgdb"}, {}, [nLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {nLimit, nLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(1, outcome.nStatus) << outcome.strErr;
        const std::vector<std::string> vecLines = MessageLines(outcome.strErr);
        ASSERT_FALSE(vecLines.empty()) << outcome.strErr;
        EXPECT_EQ(c.strFirstLine, vecLines[0]);
        EXPECT_EQ(c.bFileBefore, fs::exists(doc));
        if (c.bFileBefore) {
            EXPECT_EQ("", ReadAll(doc));
        }
        for (const char* szSuffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(doc.string() + szSuffix)) << szSuffix;
        fs::remove(doc);
    }
}

} // namespace
} // namespace faulttest
