// `tgimport show`: one group, one of its triangles (with its development figures), its premiums or exposures.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/ModelTestsText.h"
#include "tgimport/Ratios.h"
#include "tgimport/ReservesReport.h"
#include "tgimport/ShowTexts.h"
#include "tgimport/commands/TableOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tgimport {

namespace {

// The single source of the names offered for --method: the help text and the completion choices
// both come from here, and reserveOptions turns a name back with methodNamed.
std::vector<std::string> methodNames() {
    std::vector<std::string> vec;
    for (Method eMethod : allMethods())
        vec.push_back(methodName(eMethod));
    return vec;
}

// Accepts exactly what tailNamed can read. reserveOptions dereferences the result of the same call
// without a test, so the two must go on using the same function.
std::string checkTail(const std::string& strValue) {
    if (tailNamed(strValue))
        return std::string();
    return "--tail must be exponential, inverse-power or a factor of 1 or more (such as 1.05), not '" + strValue + "'";
}

std::optional<double> parseRatio(const std::string& strValue) {
    double d = 0.0;
    const char* pEnd = strValue.data() + strValue.size();
    // from_chars takes no leading space or '+' and ignores the locale, so the decimal sign is a
    // point everywhere. It stops at the first character that does not fit, hence the comparison of
    // ptr with the end below: "0.65" is read in full, "65%" is not.
    const auto result = std::from_chars(strValue.data(), pEnd, d);
    // The upper bound of 10 catches a percentage typed as a ratio: 0.65 passes and 65 is refused,
    // while 10 itself is still allowed. The finite test is needed because from_chars also reads
    // "inf" and "nan".
    if (strValue.empty() || result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(d) || d <= 0.0 || d > 10.0)
        return std::nullopt;
    return d;
}

std::string checkLossRatio(const std::string& strValue) {
    if (parseRatio(strValue))
        return std::string();
    return "--elr must be a loss ratio above 0, such as 0.65 for 65%, not '" + strValue + "'";
}

//! The reserving options of the command line.
ReserveOptions reserveOptions(const Arguments& args) {
    ReserveOptions options;
    // Drops any methods that a fresh ReserveOptions starts with, so that the report holds only
    // those asked for.
    options.vecMethods.clear();
    // Keeps the order of the command line and the first of any duplicates: mack, bf, mack gives
    // mack, bf. A name that methodNamed does not know is passed over here without a message.
    for (const std::string& strMethod : args.values("--method"))
        if (const std::optional<Method> eMethod = methodNamed(strMethod))
            if (std::find(options.vecMethods.begin(), options.vecMethods.end(), *eMethod) == options.vecMethods.end())
                options.vecMethods.push_back(*eMethod);
    // The dereference relies on checkTail having accepted the value. Without --tail the field
    // keeps its initial value.
    if (!args.values("--tail").empty())
        options.tail = *tailNamed(args.value("--tail"));
    // Left unset without --elr, in which case the expected loss ratio comes from the industry
    // aggregate or the Cape Cod ratio, as the usage text says.
    if (!args.values("--elr").empty())
        options.dExpectedLossRatio = parseRatio(args.value("--elr"));
    options.eFactors = factorChoiceNamed(args.value("--averages")).value_or(FactorChoice::All);
    return options;
}

// Takes the most specific output first: CSV, then the reserves, then ratios and tests, then the
// plain views. The first three return as soon as they have written, so a later branch can count on
// the earlier options being absent.
int runShow(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const std::string strGroup = args.positional()[0];
    // Stays empty when no TRIANGLE is given, and the last branches below use that to choose the
    // view of the whole group.
    const std::string strTriangle = args.positional().size() > 1 ? args.positional()[1] : std::string();
    // CSV goes out before any fitting is set up, because wrapped lines or a note would break it.
    // --ratios only changes which figures it holds.
    if (args.flag("--csv")) {
        writeOut(triangleCsv(store, strGroup, strTriangle, args.flag("--ratios")));
        return 0;
    }
    // The tables fitted to the terminal, with a line that says so.
    TableFit fit;
    fit.nWidth = static_cast<std::size_t>(outputWidth());
    // The lambda holds fit by reference. Its argument, the report, is built with the same fit
    // before the body runs, so the note is asked for only after the layout is done.
    auto fitted = [&](const std::string& strText) {
        return wrapWideLines(strText + fit.note(kWholeLines), fit.nWidth);
    };
    // (The figures find the group as resolveGroup does.)
    if (!args.values("--method").empty()) {
        writeText(fitted(reservesReport(store, strGroup, strTriangle, reserveOptions(args), fit)));
        return 0;
    }
    // --ratios and --tests may be combined. With both, the development figures come first and the
    // tests after; with --tests alone the plain triangle takes the place of the figures.
    if (args.flag("--ratios") || args.flag("--tests")) {
        // --tests: the triangle (or its development figures) and then Mack's tests.
        std::string strOut = args.flag("--ratios") ? ratiosReport(store, strGroup, strTriangle, fit)
                                                   : triangleReport(store, resolveGroup(store, strGroup), strTriangle, fit);
        if (args.flag("--tests"))
            strOut += "\n" + modelTestsReport(store, strGroup, strTriangle);
        writeText(fitted(strOut));
        return 0;
    }
    // From here on the reports take the group's ID, so the name is resolved once for all of them.
    const unsigned nID = resolveGroup(store, strGroup);
    // checkShow allows at most one of these views, so the order of the branches never decides
    // between two options. In the call of valuesReport, false for --premiums can only mean
    // --exposures, since one of the two was given.
    if (args.flag("--triangles"))
        writeOut(triangleNames(store, nID));
    else if (args.flag("--premiums") || args.flag("--exposures"))
        writeText(fitted(valuesReport(store, nID, args.flag("--premiums"), fit)));
    else if (strTriangle.empty())
        writeText(fitted(groupReport(store, nID, fit)));
    else
        writeText(fitted(triangleReport(store, nID, strTriangle, fit)));
    return 0;
}

// Tests how the options go together, and throws at the first conflict. The later tests lean on the
// earlier ones: once --csv meets --tests below, a TRIANGLE is known to be present.
void checkShow(const Arguments& args) {
    const bool bTriangle = args.positional().size() > 1;
    // Each bool adds 0 or 1, so a sum above 1 means two views were asked for: "show G T
    // --premiums" gives 2 and is refused. An empty TRIANGLE adds 0, in line with runShow, which
    // treats it as absent.
    if (args.flag("--premiums") + args.flag("--exposures") + args.flag("--triangles") +
            (bTriangle && !args.positional()[1].empty()) >
        1)
        throw UsageError("show", "show takes one of TRIANGLE, --premiums, --exposures and --triangles");
    // Serves both as the test for any of the three options and as the name to put in the messages,
    // so the user reads about an option actually typed.
    const std::string strFigures = args.lastOf({"--ratios", "--csv", "--tests"});
    if (!strFigures.empty() && !bTriangle)
        throw UsageError("show", strFigures + " needs a TRIANGLE");
    if (args.flag("--csv") && args.flag("--tests"))
        throw UsageError("show", "--tests prints text; it does not go with --csv");
    const bool bMethod = !args.values("--method").empty();
    if (bMethod && !bTriangle)
        throw UsageError("show", "--method needs a TRIANGLE");
    // The reserves are a report of their own, and runShow returns after it; without this rule
    // --ratios or --tests beside --method would be dropped silently.
    if (bMethod && !strFigures.empty())
        throw UsageError("show", "--method and " + strFigures + " are not shown together");
    // These three are read only in reserveOptions, which runs for --method alone, so without it
    // they would have no effect.
    for (const char* szOption : {"--tail", "--elr", "--averages"})
        if (!bMethod && !args.values(szOption).empty())
            throw UsageError("show", std::string(szOption) + " needs --method");
}

} // namespace

Command showCommand() {
    Command command;
    command.strName = "show";
    command.strSynopsis = "show GROUP [TRIANGLE]";
    command.strSummary = "one group, or one of its triangles";
    command.strUsage =
        "Usage: tgimport show GROUP [TRIANGLE [--ratios] [--tests] [--csv] | --premiums | --exposures | --triangles]\n"
        "                     [--db FILE]\n"
        "       tgimport show GROUP TRIANGLE --method METHOD... [--tail TAIL] [--elr RATIO]\n"
        "                     [--averages all|latest-3|latest-5|industry] [--db FILE]\n";
    command.strAbout = "Without TRIANGLE: the members of the group (triangles, premiums, exposures,\n"
                       "modelling sets) and its variables. With TRIANGLE: the triangle as a table of\n"
                       "accident years (rows) by development years (columns, 1 = the accident year\n"
                       "itself); cells outside the triangle are blank.\n"
                       "\n"
                       "GROUP is the group's name, in any case, the ID that 'tgimport groups' shows, or\n"
                       "the start of one name; a name that fits none or several lists the nearest.\n"
                       "\n"
                       "With --method: the reserves of the (cumulative) triangle by each method asked\n"
                       "for, side by side per accident year and in total. Bornhuetter-Ferguson and\n"
                       "Benktander expect the loss ratio --elr of the earned premiums (EP), else the\n"
                       "industry aggregate's chain-ladder loss ratio of the line and shape, else the\n"
                       "Cape Cod ratio; mack adds the standard error and its coefficient of variation.\n";
    command.vecOptions = {
        documentOption(),
        flagOption("--ratios", "also the age-to-age factors of the (cumulative) triangle,\n"
                               "their averages beside the industry's and the chain ladder"),
        flagOption("--csv", "the triangle as CSV for a pipe (with --ratios: its factors,\n"
                            "column j the factor from development j to j + 1)"),
        flagOption("--tests", "also Mack's two tests of the chain ladder's assumptions on the\n"
                              "(cumulative) triangle: calendar-year effect and correlation of\n"
                              "adjacent factors"),
        flagOption("--premiums", "the group's premiums by accident year"),
        flagOption("--exposures", "the group's exposures by accident year"),
        flagOption("--triangles", "the names of the group's triangles, one a line (for scripts)"),
    };
    // The help text and the choices below are both filled from methodNames, so they cannot drift
    // apart.
    Option method = valueOption("--method", "METHOD",
                                "reserves by METHOD, again for several side by side:\n" + choiceList(methodNames()),
                                ValueCompletion::Choices);
    method.vecChoices = methodNames();
    // Takes either a word or a number, so it cannot be a list of choices and is checked by a
    // function instead.
    Option tail = valueOption("--tail", "TAIL",
                              "a tail beyond the last development: exponential or inverse-power\n"
                              "(fitted to the factors), or a factor such as 1.05");
    tail.fnCheck = checkTail;
    Option lossRatio = valueOption("--elr", "RATIO", "the expected loss ratio of bf and benktander (0.65 for 65%)");
    lossRatio.fnCheck = checkLossRatio;
    Option averages = valueOption("--averages", "AVERAGES",
                                  "the factors: volume-weighted over all years (the default),\n"
                                  "the latest 3 or 5, or the industry's",
                                  ValueCompletion::Choices);
    // These must be names that factorChoiceNamed knows: reserveOptions falls back to all years for
    // any other, without a message.
    averages.vecChoices = {"all", "latest-3", "latest-5", "industry"};
    averages.strDefault = "all";
    // The four options are copied here, so their checks, choices and defaults have to be complete
    // by now.
    command.vecOptions.insert(command.vecOptions.end(), {method, tail, lossRatio, averages});
    // runShow reads the first positional argument without looking at the count, which this minimum
    // of 1 makes possible; the maximum of 2 leaves room for TRIANGLE only.
    command.nMinArgs = 1;
    command.nMaxArgs = 2;
    command.strTooFew = "show needs the name of a group";
    command.fnCheck = checkShow;
    command.arguments = ValueCompletion::Groups;
    command.laterArguments = ValueCompletion::Triangles;
    command.fnRun = runShow;
    return command;
}

} // namespace tgimport
