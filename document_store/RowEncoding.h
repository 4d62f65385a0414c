// The rows of the document's changes: encoding the image of a saved group or
// of a variable list (GroupImage.h) into rows (RowEncoder), and writing them
// with multi-row inserts (RowWriter). Both run where the job runs: on the
// writer's thread when the writes are in the background. Private to the store.
#pragma once

#include "document_store/Sqlite.h"
#include "document_store/WriteJob.h"
#include "standin_host/StandIn.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace docstore {

//! Turns changes into jobs. It gives the member rows their ids itself (the
//! next above the largest of the table), counting on from what it read.
//! \warning the ids are read from the connection when they are first needed:
//! inside an update whose jobs the writer runs, startUpdate must have read
//! them before, since the caller's thread must not touch the connection then.
class RowEncoder {
public:
    //! Reads the next free id of every member table. \pre a write transaction is open.
    void startUpdate(Database& db);
    //! Forgets the ids (another transaction may change them).
    void forget();

    //! Encodes the image of \p job.group into \p job: the group's row with its
    //! modelling sets, and the rows of its members with ids of their own.
    void encodeGroup(Database& db, WriteJob& job);
    //! The list \p list of \p image as the value of its group's one row.
    static std::string encodeVariables(const VariablesImage& image, const VariablesImage::List& list);

    std::int64_t nextID(Database& db, int nTable);

private:
    //! The next free id of the member tables within the current transaction; 0: not read yet.
    std::int64_t m_nNextID[kTableCount] = {0, 0, 0};
    std::vector<unsigned char> m_vecBuffer; //!< the cells of one triangle
};

//! Writes jobs' rows: each group's row and members, each variable list.
//! \warning its statements belong to the connection: clear it before the connection goes.
class RowWriter {
public:
    void storeGroup(Database& db, WriteJob& job);
    //! The variables of group \p nGroupID become \p strList (one row).
    void storeVariables(Database& db, unsigned nGroupID, const std::string& strList);
    //! Finalizes the prepared inserts.
    void clear();

private:
    //! Inserts the rows of \p rows, table by table, as few statements of many rows.
    void flushRows(Database& db, RowSet& rows);
    //! Multi-row inserts by table and number of rows.
    std::vector<std::unique_ptr<Statement>> m_vecInserts[kTableCount];
};

} // namespace docstore
