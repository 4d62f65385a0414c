// The options and the terminal width of the record-table commands.
#include "tgimport/commands/TableOptions.h"

#include "reference/Vocabulary.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tgimport {

namespace {

// Digits only, so "-5", "+5" and "5 " are refused before atol could accept them. An empty value
// has no wrong character either, but atol makes it 0 and the second test refuses it, as it does
// "000".
std::string checkTop(const std::string& strValue) {
    return strValue.find_first_not_of("0123456789") == std::string::npos && std::atol(strValue.c_str()) > 0
               ? std::string()
               : "--top needs a count above 0, not '" + strValue + "'";
}

} // namespace

Option recordFormatOption() {
    Option format = valueOption("--format", "FORMAT", "table (the default), csv, tsv or json", ValueCompletion::Choices);
    format.vecChoices = {"table", "csv", "tsv", "json"};
    format.strDefault = "table";
    return format;
}

Option topOption(const std::string& strHelp) {
    Option top = valueOption("--top", "N", strHelp);
    top.fnCheck = checkTop;
    return top;
}

Option lossTriangleOption() {
    using namespace ambest;
    Option triangle = valueOption("--triangle", "NAME",
                                  std::string("the cumulative loss triangle: ") + kCumulativePaid + " (the default), " +
                                      kCumulativeIncurred + ", " + kCumulativePaidGross + " or " +
                                      kCumulativeIncurredGross);
    triangle.strDefault = kCumulativePaid;
    return triangle;
}

Option lineShapeOption(const std::string& strHelp) {
    Option shape = valueOption("--shape", "SHAPE", strHelp, ValueCompletion::Choices);
    shape.vecChoices = {ambest::kShape10x10, ambest::kShape20x10};
    // The default is whichever shape stands first in the list, so reordering the choices changes
    // it, and the help texts name 10x10.
    shape.strDefault = shape.vecChoices.front();
    return shape;
}

bool isSortColumn(const std::string& strValue, const std::vector<std::string>& vecColumns) {
    // Removes a single '-' at most. An empty value is fine to index, as a std::string gives '\0'
    // at its size, and is then looked up as an empty name.
    const std::string strColumn = strValue[0] == '-' ? strValue.substr(1) : strValue;
    return std::find(vecColumns.begin(), vecColumns.end(), strColumn) != vecColumns.end();
}

std::string checkSortColumn(const std::string& strValue, const std::vector<std::string>& vecColumns) {
    return isSortColumn(strValue, vecColumns) ? std::string()
                                              : "--sort must be one of " + choiceList(vecColumns) +
                                                    " (with '-' before it for descending order), not '" + strValue +
                                                    "'";
}

std::size_t headingWidth(const TableFit& fit) {
    // A width of 0 means that nothing is fitted and gives 100, not 0. So 80 stays 80, while 0 and
    // 132 both give 100.
    return fit.nWidth && fit.nWidth < 100 ? fit.nWidth : 100;
}

int outputWidth() {
    struct winsize size;
    // The order of the tests matters: size is filled only when ioctl succeeds, and is read only
    // after that. A terminal that reports 0 columns falls through to COLUMNS.
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    // Else a width the user set (COLUMNS=100 tgimport groups | less); a pipe without it gets whole lines.
    const char* szColumns = std::getenv("COLUMNS");
    if (!szColumns || !*szColumns)
        return 0;
    char* pEnd = nullptr;
    const long nColumns = std::strtol(szColumns, &pEnd, 10);
    // The number must fill the whole variable: "100" gives 100, "100x" gives 0. The upper limit
    // also turns away what strtol caps on overflow and keeps the cast to int in range.
    return *pEnd == '\0' && nColumns > 0 && nColumns <= 10000 ? static_cast<int>(nColumns) : 0;
}

} // namespace tgimport
