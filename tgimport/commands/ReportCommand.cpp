// `tgimport report`: one self-contained HTML file of groups and lines of business.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/HtmlReport.h"

#include <cstdio>

namespace tgimport {

namespace {

int runReport(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const ReportRequest request{args.positional(), args.values("--line"), args.value("--out"), args.flag("--force"),
                                args.flag("--line-groups")};
    const ReportCounts counts = writeHtmlReport(store, request);
    std::printf("Wrote the report of %zu group%s and %zu line%s to %s\n", counts.nGroups, counts.nGroups == 1 ? "" : "s",
                counts.nLines, counts.nLines == 1 ? "" : "s", request.strOut.c_str());
    return 0;
}

void checkReport(const Arguments& args) {
    if (args.positional().empty() && !args.flag("--line"))
        throw UsageError("report", "report needs a GROUP or --line CODE");
    if (args.value("--out").empty())
        throw UsageError("report", "report needs --out FILE.html");
    if (args.flag("--line-groups") && !args.flag("--line"))
        throw UsageError("report", "--line-groups needs a --line CODE");
}

} // namespace

Command reportCommand() {
    Command command;
    command.strName = "report";
    command.strSynopsis = "report GROUP... --out FILE.html";
    command.strSummary = "an HTML report of groups or lines";
    command.strUsage = "Usage: tgimport report [GROUP...] [--line CODE [--line-groups]]... --out FILE.html\n"
                       "                       [--force] [--db FILE]\n";
    command.strAbout = "Writes one self-contained HTML file (no network, printable): for each GROUP\n"
                       "its key variables, paid and incurred triangles, the age-to-age factors as a\n"
                       "heatmap, their averages beside the industry's, the chain ladder and charts of\n"
                       "paid losses and loss ratios; for each --line (a code such as WC, as in the\n"
                       "group names) every company's relative loss and survival ratio, linked to the\n"
                       "company's section when the report has one.\n";
    command.vecOptions = {
        documentOption(),
        valueOption("--line", "CODE", "a line of business; may be repeated", ValueCompletion::Lines),
        flagOption("--line-groups", "a section for every group of each --line too"),
        valueOption("--out", "FILE.html", "the report to write", ValueCompletion::File),
        flagOption("--force", "replace an existing FILE.html; write a report of more than\n"
                              "500 groups"),
    };
    command.nMaxArgs = SIZE_MAX;
    command.fnCheck = checkReport;
    command.fnRun = runReport;
    return command;
}

} // namespace tgimport
