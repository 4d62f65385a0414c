// The layout of a document.
#include "document_store/Schema.h"

#include "document_store/CellCodec.h"
#include "host/ZkStringUtil.h"
#include "standin_host/StandIn.h"

#include <string>
#include <vector>

namespace docstore {

namespace {

//! The tables. Cells and value lists are packed blobs (CellCodec.h); ids in
//! modelling_sets refer to rows of the member tables. A member row whose
//! `member` is NULL belongs to no group: it is kept only because a modelling
//! set of the group refers to it. The store gives member rows their ids
//! itself (the next above the largest), so that a group's rows go in as a few
//! multi-row inserts.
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

} // namespace

void createDocument(Database& db) {
    db.exec(kSchema);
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

void migrateFromLayout1(Database& db) {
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
    db.exec("DROP VIEW IF EXISTS group_triangles; DROP VIEW IF EXISTS group_variables;");
    db.exec(kViews);
    db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
}

} // namespace docstore
