// The table of export formats.
#include "tgimport/ExportFormats.h"

#include "tgimport/DevelopmentExport.h"
#include "tgimport/PeerExport.h"

#include <boost/filesystem.hpp>

#include <exception>
#include <iterator>
#include <thread>

namespace tgimport {

// Builds one table of formats, once on first use, and answers lookups by name, the list of names
// and the search for earlier output from it. Callers get references into that static table, so
// these stay valid for the rest of the run. A row's file list also drives checkExportFolder, so a
// file a writer creates but its row omits would go unnoticed there.
const std::vector<ExportFormat>& exportFormats() {
    static const std::vector<ExportFormat> vec = [] {
        std::vector<std::string> vecCsv(std::begin(kCsvFiles), std::end(kCsvFiles));
        vecCsv.insert(vecCsv.end(), std::begin(kDevelopmentCsvFiles), std::end(kDevelopmentCsvFiles));
        vecCsv.insert(vecCsv.end(), std::begin(kPeerCsvFiles), std::end(kPeerCsvFiles));
        // The CSV files of the groups and, on a thread of its own, each group against its line's peers.
        auto csvWithPeers = [](docstore::DocumentStore& store, const std::string& strDir,
                               const std::vector<GroupRecord>& vecGroups) {
            std::exception_ptr pPeerFailure;
            std::thread peers([&] {
                try {
                    // The peers thread opens its own store because exportCsv is using the caller's
                    // at the same time.
                    docstore::DocumentStore own(store.path(), docstore::kReadOnly);
                    const docstore::ReadSnapshot snapshot(own);
                    exportPeerFigures(own, strDir, vecGroups);
                } catch (...) {
                    // An exception leaving a thread's function would end the process, so it is
                    // kept and rethrown after the join.
                    pPeerFailure = std::current_exception();
                }
            });
            ExportCounts counts;
            try {
                counts = exportCsv(store, strDir, vecGroups);
            } catch (...) {
                // Destroying a joinable thread calls std::terminate, so the join comes before the
                // rethrow; a peer failure is then dropped in favour of this one.
                peers.join();
                throw;
            }
            peers.join();
            if (pPeerFailure)
                std::rethrow_exception(pPeerFailure);
            return counts;
        };
        // csvWithPeers captures nothing, which lets it convert to the plain function pointer
        // fnWrite.
        return std::vector<ExportFormat>{
            {"csv", vecCsv, csvWithPeers, nullptr, false},
            {"json", {kJsonFile}, exportJson, nullptr, true},
            {"xlsx", {kXlsxFile}, exportXlsx, checkWorkbookSize, false},
        };
    }();
    return vec;
}

const ExportFormat& exportFormat(const std::string& strName) {
    for (const ExportFormat& format : exportFormats())
        if (format.strName == strName)
            return format;
    // The fallback is whichever row stands first, now csv.
    return exportFormats().front();
}

std::vector<std::string> exportFormatNames() {
    std::vector<std::string> vec;
    for (const ExportFormat& format : exportFormats())
        vec.push_back(format.strName);
    return vec;
}

std::vector<std::string> earlierExportFiles(const std::string& strDir) {
    std::vector<std::string> vecFound;
    boost::system::error_code ec;
    // symlink_status does not follow links, so a dangling link under one of these names counts as
    // found.
    for (const ExportFormat& format : exportFormats())
        for (const std::string& strFile : format.vecFiles)
            if (boost::filesystem::exists(
                    boost::filesystem::symlink_status(boost::filesystem::path(strDir) / strFile, ec)))
                vecFound.push_back(strFile);
    return vecFound;
}

void checkExportFolder(const std::string& strDir, bool bForce) {
    const std::vector<std::string> vecFound = earlierExportFiles(strDir);
    if (bForce || vecFound.empty())
        return;
    std::string strFound;
    for (const std::string& strFile : vecFound)
        strFound += (strFound.empty() ? "" : ", ") + strFile;
    throw ExportError("the folder " + strDir + " holds an earlier export (" + strFound + "); add --force to replace it");
}

} // namespace tgimport
