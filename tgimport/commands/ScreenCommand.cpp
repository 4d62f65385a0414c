// `tgimport screen`: every company of a line against its peers.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/ScreenTable.h"
#include "tgimport/commands/TableOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tgimport {

namespace {

//! The number \p str holds in full; false when it holds anything else.
bool parseNumber(const std::string& str, double& d) {
    // strtod reads nothing from an empty string and leaves pEnd on the terminator, so without this
    // test the check at the end would take "" for the number 0.
    if (str.empty())
        return false;
    char* pEnd = nullptr;
    d = std::strtod(str.c_str(), &pEnd);
    // The whole string must have been used, so "12x" fails at the 'x'. The finite test refuses
    // "nan", "inf" and values that overflow, such as "1e999". As d is written even when the result
    // is false, callers must look at the result first.
    return *pEnd == '\0' && std::isfinite(d);
}

// Returns the message of a usage error, or an empty string when the value is accepted, as the
// other value checks here do. The && makes sure that d is compared only after it was parsed in
// full.
std::string checkThreshold(const std::string& strValue) {
    double d = 0;
    return parseNumber(strValue, d) && d > 0 ? std::string()
                                             : "--threshold needs a number above 0, not '" + strValue + "'";
}

//! The limits of --bands, "1000,10000,100000"; empty when they are not ascending numbers.
std::vector<double> bandLimits(const std::string& strValue) {
    std::vector<double> vec;
    std::size_t nAt = 0;
    // The <= is deliberate: after a trailing comma nAt equals the size, and one more pass sees the
    // empty last piece, which parseNumber refuses. With < the value "1000," would be accepted. An
    // empty value gets one pass for the same reason.
    while (nAt <= strValue.size()) {
        // For the last piece find gives npos, which min turns into the size. That makes nAt the
        // size plus 1 below and ends the loop.
        const std::size_t nComma = std::min(strValue.find(',', nAt), strValue.size());
        double d = 0;
        // Each limit must be strictly above the one before. "1000,10000" gives two limits, while
        // "1000,1000" fails on its second piece and drops the first as well.
        if (!parseNumber(strValue.substr(nAt, nComma - nAt), d) || (!vec.empty() && d <= vec.back()))
            return {};
        vec.push_back(d);
        nAt = nComma + 1;
    }
    return vec;
}

// Runs the same parser that runScreen uses later, so a value accepted here cannot come out empty
// there.
std::string checkBands(const std::string& strValue) {
    return bandLimits(strValue).empty()
               ? "--bands needs ascending limits separated by commas (1000,10000,100000), not '" + strValue + "'"
               : std::string();
}

// The check is given only the value of --sort, not the other arguments, so it asks for the columns
// with a fixed 10. Its message gives examples instead of the full list that checkSortColumn
// prints.
std::string checkSort(const std::string& strValue) {
    if (isSortColumn(strValue, screenColumns(10)))
        return std::string();
    return "--sort must be a column of the screen's csv or json (such as max_abs_z, z_1_2, held_vs_cl_se, "
           "company_name), with '-' before it for descending order, not '" + strValue + "'";
}

// Computes the screen, turns it into records, sorts and cuts them, and only then chooses between
// raw output and a table fitted to the terminal.
int runScreen(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    ScreenRequest request;
    request.strLine = args.value("--line");
    request.strShape = args.value("--shape");
    request.strTriangle = args.value("--triangle");
    // No test of the result is needed: the value is either the default "3" or one that
    // checkThreshold accepted.
    request.dThreshold = std::strtod(args.value("--threshold").c_str(), nullptr);
    // Without --bands the limits stay as ScreenRequest sets them up, and the size bands are the
    // line's quartiles.
    if (args.flag("--bands"))
        request.vecBandLimits = bandLimits(args.value("--bands"));
    const ScreenResult result = screenOf(store, request);
    RecordTable table = screenRecords(result);
    // Sorting must come before --top, since the rows kept are the first ones of this order.
    table.sort(args.value("--sort"));
    if (args.flag("--top"))
        table.keepFirst(static_cast<std::size_t>(std::atol(args.value("--top").c_str())));
    const std::string strFormat = args.value("--format");
    // The formats meant for other programs leave here with no heading, note or line wrapping,
    // which would spoil them for a parser.
    if (strFormat != "table") {
        writeOut(table.format(strFormat));
        return 0;
    }
    // The heading counts companies, so the row of the reference is taken off: 6 rows with a
    // reference give 5. Counting after keepFirst makes it the number shown, not the number in the
    // line.
    const std::size_t nShown = table.size() - (result.screen.reference ? 1 : 0);
    TableFit fit;
    fit.nWidth = static_cast<std::size_t>(outputWidth());
    // Kept as a statement of its own because format receives fit by address and fit.note is asked
    // below. Inside one expression of + the order of the two calls would not be fixed.
    const std::string strTable = table.format("table", &fit, 2);
    writeOut(wrapLines(screenHeading(result, request, nShown), headingWidth(fit)) + "\n" +
             wrapWideLines(strTable + fit.note(kWholeLines), fit.nWidth));
    return 0;
}

} // namespace

Command screenCommand() {
    Command command;
    command.strName = "screen";
    command.strSynopsis = "screen --line CODE";
    command.strSummary = "every company of a line against its peers";
    command.strUsage = "Usage: tgimport screen --line CODE [--triangle NAME] [--shape 10x10|20x10]\n"
                       "                       [--format table|csv|tsv|json] [--sort COLUMN] [--top N]\n"
                       "                       [--threshold Z] [--bands LIMITS] [--db FILE]\n";
    command.strAbout =
        "One row per company of the line, the industry aggregate \"99200\" first as the\n"
        "reference: at each development age the company's volume-weighted factor, its\n"
        "percentile among the line's companies and its robust z-score (distance from\n"
        "the line's median in units of 1.4826 x the median absolute deviation), flagged\n"
        "where |z| passes the threshold; its size band (the quartile of the earned\n"
        "premium of the latest accident year, or --bands) and its percentile within the\n"
        "band; the reserves held on the latest diagonal against the chain-ladder and\n"
        "Bornhuetter-Ferguson (industry loss ratio) indications, with Mack's standard\n"
        "error and the distance of held from the chain ladder in standard errors; and\n"
        "Mack's two tests of the chain ladder's assumptions. A figure the triangle\n"
        "cannot give is empty ('-'), and the notes column of csv and json says why.\n"
        "The table shows the z-scores and the reserve picture; csv, tsv and json give\n"
        "every column (factor, percentile, z, band percentile and flag of each age).\n";
    Option line = valueOption("--line", "CODE", "the line of business (WC, PPA, CAL, ...)", ValueCompletion::Lines);
    Option sort = valueOption("--sort", "COLUMN",
                              "order by a column of the csv, descending with '-' before it;\n"
                              "default -max_abs_z (the most unusual first)");
    // runScreen reads --sort and --threshold without asking whether they were given, so both need
    // a default. --bands has none, because there its absence is what selects the quartiles.
    sort.strDefault = "-max_abs_z";
    sort.fnCheck = checkSort;
    Option threshold = valueOption("--threshold", "Z", "flag a factor whose |z| passes Z (default 3)");
    threshold.strDefault = "3";
    threshold.fnCheck = checkThreshold;
    Option bands = valueOption("--bands", "LIMITS", "size bands at these earned premiums (1000,10000,100000)\n"
                                                    "instead of the line's quartiles");
    bands.fnCheck = checkBands;
    // The options are copied into the list, so every default and check must be set on them before
    // this point.
    command.vecOptions = {documentOption(),
                          line,
                          lossTriangleOption(),
                          lineShapeOption("10x10 (the default) or 20x10"),
                          recordFormatOption(),
                          sort,
                          topOption("the first N companies only (the aggregate stays)"),
                          threshold,
                          bands};
    // The value checks of the options see one value at a time; that --line is present at all can
    // only be tested here, on the whole command line.
    command.fnCheck = [](const Arguments& args) {
        if (!args.flag("--line"))
            throw UsageError("screen", "screen needs --line CODE");
    };
    command.fnRun = runScreen;
    return command;
}

} // namespace tgimport
