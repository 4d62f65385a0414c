// The development figures of an export: link_ratios.csv and ultimates.csv
// beside the CSV files, and the same under each loss triangle of the JSON.
#pragma once

#include "tgimport/OutFile.h"

#include "standin_host/StandIn.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace tgimport {

//! The files DevelopmentCsv writes beside those of kCsvFiles.
extern const char* const kDevelopmentCsvFiles[2];

//! The development files of a CSV export, written one group at a time.
class DevelopmentCsv {
public:
    //! Creates link_ratios.csv and ultimates.csv in \p dir with their headers.
    //! \warning throws ExportError.
    explicit DevelopmentCsv(const boost::filesystem::path& dir);
    //! The rows of every cumulative loss triangle of \p group.
    void writeGroup(standin::Group& group);
    //! \warning throws ExportError when a file cannot be completed.
    void close();

private:
    OutFile m_linkRatios;
    OutFile m_ultimates;
};

//! The development figures of \p triangle as further members of its JSON
//! object (",\n ... \"link_ratios\": [...], \"ultimates\": [...]"); empty
//! unless it is one of the group's cumulative loss triangles.
std::string developmentJson(standin::Group& group, zkdata::DataTriangleProt& triangle);

} // namespace tgimport
