// `tgimport check`: a file set read exactly as an import would, into memory only.
#include "tgimport/Account.h"
#include "tgimport/CommandTable.h"
#include "tgimport/FileSetDiagnosis.h"
#include "tgimport/LocaleCheck.h"
#include "tgimport/TextFormat.h"
#include "tgimport/commands/FileSetRun.h"

#include <cstdio>

namespace tgimport {

namespace {

// Reads the given files through the plug-in's importer into memory, prints what an import would
// give, and turns the outcome into the exit status. Control runs from the request through
// preparation and the batch to the reports: the summary or error first, then the account, then
// complaints about broken input or unwritten files. The status starts at 0 and, once a step has
// set it, no later step puts it back to 0. checkCommand describes the command line and hands over
// runCheck as the function to run.
int runCheck(const Arguments& args) {
    // The plug-in makes the user's locale when it is loaded.
    ensureUsableLocale();
    // The import's reading, into the in-memory host alone: no document is opened.
    const FileSetRequest request = fileSetRequest(args);
    LoadedImporter loaded(args);
    zkdata::TGImporter& importer = loaded.importer();
    PreparedImport prep;
    // A nonzero status is returned as it is, before the batch starts, so neither summary nor
    // account is printed.
    if (const int nStatus = prepareImport(request, importer, false, prep))
        return nStatus;
    // Lives until the function returns, so it covers the reporting as well as the batch.
    const InterruptGuard guard;
    const ImportRun run = runBatch(request, importer, prep, makeProgress(request, prep.vecFiles));
    // This failure ends the command without an account, whereas a run that is merely not bOk goes
    // on to print one.
    if (!run.strFailure.empty()) {
        printError(run.strFailure);
        return kExitFailed;
    }
    const std::wstring strLog = importer.getLogFile();
    const AccountCounts account = loaded.account();
    int nStatus = 0;
    if (!run.bOk) {
        printError((run.bStopped ? "check stopped: " : "check failed: ") + utf8(run.strMessage));
        nStatus = run.bStopped ? kExitStopped : kExitFailed;
    } else if (run.noGroupAtAll()) {
        // The run itself succeeded but made no group: the summary is still written, the reasons
        // follow as errors, and the check counts as failed.
        writeOut(run.summaryLines());
        for (const std::string& strLine : noGroupLines(run, prep.vecDataFiles))
            printError(strLine);
        nStatus = kExitFailed;
    } else {
        std::printf("An import of these files would give:\n%s\n%s", run.summary().c_str(),
                    statementYearLine(args, prep.vecDataFiles).c_str());
    }
    writeOut(accountAndLog(account, strLog));
    // Asked only while the status is still 0, so a stopped check keeps kExitStopped.
    if (nStatus == 0 && account.hasBrokenInput()) {
        printError("these files hold broken input (see the account)");
        nStatus = kExitFailed;
    }
    // A check whose log or account is not whole has not done its work.
    for (const std::string& strLine : account.vecUnwritten)
        printError(strLine);
    // Replaces even kExitStopped: a stopped check with an unwritten account exits with
    // kExitFailed.
    if (!account.vecUnwritten.empty())
        nStatus = kExitFailed;
    std::printf("Nothing was written but the log%s.\n", account.strPath.empty() ? "" : " and the account");
    return nStatus;
}

} // namespace

Command checkCommand() {
    Command command;
    command.strName = "check";
    command.strSynopsis = "check PATH...";
    command.strSummary = "read a file set as an import would, writing nothing";
    command.strUsage = "Usage: tgimport check PATH... [--select NAME[=TARGET]]... [--skip-variables]\n"
                       "                      [--statement-year YEAR] [--quiet] [--plugin FILE]\n";
    command.strAbout = std::string("Reads a Schedule P file set exactly as an import would, into memory only, and\n"
                                   "prints the importer's summary (the groups an import would make and skip) and\n"
                                   "the account of the rows it did not use. Writes nothing but the log and its\n"
                                   "account.\n"
                                   "\n") +
                       kAccountHelp;
    command.vecOptions = {selectOption("read only the group NAME, as import does"), skipVariablesOption(),
                          statementYearOption(),
                          flagOption("--quiet", "no progress: errors, the summary and the account only", "-q"),
                          pluginOption()};
    command.strAfter = "Exit status: 0 no broken input, 1 broken input found or the check failed,\n"
                       "2 wrong usage.\n";
    command.nMinArgs = 1;
    command.nMaxArgs = SIZE_MAX;
    command.strTooFew = "check needs at least one file or folder";
    command.arguments = ValueCompletion::File;
    command.fnRun = runCheck;
    return command;
}

} // namespace tgimport
