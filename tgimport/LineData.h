// The triangles of every group of one line of business and shape, read from
// the document for the figures that set the companies of a line against each
// other (screen, look back).
#pragma once

#include "development/LineScreen.h"
#include "document_store/DocumentStore.h"
#include "tgimport/GroupList.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! A line or group that cannot be screened or looked back on; the text says why.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! One group of the line with what the figures read of it.
struct LineGroup {
    unsigned nID = 0;
    std::string strGroup;          //!< the group's name (UTF-8)
    std::string strCompanyNumber;
    std::string strCompanyName;
    int nFirstYear = 0;            //!< the accident year of row 0
    //! The triangle screened, paid ("PL(C)"), "Reserves Held" and the earned
    //! premiums "EP"; a member the group lacks gives empty rows.
    development::ScreenCompany data;
    bool bHasTriangle = false;     //!< the group has the triangle screened
};

//! The groups of one line and shape.
struct LineData {
    std::string strLineCode;   //!< WC
    std::string strLine;       //!< its description
    std::string strShape;      //!< 10x10
    std::string strTriangle;   //!< the triangle screened: "PL(C)"
    int nDevelopments = 0;
    std::vector<LineGroup> vecCompanies;      //!< in the order of their IDs
    std::optional<LineGroup> industry;        //!< the aggregate "99200"
};

//! The groups of the line \p strLine (its code, any case) and shape \p strShape
//! of \p store, with their triangle \p strTriangle (a cumulative loss triangle).
//! \warning throws LineError (no such line or shape in the document, listing
//! the document's lines), docstore::StoreError.
LineData readLine(docstore::DocumentStore& store, const std::string& strLine, const std::string& strShape,
                  const std::string& strTriangle);

//! readLine with \p vecRecords, every group of the document (or of the lines
//! asked for) as selectGroups lists them, read once for many lines. With
//! \p pFull the groups of other IDs are read as peers alone: their triangle
//! screened and premiums, no paid or held rows (ScreenCompany::bPeerOnly).
LineData readLine(docstore::DocumentStore& store, const std::vector<GroupRecord>& vecRecords,
                  const std::string& strLine, const std::string& strShape, const std::string& strTriangle,
                  const std::set<unsigned>* pFull = nullptr);

//! The group of ID \p nID alone, as readLine reads it, in a LineData of its
//! line and shape with the aggregate of both when the document has one.
//! \warning throws LineError (the group lacks the triangle), docstore::StoreError.
LineData readGroupLine(docstore::DocumentStore& store, unsigned nID, const std::string& strTriangle);

//! The chain-ladder loss ratio of the aggregate \p industry (its ultimates with
//! its own volume-weighted factors over its earned premiums): the expected loss
//! ratio that Bornhuetter-Ferguson takes for the companies of the line.
std::optional<double> industryLossRatio(const LineGroup& industry, int nDevelopments);

} // namespace tgimport
