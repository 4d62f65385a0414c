// The SQLite document: schema, loading into the stand-in manager, and the
// observer that writes changes back.
#include "document_store/DocumentStore.h"

#include "host/ZkStringUtil.h"

#include <boost/filesystem.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace docstore {

using zksysbase::ZkStringUtil;

namespace {

//! The layout of a document. Cells and value lists are packed blobs (see
//! DocumentStore::packCells); ids in modelling_sets refer to rows of the
//! member tables. A member row whose `member` is NULL belongs to no group: it
//! is kept only because a modelling set of the group refers to it.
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
CREATE VIEW group_triangles AS
    SELECT g.name AS group_name, t.name AS triangle, ty.name AS type, t.incremental, t.multiplier,
           t.first_year, t.last_origin + 1 AS origins, t.last_development + 1 AS developments,
           length(t.cells) / 9 AS cell_count
    FROM triangles t JOIN groups g ON g.id = t.group_id LEFT JOIN triangle_types ty ON ty.id = t.type_id
    WHERE t.member IS NOT NULL;
CREATE VIEW group_variables AS
    SELECT g.name AS group_name, v.position, v.name, v.value
    FROM variables v JOIN groups g ON g.id = v.group_id;
)SQL";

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

void bindMember(Statement& stmt, int nIndex, unsigned nMember) {
    if (nMember)
        stmt.bind(nIndex, nMember);
    else
        stmt.bindNull(nIndex);
}

void bindName(Statement& stmt, int nIndex, const std::wstring& strName) {
    if (strName.empty())
        stmt.bindNull(nIndex);
    else
        stmt.bind(nIndex, utf8(strName));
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

void DocumentStore::packCellsInto(const zkdata::DoubleTriangle& data, std::vector<unsigned char>& vec) {
    std::size_t nCells = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i)
        nCells += data.Row(i).size();
    vec.resize(nCells * 9);
    unsigned char* p = vec.data();
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        for (const zksysbase::DoubleCell& cell : data.Row(i)) {
            const double d = cell.GetValue();
            std::uint64_t nBits;
            std::memcpy(&nBits, &d, sizeof nBits);
            for (int k = 0; k < 8; ++k)
                *p++ = static_cast<unsigned char>(nBits >> (8 * k));
            *p++ = cell.GetFlag() ? 1 : 0;
        }
    }
}

bool DocumentStore::unpackCells(const std::vector<unsigned char>& vecBlob, zkdata::DoubleTriangle& data) {
    std::size_t nCells = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i)
        nCells += data.Row(i).size();
    if (vecBlob.size() != nCells * 9)
        return false;
    const unsigned char* p = vecBlob.data();
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const auto& row = data.Row(i);
        for (long j = row.lowerBound(); j < row.upperEnd(); ++j, p += 9)
            data.SetCell(i, static_cast<int>(j), zksysbase::DoubleCell(getDouble(p), p[8] != 0));
    }
    return true;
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

DocumentStore::DocumentStore(const std::string& strPath, bool bCreate) : m_strPath(strPath) {
    boost::system::error_code ec;
    const bool bExists = boost::filesystem::exists(strPath, ec);
    if (!bExists && !bCreate)
        throw StoreError(StoreError::Kind::Missing, "there is no document " + strPath + " (import into it first)");
    if (bExists && boost::filesystem::is_directory(strPath, ec))
        throw StoreError(StoreError::Kind::NotADatabase, strPath + " is a folder, not a document");
    try {
        m_pDb = std::make_unique<Database>(strPath, bCreate);
    } catch (const SqliteError& e) {
        raise(e, "opening it");
    }
    openSchema(bCreate);
}

DocumentStore::~DocumentStore() {
    detach();
    if (m_nDepth > 0)
        rollback();
}

void DocumentStore::openSchema(bool bCreate) {
    try {
        sqlite3_busy_timeout(m_pDb->handle(), 2000);
        // Reading the header is the first access: a file that is not a
        // database fails here with SQLITE_NOTADB.
        std::int64_t nAppID = m_pDb->queryInt("PRAGMA application_id");
        std::int64_t nTables = m_pDb->queryInt("SELECT count(*) FROM sqlite_master");
        if (nAppID == 0 && nTables == 0) {
            if (!bCreate)
                throw StoreError(StoreError::Kind::NotADocument,
                                 m_strPath + " is an empty file, not a document (import into it first)");
            // A new document.
            m_pDb->exec("BEGIN IMMEDIATE");
            try {
                // Another program may have made it meanwhile.
                nAppID = m_pDb->queryInt("PRAGMA application_id");
                nTables = m_pDb->queryInt("SELECT count(*) FROM sqlite_master");
                if (nAppID == 0 && nTables == 0) {
                    m_pDb->exec(kSchema);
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
                m_pDb->exec("ROLLBACK");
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
        // A rollback journal: an import writes mostly new pages, which it
        // need not journal (a write-ahead log would hold every page twice).
        // A large page cache keeps the write lock from turning exclusive
        // early, so that readers can go on reading while an import runs.
        m_pDb->exec("PRAGMA journal_mode=DELETE");
        m_pDb->exec("PRAGMA synchronous=NORMAL");
        m_pDb->exec("PRAGMA cache_size=-65536");
        // The savepoint around each saved group journals the pages it
        // changes; in memory, not in a temporary file.
        m_pDb->exec("PRAGMA temp_store=MEMORY");
    } catch (const SqliteError& e) {
        raise(e, "reading it");
    }
}

void DocumentStore::raise(const SqliteError& e, const std::string& strDoing) const {
    switch (e.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw StoreError(StoreError::Kind::Busy, "the document " + m_strPath +
                                                     " is locked by another program (busy); try again when it has finished");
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

void DocumentStore::beginUpdate() {
    if (m_nDepth == 0) {
        try {
            m_pDb->exec("BEGIN IMMEDIATE");
        } catch (const SqliteError& e) {
            raise(e, "starting an update");
        }
    }
    ++m_nDepth;
}

void DocumentStore::endUpdate() {
    if (m_nDepth == 0)
        return;
    if (m_nDepth == 1) {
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
    try {
        m_pDb->exec("ROLLBACK");
    } catch (const SqliteError&) {
        // SQLite may have rolled back already (after an I/O error or a full disk).
    }
}

// ---------------------------------------------------------------------------
// Writing

void DocumentStore::noteObserverError(const std::string& strText) {
    if (m_strObserverError.empty())
        m_strObserverError = strText;
}

template <class Fn>
bool DocumentStore::observe(const char* szWhat, Fn fn) {
    // Within an update a savepoint makes each change whole or absent; outside
    // one the change is its own transaction.
    const bool bOwn = m_nDepth == 0;
    try {
        m_pDb->cached(bOwn ? "BEGIN IMMEDIATE" : "SAVEPOINT observed").run();
    } catch (const SqliteError& e) {
        try {
            raise(e, szWhat);
        } catch (const StoreError& err) {
            noteObserverError(err.what());
        }
        return false;
    }
    try {
        fn();
        m_pDb->cached(bOwn ? "COMMIT" : "RELEASE observed").run();
        return true;
    } catch (const std::exception& e) {
        try {
            m_pDb->exec(bOwn ? "ROLLBACK" : "ROLLBACK TO observed; RELEASE observed");
        } catch (const SqliteError&) {
        }
        std::string strText = e.what();
        if (const auto* pSql = dynamic_cast<const SqliteError*>(&e)) {
            try {
                raise(*pSql, szWhat);
            } catch (const StoreError& err) {
                strText = err.what();
            }
        }
        noteObserverError(strText);
        return false;
    }
}

void DocumentStore::writeGroup(const standin::Group& group) {
    const unsigned nID = group.GetID();
    const zkfoundation::DimensionSetSmPtr& pDims = group.GetDimensions();
    if (nID == 0 || !pDims)
        throw std::runtime_error("the group " + utf8(group.GetName()) + " has no id or no dimensions");

    // Step 1: the group row, then none of its old members.
    m_pDb->cached("INSERT INTO groups (id, name, currency_id, first_year, sampling_period, last_origin, "
                  "last_development, last_calendar) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                  "ON CONFLICT (id) DO UPDATE SET name = excluded.name, currency_id = excluded.currency_id, "
                  "first_year = excluded.first_year, sampling_period = excluded.sampling_period, "
                  "last_origin = excluded.last_origin, last_development = excluded.last_development, "
                  "last_calendar = excluded.last_calendar")
        .bind(1, nID)
        .bind(2, utf8(group.GetName()))
        .bind(3, group.GetCurrencyID())
        .bind(4, pDims->GetFirstYear())
        .bind(5, pDims->GetSamplingPeriod())
        .bind(6, pDims->GetLastOrigin())
        .bind(7, pDims->GetLastDevelopment())
        .bind(8, pDims->GetLastCalendar())
        .run();
    for (const char* szDelete :
         {"DELETE FROM triangles WHERE group_id = ?", "DELETE FROM premiums WHERE group_id = ?",
          "DELETE FROM exposures WHERE group_id = ?", "DELETE FROM modelling_sets WHERE group_id = ?"})
        m_pDb->cached(szDelete).bind(1, nID).run();

    // Step 2: the members; objects that modelling sets refer to outside the
    // group's named members are written as rows without a member number.
    std::map<const void*, std::int64_t> mapRowIDs;
    auto writeTriangle = [&](const zkdata::DataTriangleSmPtr& pTriangle) -> std::int64_t {
        const auto it = mapRowIDs.find(pTriangle.get());
        if (it != mapRowIDs.end())
            return it->second;
        const standin::ModelObject* pObject = modelObject(pTriangle);
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        const std::wstring strName = pObject ? pObject->GetName() : std::wstring();
        if (!hasFreshShape(data))
            throw std::runtime_error("the triangle " + utf8(strName) + " of the group " + utf8(group.GetName()) +
                                     " has rows its dimension set does not describe");
        Statement& stmt = m_pDb->cached(
            "INSERT INTO triangles (group_id, member, name, type_id, incremental, multiplier, option_flag, first_year, "
            "sampling_period, last_origin, last_development, last_calendar, cells) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        stmt.bind(1, nID);
        bindMember(stmt, 2, memberNumber(pObject, group));
        bindName(stmt, 3, strName);
        stmt.bind(4, pTriangle->GetTriangleType())
            .bind(5, pTriangle->IsIncremental())
            .bind(6, pTriangle->GetMultiplier())
            .bind(7, pTriangle->GetOption());
        const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions();
        if (!!pOwn) {
            stmt.bind(8, pOwn->GetFirstYear())
                .bind(9, pOwn->GetSamplingPeriod())
                .bind(10, pOwn->GetLastOrigin())
                .bind(11, pOwn->GetLastDevelopment())
                .bind(12, pOwn->GetLastCalendar());
        } else {
            for (int k = 8; k <= 12; ++k)
                stmt.bindNull(k);
        }
        packCellsInto(data, m_vecBuffer);
        stmt.bindStatic(13, m_vecBuffer).run();
        return mapRowIDs[pTriangle.get()] = m_pDb->lastInsertRowid();
    };
    auto writePremiums = [&](const zkdata::PremiumsObjectSmPtr& pPremiums) -> std::int64_t {
        const auto it = mapRowIDs.find(pPremiums.get());
        if (it != mapRowIDs.end())
            return it->second;
        const standin::ModelObject* pObject = modelObject(pPremiums);
        Statement& stmt = m_pDb->cached(
            "INSERT INTO premiums (group_id, member, name, multiplier, vals) VALUES (?, ?, ?, ?, ?)");
        stmt.bind(1, nID);
        bindMember(stmt, 2, memberNumber(pObject, group));
        bindName(stmt, 3, pObject ? pObject->GetName() : std::wstring());
        stmt.bind(4, pPremiums->GetMultiplier()).bind(5, packValues(pPremiums->GetValues(0))).run();
        return mapRowIDs[pPremiums.get()] = m_pDb->lastInsertRowid();
    };
    auto writeExposure = [&](const zkdata::ExposureObjectSmPtr& pExposure) -> std::int64_t {
        const auto it = mapRowIDs.find(pExposure.get());
        if (it != mapRowIDs.end())
            return it->second;
        const standin::ModelObject* pObject = modelObject(pExposure);
        Statement& stmt = m_pDb->cached("INSERT INTO exposures (group_id, member, name, vals) VALUES (?, ?, ?, ?)");
        stmt.bind(1, nID);
        bindMember(stmt, 2, memberNumber(pObject, group));
        bindName(stmt, 3, pObject ? pObject->GetName() : std::wstring());
        stmt.bind(4, packValues(pExposure->GetValues(0))).run();
        return mapRowIDs[pExposure.get()] = m_pDb->lastInsertRowid();
    };

    for (const zkdata::DataTriangleSmPtr& pTriangle : group.Triangles())
        writeTriangle(pTriangle);
    for (const zkdata::PremiumsObjectSmPtr& pPremiums : group.PremiumsList())
        writePremiums(pPremiums);
    for (const zkdata::ExposureObjectSmPtr& pExposure : group.Exposures())
        writeExposure(pExposure);
    for (const zkdata::ModellingSetSmPtr& pSet : group.ModellingSets()) {
        const standin::ModelObject* pObject = modelObject(pSet);
        const zkdata::DataTriangleSmPtr pTriangle = pSet->GetTriangle();
        const zkdata::DataTriangleSmPtr pLinked = pSet->GetLinkedTriangle();
        const zkdata::ExposureObjectSmPtr pExposure = pSet->GetExposure();
        const zkdata::PremiumsObjectSmPtr pPremiums = pSet->GetPremiums();
        // The referred rows first: the cached insert below must not be interleaved.
        const std::int64_t nTriangle = !pTriangle ? 0 : writeTriangle(pTriangle);
        const std::int64_t nLinked = !pLinked ? 0 : writeTriangle(pLinked);
        const std::int64_t nExposure = !pExposure ? 0 : writeExposure(pExposure);
        const std::int64_t nPremiums = !pPremiums ? 0 : writePremiums(pPremiums);
        Statement& stmt = m_pDb->cached(
            "INSERT INTO modelling_sets (group_id, member, name, triangle_id, linked_triangle_id, exposure_id, "
            "premiums_id) VALUES (?, ?, ?, ?, ?, ?, ?)");
        stmt.bind(1, nID);
        bindMember(stmt, 2, memberNumber(pObject, group));
        bindName(stmt, 3, pObject ? pObject->GetName() : std::wstring());
        const std::int64_t vecRefs[] = {nTriangle, nLinked, nExposure, nPremiums};
        for (int k = 0; k < 4; ++k) {
            if (vecRefs[k])
                stmt.bind(4 + k, vecRefs[k]);
            else
                stmt.bindNull(4 + k);
        }
        stmt.run();
    }
}

void DocumentStore::writeVariables(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    // Overwritten in place; the positions beyond the new list go.
    for (std::size_t k = 0; k < vecVars.size(); ++k) {
        Statement& stmt = m_pDb->cached("INSERT INTO variables (group_id, position, name, value) VALUES (?, ?, ?, ?) "
                                        "ON CONFLICT (group_id, position) DO UPDATE SET name = excluded.name, "
                                        "value = excluded.value");
        stmt.bind(1, nGroupID).bind(2, static_cast<std::int64_t>(k + 1)).bind(3, utf8(vecVars[k].GetName()));
        // NULL keeps a variable without values apart from one with a single empty value.
        if (vecVars[k].GetValues().empty())
            stmt.bindNull(4);
        else
            stmt.bind(4, utf8(vecVars[k].GetText()));
        stmt.run();
    }
    m_pDb->cached("DELETE FROM variables WHERE group_id = ? AND position > ?")
        .bind(1, nGroupID)
        .bind(2, static_cast<std::int64_t>(vecVars.size()))
        .run();
}

bool DocumentStore::OnGroupSaved(const standin::Group& group) {
    return observe("saving a group", [&] { writeGroup(group); });
}

bool DocumentStore::OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    return observe("saving group variables", [&] { writeVariables(nGroupID, vecVars); });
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
    observe("saving a triangle type", [&] {
        m_pDb->cached("INSERT OR REPLACE INTO triangle_types (id, name, amount, custom) VALUES (?, ?, ?, ?)")
            .bind(1, type.nID)
            .bind(2, utf8(type.strName))
            .bind(3, type.bAmount)
            .bind(4, type.bCustom)
            .run();
    });
}

void DocumentStore::OnDocumentSource(const std::wstring& strSource) {
    observe("saving the data source", [&] {
        m_pDb->cached("INSERT OR REPLACE INTO document_info (key, value) VALUES ('source', ?)")
            .bind(1, utf8(strSource))
            .run();
    });
}

void DocumentStore::OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) {
    observe("saving the variable nodes", [&] {
        m_pDb->cached("DELETE FROM var_nodes").run();
        for (std::size_t k = 0; k < vecNodes.size(); ++k) {
            Statement& stmt = m_pDb->cached("INSERT INTO var_nodes (position, name, value) VALUES (?, ?, ?)");
            stmt.bind(1, static_cast<std::int64_t>(k + 1)).bind(2, utf8(vecNodes[k].GetName()));
            if (vecNodes[k].GetValues().empty())
                stmt.bindNull(3);
            else
                stmt.bind(3, utf8(vecNodes[k].GetText()));
            stmt.run();
        }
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

//! The dimension set of columns \p nFirst .. \p nFirst + 4 (first year, sampling
//! period, last origin, last development, last calendar); null when they are NULL.
zkfoundation::DimensionSetSmPtr readDimensions(const Statement& stmt, int nFirst) {
    if (stmt.isNull(nFirst))
        return zkfoundation::DimensionSetSmPtr();
    return zkfoundation::DimensionFactory::CreateDimensionSet(0, stmt.getInt(nFirst + 2), stmt.getInt(nFirst + 3),
                                                              stmt.getInt(nFirst + 4), stmt.getInt(nFirst + 1),
                                                              stmt.getInt(nFirst), 0);
}

} // namespace

std::vector<unsigned> DocumentStore::groupIDs() {
    std::vector<unsigned> vec;
    try {
        Statement& stmt = m_pDb->cached("SELECT id FROM groups ORDER BY id");
        while (stmt.step())
            vec.push_back(static_cast<unsigned>(stmt.getInt64(0)));
        stmt.reset();
    } catch (const SqliteError& e) {
        raise(e, "reading its groups");
    }
    return vec;
}

unsigned DocumentStore::findGroup(const std::string& strName) {
    try {
        Statement& stmt = m_pDb->cached("SELECT id FROM groups WHERE name = ?");
        stmt.bind(1, strName);
        const unsigned nID = stmt.step() ? static_cast<unsigned>(stmt.getInt64(0)) : 0;
        stmt.reset();
        return nID;
    } catch (const SqliteError& e) {
        raise(e, "reading its groups");
    }
}

std::wstring DocumentStore::documentSource() {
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
    std::vector<standin::TriangleTypeInfo> vec;
    try {
        Statement& stmt = m_pDb->cached("SELECT id, name, amount, custom FROM triangle_types ORDER BY id");
        while (stmt.step()) {
            standin::TriangleTypeInfo type;
            type.nID = stmt.getInt(0);
            type.strName = wide(stmt.getText(1));
            type.bAmount = stmt.getInt(2) != 0;
            type.bCustom = stmt.getInt(3) != 0;
            vec.push_back(type);
        }
        stmt.reset();
    } catch (const SqliteError& e) {
        raise(e, "reading its triangle types");
    }
    return vec;
}

std::vector<zkfoundation::TGVariable> DocumentStore::loadVariables(unsigned nID) {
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

std::vector<GroupSummary> DocumentStore::groupSummaries() {
    std::vector<GroupSummary> vec;
    try {
        Statement& stmt = m_pDb->cached(
            "SELECT id, name, first_year, last_origin, last_development FROM groups ORDER BY id");
        std::map<unsigned, std::size_t> mapIndex;
        while (stmt.step()) {
            GroupSummary summary;
            summary.nID = static_cast<unsigned>(stmt.getInt64(0));
            summary.strName = stmt.getText(1);
            summary.nFirstYear = stmt.getInt(2);
            summary.nOrigins = stmt.getInt(3) + 1;
            summary.nDevelopments = stmt.getInt(4) + 1;
            mapIndex[summary.nID] = vec.size();
            vec.push_back(summary);
        }
        stmt.reset();
        Statement& vars = m_pDb->cached("SELECT group_id, name, value FROM variables ORDER BY group_id, position");
        while (vars.step()) {
            const auto it = mapIndex.find(static_cast<unsigned>(vars.getInt64(0)));
            if (it != mapIndex.end())
                vec[it->second].vecVariables.push_back(readVariable(vars, 1));
        }
        vars.reset();
    } catch (const SqliteError& e) {
        raise(e, "reading its groups");
    }
    return vec;
}

standin::GroupSmPtr DocumentStore::loadGroup(unsigned nID) {
    try {
        // Step 1: the group.
        Statement& stmtGroup = m_pDb->cached("SELECT name, currency_id, first_year, sampling_period, last_origin, "
                                             "last_development, last_calendar FROM groups WHERE id = ?");
        stmtGroup.bind(1, nID);
        if (!stmtGroup.step()) {
            stmtGroup.reset();
            return standin::GroupSmPtr();
        }
        const std::wstring strGroupName = wide(stmtGroup.getText(0));
        const zkfoundation::DimensionSetSmPtr pDims = readDimensions(stmtGroup, 2);
        const standin::GroupSmPtr pGroup = standin::NewGroup(pDims, stmtGroup.getInt(1));
        stmtGroup.reset();
        pGroup->SetName(strGroupName);
        auto corrupt = [&](const std::string& strWhat) {
            return StoreError(StoreError::Kind::Corrupt,
                              "the document " + m_strPath + " is damaged: " + strWhat + " of the group " + utf8(strGroupName));
        };

        // Step 2: the members, kept with their member numbers to join in order.
        struct Joining {
            unsigned nMember;
            zkdata::DataObjectProt* pObject;
        };
        std::vector<Joining> vecJoining;
        std::map<std::int64_t, standin::DataTriangleSmPtr> mapTriangles;
        std::map<std::int64_t, standin::PremiumsObjectSmPtr> mapPremiums;
        std::map<std::int64_t, standin::ExposureObjectSmPtr> mapExposures;
        std::vector<standin::ModellingSetSmPtr> vecSets; // held until the group holds them
        auto noteMember = [&](const Statement& stmt, zkdata::DataObjectProt* pObject) {
            if (!stmt.isNull(1))
                vecJoining.push_back({static_cast<unsigned>(stmt.getInt64(1)), pObject});
            if (!stmt.isNull(2))
                pObject->SetName(wide(stmt.getText(2)));
        };

        Statement& stmtT = m_pDb->cached(
            "SELECT id, member, name, type_id, incremental, multiplier, option_flag, first_year, sampling_period, "
            "last_origin, last_development, last_calendar, cells FROM triangles WHERE group_id = ?");
        stmtT.bind(1, nID);
        while (stmtT.step()) {
            const zkfoundation::DimensionSetSmPtr pOwn = readDimensions(stmtT, 7);
            zkdata::DoubleTriangle data = !!pOwn ? zkdata::DoubleTriangle(*pOwn) : zkdata::DoubleTriangle();
            if (!unpackCells(stmtT.getBlob(12), data)) {
                const std::string strName = stmtT.getText(2);
                stmtT.reset();
                throw corrupt("cells that do not fit the shape of the triangle " + strName);
            }
            data.SetIncremental(stmtT.getInt(4) != 0);
            const standin::DataTriangleSmPtr pTriangle = standin::NewTriangle(pDims);
            pTriangle->SetData(data);
            pTriangle->SetTriangleType(stmtT.getInt(3));
            pTriangle->SetMultiplier(stmtT.getDouble(5));
            pTriangle->SetOption(stmtT.getInt(6) != 0);
            noteMember(stmtT, pTriangle.get());
            mapTriangles[stmtT.getInt64(0)] = pTriangle;
        }
        stmtT.reset();

        Statement& stmtP = m_pDb->cached("SELECT id, member, name, multiplier, vals FROM premiums WHERE group_id = ?");
        stmtP.bind(1, nID);
        while (stmtP.step()) {
            const standin::PremiumsObjectSmPtr pPremiums = standin::NewPremiums(pDims);
            pPremiums->SetMultiplier(stmtP.getDouble(3));
            pPremiums->SetValues(unpackValues(stmtP.getBlob(4)), 0);
            noteMember(stmtP, pPremiums.get());
            mapPremiums[stmtP.getInt64(0)] = pPremiums;
        }
        stmtP.reset();

        Statement& stmtE = m_pDb->cached("SELECT id, member, name, vals FROM exposures WHERE group_id = ?");
        stmtE.bind(1, nID);
        while (stmtE.step()) {
            const standin::ExposureObjectSmPtr pExposure = standin::NewExposure(pDims);
            pExposure->SetValues(unpackValues(stmtE.getBlob(3)), 0);
            noteMember(stmtE, pExposure.get());
            mapExposures[stmtE.getInt64(0)] = pExposure;
        }
        stmtE.reset();

        Statement& stmtM = m_pDb->cached("SELECT id, member, name, triangle_id, linked_triangle_id, exposure_id, "
                                         "premiums_id FROM modelling_sets WHERE group_id = ?");
        stmtM.bind(1, nID);
        while (stmtM.step()) {
            const standin::ModellingSetSmPtr pSet = standin::NewModellingSet();
            auto ref = [&](auto& map, int nColumn) {
                using Handle = typename std::decay_t<decltype(map)>::mapped_type;
                if (stmtM.isNull(nColumn))
                    return Handle();
                const auto it = map.find(stmtM.getInt64(nColumn));
                if (it == map.end()) {
                    const std::string strName = stmtM.getText(2);
                    stmtM.reset();
                    throw corrupt("a broken reference in the modelling set " + strName);
                }
                return it->second;
            };
            const standin::DataTriangleSmPtr pTriangle = ref(mapTriangles, 3);
            const standin::DataTriangleSmPtr pLinked = ref(mapTriangles, 4);
            const standin::ExposureObjectSmPtr pExposure = ref(mapExposures, 5);
            const standin::PremiumsObjectSmPtr pPremiums = ref(mapPremiums, 6);
            if (!!pTriangle)
                pSet->SetTriangle(pTriangle);
            if (!!pExposure)
                pSet->SetExposure(pExposure);
            if (!!pPremiums)
                pSet->SetPremiums(pPremiums);
            pSet->RestoreLinkedTriangle(pLinked);
            noteMember(stmtM, pSet.get());
            vecSets.push_back(pSet);
        }
        stmtM.reset();

        // Step 3: the members join in the order they once joined.
        std::stable_sort(vecJoining.begin(), vecJoining.end(),
                         [](const Joining& a, const Joining& b) { return a.nMember < b.nMember; });
        for (const Joining& joining : vecJoining) {
            if (!joining.pObject->AttachToGroup(pGroup))
                throw corrupt("the member " + utf8(joining.pObject->GetName()) + " cannot join");
        }
        return pGroup;
    } catch (const SqliteError& e) {
        raise(e, "reading a group");
    }
}

void DocumentStore::attach(standin::ManagerSmPtr pManager) {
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
    if (!!m_pManager && m_pManager->GetObserver() == this)
        m_pManager->SetObserver(nullptr);
    m_pManager = standin::ManagerSmPtr();
}

} // namespace docstore
