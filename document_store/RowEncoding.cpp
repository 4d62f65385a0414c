// Encoding the document's changes into rows, and writing them.
#include "document_store/RowEncoding.h"

#include "document_store/CellCodec.h"
#include "document_store/ListCodec.h"
#include "host/ZkStringUtil.h"

#include <algorithm>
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

const TableInsert kInserts[kTableCount] = {
    {"INSERT INTO triangles (id, group_id, member, name, type_id, incremental, multiplier, option_flag, first_year, "
     "sampling_period, last_origin, last_development, last_calendar, cell_count, cells, filled) VALUES ",
     "triangles", 16, 32},
    {"INSERT INTO premiums (id, group_id, member, name, multiplier, vals) VALUES ", "premiums", 6, 32},
    {"INSERT INTO exposures (id, group_id, member, name, vals) VALUES ", "exposures", 5, 32},
};

std::string utf8(std::wstring_view str) { return zksysbase::ZkStringUtil::ConvertWStringToString(std::wstring(str)); }

//! The rows of one group's image: each table's rows get the next ids of their table.
class GroupEncoder {
public:
    GroupEncoder(RowEncoder& encoder, Database& db, const GroupImage& image, RowSet& rows,
                 std::vector<unsigned char>& vecBuffer)
        : m_encoder(encoder), m_db(db), m_image(image), m_rows(rows), m_vecBuffer(vecBuffer) {}

    void triangles() {
        for (const GroupImage::Triangle& triangle : m_image.vecTriangles) {
            m_vecTriangleIDs.push_back(member(kTriangles, triangle));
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
            const zksysbase::DoubleCell* pCells = m_image.vecCells.data() + triangle.nCellAt;
            packCellSequence(
                triangle.nCells,
                [&](auto put) {
                    for (std::size_t k = 0; k < triangle.nCells; ++k)
                        put(pCells[k].GetValue(), pCells[k].GetFlag());
                },
                m_vecBuffer);
            m_rows.addBlob(kTriangles, m_vecBuffer.data(), m_vecBuffer.size());
            if (triangle.nFilled == 0)
                m_rows.addNull(kTriangles);
            else
                m_rows.addBlob(kTriangles, m_image.vecFilled.data() + triangle.nFilledAt, triangle.nFilled);
        }
    }

    void premiums() {
        for (const GroupImage::Values& premiums : m_image.vecPremiums) {
            m_vecPremiumsIDs.push_back(member(kPremiums, premiums));
            m_rows.addReal(kPremiums, premiums.dMultiplier);
            values(kPremiums, premiums);
        }
    }

    void exposures() {
        for (const GroupImage::Values& exposure : m_image.vecExposures) {
            m_vecExposureIDs.push_back(member(kExposures, exposure));
            values(kExposures, exposure);
        }
    }

    //! The list of the modelling sets, with the ids the rows above got.
    std::string sets() {
        ListWriter list;
        for (const GroupImage::Set& set : m_image.vecSets) {
            list.beginEntry();
            if (set.nMember)
                list.addInt(set.nMember);
            else
                list.addNull();
            if (set.name.nSize == 0)
                list.addNull();
            else
                list.addText(utf8(m_image.texts.view(set.name)));
            for (const std::int64_t nRef : {id(m_vecTriangleIDs, set.nTriangle), id(m_vecTriangleIDs, set.nLinked),
                                             id(m_vecExposureIDs, set.nExposure), id(m_vecPremiumsIDs, set.nPremiums)}) {
                if (nRef)
                    list.addInt(nRef);
                else
                    list.addNull();
            }
        }
        return list.text();
    }

private:
    static std::int64_t id(const std::vector<std::int64_t>& vecIDs, long nRow) {
        return nRow < 0 ? 0 : vecIDs[static_cast<std::size_t>(nRow)];
    }

    //! The columns every member table starts with: id, group, member number, name.
    std::int64_t member(int nTable, const GroupImage::Member& row) {
        const std::int64_t nRow = m_encoder.nextID(m_db, nTable);
        m_rows.addInt(nTable, nRow);
        m_rows.addInt(nTable, m_image.nID);
        if (row.nMember)
            m_rows.addInt(nTable, row.nMember);
        else
            m_rows.addNull(nTable);
        if (row.name.nSize == 0)
            m_rows.addNull(nTable);
        else
            m_rows.addText(nTable, utf8(m_image.texts.view(row.name)));
        return nRow;
    }

    void values(int nTable, const GroupImage::Values& row) {
        m_vecBuffer.clear();
        appendValues(m_image.vecValues.data() + row.nAt, row.nCount, m_vecBuffer);
        m_rows.addBlob(nTable, m_vecBuffer.data(), m_vecBuffer.size());
    }

    RowEncoder& m_encoder;
    Database& m_db;
    const GroupImage& m_image;
    RowSet& m_rows;
    std::vector<unsigned char>& m_vecBuffer;
    std::vector<std::int64_t> m_vecTriangleIDs, m_vecPremiumsIDs, m_vecExposureIDs; //!< the ids of the image's rows
};

} // namespace

// --- RowSet and WriteJob

void RowSet::addInt(int nTable, std::int64_t n) {
    Param param;
    param.kind = Param::Int;
    param.n = n;
    vecRows[nTable].push_back(param);
}

void RowSet::addReal(int nTable, double d) {
    Param param;
    param.kind = Param::Real;
    param.d = d;
    vecRows[nTable].push_back(param);
}

void RowSet::addNull(int nTable) { vecRows[nTable].push_back(Param()); }

void RowSet::addText(int nTable, std::string str) {
    Param param;
    param.kind = Param::Text;
    param.n = static_cast<std::int64_t>(vecTexts.size());
    vecTexts.push_back(std::move(str));
    vecRows[nTable].push_back(param);
}

void RowSet::addBlob(int nTable, const unsigned char* p, std::size_t nBytes) {
    Param param;
    param.kind = Param::Blob;
    param.n = static_cast<std::int64_t>(vecBlobs.size());
    param.nSize = nBytes;
    vecBlobs.insert(vecBlobs.end(), p, p + nBytes);
    vecRows[nTable].push_back(param);
}

void RowSet::clear() {
    for (auto& vec : vecRows)
        vec.clear();
    vecTexts.clear();
    vecBlobs.clear();
}

void WriteJob::clear() {
    rows.clear();
    fnOther = nullptr;
    strName.clear();
    strList.clear();
    group.clear();
    variables.clear();
}

// --- RowEncoder

void RowEncoder::startUpdate(Database& db) {
    forget();
    for (int nTable = 0; nTable < kTableCount; ++nTable) {
        nextID(db, nTable);
        --m_nNextID[nTable];
    }
}

void RowEncoder::forget() { std::fill(std::begin(m_nNextID), std::end(m_nNextID), 0); }

std::int64_t RowEncoder::nextID(Database& db, int nTable) {
    std::int64_t& nNext = m_nNextID[nTable];
    if (nNext == 0)
        nNext = db.queryInt(std::string("SELECT coalesce(max(id), 0) + 1 FROM ") + kInserts[nTable].szTable);
    return nNext++;
}

void RowEncoder::encodeGroup(Database& db, WriteJob& job) {
    const GroupImage& image = job.group;
    // Step 1: the group row.
    job.nID = image.nID;
    job.strName = utf8(image.texts.view(image.name));
    job.nCurrencyID = image.nCurrencyID;
    job.nFirstYear = image.nFirstYear;
    job.nSamplingPeriod = image.nSamplingPeriod;
    job.nLastOrigin = image.nLastOrigin;
    job.nLastDevelopment = image.nLastDevelopment;
    job.nLastCalendar = image.nLastCalendar;

    // Step 2: the members, table by table; then the modelling sets.
    GroupEncoder members(*this, db, image, job.rows, m_vecBuffer);
    members.triangles();
    members.premiums();
    members.exposures();
    job.strList = members.sets();
}

std::string RowEncoder::encodeVariables(const VariablesImage& image, const VariablesImage::List& list) {
    ListWriter writer;
    for (std::size_t k = list.nFirst; k < list.nFirst + list.nCount; ++k) {
        const VariablesImage::Variable& var = image.vecVariables[k];
        writer.beginEntry();
        writer.addText(utf8(image.texts.view(var.name)));
        // null keeps a variable without values apart from one with a single empty value.
        if (!var.bValues)
            writer.addNull();
        else
            writer.addText(utf8(image.texts.view(var.text)));
    }
    return writer.text();
}

// --- RowWriter

void RowWriter::clear() {
    for (auto& vec : m_vecInserts)
        vec.clear();
}

void RowWriter::flushRows(Database& db, RowSet& rows) {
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

void RowWriter::storeGroup(Database& db, WriteJob& job) {
    const unsigned nID = job.nID;
    // Step 1: the group row, then none of its old members. A group the
    // document does not have yet has no rows to delete.
    Statement& stmtFind = db.cached("SELECT 1 FROM groups WHERE id = ?");
    const bool bStored = stmtFind.bind(1, nID).step();
    stmtFind.reset();
    Statement& stmtGroup =
        bStored ? db.cached("UPDATE groups SET name = ?2, currency_id = ?3, first_year = ?4, sampling_period = ?5, "
                                "last_origin = ?6, last_development = ?7, last_calendar = ?8, modelling_sets = ?9 "
                                "WHERE id = ?1")
                : db.cached("INSERT INTO groups (id, name, currency_id, first_year, sampling_period, last_origin, "
                                "last_development, last_calendar, modelling_sets) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    stmtGroup.bind(1, nID)
        .bind(2, job.strName)
        .bind(3, job.nCurrencyID)
        .bind(4, job.nFirstYear)
        .bind(5, job.nSamplingPeriod)
        .bind(6, job.nLastOrigin)
        .bind(7, job.nLastDevelopment)
        .bind(8, job.nLastCalendar)
        .bind(9, job.strList)
        .run();
    if (bStored) {
        for (const char* szDelete :
             {"DELETE FROM triangles WHERE group_id = ?", "DELETE FROM premiums WHERE group_id = ?",
              "DELETE FROM exposures WHERE group_id = ?"})
            db.cached(szDelete).bind(1, nID).run();
    }

    // Step 2: the members' rows, table by table.
    flushRows(db, job.rows);
}

void RowWriter::storeVariables(Database& db, unsigned nGroupID, const std::string& strList) {
    db.cached("INSERT OR REPLACE INTO variables (group_id, list) VALUES (?, ?)")
        .bind(1, nGroupID)
        .bind(2, strList)
        .run();
}

} // namespace docstore
