// `tgimport export`: the document, or the groups the filters select, written into a folder.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/ExportFormats.h"
#include "tgimport/Staging.h"
#include "tgimport/commands/FilterOptions.h"

#include <cstdio>

namespace tgimport {

namespace {

int runExport(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const GroupFilter filter = groupFilter(args);
    const ExportFormat& format = exportFormat(args.value("--format"));
    const std::string strOut = args.value("--out");
    const bool bForce = args.flag("--force");
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecGroups = selectGroups(store, filter, nTotal);
    if (vecGroups.empty() && !filter.empty()) {
        printError("no group of the document " + args.document() + " fits the filters (see 'tgimport groups')");
        return kExitFailed;
    }
    if (format.fnCheckSize)
        format.fnCheckSize(vecGroups.size(), bForce);
    checkExportFolder(strOut, bForce);
    StagingFolder staging(strOut);
    const ExportCounts counts = format.fnWrite(store, staging.path(), vecGroups);
    // The earlier export's files go (checkExportFolder let them only with --force).
    staging.commit(earlierExportFiles(strOut));
    std::printf("Exported %zu group%s (%zu triangles, %zu cells) to %s\n", counts.nGroups,
                counts.nGroups == 1 ? "" : "s", counts.nTriangles, counts.nCells, strOut.c_str());
    return 0;
}

void checkExport(const Arguments& args) {
    if (args.value("--out").empty())
        throw UsageError("export", "export needs --out DIR");
}

} // namespace

Command exportCommand() {
    const std::vector<std::string> vecFormats = exportFormatNames();
    std::string strFormats;
    for (const std::string& strFormat : vecFormats)
        strFormats += (strFormats.empty() ? "" : "|") + strFormat;
    std::vector<std::string> vecChoiceHelp = vecFormats;
    vecChoiceHelp.front() += " (the default)";

    Command command;
    command.strName = "export";
    command.strSynopsis = "export --out DIR";
    command.strSummary = "write the document as CSV, JSON or an xlsx workbook";
    command.strUsage = "Usage: tgimport export --out DIR [--format " + strFormats +
                       "] [--force]\n"
                       "                       [--company NUMBER]... [--name TEXT] [--line CODE] [--shape SHAPE]\n"
                       "                       [--db FILE]\n";
    command.strAbout = "Writes the document, or the groups the filters select, into the folder DIR\n"
                       "(created when missing).\n"
                       "csv (the default): triangles.csv, variables.csv, premiums.csv,\n"
                       "exposures.csv, modelling_sets.csv, and the development figures of the\n"
                       "cumulative loss triangles in link_ratios.csv and ultimates.csv, and their\n"
                       "reserves by every method (chain ladder, Mack's standard errors,\n"
                       "Bornhuetter-Ferguson, Cape Cod, Benktander) in reserves.csv; json:\n"
                       "document.json with the same content; xlsx: triangles.xlsx, a sheet per group\n"
                       "and a sheet of variables (at most " +
                       std::to_string(kXlsxMaxGroups) +
                       " groups without --force). Development is the\n"
                       "age in years, 1 for the accident year itself.\n";
    Option format = valueOption("--format", "FORMAT", choiceList(vecChoiceHelp), ValueCompletion::Choices);
    format.vecChoices = vecFormats;
    format.strDefault = vecFormats.front();
    command.vecOptions = {documentOption(), valueOption("--out", "DIR", "", ValueCompletion::Folder), format,
                          flagOption("--force", "replace the files of an earlier export in DIR; write an\n"
                                                "xlsx workbook of more groups")};
    for (const Option& option : filterOptions())
        command.vecOptions.push_back(option);
    command.fnCheck = checkExport;
    command.fnRun = runExport;
    return command;
}

} // namespace tgimport
