// Interruption of tgimport: killed outright (SIGKILL) at seeded random
// moments, and stopped with Ctrl-C (SIGINT) while it imports and while it
// computes the relative ratios. Afterwards the document opens, passes
// SQLite's integrity check and holds the state before the batch or whole
// groups only, each as a clean import makes it.
#include "tests/support/Tgimport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace interrupttest {
namespace {

using namespace clitest;

const std::string kDirectoryHeader = "\"Company Number\",\"Company Name\",\"State\"\n";
const std::string kDataHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";

bool Contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

//! The variables text \p strVars without the relative ratios.
std::string WithoutRelative(const std::string& strVars) {
    std::string strWithout;
    for (std::size_t nAt = 0, nEnd; nAt < strVars.size(); nAt = nEnd + 1) {
        nEnd = strVars.find(';', nAt);
        const std::string strVar = strVars.substr(nAt, nEnd - nAt + 1);
        if (strVar.compare(0, 9, "Relative ") != 0)
            strWithout += strVar;
    }
    return strWithout;
}

//! A generated set of 40 companies (about 340 groups), a seed document of one
//! other company, and the document a clean import of the set into the seed gives.
class InterruptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pScratch = new Scratch;
        const fs::path& dir = s_pScratch->path();
        ASSERT_EQ(0, std::system(("'" + std::string(TG_GEN_PATH) + "' --out '" + (dir / "set").string() +
                                  "' --companies 40 --files 2 > /dev/null")
                                     .c_str()));
        fs::create_directories(dir / "seed");
        WriteAll(dir / "seed" / "General Info.csv", kDirectoryHeader + "900,\"Seed Insurance\",\"OH\"\n");
        WriteAll(dir / "seed" / "Seed P 20131231.csv",
                 kDataHeader + "900,4,2012,,3,1000\n900,4,2013,,3,1000\n900,4,2012,2012,38,100\n"
                               "900,4,2012,2013,38,300\n900,4,2013,2013,38,200\n");
        ASSERT_EQ(0, RunTgimport(dir, {"import", (dir / "seed").string(), "--db", "seed.tgdb"}).nStatus);
        fs::copy_file(dir / "seed.tgdb", dir / "clean.tgdb");
        const auto tStart = std::chrono::steady_clock::now();
        const Outcome clean = RunTgimport(dir, {"import", (dir / "set").string(), "--db", "clean.tgdb"});
        s_dCleanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        ASSERT_EQ(0, clean.nStatus) << clean.strErr;
        s_mapBefore = GroupMembers(dir / "seed.tgdb");
        s_vecBefore = Snapshot(dir / "seed.tgdb");
        s_mapClean = GroupMembers(dir / "clean.tgdb");
        s_mapCleanVars = GroupVariables(dir / "clean.tgdb");
        ASSERT_GT(s_mapClean.size(), 300u);
    }
    static void TearDownTestSuite() {
        delete s_pScratch;
        s_pScratch = nullptr;
    }

    const fs::path& dir() const { return s_pScratch->path(); }
    //! A fresh copy of the seed document; \return its name in the scratch folder.
    std::string FreshDocument(const std::string& strName) const {
        fs::copy_file(dir() / "seed.tgdb", dir() / strName, fs::copy_option::overwrite_if_exists);
        return strName;
    }
    std::vector<std::string> ImportArgs(const std::string& strDocument) const {
        return {"import", (dir() / "set").string(), "--db", strDocument};
    }
    //! Waits until the error output of \p process contains \p strText (or the
    //! process ends, or 60 s pass); \return whether it appeared.
    static bool WaitFor(const Tgimport& process, const std::string& strText) {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < tEnd) {
            if (Contains(process.err(), strText))
                return true;
            // Ended (and not yet reaped)?
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(process.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid != 0)
                return Contains(process.err(), strText);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    //! Every group of \p mapGroups is whole: as the clean import has it.
    static void ExpectWholeGroups(const std::map<std::string, std::string>& mapGroups) {
        for (const auto& group : mapGroups) {
            const auto it = s_mapClean.find(group.first);
            ASSERT_NE(s_mapClean.end(), it) << group.first;
            EXPECT_EQ(it->second, group.second) << group.first;
        }
    }

    static Scratch* s_pScratch;
    static double s_dCleanSeconds;
    static std::map<std::string, std::string> s_mapBefore;
    static std::vector<std::string> s_vecBefore;
    static std::map<std::string, std::string> s_mapClean;
    static std::map<std::string, std::string> s_mapCleanVars;
};

Scratch* InterruptTest::s_pScratch = nullptr;
double InterruptTest::s_dCleanSeconds = 0.0;
std::map<std::string, std::string> InterruptTest::s_mapBefore;
std::vector<std::string> InterruptTest::s_vecBefore;
std::map<std::string, std::string> InterruptTest::s_mapClean;
std::map<std::string, std::string> InterruptTest::s_mapCleanVars;

// The whole import is one transaction of the document: a kill before its
// commit leaves the document as it was (SQLite rolls the journal back when
// the document is next opened), a kill after it leaves the whole import.
TEST_F(InterruptTest, KilledAtRandomMomentsLeavesTheStateBeforeOrAfter) {
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> moment(0.0, s_dCleanSeconds * 1.1);
    int nBefore = 0;
    int nAfter = 0;
    for (int nRun = 0; nRun < 30; ++nRun) {
        const double dDelay = moment(random);
        SCOPED_TRACE("run " + std::to_string(nRun) + ", killed after " + std::to_string(dDelay) + " s");
        const std::string strDocument = FreshDocument("killed.tgdb");
        {
            Tgimport process(dir(), ImportArgs(strDocument));
            std::this_thread::sleep_for(std::chrono::duration<double>(dDelay));
            ::kill(process.pid(), SIGKILL);
            const Outcome outcome = process.wait();
            EXPECT_TRUE(outcome.nStatus == 128 + SIGKILL || outcome.nStatus == 0) << outcome.nStatus;
        }
        // The document opens (through the store, as tgimport would) and is sound.
        ASSERT_NO_THROW({ docstore::DocumentStore store((dir() / strDocument).string(), false); });
        EXPECT_EQ("ok", Sql(dir() / strDocument).value("PRAGMA integrity_check"));
        const std::map<std::string, std::string> mapAfter = GroupMembers(dir() / strDocument);
        if (Snapshot(dir() / strDocument) == s_vecBefore) {
            ++nBefore;
        } else {
            ++nAfter;
            EXPECT_EQ(s_mapClean, mapAfter);
            EXPECT_EQ(s_mapCleanVars, GroupVariables(dir() / strDocument));
        }
    }
    std::cerr << "note: " << nBefore << " runs left the state before the import, " << nAfter << " the whole import ("
              << s_dCleanSeconds << " s per clean import)\n";
    EXPECT_GT(nBefore, 0);
}

// Ctrl-C while the groups are built: the importer stops before the next group
// ("Importing aborted"), tgimport keeps the groups built so far, each whole,
// without relative ratios (the pass did not run).
TEST_F(InterruptTest, CtrlCDuringTheImportKeepsWholeGroups) {
    std::mt19937 random(1812);
    std::uniform_real_distribution<double> moment(0.0, s_dCleanSeconds * 0.5);
    int nStopped = 0;
    for (int nRun = 0; nRun < 3; ++nRun) {
        const double dDelay = moment(random);
        SCOPED_TRACE("run " + std::to_string(nRun) + ", Ctrl-C " + std::to_string(dDelay) + " s after the first group");
        const std::string strDocument = FreshDocument("stopped.tgdb");
        Tgimport process(dir(), ImportArgs(strDocument));
        ASSERT_TRUE(WaitFor(process, "%] "));
        std::this_thread::sleep_for(std::chrono::duration<double>(dDelay));
        ::kill(process.pid(), SIGINT);
        const Outcome outcome = process.wait();
        if (outcome.nStatus == 0 || Contains(outcome.strErr, "postprocessing stage"))
            continue; // too late for this part; the relative-ratio test below covers that stage
        ASSERT_EQ(130, outcome.nStatus) << outcome.strErr;
        EXPECT_TRUE(Contains(outcome.strErr, "tgimport: import stopped: Importing aborted\n")) << outcome.strErr;
        ++nStopped;

        EXPECT_EQ("ok", Sql(dir() / strDocument).value("PRAGMA integrity_check"));
        std::map<std::string, std::string> mapAfter = GroupMembers(dir() / strDocument);
        for (const auto& group : s_mapBefore) {
            EXPECT_EQ(group.second, mapAfter[group.first]);
            mapAfter.erase(group.first);
        }
        ExpectWholeGroups(mapAfter);
        EXPECT_LT(mapAfter.size(), s_mapClean.size() - s_mapBefore.size());
        EXPECT_TRUE(Contains(outcome.strErr, "tgimport: " + std::to_string(mapAfter.size()) +
                                                 (mapAfter.size() == 1 ? " group built before that is kept in "
                                                                       : " groups built before that are kept in ") +
                                                 strDocument + "\n"))
            << outcome.strErr;
        const std::map<std::string, std::string> mapVars = GroupVariables(dir() / strDocument);
        for (const auto& group : mapAfter)
            EXPECT_EQ(WithoutRelative(s_mapCleanVars.at(group.first)), mapVars.at(group.first)) << group.first;
    }
    EXPECT_GT(nStopped, 0);
}

// Two Ctrl-C 20 ms apart: the first asks the import to stop and keep the
// groups built so far, the second quits at once. The document is then as it
// was before, or holds whole groups that the stopped import committed; a
// document the import made is never left empty beside its write-ahead log
// (a quit before the commit has ended removes it, and says so).
TEST_F(InterruptTest, ASecondCtrlCLeavesTheStateBeforeOrWholeGroups) {
    int nQuit = 0;
    for (int nRun = 0; nRun < 4; ++nRun) {
        const bool bNew = nRun % 2 == 0;
        SCOPED_TRACE(std::string(bNew ? "a new document" : "an existing document") + ", run " + std::to_string(nRun));
        const std::string strDocument = "quit.tgdb";
        for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(dir() / (strDocument + szSuffix));
        if (!bNew)
            FreshDocument(strDocument);
        Tgimport process(dir(), ImportArgs(strDocument));
        ASSERT_TRUE(WaitFor(process, "%] "));
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * nRun));
        ::kill(process.pid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(process.pid(), SIGINT);
        const Outcome outcome = process.wait();
        if (outcome.nStatus == 0)
            continue; // the import was done before the signals came
        EXPECT_EQ(130, outcome.nStatus) << outcome.strErr;
        ++nQuit;
        const bool bRemoved = Contains(outcome.strErr, "tgimport: quit at once; " + strDocument +
                                                           ", which this import made, is removed\n");
        EXPECT_TRUE(bNew || !bRemoved) << outcome.strErr;
        // A stop before the first group was kept leaves a new document out
        // before the second Ctrl-C comes: nothing is left for that to remove.
        const bool bNeverKept =
            bNew && !bRemoved && Contains(outcome.strErr, "the document " + strDocument + " is unchanged\n");
        EXPECT_EQ(bRemoved || bNeverKept, !fs::exists(dir() / strDocument)) << outcome.strErr;
        if (bRemoved || bNeverKept) {
            for (const char* szSuffix : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(fs::exists(dir() / (strDocument + szSuffix))) << szSuffix;
            continue;
        }
        EXPECT_EQ("ok", Sql(dir() / strDocument).value("PRAGMA integrity_check"));
        std::map<std::string, std::string> mapAfter = GroupMembers(dir() / strDocument);
        if (!bNew) {
            for (const auto& group : s_mapBefore) {
                EXPECT_EQ(group.second, mapAfter[group.first]);
                mapAfter.erase(group.first);
            }
        }
        EXPECT_TRUE(!bNew || !mapAfter.empty()) << "an empty new document is left";
        ExpectWholeGroups(mapAfter);
    }
    EXPECT_GT(nQuit, 0);
}

// Ctrl-C while the relative ratios are computed: the pass stops at its next
// progress report with its own text; every group stays whole, the groups the
// pass reached carry their relative ratios, the others none.
TEST_F(InterruptTest, CtrlCDuringTheRelativeRatiosKeepsEveryGroup) {
    bool bStopped = false;
    // The pass is short; a signal that arrives after it ends gives a complete import: try again.
    for (int nTry = 0; nTry < 5 && !bStopped; ++nTry) {
        const std::string strDocument = FreshDocument("ratios.tgdb");
        Tgimport process(dir(), ImportArgs(strDocument));
        ASSERT_TRUE(WaitFor(process, "Calculating relative ratios: "));
        ::kill(process.pid(), SIGINT);
        const Outcome outcome = process.wait();
        if (outcome.nStatus == 0)
            continue;
        bStopped = true;
        EXPECT_EQ(130, outcome.nStatus) << outcome.strErr;
        EXPECT_TRUE(Contains(outcome.strErr, "tgimport: import stopped:  Importing aborted on postprocessing stage "
                                             "while calculating relative ratios.\n"))
            << outcome.strErr;
        EXPECT_EQ("ok", Sql(dir() / strDocument).value("PRAGMA integrity_check"));
        EXPECT_EQ(s_mapClean, GroupMembers(dir() / strDocument));
        const std::map<std::string, std::string> mapVars = GroupVariables(dir() / strDocument);
        int nWithout = 0;
        for (const auto& group : mapVars) {
            const std::string& strClean = s_mapCleanVars.at(group.first);
            if (group.second != strClean) {
                EXPECT_EQ(WithoutRelative(strClean), group.second) << group.first;
                ++nWithout;
            }
        }
        EXPECT_GT(nWithout, 0);
    }
    EXPECT_TRUE(bStopped) << "no Ctrl-C reached the relative-ratio pass in 5 tries";
}

// Ctrl-C once the importer has finished, while the document is saved: the
// import completes, whole, rather than being ended in its commit.
TEST_F(InterruptTest, CtrlCAfterTheImporterFinishedLetsTheImportComplete) {
    for (int nRun = 0; nRun < 3; ++nRun) {
        SCOPED_TRACE("run " + std::to_string(nRun));
        const std::string strDocument = FreshDocument("finished.tgdb");
        Tgimport process(dir(), ImportArgs(strDocument));
        ASSERT_TRUE(WaitFor(process, "Relative ratios calculated"));
        ::kill(process.pid(), SIGINT);
        const Outcome outcome = process.wait();
        ASSERT_EQ(0, outcome.nStatus) << outcome.strErr;
        EXPECT_EQ(s_mapClean, GroupMembers(dir() / strDocument));
        EXPECT_EQ(s_mapCleanVars, GroupVariables(dir() / strDocument));
    }
}

} // namespace
} // namespace interrupttest
