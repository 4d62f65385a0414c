// The parsing of tgimport's command line, its help texts and its run, from the command table.
#include "tgimport/CommandTable.h"

#include "tgimport/Failure.h"

#include <algorithm>
#include <cstdio>

namespace tgimport {

// Turns the command table into everything the program's front end does. runTgimport is the entry:
// it parses the words into a CommandLine, answers version and help requests itself, and otherwise
// calls the chosen command's fnRun with the parsed Arguments. Parsing goes in two stages, options
// before the command and then words after it, and options are stored under their long names in the
// order given. Help texts, the completion table and the manual page walk the same table, so a
// change to a command's entry reaches them all. Usage errors travel as exceptions up to
// runTgimport, which turns them into an exit status.
const char* const kDefaultDocument = "triangles.tgdb";

// Leaves strValue empty, which is what isFlag() tests; that alone makes the parser refuse a value
// for the option.
Option flagOption(const std::string& strName, const std::string& strHelp, const std::string& strShort) {
    Option option;
    option.strName = strName;
    option.strShort = strShort;
    option.strHelp = strHelp;
    return option;
}

// strValue must not be empty, or isFlag() would take the result for a flag and the parser would no
// longer read a value for it.
Option valueOption(const std::string& strName, const std::string& strValue, const std::string& strHelp,
                   ValueCompletion completion) {
    Option option;
    option.strName = strName;
    option.strValue = strValue;
    option.strHelp = strHelp;
    option.completion = completion;
    return option;
}

Option documentOption() {
    Option option = valueOption("--db", "FILE",
                                std::string("the document (an SQLite file); default ") + kDefaultDocument +
                                    " in the current folder",
                                ValueCompletion::File);
    // The help text above only mentions the default. This field is what parseCommandLine copies
    // into the defaults that Arguments::document() falls back to.
    option.strDefault = kDefaultDocument;
    return option;
}

// Looks only at what was given, so a default never makes an option count as given. The name must
// be the long form, since the parser stores no short ones.
bool Arguments::flag(const std::string& strName) const {
    return std::any_of(m_vecGiven.begin(), m_vecGiven.end(), [&](const auto& given) { return given.first == strName; });
}

std::string Arguments::value(const std::string& strName) const {
    // Searches from the end so that a repeated option overrides the earlier one: after "--db a
    // --db b" the answer is "b".
    for (auto it = m_vecGiven.rbegin(); it != m_vecGiven.rend(); ++it)
        if (it->first == strName)
            return it->second;
    // Without a default the answer is an empty string. It can't be confused with a given value,
    // because checkValue refuses empty ones; a flag, though, is stored with an empty value and
    // needs flag().
    const auto itDefault = m_mapDefaults.find(strName);
    return itDefault == m_mapDefaults.end() ? std::string() : itDefault->second;
}

// Unlike value(), this ignores the defaults: an option that was not given yields an empty vector.
std::vector<std::string> Arguments::values(const std::string& strName) const {
    std::vector<std::string> vec;
    for (const auto& given : m_vecGiven)
        if (given.first == strName)
            vec.push_back(given.second);
    return vec;
}

std::string Arguments::lastOf(std::initializer_list<const char*> names) const {
    // The outer loop runs over the given options from the last to the first, so the order on the
    // command line decides and the order of names does not.
    for (auto it = m_vecGiven.rbegin(); it != m_vecGiven.rend(); ++it)
        for (const char* szName : names)
            if (it->first == szName)
                return it->first;
    return std::string();
}

// Matches the exact name, case included. The pointer leads into the table itself, so it is valid
// as long as the table lives and must not be freed.
const Command* findCommand(const std::string& strName) {
    for (const Command& command : commandTable())
        if (command.strName == strName)
            return &command;
    return nullptr;
}

std::string choiceList(const std::vector<std::string>& vec) {
    std::string str;
    // The first item is tested before the last, so a single choice gets no " or " in front. For
    // {a, b, c} the separators are "", ", " and " or "; an empty list gives an empty string.
    for (std::size_t k = 0; k < vec.size(); ++k)
        str += (k == 0 ? "" : k + 1 == vec.size() ? " or " : ", ") + vec[k];
    return str;
}

namespace {

//! The options every command takes, as every help lists them last.
const std::vector<Option>& commonOptions() {
    // Static because findOption hands out pointers to these elements; they have to outlive the
    // call.
    static const std::vector<Option> vec = {flagOption("--help", "this help", "-h"),
                                            flagOption("--version", "the version of tgimport", "-V")};
    return vec;
}

//! The option of \p command (or a common one) named \p strName, long or short; null when none is.
const Option* findOption(const Command& command, const std::string& strName) {
    // Iterates over pointers to the two vectors, not copies, so that the returned address is that
    // of the lasting element. The command's own options are searched first and win over a common
    // one of the same name.
    for (const std::vector<Option>* pOptions : {&command.vecOptions, &commonOptions()})
        for (const Option& option : *pOptions)
            if (option.strName == strName || (!option.strShort.empty() && option.strShort == strName))
                return &option;
    return nullptr;
}

//! The long form of \p strArg when it is the short form of an option of any command.
std::string longForm(const std::string& strArg) {
    // Only a hyphen and one other character can be a short form. "--" and a lone "-" come back
    // unchanged, as does each long option.
    if (strArg.size() != 2 || strArg[0] != '-' || strArg[1] == '-')
        return strArg;
    for (const std::vector<Option>* pOptions : {&commonOptions()})
        for (const Option& option : *pOptions)
            if (option.strShort == strArg)
                return option.strName;
    // The first command with this short form decides, whichever command is being parsed. A short
    // form used by several commands must therefore stand for the same long name in each of them.
    for (const Command& command : commandTable())
        for (const Option& option : command.vecOptions)
            if (option.strShort == strArg)
                return option.strName;
    return strArg;
}

//! \p strValue given to \p option of \p strCommand, checked.
void checkValue(const std::string& strCommand, const Option& option, const std::string& strValue) {
    // Tested first, so that neither the choices nor fnCheck see an empty value. This catches
    // "--db=" as well as an empty word after "--db".
    if (strValue.empty())
        throw UsageError(strCommand, "option " + option.strName + " needs a value");
    // The comparison is exact, case included. An option with both choices and fnCheck has to pass
    // both.
    if (!option.vecChoices.empty() &&
        std::find(option.vecChoices.begin(), option.vecChoices.end(), strValue) == option.vecChoices.end())
        throw UsageError(strCommand,
                         option.strName + " must be " + choiceList(option.vecChoices) + ", not '" + strValue + "'");
    if (option.fnCheck) {
        const std::string strWrong = option.fnCheck(strValue);
        if (!strWrong.empty())
            throw UsageError(strCommand, strWrong);
    }
}

//! The options before the command: --help, --version and --plugin (which
//! every command that loads the plug-in takes). \return the index of the command.
std::size_t parseLeadingOptions(const std::vector<std::string>& vecArgs, CommandLine& cl,
                                std::vector<std::pair<std::string, std::string>>& vecLeading) {
    // Stops at the first word that does not begin with a hyphen, or at an empty one. If it returns
    // vecArgs.size(), there was no command, which the caller has to test before it reads the word
    // at that index.
    std::size_t i = 0;
    for (; i < vecArgs.size(); ++i) {
        const std::string strArg = longForm(vecArgs[i]);
        if (strArg == "--help") {
            cl.bHelp = true;
        } else if (strArg == "--version") {
            cl.bVersion = true;
        } else if (strArg == "--plugin" || strArg.rfind("--plugin=", 0) == 0) {
            std::string strValue;
            if (strArg == "--plugin") {
                // Steps on to the value's word; the loop's own increment then passes it. The value
                // may begin with a hyphen, as it is not looked at as an option.
                if (++i == vecArgs.size())
                    throw UsageError("", "option --plugin needs a value");
                strValue = vecArgs[i];
            } else {
                // 9 is the length of "--plugin=".
                strValue = strArg.substr(9);
            }
            if (strValue.empty())
                throw UsageError("", "option --plugin needs a value");
            // Kept aside because the command, and with it the Arguments object, is not known yet.
            vecLeading.emplace_back("--plugin", strValue);
        } else if (!strArg.empty() && strArg[0] == '-') {
            throw UsageError("", "unknown option '" + strArg + "'");
        } else {
            break;
        }
    }
    return i;
}

//! The options and arguments after the command, in any order; "--" ends the options.
void parseCommandWords(const std::vector<std::string>& vecArgs, std::size_t i, CommandLine& cl) {
    // Needs cl.pCommand set and cl.args already built for that command; words are only appended to
    // cl.args here.
    const Command& command = *cl.pCommand;
    bool bOptionsEnded = false;
    for (; i < vecArgs.size(); ++i) {
        const std::string& strArg = vecArgs[i];
        // A lone "-" and an empty word count as arguments, not options. After "--" so does
        // everything, which lets a path begin with a hyphen.
        if (bOptionsEnded || strArg.empty() || strArg[0] != '-' || strArg == "-") {
            cl.args.addPositional(strArg);
            continue;
        }
        if (strArg == "--") {
            bOptionsEnded = true;
            continue;
        }
        // Splits at the first '=' only, so "--name=a=b" gives the value "a=b". Without '=' the
        // position is npos, and substr(0, npos) takes the whole word.
        const std::size_t nEq = strArg.find('=');
        const std::string strName = longForm(strArg.substr(0, nEq));
        const Option* pOption = findOption(command, strName);
        // Has to come before the flag branch: findOption knows the common options too, and they
        // would otherwise end up in cl.args without setting bHelp or bVersion.
        if (strName == "--help" || strName == "--version") {
            (strName == "--help" ? cl.bHelp : cl.bVersion) = true;
        } else if (!pOption) {
            throw UsageError(command.strName, "unknown option '" + strArg + "' for " + command.strName);
        } else if (pOption->isFlag()) {
            if (nEq != std::string::npos)
                throw UsageError(command.strName, "option " + strName + " takes no value");
            cl.args.add(strName, std::string());
        } else {
            // The increment happens only when there is no '=', and moves i to the value's word,
            // which the next line reads. The value is taken whatever it begins with.
            if (nEq == std::string::npos && ++i == vecArgs.size())
                throw UsageError(command.strName, "option " + strName + " needs a value");
            const std::string strValue = nEq == std::string::npos ? vecArgs[i] : strArg.substr(nEq + 1);
            checkValue(command.strName, *pOption, strValue);
            cl.args.add(strName, strValue);
        }
    }
}

//! The help's lines of \p vecOptions: the option, its value and its help.
std::string optionLines(const std::vector<Option>& vecOptions) {
    constexpr std::size_t kLabelWidth = 17;
    // Two columns of margin plus the label column: further help lines start at column 19, under
    // the first.
    const std::string strIndent(2 + kLabelWidth, ' ');
    std::string str;
    for (const Option& option : vecOptions) {
        std::string strLabel = (option.strShort.empty() ? "" : option.strShort + ", ") + option.strName;
        if (!option.isFlag())
            strLabel += " " + option.strValue;
        str += "  " + strLabel;
        if (!option.strHelp.empty()) {
            // A label of 17 characters or more puts its help on the next line, so label and help
            // never touch. "-h, --help" has 10 characters and gets 7 spaces.
            str += strLabel.size() < kLabelWidth ? std::string(kLabelWidth - strLabel.size(), ' ') : "\n" + strIndent;
            for (char c : option.strHelp)
                str += c == '\n' ? "\n" + strIndent : std::string(1, c);
        }
        str += "\n";
    }
    return str;
}

std::string overviewText() {
    // Works like the label column of optionLines: "import PATH..." has 14 characters and gets 10
    // spaces, while a synopsis of 24 or more moves its summary to a line of its own.
    constexpr std::size_t kSynopsisWidth = 24;
    std::string str = "Usage: tgimport COMMAND [OPTIONS]\n"
                      "\n"
                      "Imports Schedule P CSV file sets into a triangle document and shows it.\n"
                      "\n"
                      "Commands:\n";
    for (const Command& command : commandTable())
        str += "  " + command.strSynopsis +
               (command.strSynopsis.size() < kSynopsisWidth
                    ? std::string(kSynopsisWidth - command.strSynopsis.size(), ' ')
                    : "\n" + std::string(2 + kSynopsisWidth, ' ')) +
               command.strSummary + "\n";
    return str + "\nOptions:\n" + optionLines(commonOptions()) + "\nThe document is the SQLite file " +
           kDefaultDocument +
           " in the current folder unless --db FILE names\n"
           "another. 'tgimport COMMAND --help' describes a command.\n";
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& vecArgs) {
    CommandLine cl;
    std::vector<std::pair<std::string, std::string>> vecLeading;
    std::size_t i = parseLeadingOptions(vecArgs, cl, vecLeading);
    // --help or --version without a command is complete here and leaves pCommand null, which
    // runTgimport relies on to pick the overview.
    if (i == vecArgs.size()) {
        if (cl.bHelp || cl.bVersion)
            return cl;
        throw UsageError("", "no command given");
    }

    // The command ("help COMMAND" is --help of that command).
    const std::string strCommand = vecArgs[i++];
    if (strCommand == "help") {
        cl.bHelp = true;
        // "help" alone, or with an empty word, leaves pCommand null and so gives the overview. The
        // assignment inside the condition both stores the command and tests that it exists.
        if (i < vecArgs.size() && !vecArgs[i].empty() && !(cl.pCommand = findCommand(vecArgs[i])))
            throw UsageError("", "unknown command '" + vecArgs[i] + "'");
        return cl;
    }
    cl.pCommand = findCommand(strCommand);
    if (!cl.pCommand)
        throw UsageError("", "unknown command '" + strCommand + "'");
    const Command& command = *cl.pCommand;
    std::map<std::string, std::string> mapDefaults;
    for (const Option& option : command.vecOptions)
        if (!option.strDefault.empty())
            mapDefaults[option.strName] = option.strDefault;
    // Replaces the whole object, so anything added to cl.args before this line would be lost. That
    // is why the leading options wait in vecLeading.
    cl.args = Arguments(command.strName, mapDefaults);
    // Added before the command's own words, so a --plugin after the command is the later one and
    // wins in value().
    for (const auto& leading : vecLeading)
        cl.args.add(leading.first, leading.second);
    parseCommandWords(vecArgs, i, cl);
    // Returns before the argument counts and fnCheck, so that asking a command for its help works
    // without its required arguments. Unknown options have still been refused by then.
    if (cl.bHelp || cl.bVersion)
        return cl;

    // The arguments, then the command's own rules.
    const std::vector<std::string>& vecPositional = cl.args.positional();
    if (vecPositional.size() < command.nMinArgs)
        throw UsageError(command.strName, command.strTooFew);
    // The index is valid because there are more than nMaxArgs arguments: with a maximum of 2 and 4
    // given, it names the third, the first surplus one. A maximum of SIZE_MAX is never exceeded.
    if (vecPositional.size() > command.nMaxArgs)
        throw UsageError(command.strName, "unexpected argument '" + vecPositional[command.nMaxArgs] + "'");
    // Runs last, so a command's rules can count on valid option values and a permitted number of
    // arguments.
    if (command.fnCheck)
        command.fnCheck(cl.args);
    return cl;
}

std::string helpText(const std::string& strCommand) {
    // An empty name matches no command and so falls through to the overview, as an unknown one
    // does.
    const Command* pCommand = findCommand(strCommand);
    if (!pCommand)
        return overviewText();
    return pCommand->strUsage + "\n" + pCommand->strAbout + "\n" + optionLines(pCommand->vecOptions) +
           optionLines(commonOptions()) + (pCommand->strAfter.empty() ? std::string() : "\n" + pCommand->strAfter);
}

namespace {

// These words are the KIND column that the bash completion reads, so renaming one changes that
// format. A new enumerator needs its own case, or it is reported as "none".
const char* completionKind(ValueCompletion completion) {
    switch (completion) {
    case ValueCompletion::None: return "none";
    case ValueCompletion::File: return "file";
    case ValueCompletion::Folder: return "folder";
    case ValueCompletion::Choices: return "choices";
    case ValueCompletion::Lines: return "lines";
    case ValueCompletion::Companies: return "companies";
    case ValueCompletion::Columns: return "columns";
    case ValueCompletion::Triangles: return "triangles";
    case ValueCompletion::Groups: return "groups";
    }
    return "none";
}

// Fields are separated by single spaces, so a missing short form is written as "-" to keep the
// columns in place. For --help at the top level the line is "option - --help -h flag". Choices
// come last because their number varies, and none may contain a space.
std::string optionLine(const std::string& strCommand, const Option& option) {
    std::string str = "option " + strCommand + " " + option.strName + " " +
                      (option.strShort.empty() ? "-" : option.strShort) + " " +
                      (option.isFlag() ? "flag" : completionKind(option.completion));
    for (const std::string& strChoice : option.vecChoices)
        str += " " + strChoice;
    return str + "\n";
}

} // namespace

std::string completionTable() {
    std::string str;
    for (const Option& option : commonOptions())
        str += optionLine("-", option);
    // Added by hand: parseLeadingOptions accepts --plugin before a command, but commonOptions()
    // does not list it.
    str += optionLine("-", valueOption("--plugin", "FILE", "", ValueCompletion::File));
    for (const Command& command : commandTable()) {
        // An explicit laterArguments wins, even when it is None. Otherwise the kind of the first
        // argument is repeated, except that Groups becomes None.
        const ValueCompletion later = command.laterArguments.value_or(
            command.arguments == ValueCompletion::Groups ? ValueCompletion::None : command.arguments);
        str += "command " + command.strName + " " + completionKind(command.arguments) + " " + completionKind(later) +
               "\n";
        for (const std::vector<Option>* pOptions : {&command.vecOptions, &commonOptions()})
            for (const Option& option : *pOptions)
                str += optionLine(command.strName, option);
    }
    return str;
}

void writeOut(const std::string& str) { std::fwrite(str.data(), 1, str.size(), stdout); }

// A NUL in the text has become the four characters \x00 before %s sees it, so the message is not
// cut short.
void printError(const std::string& strText) {
    std::fprintf(stderr, "tgimport: %s\n", visibleControls(strText).c_str());
}

std::string visibleControls(std::string_view str) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string strOut;
    strOut.reserve(str.size());
    for (std::size_t i = 0; i < str.size(); ++i) {
        // Unsigned, because with a signed char the bytes from 0x80 on would be negative and pass
        // the test for being below 0x20.
        const auto c = static_cast<unsigned char>(str[i]);
        // Only the line end passes; a tab is escaped too, as \x09. For ESC, 0x1B, the two halves 1
        // and 11 pick the digits "1" and "B".
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            strOut += "\\x";
            strOut += kDigits[c >> 4];
            strOut += kDigits[c & 15];
        } else if (c == 0xC2 && i + 1 < str.size() && static_cast<unsigned char>(str[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(str[i + 1]) <= 0x9F) {
            const auto c1 = static_cast<unsigned char>(str[++i]);
            strOut += "\\u00";
            strOut += kDigits[c1 >> 4];
            strOut += kDigits[c1 & 15];
        } else {
            strOut += static_cast<char>(c);
        }
    }
    return strOut;
}

void writeText(const std::string& str) { writeOut(visibleControls(str)); }

namespace {

//! \p str as roff text: a backslash as "\e", a hyphen as "\-" (a minus, so
//! that options can be searched for and copied), a character beyond ASCII as
//! "\[uXXXX]", and a line that would start with a control character guarded.
std::string roff(const std::string& str) {
    std::string strOut;
    for (std::size_t k = 0; k < str.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(str[k]);
        // The zero-width \& keeps roff from reading the line as a request. The start of the string
        // counts as a line start, as the caller may put the text there.
        if ((c == '.' || c == '\'') && (strOut.empty() || strOut.back() == '\n'))
            strOut += "\\&";
        if (c == '\\') {
            strOut += "\\e";
        } else if (c == '-') {
            strOut += "\\-";
        } else if (c < 0x80) {
            strOut += static_cast<char>(c);
        } else {
            // A UTF-8 sequence: its code point.
            const std::size_t nBytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // Keeps the payload bits of the lead byte, and the loop adds six bits for each further
            // byte. For é, C3 A9: C3 & 1F is 3, and 3 << 6 | 29 gives E9, written as \[u00E9]. The
            // loop also stops at the end of the string, so a cut sequence is not read past it.
            unsigned long nCode = c & (0xFF >> (nBytes + 1));
            for (std::size_t b = 1; b < nBytes && k + 1 < str.size(); ++b)
                nCode = (nCode << 6) | (static_cast<unsigned char>(str[++k]) & 0x3F);
            char szCode[16];
            std::snprintf(szCode, sizeof szCode, "\\[u%04lX]", nCode);
            strOut += szCode;
        }
    }
    return strOut;
}

//! A help text of lines as filled paragraphs: a blank line starts a new one;
//! an indented line starts a line of its own.
std::string roffParagraphs(const std::string& strText) {
    std::string strOut;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        const std::string strLine = strText.substr(nStart, nEnd - nStart);
        // Holds for an empty line and for one of spaces only. The branches after it can therefore
        // rely on strLine[0] and on finding a character that is no space.
        if (strLine.find_first_not_of(' ') == std::string::npos)
            strOut += ".PP\n";
        else if (strLine[0] == ' ')
            strOut += ".br\n" + roff(strLine.substr(strLine.find_first_not_of(' '))) + "\n";
        else
            strOut += roff(strLine) + "\n";
        // Skips the line end. A text that ends with one leaves nStart at its size, so no extra
        // blank paragraph follows.
        nStart = nEnd + 1;
    }
    return strOut;
}

//! The options as a list of tagged paragraphs.
std::string roffOptions(const std::vector<Option>& vecOptions) {
    std::string strOut;
    for (const Option& option : vecOptions) {
        // .TP takes the next line as the tag, so short form, long form and value name must stay on
        // one line. The font escapes are added outside roff(), which would turn their backslashes
        // into printed ones.
        strOut += ".TP\n\\fB" + (option.strShort.empty() ? std::string() : roff(option.strShort) + "\\fR, \\fB") +
                  roff(option.strName) + "\\fR" +
                  (option.isFlag() ? std::string() : " \\fI" + roff(option.strValue) + "\\fR") + "\n";
        std::string strHelp = option.strHelp.empty() ? std::string("(no value)") : option.strHelp;
        // The line ends only fit the column layout of optionLines; as spaces they let roff fill
        // the text to its own width.
        for (char& c : strHelp)
            if (c == '\n')
                c = ' ';
        strOut += roff(strHelp) + "\n";
    }
    return strOut;
}

//! One command's section: its synopsis, summary, usage, description, options and what follows them.
std::string roffCommand(const Command& command) {
    // The heading is one quoted macro argument, so a synopsis must not contain a double quote,
    // which roff() passes unchanged.
    std::string strOut = ".SS \"" + roff("tgimport " + command.strSynopsis) + "\"\n" + roff(command.strSummary) + ".\n";
    // .nf keeps the usage lines as they are until .fi. A request must begin a line, so strUsage
    // has to end with a line end.
    strOut += ".PP\n.nf\n" + roff(command.strUsage) + ".fi\n.PP\n" + roffParagraphs(command.strAbout);
    strOut += ".PP\nOptions:\n.RS\n" + roffOptions(command.vecOptions) + ".RE\n";
    if (!command.strAfter.empty())
        strOut += ".PP\n" + roffParagraphs(command.strAfter);
    return strOut;
}

} // namespace

// szVersion must not be null, as roff() takes it as a std::string.
std::string manPage(const char* szVersion) {
    std::string str = ".TH TGIMPORT 1 \"\" \"tgimport " + roff(szVersion) + "\" \"User Commands\"\n";
    str += ".SH NAME\ntgimport \\- import Schedule P CSV file sets into a triangle document and show it\n";
    str += ".SH SYNOPSIS\n.B tgimport\n.I COMMAND\n[\\fIOPTIONS\\fR]\n.br\n.B tgimport help\n[\\fICOMMAND\\fR]\n";
    str += ".SH DESCRIPTION\n" + roff("Imports Schedule P CSV file sets into a triangle document (an SQLite file) "
                                       "and shows, exports and reports its groups. The document is the file ") +
           "\\fB" + roff(kDefaultDocument) + "\\fR" +
           roff(" in the current folder unless --db FILE names another.") + "\n.PP\nThe commands:\n.RS\n";
    for (const Command& command : commandTable())
        str += ".TP\n.B " + roff(command.strName) + "\n" + roff(command.strSummary) + "\n";
    str += ".RE\n.SH COMMANDS\n";
    for (const Command& command : commandTable())
        str += roffCommand(command);
    str += ".SH OPTIONS\nEvery command takes:\n.RS\n" + roffOptions(commonOptions()) + ".RE\n";
    // The numbers come from the same constants that runTgimport returns, so the page follows a
    // change to them; the descriptions beside them are fixed text.
    str += ".SH EXIT STATUS\n.TP\n.B 0\ndone.\n.TP\n.B " + std::to_string(kExitFailed) +
           "\n" + roff("failed: the message on the standard error says why (check: broken input found).") +
           "\n.TP\n.B " + std::to_string(kExitUsage) + "\n" +
           roff("the command line is wrong: an unknown command or option, a missing value or argument.") +
           "\n.TP\n.B " + std::to_string(kExitStopped) + "\n" + roff("stopped by Ctrl-C.") + "\n";
    str += ".SH ENVIRONMENT\n.TP\n.B COLUMNS\n" +
           roff("the width that tables are fitted to when the standard output is no terminal (a terminal's own "
                "width is used otherwise); unset, piped tables have whole lines.") +
           "\n.TP\n.B TMPDIR\n" + roff("the folder of the import's log.") + "\n";
    str += ".SH FILES\n.TP\n.B " + roff(kDefaultDocument) + "\n" + roff("the document, unless --db names another.") +
           "\n";
    return str;
}

int runTgimport(const std::vector<std::string>& vecArgs, const char* szVersion) {
    // Recognised only as the sole argument. With other words beside it, it goes to the parser,
    // which does not know it; the same holds for --man.
    if (vecArgs.size() == 1 && vecArgs[0] == "--completion-table") {
        writeOut(completionTable());
        return 0;
    }
    if (vecArgs.size() == 1 && vecArgs[0] == "--man") {
        writeOut(manPage(szVersion));
        return 0;
    }
    CommandLine cl;
    try {
        cl = parseCommandLine(vecArgs);
    } catch (const UsageError& e) {
        printError(e.what());
        // The command is followed by a space only when there is one: "Try 'tgimport import
        // --help'." or "Try 'tgimport --help'.". The temporary string behind c_str() lives until
        // the call has returned.
        std::fprintf(stderr, "Try 'tgimport %s--help'.\n", e.command().empty() ? "" : (e.command() + " ").c_str());
        return kExitUsage;
    }
    // Tested before the help, so the version wins when both are given.
    if (cl.bVersion) {
        std::printf("tgimport %s\n", szVersion);
        return 0;
    }
    if (cl.bHelp) {
        writeOut(helpText(cl.pCommand ? cl.pCommand->strName : std::string()));
        return 0;
    }
    try {
        // pCommand cannot be null here: the parser returns without a command only when bHelp or
        // bVersion is set, and both have been handled above. A UsageError thrown from inside fnRun
        // ends as kExitFailed without the hint, since only the parsing stage has a handler for it.
        return cl.pCommand->fnRun(cl.args);
    } catch (const std::exception& e) {
        printError(e.what());
    } catch (...) {
        // What arrives here is not derived from std::exception and has no what(), so the text is
        // made while the exception is still being handled.
        printError(describeCurrentException());
    }
    return kExitFailed;
}

} // namespace tgimport
