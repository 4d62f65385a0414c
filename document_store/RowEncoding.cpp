// Encoding the document's changes into rows, and writing them.
#include "document_store/RowEncoding.h"

#include "document_store/CellCodec.h"
#include "document_store/ListCodec.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace docstore {

namespace {

struct TableInsert {
    const char* szInsert; //!< up to VALUES
    const char* szTable;
    int nColumns;
    int nMaxRows; //!< rows in one statement
};

//! The member rows go in with OR FAIL: a failed statement then keeps the
//! rows it inserted before the failure, which SQLite would otherwise undo
//! from a statement journal, a copy of every page the statement changes
//! (for a multi-row insert, most of its cost). Nothing relies on it: a job
//! that fails is undone whole, by its savepoint or with the whole update.
const TableInsert kInserts[kInsertCount] = {
    {"INSERT OR FAIL INTO triangles (id, group_id, member, name, type_id, incremental, multiplier, option_flag, first_year, "
     "sampling_period, last_origin, last_development, last_calendar, cell_count, cells, filled) VALUES ",
     "triangles", 16, 32},
    {"INSERT OR FAIL INTO premiums (id, group_id, member, name, multiplier, vals) VALUES ", "premiums", 6, 32},
    {"INSERT OR FAIL INTO exposures (id, group_id, member, name, vals) VALUES ", "exposures", 5, 32},
    // (A job may set one group's list twice: the rows of one statement go in in their order.)
    {"INSERT OR REPLACE INTO variables (group_id, list) VALUES ", "variables", 2, 64},
};

//! Names a cache holds at most before it starts again.
constexpr std::size_t kMaxCachedNames = 4096;

//! The rows of one group's image: each table's rows get the next ids of their table.
class GroupEncoder {
public:
    GroupEncoder(RowEncoder& encoder, Database& db, const GroupImage& image, GroupRows& group, NameCache& names,
                 std::vector<std::int64_t> (&vecIDs)[kTableCount])
        : m_encoder(encoder), m_db(db), m_image(image), m_rows(group.rows), m_sets(group.sets), m_names(names),
          m_vecIDs(vecIDs) {}

    void triangles() {
        for (const GroupImage::Triangle& triangle : m_image.vecTriangles) {
            member(kTriangles, triangle);
            m_rows.addInt(kTriangles, triangle.nType);
            m_rows.addInt(kTriangles, triangle.bIncremental ? 1 : 0);
            m_rows.addReal(kTriangles, triangle.dMultiplier);
            m_rows.addInt(kTriangles, triangle.bOption ? 1 : 0);
            if (triangle.bShaped) {
                for (const int n : {triangle.nFirstYear, triangle.nSamplingPeriod, triangle.nLastOrigin,
                                    triangle.nLastDevelopment, triangle.nLastCalendar})
                    m_rows.addInt(kTriangles, n);
            } else {
                for (int k = 0; k < 5; ++k)
                    m_rows.addNull(kTriangles);
            }
            m_rows.addInt(kTriangles, static_cast<std::int64_t>(triangle.nCells));
            unsigned char* pBlob = m_rows.beginBlob(maxPackedSize(triangle.nCells));
            m_rows.endBlob(kTriangles,
                           packCellsAt(m_image.vecCells.data() + triangle.nCellAt, triangle.nCells, pBlob));
            if (triangle.nFilled == 0) {
                m_rows.addNull(kTriangles);
            } else {
                unsigned char* pFilled = m_rows.beginBlob(triangle.nFilled);
                std::memcpy(pFilled, m_image.vecFilled.data() + triangle.nFilledAt, triangle.nFilled);
                m_rows.endBlob(kTriangles, pFilled + triangle.nFilled);
            }
        }
    }

    void premiums() {
        for (const GroupImage::Values& premiums : m_image.vecPremiums) {
            member(kPremiums, premiums);
            m_rows.addReal(kPremiums, premiums.dMultiplier);
            values(kPremiums, premiums);
        }
    }

    void exposures() {
        for (const GroupImage::Values& exposure : m_image.vecExposures) {
            member(kExposures, exposure);
            values(kExposures, exposure);
        }
    }

    //! The list of the modelling sets, with the ids the rows above got.
    void sets() {
        m_sets.clear();
        for (const GroupImage::Set& set : m_image.vecSets) {
            m_sets.beginEntry();
            if (set.nMember)
                m_sets.addInt(set.nMember);
            else
                m_sets.addNull();
            if (set.name.nSize == 0)
                m_sets.addNull();
            else
                m_sets.addQuoted(m_names.find(m_image.texts.view(set.name)).strQuoted);
            for (const std::int64_t nRef : {id(kTriangles, set.nTriangle), id(kTriangles, set.nLinked),
                                             id(kExposures, set.nExposure), id(kPremiums, set.nPremiums)}) {
                if (nRef)
                    m_sets.addInt(nRef);
                else
                    m_sets.addNull();
            }
        }
    }

private:
    std::int64_t id(int nTable, long nRow) const {
        return nRow < 0 ? 0 : m_vecIDs[nTable][static_cast<std::size_t>(nRow)];
    }

    //! The columns every member table starts with: id, group, member number, name.
    void member(int nTable, const GroupImage::Member& row) {
        const std::int64_t nRow = m_encoder.nextID(m_db, nTable);
        m_vecIDs[nTable].push_back(nRow);
        m_rows.addInt(nTable, nRow);
        m_rows.addInt(nTable, m_image.nID);
        if (row.nMember)
            m_rows.addInt(nTable, row.nMember);
        else
            m_rows.addNull(nTable);
        if (row.name.nSize == 0)
            m_rows.addNull(nTable);
        else
            m_rows.addKeptText(nTable, m_names.find(m_image.texts.view(row.name)).strUtf8);
    }

    void values(int nTable, const GroupImage::Values& row) {
        unsigned char* pBlob = m_rows.beginBlob(8 * row.nCount);
        m_rows.endBlob(nTable, packValuesAt(m_image.vecValues.data() + row.nAt, row.nCount, pBlob));
    }

    RowEncoder& m_encoder;
    Database& m_db;
    const GroupImage& m_image;
    RowSet& m_rows;
    ListWriter& m_sets;
    NameCache& m_names;
    std::vector<std::int64_t> (&m_vecIDs)[kTableCount]; //!< the ids of the image's rows
};

} // namespace

// --- RowSet and WriteJob

void RowSet::addInt(int nTable, std::int64_t n) {
    Param& param = vecRows[nTable].emplace_back();
    param.kind = Param::Int;
    param.n = n;
}

void RowSet::addReal(int nTable, double d) {
    Param& param = vecRows[nTable].emplace_back();
    param.kind = Param::Real;
    param.d = d;
}

void RowSet::addNull(int nTable) { vecRows[nTable].emplace_back(); }

void RowSet::addKeptText(int nTable, const std::string& str) {
    Param& param = vecRows[nTable].emplace_back();
    param.kind = Param::Text;
    param.p = str.data();
    param.nSize = str.size();
}

void RowSet::addText(int nTable, std::string_view str) {
    unsigned char* p = beginBlob(str.size());
    std::memcpy(p, str.data(), str.size());
    endBlob(nTable, p + str.size());
    vecRows[nTable].back().kind = Param::Text;
}

unsigned char* RowSet::beginBlob(std::size_t nMax) {
    if (m_vecBuffer.size() < m_nUsed + nMax)
        m_vecBuffer.resize(std::max(2 * m_vecBuffer.size(), m_nUsed + nMax));
    return m_vecBuffer.data() + m_nUsed;
}

void RowSet::endBlob(int nTable, const unsigned char* pEnd) {
    Param& param = vecRows[nTable].emplace_back();
    param.kind = Param::Blob;
    param.n = static_cast<std::int64_t>(m_nUsed);
    param.nSize = static_cast<std::size_t>(pEnd - (m_vecBuffer.data() + m_nUsed));
    m_nUsed += param.nSize;
}

const void* RowSet::bytes(const Param& param) const {
    return param.p ? static_cast<const void*>(param.p) : m_vecBuffer.data() + param.n;
}

void RowSet::clear() {
    for (auto& vec : vecRows)
        vec.clear();
    m_nUsed = 0;
}

void WriteJob::clear() {
    fnOther = nullptr;
    group.clear();
    variables.clear();
}

// --- NameCache

const NameCache::Name& NameCache::find(std::wstring_view str) {
    if (const auto it = m_mapNames.find(str); it != m_mapNames.end())
        return it->second;
    const std::wstring& strKey = m_deqKeys.emplace_back(str);
    Name name;
    appendUtf8(strKey, name.strUtf8);
    ListWriter::quoteText(name.strUtf8, name.strQuoted);
    return m_mapNames.emplace(std::wstring_view(strKey), std::move(name)).first->second;
}

void NameCache::clearIfFull() {
    if (m_mapNames.size() <= kMaxCachedNames)
        return;
    m_mapNames.clear();
    m_deqKeys.clear();
}

// --- RowEncoder

void RowEncoder::startUpdate(Database& db) {
    forget();
    for (int nTable = 0; nTable < kTableCount; ++nTable) {
        nextID(db, nTable);
        --m_nNextID[nTable];
    }
    isNewGroup(db, 0);
}

void RowEncoder::forget() {
    std::fill(std::begin(m_nNextID), std::end(m_nNextID), 0);
    m_nFirstNewGroup = 0;
    m_setWrittenGroups.clear();
}

std::int64_t RowEncoder::nextID(Database& db, int nTable) {
    std::int64_t& nNext = m_nNextID[nTable];
    if (nNext == 0)
        nNext = db.queryInt(std::string("SELECT coalesce(max(id), 0) + 1 FROM ") + kInserts[nTable].szTable);
    return nNext++;
}

bool RowEncoder::isNewGroup(Database& db, unsigned nID) {
    if (m_nFirstNewGroup == 0)
        m_nFirstNewGroup = db.queryInt("SELECT coalesce(max(id), 0) + 1 FROM groups");
    return nID >= m_nFirstNewGroup && m_setWrittenGroups.insert(nID).second;
}

GroupRows& RowEncoder::encodeGroup(Database& db, const GroupImage& image) {
    GroupRows& group = m_group;
    m_names.clearIfFull();
    // Step 1: the group row.
    group.nID = image.nID;
    group.bNew = isNewGroup(db, image.nID);
    group.strName.clear();
    appendUtf8(image.texts.view(image.name), group.strName);
    group.nCurrencyID = image.nCurrencyID;
    group.nFirstYear = image.nFirstYear;
    group.nSamplingPeriod = image.nSamplingPeriod;
    group.nLastOrigin = image.nLastOrigin;
    group.nLastDevelopment = image.nLastDevelopment;
    group.nLastCalendar = image.nLastCalendar;

    // Step 2: the members, table by table; then the modelling sets.
    group.rows.clear();
    for (auto& vec : m_vecIDs)
        vec.clear();
    GroupEncoder members(*this, db, image, group, m_names, m_vecIDs);
    members.triangles();
    members.premiums();
    members.exposures();
    members.sets();
    return group;
}

RowSet& RowEncoder::encodeVariables(const VariablesImage& image) {
    m_names.clearIfFull();
    m_variables.clear();
    for (const VariablesImage::List& list : image.vecLists) {
        m_list.clear();
        for (std::size_t k = list.nFirst; k < list.nFirst + list.nCount; ++k) {
            const VariablesImage::Variable& var = image.vecVariables[k];
            m_list.beginEntry();
            m_list.addQuoted(m_names.find(image.texts.view(var.name)).strQuoted);
            // null keeps a variable without values apart from one with a single empty value.
            if (!var.bValues)
                m_list.addNull();
            else
                m_list.addText(image.texts.view(var.text));
        }
        m_variables.addInt(kVariableLists, list.nGroupID);
        m_variables.addText(kVariableLists, m_list.text());
    }
    return m_variables;
}

// --- RowWriter

void RowWriter::clear() {
    for (auto& vec : m_vecInserts)
        vec.clear();
}

void RowWriter::flushRows(Database& db, RowSet& rows) {
    for (int nTable = 0; nTable < kInsertCount; ++nTable) {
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
                pInsert = std::make_unique<Statement>(db.handle(), strSql);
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
                case Param::Text:
                    stmt.bindStaticText(k + 1, static_cast<const char*>(rows.bytes(*pParam)), pParam->nSize);
                    break;
                case Param::Blob:
                    stmt.bindStaticBlob(k + 1, rows.bytes(*pParam), pParam->nSize);
                    break;
                }
            }
            // (Every parameter is bound again before the next run.)
            stmt.runKeepingBindings();
            nDone += static_cast<std::size_t>(nChunk);
        }
    }
    rows.clear();
}

void RowWriter::storeGroup(Database& db, GroupRows& group) {
    const unsigned nID = group.nID;
    // Step 1: the group row, then none of its old members. A group the
    // document does not have yet has no rows to delete.
    bool bStored = false;
    if (!group.bNew) {
        Statement& stmtFind = db.cached("SELECT 1 FROM groups WHERE id = ?");
        bStored = stmtFind.bind(1, nID).step();
        stmtFind.reset();
    }
    Statement& stmtGroup =
        bStored ? db.cached("UPDATE groups SET name = ?2, currency_id = ?3, first_year = ?4, sampling_period = ?5, "
                                "last_origin = ?6, last_development = ?7, last_calendar = ?8, modelling_sets = ?9 "
                                "WHERE id = ?1")
                : db.cached("INSERT INTO groups (id, name, currency_id, first_year, sampling_period, last_origin, "
                                "last_development, last_calendar, modelling_sets) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string& strSets = group.sets.text();
    stmtGroup.bind(1, nID)
        .bindStaticText(2, group.strName.data(), group.strName.size())
        .bind(3, group.nCurrencyID)
        .bind(4, group.nFirstYear)
        .bind(5, group.nSamplingPeriod)
        .bind(6, group.nLastOrigin)
        .bind(7, group.nLastDevelopment)
        .bind(8, group.nLastCalendar)
        .bindStaticText(9, strSets.data(), strSets.size())
        .run();
    if (bStored) {
        for (const char* szDelete :
             {"DELETE FROM triangles WHERE group_id = ?", "DELETE FROM premiums WHERE group_id = ?",
              "DELETE FROM exposures WHERE group_id = ?"})
            db.cached(szDelete).bind(1, nID).run();
    }

    // Step 2: the members' rows, table by table.
    flushRows(db, group.rows);
}

void RowWriter::storeVariables(Database& db, RowSet& rows) { flushRows(db, rows); }

} // namespace docstore
