// The peer figures of an export: screen.csv and lookback.csv beside the CSV
// files, the rows of the exported groups in the screen and the look back of
// their line (every company of the line is a peer, exported or not).
#pragma once

#include "tgimport/Export.h"

#include <string>
#include <vector>

namespace tgimport {

//! The files exportPeerFigures writes.
extern const char* const kPeerCsvFiles[2];

//! Writes screen.csv (the columns of `screen --format csv` after line and
//! shape) and lookback.csv (those of `lookback --line --format csv`, for the
//! chain ladder, Bornhuetter-Ferguson and Cape Cod with the default years
//! back) for the groups of \p vecGroups that belong to a line, into \p strDir.
//! \warning throws ExportError, docstore::StoreError.
void exportPeerFigures(docstore::DocumentStore& store, const std::string& strDir,
                       const std::vector<GroupRecord>& vecGroups);

} // namespace tgimport
