// The screen of a line as records.
#include "tgimport/ScreenTable.h"

#include "tgimport/ShowTexts.h"
#include "tgimport/TextFormat.h"
#include "tgimport/report/Html.h"

#include <cstdio>

namespace tgimport {

namespace {

using report::fixed;

std::string ageName(int j) { return std::to_string(j) + "_" + std::to_string(j + 1); }

std::vector<RecordColumn> columnsOf(int nDevelopments) {
    std::vector<RecordColumn> vec = {
        {"id", "", true},
        {"group", "", false},
        {"company_number", "Number", false},
        {"company_name", "Company", false},
        {"size", "Earned premium", true},
        {"band", "Band", true},
    };
    for (int j = 1; j < nDevelopments; ++j) {
        vec.push_back({"factor_" + ageName(j), "", true});
        vec.push_back({"percentile_" + ageName(j), "", true});
        vec.push_back({"z_" + ageName(j), "z " + ageToAge(j), true});
        vec.push_back({"band_percentile_" + ageName(j), "", true});
        vec.push_back({"flag_" + ageName(j), "", true});
    }
    const std::vector<RecordColumn> vecAfter = {
        {"flags", "Flags", true},
        {"max_abs_z", "Max |z|", true},
        {"max_z_age", "", false},
        {"held", "Held", true},
        {"paid", "", true},
        {"cl_reserve", "CL reserve", true},
        {"bf_reserve", "BF reserve", true},
        {"mack_se", "Mack SE", true},
        {"held_vs_cl_se", "Held-CL (SE)", true},
        {"cy_z", "", true},
        {"cy_expected", "", true},
        {"cy_variance", "", true},
        {"cy_lower", "", true},
        {"cy_upper", "", true},
        {"corr_t", "", true},
        {"corr_variance", "", true},
        {"corr_lower", "", true},
        {"corr_upper", "", true},
        {"tests", "Mack's tests", false},
        {"notes", "", false},
    };
    vec.insert(vec.end(), vecAfter.begin(), vecAfter.end());
    return vec;
}

std::optional<double> number(const std::optional<int>& n) {
    return n ? std::optional<double>(*n) : std::nullopt;
}

std::vector<RecordField> fieldsOf(const development::ScreenRow& row, const LineGroup& group) {
    std::vector<RecordField> vec = {
        numberField(group.nID, 0),
        textField(group.strGroup),
        textField(group.strCompanyNumber),
        textField(group.strCompanyName),
        numberField(row.dSize, 0),
        numberField(row.nBand ? number(*row.nBand + 1) : std::nullopt, 0),
    };
    for (const development::ScreenFactor& factor : row.vecFactors) {
        vec.push_back(numberField(factor.dFactor, 4));
        vec.push_back(numberField(factor.dPercentile, 1));
        RecordField z = numberField(factor.dRobustZ, 2);
        if (factor.bFlagged)
            z.strText += "*";
        vec.push_back(z);
        vec.push_back(numberField(factor.dBandPercentile, 1));
        vec.push_back(numberField(factor.dFactor ? std::optional<double>(factor.bFlagged ? 1 : 0) : std::nullopt, 0));
    }
    vec.push_back(numberField(row.nFlags, 0));
    RecordField maxZ = numberField(row.dMaxAbsZ, 2);
    if (row.dMaxAbsZ)
        maxZ.strText += " (" + ageToAge(row.nMaxAbsZAge) + ")";
    vec.push_back(maxZ);
    vec.push_back(textField(row.dMaxAbsZ ? ageToAge(row.nMaxAbsZAge) : std::string()));
    vec.push_back(numberField(row.dHeld, 0));
    vec.push_back(numberField(row.dPaid, 0));
    vec.push_back(numberField(row.dChainLadder, 0));
    vec.push_back(numberField(row.dBornhuetterFerguson, 0));
    vec.push_back(numberField(row.dStdError, 0));
    vec.push_back(numberField(row.dHeldDistance, 2));
    const auto& cy = row.calendarYear;
    vec.push_back(numberField(cy ? std::optional<double>(cy->nZ) : std::nullopt, 0));
    vec.push_back(numberField(cy ? std::optional<double>(cy->dExpected) : std::nullopt, 4));
    vec.push_back(numberField(cy ? std::optional<double>(cy->dVariance) : std::nullopt, 4));
    vec.push_back(numberField(cy ? std::optional<double>(cy->dLower) : std::nullopt, 4));
    vec.push_back(numberField(cy ? std::optional<double>(cy->dUpper) : std::nullopt, 4));
    const auto& corr = row.correlation;
    vec.push_back(numberField(corr ? std::optional<double>(corr->dT) : std::nullopt, 4));
    vec.push_back(numberField(corr ? std::optional<double>(corr->dVariance) : std::nullopt, 4));
    vec.push_back(numberField(corr ? std::optional<double>(corr->dLower) : std::nullopt, 4));
    vec.push_back(numberField(corr ? std::optional<double>(corr->dUpper) : std::nullopt, 4));
    vec.push_back(textField(testsText(cy, corr)));
    std::string strNotes;
    for (const std::string& strNote : row.vecNotes)
        strNotes += (strNotes.empty() ? "" : "; ") + strNote;
    vec.push_back(textField(strNotes));
    return vec;
}

} // namespace

std::string testsText(const std::optional<development::CalendarYearTest>& calendarYear,
                      const std::optional<development::CorrelationTest>& correlation) {
    if (!calendarYear && !correlation)
        return std::string();
    std::string str;
    auto add = [&](const std::string& strPart) { str += (str.empty() ? "" : ", ") + strPart; };
    if (calendarYear && !calendarYear->bInside)
        add("calendar year");
    if (correlation && !correlation->bInside)
        add("correlation");
    if (str.empty())
        str = "pass";
    if (!calendarYear || !correlation)
        str += !calendarYear ? " (no calendar-year test)" : " (no correlation test)";
    return str;
}

std::vector<std::string> screenColumns(int nDevelopments) { return RecordTable(columnsOf(nDevelopments)).columnNames(); }

ScreenResult screenOf(docstore::DocumentStore& store, const ScreenRequest& request) {
    return screenOf(readLine(store, request.strLine, request.strShape, request.strTriangle), request);
}

ScreenResult screenOf(LineData data, const ScreenRequest& request) {
    ScreenResult result;
    result.data = std::move(data);
    if (result.data.industry)
        result.dLossRatio = industryLossRatio(*result.data.industry, result.data.nDevelopments);
    std::vector<development::ScreenCompany> vecCompanies;
    for (std::size_t k = 0; k < result.data.vecCompanies.size(); ++k) {
        const LineGroup& group = result.data.vecCompanies[k];
        if (!group.bHasTriangle) {
            ++result.nLeftOut;
            continue;
        }
        vecCompanies.push_back(group.data);
        result.vecGroups.push_back(k);
    }
    development::ScreenOptions options;
    options.dThreshold = request.dThreshold;
    options.vecBandLimits = request.vecBandLimits;
    options.dExpectedLossRatio = result.dLossRatio;
    const bool bIndustry = result.data.industry && result.data.industry->bHasTriangle;
    result.screen = development::screenLine(vecCompanies, bIndustry ? &result.data.industry->data : nullptr,
                                            result.data.nDevelopments, options);
    return result;
}

RecordTable screenRecords(const ScreenResult& result, const std::set<unsigned>* pOnly) {
    RecordTable table(columnsOf(result.data.nDevelopments));
    auto wanted = [&](const LineGroup& group) { return !pOnly || pOnly->count(group.nID) > 0; };
    if (result.screen.reference && wanted(*result.data.industry))
        table.add(fieldsOf(*result.screen.reference, *result.data.industry), true);
    for (std::size_t k = 0; k < result.screen.vecCompanies.size(); ++k) {
        const LineGroup& group = result.data.vecCompanies[result.vecGroups[k]];
        if (wanted(group))
            table.add(fieldsOf(result.screen.vecCompanies[k], group));
    }
    return table;
}

std::string screenHeading(const ScreenResult& result, const ScreenRequest& request, std::size_t nShown) {
    const LineData& data = result.data;
    const std::size_t nCompanies = result.screen.vecCompanies.size();
    std::string str = "Screen of " + data.strLineCode + " (" + data.strLine + "), " + data.strShape + ", " +
                      data.strTriangle + ": " + std::to_string(nCompanies) +
                      (nCompanies == 1 ? " company" : " companies") +
                      (nShown < nCompanies ? ", " + std::to_string(nShown) + " shown" : std::string()) +
                      (data.industry ? ", against the industry aggregate " + data.industry->strGroup : std::string()) +
                      "\n";
    if (result.nLeftOut)
        str += std::to_string(result.nLeftOut) + (result.nLeftOut == 1 ? " group" : " groups") + " without " +
               data.strTriangle + " left out\n";
    str += "z: robust z-score of the company's volume-weighted factor, (factor - median) / (1.4826 MAD) over the "
           "line's companies; * where |z| > " + displayNumber(request.dThreshold) + "\n";
    const std::vector<double>& vecLimits = result.screen.vecBandLimits;
    str += "Band: earned premium of the latest accident year, ";
    if (vecLimits.empty()) {
        str += "no band (no company has one)\n";
    } else {
        str += request.vecBandLimits.empty() ? "quartiles of the line: " : "bands at: ";
        for (std::size_t k = 0; k <= vecLimits.size(); ++k) {
            str += std::to_string(k + 1) + " ";
            str += k == 0 ? "below " + fixed(vecLimits[0], 0)
                   : k == vecLimits.size() ? "from " + fixed(vecLimits[k - 1], 0)
                                           : fixed(vecLimits[k - 1], 0) + " to " + fixed(vecLimits[k], 0);
            str += k < vecLimits.size() ? ", " : "\n";
        }
    }
    str += "Held: reserves held on the latest diagonal (in thousands); CL and BF reserve: the indicated ultimate less paid to "
           "date, Bornhuetter-Ferguson with the industry's loss ratio " +
           (result.dLossRatio ? fixed(*result.dLossRatio, 4) : std::string("(none: no industry aggregate)")) +
           "; Held-CL in Mack standard errors\n";
    str += "Mack's tests: the calendar-year effect (95%) and the correlation of adjacent factors (50%); pass, or "
           "the test whose statistic lies outside its interval\n";
    return str;
}

} // namespace tgimport
