// The file of a document: opening, the write lock, removal, closing.
#include "document_store/DocumentFile.h"

#include "document_store/Schema.h"

#include <boost/filesystem.hpp>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace docstore {

namespace {

//! How long a statement waits for a lock that another connection holds.
constexpr int kBusyMilliseconds = 2000;
//! How often the path is opened again when its file was removed or replaced
//! while the store waited for the write lock.
constexpr int kMaxReopens = 5;

//! The file at the path is no longer the one the connection has open.
struct Replaced {};

} // namespace

DocumentFile::DocumentFile(std::string strPath, Mode mode, WriterWait wait, std::function<void()> fnClosing)
    : m_strPath(std::move(strPath)), m_mode(mode), m_wait(std::move(wait)), m_fnClosing(std::move(fnClosing)) {
    open();
}

DocumentFile::~DocumentFile() { dropConnection(); }

// ---------------------------------------------------------------------------
// Opening

void DocumentFile::open() {
    const bool bCreate = m_mode == Mode::Create;
    for (;;) {
        boost::system::error_code ec;
        const bool bExists = boost::filesystem::exists(m_strPath, ec);
        if (!bExists && !bCreate)
            throw StoreError(StoreError::Kind::Missing, "there is no document " + m_strPath + " (import into it first)");
        if (bExists && boost::filesystem::is_directory(m_strPath, ec))
            throw StoreError(StoreError::Kind::NotADatabase, m_strPath + " is a folder, not a document");
        m_bMadeFile = bCreate && !bExists && makeFile();
        try {
            m_pDb = std::make_unique<Database>(m_strPath, false, isReadOnly());
        } catch (const SqliteError& e) {
            raise(e, "opening it");
        }
        try {
            if (!isReadOnly())
                checkWritable();
            openSchema();
            return;
        } catch (const Replaced&) {
            // Removed or replaced while this waited to make it: the path again.
            dropConnection();
            countReopen();
        } catch (...) {
            removeIfMadeAndEmpty();
            dropConnection();
            throw;
        }
    }
}

bool DocumentFile::makeFile() {
    boost::system::error_code ec;
    if (boost::filesystem::symlink_status(m_strPath, ec).type() == boost::filesystem::symlink_file)
        throw StoreError(StoreError::Kind::Io, "the document " + m_strPath + " is a link to " +
                                                   boost::filesystem::read_symlink(m_strPath, ec).string() +
                                                   ", which does not exist; a new document is made only where nothing is");
    // Made here, not by SQLite: never through a link that appears meanwhile,
    // never over a file that another program made meanwhile.
    const int nFd = ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (nFd >= 0) {
        ::close(nFd);
        return true;
    }
    if (errno == EEXIST)
        return false; // another program's, opened as it is
    throw StoreError(StoreError::Kind::Io, "cannot make the document " + m_strPath + ": " + std::strerror(errno));
}

void DocumentFile::checkWritable() {
    // SQLite opens a file it may not write to read it only, and fails at the
    // first write ("attempt to write a readonly database"); an import also
    // writes its log and journal beside the document.
    if (sqlite3_db_readonly(m_pDb->handle(), "main") == 1)
        throw StoreError(StoreError::Kind::Io, "cannot import into the document " + m_strPath +
                                                   ": it is read only for this user");
    const boost::filesystem::path folder = boost::filesystem::absolute(m_strPath).parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw StoreError(StoreError::Kind::Io, "cannot import into the document " + m_strPath + ": its folder " +
                                                   folder.string() +
                                                   " is read only for this user (an import writes its journal there)");
}

void DocumentFile::rollBackHotJournal() {
    // A program that wrote the document ended within a commit and left its
    // rollback journal, "hot": the document is as that commit found it once
    // the journal is played back, which takes the write lock briefly, as an
    // import would. A reader that may not write leaves it to one that may.
    try {
        Database writer(m_strPath, false, false);
        sqlite3_busy_timeout(writer.handle(), kBusyMilliseconds);
        if (sqlite3_db_readonly(writer.handle(), "main") != 1) {
            readHeader(writer); // the first read plays the journal back
            m_pDb = std::make_unique<Database>(m_strPath, false, true);
            sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
            return;
        }
    } catch (const SqliteError&) {
    }
    throw StoreError(StoreError::Kind::Io, "the document " + m_strPath +
                                               " has the journal of an import that did not finish (" + m_strPath +
                                               "-journal): run this command once as a user who may write the "
                                               "document and its folder, which rolls the import back");
}

void DocumentFile::countReopen() {
    if (++m_nReopens > kMaxReopens)
        throw StoreError(StoreError::Kind::Busy, "the document " + m_strPath + " was removed or replaced " +
                                                     std::to_string(m_nReopens) +
                                                     " times while this import waited for it; try again");
}

void DocumentFile::openSchema() {
    try {
        sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
        Header header;
        try {
            header = readHeader(*m_pDb);
        } catch (const SqliteError& e) {
            if (e.code() != SQLITE_READONLY_ROLLBACK)
                throw;
            rollBackHotJournal();
            header = readHeader(*m_pDb);
        }
        if (header.isEmpty()) {
            if (m_mode != Mode::Create)
                throw StoreError(StoreError::Kind::NotADocument,
                                 m_strPath + " is an empty file, not a document (import into it first)");
            createIfEmpty();
            header = readHeader(*m_pDb);
        }
        if (!header.isDocument())
            throw StoreError(StoreError::Kind::NotADocument,
                             m_strPath + " is an SQLite database of another program, not a tgimport document");
        checkLayout();
        // A write-ahead log while an import runs, so that a reader reads the
        // last committed state at once and the import never waits for a
        // reader (close goes back to a rollback journal). A reader leaves
        // the mode as it is.
        if (m_mode == Mode::Create)
            execWaitingForWriter("PRAGMA journal_mode=WAL");
        m_pDb->exec("PRAGMA synchronous=NORMAL");
        // A reader reads most pages once (and several readers may read at
        // once, a connection each): a small cache of its own. The writer's
        // cache holds the pages an import changes until it spills them into
        // the write-ahead log; a small one spills them as the import goes, on
        // the writer's thread, so that the commit at the end has few left
        // to write (and the pages are not held twice, in the cache and in the
        // system's page cache).
        m_pDb->exec(m_mode == Mode::ReadOnly ? "PRAGMA cache_size=-8192" : "PRAGMA cache_size=-16384");
        // A savepoint (around a change written at once) and a statement that
        // may be undone alone journal the pages they change; in memory, not
        // in a temporary file.
        m_pDb->exec("PRAGMA temp_store=MEMORY");
    } catch (const SqliteError& e) {
        raise(e, "reading it");
    }
}

void DocumentFile::createIfEmpty() {
    // Larger pages: most rows carry a blob of cells.
    m_pDb->exec("PRAGMA page_size=16384");
    lockForWriting();
    try {
        // Another program may have made it meanwhile.
        if (readHeader(*m_pDb).isEmpty())
            createDocument(*m_pDb);
        m_pDb->exec("COMMIT");
    } catch (const SqliteError& e) {
        // (SQLite may have ended the transaction itself: the first failure is the one to report.)
        m_pDb->execQuietly("ROLLBACK");
        raise(e, "making it");
    }
}

void DocumentFile::checkLayout() {
    std::int64_t nVersion = 0;
    switch (readLayout(*m_pDb, nVersion)) {
    case Layout::Current:
        return;
    case Layout::Newer:
        throw StoreError(StoreError::Kind::NewerVersion, m_strPath + " was written by a newer tgimport (layout " +
                                                             std::to_string(nVersion) + "); update tgimport");
    case Layout::Unknown:
        throw StoreError(StoreError::Kind::NotADocument,
                         m_strPath + " has an unknown layout (" + std::to_string(nVersion) + "), not a tgimport document");
    case Layout::Earlier:
        break;
    }
    try {
        if (isReadOnly())
            copyIntoMemory();
        // In a transaction of its own, under the write lock.
        lockForWriting();
        try {
            // (Another import may have brought it up meanwhile.)
            std::int64_t nNow = 0;
            if (readLayout(*m_pDb, nNow) == Layout::Earlier)
                bringUpToDate(*m_pDb, static_cast<int>(nNow));
            m_pDb->exec("COMMIT");
        } catch (...) {
            m_pDb->execQuietly("ROLLBACK");
            throw;
        }
    } catch (const SqliteError& e) {
        raise(e, "bringing it up from layout " + std::to_string(nVersion));
    }
}

void DocumentFile::copyIntoMemory() {
    auto pCopy = std::make_unique<Database>(":memory:", true);
    sqlite3_backup* pBackup = sqlite3_backup_init(pCopy->handle(), "main", m_pDb->handle(), "main");
    if (!pBackup)
        throw SqliteError(sqlite3_extended_errcode(pCopy->handle()), sqlite3_errmsg(pCopy->handle()));
    const int nStep = sqlite3_backup_step(pBackup, -1);
    const int nFinish = sqlite3_backup_finish(pBackup);
    if (nStep != SQLITE_DONE || nFinish != SQLITE_OK)
        throw SqliteError(nStep != SQLITE_DONE ? nStep : nFinish, sqlite3_errstr(nStep != SQLITE_DONE ? nStep : nFinish));
    sqlite3_busy_timeout(pCopy->handle(), kBusyMilliseconds);
    m_pDb = std::move(pCopy);
}

void DocumentFile::raise(const SqliteError& e, const std::string& strDoing) const {
    switch (e.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw StoreError(StoreError::Kind::Busy, "the document " + m_strPath +
                                                     " is locked by another import (busy); try again when it has finished");
    case SQLITE_NOTADB:
        throw StoreError(StoreError::Kind::NotADatabase,
                         m_strPath + " is not a tgimport document (not an SQLite database)");
    case SQLITE_CORRUPT:
        throw StoreError(StoreError::Kind::Corrupt, "the document " + m_strPath + " is damaged: " + e.what());
    case SQLITE_CANTOPEN:
        throw StoreError(StoreError::Kind::Io, "cannot open the document " + m_strPath + ": " + e.what());
    default:
        throw StoreError(StoreError::Kind::Io, "the document " + m_strPath + ": " + strDoing + ": " + e.what());
    }
}

StoreError DocumentFile::damaged(const std::string& strWhat) const {
    return StoreError(StoreError::Kind::Corrupt, "the document " + m_strPath + " is damaged: " + strWhat);
}

// ---------------------------------------------------------------------------
// The write lock

int DocumentFile::onBusy(void* pFile, int nCount) {
    DocumentFile& file = *static_cast<DocumentFile*>(pFile);
    if (!file.m_bWaitNoticed && file.m_wait.fnWaiting) {
        file.m_bWaitNoticed = true;
        file.m_wait.fnWaiting();
    }
    if (std::chrono::steady_clock::now() >= file.m_tWaitEnd)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(nCount < 10 ? 10 : 50));
    return 1;
}

void DocumentFile::execWaitingForWriter(const char* szSql) {
    // Only the write lock waits long: then every statement waits 2 s again.
    // SQLite answers busy without calling the handler where waiting could
    // not help this statement (another connection wants to write what this
    // one reads); the statement then runs again after a pause.
    m_tWaitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(m_wait.nSeconds);
    sqlite3_busy_handler(m_pDb->handle(), &DocumentFile::onBusy, this);
    for (int nTry = 0;; ++nTry) {
        try {
            m_pDb->exec(szSql);
            break;
        } catch (const SqliteError& e) {
            if (e.primaryCode() == SQLITE_BUSY && onBusy(this, nTry))
                continue;
            sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
            if (e.primaryCode() == SQLITE_BUSY)
                throw StoreError(StoreError::Kind::Busy, "another import into " + m_strPath +
                                                             " has not finished within " +
                                                             std::to_string(m_wait.nSeconds) +
                                                             " s; try again when it has finished");
            throw;
        }
    }
    sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
}

bool DocumentFile::hasMoved() const {
    int nMoved = 0;
    return m_pDb &&
           sqlite3_file_control(m_pDb->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &nMoved) == SQLITE_OK && nMoved != 0;
}

void DocumentFile::lockForWriting() {
    execWaitingForWriter("BEGIN IMMEDIATE");
    // Another import may have removed the file (or put another in its place)
    // while this one waited: what it would write now would be lost.
    if (hasMoved()) {
        m_pDb->execQuietly("ROLLBACK");
        throw Replaced();
    }
}

void DocumentFile::lock(bool bMayReopen) {
    for (;;) {
        try {
            lockForWriting();
            return;
        } catch (const Replaced&) {
            if (!bMayReopen)
                throw StoreError(StoreError::Kind::Busy,
                                 "the document " + m_strPath + " was removed or replaced by another program");
            dropConnection();
            countReopen();
            open();
        }
    }
}

// ---------------------------------------------------------------------------
// Removing and closing

bool DocumentFile::holdsNoGroup() {
    try {
        const Header header = readHeader(*m_pDb);
        if (header.isEmpty())
            return true;
        return header.isDocument() && m_pDb->queryInt("SELECT EXISTS (SELECT 1 FROM groups)") == 0;
    } catch (const SqliteError&) {
        return false;
    }
}

void DocumentFile::removeFiles() {
    // The database first: an import that opens the path from now on makes a
    // file of its own, and one that has this file open sees it moved once it
    // has the write lock.
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
        std::remove((m_strPath + szSuffix).c_str());
    m_bRemoved = true;
}

void DocumentFile::removeIfMadeAndEmpty() {
    if (!m_pDb || !m_bMadeFile)
        return;
    sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
    // (A failed statement may have left its transaction open.)
    if (!sqlite3_get_autocommit(m_pDb->handle()))
        m_pDb->execQuietly("ROLLBACK");
    removeIfEmpty(false, true);
}

bool DocumentFile::removeIfEmpty(bool bInUpdate, bool bHeldGroups) {
    if (!m_pDb || m_bRemoved)
        return false;
    bool bNoGroup = bInUpdate && !bHeldGroups;
    if (!bInUpdate || sqlite3_get_autocommit(m_pDb->handle())) {
        // No write lock is held: no update is open, or SQLite ended it
        // itself (after a full disk or an I/O error). Taken now, the lock
        // shows the document as committed (a rollback of the update ends
        // this transaction too).
        try {
            m_pDb->exec("BEGIN IMMEDIATE");
        } catch (const SqliteError&) {
            return false;
        }
        bNoGroup = holdsNoGroup();
    }
    const bool bRemove = bNoGroup && !hasMoved();
    if (bRemove)
        removeFiles();
    if (!bInUpdate)
        m_pDb->execQuietly("ROLLBACK");
    return bRemove;
}

void DocumentFile::close() {
    if (m_pDb && m_mode == Mode::Create && !m_bRemoved && !hasMoved()) {
        // Back to a rollback journal once no other program has the document
        // open (else the mode stays): the document is then one file again,
        // which a user who may not write its folder can read.
        sqlite3_busy_timeout(m_pDb->handle(), 0);
        m_pDb->execQuietly("PRAGMA journal_mode=DELETE");
    }
    dropConnection();
}

void DocumentFile::startLogWriteback() {
#if defined(__linux__)
    // (SQLite locks the shared-memory file and the database, never the log:
    // closing this descriptor lets go of none of its locks.)
    if (m_nLogFd < 0)
        m_nLogFd = ::open((m_strPath + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (m_nLogFd >= 0)
        ::sync_file_range(m_nLogFd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void DocumentFile::dropConnection() {
    if (m_nLogFd >= 0) {
        ::close(m_nLogFd);
        m_nLogFd = -1;
    }
    if (!m_pDb)
        return;
    if (m_bRemoved || hasMoved()) {
        // SQLite's close would checkpoint into this file and delete the
        // "-wal" and "-shm" that the path names, which may by now be another
        // document's.
        int nOn = 1;
        sqlite3_file_control(m_pDb->handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &nOn);
        sqlite3_db_config(m_pDb->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    if (m_fnClosing)
        m_fnClosing();
    m_pDb.reset();
}

} // namespace docstore
