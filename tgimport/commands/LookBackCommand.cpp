// `tgimport lookback`: how a method's projections from an earlier evaluation came out.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/LookBackTable.h"
#include "tgimport/commands/TableOptions.h"

#include <cstdlib>

namespace tgimport {

namespace {

// Runs the look-back for one group or for a whole line of business and prints the result. The
// checks of single values and checkLookBack, which judges the options together, belong before
// runLookBack, which converts the texts to numbers without testing them again. The result becomes
// a RecordTable that feeds every format; only the table format adds a heading, a summary and a
// note on the fit. Whether the result is for a group or a line decides on sorting, --top and the
// summary.
std::string checkYearsBack(const std::string& strValue) {
    // Digits only, a value above 0 and at most three characters, so 1 to 999 pass. "0" and "1000"
    // are refused, "-5" fails on its sign, and "010" passes as 10.
    return strValue.find_first_not_of("0123456789") == std::string::npos && std::atol(strValue.c_str()) > 0 &&
                   strValue.size() < 4
               ? std::string()
               : "--years-back needs a count of years above 0, not '" + strValue + "'";
}

std::string checkSort(const std::string& strValue) { return checkSortColumn(strValue, lookBackColumns()); }

int runLookBack(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    LookBackRequest request;
    // nMaxArgs allows one positional at most, so the first is the GROUP. Without one, the request
    // goes by --line.
    if (!args.positional().empty())
        request.strGroup = args.positional()[0];
    request.strLine = args.value("--line");
    request.strShape = args.value("--shape");
    request.strTriangle = args.value("--triangle");
    // Assigned only when the option was given, so that otherwise the request keeps the methods it
    // starts with. --years-back below works the same way.
    if (args.flag("--method"))
        request.vecMethods = args.values("--method");
    if (args.flag("--years-back"))
        request.nYearsBack = std::atoi(args.value("--years-back").c_str());
    const LookBackResult result = lookBackOf(store, request);
    RecordTable table = lookBackRecords(result);
    // Sorting and cutting are for the companies of a line. They come before the format is chosen,
    // so csv, tsv and json are ordered and shortened too.
    if (!result.bGroup) {
        table.sort(args.value("--sort"));
        // Cut after the sort: "--sort -distance --top 5" keeps the five rows that head the sorted
        // table, not the first five as computed.
        if (args.flag("--top"))
            table.keepFirst(static_cast<std::size_t>(std::atol(args.value("--top").c_str())));
    }
    const std::string strFormat = args.value("--format");
    if (strFormat != "table") {
        writeOut(table.format(strFormat));
        return 0;
    }
    TableFit fit;
    fit.nWidth = static_cast<std::size_t>(outputWidth());
    // The table is laid out first, because the heading's width and the note below are both taken
    // from this fit.
    std::string strOut = table.format("table", &fit, 2);
    // The summary is made from the result, not from the table, so --top shortens the rows without
    // changing the figures under them.
    if (!result.bGroup)
        strOut += "\n" + lookBackSummaryText(result);
    // The heading is wrapped by itself to a width taken from the fit; the table, summary and note
    // are wrapped together to the output width.
    writeOut(wrapLines(lookBackHeading(result), headingWidth(fit)) + "\n" +
             wrapWideLines(strOut + fit.note(kWholeLines), fit.nWidth));
    return 0;
}

void checkLookBack(const Arguments& args) {
    const bool bGroup = !args.positional().empty();
    // Equal values mean that both were given or that neither was, and bGroup tells which. Past
    // this test exactly one of the two is there.
    if (bGroup == args.flag("--line"))
        throw UsageError("lookback", bGroup ? "lookback takes a GROUP or --line CODE, not both"
                                            : "lookback needs a GROUP or --line CODE");
    // The three options tested here and the list given to lastOf have to stay the same, since the
    // message takes the option's name from that list.
    if (bGroup && (args.flag("--shape") || args.flag("--sort") || args.flag("--top")))
        throw UsageError("lookback", std::string(args.lastOf({"--shape", "--sort", "--top"})) +
                                         " is for a line (--line CODE), not for a GROUP");
}

} // namespace

Command lookBackCommand() {
    Command command;
    command.strName = "lookback";
    command.strSynopsis = "lookback GROUP | --line CODE";
    command.strSummary = "how a method's projections of earlier years came out";
    command.strUsage = "Usage: tgimport lookback GROUP [--method METHOD]... [--years-back K] [--triangle NAME]\n"
                       "                         [--format table|csv|tsv|json] [--db FILE]\n"
                       "       tgimport lookback --line CODE [--method METHOD]... [--years-back K] [--shape SHAPE]\n"
                       "                         [--triangle NAME] [--format table|csv|tsv|json] [--sort COLUMN]\n"
                       "                         [--top N] [--db FILE]\n";
    command.strAbout =
        "Cuts each triangle at the evaluation K years before the latest and projects\n"
        "every accident year from the cut with METHOD, using only what the cut triangle\n"
        "holds (its own factors), to the age the year has at the latest evaluation but\n"
        "no further than the cut triangle's last age; then compares the projection with\n"
        "what the later diagonals show: actual, expected, actual / expected and the\n"
        "distance (actual - expected) / Mack's standard error. For a GROUP, by accident\n"
        "year and in total; for a line, the total of each company, how many fell inside\n"
        "one and two standard errors, a histogram of the distances and a\n"
        "Kolmogorov-Smirnov test of their percentiles against a uniform distribution.\n";
    Option method = valueOption("--method", "METHOD",
                                "chain-ladder (the default; with Mack's standard error), bf\n"
                                "(Bornhuetter-Ferguson with the industry's loss ratio at the cut)\n"
                                "or cape-cod; may be repeated",
                                ValueCompletion::Choices);
    // The choices come from lookBackMethods(), while the help text above names the methods by
    // hand; a new method needs a change to that text as well.
    for (const LookBackMethodName& name : lookBackMethods())
        method.vecChoices.push_back(name.szName);
    Option years = valueOption("--years-back", "K", "cut K years back (default: half the accident years,\n"
                                                    "5 for a 10x10 and 10 for a 20x10 group)");
    years.fnCheck = checkYearsBack;
    Option line = valueOption("--line", "CODE", "every company of this line of business", ValueCompletion::Lines);
    Option sort = valueOption("--sort", "COLUMN", "order the companies by a column of the csv, descending\n"
                                                  "with '-' before it (-distance)");
    sort.fnCheck = checkSort;
    // The list copies the options, so their checks and choices are all set above it.
    command.vecOptions = {documentOption(),
                          method,
                          years,
                          line,
                          lineShapeOption("10x10 (the default) or 20x10, with --line"),
                          lossTriangleOption(),
                          recordFormatOption(),
                          sort,
                          topOption("the first N companies only")};
    // One GROUP at most. No minimum is set, as the --line form has no positional; checkLookBack
    // refuses a call with neither.
    command.nMaxArgs = 1;
    command.fnCheck = checkLookBack;
    command.arguments = ValueCompletion::Groups;
    command.fnRun = runLookBack;
    return command;
}

} // namespace tgimport
