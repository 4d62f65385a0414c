// `tgimport convert-cas`: the public CAS Loss Reserving Database as a file set to import.
#include "reference/Vocabulary.h"
#include "tgimport/CasConversion.h"
#include "tgimport/CommandTable.h"
#include "tgimport/commands/FileSetRun.h"

#include <cstdio>
#include <string>

namespace tgimport {

namespace {

//! "1 company", "2 companies".
std::string counted(long long n, const char* szOne, const char* szMany) {
    // Only exactly 1 takes the singular, so a count of 0 reads "0 rows".
    return std::to_string(n) + " " + (n == 1 ? szOne : szMany);
}

// convertCas does all the reading and writing; what follows only reports the counts, years and
// paths it returned. A missing --out is refused by checkConvertCas and is not tested again here.
int runConvertCas(const Arguments& args) {
    const std::string strYear = args.value("--statement-year");
    // std::stoi throws on an empty string, so a missing --statement-year is passed on as 0. The
    // option's own check accepts only four digits, a form that stoi reads whole.
    const CasConversion done = convertCas(args.positional(), args.value("--out"), strYear.empty() ? 0 : std::stoi(strYear));
    const std::string strCompanies = counted(static_cast<long long>(done.nCompanies), "company", "companies");
    // The strings made by counted are temporaries that live until the end of the full expression,
    // so their c_str() pointers stay valid for the whole printf call. Moving one into a separate
    // const char* variable would leave it dangling.
    std::printf("Read %s of %s in %s (%s), accident years %d-%d as at %d\n",
                counted(done.nRowsRead, "row", "rows").c_str(), strCompanies.c_str(),
                counted(static_cast<long long>(done.nLines), "line", "lines").c_str(),
                counted(static_cast<long long>(done.nBlocks), "block", "blocks").c_str(), done.nFirstAccidentYear,
                done.nLastAccidentYear, done.nDataYear);
    // This note and the next two appear only when there is something to tell, so a conversion that
    // left nothing out and moved no year prints just the first and last messages.
    if (done.nRowsAfterStatement != 0)
        std::printf("Left out %s evaluated after %d (the lower triangle, from later statements)\n",
                    counted(done.nRowsAfterStatement, "row", "rows").c_str(), done.nDataYear);
    if (done.nUnreadableFigures != 0)
        std::printf("Left out %s (their cells stay empty)\n",
                    counted(done.nUnreadableFigures, "figure that is no number", "figures that are no numbers").c_str());
    // The sign is printed as well: data as at 1997 with statement year 2007 gives "+10", and the
    // reverse gives "-10".
    if (done.nStatementYear != done.nDataYear)
        std::printf("Every year moved by %+d to the statement year %d\n", done.nStatementYear - done.nDataYear,
                    done.nStatementYear);
    // The two "Wrote" paths come from the conversion's result, whereas the suggested import
    // command repeats --out as it was typed.
    std::printf("Wrote %s (%s and the industry aggregate %s, the sum of the companies per line)\n"
                "  and %s (%s)\n"
                "Import them with: tgimport import %s\n",
                done.strDirectoryPath.c_str(), strCompanies.c_str(), ambest::kIndustryCompany,
                done.strDataPath.c_str(), counted(done.nRowsWritten, "row", "rows").c_str(), args.value("--out").c_str());
    return 0;
}

// Only the presence of --out is tested here. The form of the year is the business of the option's
// own check, and the number of files that of nMinArgs.
void checkConvertCas(const Arguments& args) {
    if (args.value("--out").empty())
        throw UsageError("convert-cas", "convert-cas needs --out DIR");
}

} // namespace

Command convertCasCommand() {
    Command command;
    command.strName = "convert-cas";
    command.strSynopsis = "convert-cas FILE... --out DIR";
    command.strSummary = "the CAS Loss Reserving Database as a file set to import";
    command.strUsage = "Usage: tgimport convert-cas FILE... --out DIR [--statement-year YEAR]\n";
    command.strAbout =
        "Converts CSV files of the CAS Loss Reserving Database (Schedule P data of US\n"
        "insurers, published by the Casualty Actuarial Society) into a file set in the\n"
        "importer's input format: \"General Info.csv\" with the companies, and\n"
        "\"CAS Schedule YYYY1231.csv\" with their paid (38), incurred with bulk and IBNR\n"
        "(37), bulk and IBNR (39), direct and ceded earned premium (43, 44) and net\n"
        "earned premium (3) figures, and the industry aggregate 99200 as the sum of the\n"
        "companies per line. A FILE is the joined form with a LOB column, or a file of\n"
        "one line whose columns end in the line's Schedule P suffix (IncurLoss_D:\n"
        "workers' compensation). Evaluations after the last accident year (the lower\n"
        "triangle of the per-line files) are left out.\n";
    // The shared option brings its name and its year check along; only the help is replaced,
    // because the default here is the data's last accident year and not a date in the file names.
    Option year = statementYearOption();
    year.strHelp = "the statement year of the file set; every year is moved by\n"
                   "the difference (default: the data's last accident year)";
    command.vecOptions = {valueOption("--out", "DIR", "the folder of the file set (made when missing; it must\n"
                                                      "hold no CSV file)",
                                      ValueCompletion::Folder),
                          year};
    // One file or more; SIZE_MAX stands for no upper limit.
    command.nMinArgs = 1;
    command.nMaxArgs = SIZE_MAX;
    command.strTooFew = "convert-cas needs at least one CAS file";
    command.fnCheck = checkConvertCas;
    command.arguments = ValueCompletion::File;
    command.fnRun = runConvertCas;
    return command;
}

} // namespace tgimport
