// The layout of a document: its tables and views, what its fields may hold,
// making a new document and bringing a document of an earlier layout up to date.
#pragma once

#include "document_store/Sqlite.h"

#include <cstdint>

namespace docstore {

//! Layout version written into new documents (PRAGMA user_version). A
//! document of layout 1 (cells as 9-byte records) or 2 (a row for each
//! modelling set and each variable) is brought up to date when it is opened.
constexpr int kSchemaVersion = 3;
//! PRAGMA application_id of a document ("TGDB").
constexpr std::int32_t kApplicationID = 0x54474442;

//! What a document may hold: years, the last origin and development index
//! (the last calendar index at most twice that), ids and member numbers.
//! Reading checks every field that sizes or indexes something against these.
constexpr std::int64_t kMinYear = 1;
constexpr std::int64_t kMaxYear = 9999;
constexpr int kMaxLastIndex = 999;
constexpr std::int64_t kMaxID = 0xFFFFFFFF;

//! What the first read of a database says of it.
struct Header {
    std::int64_t nAppID = 0;  //!< PRAGMA application_id
    std::int64_t nTables = 0; //!< the tables, views and indexes
    //! A file with nothing in it yet (a new document's, or one being made).
    bool isEmpty() const { return nAppID == 0 && nTables == 0; }
    bool isDocument() const { return nAppID == kApplicationID; }
};
//! The header of \p db, in one read (another program's making the document
//! cannot come between). \warning throws SqliteError (SQLITE_NOTADB for a
//! file that is not a database: reading the header is the first access).
Header readHeader(Database& db);

//! How a document's layout stands against this store's.
enum class Layout {
    Current, //!< kSchemaVersion
    Earlier, //!< one that bringUpToDate brings up
    Newer,   //!< written by a later store
    Unknown  //!< no layout this store ever wrote
};
//! The layout of the document \p db; its version in \p nVersion. \warning throws SqliteError.
Layout readLayout(Database& db, std::int64_t& nVersion);

//! Makes the tables, views, ids and built-in triangle types of a new document
//! in the empty database \p db. \pre a write transaction is open.
//! \warning throws SqliteError.
void createDocument(Database& db);

//! Brings the document \p db of layout \p nLayout (1 or 2) up to the current
//! layout, step by step. \pre a write transaction is open. \warning throws SqliteError.
void bringUpToDate(Database& db, int nLayout);

} // namespace docstore
