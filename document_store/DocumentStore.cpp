// The document store: opening a document, its transactions, the observer
// that writes the manager's changes back, and the reading commands' way in.
#include "document_store/DocumentStore.h"

#include "document_store/Reading.h"
#include "document_store/RowEncoding.h"
#include "document_store/Writer.h"
#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <sqlite3.h>

#include <exception>
#include <memory>

namespace docstore {

namespace {

//! Variable lists set one after the other that go to the writer as one job at most.
constexpr std::size_t kListsPerJob = 256;
//! Groups or variable lists written between two hints to write the log out
//! (a few MB of it, or less).
constexpr std::size_t kRowsPerWriteback = 256;

std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }

} // namespace

// ---------------------------------------------------------------------------
// Opening and closing

DocumentStore::DocumentStore(const std::string& strPath, bool bCreate, WriterWait wait) {
    openFile(strPath, bCreate ? DocumentFile::Mode::Create : DocumentFile::Mode::Existing, std::move(wait));
}

DocumentStore::DocumentStore(const std::string& strPath, ReadOnly) {
    openFile(strPath, DocumentFile::Mode::ReadOnly, WriterWait());
}

// The encoder, row writer and writer exist before the file is opened because the file's callback
// uses the row writer. The writer's lambda reaches the file only when a job runs, so it may be
// made while m_pFile is still null.
void DocumentStore::openFile(const std::string& strPath, DocumentFile::Mode mode, WriterWait wait) {
    m_pEncoder = std::make_unique<RowEncoder>();
    m_pRowWriter = std::make_unique<RowWriter>();
    // A job that fails on the writer ends the update's writing and the update
    // is rolled back whole: its jobs need no savepoint of their own.
    m_pWriter = std::make_unique<Writer>([this](WriteJob& job) { return runJob(job, false); });
    // (The row writer's statements belong to the connection.)
    m_pFile = std::make_unique<DocumentFile>(strPath, mode, std::move(wait), [this] { m_pRowWriter->clear(); });
}

// The explicit close matters: members are destroyed in reverse order of declaration, so m_pFile
// would go before m_pWriter, whose jobs use the connection that the file owns.
DocumentStore::~DocumentStore() { close(); }

// The order counts. Rolling back first drops queued jobs, which the drain in detach would
// otherwise write; the writer stops before the file closes because its jobs run on that
// connection.
void DocumentStore::close() {
    if (m_pFile->isOpen()) {
        rollback();
        endRead();
    }
    detach();
    if (m_pWriter)
        m_pWriter->stop();
    m_pFile->close();
}

// Draining first leaves the connection to this thread. Inside an update the answer rests on
// m_bHeldGroups, taken when the update began, so groups saved by the update itself do not count as
// something to lose.
bool DocumentStore::removeIfEmpty() {
    ZK_ASSERT(!m_pFile->isReadOnly() && !m_bReading, "DocumentStore");
    drain();
    return m_pFile->removeIfEmpty(m_nDepth > 0, m_bHeldGroups);
}

const std::string& DocumentStore::path() const { return m_pFile->path(); }

Database& DocumentStore::db() { return m_pFile->db(); }

void DocumentStore::raise(const SqliteError& e, const std::string& strDoing) const { m_pFile->raise(e, strDoing); }

StoreError DocumentStore::damaged(const std::string& strWhat) const { return m_pFile->damaged(strWhat); }

// ---------------------------------------------------------------------------
// Transactions

void DocumentStore::beginUpdate() {
    // Only the outermost level touches the file; a nested call just raises the depth. The depth
    // rises after everything else has succeeded, so a start that throws leaves it at 0 and needs
    // no matching endUpdate.
    if (m_nDepth == 0) {
        ZK_ASSERT(!m_bReading && !m_pFile->isReadOnly(), "DocumentStore");
        drain();
        try {
            // What a manager holds was read from the file: one that is gone
            // is not opened again.
            m_pFile->lock(!m_pManager);
            // Whether anything committed is in the document: only then may
            // removeIfEmpty remove it.
            m_bHeldGroups = !m_pFile->holdsNoGroup();
            // The row ids are handed out while encoding, which must not read
            // the document once the writer may run.
            m_pEncoder->startUpdate(db());
        } catch (const SqliteError& e) {
            db().execQuietly("ROLLBACK");
            m_pEncoder->forget();
            raise(e, "starting an update");
        }
        // A failure from an earlier update must not make this one skip its jobs or refuse to
        // commit. The text kept for observerError is not cleared here.
        m_pWriter->resetFailure();
    }
    ++m_nDepth;
}

void DocumentStore::endUpdate() {
    // A rollback sets the depth to 0 at once, so the endUpdate calls of the brackets that were
    // open then arrive here and do nothing. With two open levels, for example, both later calls
    // return.
    if (m_nDepth == 0)
        return;
    if (m_nDepth == 1) {
        // Whether the writer failed is known only once the last queued job has run, so the check
        // below has to follow the drain.
        drain();
        if (m_pWriter->failed()) {
            // The observer calls answered before their writes failed: the
            // caller holds changes as saved that the file does not have.
            const std::string strError = observerError();
            rollback();
            throw StoreError(StoreError::Kind::Io, strError + "; every change of the update was rolled back");
        }
        try {
            // The pages left in the cache are written where the update's
            // writes were made; this thread waits for the end.
            onWriter([](Database& db) { db.exec("COMMIT"); });
        } catch (const SqliteError& e) {
            rollback();
            raise(e, "saving the changes");
        }
    }
    // Both failure paths above throw after rollback has already set the depth to 0; getting here
    // means that the commit succeeded or that an inner level is closing.
    --m_nDepth;
}

void DocumentStore::rollback() {
    if (m_nDepth == 0)
        return;
    // All levels close together, however deep the nesting, because SQLite has a single transaction
    // behind them.
    m_nDepth = 0;
    if (m_pPendingVariables)
        m_pWriter->recycle(std::move(m_pPendingVariables));
    // The queue is cancelled before the ROLLBACK below: a job that ran after it would find no
    // transaction, and the connection must not be in use by the writer when this thread takes it.
    m_pWriter->cancel();
    // The encoder handed out row ids for rows that the rollback takes away, so what it knows of
    // the document no longer holds.
    m_pEncoder->forget();
    // (SQLite may have rolled back already, after an I/O error or a full disk.)
    db().execQuietly("ROLLBACK");
}

void DocumentStore::beginRead() {
    ZK_ASSERT(m_nDepth == 0 && !m_bReading, "DocumentStore");
    Database& db = idleConnection();
    try {
        db.exec("BEGIN");
        // The first read fixes the state that the transaction sees.
        db.queryInt("SELECT count(*) FROM sqlite_master");
    } catch (const SqliteError& e) {
        db.execQuietly("ROLLBACK");
        raise(e, "reading it");
    }
    // Set only once the transaction stands. When beginRead throws there is nothing for endRead to
    // close, and a ReadSnapshot whose constructor threw runs no destructor.
    m_bReading = true;
}

void DocumentStore::endRead() {
    if (!m_bReading)
        return;
    m_bReading = false;
    // Nothing was written; a failure leaves the transaction to the connection's end.
    db().execQuietly("COMMIT");
}

// ---------------------------------------------------------------------------
// Writing

void DocumentStore::noteObserverError(const std::string& strText) {
    // Called from the calling thread and, through runJob, from the writer's thread, hence the
    // lock.
    std::lock_guard<std::mutex> lock(m_mutexError);
    // The first text is kept because later failures are often mere consequences, such as a job
    // refused since the update was already rolled back, and would hide the cause.
    if (m_strObserverError.empty())
        m_strObserverError = strText;
}

// The reference is handed out without the lock. That works because the drain leaves the writer
// idle; it should be read or copied before further changes are observed.
const std::string& DocumentStore::observerError() {
    drain();
    return m_strObserverError;
}

void DocumentStore::drain() {
    if (!m_pWriter)
        return;
    // Waiting lists are handed over first, or the wait would end with changes still held on this
    // side. A refused push needs no handling here, since the writer remembers its failure.
    pushPendingVariables();
    m_pWriter->drain();
}

bool DocumentStore::pushPendingVariables() {
    if (!m_pPendingVariables)
        return true;
    return m_pWriter->push(std::move(m_pPendingVariables));
}

void DocumentStore::onWriter(const std::function<void(Database&)>& fnRun) {
    // Without background writes the connection belongs to the calling thread, so the function runs
    // right here and its exceptions pass straight through.
    if (!m_bBackground) {
        fnRun(db());
        return;
    }
    std::exception_ptr pError;
    std::unique_ptr<WriteJob> pJob = m_pWriter->takeJob();
    pJob->kind = WriteJob::Other;
    // Capturing by reference is sound because this function does not return before the drain
    // below. The lambda catches everything, so an exception crosses threads in pError and is
    // rethrown to the caller instead of being noted as an observer error by runJob.
    pJob->fnOther = [&](Database& db) {
        try {
            fnRun(db);
        } catch (...) {
            pError = std::current_exception();
        }
    };
    const bool bPushed = m_pWriter->push(std::move(pJob));
    ZK_ASSERT(bPushed, "DocumentStore");
    m_pWriter->drain();
    if (pError)
        std::rethrow_exception(pError);
}

void DocumentStore::setBackgroundWrites(bool bOn) {
    if (!bOn)
        m_pWriter->stop();
    m_bBackground = bOn;
}

// A change takes one of three ways: outside an update, its own transaction; inside one, a
// savepoint written at once; or, with background writes, a job for the writer. Failures are noted
// and answered with false, since observer calls cannot throw. On the background way true means
// only that the job was queued.
template <class Encode>
bool DocumentStore::observe(const char* szWhat, Encode encode) {
    // Within an update a savepoint makes each change whole or absent; outside
    // one the change is its own transaction, written at once. Lists waiting
    // to go to the writer go before this change.
    pushPendingVariables();
    const bool bOwn = m_nDepth == 0;
    if (bOwn) {
        drain();
        // Between two updates no lock is held, so another program may have changed the document;
        // ids or other state kept from before cannot be relied on.
        m_pEncoder->forget();
        try {
            // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and
            // not halfway through the change.
            db().cached("BEGIN IMMEDIATE").run();
        } catch (const SqliteError& e) {
            // raise always throws; it is called and caught at once just to get the StoreError's
            // text for the note.
            try {
                raise(e, szWhat);
            } catch (const StoreError& err) {
                noteObserverError(err.what());
            }
            return false;
        }
        // Checked under the write lock. The connection would still accept writes to a file that is
        // no longer at the path, and the change would seem saved while the document there lacks
        // it.
        if (m_pFile->hasMoved()) {
            db().execQuietly("ROLLBACK");
            noteObserverError("the document " + path() + ": " + szWhat +
                              ": the document was removed or replaced by another program");
            return false;
        }
    }
    std::unique_ptr<WriteJob> pJob = m_pWriter->takeJob();
    pJob->szWhat = szWhat;
    bool bOk = true;
    try {
        // The encode callbacks copy or convert what the host passed, on the calling thread,
        // because a queued job may run after the observer call has returned.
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
    // A failure here undoes this change's savepoint alone; inside an update the earlier changes
    // stay and the caller learns of it from the false.
    if (bOk)
        bOk = runJob(*pJob, true);
    m_pWriter->recycle(std::move(pJob));
    if (bOwn) {
        try {
            db().exec(bOk ? "COMMIT" : "ROLLBACK");
        } catch (const SqliteError& e) {
            db().execQuietly("ROLLBACK");
            // When the change itself had failed, its cause is already noted, and a ROLLBACK that
            // fails as well adds nothing.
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
    // After an own transaction the lock is gone, and after a failure ids may have been given to
    // rows that were undone. Inside an update that goes well the encoder keeps its state for the
    // next change.
    if (bOwn || !bOk)
        m_pEncoder->forget();
    return bOk;
}

// Runs on the writer's thread for queued jobs and on the caller's for immediate ones. It lets no
// std::exception out: the failure is noted and the false reports it.
bool DocumentStore::runJob(WriteJob& job, bool bSavepoint) {
    // SQLite reports autocommit, a nonzero value, exactly when no transaction is open.
    if (sqlite3_get_autocommit(db().handle())) {
        // SQLite ended the update itself (after a full disk or an I/O error):
        // a change now would be a transaction of its own, kept even when the
        // update is rolled back.
        noteObserverError("the document " + path() + ": " + job.szWhat +
                          ": the update was rolled back after an earlier failure");
        return false;
    }
    try {
        if (bSavepoint)
            db().cached("SAVEPOINT observed").run();
        switch (job.kind) {
        case WriteJob::Group:
            m_pRowWriter->storeGroup(db(), m_pEncoder->encodeGroup(db(), job.group));
            wroteRows(1);
            break;
        case WriteJob::Variables:
            m_pRowWriter->storeVariables(db(), m_pEncoder->encodeVariables(job.variables));
            wroteRows(job.variables.vecLists.size());
            break;
        case WriteJob::Other:
            job.fnOther(db());
            break;
        }
        if (bSavepoint)
            db().cached("RELEASE observed").run();
        return true;
    } catch (const std::exception& e) {
        // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so RELEASE must
        // follow. If SQLite has ended the whole transaction, the savepoint went with it and there
        // is nothing to undo.
        if (bSavepoint && !sqlite3_get_autocommit(db().handle()))
            db().execQuietly("ROLLBACK TO observed; RELEASE observed");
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

void DocumentStore::wroteRows(std::size_t nRows) {
    m_nRowsSinceWriteback += nRows;
    // The count restarts from 0 and a surplus is not carried over: 250 rows counted plus a job of
    // 10 lists gives 260, one hint, then 0. A job gives one hint at most, however many lists it
    // holds.
    if (m_nRowsSinceWriteback >= kRowsPerWriteback) {
        m_nRowsSinceWriteback = 0;
        m_pFile->startLogWriteback();
    }
}

bool DocumentStore::OnGroupSaved(const standin::Group& group) {
    return observe("saving a group", [&](WriteJob& job) {
        job.kind = WriteJob::Group;
        captureGroup(group, job.group);
    });
}

// Immediate writes go through observe like other changes. Only lists set inside a background
// update are gathered, and observe or drain pushes them before anything that comes later, which
// keeps the order of the calls.
bool DocumentStore::OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    if (m_nDepth == 0 || !m_bBackground) {
        return observe("saving group variables", [&](WriteJob& job) {
            job.kind = WriteJob::Variables;
            job.variables.add(nGroupID, vecVars);
        });
    }
    // Inside an update written in the background, lists set one after the
    // other (the relative ratios set every group's) go to the writer as one job.
    if (m_pWriter->failed())
        return false;
    if (!m_pPendingVariables) {
        m_pPendingVariables = m_pWriter->takeJob();
        m_pPendingVariables->kind = WriteJob::Variables;
        m_pPendingVariables->szWhat = "saving group variables";
    }
    m_pPendingVariables->variables.add(nGroupID, vecVars);
    // A full job goes at once. With 600 lists in a row, two jobs of 256 are pushed and 88 lists
    // wait for the next other change or drain. True for a waiting list does not yet mean written.
    if (m_pPendingVariables->variables.vecLists.size() >= kListsPerJob)
        return pushPendingVariables();
    return true;
}

// The host gets no answer from this call, so a failed start or commit shows only in observerError.
// After a failed start the depth is still 0: the changes that follow are written each in its own
// transaction, and the closing call does nothing.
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
        // The captures are copies owned by the lambda, already converted to UTF-8, so the job does
        // not depend on the host's object staying alive.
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
        // A node without values gets a null pointer, which keeps it apart from a node whose text
        // is an empty string; the first is stored as NULL, the second as text.
        for (const zkfoundation::TGVariable& node : vecNodes)
            pRows->emplace_back(utf8(node.GetName()), node.GetValues().empty()
                                                          ? std::shared_ptr<std::string>()
                                                          : std::make_shared<std::string>(utf8(node.GetText())));
        job.kind = WriteJob::Other;
        // The whole list is replaced in one job, so the deletion and the inserts stand or fall
        // together. The shared pointer lets the std::function be copied without copying the rows.
        job.fnOther = [pRows](Database& db) {
            db.cached("DELETE FROM var_nodes").run();
            for (std::size_t k = 0; k < pRows->size(); ++k) {
                Statement& stmt = db.cached("INSERT INTO var_nodes (position, name, value) VALUES (?, ?, ?)");
                // Positions count from 1, so the node at k = 0 gets position 1; they record the
                // order of the list.
                stmt.bind(1, static_cast<std::int64_t>(k + 1)).bind(2, (*pRows)[k].first);
                // NULL is bound explicitly because SQLite keeps a statement's bindings across a
                // reset, and this statement is reused from row to row.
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
    // Reads share the connection with the update, so after the drain they also see the open
    // update's changes that are not yet committed.
    drain();
    return db();
}

// The readers' Damage and SqliteError both reach the caller as StoreError; other exceptions pass
// unchanged. No return follows raise because it is declared noreturn.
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

std::vector<unsigned> DocumentStore::filledGroupIDs() {
    return read("reading its groups", readFilledGroupIDs);
}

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
    // The three null pointers switch off the filters by variable name, by variable value and by
    // name ending, so all groups come with all their variables.
    return read("reading its groups", [&](Database& db) { return readGroupSummaries(db, nullptr, nullptr, nullptr); });
}

std::vector<GroupSummary> DocumentStore::groupSummaries(const std::vector<std::string>& vecVariableNames,
                                                        const VariableMatch* pMatch,
                                                        const std::vector<std::string>* pNameEnds) {
    return read("reading its groups",
                [&](Database& db) { return readGroupSummaries(db, &vecVariableNames, pMatch, pNameEnds); });
}

std::vector<TriangleRows> DocumentStore::triangleRows(const std::vector<unsigned>& vecGroupIDs,
                                                     const std::vector<std::string>& vecNames) {
    return read("reading triangles", [&](Database& db) { return readTriangleRows(db, vecGroupIDs, vecNames); });
}

std::map<unsigned, std::vector<double>> DocumentStore::premiumValues(const std::vector<unsigned>& vecGroupIDs,
                                                                     const std::string& strName) {
    return read("reading premiums", [&](Database& db) { return readPremiumValues(db, vecGroupIDs, strName); });
}

bool DocumentStore::loadGroupView(unsigned nID, GroupView& view) {
    return read("reading a group", [&](Database& db) { return readGroupView(db, nID, view); });
}

standin::GroupSmPtr DocumentStore::loadGroup(unsigned nID) {
    return read("reading a group", [&](Database& db) { return readGroup(db, nID); });
}

void DocumentStore::attach(standin::ManagerSmPtr pManager) {
    ZK_ASSERT(!m_pFile->isReadOnly(), "DocumentStore");
    standin::Manager& manager = *pManager;
    for (const standin::TriangleTypeInfo& type : loadTriangleTypes())
        manager.RestoreTriangleType(type);
    manager.RestoreVarNodes(read("reading its variable nodes", readVarNodes));
    manager.RestoreDocumentSource(documentSource());
    for (unsigned nID : groupIDs()) {
        const standin::GroupSmPtr pGroup = loadGroup(nID);
        // An id that was listed but yields no group, or a group that the manager refuses, stops
        // the loading. The manager then keeps what was restored so far, but this store is not yet
        // its observer.
        if (!pGroup || !manager.RestoreGroup(pGroup, nID))
            throw damaged("the group " + std::to_string(nID) + " cannot be restored");
        manager.RestoreVariables(nID, loadVariables(nID));
    }
    manager.SetDocumentState(1);
    // Observing starts only after everything is restored, so that loading is not reported back as
    // changes to be written.
    manager.SetObserver(this);
    m_pManager = pManager;
}

void DocumentStore::detach() {
    drain();
    // Another observer may have been set on the manager in the meantime; it is left in place. The
    // drain before this writes the changes already taken over.
    if (!!m_pManager && m_pManager->GetObserver() == this)
        m_pManager->SetObserver(nullptr);
    m_pManager = standin::ManagerSmPtr();
}

} // namespace docstore
