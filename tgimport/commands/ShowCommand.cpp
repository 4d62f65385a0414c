// `tgimport show`: one group, one of its triangles (with its development figures), its premiums or exposures.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/ModelTestsText.h"
#include "tgimport/Ratios.h"
#include "tgimport/ShowTexts.h"

namespace tgimport {

namespace {

int runShow(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const std::string strGroup = args.positional()[0];
    const std::string strTriangle = args.positional().size() > 1 ? args.positional()[1] : std::string();
    // (The figures find the group as resolveGroup does.)
    if (args.flag("--csv")) {
        writeOut(triangleCsv(store, strGroup, strTriangle, args.flag("--ratios")));
        return 0;
    }
    if (args.flag("--ratios") || args.flag("--tests")) {
        // --tests: the triangle (or its development figures) and then Mack's tests.
        std::string strOut = args.flag("--ratios") ? ratiosReport(store, strGroup, strTriangle)
                                                   : triangleReport(store, resolveGroup(store, strGroup), strTriangle);
        if (args.flag("--tests"))
            strOut += "\n" + modelTestsReport(store, strGroup, strTriangle);
        writeOut(strOut);
        return 0;
    }
    const unsigned nID = resolveGroup(store, strGroup);
    if (args.flag("--premiums") || args.flag("--exposures"))
        writeOut(valuesReport(store, nID, args.flag("--premiums")));
    else if (strTriangle.empty())
        writeOut(groupReport(store, nID));
    else
        writeOut(triangleReport(store, nID, strTriangle));
    return 0;
}

void checkShow(const Arguments& args) {
    const bool bTriangle = args.positional().size() > 1;
    if (args.flag("--premiums") + args.flag("--exposures") + (bTriangle && !args.positional()[1].empty()) > 1)
        throw UsageError("show", "show takes one of TRIANGLE, --premiums and --exposures");
    const std::string strFigures = args.lastOf({"--ratios", "--csv", "--tests"});
    if (!strFigures.empty() && !bTriangle)
        throw UsageError("show", strFigures + " needs a TRIANGLE");
    if (args.flag("--csv") && args.flag("--tests"))
        throw UsageError("show", "--tests prints text; it does not go with --csv");
}

} // namespace

Command showCommand() {
    Command command;
    command.strName = "show";
    command.strSynopsis = "show GROUP [TRIANGLE]";
    command.strSummary = "one group, or one of its triangles";
    command.strUsage =
        "Usage: tgimport show GROUP [TRIANGLE [--ratios] [--tests] [--csv] | --premiums | --exposures] [--db FILE]\n";
    command.strAbout = "Without TRIANGLE: the members of the group (triangles, premiums, exposures,\n"
                       "modelling sets) and its variables. With TRIANGLE: the triangle as a table of\n"
                       "accident years (rows) by development years (columns, 1 = the accident year\n"
                       "itself); cells outside the triangle are blank.\n"
                       "\n"
                       "GROUP is the group's name, in any case, the ID that 'tgimport groups' shows, or\n"
                       "the start of one name; a name that fits none or several lists the nearest.\n";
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
    };
    command.nMinArgs = 1;
    command.nMaxArgs = 2;
    command.strTooFew = "show needs the name of a group";
    command.fnCheck = checkShow;
    command.fnRun = runShow;
    return command;
}

} // namespace tgimport
