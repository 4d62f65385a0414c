// tgimport: the command-line host of the Schedule P importer plug-in.
#include "document_store/DocumentStore.h"
#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"
#include "standin_host/RefCounted.h"
#include "standin_host/StandIn.h"
#include "tgimport/CommandLine.h"
#include "tgimport/ConsoleAborter.h"
#include "tgimport/Export.h"
#include "tgimport/Failure.h"
#include "tgimport/GroupList.h"
#include "tgimport/HtmlReport.h"
#include "tgimport/InputPaths.h"
#include "tgimport/LocaleCheck.h"
#include "tgimport/PluginLoader.h"
#include "tgimport/Ratios.h"
#include "tgimport/Report.h"

#include <boost/filesystem.hpp>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tgimport;
using zksysbase::ZkStringUtil;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;
//! How long an import waits for another import into the same document.
constexpr int kWriterWaitSeconds = 300;

void error(const std::string& strText) { std::fprintf(stderr, "tgimport: %s\n", strText.c_str()); }

// Leak checkers need the whole model torn down at the end.
#if defined(__SANITIZE_ADDRESS__)
#define TGIMPORT_FULL_TEARDOWN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TGIMPORT_FULL_TEARDOWN 1
#endif
#endif

//! Ends tgimport with \p nStatus once the document is closed. A large import
//! leaves millions of objects whose teardown takes a good part of the run;
//! nothing of them outlives the process, so the process ends without it.
//! Returns only in a build for leak checking, which tears everything down.
int finishImport(docstore::DocumentStore& store, int nStatus) {
    store.close();
#if defined(TGIMPORT_FULL_TEARDOWN)
    return nStatus;
#else
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(nStatus);
#endif
}

std::string utf8(const std::wstring& str) { return ZkStringUtil::ConvertWStringToString(str); }

//! Writes \p str whole: names may hold NUL bytes, which printf and fputs stop at.
void writeOut(const std::string& str) { std::fwrite(str.data(), 1, str.size(), stdout); }

std::string padded(const std::string& str, std::size_t nWidth) {
    return str.size() >= nWidth ? str : str + std::string(nWidth - str.size(), ' ');
}

//! A manager without the call log (an import makes millions of calls).
standin::ManagerSmPtr newManager() {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    return pManager;
}

std::vector<std::string> inputFiles(const CommandLine& cl, const zkdata::TGImporter& importer) {
    return expandInputPaths(cl.vecPaths,
                            [&](const std::string& strExt) { return importer.isValidExtension(strExt.c_str()); });
}

//! An exception out of the plug-in, turned into a message for the user.
class ImporterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const zkdata::TGImporter::TGDescriptorSet& checkFiles(zkdata::TGImporter& importer,
                                                      const std::vector<std::string>& vecFiles,
                                                      std::string& strMessage) {
    try {
        return importer.checkBatchFiles(vecFiles, strMessage);
    } catch (...) {
        throw ImporterError(describeCurrentException());
    }
}

int runList(const CommandLine& cl) {
    Plugin plugin(cl.strPlugin.empty() ? defaultPluginPath() : cl.strPlugin);
    const standin::ManagerSmPtr pManager = newManager();
    zkdata::TGImporter& importer = plugin.createImporter(pManager);
    const std::vector<std::string> vecFiles = inputFiles(cl, importer);
    std::string strMessage;
    const zkdata::TGImporter::TGDescriptorSet& setGroups = checkFiles(importer, vecFiles, strMessage);
    if (!strMessage.empty()) {
        error(strMessage);
        return kExitFailed;
    }
    std::size_t nWidth = 5;
    std::set<std::string> setFiles;
    for (const auto& group : setGroups) {
        nWidth = std::max(nWidth, group.strName.size());
        setFiles.insert(group.strFile);
    }
    if (!setGroups.empty()) {
        std::string strTable = padded("Group", nWidth) + "  Data file\n";
        for (const auto& group : setGroups)
            strTable += padded(group.strName, nWidth) + "  " + group.strFile + "\n";
        writeOut(strTable);
        std::printf("\n");
    }
    std::printf("%zu group%s in %zu data file%s\n", setGroups.size(), setGroups.size() == 1 ? "" : "s",
                setFiles.size(), setFiles.size() == 1 ? "" : "s");
    return 0;
}

//! The selections as groups of \p setGroups: a value that is a group's name
//! whole names that group, '=' and all; else the first '=' after which the
//! part before names a group separates name and target. A selection repeated
//! as it was is taken once. \warning throws UsageError for a group the files
//! do not hold and for a group selected twice with two targets.
std::vector<Selection> resolveSelections(const std::vector<Selection>& vecGiven,
                                         const zkdata::TGImporter::TGDescriptorSet& setGroups) {
    auto holds = [&](const std::string& strName) {
        return setGroups.count(zkdata::TGImporter::TGDescriptor(strName, "")) != 0;
    };
    std::vector<Selection> vecResolved;
    for (Selection sel : vecGiven) {
        if (holds(sel.strText)) {
            sel.strName = sel.strTarget = sel.strText;
        } else {
            for (std::size_t nEq = sel.strText.find('='); nEq != std::string::npos;
                 nEq = sel.strText.find('=', nEq + 1)) {
                if (holds(sel.strText.substr(0, nEq)) && nEq + 1 < sel.strText.size()) {
                    sel.strName = sel.strText.substr(0, nEq);
                    sel.strTarget = sel.strText.substr(nEq + 1);
                    break;
                }
            }
        }
        if (!holds(sel.strName))
            throw UsageError("import", "these files hold no group '" + sel.strName + "' (see 'tgimport list')");
        const auto itSame = std::find_if(vecResolved.begin(), vecResolved.end(),
                                         [&](const Selection& other) { return other.strName == sel.strName; });
        if (itSame == vecResolved.end())
            vecResolved.push_back(sel);
        else if (itSame->strTarget != sel.strTarget)
            throw UsageError("import", "the group '" + sel.strName + "' is selected twice, as '" + itSame->strTarget +
                                           "' and as '" + sel.strTarget + "'");
    }
    return vecResolved;
}

//! The user's locale, with which the importer compares file names.
const std::locale& userLocale() {
    static const std::locale s_userLocale("");
    return s_userLocale;
}

int terminalWidth() {
    struct winsize size;
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

//! The progress display of an import of \p vecFiles on the standard error.
zksysbase::SmartRefCountedPtr<ConsoleAborter> makeProgress(const CommandLine& cl,
                                                            const std::vector<std::string>& vecFiles) {
    // A selection's progress counts its groups; else the display weighs the data files by size.
    std::vector<ConsoleAborter::DataFile> vecData;
    if (cl.vecSelections.empty()) {
        for (const std::string& strPath : dataFilesOf(vecFiles, userLocale())) {
            boost::system::error_code ec;
            const std::uintmax_t nBytes = boost::filesystem::file_size(strPath, ec);
            vecData.push_back({strPath, ec ? 0 : nBytes});
        }
    }
    const ConsoleAborter::Display display = cl.verbosity == Verbosity::Quiet ? ConsoleAborter::Display::Quiet
                                            : ::isatty(STDERR_FILENO)      ? ConsoleAborter::Display::Terminal
                                                                           : ConsoleAborter::Display::Plain;
    return standin::MakeObject<ConsoleAborter>(stderr, display, cl.verbosity == Verbosity::Verbose, vecData,
                                               terminalWidth());
}

//! \p str without the line ends it starts with (the importer's summary starts with one).
std::string withoutLeadingBlankLines(const std::string& str) {
    const std::size_t nStart = str.find_first_not_of("\r\n");
    return nStart == std::string::npos ? std::string() : str.substr(nStart);
}

int runImport(const CommandLine& cl) {
    // Step 1: the plug-in, the document and the file set.
    Plugin plugin(cl.strPlugin.empty() ? defaultPluginPath() : cl.strPlugin);
    const standin::ManagerSmPtr pManager = newManager();
    zkdata::TGImporter& importer = plugin.createImporter(pManager);
    const std::vector<std::string> vecFiles = inputFiles(cl, importer);

    // The check fails as the file-set check does, before anything is
    // imported. Only a selection needs the groups the files hold; without
    // one, the check reads the company directory alone (the whole check
    // with a list that names no data file) and tries to open each data file,
    // instead of reading every data file twice.
    const std::string strDirectory = vecFiles.empty() ? std::string() : companyDirectoryOf(vecFiles.front());
    // (A folder such as the root, whose directory path names another folder, gets the whole check.)
    const bool bLightCheck =
        cl.vecSelections.empty() && !vecFiles.empty() && companyDirectoryOf(strDirectory) == strDirectory;
    std::string strCheck;
    const zkdata::TGImporter::TGDescriptorSet* pGroups = nullptr;
    try {
        pGroups = &checkFiles(importer, bLightCheck ? std::vector<std::string>{strDirectory} : vecFiles, strCheck);
    } catch (const ImporterError& e) {
        error(e.what());
        std::fprintf(stderr, "tgimport: the document %s is unchanged\n", cl.strDocument.c_str());
        return kExitFailed;
    }
    if (bLightCheck && strCheck.empty()) {
        const std::string strUnopenable = firstUnopenableDataFile(vecFiles, userLocale());
        if (!strUnopenable.empty())
            strCheck = "Failed to open " + strUnopenable;
        importer.setBatchFiles(vecFiles);
    }
    if (!strCheck.empty()) {
        error(strCheck);
        return kExitFailed;
    }
    std::vector<Selection> vecSelections;
    try {
        vecSelections = resolveSelections(cl.vecSelections, *pGroups);
    } catch (const UsageError& e) {
        error(e.what());
        return kExitUsage;
    }
    std::vector<std::wstring> vecRequested, vecTargets;
    for (const Selection& sel : vecSelections) {
        vecRequested.push_back(ZkStringUtil::ConvertStringToWString(sel.strName));
        vecTargets.push_back(ZkStringUtil::ConvertStringToWString(sel.strTarget));
    }

    // Step 2: the document, made only now that the import will write it. The
    // write lock is taken before the document is read, and held until the
    // commit, so that the ids the import gives are not taken by another
    // import meanwhile; another import waits for it.
    docstore::WriterWait wait;
    wait.nSeconds = kWriterWaitSeconds;
    wait.fnWaiting = [&cl] {
        std::fprintf(stderr, "tgimport: waiting for another import into %s\n", cl.strDocument.c_str());
    };
    docstore::DocumentStore store(cl.strDocument, true, wait);
    store.setBackgroundWrites(true);
    store.beginUpdate();
    try {
        store.attach(pManager);
    } catch (const docstore::StoreError&) {
        store.rollback();
        throw;
    }

    // Step 3: the import, as one update of the document. An exception out of
    // the importer leaves the document as it was. The store writes the groups
    // on a thread of its own while the importer builds the next ones; a write
    // that fails shows in observerError once the import has run.
    const zksysbase::SmartRefCountedPtr<ConsoleAborter> pAborter = makeProgress(cl, vecFiles);
    SavedGroupEcho echo(store, *pAborter);
    if (cl.verbosity == Verbosity::Verbose)
        pManager->SetObserver(&echo);
    std::vector<bool> vecImported(vecRequested.size(), false);
    std::vector<unsigned> vecImportedIDs;
    std::wstring strMessage;
    bool bOk = false;
    std::string strFailure;
    {
        InterruptGuard guard;
        try {
            bOk = importer.importBatch(vecRequested, vecTargets, vecImported, vecImportedIDs,
                                       zksysbase::DualAborterSmPtr(pAborter), strMessage, cl.bSkipVariables, false,
                                       false, cl.bUpdate);
        } catch (...) {
            strFailure = describeCurrentException();
        }
        pAborter->finish(bOk && strFailure.empty());
    }
    pManager->SetObserver(&store);
    if (strFailure.empty() && !store.observerError().empty())
        strFailure = "the document could not be written: " + store.observerError();
    if (!strFailure.empty()) {
        store.rollback();
        error(strFailure);
        std::fprintf(stderr, "tgimport: the document %s is unchanged\n", cl.strDocument.c_str());
        return finishImport(store, kExitFailed);
    }
    try {
        store.endUpdate();
    } catch (const docstore::StoreError& e) {
        // The commit failed; SQLite has rolled the import back.
        error(e.what());
        std::fprintf(stderr, "tgimport: the document %s is unchanged\n", cl.strDocument.c_str());
        return finishImport(store, kExitFailed);
    }
    store.detach();

    // Step 4: the outcome.
    const std::wstring strLog = importer.getLogFile();
    const bool bStopped = !bOk && pAborter->IsAborted();
    if (bOk) {
        std::printf("%s\n", withoutLeadingBlankLines(utf8(strMessage)).c_str());
    } else {
        error((bStopped ? "import stopped: " : "import failed: ") + utf8(strMessage));
        if (!vecImportedIDs.empty())
            std::fprintf(stderr, "tgimport: %zu group%s built before that %s kept in %s\n", vecImportedIDs.size(),
                         vecImportedIDs.size() == 1 ? "" : "s", vecImportedIDs.size() == 1 ? "is" : "are",
                         cl.strDocument.c_str());
    }
    for (std::size_t k = 0; k < vecImported.size(); ++k)
        if (!vecImported[k])
            std::fprintf(stderr, "tgimport: not imported: %s\n", vecSelections[k].strName.c_str());
    if (!strLog.empty())
        std::printf("Log: %s\n", utf8(strLog).c_str());
    return finishImport(store, bOk ? 0 : bStopped ? kExitStopped : kExitFailed);
}

int runGroups(const CommandLine& cl) {
    docstore::DocumentStore store(cl.strDocument, docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    std::size_t nTotal = 0;
    std::vector<GroupRecord> vecGroups = selectGroups(store, cl.filter, nTotal);
    sortGroups(vecGroups, cl.strSort);
    if (cl.strFormat != "table") {
        writeOut(formatGroups(vecGroups, cl.strFormat, 0));
        return 0;
    }
    const std::string strSource = utf8(store.documentSource());
    std::string strOut = "Document " + store.path() + ": " +
                         (cl.filter.empty() ? std::string() : std::to_string(vecGroups.size()) + " of ") +
                         std::to_string(nTotal) + (nTotal == 1 ? " group" : " groups") +
                         (strSource.empty() ? std::string() : ", data source " + strSource) + "\n";
    if (!vecGroups.empty()) {
        struct winsize size;
        const bool bTerminal = ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
        strOut += "\n" + formatGroups(vecGroups, cl.strFormat, bTerminal ? size.ws_col : 0);
    }
    writeOut(strOut);
    return 0;
}

int runShow(const CommandLine& cl) {
    docstore::DocumentStore store(cl.strDocument, docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    // (The figures find the group as resolveGroup does.)
    if (cl.bCsv) {
        writeOut(triangleCsv(store, cl.strGroup, cl.strTriangle, cl.bRatios));
        return 0;
    }
    if (cl.bRatios) {
        writeOut(ratiosReport(store, cl.strGroup, cl.strTriangle));
        return 0;
    }
    const unsigned nID = resolveGroup(store, cl.strGroup);
    if (cl.bPremiums || cl.bExposures)
        writeOut(valuesReport(store, nID, cl.bPremiums));
    else if (cl.strTriangle.empty())
        writeOut(groupReport(store, nID));
    else
        writeOut(triangleReport(store, nID, cl.strTriangle));
    return 0;
}

int runExport(const CommandLine& cl) {
    docstore::DocumentStore store(cl.strDocument, docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecGroups = selectGroups(store, cl.filter, nTotal);
    if (vecGroups.empty() && !cl.filter.empty()) {
        error("no group of the document " + cl.strDocument + " fits the filters (see 'tgimport groups')");
        return kExitFailed;
    }
    if (cl.strFormat == "xlsx")
        checkWorkbookSize(vecGroups.size(), cl.bForce);
    checkExportFolder(cl.strOutDir, cl.bForce);
    StagingFolder staging(cl.strOutDir);
    const ExportCounts counts = cl.strFormat == "json"   ? exportJson(store, staging.path(), vecGroups)
                                : cl.strFormat == "xlsx" ? exportXlsx(store, staging.path(), vecGroups)
                                                         : exportCsv(store, staging.path(), vecGroups);
    staging.commit();
    std::printf("Exported %zu groups (%zu triangles, %zu cells) to %s\n", counts.nGroups, counts.nTriangles,
                counts.nCells, cl.strOutDir.c_str());
    return 0;
}

int runReport(const CommandLine& cl) {
    docstore::DocumentStore store(cl.strDocument, docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const ReportCounts counts = writeHtmlReport(store, {cl.vecGroups, cl.vecLines, cl.strOutDir, cl.bForce, cl.bLineGroups});
    std::printf("Wrote the report of %zu group%s and %zu line%s to %s\n", counts.nGroups, counts.nGroups == 1 ? "" : "s",
                counts.nLines, counts.nLines == 1 ? "" : "s", cl.strOutDir.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    try {
        cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        error(e.what());
        std::fprintf(stderr, "Try 'tgimport %s--help'.\n", e.command().empty() ? "" : (e.command() + " ").c_str());
        return kExitUsage;
    }
    if (cl.bVersion) {
        std::printf("tgimport %s\n", TG_VERSION);
        return 0;
    }
    if (cl.bHelp) {
        std::fputs(helpText(cl.strCommand).c_str(), stdout);
        return 0;
    }
    try {
        if (cl.strCommand == "list" || cl.strCommand == "import") {
            // The plug-in makes the user's locale when it is loaded.
            const std::string strWarning = ensureUsableLocale();
            if (!strWarning.empty())
                std::fprintf(stderr, "%s\n", strWarning.c_str());
        }
        if (cl.strCommand == "list")
            return runList(cl);
        if (cl.strCommand == "import")
            return runImport(cl);
        if (cl.strCommand == "groups")
            return runGroups(cl);
        if (cl.strCommand == "show")
            return runShow(cl);
        if (cl.strCommand == "report")
            return runReport(cl);
        return runExport(cl);
    } catch (const ImporterError& e) {
        error(e.what());
    } catch (const InputError& e) {
        error(e.what());
    } catch (const PluginError& e) {
        error(e.what());
    } catch (const docstore::StoreError& e) {
        error(e.what());
    } catch (const NotFoundError& e) {
        error(e.what());
    } catch (const ExportError& e) {
        error(e.what());
    } catch (const std::exception& e) {
        error(e.what());
    }
    return kExitFailed;
}
