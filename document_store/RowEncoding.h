// The rows of the document's changes: encoding a saved group or a variable
// list into a WriteJob on the caller's thread (RowEncoder), and writing a
// job's rows with multi-row inserts (RowWriter). Private to the store.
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

    //! Encodes \p group into \p job: its row with its modelling sets, and the
    //! rows of its members with ids of their own.
    //! \warning throws std::runtime_error for a group without id or dimensions, or a
    //! triangle whose rows its dimension set does not describe.
    void encodeGroup(Database& db, const standin::Group& group, WriteJob& job);
    //! Encodes the variable list \p vecVars of group \p nGroupID: one row, the whole list.
    void encodeVariables(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars, WriteJob& job);

    std::int64_t nextID(Database& db, int nTable);

private:
    //! The next free id of the member tables within the current transaction; 0: not read yet.
    std::int64_t m_nNextID[kTableCount] = {0, 0, 0};
    std::vector<unsigned char> m_vecBuffer; //!< the cells of one triangle
    std::vector<std::pair<const void*, std::int64_t>> m_vecRowIDs; //!< the rows of the group being encoded
};

//! Writes jobs' rows: each group's row and members, each variable list.
//! \warning its statements belong to the connection: clear it before the connection goes.
class RowWriter {
public:
    void storeGroup(Database& db, WriteJob& job);
    void storeVariables(Database& db, WriteJob& job);
    //! Finalizes the prepared inserts.
    void clear();

private:
    //! Inserts the rows of \p rows, table by table, as few statements of many rows.
    void flushRows(Database& db, RowSet& rows);
    //! Multi-row inserts by table and number of rows.
    std::vector<std::unique_ptr<Statement>> m_vecInserts[kTableCount];
};

} // namespace docstore
