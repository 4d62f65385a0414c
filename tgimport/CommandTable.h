// tgimport's command table: each command with its options, arguments, help
// and the function that runs it. The parsing of the command line, every help
// text, the usage errors and the bash completion are made from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tgimport {

//! The document a command works on unless --db names another.
extern const char* const kDefaultDocument;

//! Exit statuses of tgimport.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;

//! A command line that cannot be run; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    UsageError(const std::string& strCommand, const std::string& strMessage)
        : std::runtime_error(strMessage), m_strCommand(strCommand) {}
    //! The command whose usage applies; empty for the top level.
    const std::string& command() const { return m_strCommand; }

private:
    std::string m_strCommand;
};

//! What the bash completion offers for an option's value.
enum class ValueCompletion {
    None,      //!< nothing (a name, a text)
    File,      //!< file names
    Folder,    //!< folder names
    Choices,   //!< the option's choices
    Lines,     //!< the line codes of the document's groups
    Companies, //!< the company numbers of the document's groups
    Columns,   //!< the columns of `groups`, '-' before them too
    Groups,    //!< the names of the document's groups
    Triangles, //!< the names of the triangles of the group that the first argument names
};

//! One option of a command: a flag, or an option with a value.
struct Option {
    std::string strName;  //!< "--db"
    std::string strShort; //!< "-q"; empty when it has none
    std::string strValue; //!< the value's name in the help ("FILE"); empty for a flag
    //! Its help, one line or several (each after the first is indented as
    //! the help indents them); empty: the help shows the option alone.
    std::string strHelp;
    //! The values it takes; empty: any that fnCheck lets pass.
    std::vector<std::string> vecChoices;
    //! The value when the option is not given.
    std::string strDefault;
    //! What is wrong with \p strValue (the whole message); empty when it is
    //! fine. Null: every non-empty value is fine.
    std::string (*fnCheck)(const std::string& strValue) = nullptr;
    ValueCompletion completion = ValueCompletion::None;

    bool isFlag() const { return strValue.empty(); }
};

//! A flag.
Option flagOption(const std::string& strName, const std::string& strHelp, const std::string& strShort = "");
//! An option with a value; the value named \p strValue in the help.
Option valueOption(const std::string& strName, const std::string& strValue, const std::string& strHelp,
                   ValueCompletion completion = ValueCompletion::None);

//! --db FILE, the document, which every command that reads or writes one takes.
Option documentOption();

//! A command line as parsed against one command's entry.
class Arguments {
public:
    Arguments() = default;
    Arguments(std::string strCommand, std::map<std::string, std::string> mapDefaults)
        : m_strCommand(std::move(strCommand)), m_mapDefaults(std::move(mapDefaults)) {}

    const std::string& command() const { return m_strCommand; }
    //! The arguments that are no option, in their order.
    const std::vector<std::string>& positional() const { return m_vecPositional; }
    //! True when the flag \p strName was given.
    bool flag(const std::string& strName) const;
    //! The last value given to \p strName, else its default.
    std::string value(const std::string& strName) const;
    //! Every value given to \p strName, in order.
    std::vector<std::string> values(const std::string& strName) const;
    //! Of \p names, the option given last; empty when none was.
    std::string lastOf(std::initializer_list<const char*> names) const;
    //! The document: --db, else kDefaultDocument.
    std::string document() const { return value("--db"); }

    void add(const std::string& strName, const std::string& strValue) { m_vecGiven.emplace_back(strName, strValue); }
    void addPositional(const std::string& str) { m_vecPositional.push_back(str); }

private:
    std::string m_strCommand;
    std::map<std::string, std::string> m_mapDefaults;
    std::vector<std::pair<std::string, std::string>> m_vecGiven; //!< option, value ("" for a flag)
    std::vector<std::string> m_vecPositional;
};

//! One command of tgimport.
struct Command {
    std::string strName;     //!< "import"
    std::string strSynopsis; //!< as the overview lists it: "import PATH..."
    std::string strSummary;  //!< its line in the overview
    std::string strUsage;    //!< the usage lines that begin its help
    std::string strAbout;    //!< what it does: the help between the usage and the options
    //! Its options, in the order its help lists them (-h and -V follow).
    std::vector<Option> vecOptions;
    std::string strAfter; //!< the help below the options (exit status, ...); may be empty
    std::size_t nMinArgs = 0;
    std::size_t nMaxArgs = 0;  //!< SIZE_MAX: no limit
    std::string strTooFew;     //!< the usage error for fewer than nMinArgs arguments
    //! What the bash completion offers for the first argument.
    ValueCompletion arguments = ValueCompletion::None;
    //! What it offers for the arguments after the first; unset: as for the
    //! first, but for group names (one group) nothing.
    std::optional<ValueCompletion> laterArguments;
    //! The rules across options and arguments; throws UsageError. May be null.
    void (*fnCheck)(const Arguments& args) = nullptr;
    //! Runs the command; answers the exit status. Errors are thrown (any
    //! exception: its message is printed and the status is kExitFailed).
    int (*fnRun)(const Arguments& args) = nullptr;
};

//! Every command, in the order the overview lists them (commands/CommandList.h).
const std::vector<Command>& commandTable();

//! The entry of \p strName; null when there is none.
const Command* findCommand(const std::string& strName);

//! What the user asked for.
struct CommandLine {
    const Command* pCommand = nullptr; //!< null with --help or --version alone, or "help"
    bool bHelp = false;
    bool bVersion = false;
    Arguments args;
};

//! Parses the arguments after the program name.
//! \warning throws UsageError for an unknown command or option, a missing
//! value or a missing or surplus argument.
CommandLine parseCommandLine(const std::vector<std::string>& vecArgs);

//! The help text of \p strCommand (the overview for an empty or unknown one).
std::string helpText(const std::string& strCommand);

//! "a, b or c".
std::string choiceList(const std::vector<std::string>& vec);

//! The table as the bash completion reads it ("tgimport --completion-table"),
//! a line each: "command NAME FIRST LATER" for a command (the kinds of its
//! first argument and of those after it), "option COMMAND NAME SHORT KIND
//! [CHOICE...]" for its options ("-" for the top level and for no short
//! form), KIND one of flag, none, file, folder, choices, lines, companies,
//! columns, groups and triangles.
std::string completionTable();

//! The manual page tgimport.1 (man(7) macros) of the table: every command with
//! its usage, what it does and its options, the exit statuses and the
//! environment ("tgimport --man", which the build writes into tgimport.1).
std::string manPage(const char* szVersion);

//! Runs tgimport with the arguments after the program name; answers the exit status.
int runTgimport(const std::vector<std::string>& vecArgs, const char* szVersion);

//! Writes \p str whole to the standard output: names may hold NUL bytes,
//! which printf and fputs stop at.
void writeOut(const std::string& str);
//! "tgimport: TEXT" on the standard error.
void printError(const std::string& strText);
//! \p str with every control character but the line end made visible as
//! "\x1B" (a C1 control as "\u009B"), for texts that reach a terminal: a
//! name from the data must not move the cursor, ring the bell or recolour it.
std::string visibleControls(std::string_view str);
//! writeOut of a text for people (a table, a group), visibleControls applied.
void writeText(const std::string& str);

} // namespace tgimport
