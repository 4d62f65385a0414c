// `tgimport import` end to end: the document it writes, updates and refusals,
// selections, imports beside each other, failures that leave the document
// as it was, Ctrl-C and the progress.
#include "tests/tgimport/commands/CliTest.h"
#include "tests/support/OlderLayouts.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace clitest {
namespace {

fs::path generateSet(const fs::path& dir, int nCompanies);

//! A point where a tgimport started with env() stops until release(): "open"
//! (before it opens the document) or "begin:N" (after its N-th write lock),
//! through the library tests/support/HoldPoint.cpp preloaded and a FIFO.
class HoldPoint {
public:
    HoldPoint(const fs::path& dir, const std::string& strAt) : m_fifo(dir / fs::unique_path("hold-%%%%%%")), m_strAt(strAt) {
        EXPECT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    }
    ~HoldPoint() { release(); }
    HoldPoint(const HoldPoint&) = delete;
    HoldPoint& operator=(const HoldPoint&) = delete;
    std::vector<std::pair<std::string, std::string>> env() const {
        // (A sanitized tgimport accepts a library loaded before its runtime only so.)
        const char* szAsan = std::getenv("ASAN_OPTIONS");
        return {{"LD_PRELOAD", TG_HOLD_POINT_PATH},
                {"TG_HOLD_AT", m_strAt},
                {"TG_HOLD_FIFO", m_fifo.string()},
                {"ASAN_OPTIONS", std::string(szAsan ? szAsan : "") + ":verify_asan_link_order=0"}};
    }
    //! Waits until the process \p pid is held (the FIFO has its reader); false
    //! when it ended first or 60 s passed.
    bool waitUntilHeld(pid_t pid) {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < tEnd) {
            m_nFd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_nFd >= 0)
                return true;
            if (::kill(pid, 0) != 0 || ::waitpid(pid, nullptr, WNOHANG) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    //! Lets the held process go on.
    void release() {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = -1;
    }

private:
    fs::path m_fifo;
    std::string m_strAt;
    int m_nFd = -1;
};

//! Waits until the standard error of \p process contains \p strText (30 s at most).
bool waitForError(const Tgimport& process, const std::string& strText) {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!contains(process.err(), strText)) {
        if (std::chrono::steady_clock::now() >= tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

fs::path generateSet(const fs::path& dir, int nCompanies);

TEST_F(CliTest, ImportThenReadTheDocumentBack) {
    // Step 1: the import.
    const Outcome r = run({"import", kSample, "--db", "doc.tgdb"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_TRUE(contains(r.strOut, " triangle groups were created.\n")) << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "\nLog: " + m_dir.string() + "/CAS Schedule1 20131231 imported on ")) << r.strOut;
    {
        Sql doc(m_dir / "doc.tgdb");
        EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(doc.value("SELECT value FROM document_info WHERE key = 'source'"), "20131231");
        // The summary is the first line (no blank line before it).
        const std::string strCreated = r.strOut.substr(0, r.strOut.find(' '));
        EXPECT_EQ(doc.value("SELECT count(*) FROM groups"), strCreated);
        // Every group has its triangles and its variables.
        EXPECT_EQ(doc.value("SELECT count(*) FROM groups g WHERE NOT EXISTS "
                            "(SELECT 1 FROM triangles t WHERE t.group_id = g.id AND t.member IS NOT NULL)"),
                  "0");
        EXPECT_EQ(doc.value("SELECT count(*) FROM groups g WHERE NOT EXISTS (SELECT 1 FROM variables v WHERE v.group_id = g.id)"),
                  "0");
        EXPECT_EQ(doc.value("SELECT value FROM group_variables WHERE group_name = 'Total_99200_WC_10x10' AND "
                            "name = 'Company Name'"),
                  "Industry Aggregate");
        EXPECT_EQ(doc.value("SELECT origins || 'x' || developments || ' from ' || first_year FROM group_triangles "
                            "WHERE group_name = 'Total_99200_WC_10x10' AND triangle = 'PL(C)'"),
                  "10x10 from 2004");
    }

    // Step 2: groups and show. The figure 72450 is the row
    // "99200,4,2004,2004,38,72450" of CAS Schedule2 (paid losses of accident
    // year 2004 at its first evaluation).
    const Outcome groups = run({"groups", "--db", "doc.tgdb"});
    ASSERT_EQ(groups.nStatus, 0) << groups.strErr;
    EXPECT_TRUE(contains(groups.strOut, "Document doc.tgdb: ")) << groups.strOut;
    EXPECT_TRUE(contains(groups.strOut, " groups, data source 20131231, accident years 1994-2013\n"));
    EXPECT_TRUE(contains(groups.strOut, "Total_99200_WC_10x10"));
    const Outcome triangle = run({"show", "Total_99200_WC_10x10", "PL(C)", "--db", "doc.tgdb"});
    ASSERT_EQ(triangle.nStatus, 0) << triangle.strErr;
    EXPECT_TRUE(contains(triangle.strOut, "Total_99200_WC_10x10 / PL(C) (Paid losses, cumulative, multiplier 1000)\n"));
    std::istringstream iss(triangle.strOut);
    std::string strLine;
    std::vector<std::string> vecRows;
    while (std::getline(iss, strLine))
        vecRows.push_back(strLine);
    ASSERT_GE(vecRows.size(), 13u);
    EXPECT_EQ(vecRows[2].substr(0, 13), "Accident year");
    std::istringstream first(vecRows[3]);
    std::string strYear, strCell;
    first >> strYear >> strCell;
    EXPECT_EQ(strYear, "2004");
    EXPECT_EQ(strCell, "72450");
    // 2013 has one development year; the rest of its row is blank.
    std::istringstream last(vecRows[12]);
    std::vector<std::string> vecLast{std::istream_iterator<std::string>(last), {}};
    EXPECT_EQ(vecLast.size(), 2u) << vecRows[12];
    const Outcome group = run({"show", "Total_99200_WC_10x10", "--db", "doc.tgdb"});
    ASSERT_EQ(group.nStatus, 0) << group.strErr;
    EXPECT_TRUE(contains(group.strOut, "Variables ("));
    EXPECT_TRUE(contains(group.strOut, "Company Name             Industry Aggregate\n")) << group.strOut;

    // Step 3: the CSV export.
    const Outcome csv = run({"export", "--db", "doc.tgdb", "--out", "csv"});
    ASSERT_EQ(csv.nStatus, 0) << csv.strErr;
    const std::string strTriangles = ReadAll(m_dir / "csv" / "triangles.csv");
    EXPECT_EQ(strTriangles.substr(0, strTriangles.find('\n') + 1),
              "group,triangle,accident_year,development,evaluation_year,value,flag,company_number,line_of_business,"
              "type,form,multiplier,filled\r\n");
    EXPECT_TRUE(contains(strTriangles,
                         "\r\nTotal_99200_WC_10x10,PL(C),2004,1,2004,72450,1,99200,WC,Paid losses,cumulative,1000,1\r\n"));
    // The 20x10 group's first ten years: no row filled them.
    EXPECT_TRUE(contains(strTriangles,
                         "\r\nTotal_99200_WC_20x10,PL(C),1994,1,1994,0,1,99200,WC,Paid losses,cumulative,1000,0\r\n"));
    EXPECT_TRUE(contains(strTriangles, "\r\nTotal_99200_WC_10x10,PL(C),2013,1,2013,"));
    EXPECT_FALSE(contains(strTriangles, "\r\nTotal_99200_WC_10x10,PL(C),2013,2,"));
    const std::string strVariables = ReadAll(m_dir / "csv" / "variables.csv");
    EXPECT_EQ(strVariables.substr(0, 39), "group,position,name,value,band,number\r\n");
    EXPECT_TRUE(contains(strVariables, "\r\nTotal_99200_WC_10x10,2,Company Name,Industry Aggregate,,\r\n")) << strVariables;
    EXPECT_TRUE(contains(strVariables, "\r\nTotal_99200_WC_10x10,13,Dimensions,10x10,,\r\n"));
    // A banded value: its band and its number in columns of their own.
    EXPECT_TRUE(contains(strVariables, "\r\nTotal_99200_WC_10x10,8,Loss Ratio,75<LR<=80\\76.17,75<LR<=80,76.17\r\n"));
    EXPECT_EQ(ReadAll(m_dir / "csv" / "premiums.csv").substr(0, 32), "group,name,accident_year,value\r\n");
    EXPECT_EQ(ReadAll(m_dir / "csv" / "modelling_sets.csv").substr(0, 55),
              "group,name,triangle,linked_triangle,exposure,premiums\r\n");
    EXPECT_TRUE(contains(ReadAll(m_dir / "csv" / "modelling_sets.csv"),
                         "\r\nTotal_99200_WC_10x10,PL(C)_EP,PL(C),CRE(I),Exp_EP,EP\r\n"));

    // Step 4: the JSON export holds the same cell.
    const Outcome json = run({"export", "--db", "doc.tgdb", "--format", "json", "--out", "json"});
    ASSERT_EQ(json.nStatus, 0) << json.strErr;
    boost::property_tree::ptree tree;
    boost::property_tree::read_json((m_dir / "json" / "document.json").string(), tree);
    EXPECT_EQ(tree.get<int>("format_version"), 1);
    EXPECT_EQ(tree.get<std::string>("source"), "20131231");
    bool bFound = false;
    for (const auto& entry : tree.get_child("groups")) {
        if (entry.second.get<std::string>("name") != "Total_99200_WC_10x10")
            continue;
        for (const auto& tri : entry.second.get_child("triangles")) {
            if (tri.second.get<std::string>("name") != "PL(C)")
                continue;
            const auto& row = tri.second.get_child("rows").front().second;
            EXPECT_EQ(row.get<int>("accident_year"), 2004);
            EXPECT_EQ(row.get_child("values").front().second.get_value<std::string>(), "72450");
            bFound = true;
        }
    }
    EXPECT_TRUE(bFound);
}

TEST_F(CliTest, SecondImportUpdatesOnlyWithUpdate) {
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    std::vector<std::string> vecIDs;
    {
        Sql doc(m_dir / "triangles.tgdb");
        vecIDs = doc.rows("SELECT id || ' ' || name FROM groups ORDER BY id");
    }
    // Without --update the import is refused before anything is read, naming the first group in name order.
    const Outcome refused = run({"import", kSample});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_EQ(refused.strErr, "tgimport: the document triangles.tgdb already holds 44 groups of these files (the first: "
                              "Allstate Ins Co Grp_86_PLOcc_10x10); 'tgimport import --update' overwrites them; "
                              "nothing was written\n");
    EXPECT_EQ(refused.strOut, "");

    const Outcome updated = run({"import", kSample, "--update"});
    ASSERT_EQ(updated.nStatus, 0) << updated.strErr;
    EXPECT_TRUE(contains(updated.strOut, " triangle groups were updated.\n")) << updated.strOut;
    Sql doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.rows("SELECT id || ' ' || name FROM groups ORDER BY id"), vecIDs);
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
}

// The generated set has a line whose relative loss ratio lies within the
// rounding of the stored "Loss Ratio" text of 1.00, and empty directory
// fields; the sample has empty fields too.
TEST_F(CliTest, UpdateOfUnchangedFilesEqualsAFreshImport) {
    const fs::path generated = m_dir / "generated";
    ASSERT_EQ(std::system(("'" + std::string(TG_GENERATOR_PATH) + "' --size small --out '" + generated.string() +
                           "' >/dev/null")
                              .c_str()),
              0);
    const std::vector<std::string> vecQuery{
        "SELECT group_concat(group_name || '|' || position || '|' || name || '|' || coalesce(value, '<null>'), "
        "char(10)) FROM (SELECT * FROM group_variables ORDER BY group_name, position)",
        "SELECT group_concat(name || '|' || coalesce(value, '<null>'), char(10)) FROM "
        "(SELECT * FROM var_nodes ORDER BY position)",
        "SELECT group_concat(hex(cells), char(10)) FROM (SELECT t.cells FROM triangles t JOIN groups g ON "
        "g.id = t.group_id ORDER BY g.name, t.name)"};
    for (const fs::path& set : {fs::path(kSample), generated}) {
        SCOPED_TRACE(set.string());
        fs::remove(m_dir / "fresh.tgdb");
        fs::remove(m_dir / "updated.tgdb");
        ASSERT_EQ(run({"import", set.string(), "--db", "fresh.tgdb"}).nStatus, 0);
        ASSERT_EQ(run({"import", set.string(), "--db", "updated.tgdb"}).nStatus, 0);
        const Outcome r = run({"import", set.string(), "--db", "updated.tgdb", "--update"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
        Sql fresh(m_dir / "fresh.tgdb");
        Sql updated(m_dir / "updated.tgdb");
        for (const std::string& strSql : vecQuery)
            EXPECT_EQ(updated.value(strSql), fresh.value(strSql)) << strSql;
    }
}

TEST_F(CliTest, ExistingGroupOfAFirstImportIsRefused) {
    // A document that already holds one of the set's groups, under its own name.
    const Outcome first = run({"import", kSample, "--select", "FM Global_655_WC_20x10"});
    ASSERT_EQ(first.nStatus, 0) << first.strErr;
    {
        Sql doc(m_dir / "triangles.tgdb");
        EXPECT_EQ(doc.rows("SELECT name FROM groups"), (std::vector<std::string>{"FM Global_655_WC_20x10"}));
    }
    const Outcome r = run({"import", kSample});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.strErr, "tgimport: the document triangles.tgdb already holds 1 group of these files (the first: "
                        "FM Global_655_WC_20x10); 'tgimport import --update' overwrites it; nothing was written\n");
    Sql doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(doc.value("SELECT count(*) FROM groups WHERE name = 'FM Global_655_WC_20x10'"), "1");
}

TEST_F(CliTest, SelectedGroupTakesItsTargetName) {
    const Outcome r = run({"import", kSample, "--select", "Total_99200_WC_10x10=Industry WC"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    Sql doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.rows("SELECT name FROM groups"), (std::vector<std::string>{"Industry WC"}));
    const Outcome unknown = run({"import", kSample, "--select", "No such group"});
    EXPECT_EQ(unknown.nStatus, 2);
    EXPECT_EQ(unknown.strErr, "tgimport: these files hold no group 'No such group' (see 'tgimport list')\n");
}

TEST_F(CliTest, SelectionsOfNamesWithAnEqualsSignAndRepeatedOnes) {
    const fs::path dir = copySample("equals");
    std::string strInfo = ReadAll(dir / "General Info.csv");
    const std::size_t nAt = strInfo.find("\"FM Global\"");
    ASSERT_NE(nAt, std::string::npos);
    strInfo.replace(nAt, 11, "\"FM=Global\"");
    std::ofstream((dir / "General Info.csv").string(), std::ios::binary) << strInfo;
    struct Case {
        std::vector<std::string> vecSelect;
        int nStatus;
        std::string strGroups; // the document's groups afterwards, or the error
    };
    // --select values | status, groups or stderr
    const std::vector<Case> vecCases = {
        {{"FM=Global_655_WC_20x10"}, 0, "FM=Global_655_WC_20x10"},
        {{"FM=Global_655_WC_20x10=A=B"}, 0, "A=B"},
        {{"FM=Global_655_WC_20x10", "FM=Global_655_WC_20x10"}, 0, "FM=Global_655_WC_20x10"},
        {{"FM=Global_655_WC_20x10=A", "FM=Global_655_WC_20x10=B"}, 2,
         "tgimport: the group 'FM=Global_655_WC_20x10' is selected twice, as 'A' and as 'B'\n"},
        {{"FM=Nothing"}, 2, "tgimport: these files hold no group 'FM' (see 'tgimport list')\n"},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.vecSelect.back());
        fs::remove(m_dir / "triangles.tgdb");
        std::vector<std::string> vecArgs{"import", dir.string()};
        for (const std::string& strSelect : c.vecSelect) {
            vecArgs.push_back("--select");
            vecArgs.push_back(strSelect);
        }
        const Outcome r = run(vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << r.strErr;
        if (c.nStatus != 0) {
            EXPECT_EQ(r.strErr, c.strGroups);
            continue;
        }
        EXPECT_FALSE(contains(r.strErr, "not imported")) << r.strErr;
        EXPECT_EQ(Sql(m_dir / "triangles.tgdb").value("SELECT group_concat(name, '|') FROM groups"), c.strGroups);
    }
}

//! Another program's connection to \p document holding its write lock, with
//! the group "Written meanwhile" (id 1000) added and not yet committed;
//! null when that fails. The caller commits and closes it.
sqlite3* writerHoldingAGroup(const fs::path& document) {
    sqlite3* pOther = nullptr;
    if (sqlite3_open(document.c_str(), &pOther) != SQLITE_OK ||
        sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(pOther,
                     "INSERT INTO groups (id, name, currency_id, first_year, sampling_period, last_origin, "
                     "last_development, last_calendar) VALUES (1000, 'Written meanwhile', 0, 2004, 12, 9, 9, 9)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(pOther);
        return nullptr;
    }
    return pOther;
}

TEST_F(CliTest, ImportWaitsWhileAnotherWritesTheDocument) {
    ASSERT_EQ(run({"import", kSample, "--select", "FM Global_655_WC_20x10"}).nStatus, 0);
    // A group the other writer adds while the import waits must survive it.
    sqlite3* pOther = writerHoldingAGroup(m_dir / "triangles.tgdb");
    ASSERT_NE(pOther, nullptr);
    Tgimport process(m_dir, {"import", kSample, "--update"});
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!contains(process.err(), "waiting") && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(process.err(), "tgimport: waiting for another import into triangles.tgdb\n");
    // (The waiting import reads the document between its tries: the commit may have to wait a moment.)
    sqlite3_busy_timeout(pOther, 10000);
    EXPECT_EQ(sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pOther);
    const Outcome r = process.wait();
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    Sql doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.value("SELECT count(*) FROM groups WHERE name = 'Written meanwhile'"), "1");
    EXPECT_EQ(doc.value("SELECT count(DISTINCT id) = count(*) FROM groups"), "1");
    EXPECT_GT(std::stoi(doc.value("SELECT count(*) FROM groups")), 40);
}

// Imports of two file sets started together: both wait their turn, and the
// document ends with the groups of both.
TEST_F(CliTest, ConcurrentImportsKeepEveryGroup) {
    const std::string strFirst = kSample + "/CAS Schedule1 20131231.csv";
    const std::string strSecond = kSample + "/CAS Schedule2 20131231.csv";
    ASSERT_EQ(run({"import", strFirst, "--db", "first.tgdb"}).nStatus, 0);
    ASSERT_EQ(run({"import", strSecond, "--db", "second.tgdb"}).nStatus, 0);
    std::vector<std::string> vecWanted = Sql(m_dir / "first.tgdb").rows("SELECT name FROM groups");
    for (const std::string& strName : Sql(m_dir / "second.tgdb").rows("SELECT name FROM groups"))
        vecWanted.push_back(strName);
    std::sort(vecWanted.begin(), vecWanted.end());
    for (int nPair = 0; nPair < 5; ++nPair) {
        SCOPED_TRACE(nPair);
        fs::remove(m_dir / "both.tgdb");
        Tgimport first(m_dir, {"import", strFirst, "--db", "both.tgdb"});
        Tgimport second(m_dir, {"import", strSecond, "--db", "both.tgdb"});
        const Outcome r1 = first.wait();
        const Outcome r2 = second.wait();
        EXPECT_EQ(r1.nStatus, 0) << r1.strErr;
        EXPECT_EQ(r2.nStatus, 0) << r2.strErr;
        Sql doc(m_dir / "both.tgdb");
        EXPECT_EQ(doc.rows("SELECT name FROM groups ORDER BY name"), vecWanted);
        EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
    }
}

// A first import into a document that does not exist yet, refused (its files
// give no group) after it waited: it made the empty file, another import made
// the document in it and committed its groups meanwhile, and a writer held the
// lock as the refused one came to take it. The document keeps all of that.
TEST_F(CliTest, ARefusedFirstImportKeepsWhatOthersCommittedMeanwhile) {
    const fs::path semi = semicolonSample("semi");
    HoldPoint hold(m_dir, "open");
    Tgimport refused(m_dir, {"import", semi.string(), "--db", "both.tgdb"}, hold.env());
    ASSERT_TRUE(hold.waitUntilHeld(refused.pid())) << refused.err();
    ASSERT_EQ(fs::file_size(m_dir / "both.tgdb"), 0u);
    const Outcome other = run({"import", kSample, "--db", "both.tgdb"});
    ASSERT_EQ(other.nStatus, 0) << other.strErr;
    std::vector<std::string> vecWanted = Sql(m_dir / "both.tgdb").rows("SELECT name FROM groups");
    vecWanted.push_back("Written meanwhile");
    std::sort(vecWanted.begin(), vecWanted.end());
    sqlite3* pOther = writerHoldingAGroup(m_dir / "both.tgdb");
    ASSERT_NE(pOther, nullptr);
    hold.release();
    EXPECT_TRUE(waitForError(refused, "tgimport: waiting for another import into both.tgdb\n")) << refused.err();
    sqlite3_busy_timeout(pOther, 10000);
    EXPECT_EQ(sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pOther);
    const Outcome r = refused.wait();
    EXPECT_EQ(r.nStatus, 1) << r.strErr;
    EXPECT_TRUE(contains(r.strErr, "tgimport: no triangle group from these files: ")) << r.strErr;
    ASSERT_TRUE(fs::exists(m_dir / "both.tgdb"));
    Sql doc(m_dir / "both.tgdb");
    EXPECT_EQ(doc.rows("SELECT name FROM groups ORDER BY name"), vecWanted);
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
}

// A first import into a document that does not exist yet made it and holds
// its write lock; a second import waits for it with the document open. The
// first is refused and removes the document it made: the second, once it
// has the lock, sees its file gone, makes the document anew and keeps its
// groups there.
TEST_F(CliTest, AnImportThatWaitedForARefusedFirstImportMakesTheDocumentAnew) {
    ASSERT_EQ(run({"import", kSample, "--db", "alone.tgdb"}).nStatus, 0);
    const std::vector<std::string> vecWanted = Sql(m_dir / "alone.tgdb").rows("SELECT name FROM groups ORDER BY name");
    const fs::path semi = semicolonSample("semi");
    // (Its first write lock makes the document, its second is the import's.)
    HoldPoint hold(m_dir, "begin:2");
    Tgimport refused(m_dir, {"import", semi.string(), "--db", "both.tgdb"}, hold.env());
    ASSERT_TRUE(hold.waitUntilHeld(refused.pid())) << refused.err();
    ASSERT_TRUE(fs::exists(m_dir / "both.tgdb"));
    Tgimport waiting(m_dir, {"import", kSample, "--db", "both.tgdb"});
    EXPECT_TRUE(waitForError(waiting, "tgimport: waiting for another import into both.tgdb\n")) << waiting.err();
    hold.release();
    const Outcome r1 = refused.wait();
    const Outcome r2 = waiting.wait();
    EXPECT_EQ(r1.nStatus, 1) << r1.strErr;
    EXPECT_TRUE(contains(r1.strErr, "tgimport: no triangle group from these files: ")) << r1.strErr;
    EXPECT_EQ(r2.nStatus, 0) << r2.strErr;
    ASSERT_TRUE(fs::exists(m_dir / "both.tgdb"));
    Sql doc(m_dir / "both.tgdb");
    EXPECT_EQ(doc.rows("SELECT name FROM groups ORDER BY name"), vecWanted);
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
}

// While an import writes, the reading commands read the last committed state
// at once and whole: never a mixture, never "damaged", never busy.
TEST_F(CliTest, ReadsDuringAnImportSeeOneCommittedState) {
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    // The first line of `groups`, the export's summary without the folder and
    // a group as `show` prints it, each of them the state before or the state
    // after the import.
    struct Seen {
        std::string strGroups, strExport, strShow;
    };
    auto read = [&](int nRead) {
        const Outcome groups = run({"groups"});
        EXPECT_EQ(groups.nStatus, 0) << groups.strErr;
        const Outcome exported = run({"export", "--out", "export-" + std::to_string(nRead)});
        EXPECT_EQ(exported.nStatus, 0) << exported.strErr;
        const Outcome shown = run({"show", "Allstate Ins Co Grp_86_WC_10x10"});
        EXPECT_EQ(shown.nStatus, 0) << shown.strErr;
        return Seen{groups.strOut.substr(0, groups.strOut.find('\n')),
                    exported.strOut.substr(0, exported.strOut.find(" to ")), shown.strOut};
    };
    const auto before = read(0);
    const fs::path dir = generateSet(m_dir / "large", 3000);
    Tgimport process(m_dir, {"import", dir.string()});
    std::vector<Seen> vecSeen;
    int nStatus = 0;
    while (::waitpid(process.pid(), &nStatus, WNOHANG) == 0 && vecSeen.size() < 100)
        vecSeen.push_back(read(static_cast<int>(vecSeen.size()) + 1));
    if (vecSeen.size() >= 100)
        ::waitpid(process.pid(), &nStatus, 0);
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    const auto after = read(1000);
    EXPECT_NE(after.strExport, before.strExport);
    EXPECT_FALSE(vecSeen.empty());
    for (const Seen& seen : vecSeen) {
        EXPECT_TRUE(seen.strGroups == before.strGroups || seen.strGroups == after.strGroups) << seen.strGroups;
        EXPECT_TRUE(seen.strExport == before.strExport || seen.strExport == after.strExport)
            << seen.strExport << "\nbefore: " << before.strExport << "\nafter: " << after.strExport;
        EXPECT_TRUE(seen.strShow == before.strShow || seen.strShow == after.strShow) << seen.strShow;
    }
}

TEST_F(CliTest, MalformedEscapeInTheDirectoryLeavesTheDocumentUnchanged) {
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    const std::vector<std::string> vecQuery{"SELECT count(*) FROM groups", "SELECT count(*) FROM var_nodes",
                                            "SELECT group_concat(list, '|') FROM variables"};
    std::vector<std::string> vecBefore;
    {
        Sql doc(m_dir / "triangles.tgdb");
        for (const std::string& strSql : vecQuery)
            vecBefore.push_back(doc.value(strSql));
    }
    // A backslash before an ordinary letter is no escape the directory knows.
    const fs::path dir = copySample("broken");
    std::string strInfo = ReadAll(dir / "General Info.csv");
    const std::size_t nAt = strInfo.find("\"FM Global\"");
    ASSERT_NE(nAt, std::string::npos);
    strInfo.replace(nAt, 11, "\"FM \\Global\"");
    std::ofstream((dir / "General Info.csv").string(), std::ios::binary) << strInfo;

    const Outcome r = run({"import", dir.string(), "--update"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(contains(r.strErr, "tgimport: the company directory \"General Info.csv\" has a malformed escape: "))
        << r.strErr;
    EXPECT_TRUE(contains(r.strErr, "tgimport: the document triangles.tgdb is unchanged\n")) << r.strErr;
    Sql doc(m_dir / "triangles.tgdb");
    for (std::size_t k = 0; k < vecQuery.size(); ++k)
        EXPECT_EQ(doc.value(vecQuery[k]), vecBefore[k]) << vecQuery[k];
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
}

// Without a selection tgimport does not read the data files before the
// import; a data file that cannot be opened must still be refused as the
// file-set check refuses it, before anything is imported.
TEST_F(CliTest, DataFileThatCannotBeOpenedIsRefusedBeforeTheImport) {
    const fs::path dir = copySample("set");
    const std::string strPipe = (dir / "Pipe P 20131231.csv").string();
    const std::string strLookup = (dir / "LINE LOOKUP.CSV").string();
    for (const std::string& strFifo : {strPipe, strLookup})
        ASSERT_EQ(::mkfifo(strFifo.c_str(), 0644), 0) << strFifo;
    const std::string strFirst = (dir / "CAS Schedule1 20131231.csv").string();
    const std::string strSecond = (dir / "CAS Schedule2 20131231.csv").string();
    ASSERT_EQ(run({"import", strFirst, strSecond, "--db", "plain.tgdb"}).nStatus, 0);
    const std::string strAll = Sql(m_dir / "plain.tgdb").value("SELECT count(*) FROM groups");
    struct Case {
        const char* szName;
        std::vector<std::string> vecArgs;
        int nStatus;
        std::string strErr;
        std::string strGroups; // groups in the document afterwards; empty: no document was made
    };
    // case, arguments | exit status, standard error, groups
    const std::vector<Case> vecCases = {
        {"pipe among the data files", {"import", strFirst, strPipe, strSecond}, 1, "tgimport: Failed to open " + strPipe + "\n", ""},
        {"the same with a selection", {"import", strFirst, strPipe, strSecond, "--select", "Total_99200_WC_10x10"}, 1,
         "tgimport: Failed to open " + strPipe + "\n", ""},
        // The line lookup is no data file: neither the check nor the import opens it.
        {"pipe named as the line lookup", {"import", strFirst, strLookup, strSecond}, 0, "", strAll},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        fs::remove(m_dir / "triangles.tgdb");
        const Outcome r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << r.strErr;
        if (c.nStatus != 0) {
            EXPECT_EQ(r.strErr, c.strErr);
        }
        if (c.strGroups.empty()) {
            EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));
            continue;
        }
        Sql doc(m_dir / "triangles.tgdb");
        EXPECT_EQ(doc.value("SELECT count(*) FROM groups"), c.strGroups);
    }
}

// A statement of another year: the sample with every year moved by ten and
// its files named 2023 imports as the 2013 one does; files of two dates are
// refused before anything is read.
TEST_F(CliTest, AStatementOfAnotherYear) {
    const fs::path dir = m_dir / "2023";
    fs::create_directories(dir);
    fs::copy_file(fs::path(kSample) / "General Info.csv", dir / "General Info.csv");
    for (const char* szFile : {"CAS Schedule1", "CAS Schedule2"}) {
        std::istringstream iss(ReadAll(fs::path(kSample) / (std::string(szFile) + " 20131231.csv")));
        std::string strLine;
        std::getline(iss, strLine);
        std::string strText = strLine + "\n";
        while (std::getline(iss, strLine)) {
            std::vector<std::string> vecFields;
            std::istringstream fields(strLine);
            for (std::string strField; std::getline(fields, strField, ',');)
                vecFields.push_back(strField);
            vecFields.resize(6);
            for (const int n : {2, 3})
                if (!vecFields[n].empty())
                    vecFields[n] = std::to_string(std::stoi(vecFields[n]) + 10);
            strText += vecFields[0] + "," + vecFields[1] + "," + vecFields[2] + "," + vecFields[3] + "," +
                       vecFields[4] + "," + vecFields[5] + "\n";
        }
        std::ofstream((dir / (std::string(szFile) + " 20231231.csv")).string(), std::ios::binary) << strText;
    }
    const Outcome listed = run({"list", dir.string()});
    ASSERT_EQ(listed.nStatus, 0) << listed.strErr;
    EXPECT_TRUE(contains(listed.strOut, "52 groups in 2 data files\nStatement year 2023 (of the date in the file "
                                        "names): accident years 2004-2023 in the 20x10 groups, 2014-2023 in the 10x10 "
                                        "groups\n"))
        << listed.strOut;
    const Outcome checked = run({"check", dir.string(), "--quiet"});
    EXPECT_EQ(checked.nStatus, 0) << checked.strOut << checked.strErr;
    EXPECT_TRUE(contains(checked.strOut, "44 triangle groups were created.\n")) << checked.strOut;

    // Given another year, every row lies outside its years: one line says so.
    const Outcome outside = run({"import", dir.string(), "--statement-year", "2013", "--quiet"});
    EXPECT_EQ(outside.nStatus, 1);
    EXPECT_TRUE(contains(outside.strErr, "tgimport: no triangle group from these files: every row is outside accident "
                                         "years 1994-2013 of the statement year 2013 given for the import; the rows "
                                         "have accident years 2014-2023\n"))
        << outside.strErr;
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    ASSERT_EQ(run({"import", dir.string(), "--quiet"}).nStatus, 0);
    const Outcome shown = run({"show", "Allstate Ins Co Grp_86_WC_10x10"});
    EXPECT_TRUE(contains(shown.strOut, "Accident years 2014-2023 (10)")) << shown.strOut;

    fs::rename(dir / "CAS Schedule2 20231231.csv", dir / "CAS Schedule2 20221231.csv");
    const Outcome mixed = run({"list", dir.string()});
    EXPECT_EQ(mixed.nStatus, 1);
    EXPECT_TRUE(contains(mixed.strErr, "The data files name different dates")) << mixed.strErr;
    EXPECT_EQ(run({"list", dir.string(), "--statement-year", "2023"}).nStatus, 0);
}

// Every refusal before the import writes a group leaves no document behind.
TEST_F(CliTest, RefusedImportsLeaveNoDocument) {
    const std::string strRule = ": a data file's name is three words separated by blanks, the third starting with "
                                "the date as eight digits (year, month, day), as in \"Sample P1 20131231.csv\"\n";
    const fs::path named = copySample("named");
    fs::rename(named / "CAS Schedule2 20131231.csv", named / "CAS Schedule2.csv");
    const fs::path nodir = copySample("nodir");
    fs::remove(nodir / "General Info.csv");
    const fs::path semi = semicolonSample("semi");
    // Every company of the data files missing from the directory: blocks, but no group.
    const fs::path strangers = copySample("strangers");
    {
        std::istringstream issDirectory(ReadAll(strangers / "General Info.csv"));
        std::string strDirectory, strLine;
        for (bool bHeader = true; std::getline(issDirectory, strLine); bHeader = false)
            strDirectory += (bHeader ? "" : "9") + strLine + "\n";
        std::ofstream((strangers / "General Info.csv").string(), std::ios::binary | std::ios::trunc) << strDirectory;
    }
    const std::string strMakeNone = " make none (their companies missing in General Info.csv, or their lines of "
                                    "business or type codes not modelled: see the account)\n";
    const std::string strNoRows = "tgimport: no triangle group from these files: no row of the form "
                                  "company,line,year,... in ";
    const std::string strSemi = " (its fields are separated by ';', not commas)\n";
    struct Case {
        const char* szName;
        std::vector<std::string> vecArgs;
        int nStatus;
        std::string strErrEnd; // the end of standard error
    };
    // case, arguments | exit status, the end of standard error
    const std::vector<Case> vecCases = {
        {"list, invalid file name", {"list", named.string()}, 1,
         "tgimport: Invalid file name " + (named / "CAS Schedule2.csv").string() + strRule},
        {"import, invalid file name", {"import", named.string()}, 1,
         "tgimport: Invalid file name " + (named / "CAS Schedule2.csv").string() + strRule},
        {"import, no company directory", {"import", nodir.string()}, 1,
         "tgimport: Failed to open " + (nodir / "General Info.csv").string() + "\n"},
        {"import, unknown selection", {"import", kSample, "--select", "Nobody_1_WC_20x10"}, 2,
         "tgimport: these files hold no group 'Nobody_1_WC_20x10' (see 'tgimport list')\n"},
        {"list, no usable rows", {"list", semi.string()}, 1,
         strNoRows + (semi / "CAS Schedule1 20131231.csv").string() + strSemi + strNoRows +
             (semi / "CAS Schedule2 20131231.csv").string() + strSemi},
        {"import, no usable rows", {"import", semi.string()}, 1,
         strNoRows + (semi / "CAS Schedule1 20131231.csv").string() + strSemi + strNoRows +
             (semi / "CAS Schedule2 20131231.csv").string() + strSemi},
        {"import, every company missing", {"import", strangers.string()}, 1,
         "tgimport: no triangle group from these files: the rows of " +
             (strangers / "CAS Schedule1 20131231.csv").string() + strMakeNone +
             "tgimport: no triangle group from these files: the rows of " +
             (strangers / "CAS Schedule2 20131231.csv").string() + strMakeNone},
        {"check, every company missing", {"check", strangers.string()}, 1,
         "tgimport: no triangle group from these files: the rows of " +
             (strangers / "CAS Schedule2 20131231.csv").string() + strMakeNone},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        const Outcome r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << r.strErr;
        ASSERT_GE(r.strErr.size(), c.strErrEnd.size()) << r.strErr;
        EXPECT_EQ(r.strErr.substr(r.strErr.size() - c.strErrEnd.size()), c.strErrEnd);
        EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));
        EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb-wal"));
    }
}

TEST_F(CliTest, LocaleThatIsNotInstalledWarnsOnceAndImports) {
    const Outcome r = run({"import", kSample}, {{"LANG", "xx_YY.UTF-8"}});
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strErr.substr(0, r.strErr.find('\n') + 1),
              "tgimport: warning: locale 'xx_YY.UTF-8' is not installed; using the C locale\n");
    EXPECT_EQ(r.strErr.find("warning", 20), std::string::npos);
    EXPECT_TRUE(contains(r.strOut, " triangle groups were created.\n"));
}

//! A file set of \p nCompanies companies, each with one block of workers'
//! compensation (line 4) paid losses and earned premiums, 1994 to 2013.
fs::path generateSet(const fs::path& dir, int nCompanies) {
    fs::create_directories(dir);
    std::ofstream info((dir / "General Info.csv").string());
    info << "\"Company Number\",\"Company Name\",\"Single Entity\",\"Lines in Data Set\",\"Data Source\","
            "\"Original Accident Years\"";
    for (int k = 7; k <= 19; ++k)
        info << ",\"Attribute " << k << "\"";
    info << "\n";
    std::ofstream data((dir / "Gen Schedule 20131231.csv").string());
    data << "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
    for (int c = 0; c < nCompanies; ++c) {
        const int nCompany = 50000 + c;
        info << nCompany << ",\"Generated Insurance Company " << c << "\",\"1\",\"1\",\"Generated\",\"1994-2013\""
             << std::string(13, ',') << "\n";
        for (int nYear = 1994; nYear <= 2013; ++nYear)
            for (int nEval = nYear; nEval <= std::min(nYear + 9, 2013); ++nEval)
                data << nCompany << ",4," << nYear << "," << nEval << ",38," << 100 * (nEval - nYear + 1) << "\n";
        for (int nYear = 1994; nYear <= 2013; ++nYear)
            data << nCompany << ",4," << nYear << ",,3," << 1000 << "\n";
    }
    return dir;
}

// An import killed within the commit of the step up from layout 2 (its
// journal complete, the document not yet written) leaves a hot rollback
// journal. Every reading command rolls it back, taking the write lock briefly
// as an import would, and reads the document as it was before that import.
TEST_F(CliTest, ReadsAfterAnImportKilledWithAHotJournal) {
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    const fs::path doc = m_dir / "triangles.tgdb";
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(doc.c_str(), &pDb), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(pDb, testsupport::kLayout3ToLayout2, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(pDb);
        sqlite3_close(pDb);
    }
    const std::vector<std::vector<std::string>> vecReads = {
        {"groups"},
        {"show", "Allstate Ins Co Grp_86_WC_10x10", "PL(C)"},
        {"export", "--out", "csv", "--force"},
        {"report", "--line", "WC", "--out", "wc.html", "--force"},
    };
    std::vector<Outcome> vecBefore;
    for (const auto& vecArgs : vecReads)
        vecBefore.push_back(run(vecArgs));
    const std::string strTriangles = ReadAll(m_dir / "csv" / "triangles.csv");

    HoldPoint hold(m_dir, "journal-sync:2");
    Tgimport import(m_dir, {"import", kSample, "--update"}, hold.env());
    ASSERT_TRUE(hold.waitUntilHeld(import.pid())) << import.err();
    ASSERT_EQ(::kill(import.pid(), SIGKILL), 0);
    EXPECT_EQ(import.wait().nStatus, 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(m_dir / "triangles.tgdb-journal"));
    ASSERT_GT(fs::file_size(m_dir / "triangles.tgdb-journal"), 0u);

    for (std::size_t k = 0; k < vecReads.size(); ++k) {
        SCOPED_TRACE(vecReads[k][0]);
        const Outcome r = run(vecReads[k]);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        EXPECT_EQ(r.strErr, vecBefore[k].strErr);
        if (vecReads[k][0] != "report") { // (it names the time it was made)
            EXPECT_EQ(r.strOut, vecBefore[k].strOut);
        }
    }
    EXPECT_EQ(ReadAll(m_dir / "csv" / "triangles.csv"), strTriangles);
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb-journal"));
    Sql after(doc);
    EXPECT_EQ(after.value("PRAGMA user_version"), "2");
    EXPECT_EQ(after.value("PRAGMA integrity_check"), "ok");
}

TEST_F(CliTest, InterruptedImportKeepsWholeGroups) {
    const fs::path dir = generateSet(m_dir / "large", 3000);
    Tgimport process(m_dir, {"import", dir.string()});
    // Wait for the first progress line, then press Ctrl-C.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!contains(process.err(), "%] ") && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(process.pid(), SIGINT), 0);
    const Outcome r = process.wait();
    ASSERT_EQ(r.nStatus, 130) << r.strOut << r.strErr;
    EXPECT_TRUE(contains(r.strErr, "tgimport: stopping after the group being built (press Ctrl-C again to quit at once)\n"));
    EXPECT_TRUE(contains(r.strErr, "tgimport: import stopped: Importing aborted\n")) << r.strErr;

    Sql doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
    const int nGroups = std::stoi(doc.value("SELECT count(*) FROM groups"));
    EXPECT_GT(nGroups, 0);
    EXPECT_LT(nGroups, 6000);
    // Whole groups: every saved group has as many triangles and variables as
    // the others of its size.
    EXPECT_EQ(doc.rows("SELECT count(DISTINCT n) FROM (SELECT g.last_origin, count(t.id) AS n FROM groups g "
                       "JOIN triangles t ON t.group_id = g.id GROUP BY g.id) GROUP BY last_origin"),
              std::vector<std::string>(doc.rows("SELECT DISTINCT last_origin FROM groups").size(), "1"));
    EXPECT_EQ(doc.rows("SELECT count(DISTINCT n) FROM (SELECT g.last_origin, json_array_length(v.list) AS n FROM groups g "
                       "JOIN variables v ON v.group_id = g.id) GROUP BY last_origin"),
              std::vector<std::string>(doc.rows("SELECT DISTINCT last_origin FROM groups").size(), "1"));
    const std::string strKept = nGroups == 1 ? "tgimport: 1 group built before that is kept in triangles.tgdb\n"
                                             : "tgimport: " + std::to_string(nGroups) +
                                                   " groups built before that are kept in triangles.tgdb\n";
    EXPECT_TRUE(contains(r.strErr, strKept)) << r.strErr;
    // What is incomplete and how to complete it: a 20x10 group is built before its 10x10 partner.
    const std::string strPartner = nGroups % 2 == 1 ? ", and 1 group lacks its 10x10 or 20x10 partner" : "";
    EXPECT_TRUE(contains(r.strErr, "tgimport: the import is incomplete: the relative ratios were not computed" +
                                       strPartner + ". To complete it, run the same import again with --update\n"))
        << r.strErr;
}

// Progress of an import without a terminal: one percentage over both data
// files, then the ratios, each ending at 100%, in order; --verbose adds the
// groups saved (not those skipped), --quiet leaves the summary alone.
TEST_F(CliTest, ProgressOfTheWholeImportInOrder) {
    const Outcome r = run({"import", kSample, "--db", "plain.tgdb", "--verbose"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    const std::string& strErr = r.strErr;
    EXPECT_EQ(strErr.substr(0, strErr.find('\n')).substr(7), "file 1 of 2: Allstate Ins Co Grp_86_WC_20x10") << strErr;
    const std::size_t nSecond = strErr.find("] file 2 of 2: ");
    const std::size_t nCompleted = strErr.find("\n[100%] Importing is completed\n");
    const std::size_t nRatios = strErr.find("\n  [  0%] Preparing to calculate relative ratios\n");
    EXPECT_TRUE(nSecond != std::string::npos && nSecond < nCompleted && nCompleted < nRatios) << strErr;
    EXPECT_EQ(strErr.substr(strErr.size() - 36), "  [100%] Relative ratios calculated\n");
    // FM Global's CAL groups have no positive paid losses: built, not saved.
    EXPECT_TRUE(contains(strErr, "\nsaved Allstate Ins Co Grp_86_WC_20x10\nsaved Allstate Ins Co Grp_86_WC_10x10\n"));
    EXPECT_FALSE(contains(strErr, "saved FM Global_655_CAL_20x10"));

    const Outcome quiet = run({"import", kSample, "--db", "quiet.tgdb", "--quiet"});
    ASSERT_EQ(quiet.nStatus, 0);
    EXPECT_EQ(quiet.strErr, "");
    EXPECT_EQ(quiet.strOut.substr(0, quiet.strOut.find(' ')), "44");
}

} // namespace
} // namespace clitest
