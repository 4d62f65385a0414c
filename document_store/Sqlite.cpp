// The SQLite layer.
#include "document_store/Sqlite.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace docstore {

namespace {

//! \p strMessage with, for a write, sync or truncation that the system
//! refused, the system's reason: "disk I/O error" alone does not tell a file
//! size limit from a failing disk. \p nErrno is errno as the failed call left it
//! (cleared before the call).
std::string withSystemReason(sqlite3* pDb, int nCode, int nErrno, const std::string& strMessage) {
    if (nCode != SQLITE_IOERR_WRITE && nCode != SQLITE_IOERR_FSYNC && nCode != SQLITE_IOERR_TRUNCATE)
        return strMessage;
    const int nSystem = pDb ? sqlite3_system_errno(pDb) : 0;
    const int nReason = nSystem != 0 ? nSystem : nErrno;
    return nReason == 0 ? strMessage : strMessage + " (" + std::strerror(nReason) + ")";
}

[[noreturn]] void fail(sqlite3* pDb, int nCode, int nErrno = 0) {
    const int nExtended = pDb ? sqlite3_extended_errcode(pDb) : nCode;
    const char* szMessage = pDb ? sqlite3_errmsg(pDb) : sqlite3_errstr(nCode);
    throw SqliteError(nExtended ? nExtended : nCode, withSystemReason(pDb, nExtended ? nExtended : nCode, nErrno,
                                                                      szMessage ? szMessage : "unknown SQLite error"));
}

} // namespace

Statement::Statement(sqlite3* pDb, const std::string& strSql) : m_pDb(pDb) {
    const int nRc = sqlite3_prepare_v3(pDb, strSql.c_str(), static_cast<int>(strSql.size()),
                                       SQLITE_PREPARE_PERSISTENT, &m_pStmt, nullptr);
    if (nRc != SQLITE_OK)
        fail(pDb, nRc);
}

Statement::~Statement() { sqlite3_finalize(m_pStmt); }

Statement& Statement::bind(int nIndex, std::int64_t nValue) {
    const int nRc = sqlite3_bind_int64(m_pStmt, nIndex, nValue);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bind(int nIndex, double dValue) {
    const int nRc = sqlite3_bind_double(m_pStmt, nIndex, dValue);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bind(int nIndex, const std::string& strText) {
    const int nRc = sqlite3_bind_text64(m_pStmt, nIndex, strText.data(), strText.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bind(int nIndex, const std::vector<unsigned char>& vecBlob) {
    const int nRc = vecBlob.empty() ? sqlite3_bind_zeroblob(m_pStmt, nIndex, 0)
                                    : sqlite3_bind_blob64(m_pStmt, nIndex, vecBlob.data(), vecBlob.size(),
                                                          SQLITE_TRANSIENT);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bindStatic(int nIndex, const std::vector<unsigned char>& vecBlob) {
    const int nRc = vecBlob.empty() ? sqlite3_bind_zeroblob(m_pStmt, nIndex, 0)
                                    : sqlite3_bind_blob64(m_pStmt, nIndex, vecBlob.data(), vecBlob.size(), SQLITE_STATIC);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bindNull(int nIndex) {
    const int nRc = sqlite3_bind_null(m_pStmt, nIndex);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bindStaticText(int nIndex, const char* pText, std::size_t nBytes) {
    const int nRc = sqlite3_bind_text64(m_pStmt, nIndex, nBytes ? pText : "", nBytes, SQLITE_STATIC, SQLITE_UTF8);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

Statement& Statement::bindStaticBlob(int nIndex, const void* pData, std::size_t nBytes) {
    const int nRc = nBytes ? sqlite3_bind_blob64(m_pStmt, nIndex, pData, nBytes, SQLITE_STATIC)
                           : sqlite3_bind_zeroblob(m_pStmt, nIndex, 0);
    if (nRc != SQLITE_OK)
        fail(m_pDb, nRc);
    return *this;
}

bool Statement::step() {
    errno = 0;
    const int nRc = sqlite3_step(m_pStmt);
    if (nRc == SQLITE_ROW)
        return true;
    if (nRc == SQLITE_DONE)
        return false;
    const int nErrno = errno;
    // The statement is reset so that a cached one can be used again.
    sqlite3_reset(m_pStmt);
    fail(m_pDb, nRc, nErrno);
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

void Statement::runKeepingBindings() {
    while (step()) {
    }
    sqlite3_reset(m_pStmt);
}

void Statement::reset() {
    sqlite3_reset(m_pStmt);
    sqlite3_clear_bindings(m_pStmt);
}

bool Statement::isNull(int nColumn) const { return sqlite3_column_type(m_pStmt, nColumn) == SQLITE_NULL; }

bool Statement::isInteger(int nColumn) const { return sqlite3_column_type(m_pStmt, nColumn) == SQLITE_INTEGER; }

bool Statement::isText(int nColumn) const { return sqlite3_column_type(m_pStmt, nColumn) == SQLITE_TEXT; }

std::int64_t Statement::getInt64(int nColumn) const { return sqlite3_column_int64(m_pStmt, nColumn); }

double Statement::getDouble(int nColumn) const { return sqlite3_column_double(m_pStmt, nColumn); }

std::string Statement::getText(int nColumn) const {
    const unsigned char* szText = sqlite3_column_text(m_pStmt, nColumn);
    const int nBytes = sqlite3_column_bytes(m_pStmt, nColumn);
    return szText ? std::string(reinterpret_cast<const char*>(szText), static_cast<std::size_t>(nBytes)) : std::string();
}

std::vector<unsigned char> Statement::getBlob(int nColumn) const {
    const auto* pData = static_cast<const unsigned char*>(sqlite3_column_blob(m_pStmt, nColumn));
    const int nBytes = sqlite3_column_bytes(m_pStmt, nColumn);
    return pData ? std::vector<unsigned char>(pData, pData + nBytes) : std::vector<unsigned char>();
}

const unsigned char* Statement::blobData(int nColumn, std::size_t& nBytes) const {
    const auto* pData = static_cast<const unsigned char*>(sqlite3_column_blob(m_pStmt, nColumn));
    nBytes = pData ? static_cast<std::size_t>(sqlite3_column_bytes(m_pStmt, nColumn)) : 0;
    return pData;
}

Database::Database(const std::string& strPath, bool bCreate, bool bReadOnly) {
    const int nFlags = (bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (bCreate ? SQLITE_OPEN_CREATE : 0) |
                       SQLITE_OPEN_NOMUTEX;
    const int nRc = sqlite3_open_v2(strPath.c_str(), &m_pDb, nFlags, nullptr);
    if (nRc != SQLITE_OK) {
        const std::string strMessage = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nRc);
        const int nCode = m_pDb ? sqlite3_extended_errcode(m_pDb) : nRc;
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
        throw SqliteError(nCode, strMessage);
    }
    sqlite3_extended_result_codes(m_pDb, 1);
}

Database::~Database() {
    m_mapCache.clear();
    sqlite3_close_v2(m_pDb);
}

void Database::exec(const std::string& strSql) {
    char* szError = nullptr;
    errno = 0;
    const int nRc = sqlite3_exec(m_pDb, strSql.c_str(), nullptr, nullptr, &szError);
    if (nRc != SQLITE_OK) {
        const int nErrno = errno;
        const std::string strMessage = szError ? szError : sqlite3_errstr(nRc);
        sqlite3_free(szError);
        const int nCode = sqlite3_extended_errcode(m_pDb);
        throw SqliteError(nCode, withSystemReason(m_pDb, nCode, nErrno, strMessage));
    }
}

void Database::execQuietly(const char* szSql) noexcept {
    sqlite3_exec(m_pDb, szSql, nullptr, nullptr, nullptr);
}

Statement& Database::cached(const char* szSql) {
    auto it = m_mapCache.find(szSql);
    if (it == m_mapCache.end())
        it = m_mapCache.emplace(szSql, std::make_unique<Statement>(m_pDb, szSql)).first;
    it->second->reset();
    return *it->second;
}

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(m_pDb); }

std::int64_t Database::queryInt(const std::string& strSql) {
    Statement stmt(m_pDb, strSql);
    return stmt.step() ? stmt.getInt64(0) : 0;
}

} // namespace docstore
