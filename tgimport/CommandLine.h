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

//! What the user asked for.
struct CommandLine {
    std::string strCommand; //!< list, import, groups, show, export, report; empty with --help alone
    bool bHelp = false;
    bool bVersion = false;
    std::vector<std::string> vecPaths; //!< list, import: files and folders
    std::string strDocument = kDefaultDocument;
    std::string strPlugin; //!< empty: diDURara.so beside the program
    bool bUpdate = false;
    bool bSkipVariables = false;
    std::vector<Selection> vecSelections;
    std::string strGroup;    //!< show
    std::string strTriangle; //!< show; empty: the whole group
    std::string strFormat = "csv";
    std::string strOutDir; //!< --out: export's folder, report's file
    bool bRatios = false;  //!< show --ratios
    bool bCsv = false;     //!< show --csv
    std::vector<std::string> vecGroups; //!< report
    std::vector<std::string> vecLines;  //!< report --line
    bool bForce = false;                //!< report --force
    bool bLineGroups = false;           //!< report --line-groups
};

//! Parses the arguments after the program name.
//! \warning throws UsageError for an unknown command or option, a missing
//! value or a missing or surplus argument.
CommandLine parseCommandLine(const std::vector<std::string>& vecArgs);

//! The help text of \p strCommand (the overview for an empty or unknown one).
std::string helpText(const std::string& strCommand);

} // namespace tgimport
