// The development figures of an export: link_ratios.csv, ultimates.csv and
// reserves.csv beside the CSV files, and the same under each loss triangle of
// the JSON.
#pragma once

#include "document_store/GroupView.h"
#include "tgimport/Reserves.h"

#include <string>

namespace tgimport {

//! The files of appendDevelopmentCsv, beside those of kCsvFiles.
extern const char* const kDevelopmentCsvFiles[3];

//! The header lines of the files of kDevelopmentCsvFiles, in that order.
extern const char* const kDevelopmentCsvHeaders[3];

//! Appends the rows of every cumulative loss triangle of \p group to the
//! texts of link_ratios.csv, ultimates.csv and reserves.csv (\p strTexts, in
//! the order of kDevelopmentCsvFiles); the reserves take the industry's
//! figures from \p industry.
void appendDevelopmentCsv(const docstore::GroupView& group, IndustrySides& industry, std::string* strTexts);

//! The development figures of \p triangle of \p group as further members of
//! its JSON object (",\n ... \"link_ratios\": [...], \"ultimates\": [...],
//! \"reserves\": [...]"); empty unless it is one of the group's cumulative
//! loss triangles.
std::string developmentJson(const docstore::GroupView& group, const docstore::TriangleView& triangle,
                            IndustrySides& industry);

} // namespace tgimport
