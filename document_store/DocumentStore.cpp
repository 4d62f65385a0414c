// The document store: opening a document, its transactions, the observer
// that writes the manager's changes back, and the reading commands' way in.
#include "document_store/DocumentStore.h"

#include "document_store/Reading.h"
#include "document_store/RowEncoding.h"
#include "document_store/Writer.h"
#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <boost/filesystem.hpp>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <thread>

namespace docstore {

namespace {

//! How long a statement waits for a lock that another connection holds.
constexpr int kBusyMilliseconds = 2000;
//! How often the store opens the path again when its file was removed or
//! replaced while the store waited for the write lock.
constexpr int kMaxReopens = 5;

//! The file at the path is no longer the one the connection has open.
struct Replaced {};

std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }

//! Runs \p szSql, whose failure matters less than the one being reported.
void execQuietly(Database& db, const char* szSql) {
    try {
        db.exec(szSql);
    } catch (const SqliteError&) {
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Opening

DocumentStore::DocumentStore(const std::string& strPath, bool bCreate, WriterWait wait)
    : m_strPath(strPath), m_bWriter(bCreate), m_wait(std::move(wait)) {
    open(bCreate);
}

DocumentStore::DocumentStore(const std::string& strPath, ReadOnly) : m_strPath(strPath), m_bReadOnly(true) {
    open(false);
}

void DocumentStore::open(bool bCreate) {
    if (!m_pWriter) {
        m_pEncoder = std::make_unique<RowEncoder>();
        m_pRowWriter = std::make_unique<RowWriter>();
        m_pWriter = std::make_unique<Writer>([this](WriteJob& job) { return runJob(job); });
    }
    for (;;) {
        boost::system::error_code ec;
        const bool bExists = boost::filesystem::exists(m_strPath, ec);
        if (!bExists && !bCreate)
            throw StoreError(StoreError::Kind::Missing, "there is no document " + m_strPath + " (import into it first)");
        if (bExists && boost::filesystem::is_directory(m_strPath, ec))
            throw StoreError(StoreError::Kind::NotADatabase, m_strPath + " is a folder, not a document");
        // (A link that names no file is not a file this open makes.)
        m_bMadeFile = bCreate && boost::filesystem::symlink_status(m_strPath, ec).type() ==
                                     boost::filesystem::file_not_found;
        try {
            m_pDb = std::make_unique<Database>(m_strPath, bCreate, m_bReadOnly);
        } catch (const SqliteError& e) {
            raise(e, "opening it");
        }
        try {
            openSchema(bCreate);
            return;
        } catch (const Replaced&) {
            // Removed or replaced while this store waited to make it: the path again.
            dropConnection();
            countReopen();
        } catch (...) {
            removeIfMadeAndEmpty();
            dropConnection();
            throw;
        }
    }
}

void DocumentStore::countReopen() {
    if (++m_nReopens > kMaxReopens)
        throw StoreError(StoreError::Kind::Busy, "the document " + m_strPath + " was removed or replaced " +
                                                     std::to_string(m_nReopens) +
                                                     " times while this import waited for it; try again");
}

void DocumentStore::reopen() {
    dropConnection();
    countReopen();
    open(m_bWriter);
}

bool DocumentStore::fileHasMoved() const {
    int nMoved = 0;
    return m_pDb &&
           sqlite3_file_control(m_pDb->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &nMoved) == SQLITE_OK && nMoved != 0;
}

void DocumentStore::lockForWriting() {
    execWaitingForWriter("BEGIN IMMEDIATE");
    // Another import may have removed the file (or put another in its place)
    // while this one waited: what it would write now would be lost.
    if (fileHasMoved()) {
        execQuietly(*m_pDb, "ROLLBACK");
        throw Replaced();
    }
}

bool DocumentStore::holdsNoGroup() {
    try {
        std::int64_t nAppID = 0, nTables = 0;
        readHeader(nAppID, nTables);
        if (nAppID == 0 && nTables == 0)
            return true;
        return nAppID == kApplicationID && m_pDb->queryInt("SELECT EXISTS (SELECT 1 FROM groups)") == 0;
    } catch (const SqliteError&) {
        return false;
    }
}

void DocumentStore::removeFiles() {
    // The database first: an import that opens the path from now on makes a
    // file of its own, and one that has this file open sees it moved once it
    // has the write lock.
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
        std::remove((m_strPath + szSuffix).c_str());
    m_bRemoved = true;
}

void DocumentStore::removeIfMadeAndEmpty() {
    if (!m_pDb || !m_bMadeFile)
        return;
    sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
    // (A failed statement may have left its transaction open.)
    if (!sqlite3_get_autocommit(m_pDb->handle()))
        execQuietly(*m_pDb, "ROLLBACK");
    removeIfEmpty();
}

void DocumentStore::dropConnection() {
    if (!m_pDb)
        return;
    if (m_bRemoved || fileHasMoved()) {
        // SQLite's close would checkpoint into this file and delete the
        // "-wal" and "-shm" that the path names, which may by now be another
        // document's.
        int nOn = 1;
        sqlite3_file_control(m_pDb->handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &nOn);
        sqlite3_db_config(m_pDb->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    m_pRowWriter->clear();
    m_pDb.reset();
}

bool DocumentStore::removeIfEmpty() {
    ZK_ASSERT(!m_bReadOnly && !m_bReading, "DocumentStore");
    if (!m_pDb || m_bRemoved)
        return false;
    drain();
    bool bNoGroup = m_nDepth > 0 && !m_bHeldGroups;
    const bool bOwnTransaction = m_nDepth == 0;
    if (bOwnTransaction || sqlite3_get_autocommit(m_pDb->handle())) {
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
    const bool bRemove = bNoGroup && !fileHasMoved();
    if (bRemove)
        removeFiles();
    if (bOwnTransaction)
        execQuietly(*m_pDb, "ROLLBACK");
    return bRemove;
}

DocumentStore::~DocumentStore() { close(); }

void DocumentStore::close() {
    if (m_pDb && m_nDepth > 0)
        rollback();
    if (m_pDb)
        endRead();
    if (m_pDb && m_bWriter && !m_bRemoved && !fileHasMoved()) {
        // Back to a rollback journal once no other program has the document
        // open (else the mode stays): the document is then one file again,
        // which a user who may not write its folder can read.
        drain();
        sqlite3_busy_timeout(m_pDb->handle(), 0);
        execQuietly(*m_pDb, "PRAGMA journal_mode=DELETE");
    }
    detach();
    if (m_pWriter)
        m_pWriter->stop();
    dropConnection();
}

void DocumentStore::readHeader(std::int64_t& nAppID, std::int64_t& nTables) {
    Statement stmt(m_pDb->handle(), "SELECT (SELECT application_id FROM pragma_application_id), "
                                    "(SELECT count(*) FROM sqlite_master)");
    stmt.step();
    nAppID = stmt.getInt64(0);
    nTables = stmt.getInt64(1);
}

void DocumentStore::createIfEmpty() {
    // Larger pages: most rows carry a blob of cells.
    m_pDb->exec("PRAGMA page_size=16384");
    lockForWriting();
    try {
        // Another program may have made it meanwhile.
        std::int64_t nAppID = 0, nTables = 0;
        readHeader(nAppID, nTables);
        if (nAppID == 0 && nTables == 0)
            createDocument(*m_pDb);
        m_pDb->exec("COMMIT");
    } catch (const SqliteError& e) {
        // (SQLite may have ended the transaction itself: the first failure is the one to report.)
        execQuietly(*m_pDb, "ROLLBACK");
        raise(e, "making it");
    }
}

void DocumentStore::checkLayout() {
    const std::int64_t nVersion = m_pDb->queryInt("PRAGMA user_version");
    if (nVersion > kSchemaVersion)
        throw StoreError(StoreError::Kind::NewerVersion, m_strPath + " was written by a newer tgimport (layout " +
                                                             std::to_string(nVersion) + "); update tgimport");
    if (nVersion == kSchemaVersion)
        return;
    if (nVersion < 1)
        throw StoreError(StoreError::Kind::NotADocument,
                         m_strPath + " has an unknown layout (" + std::to_string(nVersion) + "), not a tgimport document");
    try {
        if (m_bReadOnly)
            copyIntoMemory();
        migrateFrom(static_cast<int>(nVersion));
    } catch (const SqliteError& e) {
        raise(e, "bringing it up from layout " + std::to_string(nVersion));
    }
}

void DocumentStore::openSchema(bool bCreate) {
    try {
        sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
        // Reading the header is the first access: a file that is not a
        // database fails here with SQLITE_NOTADB. (Both in one read, which
        // another program's making the document cannot come between.)
        std::int64_t nAppID = 0, nTables = 0;
        readHeader(nAppID, nTables);
        if (nAppID == 0 && nTables == 0) {
            if (!bCreate)
                throw StoreError(StoreError::Kind::NotADocument,
                                 m_strPath + " is an empty file, not a document (import into it first)");
            createIfEmpty();
            readHeader(nAppID, nTables);
        }
        if (nAppID != kApplicationID)
            throw StoreError(StoreError::Kind::NotADocument,
                             m_strPath + " is an SQLite database of another program, not a tgimport document");
        checkLayout();
        // A write-ahead log while an import runs, so that a reader reads the
        // last committed state at once and the import never waits for a
        // reader (close goes back to a rollback journal). A reader leaves
        // the mode as it is.
        if (bCreate)
            execWaitingForWriter("PRAGMA journal_mode=WAL");
        m_pDb->exec("PRAGMA synchronous=NORMAL");
        m_pDb->exec("PRAGMA cache_size=-65536");
        // The savepoint around each saved group journals the pages it
        // changes; in memory, not in a temporary file.
        m_pDb->exec("PRAGMA temp_store=MEMORY");
    } catch (const SqliteError& e) {
        raise(e, "reading it");
    }
}

void DocumentStore::copyIntoMemory() {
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

void DocumentStore::migrateFrom(int nLayout) {
    lockForWriting();
    try {
        // (Another import may have brought it up meanwhile.)
        if (m_pDb->queryInt("PRAGMA user_version") == nLayout)
            bringUpToDate(*m_pDb, nLayout);
        m_pDb->exec("COMMIT");
    } catch (...) {
        execQuietly(*m_pDb, "ROLLBACK");
        throw;
    }
}

void DocumentStore::raise(const SqliteError& e, const std::string& strDoing) const {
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

StoreError DocumentStore::damaged(const std::string& strWhat) const {
    return StoreError(StoreError::Kind::Corrupt, "the document " + m_strPath + " is damaged: " + strWhat);
}

// ---------------------------------------------------------------------------
// Transactions

int DocumentStore::onBusy(void* pStore, int nCount) {
    DocumentStore& store = *static_cast<DocumentStore*>(pStore);
    if (!store.m_bWaitNoticed && store.m_wait.fnWaiting) {
        store.m_bWaitNoticed = true;
        store.m_wait.fnWaiting();
    }
    if (std::chrono::steady_clock::now() >= store.m_tWaitEnd)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(nCount < 10 ? 10 : 50));
    return 1;
}

void DocumentStore::execWaitingForWriter(const char* szSql) {
    // Only the write lock waits long: then every statement waits 2 s again.
    // SQLite answers busy without calling the handler where waiting could
    // not help this statement (another connection wants to write what this
    // one reads); the statement then runs again after a pause.
    m_tWaitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(m_wait.nSeconds);
    sqlite3_busy_handler(m_pDb->handle(), &DocumentStore::onBusy, this);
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

void DocumentStore::beginUpdate() {
    if (m_nDepth == 0) {
        ZK_ASSERT(!m_bReading && !m_bReadOnly, "DocumentStore");
        drain();
        try {
            for (;;) {
                try {
                    lockForWriting();
                    break;
                } catch (const Replaced&) {
                    // What a manager holds was read from the file that is gone.
                    if (!!m_pManager)
                        throw StoreError(StoreError::Kind::Busy, "the document " + m_strPath +
                                                                     " was removed or replaced by another program");
                    reopen();
                }
            }
            // Whether anything committed is in the document: only then may
            // removeIfEmpty remove it.
            m_bHeldGroups = !holdsNoGroup();
            // The row ids are handed out while encoding, which must not read
            // the document once the writer may run.
            m_pEncoder->startUpdate(*m_pDb);
        } catch (const SqliteError& e) {
            execQuietly(*m_pDb, "ROLLBACK");
            m_pEncoder->forget();
            raise(e, "starting an update");
        }
        m_pWriter->resetFailure();
    }
    ++m_nDepth;
}

void DocumentStore::endUpdate() {
    if (m_nDepth == 0)
        return;
    if (m_nDepth == 1) {
        drain();
        if (m_pWriter->failed()) {
            // The observer calls answered before their writes failed: the
            // caller holds changes as saved that the file does not have.
            const std::string strError = observerError();
            rollback();
            throw StoreError(StoreError::Kind::Io, strError + "; every change of the update was rolled back");
        }
        try {
            m_pDb->exec("COMMIT");
        } catch (const SqliteError& e) {
            rollback();
            raise(e, "saving the changes");
        }
    }
    --m_nDepth;
}

void DocumentStore::rollback() {
    if (m_nDepth == 0)
        return;
    m_nDepth = 0;
    m_pWriter->cancel();
    m_pEncoder->forget();
    // (SQLite may have rolled back already, after an I/O error or a full disk.)
    execQuietly(*m_pDb, "ROLLBACK");
}

void DocumentStore::beginRead() {
    ZK_ASSERT(m_nDepth == 0 && !m_bReading, "DocumentStore");
    Database& db = idleConnection();
    try {
        db.exec("BEGIN");
        // The first read fixes the state that the transaction sees.
        db.queryInt("SELECT count(*) FROM sqlite_master");
    } catch (const SqliteError& e) {
        execQuietly(db, "ROLLBACK");
        raise(e, "reading it");
    }
    m_bReading = true;
}

void DocumentStore::endRead() {
    if (!m_bReading)
        return;
    m_bReading = false;
    // Nothing was written; a failure leaves the transaction to the connection's end.
    execQuietly(*m_pDb, "COMMIT");
}

// ---------------------------------------------------------------------------
// Writing

void DocumentStore::noteObserverError(const std::string& strText) {
    std::lock_guard<std::mutex> lock(m_mutexError);
    if (m_strObserverError.empty())
        m_strObserverError = strText;
}

const std::string& DocumentStore::observerError() {
    drain();
    return m_strObserverError;
}

Database& DocumentStore::database() { return idleConnection(); }

void DocumentStore::drain() {
    if (m_pWriter)
        m_pWriter->drain();
}

void DocumentStore::setBackgroundWrites(bool bOn) {
    if (!bOn)
        m_pWriter->stop();
    m_bBackground = bOn;
}

template <class Encode>
bool DocumentStore::observe(const char* szWhat, Encode encode) {
    // Within an update a savepoint makes each change whole or absent; outside
    // one the change is its own transaction, written at once.
    const bool bOwn = m_nDepth == 0;
    if (bOwn) {
        drain();
        m_pEncoder->forget();
        try {
            m_pDb->cached("BEGIN IMMEDIATE").run();
        } catch (const SqliteError& e) {
            try {
                raise(e, szWhat);
            } catch (const StoreError& err) {
                noteObserverError(err.what());
            }
            return false;
        }
        if (fileHasMoved()) {
            execQuietly(*m_pDb, "ROLLBACK");
            noteObserverError("the document " + m_strPath + ": " + szWhat +
                              ": the document was removed or replaced by another program");
            return false;
        }
    }
    std::unique_ptr<WriteJob> pJob = m_pWriter->takeJob();
    pJob->szWhat = szWhat;
    bool bOk = true;
    try {
        encode(*pJob);
    } catch (const std::exception& e) {
        noteObserverError(e.what());
        bOk = false;
    }
    if (!bOwn && m_bBackground) {
        if (!bOk) {
            m_pWriter->recycle(std::move(pJob));
            return false;
        }
        return m_pWriter->push(std::move(pJob));
    }
    if (bOk)
        bOk = runJob(*pJob);
    m_pWriter->recycle(std::move(pJob));
    if (bOwn) {
        try {
            m_pDb->exec(bOk ? "COMMIT" : "ROLLBACK");
        } catch (const SqliteError& e) {
            execQuietly(*m_pDb, "ROLLBACK");
            if (bOk) {
                try {
                    raise(e, szWhat);
                } catch (const StoreError& err) {
                    noteObserverError(err.what());
                }
            }
            bOk = false;
        }
    }
    if (bOwn || !bOk)
        m_pEncoder->forget();
    return bOk;
}

bool DocumentStore::runJob(WriteJob& job) {
    if (sqlite3_get_autocommit(m_pDb->handle())) {
        // SQLite ended the update itself (after a full disk or an I/O error):
        // a change now would be a transaction of its own, kept even when the
        // update is rolled back.
        noteObserverError("the document " + m_strPath + ": " + job.szWhat +
                          ": the update was rolled back after an earlier failure");
        return false;
    }
    try {
        m_pDb->cached("SAVEPOINT observed").run();
        switch (job.kind) {
        case WriteJob::Group:
            m_pRowWriter->storeGroup(*m_pDb, job);
            break;
        case WriteJob::Variables:
            m_pRowWriter->storeVariables(*m_pDb, job);
            break;
        case WriteJob::Other:
            job.fnOther(*m_pDb);
            break;
        }
        m_pDb->cached("RELEASE observed").run();
        return true;
    } catch (const std::exception& e) {
        if (!sqlite3_get_autocommit(m_pDb->handle()))
            execQuietly(*m_pDb, "ROLLBACK TO observed; RELEASE observed");
        std::string strText = e.what();
        if (const auto* pSql = dynamic_cast<const SqliteError*>(&e)) {
            try {
                raise(*pSql, job.szWhat);
            } catch (const StoreError& err) {
                strText = err.what();
            }
        }
        noteObserverError(strText);
        return false;
    }
}

bool DocumentStore::OnGroupSaved(const standin::Group& group) {
    return observe("saving a group", [&](WriteJob& job) { m_pEncoder->encodeGroup(*m_pDb, group, job); });
}

bool DocumentStore::OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    return observe("saving group variables", [&](WriteJob& job) {
        m_pEncoder->encodeVariables(nGroupID, vecVars, job);
    });
}

void DocumentStore::OnBatchUpdate(bool bOn) {
    try {
        if (bOn)
            beginUpdate();
        else
            endUpdate();
    } catch (const StoreError& e) {
        noteObserverError(e.what());
    }
}

void DocumentStore::OnTriangleTypeCreated(const standin::TriangleTypeInfo& type) {
    observe("saving a triangle type", [&](WriteJob& job) {
        job.kind = WriteJob::Other;
        job.fnOther = [nID = type.nID, strName = utf8(type.strName), bAmount = type.bAmount,
                       bCustom = type.bCustom](Database& db) {
            db.cached("INSERT OR REPLACE INTO triangle_types (id, name, amount, custom) VALUES (?, ?, ?, ?)")
                .bind(1, nID)
                .bind(2, strName)
                .bind(3, bAmount)
                .bind(4, bCustom)
                .run();
        };
    });
}

void DocumentStore::OnDocumentSource(const std::wstring& strSource) {
    observe("saving the data source", [&](WriteJob& job) {
        job.kind = WriteJob::Other;
        job.fnOther = [strValue = utf8(strSource)](Database& db) {
            db.cached("INSERT OR REPLACE INTO document_info (key, value) VALUES ('source', ?)").bind(1, strValue).run();
        };
    });
}

void DocumentStore::OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) {
    observe("saving the variable nodes", [&](WriteJob& job) {
        // (name, value; no value: NULL)
        auto pRows = std::make_shared<std::vector<std::pair<std::string, std::shared_ptr<std::string>>>>();
        for (const zkfoundation::TGVariable& node : vecNodes)
            pRows->emplace_back(utf8(node.GetName()), node.GetValues().empty()
                                                          ? std::shared_ptr<std::string>()
                                                          : std::make_shared<std::string>(utf8(node.GetText())));
        job.kind = WriteJob::Other;
        job.fnOther = [pRows](Database& db) {
            db.cached("DELETE FROM var_nodes").run();
            for (std::size_t k = 0; k < pRows->size(); ++k) {
                Statement& stmt = db.cached("INSERT INTO var_nodes (position, name, value) VALUES (?, ?, ?)");
                stmt.bind(1, static_cast<std::int64_t>(k + 1)).bind(2, (*pRows)[k].first);
                if (!(*pRows)[k].second)
                    stmt.bindNull(3);
                else
                    stmt.bind(3, *(*pRows)[k].second);
                stmt.run();
            }
        };
    });
}

// ---------------------------------------------------------------------------
// Reading

Database& DocumentStore::idleConnection() {
    drain();
    return *m_pDb;
}

template <class Read>
auto DocumentStore::read(const char* szDoing, Read fnRead) -> decltype(fnRead(std::declval<Database&>())) {
    Database& db = idleConnection();
    try {
        return fnRead(db);
    } catch (const Damage& e) {
        throw damaged(e.what());
    } catch (const SqliteError& e) {
        raise(e, szDoing);
    }
}

std::vector<unsigned> DocumentStore::groupIDs() { return read("reading its groups", readGroupIDs); }

unsigned DocumentStore::findGroup(const std::string& strName) {
    return read("reading its groups", [&](Database& db) { return readGroupID(db, strName); });
}

std::wstring DocumentStore::documentSource() { return read("reading its data source", readSource); }

std::vector<standin::TriangleTypeInfo> DocumentStore::loadTriangleTypes() {
    return read("reading its triangle types", readTriangleTypes);
}

std::vector<zkfoundation::TGVariable> DocumentStore::loadVariables(unsigned nID) {
    return read("reading group variables", [&](Database& db) { return readVariables(db, nID); });
}

std::vector<GroupSummary> DocumentStore::groupSummaries() {
    return read("reading its groups", [&](Database& db) { return readGroupSummaries(db, nullptr, nullptr); });
}

std::vector<GroupSummary> DocumentStore::groupSummaries(const std::vector<std::string>& vecVariableNames,
                                                        const VariableMatch* pMatch) {
    return read("reading its groups",
                [&](Database& db) { return readGroupSummaries(db, &vecVariableNames, pMatch); });
}

standin::GroupSmPtr DocumentStore::loadGroup(unsigned nID) {
    return read("reading a group", [&](Database& db) { return readGroup(db, nID); });
}

void DocumentStore::attach(standin::ManagerSmPtr pManager) {
    ZK_ASSERT(!m_bReadOnly, "DocumentStore");
    standin::Manager& manager = *pManager;
    for (const standin::TriangleTypeInfo& type : loadTriangleTypes())
        manager.RestoreTriangleType(type);
    manager.RestoreVarNodes(read("reading its variable nodes", readVarNodes));
    manager.RestoreDocumentSource(documentSource());
    for (unsigned nID : groupIDs()) {
        const standin::GroupSmPtr pGroup = loadGroup(nID);
        if (!pGroup || !manager.RestoreGroup(pGroup, nID))
            throw damaged("the group " + std::to_string(nID) + " cannot be restored");
        manager.RestoreVariables(nID, loadVariables(nID));
    }
    manager.SetDocumentState(1);
    manager.SetObserver(this);
    m_pManager = pManager;
}

void DocumentStore::detach() {
    drain();
    if (!!m_pManager && m_pManager->GetObserver() == this)
        m_pManager->SetObserver(nullptr);
    m_pManager = standin::ManagerSmPtr();
}

} // namespace docstore
