// The command line of tgimport: subcommands, their options and help texts.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tgimport {

//! The document a command works on unless --db names another.
extern const char* const kDefaultDocument;

//! A command line that cannot be run; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    UsageError(const std::string& strCommand, const std::string& strMessage)
        : std::runtime_error(strMessage), m_strCommand(strCommand) {}
    //! The subcommand whose usage applies; empty for the top level.
    const std::string& command() const { return m_strCommand; }

private:
    std::string m_strCommand;
};

//! One group to import, and the name it is to get.
struct Selection {
    std::string strName;   //!< up to the first '='
    std::string strTarget; //!< after it (the name when there is none)
    std::string strText;   //!< the whole value, for a group name that holds '='
};

//! The groups a command works on (groups, export); an empty field selects all.
struct GroupFilter {
    std::vector<std::string> vecCompanies; //!< company numbers; a group of any of them
    std::string strName;                   //!< part of the company's name, any case
    std::string strLine;                   //!< line-of-business code, any case (WC)
    std::string strShape;                  //!< 20x10 or 10x10
    bool empty() const { return vecCompanies.empty() && strName.empty() && strLine.empty() && strShape.empty(); }
};

//! How much an import prints besides errors and its summary.
enum class Verbosity { Quiet, Normal, Verbose };

//! What the user asked for.
struct CommandLine {
    std::string strCommand; //!< list, import, check, groups, show, export, report; empty with --help alone
    bool bHelp = false;
    bool bVersion = false;
    std::vector<std::string> vecPaths; //!< list, import, check: files and folders
    std::string strDocument = kDefaultDocument;
    std::string strPlugin; //!< empty: the plug-in beside the program, else the installed one
    bool bUpdate = false;
    bool bSkipVariables = false;
    Verbosity verbosity = Verbosity::Normal;
    bool bStrict = false; //!< import --strict
    std::vector<Selection> vecSelections;
    std::string strGroup;    //!< show
    std::string strTriangle; //!< show; empty: the whole group
    bool bRatios = false;    //!< show --ratios
    bool bCsv = false;       //!< show --csv
    bool bPremiums = false;  //!< show
    bool bExposures = false; //!< show
    GroupFilter filter;      //!< groups, export
    std::string strSort;     //!< groups: a column name, '-' before it for descending order
    std::string strFormat;   //!< groups: table (default), csv, tsv, json; export: csv (default), json, xlsx
    std::string strOutDir;   //!< --out: export's folder, report's file
    std::vector<std::string> vecGroups; //!< report
    std::vector<std::string> vecLines;  //!< report --line
    bool bForce = false;                //!< export, report
    bool bLineGroups = false;           //!< report --line-groups
};

//! Parses the arguments after the program name.
//! \warning throws UsageError for an unknown command or option, a missing
//! value or a missing or surplus argument.
CommandLine parseCommandLine(const std::vector<std::string>& vecArgs);

//! The help text of \p strCommand (the overview for an empty or unknown one).
std::string helpText(const std::string& strCommand);

//! The commands, and the options each takes (long names, then their short
//! forms), as the bash completion offers them.
std::vector<std::pair<std::string, std::vector<std::string>>> commandOptions();

} // namespace tgimport
