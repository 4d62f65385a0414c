// `tgimport export`: the document, or the groups the filters select, written into a folder.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/ExportFormats.h"
#include "tgimport/Staging.h"
#include "tgimport/commands/FilterOptions.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace tgimport {

namespace {

//! A folder of its own in the temporary folder ($TMPDIR, else /tmp), removed with all it holds.
class ScratchFolder {
public:
    // mkdtemp replaces the six X in place and makes the folder, so it needs a writable buffer: the
    // string's own characters, which are contiguous and end in a null. When it fails the
    // constructor throws, the destructor does not run, and there is no folder to remove.
    ScratchFolder() {
        // A TMPDIR that is set but empty counts as not set; without that test the folder would be
        // made directly under the root.
        const char* szTemp = std::getenv("TMPDIR");
        std::string strTemplate = std::string(szTemp && *szTemp ? szTemp : "/tmp") + "/tgimport-export-XXXXXX";
        // The message names the parent folder: "/tmp/tgimport-export-XXXXXX" cut at its last slash
        // gives "/tmp".
        if (!::mkdtemp(&strTemplate[0]))
            throw ExportError("cannot make a folder in " + strTemplate.substr(0, strTemplate.rfind('/')) + ": " +
                              std::strerror(errno));
        m_strPath = strTemplate;
    }
    // The overload with an error code is used because a destructor must not throw, least of all
    // while an ExportError is unwinding the stack. A folder that cannot be removed is passed over
    // silently.
    ~ScratchFolder() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_strPath, ec);
    }
    // A copy would share the path, and the first of the two to be destroyed would remove the
    // folder under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return m_strPath; }

private:
    std::string m_strPath;
};

//! The file \p strPath copied to the standard output. A reader that goes
//! away (| head) is a failed write, not a SIGPIPE that would leave the
//! scratch folder behind. \warning throws ExportError.
void copyToStandardOutput(const std::string& strPath) {
    // The signal stays ignored for the rest of the process. A write to a closed pipe then returns
    // an error, which the loop below turns into an ExportError, and unwinding removes the scratch
    // folder.
    std::signal(SIGPIPE, SIG_IGN);
    std::FILE* pIn = std::fopen(strPath.c_str(), "rb");
    if (!pIn)
        throw ExportError("cannot read " + strPath + ": " + std::strerror(errno));
    std::vector<char> vecBuffer(1 << 16);
    std::size_t nRead = 0;
    bool bWritten = true;
    // The loop ends on a short write or when fread returns 0. The latter means the end of the file
    // or a read error, which only ferror can tell apart.
    while (bWritten && (nRead = std::fread(vecBuffer.data(), 1, vecBuffer.size(), pIn)) > 0)
        bWritten = std::fwrite(vecBuffer.data(), 1, nRead, stdout) == nRead;
    // Asked before fclose, since the stream may not be used afterwards.
    const bool bReadFailed = std::ferror(pIn) != 0;
    std::fclose(pIn);
    // Standard output is buffered, so a full disk or a closed pipe may show itself only at the
    // flush. A failed write is reported ahead of a failed read.
    if (!bWritten || std::fflush(stdout) != 0)
        throw ExportError(std::string("cannot write to the standard output: ") + std::strerror(errno));
    if (bReadFailed)
        throw ExportError("cannot read " + strPath);
}

//! The formats that --out - takes, "json" or "a or b".
std::string streamingFormats() {
    std::vector<std::string> vec;
    for (const ExportFormat& format : exportFormats())
        if (format.bStreams)
            vec.push_back(format.strName);
    return choiceList(vec);
}

// Selects the groups, then lets the chosen format write them into a folder that is not the final
// place: a scratch folder for "-", a staging folder otherwise. Refusals over the filters and the
// size come before either folder is made.
int runExport(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    // The snapshot is held to the end of the function, so it spans both the selection of the
    // groups and the writing of them.
    const docstore::ReadSnapshot snapshot(store);
    const GroupFilter filter = groupFilter(args);
    const ExportFormat& format = exportFormat(args.value("--format"));
    const std::string strOut = args.value("--out");
    const bool bForce = args.flag("--force");
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecGroups = selectGroups(store, filter, nTotal);
    // An empty result is an error only when filters were given. A document without groups,
    // exported without filters, goes on and is written with none.
    if (vecGroups.empty() && !filter.empty()) {
        printError("no group of the document " + args.document() + " fits the filters (see 'tgimport groups')");
        return kExitFailed;
    }
    // The size check is optional for a format. It gets the number of selected groups, not that of
    // the whole document, so filters can bring an export under a limit.
    if (format.fnCheckSize)
        format.fnCheckSize(vecGroups.size(), bForce);
    if (strOut == "-") {
        // The one file written in a folder of its own, then to the standard output; the account to the error.
        const ScratchFolder scratch;
        const ExportCounts counts = format.fnWrite(store, scratch.path(), vecGroups);
        // Only the first of the format's files is copied, which suits the formats with bStreams
        // that checkExport lets through. The copy must happen inside this block, because scratch
        // removes the folder when the block ends.
        copyToStandardOutput(scratch.path() + "/" + format.vecFiles.front());
        // The count goes to the standard error because the standard output carries the exported
        // file, and a line of text after it would spoil it for the reader.
        std::fprintf(stderr, "Exported %zu group%s (%zu triangles, %zu cells) to the standard output\n",
                     counts.nGroups, counts.nGroups == 1 ? "" : "s", counts.nTriangles, counts.nCells);
        return 0;
    }
    // The target is checked before staging begins. The format writes to staging.path(), and commit
    // is reached only when fnWrite has returned, so an exception while writing skips the commit.
    checkExportFolder(strOut, bForce);
    StagingFolder staging(strOut);
    const ExportCounts counts = format.fnWrite(store, staging.path(), vecGroups);
    // The earlier export's files go (checkExportFolder let them only with --force).
    staging.commit(earlierExportFiles(strOut));
    std::printf("Exported %zu group%s (%zu triangles, %zu cells) to %s\n", counts.nGroups,
                counts.nGroups == 1 ? "" : "s", counts.nTriangles, counts.nCells, strOut.c_str());
    return 0;
}

// Tests what no single option can see: that --out is there, and that "-" goes together with a
// format that streams.
void checkExport(const Arguments& args) {
    if (args.value("--out").empty())
        throw UsageError("export", "export needs --out DIR");
    const ExportFormat& format = exportFormat(args.value("--format"));
    // The message gives the reason by the format's number of files: more than one prints "writes N
    // files", exactly one speaks of a workbook. A new one-file format that does not stream would
    // need wording of its own.
    if (args.value("--out") == "-" && !format.bStreams)
        throw UsageError("export", "--out - (the standard output) takes --format " + streamingFormats() + "; " +
                                       format.strName +
                                       (format.vecFiles.size() > 1
                                            ? " writes " + std::to_string(format.vecFiles.size()) + " files"
                                            : " writes a workbook, which is no text for a pipe") +
                                       ": give a folder");
}

} // namespace

Command exportCommand() {
    // The names from exportFormatNames feed the usage line, the accepted choices and the default
    // alike. The first is the default, so the list must not be empty.
    const std::vector<std::string> vecFormats = exportFormatNames();
    std::string strFormats;
    // The bar goes in front of each name but the first: a and b give "a|b".
    for (const std::string& strFormat : vecFormats)
        strFormats += (strFormats.empty() ? "" : "|") + strFormat;
    // A copy, so that " (the default)" appears in the help only and does not become part of an
    // accepted value.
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
                       "(created when missing); with --out - and --format json, document.json to\n"
                       "the standard output (the other formats write several files or a workbook).\n"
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
    // checkExport and runExport both look up the format without testing for an empty value, so
    // they rely on this default when --format is not given.
    format.strDefault = vecFormats.front();
    command.vecOptions = {documentOption(), valueOption("--out", "DIR", "the folder; - for the standard output (json)", ValueCompletion::Folder), format,
                          flagOption("--force", "replace the files of an earlier export in DIR; write an\n"
                                                "xlsx workbook of more groups")};
    // The filter options come from the same helper header as groupFilter, which runExport uses to
    // read them back from the arguments.
    for (const Option& option : filterOptions())
        command.vecOptions.push_back(option);
    command.fnCheck = checkExport;
    command.fnRun = runExport;
    return command;
}

} // namespace tgimport
