// The formats of `tgimport export`: the files each writes, its writer and
// its limits. The --format option, the help, the check for an earlier export
// in the target folder and the completion read this table.
#pragma once

#include "tgimport/Export.h"

#include <string>
#include <vector>

namespace tgimport {

//! One format of export.
struct ExportFormat {
    std::string strName;               //!< its --format value: "csv"
    std::vector<std::string> vecFiles; //!< the files it writes into the folder
    //! Writes the groups into the folder \p strDir. \warning throws ExportError, docstore::StoreError.
    ExportCounts (*fnWrite)(docstore::DocumentStore& store, const std::string& strDir,
                            const std::vector<GroupRecord>& vecGroups) = nullptr;
    //! Refuses an export of \p nGroups groups that is too large unless
    //! \p bForce (throws ExportError); null: any size.
    void (*fnCheckSize)(std::size_t nGroups, bool bForce) = nullptr;
    //! It writes one text file, which `--out -` sends to the standard output.
    bool bStreams = false;
};

//! Every format; the first is the default.
const std::vector<ExportFormat>& exportFormats();

//! The format named \p strName; the default one when there is none of that name.
const ExportFormat& exportFormat(const std::string& strName);

//! The names of exportFormats(), in order.
std::vector<std::string> exportFormatNames();

//! The files of an earlier export (of any format) in the folder \p strDir.
std::vector<std::string> earlierExportFiles(const std::string& strDir);

//! Refuses the folder \p strDir when it holds files of an earlier export,
//! unless \p bForce: the export then replaces those files (and only those),
//! so that the folder holds one export.
//! \warning throws ExportError.
void checkExportFolder(const std::string& strDir, bool bForce);

} // namespace tgimport
