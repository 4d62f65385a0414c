// The options that select groups of the document.
#include "tgimport/commands/FilterOptions.h"

#include "reference/Vocabulary.h"

namespace tgimport {

namespace {

// Declares the options that pick groups and turns their parsed values into a GroupFilter. A check
// hands back an empty string for a good value and the error text for a bad one. filterOptions()
// and groupFilter() share nothing but the option names, so a name changed in one must change in
// the other. A company number stays text: the check wants digits only, so "0123" passes and "12a"
// is refused.
std::string checkCompany(const std::string& strValue) {
    return strValue.find_first_not_of("0123456789") == std::string::npos
               ? std::string()
               : "--company needs a company number, not '" + strValue + "'";
}

// The parsed result is dropped here; only whether parseWhere throws a WhereError matters, and its
// text becomes the message. groupFilter() parses the same text again to keep the result.
std::string checkWhere(const std::string& strValue) {
    try {
        parseWhere(strValue);
        return std::string();
    } catch (const WhereError& e) {
        return e.what();
    }
}

} // namespace

std::vector<Option> filterOptions() {
    Option company = valueOption("--company", "NUMBER", "the groups of this company number (may be repeated)",
                                 ValueCompletion::Companies);
    company.fnCheck = checkCompany;
    Option shape = valueOption("--shape", "SHAPE", "20x10 or 10x10", ValueCompletion::Choices);
    Option where = valueOption("--where", "EXPR",
                               "the groups whose variable meets EXPR, NAME OP VALUE with OP one\n"
                               "of = != < <= > >= (\"Loss Ratio>90\", \"State of Domicile=IL\");\n"
                               "numbers compare as numbers, texts in any case; may be repeated.\n"
                               "'tgimport variables' lists the names",
                               ValueCompletion::None);
    where.fnCheck = checkWhere;
    // Has to come before the return, because the list there takes copies of the options.
    shape.vecChoices = {ambest::kShape20x10, ambest::kShape10x10};
    return {company,
            valueOption("--name", "TEXT",
                        "the groups of companies whose name or group of companies\n"
                        "(the Company Name or Group Name variable) holds TEXT, in any case"),
            valueOption("--line", "CODE", "the groups of this line of business (WC, PPA, CAL, ...)",
                        ValueCompletion::Lines),
            shape, where,
            flagOption("--nonempty", "only the groups with a cell that a row of the data filled\n"
                                     "(leaves out groups whose every triangle cell is empty)")};
}

GroupFilter groupFilter(const Arguments& args) {
    GroupFilter filter;
    filter.vecCompanies = args.values("--company");
    filter.strName = args.value("--name");
    filter.strLine = args.value("--line");
    filter.strShape = args.value("--shape");
    filter.bNonEmpty = args.flag("--nonempty");
    // A repeated --where adds one condition each time, in the order given. A WhereError is not
    // caught here, so the values should have been through checkWhere first.
    for (const std::string& strWhere : args.values("--where"))
        filter.vecWhere.push_back(parseWhere(strWhere));
    return filter;
}

} // namespace tgimport
