// The reading of a file set that list, check and import share.
#include "tgimport/commands/FileSetRun.h"

#include "host/ZkStringUtil.h"
#include "input/DataFileName.h"
#include "reference/Vocabulary.h"
#include "standin_host/RefCounted.h"
#include "tgimport/Failure.h"
#include "tgimport/FileSetDiagnosis.h"
#include "tgimport/InputPaths.h"
#include "tgimport/TextFormat.h"

#include <boost/filesystem.hpp>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tgimport {

using zksysbase::ZkStringUtil;

// "A=B" gives name A and target B, "A" gives A for both, and "A=B=C" gives A and "B=C". "A=" and
// "=B" return false, though sel is filled even then. The split is provisional: resolveSelections
// goes back to strText once the groups in the files are known.
bool parseSelection(const std::string& strValue, Selection& sel) {
    // NAME=TARGET renames the group; the first '=' separates the two.
    const std::size_t nEq = strValue.find('=');
    // With no '=' nEq is npos, and substr then takes the whole value.
    sel.strName = strValue.substr(0, nEq);
    sel.strTarget = nEq == std::string::npos ? sel.strName : strValue.substr(nEq + 1);
    sel.strText = strValue;
    return !sel.strName.empty() && !sel.strTarget.empty();
}

FileSetRequest fileSetRequest(const Arguments& args) {
    FileSetRequest request;
    request.vecPaths = args.positional();
    for (const std::string& strValue : args.values("--select")) {
        Selection sel;
        // The result is not looked at here; refusing a malformed value is left to checkSelection,
        // which selectOption attaches to the option.
        parseSelection(strValue, sel);
        request.vecSelections.push_back(sel);
    }
    // The two flags are asked for as a pair and give one word, so they cannot both take effect.
    // Neither word means Normal.
    const std::string strVerbosity = args.lastOf({"--quiet", "--verbose"});
    request.verbosity = strVerbosity == "--quiet"     ? Verbosity::Quiet
                        : strVerbosity == "--verbose" ? Verbosity::Verbose
                                                      : Verbosity::Normal;
    request.bSkipVariables = args.flag("--skip-variables");
    request.bUpdate = args.flag("--update");
    // The document stays empty for check. prepareImport goes by that when it decides whether to
    // say that the document is unchanged.
    if (args.command() == "import")
        request.strDocument = args.document();
    return request;
}

namespace {

// An option check returns an empty string for a good value and the message to print for a bad one.
// Using parseSelection here keeps the accepted form equal to the one fileSetRequest reads.
std::string checkSelection(const std::string& strValue) {
    Selection sel;
    return parseSelection(strValue, sel) ? std::string() : "--select needs NAME or NAME=TARGET, not '" + strValue + "'";
}

} // namespace

Option selectOption(const std::string& strHelp) {
    Option option = valueOption("--select", "NAME[=TARGET]", strHelp);
    option.fnCheck = checkSelection;
    return option;
}

Option skipVariablesOption() { return flagOption("--skip-variables", "build no group variables"); }

Option pluginOption() {
    return valueOption("--plugin", "FILE",
                       "the importer plug-in; default diDURara.so beside tgimport,\n"
                       "else PREFIX/lib/tgimport/ of an installed tgimport",
                       ValueCompletion::File);
}

namespace {

std::string checkStatementYear(const std::string& strValue) {
    // The length and the digits are tested before stoi is called, so it can neither throw nor
    // overflow, and values such as "+199" or " 199" are refused although stoi would read them.
    const bool bDigits = strValue.size() == 4 && strValue.find_first_not_of("0123456789") == std::string::npos;
    // Both bounds are included in the range.
    if (bDigits && std::stoi(strValue) >= ambest::kFirstStatementYear && std::stoi(strValue) <= ambest::kLastStatementYear)
        return std::string();
    return "--statement-year needs a year from " + std::to_string(ambest::kFirstStatementYear) + " to " +
           std::to_string(ambest::kLastStatementYear) + ", not '" + strValue + "'";
}

//! The year of --statement-year; 0 when it is not given.
int givenStatementYear(const Arguments& args) {
    // 0 is free to mean "not given", as the option's check asks for a year in the range of the
    // vocabulary. The empty string must not reach stoi, which would throw.
    const std::string strYear = args.value("--statement-year");
    return strYear.empty() ? 0 : std::stoi(strYear);
}

} // namespace

// Used by convert-cas as well, which replaces the help but keeps the check; a change to the check
// applies there too.
Option statementYearOption() {
    Option option = valueOption("--statement-year", "YEAR",
                                "the year of the statement the files hold (accident years\n"
                                "YEAR-19 to YEAR); default: the year of the date in the\n"
                                "data files' names");
    option.fnCheck = checkStatementYear;
    return option;
}

// The option wins over the file names. The text in brackets tells the user which of the two
// sources the year came from.
std::string statementYearLine(const Arguments& args, const std::vector<std::string>& vecDataFiles) {
    int nYear = givenStatementYear(args);
    std::string strFrom = "given with --statement-year";
    if (nYear == 0) {
        std::string strWord;
        boost::gregorian::date date;
        // Only the first data file is looked at, and only its name without the folder, so a date
        // in a folder's name plays no part. The test for an empty list must stay first, as it
        // guards front().
        if (vecDataFiles.empty() ||
            !ambest::readDataFileDate(boost::filesystem::path(vecDataFiles.front()).filename().string(), strWord, date))
            return std::string();
        nYear = static_cast<int>(date.year());
        strFrom = "of the date in the file names";
    }
    return "Statement year " + std::to_string(nYear) + " (" + strFrom + "): accident years " +
           std::to_string(ambest::firstYear20x10(nYear)) + "-" + std::to_string(nYear) + " in the 20x10 groups, " +
           std::to_string(ambest::firstYear10x10(nYear)) + "-" + std::to_string(nYear) + " in the 10x10 groups\n";
}

// A const at namespace scope would be local to its source file; the extern declaration in the
// header, included above, gives this one external linkage.
const char* const kAccountHelp =
    "Every row read but not used is counted by reason in the account beside the\n"
    "log (\"... unused rows.csv\"): broken input (unreadable-number, short-row,\n"
    "long-row, after-empty-line, duplicate-cell, out-of-range,\n"
    "evaluation-year-misuse, company-missing) and rows not used by design\n"
    "(line-not-modelled, type-not-used). One line per reason is printed, and the\n"
    "account's path.\n";

namespace {

//! A manager without the call log (an import makes millions of calls).
standin::ManagerSmPtr newManager() {
    // The log is switched off before the manager is handed to the importer, so no call of the
    // importer's is recorded even while it is being created.
    standin::ManagerSmPtr pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    return pManager;
}

} // namespace

// Members are initialised in the order of their declaration, whatever the order written here: the
// plug-in, the manager, then the importer made from both. They are destroyed in reverse, so the
// plug-in outlives the manager. Reordering the declarations would break this.
LoadedImporter::LoadedImporter(const Arguments& args)
    : m_plugin(args.value("--plugin").empty() ? defaultPluginPath() : args.value("--plugin")),
      m_pManager(newManager()), m_importer(m_plugin.createImporter(m_pManager)) {
    // The importer asks the manager for the import's settings.
    m_pManager->SetStatementYear(givenStatementYear(args));
}

// Prefers the counts the plug-in hands over directly. When batchAccount returns false, the same
// account is read back by way of the log's path.
AccountCounts LoadedImporter::account() const {
    const std::string strLog = utf8(m_importer.getLogFile());
    ambest::BatchAccount batch;
    if (!m_plugin.batchAccount(m_importer, batch))
        return readAccount(strLog);
    // The counts are copied into an array of long long with one place per reason, the form in
    // which accountOfRun is given them.
    long long anCount[ambest::kUnusedReasons];
    std::copy(batch.anCount, batch.anCount + ambest::kUnusedReasons, anCount);
    return accountOfRun(strLog, anCount, batch.nLogError, batch.nAccountError);
}

const std::locale& userLocale() {
    // Made on the first call from the user's environment and kept, so every use of userLocale
    // compares names by the same rules.
    static const std::locale s_userLocale("");
    return s_userLocale;
}

std::vector<std::string> inputFiles(const std::vector<std::string>& vecPaths, const zkdata::TGImporter& importer) {
    // The importer itself decides which extensions are taken, so no list of them has to be kept in
    // step here.
    return expandInputPaths(vecPaths,
                            [&](const std::string& strExt) { return importer.isValidExtension(strExt.c_str()); });
}

const zkdata::TGImporter::TGDescriptorSet& checkFiles(zkdata::TGImporter& importer,
                                                      const std::vector<std::string>& vecFiles,
                                                      std::string& strMessage) {
    // Whatever type of exception comes out becomes an ImporterError, the one type prepareImport
    // catches around this call. The description must be made inside the handler, where there is a
    // current exception. The returned set is passed on by reference, not copied.
    try {
        return importer.checkBatchFiles(vecFiles, strMessage);
    } catch (...) {
        throw ImporterError(describeCurrentException());
    }
}

namespace {

//! The selections as groups of \p setGroups: a value that is a group's name
//! whole names that group, '=' and all; else the first '=' after which the
//! part before names a group separates name and target. A selection repeated
//! as it was is taken once. \warning throws UsageError for a group the files
//! do not hold and for a group selected twice with two targets.
std::vector<Selection> resolveSelections(const std::vector<Selection>& vecGiven,
                                         const zkdata::TGImporter::TGDescriptorSet& setGroups) {
    // Looks a group up by its name, leaving the descriptor's second field empty.
    auto holds = [&](const std::string& strName) {
        return setGroups.count(zkdata::TGImporter::TGDescriptor(strName, "")) != 0;
    };
    std::vector<Selection> vecResolved;
    // Taken by value, because the provisional name and target are rewritten below while the
    // request stays as it was.
    for (Selection sel : vecGiven) {
        // The whole value is tried first: if the files hold a group named "A=B", then "--select
        // A=B" imports it under its own name, even when there is a group A as well.
        if (holds(sel.strText)) {
            sel.strName = sel.strTarget = sel.strText;
        } else {
            // With a group named "A=B" and the value "A=B=C", the first '=' gives "A"; if that is
            // no group, the second gives "A=B" with target "C". An '=' at the very end is passed
            // over, as it would leave an empty target.
            for (std::size_t nEq = sel.strText.find('='); nEq != std::string::npos;
                 nEq = sel.strText.find('=', nEq + 1)) {
                if (holds(sel.strText.substr(0, nEq)) && nEq + 1 < sel.strText.size()) {
                    sel.strName = sel.strText.substr(0, nEq);
                    sel.strTarget = sel.strText.substr(nEq + 1);
                    break;
                }
            }
        }
        // When no split matched, the name is still the part before the first '=', and that is what
        // the message shows.
        if (!holds(sel.strName))
            throw UsageError("import", "these files hold no group '" + sel.strName + "' (see 'tgimport list')");
        // Repeats are found by the source name and then compared by target: "A" and "A=A" are the
        // same selection and taken once, "A=B" and "A=C" are refused. The order of first mention
        // is kept.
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
    // The standard error is asked because the progress display is written there. The call fails
    // when it is no terminal, and a terminal may report 0 columns; both fall back to 80.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

//! \p str without the line ends it starts with (the importer's summary starts with one).
std::string withoutLeadingBlankLines(const std::string& str) {
    // Only line ends are skipped, so leading spaces of the first line of text survive. A text of
    // nothing but line ends becomes empty.
    const std::size_t nStart = str.find_first_not_of("\r\n");
    return nStart == std::string::npos ? std::string() : str.substr(nStart);
}

} // namespace

// Runs in stages, each of which can end it: expand the paths, test the data files' names, let the
// importer check the set, resolve the selections. Errors are printed here, so the caller only
// returns the status. After a status other than 0, prep is filled only as far as the stages got.
int prepareImport(const FileSetRequest& request, zkdata::TGImporter& importer, bool bWantNames,
                  PreparedImport& prep) {
    prep.vecFiles = inputFiles(request.vecPaths, importer);
    const std::vector<std::string>& vecFiles = prep.vecFiles;
    prep.vecDataFiles = dataFilesOf(vecFiles, userLocale());
    // The import's rule of data-file names, before anything is read or made.
    const std::string strInvalid = invalidFileNameMessage(prep.vecDataFiles);
    if (!strInvalid.empty()) {
        printError(strInvalid);
        return kExitFailed;
    }

    // The check fails as the file-set check does, before anything is
    // imported. Only a selection, or a document whose groups may clash, needs
    // the groups the files hold; otherwise the check reads the company
    // directory alone (the whole check with a list that names no data file)
    // and tries to open each data file, instead of reading every data file twice.
    const std::string strDirectory = vecFiles.empty() ? std::string() : companyDirectoryOf(vecFiles.front());
    // (A folder such as the root, whose directory path names another folder, gets the whole check.)
    const bool bLightCheck = request.vecSelections.empty() && !bWantNames && !vecFiles.empty() &&
                             companyDirectoryOf(strDirectory) == strDirectory;
    std::string strCheck;
    // A pointer, because the set is obtained inside the try block and used after it, and a
    // reference could not be bound later.
    const zkdata::TGImporter::TGDescriptorSet* pGroups = nullptr;
    try {
        pGroups = &checkFiles(importer, bLightCheck ? std::vector<std::string>{strDirectory} : vecFiles, strCheck);
    } catch (const ImporterError& e) {
        printError(e.what());
        if (!request.strDocument.empty())
            std::fprintf(stderr, "tgimport: the document %s is unchanged\n", request.strDocument.c_str());
        return kExitFailed;
    }
    // The check above was given the directory alone, so the data files are tried here and the full
    // list is handed to the importer. What is found goes into strCheck, so both kinds of check
    // report through the same test below.
    if (bLightCheck && strCheck.empty()) {
        const std::string strUnopenable = firstUnopenableDataFile(vecFiles, userLocale());
        if (!strUnopenable.empty())
            strCheck = "Failed to open " + strUnopenable;
        importer.setBatchFiles(vecFiles);
    }
    if (!strCheck.empty()) {
        printError(strCheck);
        return kExitFailed;
    }
    // A wrong selection ends with the usage status, unlike the failures above. After a light check
    // there are no selections, so the set, read from the directory only, is never searched.
    try {
        prep.vecSelections = resolveSelections(request.vecSelections, *pGroups);
    } catch (const UsageError& e) {
        printError(e.what());
        return kExitUsage;
    }
    // The two lists run in parallel: the target at an index belongs to the requested name at that
    // index. runBatch passes them on together.
    for (const Selection& sel : prep.vecSelections) {
        prep.vecRequested.push_back(ZkStringUtil::ConvertStringToWString(sel.strName));
        prep.vecTargets.push_back(ZkStringUtil::ConvertStringToWString(sel.strTarget));
    }
    // After a light check the group names were not asked for, so bNamesKnown stays false and
    // vecNames empty. A caller that passes bWantNames rules the light check out and gets the names
    // whenever 0 is returned.
    if (!bLightCheck) {
        prep.bNamesKnown = true;
        if (prep.vecSelections.empty())
            for (const auto& group : *pGroups)
                prep.vecNames.push_back(group.strName);
        else
            for (const Selection& sel : prep.vecSelections)
                prep.vecNames.push_back(sel.strTarget);
        // Sorted here because selections come in the order the user gave them.
        std::sort(prep.vecNames.begin(), prep.vecNames.end());
    }
    return 0;
}

zksysbase::SmartRefCountedPtr<ConsoleAborter> makeProgress(const FileSetRequest& request,
                                                            const std::vector<std::string>& vecFiles) {
    // A selection's progress counts its groups; else the display weighs the data files by size.
    std::vector<ConsoleAborter::DataFile> vecData;
    // With selections the list of files stays empty, and so no sizes are read.
    if (request.vecSelections.empty()) {
        for (const std::string& strPath : dataFilesOf(vecFiles, userLocale())) {
            boost::system::error_code ec;
            // The error code keeps a file whose size cannot be read from throwing. On failure
            // file_size returns the largest value of its type, so ec is tested and 0 is used
            // instead.
            const std::uintmax_t nBytes = boost::filesystem::file_size(strPath, ec);
            vecData.push_back({strPath, ec ? 0 : nBytes});
        }
    }
    // Quiet is tested first and so wins on a terminal too. Plain is for a standard error sent to a
    // file or a pipe.
    const ConsoleAborter::Display display = request.verbosity == Verbosity::Quiet ? ConsoleAborter::Display::Quiet
                                            : ::isatty(STDERR_FILENO)           ? ConsoleAborter::Display::Terminal
                                                                                : ConsoleAborter::Display::Plain;
    return standin::MakeObject<ConsoleAborter>(stderr, display, request.verbosity == Verbosity::Verbose, vecData,
                                               terminalWidth());
}

std::string ImportRun::summary() const { return withoutLeadingBlankLines(utf8(strMessage)); }

namespace {

//! How the importer's line for a set whose every row lies outside its years begins.
const char* const kEveryRowOutside = "every row is outside ";

} // namespace

// Cuts the outside line out, drops the line ends left at the end and adds one back: "x\nevery row
// is outside y\n" becomes "x\n\n", then "x", then "x\n". When that line was all there was, or only
// blanks remain, the result is empty and no bare line is printed.
std::string ImportRun::summaryLines() const {
    std::string strSummary = summary();
    const std::string strOutside = everyRowOutside();
    // The find cannot fail, because everyRowOutside takes its text from the same summary.
    if (!strOutside.empty())
        strSummary.erase(strSummary.find(strOutside), strOutside.size());
    while (!strSummary.empty() && strSummary.back() == '\n')
        strSummary.pop_back();
    return strSummary.find_first_not_of(" \n\r\t") == std::string::npos ? std::string() : strSummary + "\n";
}

// The importer's own reason, when it gave one, replaces the diagnosis file by file. Whether the
// run really gave no group is not tested here; that is for the caller to ask with noGroupAtAll.
std::vector<std::string> noGroupLines(const ImportRun& run, const std::vector<std::string>& vecDataFiles) {
    const std::string strOutside = run.everyRowOutside();
    if (!strOutside.empty())
        return {"no triangle group from these files: " + strOutside};
    return noGroupMessages(vecDataFiles);
}

std::string ImportRun::everyRowOutside() const {
    const std::string strSummary = summary();
    const std::size_t nStart = strSummary.find(kEveryRowOutside);
    if (nStart == std::string::npos)
        return std::string();
    // Takes the text from the phrase up to the line end, without it; anything before the phrase on
    // that line is not included. When no line end follows, the length is larger than what is left
    // and substr stops at the end of the text.
    return strSummary.substr(nStart, strSummary.find('\n', nStart) - nStart);
}

ImportRun runBatch(const FileSetRequest& request, zkdata::TGImporter& importer, const PreparedImport& prep,
                   const zksysbase::SmartRefCountedPtr<ConsoleAborter>& pAborter) {
    ImportRun run;
    // One flag for each requested group, all false, so the list has its full length even if the
    // importer throws before it sets any.
    run.vecImported.assign(prep.vecRequested.size(), false);
    try {
        run.bOk = importer.importBatch(prep.vecRequested, prep.vecTargets, run.vecImported, run.vecImportedIDs,
                                       zksysbase::DualAborterSmPtr(pAborter), run.strMessage, request.bSkipVariables,
                                       false, false, request.bUpdate);
    } catch (...) {
        // The assignment to bOk did not happen, so it is still false, and the text in strFailure
        // tells an exception apart from a batch that returned false.
        run.strFailure = describeCurrentException();
    }
    // Reached after an exception too, so the display is finished on every path.
    pAborter->finish(run.bOk && run.strFailure.empty());
    // A Ctrl-C counts as a stop only when the batch did not succeed; one that arrives as the last
    // group completes leaves bStopped false.
    run.bStopped = !run.bOk && pAborter->IsAborted();
    return run;
}

std::string accountAndLog(const AccountCounts& account, const std::wstring& strLog) {
    // Without a log path the "Log:" line is left out whole, and the account's lines stand alone.
    return accountLines(account) + (strLog.empty() ? std::string() : "Log: " + utf8(strLog) + "\n");
}

} // namespace tgimport
