// tgimport run as a separate program on file sets written by the test, and
// its documents read back: what the bad-input, fault and interruption tests
// share.
#pragma once

#include "document_store/DocumentStore.h"
#include "host/ZkStringUtil.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {

namespace fs = boost::filesystem;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& path, const std::string& strContent) {
    std::ofstream out(path.string(), std::ios::binary);
    out << strContent;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

//! How a run of tgimport ended.
struct Outcome {
    int nStatus = -1; //!< the exit status, or 128 + the signal that ended it
    std::string strOut;
    std::string strErr;
};

//! What the child does between fork and exec (runs in the child: no allocation-heavy work).
typedef std::function<void()> ChildSetup;

//! tgimport started in \p dir with \p vecArgs. TMPDIR (the log's folder) is
//! \p dir unless \p vecEnv names it; the locale variables are cleared, then
//! \p vecEnv applied. Standard output and error go to files in \p dir.
class Tgimport {
public:
    Tgimport(const fs::path& dir, const std::vector<std::string>& vecArgs,
             const std::vector<std::pair<std::string, std::string>>& vecEnv = {}, ChildSetup setup = ChildSetup())
        : m_out(dir / fs::unique_path("out-%%%%%%%%")), m_err(dir / fs::unique_path("err-%%%%%%%%")) {
        std::vector<std::string> vecArgv{TG_TGIMPORT_PATH};
        vecArgv.insert(vecArgv.end(), vecArgs.begin(), vecArgs.end());
        std::vector<char*> vecArgp;
        for (std::string& str : vecArgv)
            vecArgp.push_back(&str[0]);
        vecArgp.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        if (::chdir(dir.c_str()) != 0)
            ::_exit(120);
        const int nOut = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nErr = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(nOut, STDOUT_FILENO);
        ::dup2(nErr, STDERR_FILENO);
        ::setenv("TMPDIR", dir.c_str(), 1);
        for (const char* szVar : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES", "LANG", "LANGUAGE"})
            ::unsetenv(szVar);
        for (const auto& var : vecEnv)
            ::setenv(var.first.c_str(), var.second.c_str(), 1);
        if (setup)
            setup();
        ::execv(vecArgp[0], vecArgp.data());
        ::_exit(121);
    }
    Tgimport(const Tgimport&) = delete;
    Tgimport& operator=(const Tgimport&) = delete;
    ~Tgimport() {
        if (!m_bWaited) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        boost::system::error_code ec;
        fs::remove(m_out, ec);
        fs::remove(m_err, ec);
    }

    pid_t pid() const { return m_pid; }
    std::string err() const { return ReadAll(m_err); }
    Outcome wait() {
        Outcome outcome;
        int nStatus = 0;
        if (!m_bWaited && ::waitpid(m_pid, &nStatus, 0) == m_pid)
            m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        m_bWaited = true;
        outcome.nStatus = m_nStatus;
        outcome.strOut = ReadAll(m_out);
        outcome.strErr = ReadAll(m_err);
        return outcome;
    }

private:
    fs::path m_out;
    fs::path m_err;
    pid_t m_pid = -1;
    bool m_bWaited = false;
    int m_nStatus = -1;
};

inline Outcome RunTgimport(const fs::path& dir, const std::vector<std::string>& vecArgs,
                           const std::vector<std::pair<std::string, std::string>>& vecEnv = {},
                           ChildSetup setup = ChildSetup()) {
    Tgimport process(dir, vecArgs, vecEnv, std::move(setup));
    return process.wait();
}

//! A document opened through the SQLite API (read and write, so that a hot
//! journal left by a killed writer is rolled back, as the next program that
//! opens the document would).
class Sql {
public:
    explicit Sql(const fs::path& path) {
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READWRITE, nullptr)) << path;
    }
    ~Sql() { sqlite3_close(m_pDb); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    //! Every row of \p strSql, its columns as text (blobs in hex) joined by '|'.
    std::vector<std::string> rows(const std::string& strSql) const {
        std::vector<std::string> vecRows;
        sqlite3_stmt* pStmt = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, nullptr))
            << strSql << ": " << sqlite3_errmsg(m_pDb);
        while (pStmt && sqlite3_step(pStmt) == SQLITE_ROW) {
            std::string strRow;
            for (int k = 0; k < sqlite3_column_count(pStmt); ++k) {
                if (k)
                    strRow += '|';
                if (sqlite3_column_type(pStmt, k) == SQLITE_BLOB) {
                    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(pStmt, k));
                    static const char kHex[] = "0123456789abcdef";
                    for (int n = 0; n < sqlite3_column_bytes(pStmt, k); ++n) {
                        strRow += kHex[p[n] >> 4];
                        strRow += kHex[p[n] & 15];
                    }
                } else {
                    const unsigned char* sz = sqlite3_column_text(pStmt, k);
                    strRow += sz ? std::string(reinterpret_cast<const char*>(sz),
                                               static_cast<std::size_t>(sqlite3_column_bytes(pStmt, k)))
                                 : "<null>";
                }
            }
            vecRows.push_back(strRow);
        }
        sqlite3_finalize(pStmt);
        return vecRows;
    }
    std::string value(const std::string& strSql) const {
        const std::vector<std::string> vec = rows(strSql);
        return vec.empty() ? "<no row>" : vec[0];
    }

private:
    sqlite3* m_pDb = nullptr;
};

//! The whole content of a document: every row of every table, table by table.
inline std::vector<std::string> Snapshot(const fs::path& path) {
    Sql sql(path);
    std::vector<std::string> vecAll;
    for (const std::string& strTable :
         sql.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        vecAll.push_back("table " + strTable);
        std::vector<std::string> vecRows = sql.rows("SELECT * FROM \"" + strTable + "\"");
        std::sort(vecRows.begin(), vecRows.end());
        vecAll.insert(vecAll.end(), vecRows.begin(), vecRows.end());
    }
    return vecAll;
}

//! The groups of a document as "name: member, member, ..." (members of every
//! kind, by name, sorted), read back through the document store.
inline std::map<std::string, std::string> GroupMembers(const fs::path& path) {
    std::map<std::string, std::string> mapGroups;
    docstore::DocumentStore store(path.string(), false);
    for (const unsigned nID : store.groupIDs()) {
        const standin::GroupSmPtr pGroup = store.loadGroup(nID);
        if (!pGroup) {
            ADD_FAILURE() << "group " << nID << " cannot be loaded";
            continue;
        }
        std::vector<std::string> vecNames;
        auto add = [&](const char* szKind, const std::wstring& strName) {
            vecNames.push_back(std::string(szKind) + ":" + zksysbase::ZkStringUtil::ConvertWStringToString(strName));
        };
        for (const auto& p : pGroup->Triangles())
            add("T", p->GetDataObject()->GetName());
        for (const auto& p : pGroup->PremiumsList())
            add("P", p->GetDataObject()->GetName());
        for (const auto& p : pGroup->Exposures())
            add("E", p->GetDataObject()->GetName());
        for (const auto& p : pGroup->ModellingSets())
            add("M", p->GetDataObject()->GetName());
        std::sort(vecNames.begin(), vecNames.end());
        std::string strMembers;
        for (const std::string& str : vecNames)
            strMembers += (strMembers.empty() ? "" : ", ") + str;
        mapGroups[zksysbase::ZkStringUtil::ConvertWStringToString(pGroup->GetName())] = strMembers;
    }
    return mapGroups;
}

//! The variables of every group of a document as "name=text;..." by group name.
inline std::map<std::string, std::string> GroupVariables(const fs::path& path) {
    std::map<std::string, std::string> mapVars;
    docstore::DocumentStore store(path.string(), false);
    for (const docstore::GroupSummary& group : store.groupSummaries()) {
        std::string strVars;
        for (const zkfoundation::TGVariable& var : group.vecVariables)
            strVars += zksysbase::ZkStringUtil::ConvertWStringToString(var.GetName()) + "=" +
                       zksysbase::ZkStringUtil::ConvertWStringToString(var.GetText()) + ";";
        mapVars[group.strName] = strVars;
    }
    return mapVars;
}

//! The lines of \p str that start with "tgimport: ".
inline std::vector<std::string> MessageLines(const std::string& str) {
    std::vector<std::string> vecLines;
    std::istringstream iss(str);
    std::string strLine;
    while (std::getline(iss, strLine))
        if (strLine.compare(0, 10, "tgimport: ") == 0)
            vecLines.push_back(strLine);
    return vecLines;
}

//! A fresh folder for one test, removed afterwards.
class Scratch {
public:
    Scratch() : m_dir(fs::temp_directory_path() / fs::unique_path("tg-i-%%%%-%%%%-%%%%")) { fs::create_directories(m_dir); }
    ~Scratch() {
        boost::system::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& dir() const { return m_dir; }

private:
    fs::path m_dir;
};

} // namespace clitest
