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

std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }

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

//! The rows of one group's members. Objects that modelling sets refer to
//! outside the group's named members become rows without a member number;
//! an object referred to twice is one row.
class GroupEncoder {
public:
    GroupEncoder(RowEncoder& encoder, Database& db, const standin::Group& group, RowSet& rows,
                 std::vector<unsigned char>& vecBuffer, std::vector<std::pair<const void*, std::int64_t>>& vecRowIDs)
        : m_encoder(encoder), m_db(db), m_group(group), m_rows(rows), m_vecBuffer(vecBuffer), m_vecRowIDs(vecRowIDs) {
        m_vecRowIDs.clear();
    }

    std::int64_t triangle(const zkdata::DataTriangleSmPtr& pTriangle) {
        if (const std::int64_t nRow = known(pTriangle.get()))
            return nRow;
        const standin::ModelObject* pObject = modelObject(pTriangle);
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        if (!hasFreshShape(data))
            throw std::runtime_error("the triangle " + utf8(pObject ? pObject->GetName() : std::wstring()) +
                                     " of the group " + utf8(m_group.GetName()) +
                                     " has rows its dimension set does not describe");
        const std::int64_t nRow = member(kTriangles, pObject, pTriangle.get());
        m_rows.addInt(kTriangles, pTriangle->GetTriangleType());
        m_rows.addInt(kTriangles, pTriangle->IsIncremental() ? 1 : 0);
        m_rows.addReal(kTriangles, pTriangle->GetMultiplier());
        m_rows.addInt(kTriangles, pTriangle->GetOption() ? 1 : 0);
        const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions();
        if (!!pOwn) {
            for (const int n : {pOwn->GetFirstYear(), pOwn->GetSamplingPeriod(), pOwn->GetLastOrigin(),
                                pOwn->GetLastDevelopment(), pOwn->GetLastCalendar()})
                m_rows.addInt(kTriangles, n);
        } else {
            for (int k = 0; k < 5; ++k)
                m_rows.addNull(kTriangles);
        }
        const std::size_t nCells = cellCount(data);
        m_rows.addInt(kTriangles, static_cast<std::int64_t>(nCells));
        packCellsInto(data, m_vecBuffer);
        m_rows.addBlob(kTriangles, m_vecBuffer.data(), m_vecBuffer.size());
        filled(pObject, nCells);
        return nRow;
    }

    std::int64_t premiums(const zkdata::PremiumsObjectSmPtr& pPremiums) {
        if (const std::int64_t nRow = known(pPremiums.get()))
            return nRow;
        const std::int64_t nRow = member(kPremiums, modelObject(pPremiums), pPremiums.get());
        m_rows.addReal(kPremiums, pPremiums->GetMultiplier());
        values(kPremiums, pPremiums->GetValues(0));
        return nRow;
    }

    std::int64_t exposure(const zkdata::ExposureObjectSmPtr& pExposure) {
        if (const std::int64_t nRow = known(pExposure.get()))
            return nRow;
        const std::int64_t nRow = member(kExposures, modelObject(pExposure), pExposure.get());
        values(kExposures, pExposure->GetValues(0));
        return nRow;
    }

    void modellingSet(const zkdata::ModellingSetSmPtr& pSet) {
        const zkdata::DataTriangleSmPtr pTriangle = pSet->GetTriangle();
        const zkdata::DataTriangleSmPtr pLinked = pSet->GetLinkedTriangle();
        const zkdata::ExposureObjectSmPtr pExposure = pSet->GetExposure();
        const zkdata::PremiumsObjectSmPtr pPremiums = pSet->GetPremiums();
        // The rows referred to go in before the set's own.
        const std::int64_t vecRefs[] = {!pTriangle ? 0 : triangle(pTriangle), !pLinked ? 0 : triangle(pLinked),
                                        !pExposure ? 0 : exposure(pExposure), !pPremiums ? 0 : premiums(pPremiums)};
        m_sets.beginEntry();
        const standin::ModelObject* pObject = modelObject(pSet);
        if (const unsigned nMember = memberNumber(pObject, m_group))
            m_sets.addInt(nMember);
        else
            m_sets.addNull();
        const std::wstring strName = pObject ? pObject->GetName() : std::wstring();
        if (strName.empty())
            m_sets.addNull();
        else
            m_sets.addText(utf8(strName));
        for (const std::int64_t nRef : vecRefs) {
            if (nRef)
                m_sets.addInt(nRef);
            else
                m_sets.addNull();
        }
    }

    //! The list of the modelling sets given to modellingSet.
    std::string sets() const { return m_sets.text(); }

private:
    std::int64_t known(const void* p) const {
        for (const auto& entry : m_vecRowIDs)
            if (entry.first == p)
                return entry.second;
        return 0;
    }

    //! The columns every member table starts with: id, group, member number, name.
    std::int64_t member(int nTable, const standin::ModelObject* pObject, const void* pHandle) {
        const std::int64_t nRow = m_encoder.nextID(m_db, nTable);
        m_vecRowIDs.emplace_back(pHandle, nRow);
        m_rows.addInt(nTable, nRow);
        m_rows.addInt(nTable, m_group.GetID());
        if (const unsigned nMember = memberNumber(pObject, m_group))
            m_rows.addInt(nTable, nMember);
        else
            m_rows.addNull(nTable);
        const std::wstring strName = pObject ? pObject->GetName() : std::wstring();
        if (strName.empty())
            m_rows.addNull(nTable);
        else
            m_rows.addText(nTable, utf8(strName));
        return nRow;
    }

    //! The triangle's record of filled cells: NULL when every cell is filled.
    void filled(const standin::ModelObject* pObject, std::size_t nCells) {
        static const std::vector<unsigned char> s_vecEveryCell;
        const auto* pOwn = dynamic_cast<const standin::DataTriangle*>(pObject);
        const std::vector<unsigned char>& vecBits = pOwn ? pOwn->GetFilled().Bits() : s_vecEveryCell;
        if (vecBits.empty() || everyCellFilled(vecBits, nCells)) {
            m_rows.addNull(kTriangles);
            return;
        }
        if (vecBits.size() != (nCells + 7) / 8)
            throw std::runtime_error("the record of filled cells of the triangle " + utf8(pObject->GetName()) +
                                     " of the group " + utf8(m_group.GetName()) + " holds " +
                                     std::to_string(vecBits.size()) + " bytes for " + std::to_string(nCells) +
                                     " cells");
        m_rows.addBlob(kTriangles, vecBits.data(), vecBits.size());
    }

    static bool everyCellFilled(const std::vector<unsigned char>& vecBits, std::size_t nCells) {
        if (vecBits.size() != (nCells + 7) / 8)
            return false;
        for (std::size_t k = 0; k < nCells / 8; ++k)
            if (vecBits[k] != 0xFF)
                return false;
        const unsigned nMask = (1u << (nCells % 8)) - 1;
        return nCells % 8 == 0 || (vecBits.back() & nMask) == nMask;
    }

    void values(int nTable, const std::vector<double>& vecValues) {
        m_vecBuffer.clear();
        appendValues(vecValues, m_vecBuffer);
        m_rows.addBlob(nTable, m_vecBuffer.data(), m_vecBuffer.size());
    }

    RowEncoder& m_encoder;
    Database& m_db;
    const standin::Group& m_group;
    RowSet& m_rows;
    std::vector<unsigned char>& m_vecBuffer;
    std::vector<std::pair<const void*, std::int64_t>>& m_vecRowIDs;
    ListWriter m_sets;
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

void RowEncoder::encodeGroup(Database& db, const standin::Group& group, WriteJob& job) {
    const unsigned nID = group.GetID();
    const zkfoundation::DimensionSetSmPtr& pDims = group.GetDimensions();
    if (nID == 0 || !pDims)
        throw std::runtime_error("the group " + utf8(group.GetName()) + " has no id or no dimensions");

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

    // Step 2: the members, table by table; then the modelling sets.
    GroupEncoder members(*this, db, group, job.rows, m_vecBuffer, m_vecRowIDs);
    for (const zkdata::DataTriangleSmPtr& pTriangle : group.Triangles())
        members.triangle(pTriangle);
    for (const zkdata::PremiumsObjectSmPtr& pPremiums : group.PremiumsList())
        members.premiums(pPremiums);
    for (const zkdata::ExposureObjectSmPtr& pExposure : group.Exposures())
        members.exposure(pExposure);
    for (const zkdata::ModellingSetSmPtr& pSet : group.ModellingSets())
        members.modellingSet(pSet);
    job.strList = members.sets();
}

void RowEncoder::encodeVariables(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars,
                                 WriteJob& job) {
    job.kind = WriteJob::Variables;
    job.nID = nGroupID;
    ListWriter list;
    for (const zkfoundation::TGVariable& var : vecVars) {
        list.beginEntry();
        list.addText(utf8(var.GetName()));
        // null keeps a variable without values apart from one with a single empty value.
        if (var.GetValues().empty())
            list.addNull();
        else
            list.addText(utf8(var.GetText()));
    }
    job.strList = list.text();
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

void RowWriter::storeVariables(Database& db, WriteJob& job) {
    db.cached("INSERT OR REPLACE INTO variables (group_id, list) VALUES (?, ?)")
        .bind(1, job.nID)
        .bind(2, job.strList)
        .run();
}

} // namespace docstore
