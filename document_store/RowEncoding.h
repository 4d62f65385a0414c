// The rows of the document's changes: encoding the image of a saved group or
// of variable lists (GroupImage.h) into rows (RowEncoder), and writing them
// with multi-row inserts (RowWriter). Both run where the job runs: on the
// writer's thread when the writes are in the background. The memory of the
// rows is kept from job to job: encoding a group allocates nothing once the
// buffers have grown to the largest group, and the texts and blobs are
// bound where they lie. Private to the store.
#pragma once

#include "document_store/ListCodec.h"
#include "document_store/Sqlite.h"
#include "document_store/WriteJob.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace docstore {

//! The tables whose rows go in as multi-row inserts: the member tables (the
//! first kTableCount, whose ids the store gives), then the variable lists.
enum Table { kTriangles, kPremiums, kExposures, kTableCount, kVariableLists = kTableCount, kInsertCount };

//! One parameter of a row waiting in a multi-row insert.
struct Param {
    enum Kind : unsigned char { Null, Int, Real, Text, Blob } kind = Null;
    std::int64_t n = 0;      //!< the integer; the text's or blob's offset in the set's buffer
    double d = 0.0;
    std::size_t nSize = 0;   //!< the text's or blob's size
    const char* p = nullptr; //!< a text kept elsewhere (not in the buffer) until the rows are written
};

//! Rows waiting to be inserted, by table, and the texts and blobs they bind.
class RowSet {
public:
    std::vector<Param> vecRows[kInsertCount];

    void addInt(int nTable, std::int64_t n);
    void addReal(int nTable, double d);
    void addNull(int nTable);
    //! \p str, which stays as it is until the rows are written (not copied).
    void addKeptText(int nTable, const std::string& str);
    //! \p str, copied into the set's buffer.
    void addText(int nTable, std::string_view str);
    //! Room for \p nMax bytes at the end of the set's buffer, for a blob that
    //! endBlob then adds; valid until the next add.
    unsigned char* beginBlob(std::size_t nMax);
    //! The bytes written from beginBlob's answer up to \p pEnd as table \p nTable's next parameter.
    void endBlob(int nTable, const unsigned char* pEnd);
    //! The bytes of \p param (a text or blob in the buffer, or a kept text).
    const void* bytes(const Param& param) const;
    void clear();

private:
    //! Texts and blobs, one after the other; m_nUsed bytes are taken (the
    //! vector's size is what it has grown to, so that it is never filled twice).
    std::vector<unsigned char> m_vecBuffer;
    std::size_t m_nUsed = 0;
};

//! A group's rows as the encoder made them.
struct GroupRows {
    unsigned nID = 0;
    //! The document had no row of the group when the update began, and the
    //! update has not written one: its row is inserted, with nothing to delete.
    bool bNew = false;
    std::string strName; //!< UTF-8
    int nCurrencyID = 0, nFirstYear = 0, nSamplingPeriod = 0, nLastOrigin = 0, nLastDevelopment = 0,
        nLastCalendar = 0;
    ListWriter sets; //!< its modelling sets
    RowSet rows;     //!< its members' rows
};

//! The UTF-8 of the wide names that recur from group to group (members,
//! variables), each converted once.
class NameCache {
public:
    struct Name {
        std::string strUtf8;
        std::string strQuoted; //!< as a JSON string (ListWriter::quoteText)
    };
    //! The entry of \p str; valid until the next clearIfFull.
    const Name& find(std::wstring_view str);
    //! Forgets every name when the cache holds more than a few thousand
    //! (names that do not recur); what find answered before is then gone.
    void clearIfFull();

private:
    std::unordered_map<std::wstring_view, Name> m_mapNames; //!< keys view m_deqKeys
    std::deque<std::wstring> m_deqKeys;
};

//! Turns changes into rows. It gives the member rows their ids itself (the
//! next above the largest of the table), counting on from what it read.
//! \warning it reads the connection when it first needs the ids (or the
//! groups the document holds): only where the job runs, on whichever thread
//! holds the connection.
class RowEncoder {
public:
    //! Reads the next free id of every member table and of the groups. \pre a write transaction is open.
    void startUpdate(Database& db);
    //! Forgets the ids (another transaction may change them).
    void forget();

    //! The rows of the image \p image: the group's row with its modelling
    //! sets, and the rows of its members with ids of their own; valid until
    //! the next encodeGroup.
    GroupRows& encodeGroup(Database& db, const GroupImage& image);
    //! The lists of \p image, one row a list, in their order; valid until the next encodeVariables.
    RowSet& encodeVariables(const VariablesImage& image);

    std::int64_t nextID(Database& db, int nTable);

private:
    //! Whether group \p nID is new to the document (GroupRows::bNew); notes it written.
    bool isNewGroup(Database& db, unsigned nID);

    //! The next free id of the member tables within the current transaction; 0: not read yet.
    std::int64_t m_nNextID[kTableCount] = {0, 0, 0};
    //! The first group id above those the document held when the update began; 0: not read yet.
    std::int64_t m_nFirstNewGroup = 0;
    std::unordered_set<unsigned> m_setWrittenGroups; //!< groups of m_nFirstNewGroup and above written since
    GroupRows m_group;
    RowSet m_variables;
    ListWriter m_list; //!< one variable list
    NameCache m_names;
    //! The image's rows' ids, by member table.
    std::vector<std::int64_t> m_vecIDs[kTableCount];
};

//! Writes the rows of jobs: each group's row and members, variable lists.
//! \warning its statements belong to the connection: clear it before the connection goes.
class RowWriter {
public:
    void storeGroup(Database& db, GroupRows& group);
    //! Each variable list of \p rows replaces its group's row of variables.
    void storeVariables(Database& db, RowSet& rows);
    //! Finalizes the prepared inserts.
    void clear();

private:
    //! Inserts the rows of \p rows, table by table, as few statements of many rows.
    void flushRows(Database& db, RowSet& rows);
    //! Multi-row inserts by table and number of rows.
    std::vector<std::unique_ptr<Statement>> m_vecInserts[kInsertCount];
};

} // namespace docstore
