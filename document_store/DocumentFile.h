// The file of a document and its connection: opening it (making a new
// document, checking its layout and bringing an earlier one up), the write
// lock and the wait for another writer, the file that is removed or replaced
// while this one waits, removing a document that holds nothing, and closing.
// Private to the store, which runs its transactions on the connection.
#pragma once

#include "document_store/Sqlite.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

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

//! How long the store waits for the write lock that another connection holds.
struct WriterWait {
    int nSeconds = 2;
    //! Called once, when the store first has to wait; may be empty.
    std::function<void()> fnWaiting;
};

class DocumentFile {
public:
    enum class Mode {
        ReadOnly, //!< never written (an earlier layout is brought up in memory)
        Existing, //!< written, but not made
        Create    //!< a missing or empty file becomes a new, empty document
    };

    //! Opens the document \p strPath. Whatever takes the write lock (making
    //! the document, bringing up its layout, lock) waits for another writer as
    //! \p wait says. \p fnClosing runs before the connection closes (or is
    //! opened again), to let go of what belongs to it.
    //! \warning throws StoreError.
    DocumentFile(std::string strPath, Mode mode, WriterWait wait, std::function<void()> fnClosing);
    ~DocumentFile();
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    //! The connection. \pre isOpen().
    Database& db() { return *m_pDb; }
    bool isOpen() const { return !!m_pDb; }
    const std::string& path() const { return m_strPath; }
    bool isReadOnly() const { return m_mode == Mode::ReadOnly; }

    //! Takes the write lock (BEGIN IMMEDIATE), waiting as the constructor was
    //! told. When the file at the path is no longer the one the connection has
    //! open (another import removed or replaced it meanwhile), the path is
    //! opened again with \p bMayReopen, else StoreError Busy.
    //! \warning throws StoreError and SqliteError.
    void lock(bool bMayReopen);
    //! Whether the file at the path is no longer the one this connection has open.
    bool hasMoved() const;
    //! Whether the document holds no group (or no table at all), read in the
    //! current transaction. False when it cannot be read.
    bool holdsNoGroup();
    //! Removes the document's files (the database, its -wal, -shm and
    //! -journal) when the document holds no group: under the write lock, and
    //! only while the file at the path is still the one this connection has
    //! open. Inside an update (\p bInUpdate) whose write lock SQLite still
    //! holds, \p bHeldGroups (whether the document held a group when the
    //! update took the lock) decides; otherwise the lock is taken for the
    //! check and let go again. The connection then closes without touching
    //! the path. \return whether the files were removed.
    bool removeIfEmpty(bool bInUpdate, bool bHeldGroups);
    //! Goes back to a rollback journal when this writer was the last program
    //! with the document open, and closes the connection.
    void close();
    //! Asks the system to start writing what the write-ahead log holds to the
    //! disk, without waiting, so that the commit's sync of the log finds
    //! little left to write. Only a hint (where the system has none, nothing).
    void startLogWriteback();

    //! \p e as the StoreError of this document (\p strDoing says what it did).
    [[noreturn]] void raise(const SqliteError& e, const std::string& strDoing) const;
    //! The error of a document whose rows the layout does not allow (\p strWhat names the row).
    StoreError damaged(const std::string& strWhat) const;

private:
    //! Opens the path; a file that was removed or replaced while the store
    //! waited for its write lock is opened again (a bounded number of times);
    //! a failure removes a file that this open made and that is still empty.
    void open();
    //! Makes the empty file of a new document at the path, which names
    //! nothing (exclusively, not through a link); false when another program
    //! made a file there meanwhile. \warning throws StoreError (also for a
    //! link to a file that does not exist).
    bool makeFile();
    //! StoreError when the document or its folder may not be written.
    void checkWritable();
    //! Lets SQLite roll back the hot journal that a reader met, through a
    //! connection that may write; StoreError, in one line, when this user
    //! may not.
    void rollBackHotJournal();
    //! Counts one more reopening; StoreError Busy past the bound.
    void countReopen();
    //! Takes the write lock. \warning throws Replaced (the transaction rolled
    //! back) when the file at the path is no longer the one this connection
    //! has open; then the three below throw it too.
    void lockForWriting();
    //! Checks (or makes) the layout and sets the connection's modes.
    void openSchema();
    //! Makes the document in the empty file, unless another program did meanwhile.
    void createIfEmpty();
    //! Checks the layout version (Schema.h); brings an earlier layout up to
    //! date in a transaction of its own (read only: in a copy in memory).
    void checkLayout();
    //! Replaces the connection by one to a copy of the document in memory.
    void copyIntoMemory();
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
    //! SQLite's busy handler while the store waits for the write lock.
    static int onBusy(void* pFile, int nCount);
    //! Runs \p szSql (which takes the write lock), waiting as m_wait says; a
    //! lock that stays taken is StoreError Busy.
    void execWaitingForWriter(const char* szSql);

    const std::string m_strPath;
    const Mode m_mode;
    WriterWait m_wait;
    std::function<void()> m_fnClosing;
    std::unique_ptr<Database> m_pDb;
    bool m_bMadeFile = false; //!< the path named no file before this open made it
    bool m_bRemoved = false;  //!< removeFiles unlinked the document's files
    int m_nReopens = 0;       //!< how often the file was removed or replaced while the store waited
    bool m_bWaitNoticed = false;
    int m_nLogFd = -1; //!< the write-ahead log, opened to read for startLogWriteback; -1: not open
    std::chrono::steady_clock::time_point m_tWaitEnd; //!< when waiting for the write lock ends
};

} // namespace docstore
