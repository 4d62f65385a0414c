// Parsing of tgimport's command line and its help texts.
#include "tgimport/CommandLine.h"

#include "tgimport/Export.h"
#include "tgimport/GroupList.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace tgimport {

const char* const kDefaultDocument = "triangles.tgdb";

namespace {

//! The options each command takes; those in the second set carry a value.
struct CommandOptions {
    std::set<std::string> setFlags;
    std::set<std::string> setValued;
    std::size_t nMinArgs;
    std::size_t nMaxArgs; //!< SIZE_MAX: no limit
};

const std::map<std::string, CommandOptions>& commandTable() {
    static const std::map<std::string, CommandOptions> table = {
        {"list", {{}, {"--plugin"}, 1, SIZE_MAX}},
        {"import", {{"--update", "--skip-variables", "--strict", "--quiet", "--verbose"}, {"--db", "--select", "--plugin"}, 1, SIZE_MAX}},
        {"check", {{"--skip-variables", "--quiet"}, {"--select", "--plugin"}, 1, SIZE_MAX}},
        {"groups", {{}, {"--db", "--company", "--name", "--line", "--shape", "--sort", "--format"}, 0, 0}},
        {"show", {{"--premiums", "--exposures", "--ratios", "--csv"}, {"--db"}, 1, 2}},
        {"export", {{"--force"}, {"--db", "--format", "--out", "--company", "--name", "--line", "--shape"}, 0, 0}},
        {"report", {{"--force", "--line-groups"}, {"--db", "--line", "--out"}, 0, SIZE_MAX}},
    };
    return table;
}

//! Short forms of options and the long ones they stand for.
const std::map<std::string, std::string>& shortOptions() {
    static const std::map<std::string, std::string> map = {
        {"-h", "--help"}, {"-V", "--version"}, {"-q", "--quiet"}, {"-v", "--verbose"}};
    return map;
}

std::string choiceList(const std::vector<std::string>& vec) {
    std::string str;
    for (std::size_t k = 0; k < vec.size(); ++k)
        str += (k == 0 ? "" : k + 1 == vec.size() ? " or " : ", ") + vec[k];
    return str;
}

void checkChoice(const CommandLine& cl, const std::string& strOption, const std::string& strValue,
                 const std::vector<std::string>& vecChoices) {
    if (std::find(vecChoices.begin(), vecChoices.end(), strValue) == vecChoices.end())
        throw UsageError(cl.strCommand, strOption + " must be " + choiceList(vecChoices) + ", not '" + strValue + "'");
}

void applyFlag(CommandLine& cl, const std::string& strOption) {
    if (strOption == "--update")
        cl.bUpdate = true;
    else if (strOption == "--skip-variables")
        cl.bSkipVariables = true;
    else if (strOption == "--strict")
        cl.bStrict = true;
    else if (strOption == "--quiet")
        cl.verbosity = Verbosity::Quiet;
    else if (strOption == "--verbose")
        cl.verbosity = Verbosity::Verbose;
    else if (strOption == "--premiums")
        cl.bPremiums = true;
    else if (strOption == "--exposures")
        cl.bExposures = true;
    else if (strOption == "--force")
        cl.bForce = true;
    else if (strOption == "--ratios")
        cl.bRatios = true;
    else if (strOption == "--csv")
        cl.bCsv = true;
    else if (strOption == "--line-groups")
        cl.bLineGroups = true;
}

void applyValue(CommandLine& cl, const std::string& strOption, const std::string& strValue) {
    if (strValue.empty())
        throw UsageError(cl.strCommand, "option " + strOption + " needs a value");
    if (strOption == "--db") {
        cl.strDocument = strValue;
    } else if (strOption == "--plugin") {
        cl.strPlugin = strValue;
    } else if (strOption == "--format") {
        checkChoice(cl, strOption, strValue,
                    cl.strCommand == "groups" ? std::vector<std::string>{"table", "csv", "tsv", "json"}
                                              : std::vector<std::string>{"csv", "json", "xlsx"});
        cl.strFormat = strValue;
    } else if (strOption == "--out") {
        cl.strOutDir = strValue;
    } else if (strOption == "--select") {
        // NAME=TARGET renames the group; the first '=' separates the two.
        const std::size_t nEq = strValue.find('=');
        Selection sel;
        sel.strName = strValue.substr(0, nEq);
        sel.strTarget = nEq == std::string::npos ? sel.strName : strValue.substr(nEq + 1);
        sel.strText = strValue;
        if (sel.strName.empty() || sel.strTarget.empty())
            throw UsageError(cl.strCommand, "--select needs NAME or NAME=TARGET, not '" + strValue + "'");
        cl.vecSelections.push_back(sel);
    } else if (strOption == "--company") {
        if (strValue.find_first_not_of("0123456789") != std::string::npos)
            throw UsageError(cl.strCommand, "--company needs a company number, not '" + strValue + "'");
        cl.filter.vecCompanies.push_back(strValue);
    } else if (strOption == "--name") {
        cl.filter.strName = strValue;
    } else if (strOption == "--line" && cl.strCommand == "report") {
        cl.vecLines.push_back(strValue);
    } else if (strOption == "--line") {
        cl.filter.strLine = strValue;
    } else if (strOption == "--shape") {
        checkChoice(cl, strOption, strValue, {"20x10", "10x10"});
        cl.filter.strShape = strValue;
    } else if (strOption == "--sort") {
        const std::string strColumn = strValue[0] == '-' ? strValue.substr(1) : strValue;
        if (std::find(sortColumns().begin(), sortColumns().end(), strColumn) == sortColumns().end())
            throw UsageError(cl.strCommand, "--sort must be one of " + choiceList(sortColumns()) +
                                                " (with '-' before it for descending order), not '" + strValue + "'");
        cl.strSort = strValue;
    }
}

//! What show's figures and a report need besides their options.
void checkFigureOptions(CommandLine& cl, const std::vector<std::string>& vecPositional) {
    if (cl.strCommand == "show") {
        if ((cl.bRatios || cl.bCsv) && vecPositional.size() == 1)
            throw UsageError(cl.strCommand, std::string(cl.bRatios ? "--ratios" : "--csv") + " needs a TRIANGLE");
        return;
    }
    cl.vecGroups = vecPositional;
    if (cl.vecGroups.empty() && cl.vecLines.empty())
        throw UsageError(cl.strCommand, "report needs a GROUP or --line CODE");
    if (cl.strOutDir.empty())
        throw UsageError(cl.strCommand, "report needs --out FILE.html");
    if (cl.bLineGroups && cl.vecLines.empty())
        throw UsageError(cl.strCommand, "--line-groups needs a --line CODE");
}

//! The long form of \p strArg when it is a short option.
std::string longForm(const std::string& strArg) {
    const auto it = shortOptions().find(strArg);
    return it == shortOptions().end() ? strArg : it->second;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& vecArgs) {
    CommandLine cl;
    std::size_t i = 0;

    // Step 1: options before the command.
    for (; i < vecArgs.size(); ++i) {
        const std::string strArg = longForm(vecArgs[i]);
        if (strArg == "--help") {
            cl.bHelp = true;
        } else if (strArg == "--version") {
            cl.bVersion = true;
        } else if (strArg == "--plugin" || strArg.rfind("--plugin=", 0) == 0) {
            if (strArg == "--plugin") {
                if (++i == vecArgs.size())
                    throw UsageError("", "option --plugin needs a value");
                applyValue(cl, "--plugin", vecArgs[i]);
            } else {
                applyValue(cl, "--plugin", strArg.substr(9));
            }
        } else if (!strArg.empty() && strArg[0] == '-') {
            throw UsageError("", "unknown option '" + strArg + "'");
        } else {
            break;
        }
    }
    if (i == vecArgs.size()) {
        if (cl.bHelp || cl.bVersion)
            return cl;
        throw UsageError("", "no command given");
    }

    // Step 2: the command ("help COMMAND" is --help of that command).
    cl.strCommand = vecArgs[i++];
    if (cl.strCommand == "help") {
        cl.bHelp = true;
        cl.strCommand = i < vecArgs.size() ? vecArgs[i] : "";
        if (!cl.strCommand.empty() && !commandTable().count(cl.strCommand))
            throw UsageError("", "unknown command '" + cl.strCommand + "'");
        return cl;
    }
    const auto itCommand = commandTable().find(cl.strCommand);
    if (itCommand == commandTable().end())
        throw UsageError("", "unknown command '" + cl.strCommand + "'");
    const CommandOptions& opts = itCommand->second;

    // Step 3: its options and arguments, in any order; "--" ends the options.
    std::vector<std::string> vecPositional;
    bool bOptionsEnded = false;
    for (; i < vecArgs.size(); ++i) {
        const std::string& strArg = vecArgs[i];
        if (bOptionsEnded || strArg.empty() || strArg[0] != '-' || strArg == "-") {
            vecPositional.push_back(strArg);
            continue;
        }
        if (strArg == "--") {
            bOptionsEnded = true;
            continue;
        }
        const std::size_t nEq = strArg.find('=');
        const std::string strName = longForm(strArg.substr(0, nEq));
        if (strName == "--help" || strName == "--version") {
            (strName == "--help" ? cl.bHelp : cl.bVersion) = true;
        } else if (opts.setFlags.count(strName)) {
            if (nEq != std::string::npos)
                throw UsageError(cl.strCommand, "option " + strName + " takes no value");
            applyFlag(cl, strName);
        } else if (opts.setValued.count(strName)) {
            if (nEq != std::string::npos) {
                applyValue(cl, strName, strArg.substr(nEq + 1));
            } else {
                if (++i == vecArgs.size())
                    throw UsageError(cl.strCommand, "option " + strName + " needs a value");
                applyValue(cl, strName, vecArgs[i]);
            }
        } else {
            throw UsageError(cl.strCommand, "unknown option '" + strArg + "' for " + cl.strCommand);
        }
    }
    if (cl.bHelp || cl.bVersion)
        return cl;

    // Step 4: the arguments.
    if (vecPositional.size() < opts.nMinArgs) {
        if (cl.strCommand == "show")
            throw UsageError(cl.strCommand, "show needs the name of a group");
        throw UsageError(cl.strCommand, cl.strCommand + " needs at least one file or folder");
    }
    if (vecPositional.size() > opts.nMaxArgs)
        throw UsageError(cl.strCommand, "unexpected argument '" + vecPositional[opts.nMaxArgs] + "'");
    if (cl.strCommand == "show") {
        cl.strGroup = vecPositional[0];
        if (vecPositional.size() > 1)
            cl.strTriangle = vecPositional[1];
        if (cl.bPremiums + cl.bExposures + !cl.strTriangle.empty() > 1)
            throw UsageError(cl.strCommand, "show takes one of TRIANGLE, --premiums and --exposures");
    } else {
        cl.vecPaths = vecPositional;
    }
    if (cl.strCommand == "show" || cl.strCommand == "report")
        checkFigureOptions(cl, vecPositional);
    if (cl.strCommand == "export" && cl.strOutDir.empty())
        throw UsageError(cl.strCommand, "export needs --out DIR");
    if (cl.strFormat.empty())
        cl.strFormat = cl.strCommand == "groups" ? "table" : "csv";
    return cl;
}

std::vector<std::pair<std::string, std::vector<std::string>>> commandOptions() {
    std::vector<std::pair<std::string, std::vector<std::string>>> vec;
    for (const auto& entry : commandTable()) {
        std::vector<std::string> vecOptions(entry.second.setFlags.begin(), entry.second.setFlags.end());
        vecOptions.insert(vecOptions.end(), entry.second.setValued.begin(), entry.second.setValued.end());
        vecOptions.push_back("--help");
        vecOptions.push_back("--version");
        std::sort(vecOptions.begin(), vecOptions.end());
        for (const auto& alias : shortOptions())
            if (std::find(vecOptions.begin(), vecOptions.end(), alias.second) != vecOptions.end())
                vecOptions.push_back(alias.first);
        vec.emplace_back(entry.first, vecOptions);
    }
    return vec;
}

std::string helpText(const std::string& strCommand) {
    const std::string strDoc = std::string("  --db FILE        the document (an SQLite file); default ") +
                               kDefaultDocument + " in the current folder\n";
    const std::string strPlugin = "  --plugin FILE    the importer plug-in; default diDURara.so beside tgimport,\n"
                                  "                   else PREFIX/lib/tgimport/ of an installed tgimport\n";
    const std::string strCommon = "  -h, --help       this help\n"
                                  "  -V, --version    the version of tgimport\n";
    const std::string strFilters =
        "  --company NUMBER the groups of this company number (may be repeated)\n"
        "  --name TEXT      the groups of companies whose name (in the company directory)\n"
        "                   holds TEXT, in any case\n"
        "  --line CODE      the groups of this line of business (WC, PPA, CAL, ...)\n"
        "  --shape SHAPE    20x10 or 10x10\n";
    if (strCommand == "list")
        return "Usage: tgimport list PATH... [--plugin FILE]\n"
               "\n"
               "Checks a Schedule P file set and lists every triangle group an import of it\n"
               "would make, with the data file it comes from. Reads nothing into a document.\n"
               "\n"
               "A PATH is a CSV file or a folder; a folder stands for every .csv file in it,\n"
               "in name order. The set needs its company directory \"General Info.csv\" in the\n"
               "folder of the first file.\n"
               "\n" +
               strPlugin + strCommon;
    const std::string strAccount =
        "Every row read but not used is counted by reason in the account beside the\n"
        "log (\"... unused rows.csv\"): broken input (unreadable-number, short-row,\n"
        "after-empty-line, duplicate-cell, out-of-range, evaluation-year-misuse,\n"
        "company-missing) and rows not used by design (line-not-modelled,\n"
        "type-not-used). One line per reason is printed, and the account's path.\n";
    if (strCommand == "check")
        return "Usage: tgimport check PATH... [--select NAME[=TARGET]]... [--skip-variables]\n"
               "                      [--quiet] [--plugin FILE]\n"
               "\n"
               "Reads a Schedule P file set exactly as an import would, into memory only, and\n"
               "prints the importer's summary (the groups an import would make and skip) and\n"
               "the account of the rows it did not use. Writes nothing but the log and its\n"
               "account.\n"
               "\n" +
               strAccount +
               "\n"
               "  --select NAME[=TARGET]\n"
               "                   read only the group NAME, as import does\n"
               "  --skip-variables build no group variables\n"
               "  -q, --quiet      no progress: errors, the summary and the account only\n" +
               strPlugin + strCommon +
               "\n"
               "Exit status: 0 no broken input, 1 broken input found or the check failed,\n"
               "2 wrong usage.\n";
    if (strCommand == "import")
        return "Usage: tgimport import PATH... [--db FILE] [--update] [--strict] [--select NAME[=TARGET]]...\n"
               "                       [--skip-variables] [--quiet | --verbose] [--plugin FILE]\n"
               "\n"
               "Imports a Schedule P file set into the document: for every company and line\n"
               "of business a 20x10 and a 10x10 triangle group, with their variables and the\n"
               "ratios relative to the industry aggregate. Prints the importer's summary and\n"
               "the path of its log. The document is created when the import writes a group.\n"
               "\n"
               "A PATH is a CSV file or a folder (every .csv file in it, in name order).\n"
               "\n" +
               strAccount +
               "\n" +
               strDoc +
               "  --update         groups that the document already has are updated; without\n"
               "                   it an import of a group the document has is refused before\n"
               "                   anything is read\n"
               "  --strict         refuse the whole import when the account holds broken input:\n"
               "                   nothing is written\n"
               "  --select NAME[=TARGET]\n"
               "                   import only the group NAME (as 'tgimport list' shows it),\n"
               "                   under the name TARGET when given; may be repeated\n"
               "  --skip-variables build no group variables\n"
               "  -q, --quiet      no progress: errors and the summary only\n"
               "  -v, --verbose    also every group as it is saved\n" +
               strPlugin + strCommon +
               "\n"
               "Ctrl-C stops the import after the group being built; the groups built so far\n"
               "are kept, without their relative ratios, and tgimport says how to complete\n"
               "the import. A second Ctrl-C ends tgimport at once and leaves the document as\n"
               "it was before the import.\n"
               "\n"
               "Exit status: 0 imported, 1 the import failed, 2 wrong usage, 130 stopped.\n";
    if (strCommand == "groups")
        return "Usage: tgimport groups [--company NUMBER]... [--name TEXT] [--line CODE] [--shape SHAPE]\n"
               "                       [--sort COLUMN] [--format table|csv|tsv|json] [--db FILE]\n"
               "\n"
               "Lists the groups of the document: company, line of business, shape (accident\n"
               "years by development years) and the key variables (loss ratio, earned premium,\n"
               "reserves held, survival ratio, share of IBNR). The table fits the terminal;\n"
               "csv, tsv and json give every column in full, one group a record.\n"
               "\n" +
               strDoc + strFilters +
               "  --sort COLUMN    order by COLUMN, descending with '-' before it (-loss_ratio):\n"
               "                   " +
               choiceList(sortColumns()) +
               "\n"
               "  --format FORMAT  table (the default), csv, tsv or json\n" +
               strCommon;
    if (strCommand == "show")
        return "Usage: tgimport show GROUP [TRIANGLE [--ratios] [--csv] | --premiums | --exposures] [--db FILE]\n"
               "\n"
               "Without TRIANGLE: the members of the group (triangles, premiums, exposures,\n"
               "modelling sets) and its variables. With TRIANGLE: the triangle as a table of\n"
               "accident years (rows) by development years (columns, 1 = the accident year\n"
               "itself); cells outside the triangle are blank.\n"
               "\n"
               "GROUP is the group's name, in any case, the ID that 'tgimport groups' shows, or\n"
               "the start of one name; a name that fits none or several lists the nearest.\n"
               "\n" +
               strDoc +
               "  --ratios         also the age-to-age factors of the (cumulative) triangle,\n"
               "                   their averages beside the industry's and the chain ladder\n"
               "  --csv            the triangle as CSV for a pipe (with --ratios: its factors,\n"
               "                   column j the factor from development j to j + 1)\n"
               "  --premiums       the group's premiums by accident year\n"
               "  --exposures      the group's exposures by accident year\n" +
               strCommon;
    if (strCommand == "report")
        return "Usage: tgimport report [GROUP...] [--line CODE [--line-groups]]... --out FILE.html\n"
               "                       [--force] [--db FILE]\n"
               "\n"
               "Writes one self-contained HTML file (no network, printable): for each GROUP\n"
               "its key variables, paid and incurred triangles, the age-to-age factors as a\n"
               "heatmap, their averages beside the industry's, the chain ladder and charts of\n"
               "paid losses and loss ratios; for each --line (a code such as WC, as in the\n"
               "group names) every company's relative loss and survival ratio, linked to the\n"
               "company's section when the report has one.\n"
               "\n" +
               strDoc +
               "  --line CODE      a line of business; may be repeated\n"
               "  --line-groups    a section for every group of each --line too\n"
               "  --out FILE.html  the report to write\n"
               "  --force          write a report of more than 500 groups\n" +
               strCommon;
    if (strCommand == "export")
        return "Usage: tgimport export --out DIR [--format csv|json|xlsx] [--force]\n"
               "                       [--company NUMBER]... [--name TEXT] [--line CODE] [--shape SHAPE]\n"
               "                       [--db FILE]\n"
               "\n"
               "Writes the document, or the groups the filters select, into the folder DIR\n"
               "(created when missing).\n"
               "csv (the default): triangles.csv, variables.csv, premiums.csv,\n"
               "exposures.csv, modelling_sets.csv, and the development figures of the\n"
               "cumulative loss triangles in link_ratios.csv and ultimates.csv; json:\n"
               "document.json with the same content; xlsx: triangles.xlsx, a sheet per group\n"
               "and a sheet of variables (at most " +
               std::to_string(kXlsxMaxGroups) +
               " groups without --force). Development is the\n"
               "age in years, 1 for the accident year itself.\n"
               "\n" +
               strDoc + "  --out DIR\n  --format FORMAT  csv (the default), json or xlsx\n" +
               "  --force          replace the files of an earlier export in DIR; write an\n"
               "                   xlsx workbook of more groups\n" +
               strFilters + strCommon;
    return std::string("Usage: tgimport COMMAND [OPTIONS]\n"
                       "\n"
                       "Imports Schedule P CSV file sets into a triangle document and shows it.\n"
                       "\n"
                       "Commands:\n"
                       "  list PATH...            the groups a file set holds\n"
                       "  import PATH...          import a file set into the document\n"
                       "  check PATH...           read a file set as an import would, writing nothing\n"
                       "  groups                  the groups of the document\n"
                       "  show GROUP [TRIANGLE]   one group, or one of its triangles\n"
                       "  export --out DIR        write the document as CSV, JSON or an xlsx workbook\n"
                       "  report GROUP... --out FILE.html\n"
                       "                          an HTML report of groups or lines\n"
                       "\n"
                       "Options:\n") +
           strCommon +
           "\n"
           "The document is the SQLite file " +
           kDefaultDocument +
           " in the current folder unless --db FILE names\n"
           "another. 'tgimport COMMAND --help' describes a command.\n";
}

} // namespace tgimport
