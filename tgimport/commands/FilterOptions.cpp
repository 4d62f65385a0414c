// The options that select groups of the document.
#include "tgimport/commands/FilterOptions.h"

namespace tgimport {

namespace {

std::string checkCompany(const std::string& strValue) {
    return strValue.find_first_not_of("0123456789") == std::string::npos
               ? std::string()
               : "--company needs a company number, not '" + strValue + "'";
}

} // namespace

std::vector<Option> filterOptions() {
    Option company = valueOption("--company", "NUMBER", "the groups of this company number (may be repeated)",
                                 ValueCompletion::Companies);
    company.fnCheck = checkCompany;
    Option shape = valueOption("--shape", "SHAPE", "20x10 or 10x10", ValueCompletion::Choices);
    shape.vecChoices = {"20x10", "10x10"};
    return {company,
            valueOption("--name", "TEXT",
                        "the groups of companies whose name (in the company directory)\n"
                        "holds TEXT, in any case"),
            valueOption("--line", "CODE", "the groups of this line of business (WC, PPA, CAL, ...)",
                        ValueCompletion::Lines),
            shape};
}

GroupFilter groupFilter(const Arguments& args) {
    GroupFilter filter;
    filter.vecCompanies = args.values("--company");
    filter.strName = args.value("--name");
    filter.strLine = args.value("--line");
    filter.strShape = args.value("--shape");
    return filter;
}

} // namespace tgimport
