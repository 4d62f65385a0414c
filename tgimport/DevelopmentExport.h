// The development figures of an export: link_ratios.csv, ultimates.csv and
// reserves.csv beside the CSV files, and the same under each loss triangle of
// the JSON.
#pragma once

#include "tgimport/OutFile.h"
#include "tgimport/Reserves.h"

#include "standin_host/StandIn.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace tgimport {

//! The files DevelopmentCsv writes beside those of kCsvFiles.
extern const char* const kDevelopmentCsvFiles[3];

//! The development files of a CSV export, written one group at a time.
class DevelopmentCsv {
public:
    //! Creates link_ratios.csv, ultimates.csv and reserves.csv in \p dir with
    //! their headers; the reserves take the industry's figures from \p industry.
    //! \warning throws ExportError.
    DevelopmentCsv(const boost::filesystem::path& dir, IndustrySides& industry);
    //! The rows of every cumulative loss triangle of \p group (id \p nID).
    void writeGroup(standin::Group& group, unsigned nID);
    //! \warning throws ExportError when a file cannot be completed.
    void close();

private:
    OutFile m_linkRatios;
    OutFile m_ultimates;
    OutFile m_reserves;
    IndustrySides& m_industry;
};

//! The development figures of \p triangle of \p group (id \p nID) as further
//! members of its JSON object (",\n ... \"link_ratios\": [...], \"ultimates\":
//! [...], \"reserves\": [...]"); empty unless it is one of the group's
//! cumulative loss triangles.
std::string developmentJson(standin::Group& group, unsigned nID, zkdata::DataTriangleProt& triangle,
                            IndustrySides& industry);

} // namespace tgimport
