// The command table: every command of tgimport, in the order the overview
// lists them. A command is a file of this folder that defines the function
// making its entry (name, summary, options, arguments, help, run), and one
// line here.
#include "tgimport/CommandTable.h"

namespace tgimport {

Command listCommand();
Command importCommand();
Command checkCommand();
Command groupsCommand();
Command variablesCommand();
Command showCommand();
Command exportCommand();
Command reportCommand();
Command screenCommand();
Command lookBackCommand();
Command convertCasCommand();

const std::vector<Command>& commandTable() {
    static const std::vector<Command> table = {
        listCommand(),
        importCommand(),
        checkCommand(),
        groupsCommand(),
        variablesCommand(),
        showCommand(),
        exportCommand(),
        reportCommand(),
        screenCommand(),
        lookBackCommand(),
        convertCasCommand(),
    };
    return table;
}

} // namespace tgimport
