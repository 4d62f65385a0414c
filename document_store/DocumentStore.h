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
// by one writer thread of the store's own; the observer calls then answer
// before the write happens. Everything that reads the document or ends the
// update first waits for the writer (rollback drops the jobs not yet
// written). A write that fails is noted in observerError and every later job
// of that update is skipped.
#pragma once

#include "document_store/Sqlite.h"
#include "standin_host/StandIn.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace docstore {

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

//! Layout version written into new documents (PRAGMA user_version). A
//! document of layout 1 (cells as 9-byte records) is brought up to date when
//! it is opened.
constexpr int kSchemaVersion = 2;
//! PRAGMA application_id of a document ("TGDB").
constexpr std::int32_t kApplicationID = 0x54474442;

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

    //! Opens a read transaction: everything read until endRead comes from one
    //! committed state of the document, whatever an import commits meanwhile.
    //! \pre no update is open. \warning throws StoreError.
    void beginRead();
    //! Ends the read transaction of beginRead (if any).
    void endRead();
    //! Closes one level; the outermost commits. \warning throws StoreError.
    void endUpdate();
    //! Undoes everything since the outermost beginUpdate and closes every level.
    void rollback();
    int updateDepth() const { return m_nDepth; }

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

    // --- the packed forms of cells and values
    //! Every cell row by row, each row from its first development: first the
    //! flags, one bit a cell (bit k % 8 of byte k / 8, set for true), then the
    //! values, each an unsigned LEB128 varint u: an even u is an integral value
    //! n (|n| < 2^53, not -0.0) as u = 2 * zigzag(n), zigzag(n) = 2n for n >= 0
    //! and -2n - 1 below; u = 1 is followed by the value as a little-endian
    //! IEEE 754 double (8 bytes).
    static std::vector<unsigned char> packCells(const zkdata::DoubleTriangle& data);
    //! packCells into \p vec (reusing its memory).
    static void packCellsInto(const zkdata::DoubleTriangle& data, std::vector<unsigned char>& vec);
    //! The inverse of packCells into \p data, which has the stored shape; false when
    //! the blob does not hold exactly that many cells.
    static bool unpackCells(const std::vector<unsigned char>& vecBlob, zkdata::DoubleTriangle& data);
    static bool unpackCells(const unsigned char* pBlob, std::size_t nBytes, zkdata::DoubleTriangle& data);
    //! Values as little-endian IEEE 754 doubles, 8 bytes each.
    static std::vector<unsigned char> packValues(const std::vector<double>& vecValues);
    static std::vector<double> unpackValues(const std::vector<unsigned char>& vecBlob);

    //! One parameter of a row waiting in a multi-row insert.
    struct Param {
        enum Kind : unsigned char { Null, Int, Real, Text, Blob } kind = Null;
        std::int64_t n = 0; //!< the integer; the text's index; the blob's offset in vecBlobs
        double d = 0.0;
        std::size_t nSize = 0; //!< the blob's size
    };

    //! Rows waiting to be inserted, by table (see the table list in the source).
    struct RowSet {
        std::vector<Param> vecRows[5];
        std::vector<std::string> vecTexts;   //!< texts the waiting rows bind
        std::vector<unsigned char> vecBlobs; //!< blobs the waiting rows bind, one after the other
        void clear();
    };

    //! One observed change, owning everything it writes.
    struct WriteJob {
        enum Kind { Group, Variables, Other } kind = Other;
        const char* szWhat = "";
        unsigned nID = 0; //!< the group
        // Group: the group's row.
        std::string strName;
        int nCurrencyID = 0, nFirstYear = 0, nSamplingPeriod = 0, nLastOrigin = 0, nLastDevelopment = 0,
            nLastCalendar = 0;
        // Variables: whether only the changed positions are written, and the list lengths.
        bool bInStep = false;
        std::size_t nOldCount = 0, nNewCount = 0;
        RowSet rows;
        std::function<void(Database&)> fnOther;
        void clear();
    };

private:
    //! Opens the file; \p bCreate as in the constructor.
    void open(bool bCreate);
    void openSchema(bool bCreate);
    //! Replaces the connection by one to a copy of the document in memory.
    void copyIntoMemory();
    //! groupSummaries with the variables named in \p pVariableNames (all when
    //! null) of the groups \p pMatch matches (all when null).
    std::vector<GroupSummary> readSummaries(const std::vector<std::string>* pVariableNames,
                                            const VariableMatch* pMatch);
    void migrateFrom1();
    //! Encodes the group into \p job (the ids of its rows taken from the counters).
    void encodeGroup(const standin::Group& group, WriteJob& job);
    void encodeVariables(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars, WriteJob& job);
    void storeGroup(WriteJob& job);
    void storeVariables(WriteJob& job);
    //! Encodes the change with \p encode and writes it inside the current update
    //! (at once, or by the writer), or inside its own when there is none.
    template <class Encode>
    bool observe(const char* szWhat, Encode encode);
    //! Writes \p job inside a savepoint; false (and the failure noted) when it fails.
    bool runJob(WriteJob& job);
    std::unique_ptr<WriteJob> takeJob();
    void recycle(std::unique_ptr<WriteJob> pJob);
    //! Hands \p pJob to the writer (starting it), waiting while the queue is full.
    bool push(std::unique_ptr<WriteJob> pJob);
    //! Drops the jobs not yet started and waits for the running one.
    void cancelJobs();
    void stopWriter();
    void writerLoop();
    [[noreturn]] void raise(const SqliteError& e, const std::string& strDoing) const;
    //! The error of a document whose rows the format does not allow (\p strWhat names the row).
    StoreError damaged(const std::string& strWhat) const;
    //! SQLite's busy handler while the store waits for the write lock.
    static int onBusy(void* pStore, int nCount);
    //! Runs \p szSql (which takes the write lock), waiting as m_wait says; a
    //! lock that stays taken is StoreError Busy.
    void execWaitingForWriter(const char* szSql);
    void noteObserverError(const std::string& strText);

    std::string m_strPath;
    bool m_bReadOnly = false;
    bool m_bWriter = false; //!< opened by an import (bCreate): it sets the journal mode
    std::unique_ptr<Database> m_pDb;
    standin::ManagerSmPtr m_pManager;
    int m_nDepth = 0;
    bool m_bReading = false;
    WriterWait m_wait;
    bool m_bWaitNoticed = false;
    std::chrono::steady_clock::time_point m_tWaitEnd; //!< when waiting for the write lock ends
    std::string m_strObserverError; //!< guarded by m_mutex while the writer runs
    RowSet* m_pRows = nullptr;               //!< the rows being encoded
    std::vector<unsigned char> m_vecBuffer;  //!< the cells of one triangle
    std::vector<std::pair<const void*, std::int64_t>> m_vecRowIDs; //!< the rows of the group being written
    //! Multi-row inserts by table and number of rows.
    std::vector<std::unique_ptr<Statement>> m_vecInserts[5];
    //! The next free id of the member tables within the current transaction; 0: not read yet.
    std::int64_t m_nNextID[4] = {0, 0, 0, 0};
    //! Groups whose `variables` rows are, in this transaction, the manager's list.
    std::unordered_set<unsigned> m_setVarsInStep;

    // --- the writer. The connection belongs to the writer while it runs a
    // job; the caller touches it only after drain (handed over by m_mutex).
    bool m_bBackground = false;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_cvWork;  //!< a job or the stop is waiting
    std::condition_variable m_cvSpace; //!< the queue has room
    std::condition_variable m_cvIdle;  //!< the queue is empty and no job runs
    std::deque<std::unique_ptr<WriteJob>> m_deqJobs;
    std::vector<std::unique_ptr<WriteJob>> m_vecFreeJobs; //!< written jobs, their memory kept
    bool m_bBusy = false;         //!< the writer runs a job
    bool m_bWriterWaiting = false; //!< the writer waits for m_cvWork
    int m_nSpaceWaiters = 0;      //!< callers waiting for m_cvSpace
    int m_nIdleWaiters = 0;       //!< callers waiting for m_cvIdle
    bool m_bStop = false;
    bool m_bWriterFailed = false; //!< a job of this update failed: skip the rest

    void addInt(int nTable, std::int64_t n);
    void addReal(int nTable, double d);
    void addNull(int nTable);
    void addText(int nTable, std::string str);
    void addBlob(int nTable, const unsigned char* p, std::size_t nBytes);
    std::int64_t nextID(int nTable);
    void flushRows(RowSet& rows);
    //! Forgets what the store knows of the rows (another transaction may change them).
    void forgetRows();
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
