// tgimport run as a separate program on file sets written by the test, and
// its documents read back: what the tests of the commands, of bad input,
// faults and interruption share. (A test binary that includes it defines
// TG_TGIMPORT_PATH.)
#pragma once

#include "document_store/DocumentStore.h"
#include "host/ZkStringUtil.h"
#include "tests/support/Documents.h"
#include "tests/support/Files.h"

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
    return testsupport::ReadFile(path.string());
}

inline void WriteAll(const fs::path& path, const std::string& strContent) {
    testsupport::WriteFile(path.string(), strContent);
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
//! \p dir unless \p vecEnv names it; the locale variables and COLUMNS are cleared, then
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
        for (const char* szVar : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES", "LANG", "LANGUAGE", "COLUMNS"})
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

using testsupport::GroupMembers;
using testsupport::GroupVariables;
using testsupport::Snapshot;
using testsupport::Sql;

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
using Scratch = testsupport::TempFolder;

} // namespace clitest
