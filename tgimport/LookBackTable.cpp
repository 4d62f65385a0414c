// The look back of a line or a group as records.
#include "tgimport/LookBackTable.h"

#include "tgimport/ShowTexts.h"
#include "tgimport/report/Html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tgimport {

namespace {

using report::fixed;

std::string percent(int n, int nOf) { return nOf ? fixed(100.0 * n / nOf, 0) + "%" : std::string("-"); }

//! Where a distance lies: within one standard error, two, or beyond.
std::string bandText(const std::optional<double>& dDistance) {
    if (!dDistance)
        return std::string();
    const double d = std::abs(*dDistance);
    return d <= 1 ? "within 1 SE" : d <= 2 ? "within 2 SE" : "beyond 2 SE";
}

const std::vector<RecordColumn>& lineColumns() {
    static const std::vector<RecordColumn> vec = {
        {"id", "", true},
        {"group", "", false},
        {"company_number", "Number", false},
        {"company_name", "Company", false},
        {"method", "Method", false},
        {"years_back", "", true},
        {"cut_year", "", true},
        {"cut_last_age", "To age", true},
        {"years", "Years", true},
        {"expected", "Expected", true},
        {"actual", "Actual", true},
        {"ratio", "A/E", true},
        {"std_error", "Std error", true},
        {"distance", "Distance", true},
        {"percentile", "Percentile", true},
        {"band", "Band", false},
        {"notes", "Note", false},
    };
    return vec;
}

const std::vector<RecordColumn>& groupColumns() {
    static const std::vector<RecordColumn> vec = {
        {"method", "Method", false},
        {"accident_year", "Accident year", false},
        {"age_at_cut", "Age at cut", true},
        {"to_age", "To age", true},
        {"latest_at_cut", "Latest at cut", true},
        {"expected", "Expected", true},
        {"actual", "Actual", true},
        {"ratio", "A/E", true},
        {"std_error", "Std error", true},
        {"distance", "Distance", true},
        {"percentile", "Percentile", true},
        {"band", "Band", false},
        {"notes", "Note", false},
    };
    return vec;
}

void addFigures(std::vector<RecordField>& vec, const development::LookBackFigures& figures) {
    vec.push_back(numberField(figures.dExpected, 0));
    vec.push_back(numberField(figures.dActual, 0));
    vec.push_back(numberField(figures.dRatio, 3));
    vec.push_back(numberField(figures.dStdError, 0));
    vec.push_back(numberField(figures.dDistance, 2));
    vec.push_back(numberField(figures.dPercentile ? std::optional<double>(*figures.dPercentile * 100) : std::nullopt, 1));
    vec.push_back(textField(bandText(figures.dDistance)));
}

} // namespace

const std::vector<LookBackMethodName>& lookBackMethods() {
    static const std::vector<LookBackMethodName> vec = {
        {"chain-ladder", "Chain ladder", development::LookBackMethod::ChainLadder},
        {"bf", "Bornhuetter-Ferguson", development::LookBackMethod::BornhuetterFerguson},
        {"cape-cod", "Cape Cod", development::LookBackMethod::CapeCod},
    };
    return vec;
}

std::vector<std::string> lookBackColumns() { return RecordTable(lineColumns()).columnNames(); }

std::vector<int> distanceHistogram(const std::vector<double>& vecDistances) {
    std::vector<int> vecCounts(10, 0);
    for (double d : vecDistances) {
        const int nBin = d < -4 ? 0 : d >= 4 ? 9 : static_cast<int>(std::floor(d)) + 5;
        ++vecCounts[static_cast<std::size_t>(nBin)];
    }
    return vecCounts;
}

LookBackResult lookBackOf(docstore::DocumentStore& store, const LookBackRequest& request) {
    return lookBackOf(!request.strGroup.empty()
                          ? readGroupLine(store, resolveGroup(store, request.strGroup), request.strTriangle)
                          : readLine(store, request.strLine, request.strShape, request.strTriangle),
                      request);
}

LookBackResult lookBackOf(LineData data, const LookBackRequest& request, const std::set<unsigned>* pOnly) {
    LookBackResult result;
    result.bGroup = !request.strGroup.empty();
    result.data = std::move(data);
    for (std::size_t k = 0; k < result.data.vecCompanies.size(); ++k) {
        if (result.data.vecCompanies[k].bHasTriangle)
            result.vecGroups.push_back(k);
        else
            ++result.nLeftOut;
    }
    const int nRows = result.vecGroups.empty()
                          ? 0
                          : static_cast<int>(result.data.vecCompanies[result.vecGroups.front()].data.vecRows.size());
    const int nFirstYear = result.vecGroups.empty() ? 0 : result.data.vecCompanies[result.vecGroups.front()].nFirstYear;
    result.nLatestYear = nFirstYear + nRows - 1;
    result.nYearsBack = request.nYearsBack ? *request.nYearsBack : std::max(1, nRows / 2);
    if (pOnly)
        result.vecGroups.erase(std::remove_if(result.vecGroups.begin(), result.vecGroups.end(),
                                              [&](std::size_t k) { return !pOnly->count(result.data.vecCompanies[k].nID); }),
                               result.vecGroups.end());
    const int nDevelopments = result.data.nDevelopments;
    if (result.data.industry && result.data.industry->bHasTriangle)
        result.dLossRatio = development::cutLossRatio(result.data.industry->data.vecRows, nDevelopments,
                                                      result.data.industry->data.premiums, result.nYearsBack);
    for (const std::string& strMethod : request.vecMethods) {
        MethodLookBack method;
        for (const LookBackMethodName& name : lookBackMethods())
            if (strMethod == name.szName)
                method.pMethod = &name;
        if (!method.pMethod)
            continue;
        development::LookBackOptions options;
        options.nYearsBack = result.nYearsBack;
        options.eMethod = method.pMethod->eMethod;
        options.dExpectedLossRatio = result.dLossRatio;
        for (std::size_t k : result.vecGroups) {
            const LineGroup& group = result.data.vecCompanies[k];
            method.vecLooks.push_back(development::lookBack(group.data.vecRows, nDevelopments, group.data.premiums, options));
        }
        method.summary = development::summarise(method.vecLooks);
        result.vecMethods.push_back(std::move(method));
    }
    return result;
}

RecordTable lookBackRecords(const LookBackResult& result, const std::set<unsigned>* pOnly) {
    if (result.bGroup) {
        RecordTable table(groupColumns());
        const LineGroup& group = result.data.vecCompanies[result.vecGroups.front()];
        for (const MethodLookBack& method : result.vecMethods) {
            const development::LookBack& look = method.vecLooks.front();
            for (const development::LookBackYear& year : look.vecYears) {
                std::vector<RecordField> vec = {
                    textField(method.pMethod->szName), textField(std::to_string(group.nFirstYear + year.nRow)),
                    numberField(year.nCutDevelopment, 0), numberField(year.nTargetDevelopment, 0),
                    numberField(year.dLatestAtCut, 0)};
                addFigures(vec, year.figures);
                vec.push_back(textField(""));
                table.add(vec);
            }
            std::vector<RecordField> vec = {textField(method.pMethod->szName), textField("Total"),
                                            numberField(std::nullopt, 0), numberField(std::nullopt, 0),
                                            numberField(std::nullopt, 0)};
            addFigures(vec, look.total);
            vec.push_back(textField(look.strReason));
            table.add(vec);
        }
        return table;
    }
    RecordTable table(lineColumns());
    for (const MethodLookBack& method : result.vecMethods)
        for (std::size_t k = 0; k < result.vecGroups.size(); ++k) {
            const LineGroup& group = result.data.vecCompanies[result.vecGroups[k]];
            if (pOnly && !pOnly->count(group.nID))
                continue;
            const development::LookBack& look = method.vecLooks[k];
            std::vector<RecordField> vec = {
                numberField(group.nID, 0),
                textField(group.strGroup),
                textField(group.strCompanyNumber),
                textField(group.strCompanyName),
                textField(method.pMethod->szName),
                numberField(result.nYearsBack, 0),
                numberField(result.nLatestYear - result.nYearsBack, 0),
                numberField(look.nCutLastDevelopment ? std::optional<double>(look.nCutLastDevelopment) : std::nullopt, 0),
                numberField(static_cast<double>(look.vecYears.size()), 0),
            };
            addFigures(vec, look.total);
            vec.push_back(textField(look.strReason));
            table.add(vec);
        }
    return table;
}

std::string lookBackHeading(const LookBackResult& result) {
    const LineData& data = result.data;
    std::string str = "Look back at " +
                      (result.bGroup ? data.vecCompanies.front().strGroup
                                     : data.strLineCode + " (" + data.strLine + "), " + data.strShape + ", " +
                                           std::to_string(result.vecGroups.size()) +
                                           (result.vecGroups.size() == 1 ? " company" : " companies")) +
                      ", " + data.strTriangle + ": cut " + std::to_string(result.nYearsBack) +
                      (result.nYearsBack == 1 ? " year" : " years") + " back, at the end of " +
                      std::to_string(result.nLatestYear - result.nYearsBack) + "\n";
    if (result.nLeftOut)
        str += std::to_string(result.nLeftOut) + (result.nLeftOut == 1 ? " group" : " groups") + " without " +
               data.strTriangle + " left out\n";
    str += "Each accident year projected from the cut with the cut triangle's own factors, to the age it has at the end "
           "of " + std::to_string(result.nLatestYear) +
           " but no further than the cut triangle's last age; Expected and Actual (what the later diagonals show) in "
           "thousands, ";
    str += result.bGroup ? "by accident year and in total" : "the totals of the accident years projected";
    str += "; Distance = (actual - expected) / Mack's standard error of the chain ladder's projection (the band of "
           "every method); Percentile = the normal distribution at the distance";
    bool bPremium = false;
    for (const MethodLookBack& method : result.vecMethods)
        bPremium = bPremium || method.pMethod->eMethod == development::LookBackMethod::BornhuetterFerguson;
    if (bPremium)
        str += "; Bornhuetter-Ferguson with the industry's loss ratio at the cut, " +
               (result.dLossRatio ? fixed(*result.dLossRatio, 4) : std::string("none (no industry aggregate)"));
    return str + "\n";
}

std::string lookBackSummaryText(const LookBackResult& result) {
    std::string str;
    for (const MethodLookBack& method : result.vecMethods) {
        const development::LookBackSummary& summary = method.summary;
        const int n = summary.nCompanies;
        str += std::string(method.pMethod->szLabel) + ": " + std::to_string(n) +
               (n == 1 ? " company" : " companies") + " with a distance";
        if (n == 0) {
            str += "\n";
            continue;
        }
        str += "; inside one standard error " + std::to_string(summary.nInsideOne) + " of " + std::to_string(n) + " (" +
               percent(summary.nInsideOne, n) + ", 68% if the band were right), inside two " +
               std::to_string(summary.nInsideTwo) + " of " + std::to_string(n) + " (" + percent(summary.nInsideTwo, n) +
               ", 95%)\n";
        if (summary.uniformity) {
            const development::UniformityTest& ks = *summary.uniformity;
            str += "  Kolmogorov-Smirnov of the percentiles against uniform: D = " + fixed(ks.dStatistic, 4) +
                   ", 5% critical value " + fixed(ks.dCritical, 4) + ", p = " + fixed(ks.dPValue, 4) +
                   (ks.bRejected ? ": the ranges were not right for this line\n"
                                 : ": no evidence that the ranges were wrong\n");
        } else {
            str += "  Kolmogorov-Smirnov: too few companies (fewer than 5)\n";
        }
        // The distances in bins of one standard error.
        const std::vector<int> vecCounts = distanceHistogram(summary.vecDistances);
        const int nMost = *std::max_element(vecCounts.begin(), vecCounts.end());
        const char* const aLabels[] = {"   < -4", "-4 to -3", "-3 to -2", "-2 to -1", "-1 to  0",
                                       " 0 to  1", " 1 to  2", " 2 to  3", " 3 to  4", "  >= 4"};
        str += "  Distances:\n";
        for (std::size_t b = 0; b < vecCounts.size(); ++b) {
            const int nBar = nMost ? (vecCounts[b] * 40 + nMost - 1) / nMost : 0;
            char sz[32];
            std::snprintf(sz, sizeof sz, "    %-8s %5d  ", aLabels[b], vecCounts[b]);
            str += sz + std::string(static_cast<std::size_t>(nBar), '#') + "\n";
        }
    }
    return str;
}

} // namespace tgimport
