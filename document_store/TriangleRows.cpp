// Plain rows of named triangles and premiums, read from the document's rows.
#include "document_store/TriangleRows.h"

#include "document_store/CellCodec.h"
#include "document_store/Reading.h"

#include <limits>

namespace docstore {

namespace {

//! The shape in columns \p nFirst to \p nFirst + 4 of \p stmt (first year,
//! sampling period, last origin, last development, last calendar); null when NULL.
zkfoundation::DimensionSetSmPtr shapeOf(const Statement& stmt, int nFirst) {
    if (stmt.isNull(nFirst))
        return zkfoundation::DimensionSetSmPtr();
    return zkfoundation::DimensionFactory::CreateDimensionSet(0, stmt.getInt(nFirst + 2), stmt.getInt(nFirst + 3),
                                                              stmt.getInt(nFirst + 4), stmt.getInt(nFirst + 1),
                                                              stmt.getInt(nFirst), 0);
}

} // namespace

std::vector<TriangleRows> readTriangleRows(Database& db, const std::vector<unsigned>& vecGroupIDs,
                                           const std::vector<std::string>& vecNames) {
    std::vector<TriangleRows> vecOut;
    {
        Statement& stmt = db.cached(
            "SELECT t.incremental, t.cells, t.filled, t.first_year, t.sampling_period, t.last_origin, "
            "t.last_development, t.last_calendar, g.first_year, g.sampling_period, g.last_origin, g.last_development, "
            "g.last_calendar FROM triangles t JOIN groups g ON g.id = t.group_id "
            "WHERE t.group_id = ? AND t.name = ? AND t.member IS NOT NULL");
        for (unsigned nID : vecGroupIDs)
            for (const std::string& strName : vecNames) {
                stmt.bind(1, nID);
                stmt.bind(2, strName);
                if (!stmt.step()) {
                    stmt.reset();
                    continue;
                }
                const zkfoundation::DimensionSetSmPtr pOwn = shapeOf(stmt, 3);
                const zkfoundation::DimensionSetSmPtr pShape = !!pOwn ? pOwn : shapeOf(stmt, 8);
                zkdata::DoubleTriangle data(*pShape);
                if (!unpackCells(stmt.getBlob(1), data))
                    throw Damage("cells that do not fit the shape of the triangle " + strName + " of the group of ID " +
                                 std::to_string(nID));
                const standin::FilledCells filled = stmt.isNull(2) ? standin::FilledCells()
                                                                   : standin::FilledCells::FromBits(stmt.getBlob(2));
                TriangleRows rows;
                rows.nGroupID = nID;
                rows.strName = strName;
                rows.bIncremental = stmt.getInt(0) != 0;
                rows.nFirstYear = pShape->GetFirstYear();
                rows.nDevelopments = pShape->GetLastDevelopment() + 1;
                rows.vecRows.resize(static_cast<std::size_t>(data.GetOriginCount()));
                std::size_t nCell = 0;
                for (int i = 0; i < data.GetOriginCount(); ++i) {
                    const auto& row = data.Row(i);
                    std::vector<double>& vecRow = rows.vecRows[static_cast<std::size_t>(i)];
                    for (long j = row.lowerBound(); j < row.upperEnd(); ++j, ++nCell)
                        if (row.lowerBound() == 0)
                            vecRow.push_back(filled.IsFilled(nCell) ? row[j].GetValue()
                                                                    : std::numeric_limits<double>::quiet_NaN());
                }
                stmt.reset();
                vecOut.push_back(std::move(rows));
            }
    }
    return vecOut;
}

std::map<unsigned, std::vector<double>> readPremiumValues(Database& db, const std::vector<unsigned>& vecGroupIDs,
                                                          const std::string& strName) {
    std::map<unsigned, std::vector<double>> mapOut;
    {
        Statement& stmt = db.cached(
            "SELECT vals FROM premiums WHERE group_id = ? AND name = ? AND member IS NOT NULL");
        for (unsigned nID : vecGroupIDs) {
            stmt.bind(1, nID);
            stmt.bind(2, strName);
            if (stmt.step())
                mapOut[nID] = unpackValues(stmt.getBlob(0));
            stmt.reset();
        }
    }
    return mapOut;
}

} // namespace docstore
