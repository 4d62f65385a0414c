// The document: a SQLite file that keeps the stand-in host's triangle groups,
// triangle types, group variables, variable nodes and data source.
//
// The store loads a document into a standin::Manager and then, as the
// manager's DocumentObserver, writes every change back: a saved group
// replaces that group's rows, a variable list replaces that group's
// variables, and a batch-update bracket is one transaction. Brackets may
// nest (a host may wrap a whole import in one); only the outermost commits.
//
// With background writes on, the changes made inside an update are encoded on
// the calling thread into write jobs and written, in the order of the calls,
// by one writer thread of the store's own (Writer.h); the observer calls then
// answer before the write happens. Everything that reads the document or
// ends the update first waits for the writer (rollback drops the jobs not yet
// written). A write that fails is noted in observerError, every later job of
// that update is skipped, and the update can then only be rolled back.
//
// The parts, each in a file pair of its own: CellCodec (the blobs), ListCodec
// (the lists of a group's row), Schema (the layout and its steps up from
// earlier layouts), RowEncoding (a change as rows),
// Writer (the thread), Reading (the checked reading); this class composes them.
#pragma once

#include "document_store/Schema.h"
#include "document_store/Sqlite.h"
#include "standin_host/StandIn.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace docstore {

class RowEncoder;
class RowWriter;
class Writer;
struct WriteJob;

//! The document cannot be opened or used; kind() tells why, the text names the file.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Missing,       //!< no such file (and not to be created)
        NotADatabase,  //!< the file is not an SQLite database
        NotADocument,  //!< an SQLite database of some other program
        NewerVersion,  //!< made by a later version of the store
        Busy,          //!< locked by another connection
        Corrupt,       //!< rows that cannot be turned back into groups
        Io             //!< any other failure of SQLite
    };
    StoreError(Kind kind, const std::string& strMessage) : std::runtime_error(strMessage), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

//! One group as `groups` lists it, read without loading its cells.
struct GroupSummary {
    unsigned nID = 0;
    std::string strName; //!< UTF-8
    int nFirstYear = 0;
    int nOrigins = 0;      //!< number of accident years
    int nDevelopments = 0; //!< number of development years
    std::vector<zkfoundation::TGVariable> vecVariables;
};

//! Groups that have a variable \p strName whose value (its text, UTF-8) is one of \p vecValues.
struct VariableMatch {
    std::string strName;
    std::vector<std::string> vecValues;
};

//! How long the store waits for the write lock that another connection holds.
struct WriterWait {
    int nSeconds = 2;
    //! Called once, when the store first has to wait; may be empty.
    std::function<void()> fnWaiting;
};

//! The tag of the constructor that opens a document to read it only.
struct ReadOnly {};
constexpr ReadOnly kReadOnly{};

class DocumentStore final : public standin::DocumentObserver {
public:
    //! Opens the document \p strPath; with \p bCreate a missing or empty file
    //! becomes a new, empty document. Whatever takes the write lock (making
    //! the document, bringing up its layout, the outermost beginUpdate) waits
    //! for another writer as \p wait says.
    //! \warning throws StoreError.
    DocumentStore(const std::string& strPath, bool bCreate, WriterWait wait = WriterWait());
    //! Opens the document \p strPath to read it only: the file is never
    //! written (a document of layout 1 is brought up to date in memory).
    //! \warning throws StoreError.
    DocumentStore(const std::string& strPath, ReadOnly);
    ~DocumentStore() override;
    //! Rolls back an open update, stops observing and closes the file; every
    //! other call is then an error. The destructor does this too.
    void close();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    //! Fills the fresh manager \p pManager with the whole document (types, variable
    //! nodes, source, groups with their variables), marks it kept in a file
    //! (document state 1) and makes this store its observer. The store holds
    //! the manager until detach or its own end, so either may go first.
    //! \pre the manager has no groups; the store is not read only. \warning throws StoreError.
    void attach(standin::ManagerSmPtr pManager);
    //! Stops observing the manager given to attach (if any) and lets it go.
    void detach();

    //! The groups in id order with their variables, without their members.
    std::vector<GroupSummary> groupSummaries();
    //! The same with only the variables named in \p vecVariableNames (UTF-8), in
    //! their order in the group: a list of every group that reads a few rows of
    //! each. With \p pMatch only the groups it matches.
    std::vector<GroupSummary> groupSummaries(const std::vector<std::string>& vecVariableNames,
                                             const VariableMatch* pMatch = nullptr);
    //! The id of the group named \p strName (UTF-8); 0 when there is none.
    unsigned findGroup(const std::string& strName);
    //! Group \p nID with its members, as a free group (in no manager); null when absent.
    standin::GroupSmPtr loadGroup(unsigned nID);
    std::vector<zkfoundation::TGVariable> loadVariables(unsigned nID);
    std::vector<standin::TriangleTypeInfo> loadTriangleTypes();
    std::wstring documentSource();
    //! Ids of every group, in id order.
    std::vector<unsigned> groupIDs();

    //! Opens a (possibly nested) update; the outermost takes the write lock,
    //! waiting for another writer as the constructor was told. \pre the store is not read only.
    //! \warning throws StoreError (Busy when another import still writes the document).
    void beginUpdate();
    //! Closes one level; the outermost commits. After a background write that
    //! failed it rolls the whole update back instead and says so.
    //! \warning throws StoreError (also when it rolled back).
    void endUpdate();
    //! Undoes everything since the outermost beginUpdate and closes every level.
    void rollback();
    //! Removes the document's files (the database, its -wal, -shm and
    //! -journal) when that loses nothing: under the write lock, the document
    //! holds no group that another program committed (inside an update: it
    //! held none when the update took the lock), and the file at the path is
    //! still the one this store has open. Without an open update the store
    //! takes the lock for the check and lets it go again; an open update
    //! stays open, to be rolled back. Closing the store then touches no file
    //! at the path, which may by then be a document made anew.
    //! \return whether the files were removed. \pre the store is not read only.
    bool removeIfEmpty();
    int updateDepth() const { return m_nDepth; }

    //! Opens a read transaction: everything read until endRead comes from one
    //! committed state of the document, whatever an import commits meanwhile.
    //! \pre no update is open. \warning throws StoreError.
    void beginRead();
    //! Ends the read transaction of beginRead (if any).
    void endRead();

    //! With \p bOn the changes made inside an update are written by a thread of
    //! the store's own (see the top of this file); off (the default) each
    //! observer call writes before it answers. Switching off waits for the writer.
    void setBackgroundWrites(bool bOn);
    //! Waits until every change handed to the writer is written (or skipped).
    void drain();

    //! The first failure met while observing (observer calls cannot throw);
    //! empty when there was none. Waits for the writer first.
    const std::string& observerError();
    const std::string& path() const { return m_strPath; }
    //! The connection, once the writer is idle. \warning do not use it inside
    //! an update while background writes may run.
    Database& database();

    // --- standin::DocumentObserver
    bool OnGroupSaved(const standin::Group& group) override;
    bool OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) override;
    void OnBatchUpdate(bool bOn) override;
    void OnTriangleTypeCreated(const standin::TriangleTypeInfo& type) override;
    void OnDocumentSource(const std::wstring& strSource) override;
    void OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) override;

private:
    //! Opens the file; \p bCreate as in the constructor. A file that was
    //! removed or replaced while the store waited for its write lock is
    //! opened again (see reopen); a failure removes a file that this open
    //! made and that is still empty.
    void open(bool bCreate);
    //! Opens the path again after its file was removed or replaced while the
    //! store waited for the write lock; a bounded number of times, then
    //! StoreError Busy.
    void reopen();
    //! Counts one more reopening; StoreError Busy past the bound.
    void countReopen();
    //! Takes the write lock (BEGIN IMMEDIATE), waiting as m_wait says.
    //! \warning throws Replaced (the transaction rolled back) when the file
    //! at the path is no longer the one this connection has open.
    void lockForWriting();
    //! Whether the file at the path is no longer the one this connection has open.
    bool fileHasMoved() const;
    //! Whether the document holds no group (or no table at all), read in the
    //! current transaction. False when it cannot be read.
    bool holdsNoGroup();
    //! Unlinks the document's files; the connection is then closed without
    //! touching the path (see dropConnection).
    void removeFiles();
    //! After a failed open: removes the file when this open made it and it is
    //! still empty (no table, or no group), under the write lock.
    void removeIfMadeAndEmpty();
    //! Closes the connection; one whose file was removed or replaced neither
    //! checkpoints nor deletes the -wal and -shm that the path may now name
    //! for another document.
    void dropConnection();
    //! Checks (or makes) the layout and sets the connection's modes.
    void openSchema(bool bCreate);
    //! The application id and the number of tables, in one read.
    void readHeader(std::int64_t& nAppID, std::int64_t& nTables);
    //! Makes the document in the empty file, unless another program did meanwhile.
    void createIfEmpty();
    //! Checks the layout version; brings an earlier layout up to date.
    void checkLayout();
    //! Replaces the connection by one to a copy of the document in memory.
    void copyIntoMemory();
    //! Brings the document up from layout \p nLayout in a transaction of its own.
    void migrateFrom(int nLayout);

    //! The connection for reading: the writer is idle, so it cannot be touched
    //! by both. Every read goes through here.
    Database& idleConnection();
    //! Runs \p fnRead on the idle connection, its failures as StoreError (\p szDoing says what it did).
    template <class Read>
    auto read(const char* szDoing, Read fnRead) -> decltype(fnRead(std::declval<Database&>()));

    //! Encodes the change with \p encode and writes it inside the current update
    //! (at once, or by the writer), or inside its own when there is none.
    template <class Encode>
    bool observe(const char* szWhat, Encode encode);
    //! Writes \p job inside a savepoint; false (and the failure noted) when it fails.
    bool runJob(WriteJob& job);

    [[noreturn]] void raise(const SqliteError& e, const std::string& strDoing) const;
    //! The error of a document whose rows the layout does not allow (\p strWhat names the row).
    StoreError damaged(const std::string& strWhat) const;
    void noteObserverError(const std::string& strText);
    //! SQLite's busy handler while the store waits for the write lock.
    static int onBusy(void* pStore, int nCount);
    //! Runs \p szSql (which takes the write lock), waiting as m_wait says; a
    //! lock that stays taken is StoreError Busy.
    void execWaitingForWriter(const char* szSql);

    std::string m_strPath;
    bool m_bReadOnly = false;
    bool m_bWriter = false; //!< opened by an import (bCreate): it sets the journal mode
    bool m_bMadeFile = false; //!< the path named no file before this store opened it
    bool m_bHeldGroups = true; //!< the document held a group when the update took the write lock
    bool m_bRemoved = false; //!< removeFiles unlinked the document's files
    int m_nReopens = 0; //!< how often the file was removed or replaced while the store waited
    std::unique_ptr<Database> m_pDb;
    standin::ManagerSmPtr m_pManager;
    int m_nDepth = 0;
    bool m_bReading = false;
    WriterWait m_wait;
    bool m_bWaitNoticed = false;
    std::chrono::steady_clock::time_point m_tWaitEnd; //!< when waiting for the write lock ends
    std::mutex m_mutexError;
    std::string m_strObserverError; //!< guarded by m_mutexError while the writer runs

    std::unique_ptr<RowEncoder> m_pEncoder; //!< the caller's thread's
    std::unique_ptr<RowWriter> m_pRowWriter; //!< whoever holds the connection
    bool m_bBackground = false;
    std::unique_ptr<Writer> m_pWriter;
};

//! A read transaction for the life of the object (see DocumentStore::beginRead).
class ReadSnapshot {
public:
    explicit ReadSnapshot(DocumentStore& store) : m_store(store) { m_store.beginRead(); }
    ~ReadSnapshot() { m_store.endRead(); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    DocumentStore& m_store;
};

} // namespace docstore
