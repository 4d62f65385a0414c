// Named triangles and premiums of many groups read as plain rows, straight
// from the document's rows, without building the groups: what the figures of
// a whole line of business read (tgimport screen and lookback).
#pragma once

#include "document_store/Sqlite.h"

#include <map>
#include <string>
#include <vector>

namespace docstore {

//! One member triangle of a group as rows of numbers.
struct TriangleRows {
    unsigned nGroupID = 0;
    std::string strName;       //!< UTF-8
    bool bIncremental = false;
    int nFirstYear = 0;        //!< the accident year of row 0 (the triangle's shape, else its group's)
    int nDevelopments = 0;
    //! Row i from development 1 to its last cell in the shape; NaN where no
    //! row of the data filled the cell (the triangle's record of filled cells).
    //! A row that does not begin at development 1 is empty.
    std::vector<std::vector<double>> vecRows;
};

// Each of these throws Damage (Reading.h) and SqliteError; DocumentStore's
// triangleRows and premiumValues call them as StoreError.

//! The member triangles named in \p vecNames (UTF-8) of the groups \p vecGroupIDs,
//! group by group in that order, each group's in the order of \p vecNames; a
//! group without one of them has no entry for it.
std::vector<TriangleRows> readTriangleRows(Database& db, const std::vector<unsigned>& vecGroupIDs,
                                           const std::vector<std::string>& vecNames);

//! The values of the member premiums named \p strName of the groups
//! \p vecGroupIDs, by group; a group without them has no entry.
std::map<unsigned, std::vector<double>> readPremiumValues(Database& db, const std::vector<unsigned>& vecGroupIDs,
                                                          const std::string& strName);

} // namespace docstore
