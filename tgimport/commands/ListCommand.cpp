// `tgimport list`: the groups an import of a file set would make, with their data files.
#include "tgimport/CommandTable.h"
#include "tgimport/FileSetDiagnosis.h"
#include "tgimport/InputPaths.h"
#include "tgimport/LocaleCheck.h"
#include "tgimport/commands/FileSetRun.h"

#include <algorithm>
#include <cstdio>

namespace tgimport {

namespace {

// Shows what an import of the given paths would make, without opening a document. The importer
// checks the files and gives the set of groups, which is printed as a two-column table followed by
// a line of counts. A message from the check, or data files that yield no group, ends the run with
// kExitFailed before any table is printed. The padding helper never cuts: text wider than its
// column comes back whole.
std::string padded(const std::string& str, std::size_t nWidth) {
    return str.size() >= nWidth ? str : str + std::string(nWidth - str.size(), ' ');
}

int runList(const Arguments& args) {
    // The plug-in makes the user's locale when it is loaded.
    ensureUsableLocale();
    LoadedImporter loaded(args);
    // A reference into loaded, which therefore has to live until the end of the run.
    zkdata::TGImporter& importer = loaded.importer();
    const std::vector<std::string> vecFiles = inputFiles(args.positional(), importer);
    std::string strMessage;
    const zkdata::TGImporter::TGDescriptorSet& setGroups = checkFiles(importer, vecFiles, strMessage);
    // The message is looked at before the set, so a set that comes with an error is never listed.
    if (!strMessage.empty()) {
        printError(strMessage);
        return kExitFailed;
    }
    const std::vector<std::string> vecDataFiles = dataFilesOf(vecFiles, userLocale());
    // Only a set that has data files but no groups fails here. With neither, the run goes on,
    // skips the table and reports "0 groups in 0 data files" with status 0.
    if (setGroups.empty() && !vecDataFiles.empty()) {
        for (const std::string& strLine : noGroupMessages(vecDataFiles))
            printError(strLine);
        return kExitFailed;
    }
    // The length of the heading "Group", so the column is never narrower than its title. Names of
    // 3 and 12 bytes give a width of 12, and the data files start two blanks after it.
    std::size_t nWidth = 5;
    for (const auto& group : setGroups)
        nWidth = std::max(nWidth, group.strName.size());
    if (!setGroups.empty()) {
        std::string strTable = padded("Group", nWidth) + "  Data file\n";
        for (const auto& group : setGroups)
            strTable += padded(group.strName, nWidth) + "  " + group.strFile + "\n";
        writeText(strTable);
        std::printf("\n");
    }
    std::printf("%zu group%s in %zu data file%s\n%s", setGroups.size(), setGroups.size() == 1 ? "" : "s",
                vecDataFiles.size(), vecDataFiles.size() == 1 ? "" : "s",
                statementYearLine(args, vecDataFiles).c_str());
    return 0;
}

} // namespace

Command listCommand() {
    Command command;
    command.strName = "list";
    command.strSynopsis = "list PATH...";
    command.strSummary = "the groups a file set holds";
    command.strUsage = "Usage: tgimport list PATH... [--statement-year YEAR] [--plugin FILE]\n";
    command.strAbout = "Checks a Schedule P file set and lists every triangle group an import of it\n"
                       "would make, with the data file it comes from. Reads nothing into a document.\n"
                       "\n"
                       "A PATH is a CSV file or a folder; a folder stands for every .csv file in it,\n"
                       "in name order. The set needs its company directory \"General Info.csv\" in the\n"
                       "folder of the first file.\n";
    command.vecOptions = {statementYearOption(), pluginOption()};
    command.nMinArgs = 1;
    // No upper limit: any number of files and folders makes up one file set.
    command.nMaxArgs = SIZE_MAX;
    command.strTooFew = "list needs at least one file or folder";
    command.arguments = ValueCompletion::File;
    command.fnRun = runList;
    return command;
}

} // namespace tgimport
