// Mack's tests of one triangle as text.
#include "tgimport/ModelTestsText.h"

#include "development/ModelTests.h"
#include "tgimport/Ratios.h"
#include "tgimport/ShowTexts.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"
#include "tgimport/report/Html.h"

#include <cstdio>

namespace tgimport {

namespace {

using report::fixed;

} // namespace

std::string modelTestsText(const TriangleFigures& figures) {
    std::string str = "Mack's tests of the chain ladder's assumptions (Mack 1994)\n\n";
    const auto calendarYear = development::calendarYearTest(figures.figures.vecFactors);
    str += "Calendar-year effect: the factors of each age split at its median into small (S) and large (L);\n"
           "on each diagonal Z = min(S, L)\n\n";
    if (!calendarYear) {
        str += "  too few factors for the test: no diagonal holds two factors off their age's median\n";
    } else {
        TextTable table({"Calendar year", "S", "L", "Z", "E[Z]", "Var[Z]"}, {true, true, true, true, true, true});
        for (const development::CalendarYearDiagonal& diagonal : calendarYear->vecDiagonals)
            table.add({std::to_string(figures.nFirstYear + diagonal.nDiagonal + 1), std::to_string(diagonal.nSmall),
                       std::to_string(diagonal.nLarge), std::to_string(diagonal.nZ), fixed(diagonal.dExpected, 4),
                       fixed(diagonal.dVariance, 4)});
        str += table.str("  ");
        str += "\n  Z = " + std::to_string(calendarYear->nZ) + ", E[Z] = " + fixed(calendarYear->dExpected, 4) +
               ", Var[Z] = " + fixed(calendarYear->dVariance, 4) + "; 95% interval " + fixed(calendarYear->dLower, 4) +
               " to " + fixed(calendarYear->dUpper, 4) + ": " +
               (calendarYear->bInside ? "Z inside, no calendar-year effect shown\n"
                                      : "Z outside, the diagonals show a calendar-year effect\n");
    }
    const auto correlation = development::correlationTest(figures.figures.vecFactors);
    str += "\nCorrelation of adjacent factors: Spearman's rank correlation T_k of the factors of two\n"
           "adjacent ages over the accident years that have both, weighted by pairs - 1\n\n";
    if (!correlation) {
        str += "  too few factors for the test: no two adjacent ages share two accident years with untied factors\n";
    } else {
        TextTable table({"Ages", "Pairs", "T_k", "Weight"}, {false, true, true, true});
        for (const development::AdjacentCorrelation& age : correlation->vecAges)
            table.add({ageToAge(age.nDevelopment) + " / " + ageToAge(age.nDevelopment + 1), std::to_string(age.nPairs),
                       fixed(age.dSpearman, 4), fixed(age.dWeight, 0)});
        str += table.str("  ");
        str += "\n  T = " + fixed(correlation->dT, 4) + ", Var[T] = " + fixed(correlation->dVariance, 4) +
               "; 50% interval " + fixed(correlation->dLower, 4) + " to " + fixed(correlation->dUpper, 4) + ": " +
               (correlation->bInside ? "T inside, no correlation shown\n"
                                     : "T outside, adjacent factors correlate\n");
    }
    return str;
}

std::string modelTestsReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    const docstore::TriangleView& triangle = findTriangle(loaded, strTriangle);
    requireCumulative(loaded, triangle, strTriangle, "Mack's tests");
    return modelTestsText(triangleFigures(triangle));
}

} // namespace tgimport
