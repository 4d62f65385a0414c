// `tgimport variables`: the variable names of the document's groups, which --where takes.
#include "document_store/DocumentStore.h"
#include "tgimport/CommandTable.h"
#include "tgimport/GroupList.h"
#include "tgimport/TextTable.h"

namespace tgimport {

namespace {

int runVariables(const Arguments& args) {
    docstore::DocumentStore store(args.document(), docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    const std::vector<VariableUse> vecUses = documentVariables(store);
    TextTable table({"Variable", "Groups", "Compared as", "Example"}, {false, true, false, false});
    for (const VariableUse& use : vecUses)
        table.add({use.strName, std::to_string(use.nGroups), use.nNumbers == use.nGroups ? "number" : "text",
                   use.strExample});
    writeOut("Document " + store.path() + ": " + std::to_string(vecUses.size()) +
             " variable names; --where \"NAME OP VALUE\" selects by any of them\n\n" + table.str());
    return 0;
}

} // namespace

Command variablesCommand() {
    Command command;
    command.strName = "variables";
    command.strSynopsis = "variables";
    command.strSummary = "the variable names of the groups, for --where";
    command.strUsage = "Usage: tgimport variables [--db FILE]\n";
    command.strAbout = "Lists the names of the variables of the document's groups, how many groups\n"
                       "have each, whether --where compares its values as numbers (a band such as\n"
                       "\"75<LR<=80\\77.16\" by its number) or as texts, and the value of the first\n"
                       "group that has it.\n";
    command.vecOptions = {documentOption()};
    command.fnRun = runVariables;
    return command;
}

} // namespace tgimport
