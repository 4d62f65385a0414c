// A thin RAII layer over the SQLite C API: a connection with a cache of
// prepared statements, statements with bound parameters, and the error type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace docstore {

//! An SQLite call failed; code() is the extended result code.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int nCode, const std::string& strMessage) : std::runtime_error(strMessage), m_nCode(nCode) {}
    int code() const { return m_nCode; }
    //! The primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...).
    int primaryCode() const { return m_nCode & 0xff; }

private:
    int m_nCode;
};

//! A prepared statement. Parameters are numbered from 1, columns from 0.
//! \warning a statement belongs to its connection and must not outlive it.
class Statement {
public:
    Statement(sqlite3* pDb, const std::string& strSql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int nIndex, std::int64_t nValue);
    Statement& bind(int nIndex, int nValue) { return bind(nIndex, static_cast<std::int64_t>(nValue)); }
    Statement& bind(int nIndex, unsigned nValue) { return bind(nIndex, static_cast<std::int64_t>(nValue)); }
    Statement& bind(int nIndex, bool bValue) { return bind(nIndex, static_cast<std::int64_t>(bValue ? 1 : 0)); }
    Statement& bind(int nIndex, double dValue);
    //! UTF-8 text, copied by SQLite.
    Statement& bind(int nIndex, const std::string& strText);
    //! Bytes, copied by SQLite; an empty vector binds an empty blob (not NULL).
    Statement& bind(int nIndex, const std::vector<unsigned char>& vecBlob);
    //! Bytes that stay valid and unchanged until the statement is reset (not copied).
    Statement& bindStatic(int nIndex, const std::vector<unsigned char>& vecBlob);
    Statement& bindNull(int nIndex);
    //! UTF-8 text that stays valid and unchanged until the statement is reset (not copied).
    Statement& bindStaticText(int nIndex, const char* pText, std::size_t nBytes);
    //! Bytes that stay valid and unchanged until the statement is reset (not copied);
    //! zero bytes bind an empty blob.
    Statement& bindStaticBlob(int nIndex, const void* pData, std::size_t nBytes);

    //! \return true when a row is ready, false when the statement is done.
    bool step();
    //! Runs a statement that returns no rows, then resets it.
    void run();
    //! run, leaving the bindings as they are (for a statement whose every
    //! parameter is bound anew before it runs again).
    void runKeepingBindings();
    //! Makes the statement ready to run again; bindings are cleared.
    void reset();

    bool isNull(int nColumn) const;
    //! True when the column's value is stored as an integer.
    bool isInteger(int nColumn) const;
    //! True when the column's value is stored as a text.
    bool isText(int nColumn) const;
    std::int64_t getInt64(int nColumn) const;
    int getInt(int nColumn) const { return static_cast<int>(getInt64(nColumn)); }
    double getDouble(int nColumn) const;
    std::string getText(int nColumn) const;
    std::vector<unsigned char> getBlob(int nColumn) const;
    //! The column's bytes in place, \p nBytes of them; valid until the next step or reset.
    const unsigned char* blobData(int nColumn, std::size_t& nBytes) const;

private:
    sqlite3* m_pDb;
    sqlite3_stmt* m_pStmt = nullptr;
};

//! An open connection.
class Database {
public:
    //! Opens \p strPath; with \p bCreate a missing file is created, else it is
    //! an error; with \p bReadOnly it is only read.
    //! \warning throws SqliteError.
    Database(const std::string& strPath, bool bCreate, bool bReadOnly = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    //! Runs one or more statements without parameters.
    void exec(const std::string& strSql);
    //! exec for a statement whose failure matters less than the one being
    //! reported (a rollback after a failure): its failure is passed over.
    void execQuietly(const char* szSql) noexcept;
    //! The cached statement for \p szSql, reset and ready to bind.
    //! \pre \p szSql is a string literal: the cache is keyed by its address.
    Statement& cached(const char* szSql);
    std::int64_t lastInsertRowid() const;
    //! The first column of the first row of \p strSql as an integer (0 for no row).
    std::int64_t queryInt(const std::string& strSql);
    sqlite3* handle() const { return m_pDb; }

private:
    sqlite3* m_pDb = nullptr;
    std::unordered_map<const char*, std::unique_ptr<Statement>> m_mapCache;
};

} // namespace docstore
