// `tgimport groups`: the groups of the document, filtered, sorted, as a table or a machine format.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/GroupList.h"
#include "tgimport/TableLayout.h"
#include "tgimport/TextFormat.h"
#include "tgimport/commands/FilterOptions.h"
#include "tgimport/commands/TableOptions.h"

#include <algorithm>

namespace tgimport {

namespace {

// Prints the groups of a document opened read-only, reading under one snapshot. The filter picks
// the groups, then they are sorted, and only then does the format split the path. The machine
// formats write the records alone, so that a program can read them, while the table gets a heading
// with counts, source and accident years. groupsCommand() ties this run and the check of --sort to
// the command line.
int runGroups(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const GroupFilter filter = groupFilter(args);
    const std::string strFormat = args.value("--format");
    std::size_t nTotal = 0;
    std::vector<GroupRecord> vecGroups = selectGroups(store, filter, nTotal);
    sortGroups(vecGroups, args.value("--sort"));
    if (strFormat != "table") {
        writeOut(formatGroups(vecGroups, strFormat, 0));
        return 0;
    }
    const std::string strSource = utf8(store.documentSource());
    // The accident years the listed groups span (the statement years of their imports).
    int nFirstYear = 0;
    // Both years stay 0 when no group is listed; the heading then leaves the span out.
    int nLastYear = 0;
    for (const GroupRecord& group : vecGroups) {
        // The last accident year counts the first one in: 10 origins from 2010 end in 2010 + 10 -
        // 1 = 2019.
        const int nLast = group.nFirstYear + group.nOrigins - 1;
        // 0 stands for "no group seen yet". Without that case std::min would keep the 0 and the
        // span would start at year 0. With groups starting in 2010 and 2005 it goes 0, 2010, 2005.
        nFirstYear = nFirstYear == 0 ? group.nFirstYear : std::min(nFirstYear, group.nFirstYear);
        nLastYear = std::max(nLastYear, nLast);
    }
    // Without a filter the heading reads "12 groups", with one "3 of 12 groups"; singular or
    // plural follows the total, not the number listed.
    std::string strOut = "Document " + store.path() + ": " +
                         (filter.empty() ? std::string() : std::to_string(vecGroups.size()) + " of ") +
                         std::to_string(nTotal) + (nTotal == 1 ? " group" : " groups") +
                         (strSource.empty() ? std::string() : ", data source " + strSource) +
                         (vecGroups.empty() ? std::string()
                                            : ", accident years " + std::to_string(nFirstYear) + "-" +
                                                  std::to_string(nLastYear)) +
                         "\n";
    const std::size_t nWidth = static_cast<std::size_t>(outputWidth());
    // Wrapped before the table is added, so that only the heading is broken here; the table gets
    // the same width through formatGroups.
    strOut = wrapWideLines(strOut, nWidth);
    // When nothing matches, the heading with its "0 of 12 groups" is the whole output, and the
    // exit status is still 0.
    if (!vecGroups.empty()) {
        strOut += "\n" + formatGroups(vecGroups, strFormat, nWidth);
    }
    writeText(strOut);
    return 0;
}

// Checks against the same sortColumns() that the help text of --sort lists, so the two cannot
// drift apart.
std::string checkSort(const std::string& strValue) { return checkSortColumn(strValue, sortColumns()); }

} // namespace

Command groupsCommand() {
    Command command;
    command.strName = "groups";
    command.strSynopsis = "groups";
    command.strSummary = "the groups of the document";
    command.strUsage = "Usage: tgimport groups [--company NUMBER]... [--name TEXT] [--line CODE] [--shape SHAPE]\n"
                       "                       [--sort COLUMN] [--format table|csv|tsv|json] [--db FILE]\n";
    command.strAbout = "Lists the groups of the document: company, line of business, shape (accident\n"
                       "years by development years) and the key variables (loss ratio, earned premium,\n"
                       "reserves held, survival ratio, share of IBNR). The table fits the terminal;\n"
                       "csv, tsv and json give every column in full, one group a record.\n";
    Option sort = valueOption("--sort", "COLUMN",
                              "order by COLUMN, descending with '-' before it (-loss_ratio):\n" +
                                  choiceList(sortColumns()),
                              ValueCompletion::Columns);
    // Set before the option is copied into vecOptions below; a check set after that would not
    // reach the command.
    sort.fnCheck = checkSort;
    command.vecOptions = {documentOption()};
    for (const Option& option : filterOptions())
        command.vecOptions.push_back(option);
    command.vecOptions.push_back(sort);
    command.vecOptions.push_back(recordFormatOption());
    command.fnRun = runGroups;
    return command;
}

} // namespace tgimport
