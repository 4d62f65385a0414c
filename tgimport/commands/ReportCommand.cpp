// `tgimport report`: an HTML report of groups and lines of business, one file or a folder of pages.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/HtmlReport.h"
#include "tgimport/commands/FilterOptions.h"

#include <cstdio>

namespace tgimport {

namespace {

//! Whether --out names one file ("-" or a name ending in .html or .htm) rather than a folder.
bool isOneFile(const std::string& strOut) {
    // Compares from the last character backwards and lower-cases only the characters of strOut, so
    // the suffix passed in must itself be lower case: "Q4.HTML" ends with ".html". The size test
    // has to come first, because std::equal walks the whole suffix and would otherwise run past
    // the front of a shorter strOut.
    auto endsWith = [&](const char* sz) {
        const std::string strEnd(sz);
        return strOut.size() >= strEnd.size() &&
               std::equal(strEnd.rbegin(), strEnd.rend(), strOut.rbegin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    // Any other name counts as a folder, so "report" and "report.txt" both do. An empty name would
    // too, which is why checkReport refuses it before it asks this function.
    return strOut == "-" || endsWith(".html") || endsWith(".htm");
}

// Copies the arguments into one ReportRequest and leaves the selecting and writing to
// writeHtmlReport. It tests nothing itself: the combinations that make no sense are refused in
// checkReport.
int runReport(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    // Built on the store and declared after it, so it is destroyed before the store, and it stays
    // in place for the whole of writeHtmlReport.
    const docstore::ReadSnapshot snapshot(store);
    ReportRequest request;
    request.vecGroups = args.positional();
    request.vecLines = args.values("--line");
    request.strOut = args.value("--out");
    request.bForce = args.flag("--force");
    request.bLineGroups = args.flag("--line-groups");
    request.filter = groupFilter(args);
    // This has to follow the assignment above, which replaces the whole filter. The codes of
    // --line travel in vecLines instead, where several can stand side by side.
    request.filter.strLine.clear(); // the report's --line is its own (repeatable)
    request.bFolder = !isOneFile(request.strOut);
    // The message below needs these counts and is printed only after the call has returned, so an
    // exception leaves no line that claims a written report.
    const ReportCounts counts = writeHtmlReport(store, request);
    // With --out - the report is the standard output; the count goes to the standard error.
    std::fprintf(request.strOut == "-" ? stderr : stdout, "Wrote the report of %zu group%s and %zu line%s to %s%s\n",
                 counts.nGroups, counts.nGroups == 1 ? "" : "s", counts.nLines, counts.nLines == 1 ? "" : "s",
                 request.strOut == "-" ? "the standard output" : request.strOut.c_str(),
                 request.bFolder ? " (open index.html)" : "");
    return 0;
}

// Throws a UsageError for the first rule that is broken and returns silently otherwise. The empty
// --out is tested first because the later test of isOneFile needs a real name.
void checkReport(const Arguments& args) {
    const std::string strOut = args.value("--out");
    if (strOut.empty())
        throw UsageError("report", "report needs --out FILE.html or --out DIR");
    // The options besides GROUP and --line that narrow the selection; one of them is enough to let
    // a single file through.
    const bool bFiltered = args.flag("--company") || args.flag("--name") || args.flag("--shape") || args.flag("--where");
    // A single file must have something selected: "--out all.html" alone is refused, while "--out
    // all.html --shape 10x10" and the folder "--out all" pass. The standard output, "-", counts as
    // one file here and needs a selection too.
    if (isOneFile(strOut) && args.positional().empty() && !args.flag("--line") && !bFiltered)
        throw UsageError("report", "report --out FILE.html needs a GROUP, --line CODE or a filter "
                                   "(a folder, --out DIR, holds every group)");
    if (args.flag("--line-groups") && !args.flag("--line"))
        throw UsageError("report", "--line-groups needs a --line CODE");
}

} // namespace

// Only describes the command; checkReport and runReport are stored as functions and not called
// here.
Command reportCommand() {
    Command command;
    command.strName = "report";
    command.strSynopsis = "report [GROUP...] --out FILE.html|DIR";
    command.strSummary = "an HTML report of groups and lines: one file, or a folder to browse";
    command.strUsage = "Usage: tgimport report [GROUP...] [--line CODE [--line-groups]]... [FILTERS] --out FILE.html\n"
                       "       tgimport report [GROUP...] [--line CODE]... [FILTERS] --out DIR\n"
                       "                       [--force] [--db FILE]\n";
    command.strAbout = "Writes HTML that asks nothing of the network and prints on A4 landscape: for\n"
                       "each group its key variables, paid and incurred triangles, the age-to-age\n"
                       "factors as a heatmap, their averages beside the industry's, the chain ladder,\n"
                       "the reserve methods and charts of paid losses and loss ratios; for each line\n"
                       "every company's relative loss and survival ratio (dots sized by earned\n"
                       "premium) and each company against its peers.\n"
                       "\n"
                       "--out FILE.html (or - for the standard output) writes one file: the lines of\n"
                       "--line and the groups named or selected. --out DIR writes a folder to browse:\n"
                       "index.html, a table of every group selected (all of the document when nothing\n"
                       "selects) with its key figures, searchable, filtered by line and shape and\n"
                       "sorted by any column; a page per group and per line, linked both ways.\n"
                       "GROUP is a name as show takes it; a company number gives all its groups.\n";
    command.vecOptions = {
        documentOption(),
        valueOption("--line", "CODE", "a line of business; may be repeated (in a folder: its groups)",
                    ValueCompletion::Lines),
        flagOption("--line-groups", "a section for every group of each --line too (one file)"),
    };
    // The filters bring a --line of their own. It is left out because the report has already
    // declared its repeatable one above, and the name must not stand twice in the list.
    for (const Option& option : filterOptions())
        if (option.strName != "--line")
            command.vecOptions.push_back(option);
    command.vecOptions.push_back(valueOption("--out", "FILE.html|DIR", "the report to write", ValueCompletion::File));
    command.vecOptions.push_back(
        flagOption("--force", "write one file of more than 500 groups, or into a folder that is not empty"));
    // SIZE_MAX sets no practical limit on the number of GROUP arguments, and for the same reason
    // the later arguments complete to groups just as the first does.
    command.nMaxArgs = SIZE_MAX;
    command.arguments = ValueCompletion::Groups;
    command.laterArguments = ValueCompletion::Groups;
    command.fnCheck = checkReport;
    command.fnRun = runReport;
    return command;
}

} // namespace tgimport
