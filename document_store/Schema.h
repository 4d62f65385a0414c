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

//! Makes the tables, views, ids and built-in triangle types of a new document
//! in the empty database \p db. \pre a write transaction is open.
//! \warning throws SqliteError.
void createDocument(Database& db);

//! Brings the document \p db of layout \p nLayout (1 or 2) up to the current
//! layout, step by step. \pre a write transaction is open. \warning throws SqliteError.
void bringUpToDate(Database& db, int nLayout);

} // namespace docstore
