// The SQLite document: schema, loading into the stand-in manager, and the
// observer that writes changes back.
#include "document_store/DocumentStore.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <boost/filesystem.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

namespace docstore {

using zksysbase::ZkStringUtil;

namespace {

//! How long a statement waits for a lock that another connection holds.
constexpr int kBusyMilliseconds = 2000;
//! What a document may hold: years, the last origin and development index
//! (the last calendar index at most twice that), ids and member numbers.
constexpr std::int64_t kMinYear = 1;
constexpr std::int64_t kMaxYear = 9999;
constexpr int kMaxLastIndex = 999;
constexpr std::int64_t kMaxID = 0xFFFFFFFF;

//! The layout of a document. Cells and value lists are packed blobs (see
//! DocumentStore::packCells); ids in modelling_sets refer to rows of the
//! member tables. A member row whose `member` is NULL belongs to no group: it
//! is kept only because a modelling set of the group refers to it. The store
//! gives member rows their ids itself (the next above the largest), so that a
//! group's rows go in as a few multi-row inserts.
const char* const kSchema = R"SQL(
CREATE TABLE document_info (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE triangle_types (
    id     INTEGER PRIMARY KEY,
    name   TEXT NOT NULL,
    amount INTEGER NOT NULL,
    custom INTEGER NOT NULL
);
CREATE TABLE var_nodes (
    position INTEGER PRIMARY KEY,
    name     TEXT NOT NULL,
    value    TEXT
);
CREATE TABLE groups (
    id               INTEGER PRIMARY KEY,
    name             TEXT NOT NULL UNIQUE,
    currency_id      INTEGER NOT NULL,
    first_year       INTEGER NOT NULL,
    sampling_period  INTEGER NOT NULL,
    last_origin      INTEGER NOT NULL,
    last_development INTEGER NOT NULL,
    last_calendar    INTEGER NOT NULL
);
CREATE TABLE variables (
    group_id INTEGER NOT NULL REFERENCES groups(id),
    position INTEGER NOT NULL,
    name     TEXT NOT NULL,
    value    TEXT,
    PRIMARY KEY (group_id, position)
) WITHOUT ROWID;
CREATE TABLE triangles (
    id               INTEGER PRIMARY KEY,
    group_id         INTEGER NOT NULL REFERENCES groups(id),
    member           INTEGER,
    name             TEXT,
    type_id          INTEGER NOT NULL,
    incremental      INTEGER NOT NULL,
    multiplier       REAL NOT NULL,
    option_flag      INTEGER NOT NULL,
    first_year       INTEGER,
    sampling_period  INTEGER,
    last_origin      INTEGER,
    last_development INTEGER,
    last_calendar    INTEGER,
    cell_count       INTEGER NOT NULL,
    cells            BLOB NOT NULL
);
CREATE INDEX triangles_by_group ON triangles (group_id);
CREATE TABLE premiums (
    id         INTEGER PRIMARY KEY,
    group_id   INTEGER NOT NULL REFERENCES groups(id),
    member     INTEGER,
    name       TEXT,
    multiplier REAL NOT NULL,
    vals       BLOB NOT NULL
);
CREATE INDEX premiums_by_group ON premiums (group_id);
CREATE TABLE exposures (
    id       INTEGER PRIMARY KEY,
    group_id INTEGER NOT NULL REFERENCES groups(id),
    member   INTEGER,
    name     TEXT,
    vals     BLOB NOT NULL
);
CREATE INDEX exposures_by_group ON exposures (group_id);
CREATE TABLE modelling_sets (
    id                 INTEGER PRIMARY KEY,
    group_id           INTEGER NOT NULL REFERENCES groups(id),
    member             INTEGER,
    name               TEXT,
    triangle_id        INTEGER REFERENCES triangles(id),
    linked_triangle_id INTEGER REFERENCES triangles(id),
    exposure_id        INTEGER REFERENCES exposures(id),
    premiums_id        INTEGER REFERENCES premiums(id)
);
CREATE INDEX modelling_sets_by_group ON modelling_sets (group_id);
)SQL";

//! The views (made again by the step up from layout 1).
const char* const kViews = R"SQL(
CREATE VIEW group_triangles AS
    SELECT g.name AS group_name, t.name AS triangle, ty.name AS type, t.incremental, t.multiplier,
           t.first_year, t.last_origin + 1 AS origins, t.last_development + 1 AS developments,
           t.cell_count
    FROM triangles t JOIN groups g ON g.id = t.group_id LEFT JOIN triangle_types ty ON ty.id = t.type_id
    WHERE t.member IS NOT NULL;
CREATE VIEW group_variables AS
    SELECT g.name AS group_name, v.position, v.name, v.value
    FROM variables v JOIN groups g ON g.id = v.group_id;
)SQL";

//! The tables that take multi-row inserts, in the order a group's rows go in
//! (a modelling set's references point to rows before it).
enum Table { kTriangles, kPremiums, kExposures, kSets, kVariables, kTableCount };

struct TableInsert {
    const char* szInsert; //!< up to VALUES
    const char* szTable;
    int nColumns;
    int nMaxRows; //!< rows in one statement
};

const TableInsert kInserts[kTableCount] = {
    {"INSERT INTO triangles (id, group_id, member, name, type_id, incremental, multiplier, option_flag, first_year, "
     "sampling_period, last_origin, last_development, last_calendar, cell_count, cells) VALUES ",
     "triangles", 15, 32},
    {"INSERT INTO premiums (id, group_id, member, name, multiplier, vals) VALUES ", "premiums", 6, 32},
    {"INSERT INTO exposures (id, group_id, member, name, vals) VALUES ", "exposures", 5, 32},
    {"INSERT INTO modelling_sets (id, group_id, member, name, triangle_id, linked_triangle_id, exposure_id, "
     "premiums_id) VALUES ",
     "modelling_sets", 8, 64},
    {"INSERT OR REPLACE INTO variables (group_id, position, name, value) VALUES ", "variables", 4, 64},
};

std::string utf8(const std::wstring& str) { return ZkStringUtil::ConvertWStringToString(str); }
std::wstring wide(const std::string& str) { return ZkStringUtil::ConvertStringToWString(str); }

void putDouble(std::vector<unsigned char>& vec, double d) {
    std::uint64_t nBits;
    std::memcpy(&nBits, &d, sizeof nBits);
    for (int k = 0; k < 8; ++k)
        vec.push_back(static_cast<unsigned char>(nBits >> (8 * k)));
}

double getDouble(const unsigned char* p) {
    std::uint64_t nBits = 0;
    for (int k = 0; k < 8; ++k)
        nBits |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    double d;
    std::memcpy(&d, &nBits, sizeof d);
    return d;
}

//! The stand-in's own object behind a handle's interface; null for an object of another host.
template <class Handle>
const standin::ModelObject* modelObject(const Handle& p) {
    return !p ? nullptr : dynamic_cast<const standin::ModelObject*>(p->GetDataObject());
}

//! The member number of \p pObject in \p group, or 0 when it is not a named member of it.
unsigned memberNumber(const standin::ModelObject* pObject, const standin::Group& group) {
    if (!pObject || pObject->GetGroup() != &group || pObject->GetName().empty())
        return 0;
    return pObject->GetMemberID().nMemberID;
}

//! True when the rows of \p data are exactly the fresh shape of its dimension set,
//! the only shape a document can give back.
bool hasFreshShape(const zkdata::DoubleTriangle& data) {
    const zkfoundation::DimensionSetSmPtr& pDims = data.GetDimensions();
    if (!pDims)
        return data.GetOriginCount() == 0;
    if (data.GetOriginCount() != pDims->GetLastOrigin() + 1)
        return false;
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const auto& row = data.Row(i);
        const int nLow = std::max(0, pDims->GetFirstCalendar() - i);
        const int nHigh = pDims->GetLastDevelopmentOf(i);
        const long nCount = nHigh >= nLow ? nHigh - nLow + 1 : 0;
        if (static_cast<long>(row.size()) != nCount || (nCount && static_cast<int>(row.lowerBound()) != nLow))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Packed forms

std::vector<unsigned char> DocumentStore::packCells(const zkdata::DoubleTriangle& data) {
    std::vector<unsigned char> vec;
    packCellsInto(data, vec);
    return vec;
}

namespace {

//! 2^53: integral doubles below it in magnitude are exact as integers.
constexpr double kExactIntegers = 9007199254740992.0;

//! The value's varint u (see packCells), or 1 when the value goes as a double.
std::uint64_t valueCode(double d) {
    if (!(std::fabs(d) < kExactIntegers))
        return 1; // also NaN
    const std::int64_t n = static_cast<std::int64_t>(d);
    if (static_cast<double>(n) != d || (n == 0 && std::signbit(d)))
        return 1;
    const std::uint64_t nZigzag = (static_cast<std::uint64_t>(n) << 1) ^ (n < 0 ? ~std::uint64_t(0) : 0);
    return nZigzag << 1;
}

unsigned char* putVarint(unsigned char* p, std::uint64_t u) {
    while (u >= 0x80) {
        *p++ = static_cast<unsigned char>(u | 0x80);
        u >>= 7;
    }
    *p++ = static_cast<unsigned char>(u);
    return p;
}

std::size_t cellCount(const zkdata::DoubleTriangle& data) {
    std::size_t nCells = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i)
        nCells += data.Row(i).size();
    return nCells;
}

} // namespace

namespace {

//! Packs \p nCells cells that \p forEach hands, in order, to its callback (value, flag).
template <class ForEach>
void packCellSequence(std::size_t nCells, ForEach forEach, std::vector<unsigned char>& vec) {
    const std::size_t nFlagBytes = (nCells + 7) / 8;
    // At most 9 bytes a value (the largest varint of an integral value is 8).
    vec.assign(nFlagBytes + 9 * nCells, 0);
    unsigned char* pFlags = vec.data();
    unsigned char* p = pFlags + nFlagBytes;
    std::size_t k = 0;
    forEach([&](double d, bool bFlag) {
        if (bFlag)
            pFlags[k >> 3] = static_cast<unsigned char>(pFlags[k >> 3] | (1u << (k & 7)));
        ++k;
        const std::uint64_t u = valueCode(d);
        p = putVarint(p, u);
        if (u == 1) {
            std::uint64_t nBits;
            std::memcpy(&nBits, &d, sizeof nBits);
            for (int b = 0; b < 8; ++b)
                *p++ = static_cast<unsigned char>(nBits >> (8 * b));
        }
    });
    vec.resize(static_cast<std::size_t>(p - vec.data()));
}

} // namespace

void DocumentStore::packCellsInto(const zkdata::DoubleTriangle& data, std::vector<unsigned char>& vec) {
    packCellSequence(
        cellCount(data),
        [&](auto put) {
            for (int i = 0; i < data.GetOriginCount(); ++i)
                for (const zksysbase::DoubleCell& cell : data.Row(i))
                    put(cell.GetValue(), cell.GetFlag());
        },
        vec);
}

bool DocumentStore::unpackCells(const std::vector<unsigned char>& vecBlob, zkdata::DoubleTriangle& data) {
    return unpackCells(vecBlob.data(), vecBlob.size(), data);
}

bool DocumentStore::unpackCells(const unsigned char* pBlob, std::size_t nBytes, zkdata::DoubleTriangle& data) {
    const std::size_t nCells = cellCount(data);
    const std::size_t nFlagBytes = (nCells + 7) / 8;
    if (nBytes < nFlagBytes + nCells)
        return false;
    const unsigned char* p = pBlob + nFlagBytes;
    const unsigned char* const pEnd = pBlob + nBytes;
    std::size_t k = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const auto& row = data.Row(i);
        for (long j = row.lowerBound(); j < row.upperEnd(); ++j, ++k) {
            std::uint64_t u = 0;
            for (int nShift = 0;; nShift += 7) {
                if (p == pEnd || nShift > 63)
                    return false;
                const unsigned char c = *p++;
                u |= static_cast<std::uint64_t>(c & 0x7f) << nShift;
                if (c < 0x80)
                    break;
            }
            double d;
            if (u == 1) {
                if (pEnd - p < 8)
                    return false;
                d = getDouble(p);
                p += 8;
            } else if (u & 1) {
                return false;
            } else {
                const std::uint64_t nZigzag = u >> 1;
                const std::uint64_t nMagnitude = nZigzag >> 1;
                d = (nZigzag & 1) ? -static_cast<double>(nMagnitude) - 1.0 : static_cast<double>(nMagnitude);
            }
            const bool bFlag = (pBlob[k >> 3] >> (k & 7)) & 1;
            data.SetCell(i, static_cast<int>(j), zksysbase::DoubleCell(d, bFlag));
        }
    }
    return p == pEnd;
}

std::vector<unsigned char> DocumentStore::packValues(const std::vector<double>& vecValues) {
    std::vector<unsigned char> vec;
    vec.reserve(vecValues.size() * 8);
    for (double d : vecValues)
        putDouble(vec, d);
    return vec;
}

std::vector<double> DocumentStore::unpackValues(const std::vector<unsigned char>& vecBlob) {
    std::vector<double> vec;
    vec.reserve(vecBlob.size() / 8);
    for (std::size_t k = 0; k + 8 <= vecBlob.size(); k += 8)
        vec.push_back(getDouble(vecBlob.data() + k));
    return vec;
}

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
    const std::string& strPath = m_strPath;
    boost::system::error_code ec;
    const bool bExists = boost::filesystem::exists(strPath, ec);
    if (!bExists && !bCreate)
        throw StoreError(StoreError::Kind::Missing, "there is no document " + strPath + " (import into it first)");
    if (bExists && boost::filesystem::is_directory(strPath, ec))
        throw StoreError(StoreError::Kind::NotADatabase, strPath + " is a folder, not a document");
    try {
        m_pDb = std::make_unique<Database>(strPath, bCreate, m_bReadOnly);
    } catch (const SqliteError& e) {
        raise(e, "opening it");
    }
    openSchema(bCreate);
}

DocumentStore::~DocumentStore() { close(); }

void DocumentStore::close() {
    if (m_pDb && m_nDepth > 0)
        rollback();
    if (m_pDb)
        endRead();
    if (m_pDb && m_bWriter) {
        // Back to a rollback journal once no other program has the document
        // open (else the mode stays): the document is then one file again,
        // which a user who may not write its folder can read.
        drain();
        sqlite3_busy_timeout(m_pDb->handle(), 0);
        try {
            m_pDb->exec("PRAGMA journal_mode=DELETE");
        } catch (const SqliteError&) {
        }
    }
    detach();
    stopWriter();
    if (!m_pDb)
        return;
    for (auto& vec : m_vecInserts)
        vec.clear();
    m_pDb.reset();
}

void DocumentStore::openSchema(bool bCreate) {
    try {
        sqlite3_busy_timeout(m_pDb->handle(), kBusyMilliseconds);
        // Reading the header is the first access: a file that is not a
        // database fails here with SQLITE_NOTADB. (Both in one read, which
        // another program's making the document cannot come between.)
        auto readHeader = [&](std::int64_t& nAppID, std::int64_t& nTables) {
            Statement stmt(m_pDb->handle(), "SELECT (SELECT application_id FROM pragma_application_id), "
                                            "(SELECT count(*) FROM sqlite_master)");
            stmt.step();
            nAppID = stmt.getInt64(0);
            nTables = stmt.getInt64(1);
        };
        std::int64_t nAppID = 0, nTables = 0;
        readHeader(nAppID, nTables);
        if (nAppID == 0 && nTables == 0) {
            if (!bCreate)
                throw StoreError(StoreError::Kind::NotADocument,
                                 m_strPath + " is an empty file, not a document (import into it first)");
            // A new document. Larger pages: most rows carry a blob of cells.
            m_pDb->exec("PRAGMA page_size=16384");
            execWaitingForWriter("BEGIN IMMEDIATE");
            try {
                // Another program may have made it meanwhile.
                readHeader(nAppID, nTables);
                if (nAppID == 0 && nTables == 0) {
                    m_pDb->exec(kSchema);
                    m_pDb->exec(kViews);
                    m_pDb->exec("PRAGMA application_id=" + std::to_string(kApplicationID));
                    m_pDb->exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
                    // The types every document has.
                    const standin::ManagerSmPtr pFresh = standin::MakeManager();
                    for (const standin::TriangleTypeInfo& type : pFresh->TriangleTypes()) {
                        m_pDb->cached("INSERT OR REPLACE INTO triangle_types (id, name, amount, custom) VALUES (?, ?, ?, ?)")
                            .bind(1, type.nID)
                            .bind(2, utf8(type.strName))
                            .bind(3, type.bAmount)
                            .bind(4, type.bCustom)
                            .run();
                    }
                    nAppID = kApplicationID;
                }
                m_pDb->exec("COMMIT");
            } catch (...) {
                // (SQLite may have ended the transaction itself: the first
                // failure is the one to report.)
                try {
                    m_pDb->exec("ROLLBACK");
                } catch (const SqliteError&) {
                }
                throw;
            }
        }
        if (nAppID != kApplicationID)
            throw StoreError(StoreError::Kind::NotADocument,
                             m_strPath + " is an SQLite database of another program, not a tgimport document");
        const std::int64_t nVersion = m_pDb->queryInt("PRAGMA user_version");
        if (nVersion > kSchemaVersion)
            throw StoreError(StoreError::Kind::NewerVersion, m_strPath + " was written by a newer tgimport (layout " +
                                                                 std::to_string(nVersion) + "); update tgimport");
        if (nVersion < kSchemaVersion) {
            if (nVersion != 1)
                throw StoreError(StoreError::Kind::NotADocument, m_strPath + " has an unknown layout (" +
                                                                     std::to_string(nVersion) + "), not a tgimport document");
            try {
                if (m_bReadOnly)
                    copyIntoMemory();
                migrateFrom1();
            } catch (const SqliteError& e) {
                raise(e, "bringing it up from layout 1");
            }
        }
        // A write-ahead log, so that a reader reads the last committed state
        // at once while an import writes, and an import never waits for a
        // reader. The mode is kept in the file; a reader leaves it as it is
        // (a document of an earlier tgimport may still have a rollback journal).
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

void DocumentStore::migrateFrom1() {
    // Layout 1 kept each cell as 8 value bytes and a flag byte, and had no cell_count.
    execWaitingForWriter("BEGIN IMMEDIATE");
    try {
        if (m_pDb->queryInt("PRAGMA user_version") == 1) {
            m_pDb->exec("ALTER TABLE triangles ADD COLUMN cell_count INTEGER NOT NULL DEFAULT 0");
            Statement read(m_pDb->handle(), "SELECT id, cells FROM triangles");
            Statement write(m_pDb->handle(), "UPDATE triangles SET cell_count = ?, cells = ? WHERE id = ?");
            std::vector<unsigned char> vecPacked;
            while (read.step()) {
                const std::vector<unsigned char> vecOld = read.getBlob(1);
                const std::size_t nCells = vecOld.size() / 9;
                packCellSequence(
                    nCells,
                    [&](auto put) {
                        for (std::size_t k = 0; k < nCells; ++k)
                            put(getDouble(vecOld.data() + 9 * k), vecOld[9 * k + 8] != 0);
                    },
                    vecPacked);
                write.bind(1, static_cast<std::int64_t>(nCells)).bind(2, vecPacked).bind(3, read.getInt64(0));
                write.run();
            }
            m_pDb->exec("DROP VIEW IF EXISTS group_triangles; DROP VIEW IF EXISTS group_variables;");
            m_pDb->exec(kViews);
            m_pDb->exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
        }
        m_pDb->exec("COMMIT");
    } catch (...) {
        try {
            m_pDb->exec("ROLLBACK");
        } catch (const SqliteError&) {
        }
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
        forgetRows();
        try {
            execWaitingForWriter("BEGIN IMMEDIATE");
            // The row ids are handed out while encoding, which must not read
            // the document once the writer may run.
            for (int nTable = 0; nTable < kVariables; ++nTable) {
                nextID(nTable);
                --m_nNextID[nTable];
            }
        } catch (const SqliteError& e) {
            try {
                m_pDb->exec("ROLLBACK");
            } catch (const SqliteError&) {
            }
            forgetRows();
            raise(e, "starting an update");
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bWriterFailed = false;
    }
    ++m_nDepth;
}

void DocumentStore::beginRead() {
    ZK_ASSERT(m_nDepth == 0 && !m_bReading, "DocumentStore");
    drain();
    try {
        m_pDb->exec("BEGIN");
        // The first read fixes the state that the transaction sees.
        m_pDb->queryInt("SELECT count(*) FROM sqlite_master");
    } catch (const SqliteError& e) {
        try {
            m_pDb->exec("ROLLBACK");
        } catch (const SqliteError&) {
        }
        raise(e, "reading it");
    }
    m_bReading = true;
}

void DocumentStore::endRead() {
    if (!m_bReading)
        return;
    m_bReading = false;
    try {
        m_pDb->exec("COMMIT");
    } catch (const SqliteError&) {
        // Nothing was written; the transaction ends with the connection.
    }
}

void DocumentStore::endUpdate() {
    if (m_nDepth == 0)
        return;
    if (m_nDepth == 1) {
        drain();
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
    cancelJobs();
    forgetRows();
    try {
        m_pDb->exec("ROLLBACK");
    } catch (const SqliteError&) {
        // SQLite may have rolled back already (after an I/O error or a full disk).
    }
}

// ---------------------------------------------------------------------------
// Writing

void DocumentStore::noteObserverError(const std::string& strText) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_strObserverError.empty())
        m_strObserverError = strText;
}

const std::string& DocumentStore::observerError() {
    drain();
    return m_strObserverError;
}

Database& DocumentStore::database() {
    drain();
    return *m_pDb;
}

void DocumentStore::RowSet::clear() {
    for (auto& vec : vecRows)
        vec.clear();
    vecTexts.clear();
    vecBlobs.clear();
}

void DocumentStore::WriteJob::clear() {
    rows.clear();
    fnOther = nullptr;
    strName.clear();
}

template <class Encode>
bool DocumentStore::observe(const char* szWhat, Encode encode) {
    // Within an update a savepoint makes each change whole or absent; outside
    // one the change is its own transaction, written at once.
    const bool bOwn = m_nDepth == 0;
    if (bOwn) {
        drain();
        forgetRows();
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
    }
    std::unique_ptr<WriteJob> pJob = takeJob();
    pJob->szWhat = szWhat;
    bool bOk = true;
    try {
        m_pRows = &pJob->rows;
        encode(*pJob);
        m_pRows = nullptr;
    } catch (const std::exception& e) {
        m_pRows = nullptr;
        noteObserverError(e.what());
        bOk = false;
    }
    if (!bOwn && m_bBackground) {
        if (!bOk) {
            recycle(std::move(pJob));
            return false;
        }
        return push(std::move(pJob));
    }
    if (bOk)
        bOk = runJob(*pJob);
    recycle(std::move(pJob));
    if (bOwn) {
        try {
            m_pDb->exec(bOk ? "COMMIT" : "ROLLBACK");
        } catch (const SqliteError& e) {
            try {
                m_pDb->exec("ROLLBACK");
            } catch (const SqliteError&) {
            }
            if (bOk) {
                try {
                    raise(e, szWhat);
                } catch (const StoreError& err) {
                    noteObserverError(err.what());
                }
            }
            bOk = false;
        }
        forgetRows();
    } else if (!bOk) {
        forgetRows();
    }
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
    } catch (const SqliteError& e) {
        try {
            raise(e, job.szWhat);
        } catch (const StoreError& err) {
            noteObserverError(err.what());
        }
        return false;
    }
    try {
        switch (job.kind) {
        case WriteJob::Group:
            storeGroup(job);
            break;
        case WriteJob::Variables:
            storeVariables(job);
            break;
        case WriteJob::Other:
            job.fnOther(*m_pDb);
            break;
        }
        m_pDb->cached("RELEASE observed").run();
        return true;
    } catch (const std::exception& e) {
        try {
            m_pDb->exec("ROLLBACK TO observed; RELEASE observed");
        } catch (const SqliteError&) {
        }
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

// --- the writer

namespace {
//! Jobs waiting for the writer at most: a few hundred groups' rows.
constexpr std::size_t kMaxJobs = 256;
//! A writer that waits is woken once this many jobs wait (or on drain), not for each.
constexpr std::size_t kWakeBatch = 16;
} // namespace

std::unique_ptr<DocumentStore::WriteJob> DocumentStore::takeJob() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_vecFreeJobs.empty()) {
            std::unique_ptr<WriteJob> pJob = std::move(m_vecFreeJobs.back());
            m_vecFreeJobs.pop_back();
            return pJob;
        }
    }
    return std::make_unique<WriteJob>();
}

void DocumentStore::recycle(std::unique_ptr<WriteJob> pJob) {
    pJob->clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vecFreeJobs.size() < kMaxJobs + 2)
        m_vecFreeJobs.push_back(std::move(pJob));
}

bool DocumentStore::push(std::unique_ptr<WriteJob> pJob) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_writer.joinable()) {
        m_bStop = false;
        m_writer = std::thread([this] { writerLoop(); });
    }
    if (m_deqJobs.size() >= kMaxJobs) {
        ++m_nSpaceWaiters;
        m_cvSpace.wait(lock, [&] { return m_deqJobs.size() < kMaxJobs; });
        --m_nSpaceWaiters;
    }
    if (m_bWriterFailed) {
        lock.unlock();
        recycle(std::move(pJob));
        return false;
    }
    m_deqJobs.push_back(std::move(pJob));
    if (m_bWriterWaiting && m_deqJobs.size() >= kWakeBatch)
        m_cvWork.notify_one();
    return true;
}

void DocumentStore::writerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_bStop && m_deqJobs.empty()) {
            m_bWriterWaiting = true;
            m_cvWork.wait(lock, [&] { return m_bStop || !m_deqJobs.empty(); });
            m_bWriterWaiting = false;
        }
        if (m_deqJobs.empty())
            return;
        std::unique_ptr<WriteJob> pJob = std::move(m_deqJobs.front());
        m_deqJobs.pop_front();
        m_bBusy = true;
        const bool bSkip = m_bWriterFailed;
        if (m_nSpaceWaiters)
            m_cvSpace.notify_one();
        lock.unlock();
        const bool bOk = bSkip || runJob(*pJob);
        pJob->clear();
        lock.lock();
        if (!bOk)
            m_bWriterFailed = true;
        if (m_vecFreeJobs.size() < kMaxJobs + 2)
            m_vecFreeJobs.push_back(std::move(pJob));
        m_bBusy = false;
        if (m_deqJobs.empty() && m_nIdleWaiters)
            m_cvIdle.notify_all();
    }
}

void DocumentStore::drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_deqJobs.empty() && !m_bBusy)
        return;
    if (m_bWriterWaiting)
        m_cvWork.notify_one();
    ++m_nIdleWaiters;
    m_cvIdle.wait(lock, [&] { return m_deqJobs.empty() && !m_bBusy; });
    --m_nIdleWaiters;
}

void DocumentStore::cancelJobs() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_deqJobs.empty()) {
        m_deqJobs.back()->clear();
        if (m_vecFreeJobs.size() < kMaxJobs + 2)
            m_vecFreeJobs.push_back(std::move(m_deqJobs.back()));
        m_deqJobs.pop_back();
    }
    m_cvSpace.notify_all();
    ++m_nIdleWaiters;
    m_cvIdle.wait(lock, [&] { return !m_bBusy; });
    --m_nIdleWaiters;
}

void DocumentStore::stopWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = false;
}

void DocumentStore::setBackgroundWrites(bool bOn) {
    if (!bOn)
        stopWriter();
    m_bBackground = bOn;
}

// --- rows waiting for a multi-row insert

void DocumentStore::addInt(int nTable, std::int64_t n) {
    Param param;
    param.kind = Param::Int;
    param.n = n;
    m_pRows->vecRows[nTable].push_back(param);
}

void DocumentStore::addReal(int nTable, double d) {
    Param param;
    param.kind = Param::Real;
    param.d = d;
    m_pRows->vecRows[nTable].push_back(param);
}

void DocumentStore::addNull(int nTable) { m_pRows->vecRows[nTable].push_back(Param()); }

void DocumentStore::addText(int nTable, std::string str) {
    Param param;
    param.kind = Param::Text;
    param.n = static_cast<std::int64_t>(m_pRows->vecTexts.size());
    m_pRows->vecTexts.push_back(std::move(str));
    m_pRows->vecRows[nTable].push_back(param);
}

void DocumentStore::addBlob(int nTable, const unsigned char* p, std::size_t nBytes) {
    Param param;
    param.kind = Param::Blob;
    param.n = static_cast<std::int64_t>(m_pRows->vecBlobs.size());
    param.nSize = nBytes;
    m_pRows->vecBlobs.insert(m_pRows->vecBlobs.end(), p, p + nBytes);
    m_pRows->vecRows[nTable].push_back(param);
}

std::int64_t DocumentStore::nextID(int nTable) {
    std::int64_t& nNext = m_nNextID[nTable];
    if (nNext == 0)
        nNext = m_pDb->queryInt(std::string("SELECT coalesce(max(id), 0) + 1 FROM ") + kInserts[nTable].szTable);
    return nNext++;
}

void DocumentStore::forgetRows() {
    std::fill(std::begin(m_nNextID), std::end(m_nNextID), 0);
    m_setVarsInStep.clear();
}

void DocumentStore::flushRows(RowSet& rows) {
    for (int nTable = 0; nTable < kTableCount; ++nTable) {
        const TableInsert& table = kInserts[nTable];
        const std::vector<Param>& vecRows = rows.vecRows[nTable];
        const std::size_t nRows = vecRows.size() / static_cast<std::size_t>(table.nColumns);
        std::vector<std::unique_ptr<Statement>>& vecInserts = m_vecInserts[nTable];
        for (std::size_t nDone = 0; nDone < nRows;) {
            const int nChunk = static_cast<int>(std::min<std::size_t>(nRows - nDone, static_cast<std::size_t>(table.nMaxRows)));
            if (vecInserts.size() <= static_cast<std::size_t>(nChunk))
                vecInserts.resize(static_cast<std::size_t>(nChunk) + 1);
            std::unique_ptr<Statement>& pInsert = vecInserts[static_cast<std::size_t>(nChunk)];
            if (!pInsert) {
                std::string strRow = "(?";
                for (int c = 1; c < table.nColumns; ++c)
                    strRow += ", ?";
                strRow += ")";
                std::string strSql = table.szInsert;
                for (int r = 0; r < nChunk; ++r)
                    strSql += (r ? ", " : "") + strRow;
                pInsert = std::make_unique<Statement>(m_pDb->handle(), strSql);
            }
            Statement& stmt = *pInsert;
            const Param* pParam = vecRows.data() + nDone * static_cast<std::size_t>(table.nColumns);
            const int nParams = nChunk * table.nColumns;
            for (int k = 0; k < nParams; ++k, ++pParam) {
                switch (pParam->kind) {
                case Param::Null:
                    stmt.bindNull(k + 1);
                    break;
                case Param::Int:
                    stmt.bind(k + 1, pParam->n);
                    break;
                case Param::Real:
                    stmt.bind(k + 1, pParam->d);
                    break;
                case Param::Text: {
                    const std::string& str = rows.vecTexts[static_cast<std::size_t>(pParam->n)];
                    stmt.bindStaticText(k + 1, str.data(), str.size());
                    break;
                }
                case Param::Blob:
                    stmt.bindStaticBlob(k + 1, rows.vecBlobs.data() + pParam->n, pParam->nSize);
                    break;
                }
            }
            stmt.run();
            nDone += static_cast<std::size_t>(nChunk);
        }
    }
    rows.clear();
}

void DocumentStore::storeGroup(WriteJob& job) {
    const unsigned nID = job.nID;
    // Step 1: the group row, then none of its old members. A group the
    // document does not have yet has no rows to delete.
    Statement& stmtFind = m_pDb->cached("SELECT 1 FROM groups WHERE id = ?");
    const bool bStored = stmtFind.bind(1, nID).step();
    stmtFind.reset();
    Statement& stmtGroup =
        bStored ? m_pDb->cached("UPDATE groups SET name = ?2, currency_id = ?3, first_year = ?4, sampling_period = ?5, "
                                "last_origin = ?6, last_development = ?7, last_calendar = ?8 WHERE id = ?1")
                : m_pDb->cached("INSERT INTO groups (id, name, currency_id, first_year, sampling_period, last_origin, "
                                "last_development, last_calendar) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    stmtGroup.bind(1, nID)
        .bind(2, job.strName)
        .bind(3, job.nCurrencyID)
        .bind(4, job.nFirstYear)
        .bind(5, job.nSamplingPeriod)
        .bind(6, job.nLastOrigin)
        .bind(7, job.nLastDevelopment)
        .bind(8, job.nLastCalendar)
        .run();
    if (bStored) {
        for (const char* szDelete :
             {"DELETE FROM triangles WHERE group_id = ?", "DELETE FROM premiums WHERE group_id = ?",
              "DELETE FROM exposures WHERE group_id = ?", "DELETE FROM modelling_sets WHERE group_id = ?"})
            m_pDb->cached(szDelete).bind(1, nID).run();
    }

    // Step 2: the members' rows, table by table.
    flushRows(job.rows);
}

void DocumentStore::encodeGroup(const standin::Group& group, WriteJob& job) {
    const unsigned nID = group.GetID();
    const zkfoundation::DimensionSetSmPtr& pDims = group.GetDimensions();
    if (nID == 0 || !pDims)
        throw std::runtime_error("the group " + utf8(group.GetName()) + " has no id or no dimensions");
    const std::vector<zkdata::DataTriangleSmPtr> vecTriangles = group.Triangles();
    const std::vector<zkdata::PremiumsObjectSmPtr> vecPremiums = group.PremiumsList();
    const std::vector<zkdata::ExposureObjectSmPtr> vecExposures = group.Exposures();
    const std::vector<zkdata::ModellingSetSmPtr> vecSets = group.ModellingSets();

    // Step 1: the group row.
    job.kind = WriteJob::Group;
    job.nID = nID;
    job.strName = utf8(group.GetName());
    job.nCurrencyID = group.GetCurrencyID();
    job.nFirstYear = pDims->GetFirstYear();
    job.nSamplingPeriod = pDims->GetSamplingPeriod();
    job.nLastOrigin = pDims->GetLastOrigin();
    job.nLastDevelopment = pDims->GetLastDevelopment();
    job.nLastCalendar = pDims->GetLastCalendar();

    // Step 2: the members, gathered as rows with ids of their own; objects
    // that modelling sets refer to outside the group's named members become
    // rows without a member number.
    std::vector<std::pair<const void*, std::int64_t>>& vecRowIDs = m_vecRowIDs;
    vecRowIDs.clear();
    auto known = [&](const void* p) -> std::int64_t {
        for (const auto& entry : vecRowIDs)
            if (entry.first == p)
                return entry.second;
        return 0;
    };
    auto addMember = [&](int nTable, const standin::ModelObject* pObject, const void* pHandle) {
        const std::int64_t nRow = nextID(nTable);
        vecRowIDs.emplace_back(pHandle, nRow);
        addInt(nTable, nRow);
        addInt(nTable, nID);
        const unsigned nMember = memberNumber(pObject, group);
        if (nMember)
            addInt(nTable, nMember);
        else
            addNull(nTable);
        const std::wstring strName = pObject ? pObject->GetName() : std::wstring();
        if (strName.empty())
            addNull(nTable);
        else
            addText(nTable, utf8(strName));
        return nRow;
    };
    auto writeTriangle = [&](const zkdata::DataTriangleSmPtr& pTriangle) -> std::int64_t {
        if (const std::int64_t nRow = known(pTriangle.get()))
            return nRow;
        const standin::ModelObject* pObject = modelObject(pTriangle);
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        if (!hasFreshShape(data))
            throw std::runtime_error("the triangle " + utf8(pObject ? pObject->GetName() : std::wstring()) +
                                     " of the group " + utf8(group.GetName()) +
                                     " has rows its dimension set does not describe");
        const std::int64_t nRow = addMember(kTriangles, pObject, pTriangle.get());
        addInt(kTriangles, pTriangle->GetTriangleType());
        addInt(kTriangles, pTriangle->IsIncremental() ? 1 : 0);
        addReal(kTriangles, pTriangle->GetMultiplier());
        addInt(kTriangles, pTriangle->GetOption() ? 1 : 0);
        const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions();
        if (!!pOwn) {
            addInt(kTriangles, pOwn->GetFirstYear());
            addInt(kTriangles, pOwn->GetSamplingPeriod());
            addInt(kTriangles, pOwn->GetLastOrigin());
            addInt(kTriangles, pOwn->GetLastDevelopment());
            addInt(kTriangles, pOwn->GetLastCalendar());
        } else {
            for (int k = 0; k < 5; ++k)
                addNull(kTriangles);
        }
        addInt(kTriangles, static_cast<std::int64_t>(cellCount(data)));
        packCellsInto(data, m_vecBuffer);
        addBlob(kTriangles, m_vecBuffer.data(), m_vecBuffer.size());
        return nRow;
    };
    auto addValues = [&](int nTable, const std::vector<double>& vecValues) {
        m_vecBuffer.resize(vecValues.size() * 8);
        unsigned char* p = m_vecBuffer.data();
        for (double d : vecValues) {
            std::uint64_t nBits;
            std::memcpy(&nBits, &d, sizeof nBits);
            for (int b = 0; b < 8; ++b)
                *p++ = static_cast<unsigned char>(nBits >> (8 * b));
        }
        addBlob(nTable, m_vecBuffer.data(), m_vecBuffer.size());
    };
    auto writePremiums = [&](const zkdata::PremiumsObjectSmPtr& pPremiums) -> std::int64_t {
        if (const std::int64_t nRow = known(pPremiums.get()))
            return nRow;
        const std::int64_t nRow = addMember(kPremiums, modelObject(pPremiums), pPremiums.get());
        addReal(kPremiums, pPremiums->GetMultiplier());
        addValues(kPremiums, pPremiums->GetValues(0));
        return nRow;
    };
    auto writeExposure = [&](const zkdata::ExposureObjectSmPtr& pExposure) -> std::int64_t {
        if (const std::int64_t nRow = known(pExposure.get()))
            return nRow;
        const std::int64_t nRow = addMember(kExposures, modelObject(pExposure), pExposure.get());
        addValues(kExposures, pExposure->GetValues(0));
        return nRow;
    };

    for (const zkdata::DataTriangleSmPtr& pTriangle : vecTriangles)
        writeTriangle(pTriangle);
    for (const zkdata::PremiumsObjectSmPtr& pPremiums : vecPremiums)
        writePremiums(pPremiums);
    for (const zkdata::ExposureObjectSmPtr& pExposure : vecExposures)
        writeExposure(pExposure);
    for (const zkdata::ModellingSetSmPtr& pSet : vecSets) {
        const zkdata::DataTriangleSmPtr pTriangle = pSet->GetTriangle();
        const zkdata::DataTriangleSmPtr pLinked = pSet->GetLinkedTriangle();
        const zkdata::ExposureObjectSmPtr pExposure = pSet->GetExposure();
        const zkdata::PremiumsObjectSmPtr pPremiums = pSet->GetPremiums();
        const std::int64_t vecRefs[] = {!pTriangle ? 0 : writeTriangle(pTriangle), !pLinked ? 0 : writeTriangle(pLinked),
                                        !pExposure ? 0 : writeExposure(pExposure),
                                        !pPremiums ? 0 : writePremiums(pPremiums)};
        addMember(kSets, modelObject(pSet), pSet.get());
        for (const std::int64_t nRef : vecRefs) {
            if (nRef)
                addInt(kSets, nRef);
            else
                addNull(kSets);
        }
    }
}

void DocumentStore::encodeVariables(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars,
                                    WriteJob& job) {
    // When the rows are known to be the manager's current list, only the
    // positions that change are written (the relative ratios add two
    // variables to lists of some twenty); otherwise the list replaces them all.
    std::vector<zkfoundation::TGVariable> vecOld;
    const bool bInStep = !!m_pManager && m_setVarsInStep.count(nGroupID) != 0;
    if (bInStep)
        vecOld = m_pManager->Variables(nGroupID);
    job.kind = WriteJob::Variables;
    job.nID = nGroupID;
    job.bInStep = bInStep;
    job.nOldCount = vecOld.size();
    job.nNewCount = vecVars.size();
    for (std::size_t k = 0; k < vecVars.size(); ++k) {
        if (bInStep && k < vecOld.size() && vecOld[k] == vecVars[k])
            continue;
        addInt(kVariables, nGroupID);
        addInt(kVariables, static_cast<std::int64_t>(k + 1));
        addText(kVariables, utf8(vecVars[k].GetName()));
        // NULL keeps a variable without values apart from one with a single empty value.
        if (vecVars[k].GetValues().empty())
            addNull(kVariables);
        else
            addText(kVariables, utf8(vecVars[k].GetText()));
    }
    m_setVarsInStep.insert(nGroupID);
}

void DocumentStore::storeVariables(WriteJob& job) {
    if (!job.bInStep)
        m_pDb->cached("DELETE FROM variables WHERE group_id = ?").bind(1, job.nID).run();
    flushRows(job.rows);
    if (job.bInStep && job.nOldCount > job.nNewCount)
        m_pDb->cached("DELETE FROM variables WHERE group_id = ? AND position > ?")
            .bind(1, job.nID)
            .bind(2, static_cast<std::int64_t>(job.nNewCount))
            .run();
}

bool DocumentStore::OnGroupSaved(const standin::Group& group) {
    return observe("saving a group", [&](WriteJob& job) { encodeGroup(group, job); });
}

bool DocumentStore::OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    return observe("saving group variables", [&](WriteJob& job) { encodeVariables(nGroupID, vecVars, job); });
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

namespace {

zkfoundation::TGVariable readVariable(const Statement& stmt, int nNameColumn) {
    const std::wstring strName = wide(stmt.getText(nNameColumn));
    if (stmt.isNull(nNameColumn + 1))
        return zkfoundation::TGVariable(strName, std::vector<std::wstring>());
    return zkfoundation::TGVariable(strName, wide(stmt.getText(nNameColumn + 1)));
}

//! A value read from a document that the format does not allow.
class Damage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The row a checked value comes from, for the message of a damaged document.
struct Row {
    const char* szTable;
    std::int64_t nID; //!< the row's id (for `variables`, its group's)
};

//! Column \p nColumn, an integer from \p nMin to \p nMax. \warning throws Damage.
std::int64_t checkedInt(const Statement& stmt, int nColumn, const char* szField, const Row& row, std::int64_t nMin,
                        std::int64_t nMax) {
    const std::string strWhere =
        std::string(row.szTable) + " row " + std::to_string(row.nID) + ", field " + szField + ": ";
    if (!stmt.isInteger(nColumn))
        throw Damage(strWhere + (stmt.isNull(nColumn) ? "empty" : "not an integer"));
    const std::int64_t n = stmt.getInt64(nColumn);
    if (n < nMin || n > nMax)
        throw Damage(strWhere + std::to_string(n) +
                     (nMin == nMax ? " is not " + std::to_string(nMin)
                                   : " is outside " + std::to_string(nMin) + " to " + std::to_string(nMax)));
    return n;
}

//! The id of a row (column 0 unless said), from 1 to 2^32 - 1 (the ids of the data model).
unsigned checkedID(const Statement& stmt, const char* szTable, int nColumn = 0) {
    return static_cast<unsigned>(
        checkedInt(stmt, nColumn, "id", Row{szTable, stmt.getInt64(nColumn)}, 1, kMaxID));
}

//! The dimension set of columns \p nFirst .. \p nFirst + 4 (first year, sampling
//! period, last origin, last development, last calendar) as the format allows
//! them (see kMaxLastIndex); null when they are NULL.
zkfoundation::DimensionSetSmPtr readDimensions(const Statement& stmt, int nFirst, const Row& row) {
    if (stmt.isNull(nFirst))
        return zkfoundation::DimensionSetSmPtr();
    const int nFirstYear = static_cast<int>(checkedInt(stmt, nFirst, "first_year", row, kMinYear, kMaxYear));
    const int nSampling =
        static_cast<int>(checkedInt(stmt, nFirst + 1, "sampling_period", row, 1, std::numeric_limits<int>::max()));
    const int nLastOrigin = static_cast<int>(checkedInt(stmt, nFirst + 2, "last_origin", row, 0, kMaxLastIndex));
    const int nLastDevelopment =
        static_cast<int>(checkedInt(stmt, nFirst + 3, "last_development", row, 0, kMaxLastIndex));
    const int nLastCalendar =
        static_cast<int>(checkedInt(stmt, nFirst + 4, "last_calendar", row, nLastOrigin, 2 * kMaxLastIndex));
    return zkfoundation::DimensionFactory::CreateDimensionSet(0, nLastOrigin, nLastDevelopment, nLastCalendar,
                                                              nSampling, nFirstYear, 0);
}

//! A member's number: NULL (0) or from 1 to 2^32 - 1.
unsigned checkedMember(const Statement& stmt, int nColumn, const Row& row) {
    return stmt.isNull(nColumn) ? 0u : static_cast<unsigned>(checkedInt(stmt, nColumn, "member", row, 1, kMaxID));
}

//! A `vals` blob of one value per accident year of \p dims. \warning throws Damage.
std::vector<double> checkedValues(const Statement& stmt, int nColumn, const zkfoundation::DimensionSetProt& dims,
                                  const Row& row) {
    const std::vector<unsigned char> vecBlob = stmt.getBlob(nColumn);
    const std::size_t nExpected = 8 * static_cast<std::size_t>(dims.GetLastOrigin() + 1);
    if (vecBlob.size() != nExpected)
        throw Damage(std::string(row.szTable) + " row " + std::to_string(row.nID) + ", field vals: " +
                     std::to_string(vecBlob.size()) + " bytes where " + std::to_string(dims.GetLastOrigin() + 1) +
                     " accident years take " + std::to_string(nExpected));
    return DocumentStore::unpackValues(vecBlob);
}

//! Reads one group and its members: the rows of the four member tables,
//! checked, then the members joined in the order they once joined.
class GroupReader {
public:
    GroupReader(Database& db, unsigned nID) : m_db(db), m_nID(nID) {}

    //! The group; null when there is none. \warning throws Damage and SqliteError.
    standin::GroupSmPtr read() {
        if (!readGroupRow())
            return standin::GroupSmPtr();
        readTriangles();
        readValueRows(kPremiums);
        readValueRows(kExposures);
        readModellingSets();
        joinMembers();
        return m_pGroup;
    }

private:
    //! A member waiting to join, with its member number.
    struct Joining {
        unsigned nMember;
        zkdata::DataObjectProt* pObject;
    };

    [[noreturn]] void damage(const std::string& strWhat) const {
        throw Damage(strWhat + " of the group " + utf8(m_strName));
    }

    bool readGroupRow() {
        Statement& stmt = m_db.cached("SELECT name, currency_id, first_year, sampling_period, last_origin, "
                                      "last_development, last_calendar FROM groups WHERE id = ?");
        stmt.bind(1, m_nID);
        if (!stmt.step())
            return false;
        const Row row{"groups", m_nID};
        m_strName = wide(stmt.getText(0));
        m_pDims = readDimensions(stmt, 2, row);
        if (!m_pDims)
            throw Damage("groups row " + std::to_string(m_nID) + ", field first_year: empty");
        const int nCurrency = static_cast<int>(checkedInt(stmt, 1, "currency_id", row,
                                                          std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
        stmt.reset();
        m_pGroup = standin::NewGroup(m_pDims, nCurrency);
        m_pGroup->SetName(m_strName);
        return true;
    }

    //! Notes the member number (column 1) and the name (column 2) of a member row.
    void noteMember(const Statement& stmt, const Row& row, zkdata::DataObjectProt* pObject) {
        if (const unsigned nMember = checkedMember(stmt, 1, row))
            m_vecJoining.push_back({nMember, pObject});
        if (!stmt.isNull(2))
            pObject->SetName(wide(stmt.getText(2)));
    }

    void readTriangles() {
        Statement& stmt = m_db.cached(
            "SELECT id, member, name, type_id, incremental, multiplier, option_flag, first_year, sampling_period, "
            "last_origin, last_development, last_calendar, cell_count, cells FROM triangles WHERE group_id = ?");
        stmt.bind(1, m_nID);
        while (stmt.step()) {
            const Row row{"triangles", stmt.getInt64(0)};
            const zkfoundation::DimensionSetSmPtr pOwn = readDimensions(stmt, 7, row);
            zkdata::DoubleTriangle data = !!pOwn ? zkdata::DoubleTriangle(*pOwn) : zkdata::DoubleTriangle();
            const std::int64_t nCells = static_cast<std::int64_t>(cellCount(data));
            checkedInt(stmt, 12, "cell_count", row, nCells, nCells);
            if (!DocumentStore::unpackCells(stmt.getBlob(13), data))
                damage("cells that do not fit the shape of the triangle " + stmt.getText(2));
            data.SetIncremental(stmt.getInt(4) != 0);
            const standin::DataTriangleSmPtr pTriangle = standin::NewTriangle(m_pDims);
            pTriangle->SetData(data);
            pTriangle->SetTriangleType(static_cast<int>(checkedInt(
                stmt, 3, "type_id", row, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
            pTriangle->SetMultiplier(stmt.getDouble(5));
            pTriangle->SetOption(stmt.getInt(6) != 0);
            noteMember(stmt, row, pTriangle.get());
            m_mapTriangles[row.nID] = pTriangle;
        }
    }

    //! The premiums (with a multiplier) or the exposures.
    void readValueRows(int nTable) {
        const bool bPremiums = nTable == kPremiums;
        Statement& stmt =
            bPremiums ? m_db.cached("SELECT id, member, name, vals, multiplier FROM premiums WHERE group_id = ?")
                      : m_db.cached("SELECT id, member, name, vals FROM exposures WHERE group_id = ?");
        stmt.bind(1, m_nID);
        while (stmt.step()) {
            const Row row{bPremiums ? "premiums" : "exposures", stmt.getInt64(0)};
            const std::vector<double> vecValues = checkedValues(stmt, 3, *m_pDims, row);
            if (bPremiums) {
                const standin::PremiumsObjectSmPtr pPremiums = standin::NewPremiums(m_pDims);
                pPremiums->SetMultiplier(stmt.getDouble(4));
                pPremiums->SetValues(vecValues, 0);
                noteMember(stmt, row, pPremiums.get());
                m_mapPremiums[row.nID] = pPremiums;
            } else {
                const standin::ExposureObjectSmPtr pExposure = standin::NewExposure(m_pDims);
                pExposure->SetValues(vecValues, 0);
                noteMember(stmt, row, pExposure.get());
                m_mapExposures[row.nID] = pExposure;
            }
        }
    }

    //! The row of \p map that column \p nColumn refers to; null for NULL.
    template <class Map>
    typename Map::mapped_type reference(const Statement& stmt, const Map& map, int nColumn) const {
        if (stmt.isNull(nColumn))
            return typename Map::mapped_type();
        const auto it = map.find(stmt.getInt64(nColumn));
        if (it == map.end())
            damage("a broken reference in the modelling set " + stmt.getText(2));
        return it->second;
    }

    void readModellingSets() {
        Statement& stmt = m_db.cached("SELECT id, member, name, triangle_id, linked_triangle_id, exposure_id, "
                                      "premiums_id FROM modelling_sets WHERE group_id = ?");
        stmt.bind(1, m_nID);
        while (stmt.step()) {
            const Row row{"modelling_sets", stmt.getInt64(0)};
            const standin::ModellingSetSmPtr pSet = standin::NewModellingSet();
            const standin::DataTriangleSmPtr pTriangle = reference(stmt, m_mapTriangles, 3);
            const standin::DataTriangleSmPtr pLinked = reference(stmt, m_mapTriangles, 4);
            const standin::ExposureObjectSmPtr pExposure = reference(stmt, m_mapExposures, 5);
            const standin::PremiumsObjectSmPtr pPremiums = reference(stmt, m_mapPremiums, 6);
            if (!!pTriangle)
                pSet->SetTriangle(pTriangle);
            if (!!pExposure)
                pSet->SetExposure(pExposure);
            if (!!pPremiums)
                pSet->SetPremiums(pPremiums);
            pSet->RestoreLinkedTriangle(pLinked);
            noteMember(stmt, row, pSet.get());
            m_vecSets.push_back(pSet);
        }
    }

    void joinMembers() {
        std::stable_sort(m_vecJoining.begin(), m_vecJoining.end(),
                         [](const Joining& a, const Joining& b) { return a.nMember < b.nMember; });
        for (const Joining& joining : m_vecJoining) {
            if (!joining.pObject->AttachToGroup(m_pGroup))
                damage("the member " + utf8(joining.pObject->GetName()) + " cannot join");
        }
    }

    Database& m_db;
    const unsigned m_nID;
    std::wstring m_strName;
    zkfoundation::DimensionSetSmPtr m_pDims;
    standin::GroupSmPtr m_pGroup;
    std::vector<Joining> m_vecJoining;
    std::map<std::int64_t, standin::DataTriangleSmPtr> m_mapTriangles;
    std::map<std::int64_t, standin::PremiumsObjectSmPtr> m_mapPremiums;
    std::map<std::int64_t, standin::ExposureObjectSmPtr> m_mapExposures;
    std::vector<standin::ModellingSetSmPtr> m_vecSets; //!< held until the group holds them
};

} // namespace

StoreError DocumentStore::damaged(const std::string& strWhat) const {
    return StoreError(StoreError::Kind::Corrupt, "the document " + m_strPath + " is damaged: " + strWhat);
}

std::vector<unsigned> DocumentStore::groupIDs() {
    drain();
    std::vector<unsigned> vec;
    try {
        Statement& stmt = m_pDb->cached("SELECT id FROM groups ORDER BY id");
        while (stmt.step())
            vec.push_back(checkedID(stmt, "groups"));
        stmt.reset();
    } catch (const Damage& e) {
        throw damaged(e.what());
    } catch (const SqliteError& e) {
        raise(e, "reading its groups");
    }
    return vec;
}

unsigned DocumentStore::findGroup(const std::string& strName) {
    drain();
    try {
        Statement& stmt = m_pDb->cached("SELECT id FROM groups WHERE name = ?");
        stmt.bind(1, strName);
        const unsigned nID = stmt.step() ? checkedID(stmt, "groups") : 0;
        stmt.reset();
        return nID;
    } catch (const Damage& e) {
        throw damaged(e.what());
    } catch (const SqliteError& e) {
        raise(e, "reading its groups");
    }
}

std::wstring DocumentStore::documentSource() {
    drain();
    try {
        Statement& stmt = m_pDb->cached("SELECT value FROM document_info WHERE key = 'source'");
        const std::wstring str = stmt.step() ? wide(stmt.getText(0)) : std::wstring();
        stmt.reset();
        return str;
    } catch (const SqliteError& e) {
        raise(e, "reading its data source");
    }
}

std::vector<standin::TriangleTypeInfo> DocumentStore::loadTriangleTypes() {
    drain();
    std::vector<standin::TriangleTypeInfo> vec;
    try {
        Statement& stmt = m_pDb->cached("SELECT id, name, amount, custom FROM triangle_types ORDER BY id");
        while (stmt.step()) {
            standin::TriangleTypeInfo type;
            type.nID = static_cast<int>(checkedInt(stmt, 0, "id", Row{"triangle_types", stmt.getInt64(0)}, 0,
                                                   std::numeric_limits<int>::max()));
            type.strName = wide(stmt.getText(1));
            type.bAmount = stmt.getInt(2) != 0;
            type.bCustom = stmt.getInt(3) != 0;
            vec.push_back(type);
        }
        stmt.reset();
    } catch (const Damage& e) {
        throw damaged(e.what());
    } catch (const SqliteError& e) {
        raise(e, "reading its triangle types");
    }
    return vec;
}

std::vector<zkfoundation::TGVariable> DocumentStore::loadVariables(unsigned nID) {
    drain();
    std::vector<zkfoundation::TGVariable> vec;
    try {
        Statement& stmt = m_pDb->cached("SELECT name, value FROM variables WHERE group_id = ? ORDER BY position");
        stmt.bind(1, nID);
        while (stmt.step())
            vec.push_back(readVariable(stmt, 0));
        stmt.reset();
    } catch (const SqliteError& e) {
        raise(e, "reading group variables");
    }
    return vec;
}

std::vector<GroupSummary> DocumentStore::groupSummaries() { return readSummaries(nullptr, nullptr); }

std::vector<GroupSummary> DocumentStore::groupSummaries(const std::vector<std::string>& vecVariableNames,
                                                        const VariableMatch* pMatch) {
    return readSummaries(&vecVariableNames, pMatch);
}

std::vector<GroupSummary> DocumentStore::readSummaries(const std::vector<std::string>* pVariableNames,
                                                       const VariableMatch* pMatch) {
    drain();
    // "?, ?, ..." for n parameters.
    auto placeholders = [](std::size_t n) {
        std::string str;
        for (std::size_t k = 0; k < n; ++k)
            str += k ? ", ?" : "?";
        return str;
    };
    const std::string strMatch =
        pMatch ? "(SELECT group_id FROM variables WHERE name = ? AND value IN (" + placeholders(pMatch->vecValues.size()) +
                     "))"
               : std::string();
    auto bindMatch = [&](Statement& stmt, int nFirst) {
        if (!pMatch)
            return nFirst;
        stmt.bind(nFirst++, pMatch->strName);
        for (const std::string& strValue : pMatch->vecValues)
            stmt.bind(nFirst++, strValue);
        return nFirst;
    };
    std::vector<GroupSummary> vec;
    try {
        Statement stmt(m_pDb->handle(), "SELECT id, name, first_year, sampling_period, last_origin, last_development, "
                                        "last_calendar FROM groups" +
                                            (pMatch ? " WHERE id IN " + strMatch : std::string()) + " ORDER BY id");
        bindMatch(stmt, 1);
        std::map<unsigned, std::size_t> mapIndex;
        while (stmt.step()) {
            GroupSummary summary;
            summary.nID = checkedID(stmt, "groups");
            summary.strName = stmt.getText(1);
            const zkfoundation::DimensionSetSmPtr pDims = readDimensions(stmt, 2, Row{"groups", summary.nID});
            if (!pDims)
                throw Damage("groups row " + std::to_string(summary.nID) + ", field first_year: empty");
            summary.nFirstYear = pDims->GetFirstYear();
            summary.nOrigins = pDims->GetLastOrigin() + 1;
            summary.nDevelopments = pDims->GetLastDevelopment() + 1;
            mapIndex[summary.nID] = vec.size();
            vec.push_back(summary);
        }
        std::vector<std::string> vecConditions;
        if (pMatch)
            vecConditions.push_back("group_id IN " + strMatch);
        if (pVariableNames)
            vecConditions.push_back("name IN (NULL" + std::string(pVariableNames->empty() ? "" : ", ") +
                                    placeholders(pVariableNames->size()) + ")");
        std::string strSql = "SELECT group_id, name, value FROM variables";
        for (std::size_t k = 0; k < vecConditions.size(); ++k)
            strSql += (k ? " AND " : " WHERE ") + vecConditions[k];
        Statement vars(m_pDb->handle(), strSql + " ORDER BY group_id, position");
        int nParam = bindMatch(vars, 1);
        for (std::size_t k = 0; pVariableNames && k < pVariableNames->size(); ++k)
            vars.bind(nParam++, (*pVariableNames)[k]);
        while (vars.step()) {
            // (Variables of no group are not shown.)
            const std::int64_t nGroup = vars.getInt64(0);
            const auto it = nGroup > 0 && nGroup <= kMaxID ? mapIndex.find(static_cast<unsigned>(nGroup)) : mapIndex.end();
            if (it != mapIndex.end())
                vec[it->second].vecVariables.push_back(readVariable(vars, 1));
        }
    } catch (const Damage& e) {
        throw damaged(e.what());
    } catch (const SqliteError& e) {
        raise(e, "reading its groups");
    }
    return vec;
}

standin::GroupSmPtr DocumentStore::loadGroup(unsigned nID) {
    drain();
    try {
        return GroupReader(*m_pDb, nID).read();
    } catch (const Damage& e) {
        throw damaged(e.what());
    } catch (const SqliteError& e) {
        raise(e, "reading a group");
    }
}

void DocumentStore::attach(standin::ManagerSmPtr pManager) {
    ZK_ASSERT(!m_bReadOnly, "DocumentStore");
    drain();
    standin::Manager& manager = *pManager;
    for (const standin::TriangleTypeInfo& type : loadTriangleTypes())
        manager.RestoreTriangleType(type);
    std::vector<zkfoundation::TGVariable> vecNodes;
    try {
        Statement& stmt = m_pDb->cached("SELECT name, value FROM var_nodes ORDER BY position");
        while (stmt.step())
            vecNodes.push_back(readVariable(stmt, 0));
        stmt.reset();
    } catch (const SqliteError& e) {
        raise(e, "reading its variable nodes");
    }
    manager.RestoreVarNodes(vecNodes);
    manager.RestoreDocumentSource(documentSource());
    for (unsigned nID : groupIDs()) {
        const standin::GroupSmPtr pGroup = loadGroup(nID);
        if (!pGroup || !manager.RestoreGroup(pGroup, nID))
            throw StoreError(StoreError::Kind::Corrupt, "the document " + m_strPath + " is damaged: the group " +
                                                            std::to_string(nID) + " cannot be restored");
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
