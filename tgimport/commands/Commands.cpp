// The command table, made from the list in commands/CommandList.h.
#include "tgimport/CommandTable.h"

namespace tgimport {

// The function of each command, defined in its file.
#define TG_COMMAND(make) Command make();
#include "tgimport/commands/CommandList.h"
#undef TG_COMMAND

const std::vector<Command>& commandTable() {
    static const std::vector<Command> table = {
#define TG_COMMAND(make) make(),
#include "tgimport/commands/CommandList.h"
#undef TG_COMMAND
    };
    return table;
}

} // namespace tgimport
