// tgimport end to end: the real program with the real plug-in on the sample
// file set and on generated ones; documents checked through the SQLite API.
#include "reference/LinesOfBusiness.h"
#include "tests/support/Files.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

namespace fs = boost::filesystem;

const std::string kSample = std::string(TG_SAMPLES_DIR) + "/small";

struct Result {
    int nStatus = -1; //!< exit status, or 128 + signal
    std::string strOut;
    std::string strErr;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

//! tgimport started in \p dir with \p vecArgs; the environment is this one's
//! with TMPDIR (where the importer writes its log) set to \p dir, the locale
//! variables cleared, then \p vecEnv applied.
class Process {
public:
    Process(const fs::path& dir, const std::vector<std::string>& vecArgs,
            const std::vector<std::pair<std::string, std::string>>& vecEnv = {})
        : m_out(dir / fs::unique_path("out-%%%%%%")), m_err(dir / fs::unique_path("err-%%%%%%")) {
        m_pid = fork();
        if (m_pid != 0)
            return;
        if (::chdir(dir.c_str()) != 0)
            _exit(120);
        const int nOut = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nErr = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(nOut, STDOUT_FILENO);
        ::dup2(nErr, STDERR_FILENO);
        ::setenv("TMPDIR", dir.c_str(), 1);
        for (const char* szVar : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES", "LANG", "LANGUAGE"})
            ::unsetenv(szVar);
        for (const auto& var : vecEnv)
            ::setenv(var.first.c_str(), var.second.c_str(), 1);
        std::vector<char*> vecArgv{const_cast<char*>(TG_TGIMPORT_PATH)};
        for (const std::string& strArg : vecArgs)
            vecArgv.push_back(const_cast<char*>(strArg.c_str()));
        vecArgv.push_back(nullptr);
        ::execv(TG_TGIMPORT_PATH, vecArgv.data());
        _exit(121);
    }
    pid_t pid() const { return m_pid; }
    std::string err() const { return readFile(m_err); }
    Result wait() {
        int nStatus = 0;
        Result result;
        if (::waitpid(m_pid, &nStatus, 0) == m_pid)
            result.nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        result.strOut = readFile(m_out);
        result.strErr = readFile(m_err);
        return result;
    }

private:
    fs::path m_out;
    fs::path m_err;
    pid_t m_pid;
};

//! A document opened read-only through the SQLite API.
class Doc {
public:
    explicit Doc(const fs::path& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
    }
    ~Doc() { sqlite3_close(m_pDb); }
    //! The first column of every row of \p strSql, as text.
    std::vector<std::string> column(const std::string& strSql) const {
        std::vector<std::string> vec;
        sqlite3_stmt* pStmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, nullptr), SQLITE_OK) << strSql;
        while (pStmt && sqlite3_step(pStmt) == SQLITE_ROW) {
            const unsigned char* sz = sqlite3_column_text(pStmt, 0);
            vec.push_back(sz ? reinterpret_cast<const char*>(sz) : "<null>");
        }
        sqlite3_finalize(pStmt);
        return vec;
    }
    std::string value(const std::string& strSql) const {
        const std::vector<std::string> vec = column(strSql);
        return vec.empty() ? "<no row>" : vec[0];
    }

private:
    sqlite3* m_pDb = nullptr;
};

class CliTest : public ::testing::Test {
protected:
    Result run(const std::vector<std::string>& vecArgs,
               const std::vector<std::pair<std::string, std::string>>& vecEnv = {}) const {
        return Process(m_dir, vecArgs, vecEnv).wait();
    }
    //! A copy of the sample set in \p strName, for tests that change it.
    fs::path copySample(const std::string& strName) const {
        const fs::path dir = m_dir / strName;
        fs::create_directories(dir);
        for (fs::directory_iterator it(kSample); it != fs::directory_iterator(); ++it)
            fs::copy_file(it->path(), dir / it->path().filename());
        return dir;
    }
    //! A copy of the sample set with ';' for ',' in its data files: its
    //! import gives no group and is refused.
    fs::path semicolonSample(const std::string& strName) const {
        const fs::path dir = copySample(strName);
        for (const char* szFile : {"CAS Schedule1 20131231.csv", "CAS Schedule2 20131231.csv"}) {
            std::string strText = readFile(dir / szFile);
            std::replace(strText.begin(), strText.end(), ',', ';');
            std::ofstream((dir / szFile).string(), std::ios::binary | std::ios::trunc) << strText;
        }
        return dir;
    }
    testsupport::TempFolder m_temp;
    //! The test's folder: where tgimport runs and writes its log.
    fs::path m_dir = m_temp.path();
};

bool contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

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
bool waitForError(const Process& process, const std::string& strText) {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!contains(process.err(), strText)) {
        if (std::chrono::steady_clock::now() >= tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
fs::path generateSet(const fs::path& dir, int nCompanies);

TEST_F(CliTest, ListNamesTheGroupsAndTheirDataFiles) {
    const Result r = run({"list", kSample});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // Company 86 is "Allstate Ins Co Grp" in General Info.csv; its rows of line 4 (WC) are in Schedule1.
    const std::size_t nAt = r.strOut.find("\nAllstate Ins Co Grp_86_WC_20x10 ");
    ASSERT_NE(nAt, std::string::npos) << r.strOut;
    const std::string strLine = r.strOut.substr(nAt + 1, r.strOut.find('\n', nAt + 1) - nAt - 1);
    EXPECT_EQ(strLine.substr(strLine.find("  /") + 2), kSample + "/CAS Schedule1 20131231.csv");
    EXPECT_TRUE(contains(r.strOut, "\nTotal_99200_WC_10x10 "));
    EXPECT_TRUE(contains(r.strOut, " in 2 data files\n"));
    EXPECT_FALSE(contains(r.strOut, "General Info"));
}

TEST_F(CliTest, ImportThenReadTheDocumentBack) {
    // Step 1: the import.
    const Result r = run({"import", kSample, "--db", "doc.tgdb"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_TRUE(contains(r.strOut, " triangle groups were created.\n")) << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "\nLog: " + m_dir.string() + "/CAS Schedule1 20131231 imported on ")) << r.strOut;
    {
        Doc doc(m_dir / "doc.tgdb");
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
    const Result groups = run({"groups", "--db", "doc.tgdb"});
    ASSERT_EQ(groups.nStatus, 0) << groups.strErr;
    EXPECT_TRUE(contains(groups.strOut, "Document doc.tgdb: ")) << groups.strOut;
    EXPECT_TRUE(contains(groups.strOut, " groups, data source 20131231, accident years 1994-2013\n"));
    EXPECT_TRUE(contains(groups.strOut, "Total_99200_WC_10x10"));
    const Result triangle = run({"show", "Total_99200_WC_10x10", "PL(C)", "--db", "doc.tgdb"});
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
    const Result group = run({"show", "Total_99200_WC_10x10", "--db", "doc.tgdb"});
    ASSERT_EQ(group.nStatus, 0) << group.strErr;
    EXPECT_TRUE(contains(group.strOut, "Variables ("));
    EXPECT_TRUE(contains(group.strOut, "Company Name             Industry Aggregate\n")) << group.strOut;

    // Step 3: the CSV export.
    const Result csv = run({"export", "--db", "doc.tgdb", "--out", "csv"});
    ASSERT_EQ(csv.nStatus, 0) << csv.strErr;
    const std::string strTriangles = readFile(m_dir / "csv" / "triangles.csv");
    EXPECT_EQ(strTriangles.substr(0, strTriangles.find('\n') + 1),
              "group,triangle,accident_year,development,evaluation_year,value,flag,company_number,line_of_business,"
              "type,form,multiplier\r\n");
    EXPECT_TRUE(contains(strTriangles,
                         "\r\nTotal_99200_WC_10x10,PL(C),2004,1,2004,72450,1,99200,WC,Paid losses,cumulative,1000\r\n"));
    EXPECT_TRUE(contains(strTriangles, "\r\nTotal_99200_WC_10x10,PL(C),2013,1,2013,"));
    EXPECT_FALSE(contains(strTriangles, "\r\nTotal_99200_WC_10x10,PL(C),2013,2,"));
    const std::string strVariables = readFile(m_dir / "csv" / "variables.csv");
    EXPECT_EQ(strVariables.substr(0, 39), "group,position,name,value,band,number\r\n");
    EXPECT_TRUE(contains(strVariables, "\r\nTotal_99200_WC_10x10,2,Company Name,Industry Aggregate,,\r\n")) << strVariables;
    EXPECT_TRUE(contains(strVariables, "\r\nTotal_99200_WC_10x10,13,Dimensions,10x10,,\r\n"));
    // A banded value: its band and its number in columns of their own.
    EXPECT_TRUE(contains(strVariables, "\r\nTotal_99200_WC_10x10,8,Loss Ratio,75<LR<=80\\76.17,75<LR<=80,76.17\r\n"));
    EXPECT_EQ(readFile(m_dir / "csv" / "premiums.csv").substr(0, 32), "group,name,accident_year,value\r\n");
    EXPECT_EQ(readFile(m_dir / "csv" / "modelling_sets.csv").substr(0, 55),
              "group,name,triangle,linked_triangle,exposure,premiums\r\n");
    EXPECT_TRUE(contains(readFile(m_dir / "csv" / "modelling_sets.csv"),
                         "\r\nTotal_99200_WC_10x10,PL(C)_EP,PL(C),CRE(I),Exp_EP,EP\r\n"));

    // Step 4: the JSON export holds the same cell.
    const Result json = run({"export", "--db", "doc.tgdb", "--format", "json", "--out", "json"});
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
        Doc doc(m_dir / "triangles.tgdb");
        vecIDs = doc.column("SELECT id || ' ' || name FROM groups ORDER BY id");
    }
    // Without --update the import is refused before anything is read, naming the first group in name order.
    const Result refused = run({"import", kSample});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_EQ(refused.strErr, "tgimport: the document triangles.tgdb already holds 44 groups of these files (the first: "
                              "Allstate Ins Co Grp_86_PLOcc_10x10); 'tgimport import --update' overwrites them; "
                              "nothing was written\n");
    EXPECT_EQ(refused.strOut, "");

    const Result updated = run({"import", kSample, "--update"});
    ASSERT_EQ(updated.nStatus, 0) << updated.strErr;
    EXPECT_TRUE(contains(updated.strOut, " triangle groups were updated.\n")) << updated.strOut;
    Doc doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.column("SELECT id || ' ' || name FROM groups ORDER BY id"), vecIDs);
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
}

// The generated set's directory has more attributes (state, size, group of
// companies): --name finds a company by its group, --where by any of them,
// and `variables` lists them.
TEST_F(CliTest, FindsGroupsByTheDirectorysAttributes) {
    const fs::path generated = m_dir / "generated";
    ASSERT_EQ(std::system(("'" + std::string(TG_GENERATOR_PATH) + "' --size small --out '" + generated.string() +
                           "' >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(run({"import", generated.string(), "--quiet"}).nStatus, 0);
    Doc doc(m_dir / "triangles.tgdb");
    auto names = [&](const std::vector<std::string>& vecArgs) {
        std::vector<std::string> vecAll = {"groups", "--format", "csv"};
        vecAll.insert(vecAll.end(), vecArgs.begin(), vecArgs.end());
        const Result r = run(vecAll);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        std::vector<std::string> vec;
        std::istringstream in(r.strOut);
        std::string strLine;
        std::getline(in, strLine);
        while (std::getline(in, strLine))
            vec.push_back(strLine.substr(0, strLine.find(',')));
        return vec;
    };
    // The groups of the companies whose "Group Name" holds the text, and those whose name does.
    const std::string strParent = doc.value("SELECT value FROM group_variables WHERE name = 'Group Name' LIMIT 1");
    ASSERT_NE(strParent, "<no row>");
    const std::vector<std::string> vecByParent = doc.column(
        "SELECT g.id FROM groups g WHERE EXISTS (SELECT 1 FROM group_variables v WHERE v.group_name = g.name AND v.name "
        "IN ('Group Name', 'Company Name') AND lower(v.value) LIKE '%' || lower('" + strParent + "') || '%') ORDER BY g.id");
    ASSERT_FALSE(vecByParent.empty());
    std::string strUpper = strParent;
    std::transform(strUpper.begin(), strUpper.end(), strUpper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(names({"--name", strUpper}), vecByParent);
    // Numbers as numbers and texts in any case, on variables of the directory.
    const std::vector<std::string> vecExpected = doc.column(
        "SELECT g.id FROM group_variables s JOIN group_variables y ON y.group_name = s.group_name JOIN groups g ON g.name "
        "= s.group_name WHERE s.name = 'State of Domicile' AND s.value = 'NC' AND y.name = 'Year Established' AND "
        "CAST(y.value AS INTEGER) >= 1950 ORDER BY g.id");
    EXPECT_EQ(names({"--where", "state of domicile=nc", "--where", "Year Established>=1950"}), vecExpected);
    const Result variables = run({"variables"});
    EXPECT_EQ(variables.nStatus, 0);
    EXPECT_TRUE(contains(variables.strOut, "\n  State of Domicile ")) << variables.strOut;
    EXPECT_TRUE(contains(variables.strOut, "  Loss Ratio                         142  number       ")) << variables.strOut;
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
        const Result r = run({"import", set.string(), "--db", "updated.tgdb", "--update"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
        Doc fresh(m_dir / "fresh.tgdb");
        Doc updated(m_dir / "updated.tgdb");
        for (const std::string& strSql : vecQuery)
            EXPECT_EQ(updated.value(strSql), fresh.value(strSql)) << strSql;
    }
}

// `list` shows what `import` makes: a company number that is no integer,
// matched as the import matches it; a data file whose date the import
// refuses is refused by both.
TEST_F(CliTest, ListAndImportAgree) {
    const fs::path dir = copySample("agree");
    for (const char* szFile : {"General Info.csv", "CAS Schedule1 20131231.csv"}) {
        std::string str = readFile(dir / szFile);
        for (std::size_t nAt = 0; (nAt = str.find("\n86,", nAt)) != std::string::npos;)
            str.replace(++nAt, 3, "ABC,");
        std::ofstream((dir / szFile).string(), std::ios::binary) << str;
    }
    const Result list = run({"list", dir.string()});
    ASSERT_EQ(list.nStatus, 0) << list.strErr;
    EXPECT_TRUE(contains(list.strOut, "\nAllstate Ins Co Grp_ABC_WC_20x10 ")) << list.strOut;
    ASSERT_EQ(run({"import", dir.string()}).nStatus, 0);
    EXPECT_EQ(Doc(m_dir / "triangles.tgdb").value("SELECT count(*) FROM groups WHERE name LIKE '%\\_ABC\\_%' ESCAPE '\\'"),
              "4");

    const fs::path dated = dir / "CAS Schedule2 00010101.csv";
    fs::rename(dir / "CAS Schedule2 20131231.csv", dated);
    for (const char* szCommand : {"list", "import"}) {
        const Result r = run({szCommand, dir.string()});
        EXPECT_EQ(r.nStatus, 1) << szCommand;
        EXPECT_TRUE(contains(r.strErr, "Invalid file name " + dated.string() + ": a data file's name is three words"))
            << szCommand << ": " << r.strErr;
    }
}

TEST_F(CliTest, ExistingGroupOfAFirstImportIsRefused) {
    // A document that already holds one of the set's groups, under its own name.
    const Result first = run({"import", kSample, "--select", "FM Global_655_WC_20x10"});
    ASSERT_EQ(first.nStatus, 0) << first.strErr;
    {
        Doc doc(m_dir / "triangles.tgdb");
        EXPECT_EQ(doc.column("SELECT name FROM groups"), (std::vector<std::string>{"FM Global_655_WC_20x10"}));
    }
    const Result r = run({"import", kSample});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.strErr, "tgimport: the document triangles.tgdb already holds 1 group of these files (the first: "
                        "FM Global_655_WC_20x10); 'tgimport import --update' overwrites it; nothing was written\n");
    Doc doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(doc.value("SELECT count(*) FROM groups WHERE name = 'FM Global_655_WC_20x10'"), "1");
}

TEST_F(CliTest, SelectedGroupTakesItsTargetName) {
    const Result r = run({"import", kSample, "--select", "Total_99200_WC_10x10=Industry WC"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    Doc doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.column("SELECT name FROM groups"), (std::vector<std::string>{"Industry WC"}));
    const Result unknown = run({"import", kSample, "--select", "No such group"});
    EXPECT_EQ(unknown.nStatus, 2);
    EXPECT_EQ(unknown.strErr, "tgimport: these files hold no group 'No such group' (see 'tgimport list')\n");
}

TEST_F(CliTest, SelectionsOfNamesWithAnEqualsSignAndRepeatedOnes) {
    const fs::path dir = copySample("equals");
    std::string strInfo = readFile(dir / "General Info.csv");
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
        const Result r = run(vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << r.strErr;
        if (c.nStatus != 0) {
            EXPECT_EQ(r.strErr, c.strGroups);
            continue;
        }
        EXPECT_FALSE(contains(r.strErr, "not imported")) << r.strErr;
        EXPECT_EQ(Doc(m_dir / "triangles.tgdb").value("SELECT group_concat(name, '|') FROM groups"), c.strGroups);
    }
}

// An export is written beside its folder and moved in when whole: one that
// fails leaves the folder as it was, and nothing beside it.
TEST_F(CliTest, ExportIsMovedIntoPlaceWhenComplete) {
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    fs::create_directories(m_dir / "out");
    std::ofstream((m_dir / "out" / "triangles.csv").string()) << "an older export\n";
    std::ofstream((m_dir / "out" / "notes.txt").string()) << "the user's\n";
    // (Less the files that keep each run's output.)
    auto entries = [&](const fs::path& dir) {
        std::vector<std::string> vec;
        for (fs::directory_iterator it(dir); it != fs::directory_iterator(); ++it) {
            const std::string strName = it->path().filename().string();
            if (strName.compare(0, 4, "out-") != 0 && strName.compare(0, 4, "err-") != 0)
                vec.push_back(strName);
        }
        std::sort(vec.begin(), vec.end());
        return vec;
    };
    const std::vector<std::string> vecAround = entries(m_dir);

    // The last group's cells damaged: the export fails after writing most of it.
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir / "triangles.tgdb").c_str(), &pDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb,
                               "UPDATE triangles SET cells = substr(cells, 1, length(cells) - 1) "
                               "WHERE group_id = (SELECT max(id) FROM groups)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(pDb);
    }
    for (const char* szOut : {"out", "new"}) {
        SCOPED_TRACE(szOut);
        const Result failed = run({"export", "--out", szOut, "--force"});
        EXPECT_EQ(failed.nStatus, 1);
        EXPECT_TRUE(contains(failed.strErr, " is damaged: cells that do not fit the shape")) << failed.strErr;
        EXPECT_EQ(entries(m_dir), vecAround);
    }
    EXPECT_EQ(readFile(m_dir / "out" / "triangles.csv"), "an older export\n");

    // Whole again: the export replaces the earlier one's files and leaves the others.
    fs::remove(m_dir / "triangles.tgdb");
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    const Result r = run({"export", "--out", "out", "--force"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(readFile(m_dir / "out" / "notes.txt"), "the user's\n");
    EXPECT_EQ(readFile(m_dir / "out" / "triangles.csv").substr(0, 6), "group,");
    EXPECT_EQ(entries(m_dir), vecAround);
    // A new folder, named with a trailing slash: made as mkdir makes one.
    ASSERT_EQ(run({"export", "--out", "fresh/"}).nStatus, 0);
    EXPECT_TRUE(fs::exists(m_dir / "fresh" / "triangles.csv"));
    struct stat info;
    ASSERT_EQ(::stat((m_dir / "fresh").c_str(), &info), 0);
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    EXPECT_EQ(info.st_mode & 0777u, 0777u & ~nMask);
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
        const Result r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strErr;
        EXPECT_EQ(r.strErr, c.strErr);
    }
    EXPECT_EQ(readFile(m_dir / "notes.tgdb"), "not a document\n");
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
    Process process(m_dir, {"import", kSample, "--update"});
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!contains(process.err(), "waiting") && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(process.err(), "tgimport: waiting for another import into triangles.tgdb\n");
    // (The waiting import reads the document between its tries: the commit may have to wait a moment.)
    sqlite3_busy_timeout(pOther, 10000);
    EXPECT_EQ(sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pOther);
    const Result r = process.wait();
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    Doc doc(m_dir / "triangles.tgdb");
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
    std::vector<std::string> vecWanted = Doc(m_dir / "first.tgdb").column("SELECT name FROM groups");
    for (const std::string& strName : Doc(m_dir / "second.tgdb").column("SELECT name FROM groups"))
        vecWanted.push_back(strName);
    std::sort(vecWanted.begin(), vecWanted.end());
    for (int nPair = 0; nPair < 5; ++nPair) {
        SCOPED_TRACE(nPair);
        fs::remove(m_dir / "both.tgdb");
        Process first(m_dir, {"import", strFirst, "--db", "both.tgdb"});
        Process second(m_dir, {"import", strSecond, "--db", "both.tgdb"});
        const Result r1 = first.wait();
        const Result r2 = second.wait();
        EXPECT_EQ(r1.nStatus, 0) << r1.strErr;
        EXPECT_EQ(r2.nStatus, 0) << r2.strErr;
        Doc doc(m_dir / "both.tgdb");
        EXPECT_EQ(doc.column("SELECT name FROM groups ORDER BY name"), vecWanted);
        EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
    }
}

// A first import into a document that does not exist yet, refused (its files
// give no group) after it waited: another import made the document and
// committed its groups meanwhile, and a writer held the lock as the refused
// one came to take it. The document keeps all of that.
TEST_F(CliTest, ARefusedFirstImportKeepsWhatOthersCommittedMeanwhile) {
    const fs::path semi = semicolonSample("semi");
    HoldPoint hold(m_dir, "open");
    Process refused(m_dir, {"import", semi.string(), "--db", "both.tgdb"}, hold.env());
    ASSERT_TRUE(hold.waitUntilHeld(refused.pid())) << refused.err();
    ASSERT_FALSE(fs::exists(m_dir / "both.tgdb"));
    const Result other = run({"import", kSample, "--db", "both.tgdb"});
    ASSERT_EQ(other.nStatus, 0) << other.strErr;
    std::vector<std::string> vecWanted = Doc(m_dir / "both.tgdb").column("SELECT name FROM groups");
    vecWanted.push_back("Written meanwhile");
    std::sort(vecWanted.begin(), vecWanted.end());
    sqlite3* pOther = writerHoldingAGroup(m_dir / "both.tgdb");
    ASSERT_NE(pOther, nullptr);
    hold.release();
    EXPECT_TRUE(waitForError(refused, "tgimport: waiting for another import into both.tgdb\n")) << refused.err();
    sqlite3_busy_timeout(pOther, 10000);
    EXPECT_EQ(sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pOther);
    const Result r = refused.wait();
    EXPECT_EQ(r.nStatus, 1) << r.strErr;
    EXPECT_TRUE(contains(r.strErr, "tgimport: no triangle group from these files: ")) << r.strErr;
    ASSERT_TRUE(fs::exists(m_dir / "both.tgdb"));
    Doc doc(m_dir / "both.tgdb");
    EXPECT_EQ(doc.column("SELECT name FROM groups ORDER BY name"), vecWanted);
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
}

// A first import into a document that does not exist yet made it and holds
// its write lock; a second import waits for it with the document open. The
// first is refused and removes the document it made: the second, once it
// has the lock, sees its file gone, makes the document anew and keeps its
// groups there.
TEST_F(CliTest, AnImportThatWaitedForARefusedFirstImportMakesTheDocumentAnew) {
    ASSERT_EQ(run({"import", kSample, "--db", "alone.tgdb"}).nStatus, 0);
    const std::vector<std::string> vecWanted = Doc(m_dir / "alone.tgdb").column("SELECT name FROM groups ORDER BY name");
    const fs::path semi = semicolonSample("semi");
    // (Its first write lock makes the document, its second is the import's.)
    HoldPoint hold(m_dir, "begin:2");
    Process refused(m_dir, {"import", semi.string(), "--db", "both.tgdb"}, hold.env());
    ASSERT_TRUE(hold.waitUntilHeld(refused.pid())) << refused.err();
    ASSERT_TRUE(fs::exists(m_dir / "both.tgdb"));
    Process waiting(m_dir, {"import", kSample, "--db", "both.tgdb"});
    EXPECT_TRUE(waitForError(waiting, "tgimport: waiting for another import into both.tgdb\n")) << waiting.err();
    hold.release();
    const Result r1 = refused.wait();
    const Result r2 = waiting.wait();
    EXPECT_EQ(r1.nStatus, 1) << r1.strErr;
    EXPECT_TRUE(contains(r1.strErr, "tgimport: no triangle group from these files: ")) << r1.strErr;
    EXPECT_EQ(r2.nStatus, 0) << r2.strErr;
    ASSERT_TRUE(fs::exists(m_dir / "both.tgdb"));
    Doc doc(m_dir / "both.tgdb");
    EXPECT_EQ(doc.column("SELECT name FROM groups ORDER BY name"), vecWanted);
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
        const Result groups = run({"groups"});
        EXPECT_EQ(groups.nStatus, 0) << groups.strErr;
        const Result exported = run({"export", "--out", "export-" + std::to_string(nRead)});
        EXPECT_EQ(exported.nStatus, 0) << exported.strErr;
        const Result shown = run({"show", "Allstate Ins Co Grp_86_WC_10x10"});
        EXPECT_EQ(shown.nStatus, 0) << shown.strErr;
        return Seen{groups.strOut.substr(0, groups.strOut.find('\n')),
                    exported.strOut.substr(0, exported.strOut.find(" to ")), shown.strOut};
    };
    const auto before = read(0);
    const fs::path dir = generateSet(m_dir / "large", 3000);
    Process process(m_dir, {"import", dir.string()});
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
        Doc doc(m_dir / "triangles.tgdb");
        for (const std::string& strSql : vecQuery)
            vecBefore.push_back(doc.value(strSql));
    }
    // A backslash before an ordinary letter is no escape the directory knows.
    const fs::path dir = copySample("broken");
    std::string strInfo = readFile(dir / "General Info.csv");
    const std::size_t nAt = strInfo.find("\"FM Global\"");
    ASSERT_NE(nAt, std::string::npos);
    strInfo.replace(nAt, 11, "\"FM \\Global\"");
    std::ofstream((dir / "General Info.csv").string(), std::ios::binary) << strInfo;

    const Result r = run({"import", dir.string(), "--update"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(contains(r.strErr, "tgimport: the company directory \"General Info.csv\" has a malformed escape: "))
        << r.strErr;
    EXPECT_TRUE(contains(r.strErr, "tgimport: the document triangles.tgdb is unchanged\n")) << r.strErr;
    Doc doc(m_dir / "triangles.tgdb");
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
    const std::string strAll = Doc(m_dir / "plain.tgdb").value("SELECT count(*) FROM groups");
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
        const Result r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << r.strErr;
        if (c.nStatus != 0) {
            EXPECT_EQ(r.strErr, c.strErr);
        }
        if (c.strGroups.empty()) {
            EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));
            continue;
        }
        Doc doc(m_dir / "triangles.tgdb");
        EXPECT_EQ(doc.value("SELECT count(*) FROM groups"), c.strGroups);
    }
}

//! The text of \p path with line \p nLine (from 1) replaced by \p strLine.
void replaceLine(const fs::path& path, int nLine, const std::string& strLine) {
    std::istringstream lines(readFile(path));
    std::string strText, str;
    for (int n = 1; std::getline(lines, str); ++n)
        strText += (n == nLine ? strLine : str) + "\n";
    std::ofstream(path.string(), std::ios::binary | std::ios::trunc) << strText;
}

//! The log's and the account's name for a set whose first data file is Schedule1, today.
std::string logStem() {
    return "CAS Schedule1 20131231 imported on " +
           boost::gregorian::to_iso_string(boost::gregorian::day_clock::local_day());
}

// One value of the sample made unreadable: a plain import takes it as the
// reading rules say and reports it; check reports it and fails; --strict
// refuses the import and writes nothing.
TEST_F(CliTest, BrokenInputIsReportedCheckedAndRefusedUnderStrict) {
    const fs::path dir = copySample("changed");
    const fs::path data = dir / "CAS Schedule1 20131231.csv";
    replaceLine(data, 58, "86,4,2004,2005,37,abc");
    const std::string strAccount = (m_dir / (logStem() + " unused rows.csv")).string();
    const std::string strLines = "Broken input: 1 row unreadable-number\nUnused rows: " + strAccount +
                                 "\nLog: " + (m_dir / (logStem() + ".txt")).string() + "\n";

    const Result checked = run({"check", dir.string()});
    EXPECT_EQ(checked.nStatus, 1) << checked.strErr;
    EXPECT_TRUE(contains(checked.strOut, "An import of these files would give:\n44 triangle groups were created.\n"))
        << checked.strOut;
    EXPECT_TRUE(contains(checked.strOut, strLines + "Nothing was written but the log and the account.\n"))
        << checked.strOut;
    EXPECT_TRUE(contains(checked.strErr, "tgimport: these files hold broken input (see the account)\n"));
    EXPECT_EQ(readFile(strAccount), "file,line,reason,company,line_of_business,text\n" + data.string() +
                                        ",58,unreadable-number,86,4,\"86,4,2004,2005,37,abc\"\n");
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    const Result strict = run({"import", dir.string(), "--strict"});
    EXPECT_EQ(strict.nStatus, 1);
    EXPECT_EQ(strict.strOut, strLines);
    EXPECT_TRUE(contains(strict.strErr, "tgimport: --strict: these files hold broken input (see the account); "
                                        "nothing was written to triangles.tgdb\n"))
        << strict.strErr;
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    const Result imported = run({"import", dir.string()});
    EXPECT_EQ(imported.nStatus, 0) << imported.strErr;
    EXPECT_TRUE(contains(imported.strOut, " triangle groups were skipped because the paid losses triangle is either "
                                          "missing or does not contain any positive values.\nStatement year 2013 (of "
                                          "the date in the file names): accident years 1994-2013 in the 20x10 groups, "
                                          "2004-2013 in the 10x10 groups\n" + strLines))
        << imported.strOut;
}

// A value read by its leading digits would be stored as a wrong figure
// without a word: a number followed by more is unreadable, and a value split
// by a thousands separator is a long row; both are broken input.
TEST_F(CliTest, NumbersFollowedByMoreAndLongRowsAreBrokenInput) {
    const fs::path dir = copySample("numbers");
    const fs::path data = dir / "CAS Schedule1 20131231.csv";
    // line  the row as the sample has it   changed to
    replaceLine(data, 4, "86,4,2004,2006,38,220744abc");
    replaceLine(data, 5, "86,4,2004,2007,38,25I595");
    replaceLine(data, 6, "86,4,2004,2008,38,274156 USD");
    replaceLine(data, 7, "86,4,2004,2009,38,1e5x");
    replaceLine(data, 3, "86,4,2004,2005,38,155,905");
    const Result checked = run({"check", dir.string(), "--quiet"});
    EXPECT_EQ(checked.nStatus, 1) << checked.strErr;
    EXPECT_TRUE(contains(checked.strOut, "Broken input: 4 rows unreadable-number\n")) << checked.strOut;
    EXPECT_TRUE(contains(checked.strOut, "Broken input: 1 row long-row (a row has six fields; a comma inside a value, "
                                         "such as a thousands separator, splits it)\n"))
        << checked.strOut;
    const Result strict = run({"import", dir.string(), "--strict", "--quiet"});
    EXPECT_EQ(strict.nStatus, 1);
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    // Imported anyway, the cells stay empty instead of holding 220744, 25, 274156, 1e5 and 155.
    ASSERT_EQ(run({"import", dir.string(), "--quiet"}).nStatus, 0);
    const Result shown = run({"show", "Allstate Ins Co Grp_86_WC_10x10", "PL(C)", "--csv"});
    ASSERT_EQ(shown.nStatus, 0) << shown.strErr;
    EXPECT_TRUE(contains(shown.strOut, "\n2004,70571,0,0,0,0,0,")) << shown.strOut;
}

// A statement of another year: the sample with every year moved by ten and
// its files named 2023 imports as the 2013 one does; files of two dates are
// refused before anything is read.
TEST_F(CliTest, AStatementOfAnotherYear) {
    const fs::path dir = m_dir / "2023";
    fs::create_directories(dir);
    fs::copy_file(fs::path(kSample) / "General Info.csv", dir / "General Info.csv");
    for (const char* szFile : {"CAS Schedule1", "CAS Schedule2"}) {
        std::istringstream iss(readFile(fs::path(kSample) / (std::string(szFile) + " 20131231.csv")));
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
    const Result listed = run({"list", dir.string()});
    ASSERT_EQ(listed.nStatus, 0) << listed.strErr;
    EXPECT_TRUE(contains(listed.strOut, "52 groups in 2 data files\nStatement year 2023 (of the date in the file "
                                        "names): accident years 2004-2023 in the 20x10 groups, 2014-2023 in the 10x10 "
                                        "groups\n"))
        << listed.strOut;
    const Result checked = run({"check", dir.string(), "--quiet"});
    EXPECT_EQ(checked.nStatus, 0) << checked.strOut << checked.strErr;
    EXPECT_TRUE(contains(checked.strOut, "44 triangle groups were created.\n")) << checked.strOut;

    // Given another year, every row lies outside its years: one line says so.
    const Result outside = run({"import", dir.string(), "--statement-year", "2013", "--quiet"});
    EXPECT_EQ(outside.nStatus, 1);
    EXPECT_TRUE(contains(outside.strErr, "tgimport: no triangle group from these files: every row is outside accident "
                                         "years 1994-2013 of the statement year 2013 given for the import; the rows "
                                         "have accident years 2014-2023\n"))
        << outside.strErr;
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    ASSERT_EQ(run({"import", dir.string(), "--quiet"}).nStatus, 0);
    const Result shown = run({"show", "Allstate Ins Co Grp_86_WC_10x10"});
    EXPECT_TRUE(contains(shown.strOut, "Accident years 2014-2023 (10)")) << shown.strOut;

    fs::rename(dir / "CAS Schedule2 20231231.csv", dir / "CAS Schedule2 20221231.csv");
    const Result mixed = run({"list", dir.string()});
    EXPECT_EQ(mixed.nStatus, 1);
    EXPECT_TRUE(contains(mixed.strErr, "The data files name different dates")) << mixed.strErr;
    EXPECT_EQ(run({"list", dir.string(), "--statement-year", "2023"}).nStatus, 0);
}

//! The fields of a CSV line without quotes.
std::vector<std::string> plainFields(const std::string& strLine) {
    std::vector<std::string> vecFields(1);
    for (const char c : strLine) {
        if (c == ',')
            vecFields.emplace_back();
        else if (c != '\r')
            vecFields.back() += c;
    }
    return vecFields;
}

// The CAS Loss Reserving Database converted and imported: every paid,
// incurred (with and without bulk and IBNR) and bulk cell of every company's
// 10x10 group, and of the industry aggregate's (the companies' sums), is the
// CAS figure; the net earned premium is the group's "EP".
TEST_F(CliTest, ConvertedCasDataImportWithTheCasFigures) {
    const std::string strCas = std::string(TG_FIXTURES_DIR) + "/cas/clrd-part.csv";
    const Result converted = run({"convert-cas", strCas, "--out", "converted"});
    ASSERT_EQ(converted.nStatus, 0) << converted.strErr;
    EXPECT_TRUE(contains(converted.strOut, "Read 660 rows of 4 companies in 6 lines (12 blocks), accident years "
                                           "1988-1997 as at 1997\n"))
        << converted.strOut;
    EXPECT_TRUE(fs::exists(m_dir / "converted" / "CAS Schedule 19971231.csv"));
    const Result imported = run({"import", "converted", "--strict", "--quiet"});
    ASSERT_EQ(imported.nStatus, 0) << imported.strErr << imported.strOut;
    EXPECT_TRUE(contains(imported.strOut, "accident years 1978-1997 in the 20x10 groups, 1988-1997 in the 10x10"))
        << imported.strOut;
    ASSERT_EQ(run({"export", "--out", "exported"}).nStatus, 0);

    // The exported cells of the 10x10 groups: (company, line, triangle, accident year, evaluation year) to value.
    std::map<std::tuple<std::string, std::string, std::string, int, int>, double> mapCells;
    {
        std::istringstream iss(readFile(m_dir / "exported" / "triangles.csv"));
        std::string strLine;
        std::getline(iss, strLine);
        while (std::getline(iss, strLine)) {
            const std::vector<std::string> vecFields = plainFields(strLine);
            if (vecFields[0].size() < 6 || vecFields[0].compare(vecFields[0].size() - 6, 6, "_10x10") != 0)
                continue;
            mapCells[{vecFields[7], vecFields[8], vecFields[1], std::stoi(vecFields[2]), std::stoi(vecFields[4])}] =
                std::stod(vecFields[5]);
        }
    }
    std::map<std::tuple<std::string, std::string, int>, double> mapPremiums;
    {
        std::istringstream iss(readFile(m_dir / "exported" / "premiums.csv"));
        std::string strLine;
        std::getline(iss, strLine);
        while (std::getline(iss, strLine)) {
            const std::vector<std::string> vecFields = plainFields(strLine);
            const std::string& strGroup = vecFields[0];
            if (vecFields[1] != "EP" || strGroup.compare(strGroup.size() - 6, 6, "_10x10") != 0)
                continue;
            // The group name ends in _NUMBER_LINE_10x10.
            const std::size_t nLineStart = strGroup.rfind('_', strGroup.size() - 7) + 1;
            const std::size_t nNumberStart = strGroup.rfind('_', nLineStart - 2) + 1;
            mapPremiums[{strGroup.substr(nNumberStart, nLineStart - 1 - nNumberStart),
                         strGroup.substr(nLineStart, strGroup.size() - 6 - nLineStart), std::stoi(vecFields[2])}] =
                std::stod(vecFields[3]);
        }
    }

    // The CAS rows, and the industry's sums of them.
    const std::map<std::string, std::string> mapLines = {{"ppauto", "PPA"}, {"comauto", "CAL"}, {"wkcomp", "WC"},
                                                         {"medmal", "MMCm"}, {"othliab", "OLOcc"}, {"prodliab", "PLOcc"}};
    std::map<std::tuple<std::string, std::string, std::string, int, int>, double> mapExpected;
    std::map<std::tuple<std::string, std::string, int>, double> mapExpectedPremiums;
    std::istringstream iss(readFile(strCas));
    std::string strLine;
    std::getline(iss, strLine);
    std::size_t nRows = 0;
    while (std::getline(iss, strLine)) {
        // GRCODE,GRNAME,AccidentYear,DevelopmentYear,DevelopmentLag,IncurLoss,CumPaidLoss,BulkLoss,
        // EarnedPremDIR,EarnedPremCeded,EarnedPremNet,Single,PostedReserve97,LOB
        const std::vector<std::string> f = plainFields(strLine);
        const std::string& strLineCode = mapLines.at(f[13]);
        const int nAccident = std::stoi(f[2]);
        const int nEvaluation = std::stoi(f[3]);
        const double dIncurred = std::stod(f[5]), dPaid = std::stod(f[6]), dBulk = std::stod(f[7]);
        for (const std::string& strCompany : {f[0], std::string("99200")}) {
            mapExpected[{strCompany, strLineCode, "PL(C)", nAccident, nEvaluation}] += dPaid;
            mapExpected[{strCompany, strLineCode, "Ultimate Held", nAccident, nEvaluation}] += dIncurred;
            mapExpected[{strCompany, strLineCode, "Bulk & IBNR", nAccident, nEvaluation}] += dBulk;
            mapExpected[{strCompany, strLineCode, "IL(C)", nAccident, nEvaluation}] += dIncurred - dBulk;
            if (nEvaluation == 1997)
                mapExpectedPremiums[{strCompany, strLineCode, nAccident}] += std::stod(f[10]);
        }
        ++nRows;
    }
    ASSERT_EQ(660u, nRows);
    for (const auto& expected : mapExpected) {
        const auto it = mapCells.find(expected.first);
        ASSERT_NE(it, mapCells.end()) << std::get<0>(expected.first) << " " << std::get<1>(expected.first) << " "
                                      << std::get<2>(expected.first) << " " << std::get<3>(expected.first) << "/"
                                      << std::get<4>(expected.first);
        EXPECT_EQ(expected.second, it->second) << std::get<0>(expected.first) << " " << std::get<1>(expected.first)
                                               << " " << std::get<2>(expected.first) << " "
                                               << std::get<3>(expected.first) << "/" << std::get<4>(expected.first);
    }
    EXPECT_EQ(mapExpectedPremiums, mapPremiums);
    // 12 blocks and the industry's 6, each 4 triangles of 55 cells.
    EXPECT_EQ(18u * 4 * 55, mapExpected.size());
}

// A CAS file of one line: the line from its columns' suffix, the lower
// triangle left out; a statement year moves every year; refusals.
TEST_F(CliTest, ConvertCasOfOneLineAndItsRefusals) {
    const std::string strCas = std::string(TG_FIXTURES_DIR) + "/cas/wkcomp_pos-part.csv";
    const Result converted = run({"convert-cas", strCas, "--out", "one", "--statement-year", "2023"});
    ASSERT_EQ(converted.nStatus, 0) << converted.strErr;
    EXPECT_TRUE(contains(converted.strOut, "Left out 2 rows evaluated after 1997 (the lower triangle, from later "
                                           "statements)\nEvery year moved by +26 to the statement year 2023\n"))
        << converted.strOut;
    const std::string strData = readFile(m_dir / "one" / "CAS Schedule 20231231.csv");
    EXPECT_TRUE(contains(strData, "\n86,4,2014,2014,38,70571\n")) << strData.substr(0, 200);
    EXPECT_TRUE(contains(strData, "\n99200,4,2023,2023,38,691\n"));
    EXPECT_FALSE(contains(strData, "99999"));
    EXPECT_TRUE(contains(readFile(m_dir / "one" / "General Info.csv"),
                         "\n86,\"Allstate Ins Co Grp\",\"0\",\"1\",\"CAS Loss Reserving Database\",\"1988-1997\",,,,,,,,,,,,,\n"));
    ASSERT_EQ(run({"import", "one", "--strict", "--quiet"}).nStatus, 0);

    // The folder holds CSV files now: a second conversion into it is refused.
    const Result again = run({"convert-cas", strCas, "--out", "one"});
    EXPECT_EQ(again.nStatus, 1);
    EXPECT_TRUE(contains(again.strErr, "holds CSV files already (CAS Schedule 20231231.csv, ...)")) << again.strErr;
    // A file that is no CAS file.
    const Result wrong = run({"convert-cas", kSample + "/CAS Schedule1 20131231.csv", "--out", "wrong"});
    EXPECT_EQ(wrong.nStatus, 1);
    EXPECT_TRUE(contains(wrong.strErr, "no column GRCODE")) << wrong.strErr;
    EXPECT_EQ(run({"convert-cas", strCas}).nStatus, 2);
}

TEST_F(CliTest, CleanSampleChecksCleanAndWritesNoDocument) {
    const Result r = run({"check", kSample});
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_TRUE(contains(r.strOut, "An import of these files would give:\n44 triangle groups were created.\n8 triangle "
                                   "groups were skipped"))
        << r.strOut;
    EXPECT_FALSE(contains(r.strOut, "Unused rows"));
    EXPECT_TRUE(contains(r.strOut, "\nNothing was written but the log.\n")) << r.strOut;
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));
    EXPECT_FALSE(fs::exists(m_dir / (logStem() + " unused rows.csv")));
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
        std::istringstream issDirectory(readFile(strangers / "General Info.csv"));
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
        const Result r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << r.strErr;
        ASSERT_GE(r.strErr.size(), c.strErrEnd.size()) << r.strErr;
        EXPECT_EQ(r.strErr.substr(r.strErr.size() - c.strErrEnd.size()), c.strErrEnd);
        EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));
        EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb-wal"));
    }
}

TEST_F(CliTest, LocaleThatIsNotInstalledWarnsOnceAndImports) {
    const Result r = run({"import", kSample}, {{"LANG", "xx_YY.UTF-8"}});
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

TEST_F(CliTest, InterruptedImportKeepsWholeGroups) {
    const fs::path dir = generateSet(m_dir / "large", 3000);
    Process process(m_dir, {"import", dir.string()});
    // Wait for the first progress line, then press Ctrl-C.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!contains(process.err(), "%] ") && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(process.pid(), SIGINT), 0);
    const Result r = process.wait();
    ASSERT_EQ(r.nStatus, 130) << r.strOut << r.strErr;
    EXPECT_TRUE(contains(r.strErr, "tgimport: stopping after the group being built (press Ctrl-C again to quit at once)\n"));
    EXPECT_TRUE(contains(r.strErr, "tgimport: import stopped: Importing aborted\n")) << r.strErr;

    Doc doc(m_dir / "triangles.tgdb");
    EXPECT_EQ(doc.value("PRAGMA integrity_check"), "ok");
    const int nGroups = std::stoi(doc.value("SELECT count(*) FROM groups"));
    EXPECT_GT(nGroups, 0);
    EXPECT_LT(nGroups, 6000);
    // Whole groups: every saved group has as many triangles and variables as
    // the others of its size.
    EXPECT_EQ(doc.column("SELECT count(DISTINCT n) FROM (SELECT g.last_origin, count(t.id) AS n FROM groups g "
                         "JOIN triangles t ON t.group_id = g.id GROUP BY g.id) GROUP BY last_origin"),
              std::vector<std::string>(doc.column("SELECT DISTINCT last_origin FROM groups").size(), "1"));
    EXPECT_EQ(doc.column("SELECT count(DISTINCT n) FROM (SELECT g.last_origin, json_array_length(v.list) AS n FROM groups g "
                         "JOIN variables v ON v.group_id = g.id) GROUP BY last_origin"),
              std::vector<std::string>(doc.column("SELECT DISTINCT last_origin FROM groups").size(), "1"));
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
    const Result r = run({"import", kSample, "--db", "plain.tgdb", "--verbose"});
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

    const Result quiet = run({"import", kSample, "--db", "quiet.tgdb", "--quiet"});
    ASSERT_EQ(quiet.nStatus, 0);
    EXPECT_EQ(quiet.strErr, "");
    EXPECT_EQ(quiet.strOut.substr(0, quiet.strOut.find(' ')), "44");
}

//! The sample imported once into sample.tgdb of the test's folder.
class ReadCommandsTest : public CliTest {
protected:
    void SetUp() override {
        const Result r = run({"import", kSample, "--db", "sample.tgdb", "--quiet"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
    }
    //! The groups `groups ARGS --format json` lists, by name.
    std::vector<std::string> listed(std::vector<std::string> vecArgs) const {
        vecArgs.insert(vecArgs.begin(), "groups");
        for (const char* sz : {"--db", "sample.tgdb", "--format", "json"})
            vecArgs.push_back(sz);
        const Result r = run(vecArgs);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        std::vector<std::string> vecNames;
        for (const nlohmann::json& group : nlohmann::json::parse(r.strOut))
            vecNames.push_back(group.at("group").get<std::string>());
        return vecNames;
    }
};

TEST_F(ReadCommandsTest, GroupsFilterSortAndWriteMachineFormats) {
    const std::vector<std::string> vecAllstate{"Allstate Ins Co Grp_86_WC_20x10", "Allstate Ins Co Grp_86_WC_10x10",
                                               "Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_PLOcc_10x10"};
    struct Case {
        std::vector<std::string> vecArgs;
        std::vector<std::string> vecGroups;
    };
    const Case cases[] = {
        // filters                                   groups, in this order
        {{"--company", "86"}, vecAllstate},
        {{"--name", "ALLSTATE"}, vecAllstate},
        {{"--company", "86", "--company", "655", "--line", "wc", "--shape", "10x10"},
         {"Allstate Ins Co Grp_86_WC_10x10", "FM Global_655_WC_10x10"}},
        {{"--company", "86", "--sort", "-ibnr_share"},
         {"Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_PLOcc_10x10", "Allstate Ins Co Grp_86_WC_20x10",
          "Allstate Ins Co Grp_86_WC_10x10"}},
        {{"--company", "86", "--sort", "group"},
         {"Allstate Ins Co Grp_86_PLOcc_10x10", "Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_WC_10x10",
          "Allstate Ins Co Grp_86_WC_20x10"}},
        {{"--company", "1"}, {}},
        // --where: banded figures by their number, texts in any case
        {{"--company", "86", "--where", "Loss Ratio>77.2"},
         {"Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_PLOcc_10x10"}},
        {{"--where", "loss ratio <= 77.16", "--company", "86", "--shape", "10x10"}, {"Allstate Ins Co Grp_86_WC_10x10"}},
        {{"--where", "Company Name=ALLSTATE INS CO GRP"}, vecAllstate},
        {{"--where", "Company Number=86", "--where", "Dimensions!=20x10"},
         {"Allstate Ins Co Grp_86_WC_10x10", "Allstate Ins Co Grp_86_PLOcc_10x10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.vecArgs), c.vecGroups) << c.vecArgs[0] << " " << c.vecArgs[1];

    // The directory's name finds every group of a company, however its group names were shortened.
    const std::vector<std::string> vecYasuda = listed({"--name", "yasuda fire & marine ins co of"});
    ASSERT_EQ(vecYasuda.size(), 10u);
    EXPECT_EQ(vecYasuda[4], "Yasuda Fire & Marine Ins Co Of Am_11126_WC_20x10");
    EXPECT_EQ(vecYasuda[6], "Yasuda Fire & Marine Ins Co Of_11126_OLOcc_20x10");

    // What the document or the importer does not know is a failure that lists what there is.
    const Result line = run({"groups", "--db", "sample.tgdb", "--line", "XX"});
    EXPECT_EQ(line.nStatus, 1);
    EXPECT_TRUE(contains(line.strErr, "tgimport: 'XX' is not a line of business; the lines are HOFO (Homeowners / "
                                      "Farmowners), PPA (Private Passenger Auto Liability/Medical), "))
        << line.strErr;
    EXPECT_TRUE(contains(line.strErr, ", WC (Workers Compensation), ")) << line.strErr;
    EXPECT_EQ(listed({"--line", "HOFO"}), std::vector<std::string>()); // a line the document has no group of
    const Result variable = run({"groups", "--db", "sample.tgdb", "--where", "Lost Ratio>3"});
    EXPECT_EQ(variable.nStatus, 1);
    EXPECT_EQ(variable.strErr, "tgimport: no group of the document sample.tgdb has a variable 'Lost Ratio'; "
                               "'tgimport variables' lists them\n");
    const Result form = run({"groups", "--db", "sample.tgdb", "--where", "Loss Ratio"});
    EXPECT_EQ(form.nStatus, 2);
    EXPECT_TRUE(contains(form.strErr, "tgimport: --where needs NAME OP VALUE with OP one of =, !=, <, <=, >, >= (as in "
                                      "\"Loss Ratio>90\"), not 'Loss Ratio'\n"))
        << form.strErr;

    // Full texts and numbers in the machine formats; the figures are the
    // group's variables (FM Global has no survival ratio and no IBNR share).
    const Result json = run({"groups", "--db", "sample.tgdb", "--company", "86", "--line", "PLOcc", "--shape", "20x10",
                             "--format", "json"});
    const nlohmann::json group = nlohmann::json::parse(json.strOut).at(0);
    EXPECT_EQ(group.at("line_of_business"), "R1-Products Liability -- Occurrence");
    EXPECT_EQ(group.at("company_number"), 86);
    EXPECT_EQ(group.at("loss_ratio"), 77.3);
    EXPECT_EQ(group.at("earned_premium"), 301788);
    const Result csv = run({"groups", "--db", "sample.tgdb", "--company", "655", "--shape", "20x10", "--format", "csv"});
    EXPECT_EQ(csv.strOut,
              "id,group,company_number,company_name,line,line_of_business,shape,first_year,accident_years,"
              "development_years,loss_ratio,earned_premium,reserves_held,survival_ratio,ibnr_share,relative_loss_ratio,"
              "relative_survival_ratio,parent_group\r\n" +
                  Doc(m_dir / "sample.tgdb").value("SELECT id FROM groups WHERE name = 'FM Global_655_WC_20x10'") +
                  ",FM Global_655_WC_20x10,655,FM Global,WC,D-Workers Compensation,20x10,1994,20,10,"
                  "0.13,762,0,,,0.00,,\r\n")
        << csv.strErr;
    const Result tsv = run({"groups", "--db", "sample.tgdb", "--company", "655", "--format", "tsv"});
    EXPECT_TRUE(contains(tsv.strOut, "\tFM Global\tWC\tD-Workers Compensation\t10x10\t2004\t10\t10\t")) << tsv.strOut;
    const Result table = run({"groups", "--db", "sample.tgdb", "--line", "WC"});
    EXPECT_EQ(table.strOut.substr(0, table.strOut.find('\n')),
              "Document sample.tgdb: 10 of 44 groups, data source 20131231, accident years 1994-2013");

    const Result bad = run({"groups", "--db", "sample.tgdb", "--sort", "colour"});
    EXPECT_EQ(bad.nStatus, 2);
    EXPECT_TRUE(contains(bad.strErr, "tgimport: --sort must be one of id, group, ")) << bad.strErr;
}

TEST_F(ReadCommandsTest, ShowFindsAGroupByNameCaseIdCompanyNumberPrefixOrWordsAndATriangleInAnyCase) {
    const std::string strID = Doc(m_dir / "sample.tgdb").value("SELECT id FROM groups WHERE name = 'FM Global_655_WC_10x10'");
    const std::string strID20 = std::to_string(std::stoi(strID) - 1);
    struct Case {
        std::string strQuery;
        int nStatus;
        std::string strText; // the first line of the standard output, or the standard error
    };
    const Case cases[] = {
        // query                      status  first line or error
        {"FM Global_655_WC_10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"fm global_655_wc_10X10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {strID, 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"fm global_655_WC_1", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"FM Global", 1,
         "tgimport: 'FM Global' starts the names of 2 groups of the document sample.tgdb: 'FM Global_655_WC_20x10' (ID " +
             std::to_string(std::stoi(strID) - 1) + ") or 'FM Global_655_WC_10x10' (ID " + strID +
             "); give the whole name or the ID\n"},
        {"FM Globl_655_WC_10x10", 1,
         "tgimport: the document sample.tgdb has no group 'FM Globl_655_WC_10x10'; the nearest: 'FM Global_655_WC_10x10', "
         "'FM Global_655_WC_20x10', 'Total_99200_WC_10x10', 'Total_99200_WC_20x10' or 'Total_99200_PPA_10x10'\n"},
        // A company number: its one group, or its groups listed; with the line and shape, one of them.
        {"655", 1,
         "tgimport: '655' names 2 groups of the document sample.tgdb: 'FM Global_655_WC_20x10' (ID " + strID20 +
             ") or 'FM Global_655_WC_10x10' (ID " + strID + "); give the whole name or the ID\n"},
        {"655 WC 10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"655_wc_10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"655 PPA", 1,
         "tgimport: the document sample.tgdb has no group '655 PPA'; the nearest: 'Total_99200_PPA_20x10', "
         "'Total_99200_PPA_10x10', 'FM Global_655_WC_20x10', 'FM Global_655_WC_10x10' or 'Total_99200_CAL_20x10'\n"},
        // Words of the names, in any order and case: the groups that hold them all are the nearest.
        {"global wc 10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"FM Global WC", 1,
         "tgimport: the document sample.tgdb has no group 'FM Global WC'; the nearest: 'FM Global_655_WC_20x10' or "
         "'FM Global_655_WC_10x10'\n"},
    };
    for (const Case& c : cases) {
        const Result r = run({"show", c.strQuery, "--db", "sample.tgdb"});
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strQuery;
        EXPECT_EQ(c.nStatus == 0 ? r.strOut.substr(0, r.strOut.find('\n')) : r.strErr, c.strText) << c.strQuery;
    }
    // A triangle by its name in another letter case; an unknown one lists the group's triangles.
    const Result triangle = run({"show", strID, "pl(c)", "--db", "sample.tgdb"});
    EXPECT_EQ(triangle.strOut.substr(0, triangle.strOut.find('\n')),
              "FM Global_655_WC_10x10 / PL(C) (Paid losses, cumulative, multiplier 1000)");
    const Result unknown = run({"show", strID, "XL", "--db", "sample.tgdb"});
    EXPECT_EQ(unknown.nStatus, 1);
    EXPECT_TRUE(contains(unknown.strErr, "tgimport: the group 'FM Global_655_WC_10x10' has no triangle 'XL'; its "
                                         "triangles: PL(C), Ultimate Held, "))
        << unknown.strErr;
}

TEST_F(ReadCommandsTest, ShowPremiumsAndExposuresAsTables) {
    // Earned premium of Allstate (86), line 4, accident year 2004: the row
    // "86,4,2004,,3,394742" of CAS Schedule1.
    const Result premiums = run({"show", "Allstate Ins Co Grp_86_WC_10x10", "--premiums", "--db", "sample.tgdb"});
    ASSERT_EQ(premiums.nStatus, 0) << premiums.strErr;
    EXPECT_TRUE(contains(premiums.strOut,
                         "Allstate Ins Co Grp_86_WC_10x10 / premiums (2; multiplier EP 1000, Ultimate Held 1000)\n"))
        << premiums.strOut;
    std::istringstream first(premiums.strOut.substr(premiums.strOut.find("\n         2004")));
    std::string strYear, strEP;
    first >> strYear >> strEP;
    EXPECT_EQ(strEP, "394742");
    const Result exposures = run({"show", "FM Global_655_WC_10x10", "--exposures", "--db", "sample.tgdb"});
    ASSERT_EQ(exposures.nStatus, 0) << exposures.strErr;
    std::istringstream iss(exposures.strOut);
    std::string strLine;
    std::vector<std::string> vecLines;
    while (std::getline(iss, strLine))
        vecLines.push_back(strLine);
    ASSERT_EQ(vecLines.size(), 14u) << exposures.strOut; // title, blank, header, ten years, total
    EXPECT_EQ(vecLines[2], "Accident year  Exp_EP");
    EXPECT_EQ(vecLines[3].substr(0, 13), "         2004");
    EXPECT_EQ(vecLines[13].substr(0, 13), "        Total");
}

TEST_F(ReadCommandsTest, ExportSelectsGroupsAndKeepsAnEarlierExport) {
    const Result r = run({"export", "--db", "sample.tgdb", "--out", "out", "--company", "655", "--shape", "10x10"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "Exported 1 groups (11 triangles, 605 cells) to out\n");
    const std::string strTriangles = readFile(m_dir / "out" / "triangles.csv");
    EXPECT_EQ(std::count(strTriangles.begin(), strTriangles.end(), '\n'), 606);
    EXPECT_FALSE(contains(strTriangles, "Allstate"));
    EXPECT_TRUE(contains(strTriangles, "\r\nFM Global_655_WC_10x10,PL(C),2004,1,2004,"));

    // An earlier export is refused, then replaced whole with --force.
    std::ofstream((m_dir / "out" / "notes.txt").string()) << "mine\n";
    const Result again = run({"export", "--db", "sample.tgdb", "--out", "out", "--format", "json"});
    EXPECT_EQ(again.nStatus, 1);
    EXPECT_EQ(again.strErr, "tgimport: the folder out holds an earlier export (triangles.csv, variables.csv, "
                            "premiums.csv, exposures.csv, modelling_sets.csv, link_ratios.csv, ultimates.csv, reserves.csv, "
                            "screen.csv, lookback.csv); add --force to replace it\n");
    const Result forced = run({"export", "--db", "sample.tgdb", "--out", "out", "--format", "json", "--force",
                               "--company", "655"});
    ASSERT_EQ(forced.nStatus, 0) << forced.strErr;
    std::vector<std::string> vecFiles;
    for (fs::directory_iterator it(m_dir / "out"); it != fs::directory_iterator(); ++it)
        vecFiles.push_back(it->path().filename().string());
    std::sort(vecFiles.begin(), vecFiles.end());
    EXPECT_EQ(vecFiles, (std::vector<std::string>{"document.json", "notes.txt"}));
    const nlohmann::json doc = nlohmann::json::parse(readFile(m_dir / "out" / "document.json"));
    ASSERT_EQ(doc.at("groups").size(), 2u);
    EXPECT_EQ(doc.at("groups").at(0).at("name"), "FM Global_655_WC_20x10");

    const Result none = run({"export", "--db", "sample.tgdb", "--out", "none", "--company", "1"});
    EXPECT_EQ(none.nStatus, 1);
    EXPECT_EQ(none.strErr, "tgimport: no group of the document sample.tgdb fits the filters (see 'tgimport groups')\n");
    EXPECT_FALSE(fs::exists(m_dir / "none"));
}

//! The CSV records of \p strText (no field of the sample holds a comma or a
//! quote), each cut to its first \p nFields fields.
std::vector<std::vector<std::string>> csvRecords(const std::string& strText, std::size_t nFields) {
    std::vector<std::vector<std::string>> vecRecords;
    std::istringstream iss(strText);
    std::string strLine;
    while (std::getline(iss, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        std::vector<std::string> vecFields;
        std::size_t nStart = 0;
        for (;;) {
            const std::size_t nComma = strLine.find(',', nStart);
            vecFields.push_back(strLine.substr(nStart, nComma - nStart));
            if (nComma == std::string::npos)
                break;
            nStart = nComma + 1;
        }
        vecFields.resize(std::min(nFields, vecFields.size()));
        vecRecords.push_back(vecFields);
    }
    return vecRecords;
}

// The workbook is read back by openpyxl (Debian's python3-openpyxl, through
// xlsx_cells.py) and compared with the CSV export of the same groups and, for
// the headings of the sheets and blocks, with the document itself.
TEST_F(ReadCommandsTest, XlsxWorkbookHoldsTheFiguresOfTheDocument) {
    const Result xlsx = run({"export", "--db", "sample.tgdb", "--out", "xlsx", "--format", "xlsx", "--company", "86"});
    ASSERT_EQ(xlsx.nStatus, 0) << xlsx.strErr;
    // 11 triangles a group; 155 cells a 20x10 triangle (10 rows of 10, then 10 down to 1), 55 a 10x10 one.
    EXPECT_EQ(xlsx.strOut, "Exported 4 groups (44 triangles, 4620 cells) to xlsx\n");
    ASSERT_EQ(run({"export", "--db", "sample.tgdb", "--out", "csv", "--company", "86"}).nStatus, 0);
    const std::string strCommand = "/usr/bin/python3 " + std::string(TG_SOURCE_DIR) + "/tests/tgimport/xlsx_cells.py '" +
                                   (m_dir / "xlsx" / "triangles.xlsx").string() + "' '" + (m_dir / "cells.csv").string() +
                                   "' '" + (m_dir / "variables.csv").string() + "' '" +
                                   (m_dir / "headings.csv").string() + "'";
    ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;

    // Every cell with its flag, and with the company number and line of the
    // sheet and the type, form and multiplier of its block, in the CSV
    // export's order.
    auto vecExpected = csvRecords(readFile(m_dir / "csv" / "triangles.csv"), 12);
    vecExpected.erase(vecExpected.begin()); // the header
    const auto vecCells = csvRecords(readFile(m_dir / "cells.csv"), 12);
    EXPECT_EQ(vecCells.size(), vecExpected.size());
    EXPECT_TRUE(vecCells == vecExpected);
    ASSERT_FALSE(vecExpected.empty());
    EXPECT_EQ(vecExpected[0], (std::vector<std::string>{"Allstate Ins Co Grp_86_WC_20x10", "PL(C)", "1994", "1", "1994",
                                                        "0", "1", "86", "WC", "Paid losses", "cumulative", "1000"}));

    // The headings against the document: above a group's blocks its company
    // (number and name) and its line (code and description), then each
    // block's name, type, form and multiplier, groups by ID and triangles by
    // member. The document keeps the line's description cut to 30
    // characters; the sheet has the line of the importer's table that it
    // begins, in full.
    ambest::LinesOfBusiness lines;
    lines.loadLOBTables();
    auto lineOf = [&lines](const std::string& strVariable) {
        std::string strLine = "<no line begins with '" + strVariable + "'>";
        for (const auto& line : lines.m_mapLOBOrdinalToLOBDescription)
            if (line.second.rfind(strVariable, 0) == 0)
                strLine = *lines.code(line.first) + "|" + line.second;
        return strLine;
    };
    std::vector<std::string> vecHeadings;
    for (const std::vector<std::string>& vecRow : csvRecords(readFile(m_dir / "headings.csv"), 8)) {
        std::string strJoined;
        for (const std::string& str : vecRow)
            strJoined += (strJoined.empty() ? "" : "|") + str;
        vecHeadings.push_back(strJoined);
    }
    Doc doc(m_dir / "sample.tgdb");
    const std::string strOf86 = "(SELECT g.id FROM groups g JOIN group_variables v ON v.group_name = g.name "
                                "WHERE v.name = 'Company Number' AND v.value = '86')";
    std::vector<std::string> vecDocument;
    for (const std::string& strGroup : doc.column("SELECT id FROM groups WHERE id IN " + strOf86 + " ORDER BY id")) {
        const std::string strWhere = " FROM group_variables WHERE group_name = (SELECT name FROM groups WHERE id = " + strGroup +
                                     ") AND name = ";
        const std::string strName = doc.value("SELECT name FROM groups WHERE id = " + strGroup);
        vecDocument.push_back("sheet|" + strName + "|Company|" + doc.value("SELECT value" + strWhere + "'Company Number'") +
                              "|" + doc.value("SELECT value" + strWhere + "'Company Name'") + "|Line of business|" +
                              lineOf(doc.value("SELECT value" + strWhere + "'Line of Business'")));
        for (const std::string& strBlock : doc.column(
                 "SELECT 'block|' || g.name || '|' || t.name || '|' || ty.name || '|' || "
                 "CASE t.incremental WHEN 0 THEN 'cumulative' ELSE 'incremental' END || '|multiplier|' || "
                 "printf('%g', t.multiplier) FROM triangles t JOIN groups g ON g.id = t.group_id "
                 "JOIN triangle_types ty ON ty.id = t.type_id WHERE t.member IS NOT NULL AND g.id = " +
                 strGroup + " ORDER BY t.member"))
            vecDocument.push_back(strBlock);
    }
    EXPECT_EQ(vecDocument.size(), 4u + 44u);
    EXPECT_EQ(vecHeadings, vecDocument);
    ASSERT_EQ(vecHeadings.size(), 4u + 44u);
    EXPECT_EQ(vecHeadings[36], "sheet|Allstate Ins Co Grp_86_PLOcc_10x10|Company|86|Allstate Ins Co Grp|"
                               "Line of business|PLOcc|R1-Products Liability -- Occurrence");
    EXPECT_EQ(vecHeadings[37], "block|Allstate Ins Co Grp_86_PLOcc_10x10|PL(C)|Paid losses|cumulative|multiplier|1000");

    // The variables, the band and the number in columns of their own (the number as a number).
    const auto vecVars = csvRecords(readFile(m_dir / "variables.csv"), 6);
    const auto vecCsvVars = csvRecords(readFile(m_dir / "csv" / "variables.csv"), 6);
    ASSERT_EQ(vecVars.size(), vecCsvVars.size());
    for (std::size_t k = 0; k < vecVars.size(); ++k) {
        EXPECT_EQ(std::vector<std::string>(vecVars[k].begin(), vecVars[k].begin() + 5),
                  std::vector<std::string>(vecCsvVars[k].begin(), vecCsvVars[k].begin() + 5));
        if (k > 0 && vecCsvVars[k].size() == 6 && !vecCsvVars[k][5].empty()) {
            EXPECT_DOUBLE_EQ(std::stod(vecVars[k].at(5)), std::stod(vecCsvVars[k][5])) << vecCsvVars[k][2];
        }
    }
}

} // namespace
