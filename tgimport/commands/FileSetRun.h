// What list, check and import share: the plug-in, the file set checked as the
// importer's file-set check does, the selection of groups, the progress
// display and the importer's batch.
#pragma once

#include "standin_host/StandIn.h"
#include "tgimport/Account.h"
#include "tgimport/CommandTable.h"
#include "tgimport/ConsoleAborter.h"
#include "tgimport/PluginLoader.h"

#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! How much an import prints besides errors and its summary.
enum class Verbosity { Quiet, Normal, Verbose };

//! One group to import, and the name it is to get.
struct Selection {
    std::string strName;   //!< up to the first '='
    std::string strTarget; //!< after it (the name when there is none)
    std::string strText;   //!< the whole value, for a group name that holds '='
};

//! What check and import were asked to read, and how.
struct FileSetRequest {
    std::vector<std::string> vecPaths; //!< files and folders
    std::vector<Selection> vecSelections;
    Verbosity verbosity = Verbosity::Normal;
    bool bSkipVariables = false;
    bool bUpdate = false;
    //! The document an import writes; empty for a check.
    std::string strDocument;
};

//! The request of \p args (import or check).
FileSetRequest fileSetRequest(const Arguments& args);

//! \p strValue of --select as a selection; false when its name or target is empty.
bool parseSelection(const std::string& strValue, Selection& sel);

//! The options of import and check; --select with the help \p strHelp.
Option selectOption(const std::string& strHelp);
Option skipVariablesOption();
Option pluginOption();
//! --statement-year YEAR, the year of the statement the files hold when their names carry another date.
Option statementYearOption();
//! The line that states the years of the groups: the statement year (of
//! --statement-year, else of the date \p vecDataFiles' names carry) and its
//! accident years; empty when neither gives one.
std::string statementYearLine(const Arguments& args, const std::vector<std::string>& vecDataFiles);
//! The help's paragraph on the account of unused rows.
extern const char* const kAccountHelp;

//! The plug-in of --plugin (or the default one) with its importer on a
//! manager of its own.
class LoadedImporter {
public:
    explicit LoadedImporter(const Arguments& args);
    zkdata::TGImporter& importer() { return m_importer; }
    const standin::ManagerSmPtr& manager() const { return m_pManager; }
    //! The account of the importer's last batch: as the run gave it (see
    //! accountOfRun), or read back from its file when the plug-in does not
    //! give it. \warning throws std::runtime_error when that file cannot be read.
    AccountCounts account() const;

private:
    Plugin m_plugin;
    standin::ManagerSmPtr m_pManager;
    zkdata::TGImporter& m_importer;
};

//! The user's locale, with which the importer compares file names.
const std::locale& userLocale();

//! The files of \p vecPaths that \p importer takes, folders expanded.
std::vector<std::string> inputFiles(const std::vector<std::string>& vecPaths, const zkdata::TGImporter& importer);

//! The importer's file-set check of \p vecFiles. \warning throws
//! ImporterError with the message of an exception out of the plug-in.
const zkdata::TGImporter::TGDescriptorSet& checkFiles(zkdata::TGImporter& importer,
                                                      const std::vector<std::string>& vecFiles,
                                                      std::string& strMessage);

//! An exception out of the plug-in, turned into a message for the user.
class ImporterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
int prepareImport(const FileSetRequest& request, zkdata::TGImporter& importer, bool bWantNames,
                  PreparedImport& prep);

//! The progress display of an import of \p vecFiles on the standard error.
zksysbase::SmartRefCountedPtr<ConsoleAborter> makeProgress(const FileSetRequest& request,
                                                            const std::vector<std::string>& vecFiles);

//! The outcome of the importer's batch.
struct ImportRun {
    bool bOk = false;
    bool bStopped = false;
    std::wstring strMessage;
    std::string strFailure; //!< an exception out of the importer
    std::vector<bool> vecImported;
    std::vector<unsigned> vecImportedIDs;

    //! True when the batch ran through and neither made nor updated a group:
    //! the file set gave no group at all (no usable rows, or every block
    //! passed over or skipped).
    bool noGroupAtAll() const { return bOk && vecImportedIDs.empty(); }
    //! The importer's summary without its leading line ends.
    std::string summary() const;
    //! summary() and a line end; empty when it says nothing. Without the
    //! line of everyRowOutside(), which the file set's failure says instead.
    std::string summaryLines() const;
    //! The importer's line for a set whose every row lies outside the years
    //! of its statement year; empty when the summary has none.
    std::string everyRowOutside() const;
};

//! Runs the batch of \p prep with \p pAborter showing its progress; Ctrl-C
//! stops it after the group being built.
//! \pre the caller holds an InterruptGuard, and keeps it while it saves what
//! the batch built: a Ctrl-C that comes once the batch has ended then lets
//! the saving finish instead of ending the program in its middle.
ImportRun runBatch(const FileSetRequest& request, zkdata::TGImporter& importer, const PreparedImport& prep,
                   const zksysbase::SmartRefCountedPtr<ConsoleAborter>& pAborter);

//! Why a batch that ran through gave no group, one line for each data file of
//! \p vecDataFiles (as FileSetDiagnosis finds it), or one line when every row
//! lay outside the statement year's years.
std::vector<std::string> noGroupLines(const ImportRun& run, const std::vector<std::string>& vecDataFiles);

//! The account's lines and the log's path, as import and check print them last.
std::string accountAndLog(const AccountCounts& account, const std::wstring& strLog);

} // namespace tgimport
