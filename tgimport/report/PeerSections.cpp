// The report's screen, look back and tests.
#include "tgimport/report/PeerSections.h"

#include "development/ModelTests.h"
#include "tgimport/report/ChartScale.h"
#include "tgimport/TextFormat.h"
#include "tgimport/report/Html.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tgimport::report {

namespace {

std::string coord(double d) { return fixed(d, 1); }
std::string cell(const std::optional<double>& d, int nDecimals) {
    return "<td>" + (d && std::isfinite(*d) ? fixed(*d, nDecimals) : std::string("&ndash;")) + "</td>";
}

//! A spread of dots across a strip that is the same from run to run: the
//! golden-ratio sequence of the dot's index, in [-1, 1].
double jitter(std::size_t k) { return std::fmod(static_cast<double>(k) * 0.6180339887498949, 1.0) * 2 - 1; }

//! One dot of the box plot: a company's factor.
struct Dot {
    double dFactor;
    std::string strNumber;
    std::string strName;
    bool bMarked;
    bool bIndustry;
};

//! The place of one age's panel of the box plot.
struct Panel {
    double dX0;     //!< its left
    double dWidth;
    double dAxisX;  //!< its axis
    double dCentre; //!< its box's middle
    double dHalf;   //!< half of the strip the dots spread over
};

//! The box plot's size, and the pixel of the bottom of its panels' axes.
constexpr double kChartWidth = 880, kChartHeight = 320, kChartLeft = 8, kChartTop = 24, kChartBottom = 40;
constexpr double kAxisBottom = kChartHeight - kChartBottom;

//! The quartiles, the median and the whiskers of one age's factors: a
//! whisker reaches the farthest factor within 1.5 interquartile ranges of its quartile.
struct Whiskers {
    double dQ1, dQ3, dMedian, dLow, dHigh;
};

Whiskers whiskersOf(const development::PeerDistribution& peers) {
    Whiskers whiskers{*peers.quantile(0.25), *peers.quantile(0.75), *peers.median(), 0, 0};
    const double dIqr = whiskers.dQ3 - whiskers.dQ1;
    whiskers.dLow = whiskers.dQ1;
    whiskers.dHigh = whiskers.dQ3;
    for (double d : peers.sorted()) {
        if (d >= whiskers.dQ1 - 1.5 * dIqr)
            whiskers.dLow = std::min(whiskers.dLow, d);
        if (d <= whiskers.dQ3 + 1.5 * dIqr)
            whiskers.dHigh = std::max(whiskers.dHigh, d);
    }
    return whiskers;
}

//! A panel's axis: the factors within the far-out fences, with 1 when near.
chart::Axis panelAxis(const std::vector<double>& vecSorted) {
    chart::AxisRequest request;
    request.vecValues = vecSorted;
    request.vecAnchors = {1};
    request.nSteps = 4;
    request.dPadding = 0.04;
    if (const auto fences = chart::outlierFences(vecSorted, 3)) {
        request.dLimitLow = fences->first;
        request.dLimitHigh = fences->second;
    }
    return chart::fitAxis(request);
}

//! The grid, the box, the median and the whiskers of age \p j's panel.
std::string panelBox(const Panel& panel, const chart::Axis& axis, const Whiskers& whiskers,
                     const development::PeerDistribution& peers, std::size_t j) {
    auto y = [&](double d) { return chart::pixelOf(axis, d, kAxisBottom, kChartTop); };
    std::string str;
    for (double dTick : chart::thinTicks(axis, kAxisBottom - kChartTop, 12))
        str += "<line class=\"grid\" x1=\"" + coord(panel.dAxisX) + "\" x2=\"" + coord(panel.dX0 + panel.dWidth - 4) +
               "\" y1=\"" + coord(y(dTick)) + "\" y2=\"" + coord(y(dTick)) + "\"/><text class=\"tick\" x=\"" +
               coord(panel.dAxisX - 3) + "\" y=\"" + coord(y(dTick) + 4) + "\" text-anchor=\"end\">" +
               html(chart::tickLabel(axis, dTick)) + "</text>";
    const double dCentre = panel.dCentre, dHalf = panel.dHalf;
    str += "<line class=\"whisker\" x1=\"" + coord(dCentre) + "\" x2=\"" + coord(dCentre) + "\" y1=\"" +
           coord(y(whiskers.dLow)) + "\" y2=\"" + coord(y(whiskers.dHigh)) + "\"/>";
    str += "<rect class=\"box\" x=\"" + coord(dCentre - dHalf * 0.6) + "\" y=\"" + coord(y(whiskers.dQ3)) +
           "\" width=\"" + coord(dHalf * 1.2) + "\" height=\"" + coord(std::max(1.0, y(whiskers.dQ1) - y(whiskers.dQ3))) +
           "\"><title>" +
           html(ageToAge(static_cast<int>(j) + 1) + ": quartiles " + fixed(whiskers.dQ1, 4) + " and " +
                fixed(whiskers.dQ3, 4) + ", median " + fixed(whiskers.dMedian, 4) + ", " +
                std::to_string(peers.count()) + " companies") +
           "</title></rect>";
    str += "<line class=\"median\" x1=\"" + coord(dCentre - dHalf * 0.6) + "\" x2=\"" + coord(dCentre + dHalf * 0.6) +
           "\" y1=\"" + coord(y(whiskers.dMedian)) + "\" y2=\"" + coord(y(whiskers.dMedian)) + "\"/>";
    return str;
}

//! Every company's factor of age \p j, the industry's too; the marked ones and the industry's last (on top).
std::vector<Dot> ageDots(const ScreenResult& result, const std::set<std::string>& setMarked, std::size_t j) {
    const development::LineScreen& screen = result.screen;
    std::vector<Dot> vecDots;
    for (std::size_t k = 0; k < screen.vecCompanies.size(); ++k) {
        const auto& factor = screen.vecCompanies[k].vecFactors[j];
        if (!factor.dFactor)
            continue;
        const LineGroup& group = result.data.vecCompanies[result.vecGroups[k]];
        vecDots.push_back({*factor.dFactor, group.strCompanyNumber, group.strCompanyName,
                           setMarked.count(group.strCompanyNumber) > 0, false});
    }
    if (screen.reference && screen.reference->vecFactors[j].dFactor)
        vecDots.push_back({*screen.reference->vecFactors[j].dFactor, result.data.industry->strCompanyNumber,
                           "industry aggregate", false, true});
    std::stable_partition(vecDots.begin(), vecDots.end(), [](const Dot& dot) { return !dot.bMarked && !dot.bIndustry; });
    return vecDots;
}

//! The dots of a panel: every company's factor, or (many companies) those
//! beyond the whiskers, and always the marked ones and the industry's.
std::string panelDots(const Panel& panel, const chart::Axis& axis, const Whiskers& whiskers,
                      const std::vector<Dot>& vecDots, bool bAll) {
    std::string str;
    for (std::size_t k = 0; k < vecDots.size(); ++k) {
        const Dot& dot = vecDots[k];
        const bool bOutside = dot.dFactor < whiskers.dLow || dot.dFactor > whiskers.dHigh;
        if (!bAll && !bOutside && !dot.bMarked && !dot.bIndustry)
            continue;
        const chart::Placement placed = chart::placeOnAxis(axis, dot.dFactor);
        const double dX = dot.bMarked || dot.bIndustry ? panel.dCentre : panel.dCentre + jitter(k) * panel.dHalf * 0.9;
        const double dY = chart::pixelOf(axis, placed.dValue, kAxisBottom, kChartTop);
        const std::string strClass = std::string("factor-dot") + (dot.bMarked ? " marked" : "") +
                                     (dot.bIndustry ? " industry" : "") + (placed.nBeyond ? " beyond" : "");
        str += "<circle class=\"" + strClass + "\" data-company=\"" + html(dot.strNumber) + "\" cx=\"" + coord(dX) +
               "\" cy=\"" + coord(dY) + "\" r=\"" + (dot.bMarked || dot.bIndustry ? "4" : "2.2") + "\"><title>" +
               html(dot.strName + " (" + dot.strNumber + "): " + fixed(dot.dFactor, 4)) +
               (placed.nBeyond ? " (beyond the axis)" : "") + "</title></circle>";
        if (dot.bMarked)
            str += "<text class=\"point-label\" x=\"" + coord(dX + 6) + "\" y=\"" + coord(dY + 3) + "\">" +
                   html(dot.strNumber) + "</text>";
    }
    return str;
}

//! The box plot of each age's factors: a panel per age, each with an axis of its own.
std::string factorChart(const ScreenResult& result, const std::set<std::string>& setMarked) {
    const development::LineScreen& screen = result.screen;
    const std::size_t nAges = screen.vecAges.size();
    if (nAges == 0)
        return std::string();
    // (The last panel's labels need room at the right.)
    const double dPanel = (kChartWidth - kChartLeft - 36) / static_cast<double>(nAges);
    const std::string strTitle = "The companies' factors of each age: box from the lower to the upper quartile, the "
                                 "median, whiskers to the farthest factor within the fences, marked companies in red";
    std::string str = "<svg class=\"chart factor-chart\" viewBox=\"0 0 " + coord(kChartWidth) + " " +
                      coord(kChartHeight) + "\" width=\"" + coord(kChartWidth) + "\" height=\"" + coord(kChartHeight) +
                      "\" role=\"img\" aria-label=\"" + html(strTitle) + "\"><title>" + html(strTitle) + "</title>\n";
    for (std::size_t j = 0; j < nAges; ++j) {
        const development::PeerDistribution& peers = screen.vecAges[j];
        const double dX0 = kChartLeft + dPanel * static_cast<double>(j);
        const Panel panel{dX0, dPanel, dX0 + 34, dX0 + (dPanel + 34) / 2, (dPanel - 40) / 2};
        str += "<g class=\"age-panel\" data-age=\"" + ageToAge(static_cast<int>(j) + 1) + "\">";
        str += "<text class=\"axis\" x=\"" + coord(panel.dCentre) + "\" y=\"" + coord(kChartHeight - 12) +
               "\" text-anchor=\"middle\">" + ageToAge(static_cast<int>(j) + 1) + "</text>";
        if (peers.count() != 0) {
            const chart::Axis axis = panelAxis(peers.sorted());
            const Whiskers whiskers = whiskersOf(peers);
            str += panelBox(panel, axis, whiskers, peers, j) +
                   panelDots(panel, axis, whiskers, ageDots(result, setMarked, j), peers.count() <= kStripDots);
        }
        str += "</g>\n";
    }
    return str + "</svg>\n";
}

} // namespace

std::string screenSection(const ScreenResult& result, const std::set<std::string>& setMarked,
                          const std::function<std::string(const std::string& strNumber)>& fnLink) {
    const development::LineScreen& screen = result.screen;
    std::string str = "<div class=\"screen\" data-line=\"" + html(result.data.strLineCode) + "\">\n<h3>Each company "
                      "against its peers (" + html(result.data.strShape) + ", " + html(result.data.strTriangle) +
                      ")</h3>\n";
    str += "<p class=\"meta\">The volume-weighted factor of each age set against the line's " +
           std::to_string(screen.vecCompanies.size()) +
           " companies: its robust z-score is (factor &minus; median) / (1.4826 &times; MAD), flagged (bold) beyond 3. "
           "Held: the reserves held on the latest diagonal; the chain-ladder and Bornhuetter-Ferguson reserves "
           "(industry loss ratio " +
           (result.dLossRatio ? fixed(*result.dLossRatio, 4) : std::string("&ndash;")) +
           ") are the indicated ultimates less paid to date, no tail; the distance of held from the chain ladder is "
           "in Mack standard errors.</p>\n";
    str += factorChart(result, setMarked);

    // The most unusual companies first, the marked ones whatever their place.
    std::vector<std::size_t> vecOrder(screen.vecCompanies.size());
    for (std::size_t k = 0; k < vecOrder.size(); ++k)
        vecOrder[k] = k;
    std::stable_sort(vecOrder.begin(), vecOrder.end(), [&](std::size_t a, std::size_t b) {
        const auto& dA = screen.vecCompanies[a].dMaxAbsZ;
        const auto& dB = screen.vecCompanies[b].dMaxAbsZ;
        if (dA.has_value() != dB.has_value())
            return dA.has_value();
        return dA && *dA > *dB;
    });
    str += "<table class=\"screen-table\"><thead><tr><th>Company</th><th>Number</th><th>Band</th><th>Flags</th>"
           "<th>Max |z|</th><th>At</th><th>Held</th><th>CL reserve</th><th>BF reserve</th><th>Mack SE</th>"
           "<th>Held&minus;CL (SE)</th><th>Mack&#39;s tests</th></tr></thead><tbody>\n";
    auto row = [&](const development::ScreenRow& company, const LineGroup& group, bool bIndustry) {
        std::string strNotes;
        for (const std::string& strNote : company.vecNotes)
            strNotes += (strNotes.empty() ? "" : "; ") + strNote;
        const std::string strLink = bIndustry ? std::string() : fnLink(group.strCompanyNumber);
        const std::string strName = bIndustry ? "Industry aggregate" : group.strCompanyName;
        return "<tr data-company=\"" + html(group.strCompanyNumber) + "\"" +
               (bIndustry ? " class=\"industry\"" : "") + (strNotes.empty() ? "" : " title=\"" + html(strNotes) + "\"") +
               "><th>" + (strLink.empty() ? html(strName) : "<a href=\"" + strLink + "\">" + html(strName) + "</a>") +
               "</th><td>" + html(group.strCompanyNumber) + "</td>" +
               cell(company.nBand ? std::optional<double>(*company.nBand + 1) : std::nullopt, 0) +
               "<td" + (company.nFlags ? " class=\"flagged\"" : "") + ">" + std::to_string(company.nFlags) + "</td>" +
               cell(company.dMaxAbsZ, 2) + "<td>" + (company.dMaxAbsZ ? ageToAge(company.nMaxAbsZAge) : "&ndash;") +
               "</td>" + cell(company.dHeld, 0) + cell(company.dChainLadder, 0) + cell(company.dBornhuetterFerguson, 0) +
               cell(company.dStdError, 0) + cell(company.dHeldDistance, 2) + "<td class=\"text\">" +
               html(testsText(company.calendarYear, company.correlation)) + "</td></tr>\n";
    };
    if (screen.reference)
        str += row(*screen.reference, *result.data.industry, true);
    std::size_t nListed = 0;
    for (std::size_t k : vecOrder) {
        const LineGroup& group = result.data.vecCompanies[result.vecGroups[k]];
        if (nListed >= kScreenRows && !setMarked.count(group.strCompanyNumber))
            continue;
        str += row(screen.vecCompanies[k], group, false);
        ++nListed;
    }
    str += "</tbody></table>\n";
    if (nListed < vecOrder.size())
        str += "<p class=\"meta\">The " + std::to_string(nListed) + " most unusual of " +
               std::to_string(vecOrder.size()) + " companies; <code>tgimport screen --line " +
               html(result.data.strLineCode) + "</code> lists them all.</p>\n";
    return str + "</div>\n";
}

namespace {

//! The look back's summary: the companies inside one and two standard errors,
//! the Kolmogorov-Smirnov test of the percentiles.
std::string lookBackSummary(const development::LookBackSummary& summary) {
    const int n = summary.nCompanies;
    std::string str = "<p class=\"summary\">" + std::to_string(n) + " companies with a distance: inside one standard error " +
                      std::to_string(summary.nInsideOne) + " of " + std::to_string(n) + " (" +
                      fixed(100.0 * summary.nInsideOne / n, 0) + "%; 68% if the band were right), inside two " +
                      std::to_string(summary.nInsideTwo) + " of " + std::to_string(n) + " (" +
                      fixed(100.0 * summary.nInsideTwo / n, 0) + "%; 95%). ";
    if (summary.uniformity)
        str += "Kolmogorov-Smirnov of the percentiles against uniform: D = " + fixed(summary.uniformity->dStatistic, 4) +
               ", 5% critical value " + fixed(summary.uniformity->dCritical, 4) +
               (summary.uniformity->bRejected ? ": the ranges were not right for this line."
                                              : ": no evidence that the ranges were wrong.");
    else
        str += "Too few companies for the Kolmogorov-Smirnov test.";
    return str + "</p>\n";
}

//! The histogram of the companies' distances in bins of one standard error,
//! and what a normal distribution expects.
std::string distanceChart(const development::LookBackSummary& summary, const std::string& strMethod) {
    const int n = summary.nCompanies;
    const std::vector<int> vecCounts = distanceHistogram(summary.vecDistances);
    constexpr double kWidth = 660, kHeight = 280, kLeft = 52, kRight = 16, kTop = 16, kBottom = 44;
    const double dBin = (kWidth - kLeft - kRight) / static_cast<double>(vecCounts.size());
    std::vector<double> vecExpected;
    for (std::size_t b = 0; b < vecCounts.size(); ++b) {
        const double dFrom = b == 0 ? -INFINITY : static_cast<double>(b) - 5,
                     dTo = b + 1 == vecCounts.size() ? INFINITY : static_cast<double>(b) - 4;
        vecExpected.push_back(n * (development::normalCdf(dTo) - development::normalCdf(dFrom)));
    }
    chart::AxisRequest request;
    // (An element loop: g++ 12 at -O3 sees a copy into an empty buffer in assign() from int to double.)
    request.vecValues = vecExpected;
    for (int nCount : vecCounts)
        request.vecValues.push_back(nCount);
    request.vecAnchors = {0};
    const chart::Axis axis = chart::fitAxis(request);
    auto y = [&](double d) { return chart::pixelOf(axis, d, kHeight - kBottom, kTop); };
    const std::string strTitle = "The companies' distances in standard errors, against a normal distribution";
    std::string str = "<svg class=\"chart lookback-chart\" data-method=\"" + html(strMethod) + "\" viewBox=\"0 0 " +
                      coord(kWidth) + " " + coord(kHeight) + "\" width=\"" + coord(kWidth) + "\" height=\"" +
                      coord(kHeight) + "\" role=\"img\" aria-label=\"" + html(strTitle) + "\"><title>" + html(strTitle) +
                      "</title>\n";
    for (double dTick : chart::thinTicks(axis, kHeight - kTop - kBottom, 12))
        str += "<line class=\"grid\" x1=\"" + coord(kLeft) + "\" x2=\"" + coord(kWidth - kRight) + "\" y1=\"" +
               coord(y(dTick)) + "\" y2=\"" + coord(y(dTick)) + "\"/><text class=\"tick\" x=\"" + coord(kLeft - 6) +
               "\" y=\"" + coord(y(dTick) + 4) + "\" text-anchor=\"end\">" + html(chart::tickLabel(axis, dTick)) +
               "</text>\n";
    std::string strCurve;
    for (std::size_t b = 0; b < vecCounts.size(); ++b) {
        const double dX = kLeft + dBin * static_cast<double>(b);
        const bool bInside = b >= 3 && b <= 6;
        str += "<rect class=\"bin" + std::string(bInside ? " inside" : "") + "\" data-count=\"" +
               std::to_string(vecCounts[b]) + "\" x=\"" + coord(dX + 2) + "\" y=\"" + coord(y(vecCounts[b])) +
               "\" width=\"" + coord(dBin - 4) + "\" height=\"" + coord(y(0) - y(vecCounts[b])) + "\"><title>" +
               std::to_string(vecCounts[b]) + " companies " +
               (b == 0                        ? std::string("below -4")
                : b + 1 == vecCounts.size() ? std::string("from 4")
                                            : "from " + std::to_string(static_cast<int>(b) - 5) + " to " +
                                                  std::to_string(static_cast<int>(b) - 4)) +
               "; " + fixed(vecExpected[b], 1) + " expected</title></rect>";
        // The bins' edges -4 to 4 labelled; the outer bins hold everything beyond.
        if (b > 0)
            str += "<text class=\"tick\" x=\"" + coord(dX) + "\" y=\"" + coord(kHeight - kBottom + 16) +
                   "\" text-anchor=\"middle\">" + std::to_string(static_cast<int>(b) - 5) + "</text>";
        str += "\n";
        strCurve += (strCurve.empty() ? "M" : " L") + coord(dX + dBin / 2) + " " + coord(y(vecExpected[b]));
    }
    str += "<path class=\"expected\" d=\"" + strCurve + "\"><title>a normal distribution's counts</title></path>\n";
    str += "<text class=\"axis\" x=\"" + coord((kLeft + kWidth - kRight) / 2) + "\" y=\"" + coord(kHeight - 6) +
           "\" text-anchor=\"middle\">(actual &#8722; expected) / standard error</text>\n";
    return str + "<text class=\"axis\" transform=\"translate(14 " + coord((kTop + kHeight - kBottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">Companies</text>\n</svg>\n";
}

} // namespace

std::string lookBackSection(const LookBackResult& result) {
    std::string str = "<div class=\"lookback\" data-line=\"" + html(result.data.strLineCode) + "\">\n";
    for (const MethodLookBack& method : result.vecMethods) {
        str += "<h3>Look back: " + html(method.pMethod->szLabel) + " cut " + std::to_string(result.nYearsBack) +
               " years back (end of " + std::to_string(result.nLatestYear - result.nYearsBack) + ")</h3>\n";
        str += "<p class=\"meta\">Each company's accident years projected from the cut with the cut triangle's own "
               "factors, to the age they reach by " + std::to_string(result.nLatestYear) +
               " (at most the cut's last age), against what the later diagonals show; the distance is (actual "
               "&minus; expected) / Mack's standard error.</p>\n";
        if (method.summary.nCompanies == 0)
            str += "<p class=\"none\">No company of the line has a distance.</p>\n";
        else
            str += lookBackSummary(method.summary) + distanceChart(method.summary, method.pMethod->szName);
    }
    return str + "</div>\n";
}

std::string modelTestsHtml(const TriangleFigures& figures) {
    std::string str = "<div class=\"model-tests\" data-triangle=\"" + html(figures.strName) +
                      "\"><h4>Mack&#39;s tests of the chain ladder&#39;s assumptions</h4>\n<div class=\"pair\">";
    const auto calendarYear = development::calendarYearTest(figures.figures.vecFactors);
    str += "<div><h4>Calendar-year effect (95%)</h4>\n";
    if (!calendarYear) {
        str += "<p class=\"none\">Too few factors for the test.</p>";
    } else {
        str += "<table class=\"calendar-year\"><thead><tr><th>Calendar year</th><th>S</th><th>L</th><th>Z</th>"
               "<th>E[Z]</th><th>Var[Z]</th></tr></thead><tbody>\n";
        for (const auto& diagonal : calendarYear->vecDiagonals)
            str += "<tr><th>" + std::to_string(figures.nFirstYear + diagonal.nDiagonal + 1) + "</th><td>" +
                   std::to_string(diagonal.nSmall) + "</td><td>" + std::to_string(diagonal.nLarge) + "</td><td>" +
                   std::to_string(diagonal.nZ) + "</td><td>" + fixed(diagonal.dExpected, 4) + "</td><td>" +
                   fixed(diagonal.dVariance, 4) + "</td></tr>\n";
        str += "<tr class=\"total\"><th>Total</th><td></td><td></td><td class=\"z\">" + std::to_string(calendarYear->nZ) +
               "</td><td>" + fixed(calendarYear->dExpected, 4) + "</td><td>" + fixed(calendarYear->dVariance, 4) +
               "</td></tr></tbody></table>\n<p class=\"verdict\">Z = " + std::to_string(calendarYear->nZ) +
               (calendarYear->bInside ? " inside " : " outside ") + fixed(calendarYear->dLower, 2) + " to " +
               fixed(calendarYear->dUpper, 2) +
               (calendarYear->bInside ? ": no calendar-year effect shown." : ": the diagonals show a calendar-year effect.") +
               "</p>";
    }
    str += "</div>";
    const auto correlation = development::correlationTest(figures.figures.vecFactors);
    str += "<div><h4>Correlation of adjacent factors (50%)</h4>\n";
    if (!correlation) {
        str += "<p class=\"none\">Too few factors for the test.</p>";
    } else {
        str += "<table class=\"correlation\"><thead><tr><th>Ages</th><th>Pairs</th><th>T<sub>k</sub></th>"
               "<th>Weight</th></tr></thead><tbody>\n";
        for (const auto& age : correlation->vecAges)
            str += "<tr><th>" + ageToAge(age.nDevelopment) + " / " + ageToAge(age.nDevelopment + 1) + "</th><td>" +
                   std::to_string(age.nPairs) + "</td><td>" + fixed(age.dSpearman, 4) + "</td><td>" +
                   fixed(age.dWeight, 0) + "</td></tr>\n";
        str += "<tr class=\"total\"><th>T</th><td></td><td class=\"t\">" + fixed(correlation->dT, 4) + "</td><td>" +
               fixed(1.0 / correlation->dVariance, 0) + "</td></tr></tbody></table>\n<p class=\"verdict\">T = " +
               fixed(correlation->dT, 4) + (correlation->bInside ? " inside " : " outside ") +
               fixed(correlation->dLower, 4) + " to " + fixed(correlation->dUpper, 4) +
               (correlation->bInside ? ": no correlation shown." : ": adjacent factors correlate.") + "</p>";
    }
    return str + "</div></div></div>\n";
}

} // namespace tgimport::report
