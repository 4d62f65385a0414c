// tgimport: the command-line host of the Schedule P importer plug-in.
#include "document_store/DocumentStore.h"
#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"
#include "standin_host/RefCounted.h"
#include "standin_host/StandIn.h"
#include "tgimport/Account.h"
#include "tgimport/CommandLine.h"
#include "tgimport/ConsoleAborter.h"
#include "tgimport/Export.h"
#include "tgimport/Failure.h"
#include "tgimport/FileSetDiagnosis.h"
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

//! The user's locale, with which the importer compares file names.
const std::locale& userLocale() {
    static const std::locale s_userLocale("");
    return s_userLocale;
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
    const std::vector<std::string> vecDataFiles = dataFilesOf(vecFiles, userLocale());
    if (setGroups.empty() && !vecDataFiles.empty()) {
        for (const std::string& strLine : noGroupMessages(vecDataFiles))
            error(strLine);
        return kExitFailed;
    }
    std::size_t nWidth = 5;
    for (const auto& group : setGroups)
        nWidth = std::max(nWidth, group.strName.size());
    if (!setGroups.empty()) {
        std::string strTable = padded("Group", nWidth) + "  Data file\n";
        for (const auto& group : setGroups)
            strTable += padded(group.strName, nWidth) + "  " + group.strFile + "\n";
        writeOut(strTable);
        std::printf("\n");
    }
    std::printf("%zu group%s in %zu data file%s\n", setGroups.size(), setGroups.size() == 1 ? "" : "s",
                vecDataFiles.size(), vecDataFiles.size() == 1 ? "" : "s");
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

//! The file set of an import or a check, checked as the importer's file-set
//! check does, and the selection resolved.
struct PreparedImport {
    std::vector<std::string> vecFiles;
    std::vector<std::string> vecDataFiles;
    std::vector<Selection> vecSelections;
    std::vector<std::wstring> vecRequested;
    std::vector<std::wstring> vecTargets;
    //! The groups the import would make (under their target names), in
    //! name order; known only when bNamesKnown.
    std::vector<std::string> vecNames;
    bool bNamesKnown = false;
};

//! Checks the file set before anything is imported, as 'list' does; with
//! \p bWantNames the group names are read whatever the selection.
//! \return 0 when the import may go on, else the exit status, the message printed.
int prepareImport(const CommandLine& cl, zkdata::TGImporter& importer, bool bWantNames, PreparedImport& prep) {
    prep.vecFiles = inputFiles(cl, importer);
    const std::vector<std::string>& vecFiles = prep.vecFiles;
    prep.vecDataFiles = dataFilesOf(vecFiles, userLocale());
    // The import's rule of data-file names, before anything is read or made.
    const std::string strInvalid = invalidFileNameMessage(prep.vecDataFiles);
    if (!strInvalid.empty()) {
        error(strInvalid);
        return kExitFailed;
    }

    // The check fails as the file-set check does, before anything is
    // imported. Only a selection, or a document whose groups may clash, needs
    // the groups the files hold; otherwise the check reads the company
    // directory alone (the whole check with a list that names no data file)
    // and tries to open each data file, instead of reading every data file twice.
    const std::string strDirectory = vecFiles.empty() ? std::string() : companyDirectoryOf(vecFiles.front());
    // (A folder such as the root, whose directory path names another folder, gets the whole check.)
    const bool bLightCheck = cl.vecSelections.empty() && !bWantNames && !vecFiles.empty() &&
                             companyDirectoryOf(strDirectory) == strDirectory;
    std::string strCheck;
    const zkdata::TGImporter::TGDescriptorSet* pGroups = nullptr;
    try {
        pGroups = &checkFiles(importer, bLightCheck ? std::vector<std::string>{strDirectory} : vecFiles, strCheck);
    } catch (const ImporterError& e) {
        error(e.what());
        if (cl.strCommand == "import")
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
    try {
        prep.vecSelections = resolveSelections(cl.vecSelections, *pGroups);
    } catch (const UsageError& e) {
        error(e.what());
        return kExitUsage;
    }
    for (const Selection& sel : prep.vecSelections) {
        prep.vecRequested.push_back(ZkStringUtil::ConvertStringToWString(sel.strName));
        prep.vecTargets.push_back(ZkStringUtil::ConvertStringToWString(sel.strTarget));
    }
    if (!bLightCheck) {
        prep.bNamesKnown = true;
        if (prep.vecSelections.empty())
            for (const auto& group : *pGroups)
                prep.vecNames.push_back(group.strName);
        else
            for (const Selection& sel : prep.vecSelections)
                prep.vecNames.push_back(sel.strTarget);
        std::sort(prep.vecNames.begin(), prep.vecNames.end());
    }
    return 0;
}

//! The outcome of the importer's batch.
struct ImportRun {
    bool bOk = false;
    bool bStopped = false;
    std::wstring strMessage;
    std::string strFailure; //!< an exception out of the importer
    std::vector<bool> vecImported;
    std::vector<unsigned> vecImportedIDs;
};

//! Runs the batch of \p prep with \p pAborter showing its progress; Ctrl-C
//! stops it after the group being built.
//! \pre the caller holds an InterruptGuard, and keeps it while it saves what
//! the batch built: a Ctrl-C that comes once the batch has ended then lets
//! the saving finish instead of ending the program in its middle.
ImportRun runBatch(const CommandLine& cl, zkdata::TGImporter& importer, const PreparedImport& prep,
                   const zksysbase::SmartRefCountedPtr<ConsoleAborter>& pAborter) {
    ImportRun run;
    run.vecImported.assign(prep.vecRequested.size(), false);
    try {
        run.bOk = importer.importBatch(prep.vecRequested, prep.vecTargets, run.vecImported, run.vecImportedIDs,
                                       zksysbase::DualAborterSmPtr(pAborter), run.strMessage, cl.bSkipVariables,
                                       false, false, cl.bUpdate);
    } catch (...) {
        run.strFailure = describeCurrentException();
    }
    pAborter->finish(run.bOk && run.strFailure.empty());
    run.bStopped = !run.bOk && pAborter->IsAborted();
    return run;
}

//! True when the batch ran through and neither made nor updated a group:
//! the file set gave no group at all (no usable rows, or every block passed
//! over or skipped).
bool noGroupAtAll(const ImportRun& run) {
    return run.bOk && run.vecImportedIDs.empty();
}

//! The importer's summary without its leading line ends, and a line end; empty when it says nothing.
std::string summaryLines(const ImportRun& run) {
    const std::string strSummary = withoutLeadingBlankLines(utf8(run.strMessage));
    return strSummary.find_first_not_of(" \n\r\t") == std::string::npos ? std::string() : strSummary + "\n";
}

//! The groups of \p vecIDs whose partner (the 10x10 group of a 20x10, or the
//! other way round) is not in \p pManager.
std::size_t groupsWithoutPartner(const standin::ManagerSmPtr& pManager, const std::vector<unsigned>& vecIDs) {
    std::set<std::wstring> setNames;
    for (const standin::GroupSmPtr& pGroup : pManager->Groups())
        setNames.insert(pGroup->GetName());
    static const std::wstring k20 = L"_20x10";
    static const std::wstring k10 = L"_10x10";
    std::size_t nAlone = 0;
    for (const unsigned nID : vecIDs) {
        const standin::GroupSmPtr pGroup = pManager->FindGroup(nID);
        if (!pGroup)
            continue;
        std::wstring strName = pGroup->GetName();
        if (strName.size() < k20.size())
            continue;
        const std::wstring strEnd = strName.substr(strName.size() - k20.size());
        if (strEnd != k20 && strEnd != k10)
            continue;
        strName.replace(strName.size() - k20.size(), k20.size(), strEnd == k20 ? k10 : k20);
        if (!setNames.count(strName))
            ++nAlone;
    }
    return nAlone;
}

//! The account's lines and the log's path, as import and check print them last.
std::string accountAndLog(const AccountCounts& account, const std::wstring& strLog) {
    return accountLines(account) + (strLog.empty() ? std::string() : "Log: " + utf8(strLog) + "\n");
}

int runImport(const CommandLine& cl) {
    // Step 1: the plug-in and the file set, checked before anything is read.
    Plugin plugin(cl.strPlugin.empty() ? defaultPluginPath() : cl.strPlugin);
    const standin::ManagerSmPtr pManager = newManager();
    zkdata::TGImporter& importer = plugin.createImporter(pManager);
    // (A path whose state cannot be read counts as a document that existed: it is never removed.)
    boost::system::error_code ec;
    const bool bDocumentExisted =
        boost::filesystem::symlink_status(cl.strDocument, ec).type() != boost::filesystem::file_not_found;
    PreparedImport prep;
    // A document that exists may hold groups of these files: their names are needed.
    if (const int nStatus = prepareImport(cl, importer, bDocumentExisted && !cl.bUpdate, prep))
        return nStatus;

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
    // Nothing is kept: the update is undone, and a document that did not
    // exist when this import started goes again, unless another import has
    // committed groups to it meanwhile (the store removes it under the write
    // lock, before the rollback lets another import in).
    auto abandon = [&]() {
        if (!bDocumentExisted)
            store.removeIfEmpty();
        store.rollback();
        store.close();
    };
    store.setBackgroundWrites(true);
    store.beginUpdate();
    try {
        store.attach(pManager);
    } catch (const docstore::StoreError&) {
        abandon();
        throw;
    }

    // Step 3: without --update, a group that the document has already
    // refuses the import before anything is read.
    if (!cl.bUpdate && prep.bNamesKnown) {
        std::set<std::string> setHeld;
        for (const standin::GroupSmPtr& pGroup : pManager->Groups())
            setHeld.insert(utf8(pGroup->GetName()));
        std::size_t nClashes = 0;
        std::string strFirst;
        for (const std::string& strName : prep.vecNames) {
            if (!setHeld.count(strName))
                continue;
            if (nClashes++ == 0)
                strFirst = strName;
        }
        if (nClashes != 0) {
            abandon();
            error("the document " + cl.strDocument + " already holds " + std::to_string(nClashes) +
                  (nClashes == 1 ? " group" : " groups") + " of these files (the first: " + strFirst +
                  "); 'tgimport import --update' overwrites " + (nClashes == 1 ? "it" : "them") +
                  "; nothing was written");
            return finishImport(store, kExitFailed);
        }
    }

    // Step 4: the import, as one update of the document. An exception out of
    // the importer leaves the document as it was. The store writes the groups
    // on a thread of its own while the importer builds the next ones; a write
    // that fails shows in observerError once the import has run.
    const zksysbase::SmartRefCountedPtr<ConsoleAborter> pAborter = makeProgress(cl, prep.vecFiles);
    SavedGroupEcho echo(store, *pAborter);
    if (cl.verbosity == Verbosity::Verbose)
        pManager->SetObserver(&echo);
    // Held to the end: a Ctrl-C after the batch no longer stops anything, and
    // the commit is not cut short by it (a second one still ends tgimport).
    const InterruptGuard guard;
    ImportRun run = runBatch(cl, importer, prep, pAborter);
    pManager->SetObserver(&store);
    if (run.strFailure.empty() && !store.observerError().empty())
        run.strFailure = "the document could not be written: " + store.observerError();
    if (!run.strFailure.empty()) {
        abandon();
        error(run.strFailure);
        std::fprintf(stderr, "tgimport: the document %s is unchanged\n", cl.strDocument.c_str());
        return finishImport(store, kExitFailed);
    }
    const std::wstring strLog = importer.getLogFile();
    const AccountCounts account = readAccount(utf8(strLog));

    // Step 5: what refuses the import once everything is read: a file set
    // that gave no group, and broken input under --strict.
    if (run.bOk && (noGroupAtAll(run) || (cl.bStrict && account.hasBrokenInput()))) {
        abandon();
        writeOut((noGroupAtAll(run) ? summaryLines(run) : std::string()) + accountAndLog(account, strLog));
        if (noGroupAtAll(run)) {
            for (const std::string& strLine : noGroupMessages(prep.vecDataFiles))
                error(strLine);
        } else {
            error("--strict: these files hold broken input (see the account); nothing was written to " +
                  cl.strDocument);
        }
        return finishImport(store, kExitFailed);
    }
    // A failure before the first group was built leaves nothing to keep.
    if (!run.bOk && run.vecImportedIDs.empty()) {
        abandon();
    } else {
        try {
            store.endUpdate();
        } catch (const docstore::StoreError& e) {
            // The commit failed; SQLite has rolled the import back.
            if (!bDocumentExisted)
                store.removeIfEmpty();
            error(e.what());
            std::fprintf(stderr, "tgimport: the document %s is unchanged\n", cl.strDocument.c_str());
            return finishImport(store, kExitFailed);
        }
        store.detach();
    }

    // Step 6: the outcome; after a stop, what is incomplete and how to complete it.
    if (run.bOk) {
        std::printf("%s\n", withoutLeadingBlankLines(utf8(run.strMessage)).c_str());
    } else {
        error((run.bStopped ? "import stopped: " : "import failed: ") + utf8(run.strMessage));
        if (!run.vecImportedIDs.empty())
            std::fprintf(stderr, "tgimport: %zu group%s built before that %s kept in %s\n",
                         run.vecImportedIDs.size(), run.vecImportedIDs.size() == 1 ? "" : "s",
                         run.vecImportedIDs.size() == 1 ? "is" : "are", cl.strDocument.c_str());
        else
            std::fprintf(stderr, "tgimport: the document %s is unchanged\n", cl.strDocument.c_str());
    }
    if (run.bStopped && !run.vecImportedIDs.empty()) {
        const std::size_t nAlone =
            prep.vecSelections.empty() ? groupsWithoutPartner(pManager, run.vecImportedIDs) : 0;
        std::string strWhat = "the relative ratios were not computed";
        if (nAlone != 0)
            strWhat += ", and " + std::to_string(nAlone) + (nAlone == 1 ? " group lacks its" : " groups lack their") +
                       " 10x10 or 20x10 partner";
        error("the import is incomplete: " + strWhat + ". To complete it, run the same import again with --update");
    }
    for (std::size_t k = 0; k < run.vecImported.size(); ++k)
        if (!run.vecImported[k])
            std::fprintf(stderr, "tgimport: not imported: %s\n", prep.vecSelections[k].strName.c_str());
    writeOut(accountAndLog(account, strLog));
    return finishImport(store, run.bOk ? 0 : run.bStopped ? kExitStopped : kExitFailed);
}

int runCheck(const CommandLine& cl) {
    // The import's reading, into the in-memory host alone: no document is opened.
    Plugin plugin(cl.strPlugin.empty() ? defaultPluginPath() : cl.strPlugin);
    const standin::ManagerSmPtr pManager = newManager();
    zkdata::TGImporter& importer = plugin.createImporter(pManager);
    PreparedImport prep;
    if (const int nStatus = prepareImport(cl, importer, false, prep))
        return nStatus;
    const InterruptGuard guard;
    const ImportRun run = runBatch(cl, importer, prep, makeProgress(cl, prep.vecFiles));
    if (!run.strFailure.empty()) {
        error(run.strFailure);
        return kExitFailed;
    }
    const std::wstring strLog = importer.getLogFile();
    const AccountCounts account = readAccount(utf8(strLog));
    int nStatus = 0;
    if (!run.bOk) {
        error((run.bStopped ? "check stopped: " : "check failed: ") + utf8(run.strMessage));
        nStatus = run.bStopped ? kExitStopped : kExitFailed;
    } else if (noGroupAtAll(run)) {
        writeOut(summaryLines(run));
        for (const std::string& strLine : noGroupMessages(prep.vecDataFiles))
            error(strLine);
        nStatus = kExitFailed;
    } else {
        std::printf("An import of these files would give:\n%s\n", withoutLeadingBlankLines(utf8(run.strMessage)).c_str());
    }
    writeOut(accountAndLog(account, strLog));
    if (nStatus == 0 && account.hasBrokenInput()) {
        error("these files hold broken input (see the account)");
        nStatus = kExitFailed;
    }
    std::printf("Nothing was written but the log%s.\n", account.strPath.empty() ? "" : " and the account");
    return nStatus;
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
        if (cl.strCommand == "list" || cl.strCommand == "import" || cl.strCommand == "check") {
            // The plug-in makes the user's locale when it is loaded.
            const std::string strWarning = ensureUsableLocale();
            if (!strWarning.empty())
                std::fprintf(stderr, "%s\n", strWarning.c_str());
        }
        if (cl.strCommand == "list")
            return runList(cl);
        if (cl.strCommand == "import")
            return runImport(cl);
        if (cl.strCommand == "check")
            return runCheck(cl);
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
