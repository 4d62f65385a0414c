// The document: a SQLite file that keeps the stand-in host's triangle groups,
// triangle types, group variables, variable nodes and data source.
//
// The store loads a document into a standin::Manager and then, as the
// manager's DocumentObserver, writes every change back: a saved group
// replaces that group's rows, a variable list replaces that group's
// variables, and a batch-update bracket is one transaction. Brackets may
// nest (a host may wrap a whole import in one); only the outermost commits.
//
// With background writes on, the changes made inside an update are copied on
// the calling thread into write jobs (GroupImage.h), which one writer thread
// of the store's own (Writer.h) encodes and writes in the order of the calls,
// and the outermost endUpdate's commit runs there too; the observer calls
// then answer before the write happens. Everything that reads the document
// or ends the update first waits for the writer (rollback drops the jobs not
// yet written). A write that fails is noted in observerError, every later job
// of that update is skipped, and the update can then only be rolled back
// (which is why the writer's jobs need no savepoint of their own).
//
// The parts, each in a file pair of its own: DocumentFile (the file's
// opening, write lock, removal and closing), CellCodec (the blobs), ListCodec
// (the lists of a group's row), Schema (the layout, its check and its steps
// up from earlier layouts), RowEncoding (a change as rows), Writer (the
// thread), Reading (the checked reading); this class composes them.
#pragma once

#include "document_store/DocumentFile.h"
#include "document_store/Schema.h"
#include "document_store/Sqlite.h"
#include "document_store/TriangleRows.h"
#include "standin_host/StandIn.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace docstore {

struct GroupView;
class RowEncoder;
class RowWriter;
class Writer;
struct WriteJob;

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
    //! each. With \p pMatch only the groups it matches; with \p pNameEnds only
    //! the groups whose name (UTF-8) ends with one of its texts ("_WC_10x10"),
    //! whose variables are then the only ones parsed.
    std::vector<GroupSummary> groupSummaries(const std::vector<std::string>& vecVariableNames,
                                             const VariableMatch* pMatch = nullptr,
                                             const std::vector<std::string>* pNameEnds = nullptr);
    //! The id of the group named \p strName (UTF-8); 0 when there is none.
    unsigned findGroup(const std::string& strName);
    //! Group \p nID with its members, as a free group (in no manager); null when absent.
    standin::GroupSmPtr loadGroup(unsigned nID);
    //! Group \p nID with its members and variables as plain records into
    //! \p view, without the host's objects (what the reading commands need);
    //! false when absent.
    bool loadGroupView(unsigned nID, GroupView& view);
    std::vector<zkfoundation::TGVariable> loadVariables(unsigned nID);
    std::vector<standin::TriangleTypeInfo> loadTriangleTypes();
    std::wstring documentSource();
    //! Ids of every group, in id order.
    std::vector<unsigned> groupIDs();
    //! The ids of the groups that have a filled cell (a cell that a row of the
    //! data filled) in a triangle, in id order.
    std::vector<unsigned> filledGroupIDs();
    //! The member triangles named in \p vecNames of the groups \p vecGroupIDs as
    //! plain rows, read without building the groups (TriangleRows.h).
    std::vector<TriangleRows> triangleRows(const std::vector<unsigned>& vecGroupIDs,
                                           const std::vector<std::string>& vecNames);
    //! The values of the member premiums named \p strName of the groups \p vecGroupIDs, by group.
    std::map<unsigned, std::vector<double>> premiumValues(const std::vector<unsigned>& vecGroupIDs,
                                                          const std::string& strName);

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
    const std::string& path() const;

    // --- standin::DocumentObserver
    bool OnGroupSaved(const standin::Group& group) override;
    bool OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) override;
    void OnBatchUpdate(bool bOn) override;
    void OnTriangleTypeCreated(const standin::TriangleTypeInfo& type) override;
    void OnDocumentSource(const std::wstring& strSource) override;
    void OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) override;

private:
    //! Makes the parts and opens the file.
    void openFile(const std::string& strPath, DocumentFile::Mode mode, WriterWait wait);
    //! The connection (of whoever may touch it now).
    Database& db();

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
    //! Writes \p job, with \p bSavepoint inside a savepoint of its own (whole or
    //! not at all); false (and the failure noted) when it fails.
    bool runJob(WriteJob& job, bool bSavepoint);
    //! Runs \p fnRun on the connection where the update's writes are made (the
    //! writer's thread with background writes) and waits for its end; what it
    //! throws is thrown here. \pre no job of the update failed.
    void onWriter(const std::function<void(Database&)>& fnRun);
    //! Counts \p nRows groups or variable lists written; every few hundred,
    //! asks the system to start writing the log out (DocumentFile::startLogWriteback).
    void wroteRows(std::size_t nRows);
    //! Hands the variable lists waiting for the writer over; false when a job of the update failed.
    bool pushPendingVariables();

    [[noreturn]] void raise(const SqliteError& e, const std::string& strDoing) const;
    //! The error of a document whose rows the layout does not allow (\p strWhat names the row).
    StoreError damaged(const std::string& strWhat) const;
    void noteObserverError(const std::string& strText);

    bool m_bHeldGroups = true; //!< the document held a group when the update took the write lock
    standin::ManagerSmPtr m_pManager;
    int m_nDepth = 0;
    bool m_bReading = false;
    std::mutex m_mutexError;
    std::string m_strObserverError; //!< guarded by m_mutexError while the writer runs

    std::unique_ptr<RowEncoder> m_pEncoder; //!< the caller's thread's
    std::unique_ptr<RowWriter> m_pRowWriter; //!< whoever holds the connection
    bool m_bBackground = false;
    std::size_t m_nRowsSinceWriteback = 0; //!< whoever holds the connection's (see wroteRows)
    std::unique_ptr<Writer> m_pWriter;
    //! Variable lists not yet handed to the writer (see OnVariablesSet).
    std::unique_ptr<WriteJob> m_pPendingVariables;
    std::unique_ptr<DocumentFile> m_pFile; //!< the file and its connection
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
