// A library that a test preloads into tgimport (LD_PRELOAD) to stop it at one
// point of its use of SQLite until the test lets it go on: two imports can
// then be put in the order a race would put them. The point is told by
// TG_HOLD_AT:
//   open           before the first sqlite3_open_v2 (the document not yet opened)
//   begin:N        after the N-th "BEGIN IMMEDIATE" through sqlite3_exec that
//                  succeeded (the write lock held)
//   journal-sync:N before the N-th sync of a rollback journal ("FILE-journal"):
//                  at the second of a commit the journal is complete and its
//                  header written, so that a process killed there leaves a hot
//                  journal that a reader must roll back
// The process holds by opening the FIFO TG_HOLD_FIFO for reading and reading
// it to its end: the test sees it held when the FIFO has a reader, and lets
// it go on by closing its end. Without the two variables nothing changes.
#include <sqlite3.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_bHeld = false;
int g_nBegins = 0;
int g_nJournalSyncs = 0;

//! Holds when TG_HOLD_AT names \p szPoint (with \p nCount for "begin:N").
void holdAt(const char* szPoint, int nCount) {
    const char* szAt = std::getenv("TG_HOLD_AT");
    const char* szFifo = std::getenv("TG_HOLD_FIFO");
    if (g_bHeld || !szAt || !szFifo)
        return;
    const std::size_t nLen = std::strlen(szPoint);
    if (std::strncmp(szAt, szPoint, nLen) != 0)
        return;
    if (szAt[nLen] == ':' ? std::atoi(szAt + nLen + 1) != nCount : szAt[nLen] != '\0')
        return;
    g_bHeld = true;
    const int nFd = ::open(szFifo, O_RDONLY);
    if (nFd < 0)
        return;
    char buffer[64];
    while (::read(nFd, buffer, sizeof(buffer)) > 0) {
    }
    ::close(nFd);
}

template <class Function>
Function next(const char* szName) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, szName));
}

//! Counts a sync of a rollback journal (\p nFd's file ends in "-journal") and holds at the one asked.
void holdAtJournalSync(int nFd) {
    char szLink[64];
    char szPath[4096];
    std::snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", nFd);
    const ssize_t nLen = ::readlink(szLink, szPath, sizeof szPath - 1);
    if (nLen < 8 || std::memcmp(szPath + nLen - 8, "-journal", 8) != 0)
        return;
    holdAt("journal-sync", ++g_nJournalSyncs);
}

} // namespace

extern "C" {

int sqlite3_open_v2(const char* szFile, sqlite3** ppDb, int nFlags, const char* szVfs) {
    holdAt("open", 0);
    static const auto fnOpen = next<int (*)(const char*, sqlite3**, int, const char*)>("sqlite3_open_v2");
    return fnOpen(szFile, ppDb, nFlags, szVfs);
}

int sqlite3_exec(sqlite3* pDb, const char* szSql, int (*fnCallback)(void*, int, char**, char**), void* pArg,
                 char** pszError) {
    static const auto fnExec =
        next<int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**)>("sqlite3_exec");
    const int nRc = fnExec(pDb, szSql, fnCallback, pArg, pszError);
    if (nRc == SQLITE_OK && szSql && std::strcmp(szSql, "BEGIN IMMEDIATE") == 0)
        holdAt("begin", ++g_nBegins);
    return nRc;
}

int fsync(int nFd) {
    holdAtJournalSync(nFd);
    static const auto fnSync = next<int (*)(int)>("fsync");
    return fnSync(nFd);
}

int fdatasync(int nFd) {
    holdAtJournalSync(nFd);
    static const auto fnSync = next<int (*)(int)>("fdatasync");
    return fnSync(nFd);
}

} // extern "C"
