// `tgimport import`: a file set imported into the document in one update.
#include "document_store/DocumentStore.h"
#include "reference/Vocabulary.h"
#include "tgimport/Account.h"
#include "tgimport/CommandTable.h"
#include "tgimport/FileSetDiagnosis.h"
#include "tgimport/LocaleCheck.h"
#include "tgimport/TextFormat.h"
#include "tgimport/commands/FileSetRun.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace tgimport {

namespace {

//! How long an import waits for another import into the same document.
constexpr int kWriterWaitSeconds = 300;

// Leak checkers need the whole model torn down at the end.
#if defined(__SANITIZE_ADDRESS__)
#define TGIMPORT_FULL_TEARDOWN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TGIMPORT_FULL_TEARDOWN 1
#endif
#endif

void sayUnchanged(const std::string& strDocument) {
    std::fprintf(stderr, "tgimport: the document %s is unchanged\n", strDocument.c_str());
}

//! The document an import writes, made only once the import will write it.
//! The write lock is taken before the document is read, and held until the
//! commit, so that the ids the import gives are not taken by another import
//! meanwhile; another import waits for it.
class ImportDocument {
public:
    //! \p bExisted: the document was there when the import started.
    //! \warning throws docstore::StoreError.
    ImportDocument(const std::string& strPath, bool bExisted, const standin::ManagerSmPtr& pManager)
        : m_strPath(strPath), m_bExisted(bExisted), m_store(strPath, true, writerWait(strPath)) {
        m_store.setBackgroundWrites(true);
        m_store.beginUpdate();
        try {
            m_store.attach(pManager);
        } catch (const docstore::StoreError&) {
            abandon();
            throw;
        }
        // A document that this import made (nobody committed a group to it
        // before the update took the lock) goes, should a second Ctrl-C end
        // tgimport before the commit: the state before the import.
        if (!bExisted && pManager->Groups().empty())
            InterruptGuard::removeOnQuit(strPath);
    }

    docstore::DocumentStore& store() { return m_store; }

    //! Nothing is kept: the update is undone, and a document that did not
    //! exist when this import started goes again, unless another import has
    //! committed groups to it meanwhile (the store removes it under the write
    //! lock, before the rollback lets another import in).
    void abandon() {
        InterruptGuard::keepOnQuit();
        if (!m_bExisted)
            m_store.removeIfEmpty();
        m_store.rollback();
        m_store.close();
    }

    //! Commits the update; false when the commit failed (said; SQLite has
    //! rolled the import back).
    bool commit() {
        try {
            m_store.endUpdate();
            InterruptGuard::keepOnQuit();
        } catch (const docstore::StoreError& e) {
            InterruptGuard::keepOnQuit();
            if (!m_bExisted)
                m_store.removeIfEmpty();
            printError(e.what());
            sayUnchanged(m_strPath);
            return false;
        }
        m_store.detach();
        return true;
    }

    //! Ends tgimport with \p nStatus once the document is closed. A large
    //! import leaves millions of objects whose teardown takes a good part of
    //! the run; nothing of them outlives the process, so the process ends
    //! without it. Returns only in a build for leak checking, which tears
    //! everything down.
    int finish(int nStatus) {
        m_store.close();
#if defined(TGIMPORT_FULL_TEARDOWN)
        return nStatus;
#else
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(nStatus);
#endif
    }

private:
    static docstore::WriterWait writerWait(const std::string& strPath) {
        docstore::WriterWait wait;
        wait.nSeconds = kWriterWaitSeconds;
        wait.fnWaiting = [strPath] {
            std::fprintf(stderr, "tgimport: waiting for another import into %s\n", strPath.c_str());
        };
        return wait;
    }

    std::string m_strPath;
    bool m_bExisted;
    docstore::DocumentStore m_store;
};

//! Without --update, a group that the document has already refuses the
//! import before anything is read: true when it does (the document
//! abandoned, the refusal said).
bool refuseHeldGroups(ImportDocument& document, const standin::ManagerSmPtr& pManager, const PreparedImport& prep,
                      const std::string& strDocument) {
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
    if (nClashes == 0)
        return false;
    document.abandon();
    printError("the document " + strDocument + " already holds " + std::to_string(nClashes) +
               (nClashes == 1 ? " group" : " groups") + " of these files (the first: " + strFirst +
               "); 'tgimport import --update' overwrites " + (nClashes == 1 ? "it" : "them") + "; nothing was written");
    return true;
}

//! What refuses the import once everything is read: a file set that gave no
//! group, and broken input under --strict. True when it is refused (the
//! document abandoned, the account printed, the refusal said).
bool refuseOnceRead(ImportDocument& document, const FileSetRequest& request, bool bStrict, const ImportRun& run,
                    const PreparedImport& prep, const AccountCounts& account, const std::wstring& strLog) {
    const bool bUnwritten = bStrict && !account.vecUnwritten.empty();
    if (!run.bOk || !(run.noGroupAtAll() || (bStrict && account.hasBrokenInput()) || bUnwritten))
        return false;
    document.abandon();
    writeOut((run.noGroupAtAll() ? run.summaryLines() : std::string()) + accountAndLog(account, strLog));
    for (const std::string& strLine : account.vecUnwritten)
        printError(strLine);
    if (run.noGroupAtAll()) {
        for (const std::string& strLine : noGroupLines(run, prep.vecDataFiles))
            printError(strLine);
    } else if (!account.hasBrokenInput()) {
        printError("--strict: the import's account is not whole; nothing was written to " + request.strDocument);
    } else {
        printError("--strict: these files hold broken input (see the account); nothing was written to " +
                   request.strDocument);
    }
    return true;
}

//! The groups of \p vecIDs whose partner (the 10x10 group of a 20x10, or the
//! other way round) is not in \p pManager.
std::size_t groupsWithoutPartner(const standin::ManagerSmPtr& pManager, const std::vector<unsigned>& vecIDs) {
    std::set<std::string> setNames;
    for (const standin::GroupSmPtr& pGroup : pManager->Groups())
        setNames.insert(utf8(pGroup->GetName()));
    std::size_t nAlone = 0;
    for (const unsigned nID : vecIDs) {
        const standin::GroupSmPtr pGroup = pManager->FindGroup(nID);
        if (!pGroup)
            continue;
        const std::string strPartner = ambest::partnerGroupName(utf8(pGroup->GetName()));
        if (!strPartner.empty() && !setNames.count(strPartner))
            ++nAlone;
    }
    return nAlone;
}

//! The outcome: the importer's summary, or what failed or stopped the
//! import, what was kept and, after a stop, how to complete the import.
void sayOutcome(const Arguments& args, const FileSetRequest& request, const PreparedImport& prep,
                const ImportRun& run, const standin::ManagerSmPtr& pManager) {
    if (run.bOk) {
        std::printf("%s\n%s", run.summary().c_str(), statementYearLine(args, prep.vecDataFiles).c_str());
    } else {
        printError((run.bStopped ? "import stopped: " : "import failed: ") + utf8(run.strMessage));
        if (!run.vecImportedIDs.empty())
            std::fprintf(stderr, "tgimport: %zu group%s built before that %s kept in %s\n", run.vecImportedIDs.size(),
                         run.vecImportedIDs.size() == 1 ? "" : "s", run.vecImportedIDs.size() == 1 ? "is" : "are",
                         request.strDocument.c_str());
        else
            sayUnchanged(request.strDocument);
    }
    if (run.bStopped && !run.vecImportedIDs.empty()) {
        const std::size_t nAlone =
            prep.vecSelections.empty() ? groupsWithoutPartner(pManager, run.vecImportedIDs) : 0;
        std::string strWhat = "the relative ratios were not computed";
        if (nAlone != 0)
            strWhat += ", and " + std::to_string(nAlone) + (nAlone == 1 ? " group lacks its" : " groups lack their") +
                       " 10x10 or 20x10 partner";
        printError("the import is incomplete: " + strWhat + ". To complete it, run the same import again with --update");
    }
    for (std::size_t k = 0; k < run.vecImported.size(); ++k)
        if (!run.vecImported[k])
            std::fprintf(stderr, "tgimport: not imported: %s\n", prep.vecSelections[k].strName.c_str());
}

int runImport(const Arguments& args) {
    // The plug-in makes the user's locale when it is loaded.
    ensureUsableLocale();

    // The plug-in and the file set, checked before anything is read.
    const FileSetRequest request = fileSetRequest(args);
    LoadedImporter loaded(args);
    zkdata::TGImporter& importer = loaded.importer();
    const standin::ManagerSmPtr& pManager = loaded.manager();
    // (A path whose state cannot be read counts as a document that existed: it is never removed.)
    boost::system::error_code ec;
    const bool bDocumentExisted =
        boost::filesystem::symlink_status(request.strDocument, ec).type() != boost::filesystem::file_not_found;
    PreparedImport prep;
    // A document that exists may hold groups of these files: their names are needed.
    if (const int nStatus = prepareImport(request, importer, bDocumentExisted && !request.bUpdate, prep))
        return nStatus;

    ImportDocument document(request.strDocument, bDocumentExisted, pManager);
    if (!request.bUpdate && prep.bNamesKnown && refuseHeldGroups(document, pManager, prep, request.strDocument))
        return document.finish(kExitFailed);

    // The import, as one update of the document. An exception out of the
    // importer leaves the document as it was. The store writes the groups
    // on a thread of its own while the importer builds the next ones; a write
    // that fails shows in observerError once the import has run.
    const zksysbase::SmartRefCountedPtr<ConsoleAborter> pAborter = makeProgress(request, prep.vecFiles);
    SavedGroupEcho echo(document.store(), *pAborter);
    if (request.verbosity == Verbosity::Verbose)
        pManager->SetObserver(&echo);
    // Held to the end: a Ctrl-C after the batch no longer stops anything, and
    // the commit is not cut short by it (a second one still ends tgimport).
    const InterruptGuard guard;
    ImportRun run = runBatch(request, importer, prep, pAborter);
    pManager->SetObserver(&document.store());
    if (run.strFailure.empty() && !document.store().observerError().empty())
        run.strFailure = "the document could not be written: " + document.store().observerError();
    if (!run.strFailure.empty()) {
        document.abandon();
        printError(run.strFailure);
        sayUnchanged(request.strDocument);
        return document.finish(kExitFailed);
    }

    // The account, then the save or the refusal.
    const std::wstring strLog = importer.getLogFile();
    const AccountCounts account = loaded.account();
    if (refuseOnceRead(document, request, args.flag("--strict"), run, prep, account, strLog))
        return document.finish(kExitFailed);
    // A failure before the first group was built leaves nothing to keep.
    if (!run.bOk && run.vecImportedIDs.empty())
        document.abandon();
    else if (!document.commit())
        return document.finish(kExitFailed);

    sayOutcome(args, request, prep, run, pManager);
    writeOut(accountAndLog(account, strLog));
    for (const std::string& strLine : account.vecUnwritten)
        printError("warning: " + strLine);
    return document.finish(run.bOk ? 0 : run.bStopped ? kExitStopped : kExitFailed);
}

} // namespace

Command importCommand() {
    Command command;
    command.strName = "import";
    command.strSynopsis = "import PATH...";
    command.strSummary = "import a file set into the document";
    command.strUsage = "Usage: tgimport import PATH... [--db FILE] [--update] [--strict] [--select NAME[=TARGET]]...\n"
                       "                       [--skip-variables] [--statement-year YEAR] [--quiet | --verbose]\n"
                       "                       [--plugin FILE]\n";
    command.strAbout = std::string("Imports a Schedule P file set into the document: for every company and line\n"
                                   "of business a 20x10 and a 10x10 triangle group, with their variables and the\n"
                                   "ratios relative to the industry aggregate. Prints the importer's summary and\n"
                                   "the path of its log. The document is created when the import writes a group.\n"
                                   "\n"
                                   "A PATH is a CSV file or a folder (every .csv file in it, in name order).\n"
                                   "\n") +
                       kAccountHelp;
    command.vecOptions = {
        documentOption(),
        flagOption("--update", "groups that the document already has are updated; without\n"
                               "it an import of a group the document has is refused before\n"
                               "anything is read"),
        flagOption("--strict", "refuse the whole import when the account holds broken input:\n"
                               "nothing is written"),
        selectOption("import only the group NAME (as 'tgimport list' shows it),\n"
                     "under the name TARGET when given; may be repeated"),
        skipVariablesOption(),
        statementYearOption(),
        flagOption("--quiet", "no progress: errors and the summary only", "-q"),
        flagOption("--verbose", "also every group as it is saved", "-v"),
        pluginOption(),
    };
    command.strAfter = "Ctrl-C stops the import after the group being built; the groups built so far\n"
                       "are kept, without their relative ratios, and tgimport says how to complete\n"
                       "the import. A second Ctrl-C ends tgimport at once and leaves the document as\n"
                       "it was before the import.\n"
                       "\n"
                       "Exit status: 0 imported, 1 the import failed, 2 wrong usage, 130 stopped.\n";
    command.nMinArgs = 1;
    command.nMaxArgs = SIZE_MAX;
    command.strTooFew = "import needs at least one file or folder";
    command.arguments = ValueCompletion::File;
    command.fnCheck = [](const Arguments& args) {
        if (args.flag("--quiet") && args.flag("--verbose"))
            throw UsageError("import", "--quiet and --verbose exclude each other");
    };
    command.fnRun = runImport;
    return command;
}

} // namespace tgimport
