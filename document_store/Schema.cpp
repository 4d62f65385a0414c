// The layout of a document.
#include "document_store/Schema.h"

#include "document_store/CellCodec.h"
#include "document_store/ListCodec.h"
#include "host/ZkStringUtil.h"
#include "standin_host/StandIn.h"

#include <string>
#include <vector>

namespace docstore {

namespace {

//! The tables. Cells and value lists are packed blobs (CellCodec.h); a
//! group's modelling sets (in its row) and its variables (one row a group)
//! are JSON lists (ListCodec.h); the ids in a modelling set refer to rows of
//! the member tables. A member row whose `member` is NULL belongs to no
//! group: it is kept only because a modelling set of the group refers to it.
//! The variables have a table of their own because a group's variables may be
//! set before its row is first written. The store gives member rows their ids
//! itself (the next above the largest), so that a group's rows go in as a few
//! multi-row inserts.
const char* const kVariablesTable = R"SQL(
CREATE TABLE variables (
    group_id INTEGER PRIMARY KEY,
    list     TEXT NOT NULL
);
)SQL";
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
    last_calendar    INTEGER NOT NULL,
    modelling_sets   TEXT NOT NULL DEFAULT '[]'
);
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
    cells            BLOB NOT NULL,
    filled           BLOB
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
)SQL";

//! The views (made again by each step up): the lists as rows.
const char* const kViews = R"SQL(
CREATE VIEW group_triangles AS
    SELECT g.name AS group_name, t.name AS triangle, ty.name AS type, t.incremental, t.multiplier,
           t.first_year, t.last_origin + 1 AS origins, t.last_development + 1 AS developments,
           t.cell_count
    FROM triangles t JOIN groups g ON g.id = t.group_id LEFT JOIN triangle_types ty ON ty.id = t.type_id
    WHERE t.member IS NOT NULL;
CREATE VIEW group_variables AS
    SELECT g.name AS group_name, e.key + 1 AS position, e.value ->> 0 AS name, e.value ->> 1 AS value
    FROM variables v JOIN groups g ON g.id = v.group_id, json_each(v.list) e;
CREATE VIEW group_modelling_sets AS
    SELECT g.name AS group_name, e.key + 1 AS position, e.value ->> 0 AS member, e.value ->> 1 AS name,
           e.value ->> 2 AS triangle_id, e.value ->> 3 AS linked_triangle_id, e.value ->> 4 AS exposure_id,
           e.value ->> 5 AS premiums_id
    FROM groups g, json_each(g.modelling_sets) e;
)SQL";

//! Drops the views of any layout.
void dropViews(Database& db) {
    db.exec("DROP VIEW IF EXISTS group_triangles; DROP VIEW IF EXISTS group_variables; "
            "DROP VIEW IF EXISTS group_modelling_sets;");
}

} // namespace

Header readHeader(Database& db) {
    Statement stmt(db.handle(), "SELECT (SELECT application_id FROM pragma_application_id), "
                                "(SELECT count(*) FROM sqlite_master)");
    stmt.step();
    Header header;
    header.nAppID = stmt.getInt64(0);
    header.nTables = stmt.getInt64(1);
    return header;
}

Layout readLayout(Database& db, std::int64_t& nVersion) {
    nVersion = db.queryInt("PRAGMA user_version");
    if (nVersion == kSchemaVersion)
        return Layout::Current;
    if (nVersion > kSchemaVersion)
        return Layout::Newer;
    return nVersion >= 1 ? Layout::Earlier : Layout::Unknown;
}

void createDocument(Database& db) {
    db.exec(kSchema);
    db.exec(kVariablesTable);
    db.exec(kViews);
    db.exec("PRAGMA application_id=" + std::to_string(kApplicationID));
    db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
    // The types every document has.
    const standin::ManagerSmPtr pFresh = standin::MakeManager();
    for (const standin::TriangleTypeInfo& type : pFresh->TriangleTypes()) {
        db.cached("INSERT OR REPLACE INTO triangle_types (id, name, amount, custom) VALUES (?, ?, ?, ?)")
            .bind(1, type.nID)
            .bind(2, zksysbase::ZkStringUtil::ConvertWStringToString(type.strName))
            .bind(3, type.bAmount)
            .bind(4, type.bCustom)
            .run();
    }
}

namespace {

//! Layout 1 to 2: each cell as 8 value bytes and a flag byte, no cell_count,
//! to the packed cells.
void packLayout1Cells(Database& db) {
    db.exec("ALTER TABLE triangles ADD COLUMN cell_count INTEGER NOT NULL DEFAULT 0");
    Statement read(db.handle(), "SELECT id, cells FROM triangles");
    Statement write(db.handle(), "UPDATE triangles SET cell_count = ?, cells = ? WHERE id = ?");
    std::vector<unsigned char> vecPacked;
    while (read.step()) {
        const std::vector<unsigned char> vecOld = read.getBlob(1);
        const std::size_t nCells = vecOld.size() / 9;
        packCellSequence(
            nCells,
            [&](auto put) {
                for (std::size_t k = 0; k < nCells; ++k)
                    put(readDouble(vecOld.data() + 9 * k), vecOld[9 * k + 8] != 0);
            },
            vecPacked);
        write.bind(1, static_cast<std::int64_t>(nCells)).bind(2, vecPacked).bind(3, read.getInt64(0));
        write.run();
    }
}

//! Column \p nColumn as a list value, whatever it holds (a value the layout
//! does not allow is refused when it is read, as it would have been before).
void addColumn(ListWriter& list, const Statement& stmt, int nColumn) {
    if (stmt.isNull(nColumn))
        list.addNull();
    else if (stmt.isInteger(nColumn))
        list.addInt(stmt.getInt64(nColumn));
    else
        list.addText(stmt.getText(nColumn));
}

//! Writes the lists that \p read gives, ordered by their group (column 0),
//! one entry a row of columns 1 to \p nLast, with \p write (list, group id).
void groupIntoLists(Statement& read, int nLast, Statement& write) {
    ListWriter list;
    std::int64_t nGroup = 0;
    bool bAny = false;
    auto flush = [&] {
        if (bAny)
            write.bind(1, list.text()).bind(2, nGroup).run();
        list.clear();
    };
    while (read.step()) {
        if (!bAny || read.getInt64(0) != nGroup) {
            flush();
            nGroup = read.getInt64(0);
            bAny = true;
        }
        list.beginEntry();
        for (int c = 1; c <= nLast; ++c)
            addColumn(list, read, c);
    }
    flush();
}

//! Layout 2 to 3: the modelling sets (a row each) into their group's row, the
//! variables (a row each) into one row a group; the record of filled cells.
void listLayout2Rows(Database& db) {
    db.exec("ALTER TABLE groups ADD COLUMN modelling_sets TEXT NOT NULL DEFAULT '[]'");
    db.exec("ALTER TABLE triangles ADD COLUMN filled BLOB");
    {
        Statement read(db.handle(), "SELECT group_id, member, name, triangle_id, linked_triangle_id, exposure_id, "
                                    "premiums_id FROM modelling_sets ORDER BY group_id, id");
        Statement write(db.handle(), "UPDATE groups SET modelling_sets = ? WHERE id = ?");
        groupIntoLists(read, 6, write);
    }
    db.exec("DROP TABLE modelling_sets");
    db.exec("ALTER TABLE variables RENAME TO variables_of_layout2");
    db.exec(kVariablesTable);
    {
        Statement read(db.handle(),
                       "SELECT group_id, name, value FROM variables_of_layout2 ORDER BY group_id, position");
        Statement write(db.handle(), "INSERT INTO variables (list, group_id) VALUES (?, ?)");
        groupIntoLists(read, 2, write);
    }
    db.exec("DROP TABLE variables_of_layout2");
}

} // namespace

void bringUpToDate(Database& db, int nLayout) {
    dropViews(db);
    if (nLayout < 2)
        packLayout1Cells(db);
    if (nLayout < 3)
        listLayout2Rows(db);
    db.exec(kViews);
    db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
}

} // namespace docstore
