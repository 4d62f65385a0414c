// Documents as earlier layouts of the store wrote them, made from a document
// of today's layout, for the tests of the steps up.
#pragma once

namespace testsupport {

//! SQL that turns a document of layout 3 into what layout 2 wrote: a row for
//! each modelling set and each variable, no record of filled cells.
inline constexpr const char* kLayout3ToLayout2 = R"SQL(
DROP VIEW group_triangles; DROP VIEW group_variables; DROP VIEW group_modelling_sets;
CREATE TABLE modelling_sets (
    id INTEGER PRIMARY KEY, group_id INTEGER NOT NULL REFERENCES groups(id), member INTEGER, name TEXT,
    triangle_id INTEGER REFERENCES triangles(id), linked_triangle_id INTEGER REFERENCES triangles(id),
    exposure_id INTEGER REFERENCES exposures(id), premiums_id INTEGER REFERENCES premiums(id));
CREATE INDEX modelling_sets_by_group ON modelling_sets (group_id);
INSERT INTO modelling_sets (group_id, member, name, triangle_id, linked_triangle_id, exposure_id, premiums_id)
    SELECT g.id, e.value ->> 0, e.value ->> 1, e.value ->> 2, e.value ->> 3, e.value ->> 4, e.value ->> 5
    FROM groups g, json_each(g.modelling_sets) e ORDER BY g.id DESC, e.key;
ALTER TABLE groups DROP COLUMN modelling_sets;
ALTER TABLE triangles DROP COLUMN filled;
ALTER TABLE variables RENAME TO variables_of_layout3;
CREATE TABLE variables (
    group_id INTEGER NOT NULL REFERENCES groups(id), position INTEGER NOT NULL, name TEXT NOT NULL, value TEXT,
    PRIMARY KEY (group_id, position)) WITHOUT ROWID;
INSERT INTO variables SELECT v.group_id, e.key + 1, e.value ->> 0, e.value ->> 1 FROM variables_of_layout3 v, json_each(v.list) e;
DROP TABLE variables_of_layout3;
CREATE VIEW group_triangles AS SELECT t.cell_count FROM triangles t;
CREATE VIEW group_variables AS SELECT g.name AS group_name, v.position, v.name, v.value
    FROM variables v JOIN groups g ON g.id = v.group_id;
PRAGMA user_version=2;
)SQL";

} // namespace testsupport
