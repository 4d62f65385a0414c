// The command table: every command of tgimport, one line each, in the order
// the overview lists them. TG_COMMAND(make) names the function that makes the
// command's entry (name, summary, options, arguments, help, run), defined in
// the command's own file of this folder; commands/Commands.cpp reads this list
// twice, to declare those functions and to build the table from them. A new
// command is its file and one line here.
//
// No include guard: this file is meant to be read more than once.
TG_COMMAND(listCommand)
TG_COMMAND(importCommand)
TG_COMMAND(checkCommand)
TG_COMMAND(groupsCommand)
TG_COMMAND(variablesCommand)
TG_COMMAND(showCommand)
TG_COMMAND(exportCommand)
TG_COMMAND(reportCommand)
TG_COMMAND(screenCommand)
TG_COMMAND(lookBackCommand)
TG_COMMAND(convertCasCommand)
