// The HTML report: tables, heatmaps and SVG charts written as text.
#include "tgimport/HtmlReport.h"

#include "reference/Vocabulary.h"
#include "tgimport/Development.h"
#include "tgimport/Export.h"
#include "tgimport/OutFile.h"
#include "tgimport/Ratios.h"
#include "tgimport/Reserves.h"
#include "tgimport/ShowTexts.h"
#include "tgimport/Staging.h"
#include "tgimport/TextFormat.h"
#include "tgimport/report/ChartScale.h"
#include "tgimport/report/Html.h"
#include "tgimport/report/IndexPage.h"
#include "tgimport/report/PeerSections.h"
#include "tgimport/report/PrintStyle.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tgimport {

namespace {

using development::LinkRatio;

// The sizes are compared first because std::equal reads strB for the full length of strA. The cast
// to unsigned char is needed because std::tolower is undefined for negative values, which a plain
// char holds for non-ASCII bytes on many platforms.
bool sameText(const std::string& strA, const std::string& strB) {
    return strA.size() == strB.size() && std::equal(strA.begin(), strA.end(), strB.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

using report::fixed;
using report::html;

//! A coordinate of a chart: one decimal is finer than a screen's pixel.
std::string coord(double d) { return fixed(d, 1); }

// The result is ready markup because of the dash entity. Passing it through html() would print the
// entity's name instead of the dash.
std::string displayValue(const std::optional<double>& d) { return d ? displayNumber(*d) : std::string("&ndash;"); }

//! The number of a variable text ("75<LR<=80\77.16" gives 77.16); empty when it has none.
std::optional<double> variableNumber(const std::wstring& strText) {
    double d = 0;
    if (!ambest::readFigure(ambest::variableFigure(utf8(strText)), d) || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// --- charts -----------------------------------------------------------------

//! One line of a line chart.
struct Series {
    // Plain text: lineChart escapes it where it is drawn, so it must not be escaped beforehand.
    std::string strLabel;
    // Goes into the stroke and fill attributes as it stands, like strClass into the class
    // attribute, so neither may hold a quote or other markup.
    std::string strColour;
    std::string strClass;                          //!< class of the path (what a reader of the DOM looks for)
    // x and y in the units of the data, in drawing order; Frame turns them into coordinates. A
    // series without points still gets its entry in the legend.
    std::vector<std::pair<double, double>> vecPoints;
};

//! A chart's frame: the plotting area, its two axes (chart::Axis), the grid
//! and the tick labels, thinned so that they never overlap. A value beyond an
//! axis is drawn at the frame's edge (chart::pixelOf holds it there).
class Frame {
public:
    static constexpr double kWidth = 660, kHeight = 320, kLeft = 64, kRight = 150, kTop = 16, kBottom = 44;
    static constexpr double kFontSize = 11;

    Frame(chart::Axis xAxis, chart::Axis yAxis) : m_xAxis(std::move(xAxis)), m_yAxis(std::move(yAxis)) {}
    double x(double d) const { return chart::pixelOf(m_xAxis, d, kLeft, kWidth - kRight); }
    double y(double d) const { return chart::pixelOf(m_yAxis, d, kHeight - kBottom, kTop); }
    const chart::Axis& xAxis() const { return m_xAxis; }
    const chart::Axis& yAxis() const { return m_yAxis; }
    //! The opening tag, the grid, the ticks and the axis labels.
    std::string begin(const std::string& strClass, const std::string& strTitle, const std::string& strXLabel,
                      const std::string& strYLabel) const {
        std::string str = "<svg class=\"chart " + strClass + "\" viewBox=\"0 0 " + coord(kWidth) + " " +
                          coord(kHeight) + "\" width=\"" + coord(kWidth) + "\" height=\"" + coord(kHeight) +
                          "\" role=\"img\" aria-label=\"" + html(strTitle) + "\"><title>" + html(strTitle) + "</title>\n";
        for (double d : chart::thinTicks(m_yAxis, kHeight - kTop - kBottom, kFontSize + 2))
            str += "<line class=\"grid\" x1=\"" + coord(kLeft) + "\" x2=\"" + coord(kWidth - kRight) + "\" y1=\"" +
                   coord(y(d)) + "\" y2=\"" + coord(y(d)) + "\"/><text class=\"tick y-tick\" x=\"" + coord(kLeft - 6) +
                   "\" y=\"" + coord(y(d) + 4) + "\" text-anchor=\"end\">" + chart::tickLabel(m_yAxis, d) + "</text>\n";
        std::size_t nWidest = 1;
        for (double d : m_xAxis.vecTicks)
            nWidest = std::max(nWidest, chart::tickLabel(m_xAxis, d).size());
        for (double d : chart::thinTicks(m_xAxis, kWidth - kLeft - kRight, chart::labelWidth(nWidest, kFontSize)))
            str += "<line class=\"grid\" x1=\"" + coord(x(d)) + "\" x2=\"" + coord(x(d)) + "\" y1=\"" + coord(kTop) +
                   "\" y2=\"" + coord(kHeight - kBottom) + "\"/><text class=\"tick x-tick\" x=\"" + coord(x(d)) + "\" y=\"" +
                   coord(kHeight - kBottom + 16) + "\" text-anchor=\"middle\">" + chart::tickLabel(m_xAxis, d) + "</text>\n";
        str += "<rect class=\"frame\" x=\"" + coord(kLeft) + "\" y=\"" + coord(kTop) + "\" width=\"" +
               coord(kWidth - kLeft - kRight) + "\" height=\"" + coord(kHeight - kTop - kBottom) + "\"/>\n";
        str += "<text class=\"axis\" x=\"" + coord((kLeft + kWidth - kRight) / 2) + "\" y=\"" + coord(kHeight - 6) +
               "\" text-anchor=\"middle\">" + html(strXLabel) + "</text>\n";
        str += "<text class=\"axis\" transform=\"translate(14 " + coord((kTop + kHeight - kBottom) / 2) +
               ") rotate(-90)\" text-anchor=\"middle\">" + html(strYLabel) + "</text>\n";
        return str;
    }

private:
    chart::Axis m_xAxis, m_yAxis;
};

//! \p strLabel in lines of at most \p nWidth characters, broken after a space
//! or a hyphen ("Bornhuetter-" "Ferguson"); a word longer than a line stays whole.
std::vector<std::string> wrappedLines(const std::string& strLabel, std::size_t nWidth) {
    std::vector<std::string> vecLines;
    std::string strRest = strLabel;
    while (strRest.size() > nWidth) {
        std::size_t nBreak = std::string::npos;
        for (std::size_t k = 1; k <= nWidth && k < strRest.size(); ++k)
            if (strRest[k - 1] == ' ' || strRest[k - 1] == '-')
                nBreak = k;
        if (nBreak == std::string::npos)
            break;
        std::string strLine = strRest.substr(0, nBreak);
        if (strLine.back() == ' ')
            strLine.pop_back();
        vecLines.push_back(strLine);
        strRest = strRest.substr(nBreak);
    }
    vecLines.push_back(strRest);
    return vecLines;
}

//! The legend of a line chart in the frame's right margin: a row for each
//! series that has a point, its label wrapped to the margin's width.
std::string lineLegend(const std::vector<Series>& vecSeries) {
    std::size_t nShown = 0;
    for (const Series& series : vecSeries)
        nShown += !series.vecPoints.empty();
    const double dRowHeight =
        std::min(18.0, (Frame::kHeight - Frame::kTop - Frame::kBottom) / static_cast<double>(std::max<std::size_t>(1, nShown)));
    const double dX = Frame::kWidth - Frame::kRight + 12;
    const std::size_t nWidth =
        static_cast<std::size_t>((Frame::kRight - 36) / chart::labelWidth(1, Frame::kFontSize)); // characters a line
    std::string str;
    double dY = Frame::kTop + 10;
    for (const Series& series : vecSeries) {
        if (series.vecPoints.empty())
            continue;
        str += "<rect x=\"" + coord(dX) + "\" y=\"" + coord(dY - 8) + "\" width=\"14\" height=\"4\" fill=\"" +
               series.strColour + "\"/>";
        for (const std::string& strLine : wrappedLines(series.strLabel, nWidth)) {
            str += "<text class=\"legend\" x=\"" + coord(dX + 20) + "\" y=\"" + coord(dY - 2) + "\">" + html(strLine) +
                   "</text>";
            dY += dRowHeight;
        }
        str += "\n";
    }
    return str;
}

//! A line chart of \p vecSeries over the integer x range [nFirstX, nLastX],
//! narrowed to the range its points take (accident years without a figure
//! left out), a legend at the right.
std::string lineChart(const std::string& strClass, const std::string& strTitle, const std::string& strXLabel,
                      const std::string& strYLabel, int nFirstX, int nLastX, const std::vector<Series>& vecSeries) {
    chart::AxisRequest values;
    values.vecAnchors = {0};
    double dFirstX = nLastX, dLastX = nFirstX;
    for (const Series& series : vecSeries)
        for (const auto& point : series.vecPoints) {
            values.vecValues.push_back(point.second);
            dFirstX = std::min(dFirstX, point.first);
            dLastX = std::max(dLastX, point.first);
        }
    if (dFirstX <= dLastX) {
        nFirstX = std::max(nFirstX, static_cast<int>(std::floor(dFirstX)));
        nLastX = std::min(nLastX, static_cast<int>(std::ceil(dLastX)));
    }
    const Frame frame(chart::wholeNumberAxis(nFirstX, nLastX), chart::fitAxis(values));
    std::string str = frame.begin(strClass, strTitle, strXLabel, strYLabel);
    for (const Series& series : vecSeries) {
        if (series.vecPoints.empty())
            continue;
        std::string strPath;
        for (const auto& point : series.vecPoints)
            strPath += (strPath.empty() ? "M" : " L") + coord(frame.x(point.first)) + " " + coord(frame.y(point.second));
        str += "<path class=\"" + series.strClass + "\" data-label=\"" + html(series.strLabel) + "\" d=\"" + strPath +
               "\" stroke=\"" + series.strColour + "\"><title>" + html(series.strLabel) + "</title></path>\n";
        for (const auto& point : series.vecPoints)
            str += "<circle class=\"marker\" cx=\"" + coord(frame.x(point.first)) + "\" cy=\"" +
                   coord(frame.y(point.second)) + "\" r=\"2.5\" fill=\"" + series.strColour + "\"/>";
        str += "\n";
    }
    return str + lineLegend(vecSeries) + "</svg>\n";
}

//! The colour of series \p k of \p nCount, evenly around the colour wheel.
std::string seriesColour(std::size_t k, std::size_t nCount) {
    // The hue is in degrees: of 20 series, number 5 gets 90. Since k stays below nCount, 360 is
    // never reached and the last series does not repeat the colour of the first.
    const int nHue = static_cast<int>(360.0 * static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(1, nCount)));
    return "hsl(" + std::to_string(nHue) + " 70% 42%)";
}

// --- the heatmap --------------------------------------------------------------

//! The most points of a scatter chart that are labelled with their company's number.
constexpr std::size_t kLabelledPoints = 30;

//! Deviations at which the colour is full.
constexpr double kFullDeviation = 0.20;

//! The background of a factor that deviates by \p d (a fraction) from its
//! column's volume-weighted average: red above, blue below, white at 0.
std::string heatColour(double d) {
    // The share of the full colour, capped at 1 so that an extreme factor cannot push the channels
    // out of range. A deviation of 0.10 gives 0.5, so nLight is 180 and nMid 210: the colour is
    // #ffb4b4 above the average and #b4d2ff below it. At 0 the three channels are 255, which is
    // white.
    const double t = std::min(1.0, std::fabs(d) / kFullDeviation);
    const int nLight = static_cast<int>(std::lround(255 - 150 * t));
    const int nMid = static_cast<int>(std::lround(255 - 90 * t));
    char szBuffer[32];
    if (d >= 0)
        std::snprintf(szBuffer, sizeof szBuffer, "#%02x%02x%02x", 255, nLight, nLight);
    else
        std::snprintf(szBuffer, sizeof szBuffer, "#%02x%02x%02x", nLight, nMid, 255);
    return szBuffer;
}

std::string heatLegend() {
    std::string str = "<div class=\"legend-row\" aria-label=\"heatmap legend\"><span>Factor against its column's "
                      "volume-weighted average:</span>";
    // The swatches take their colours from heatColour, so the legend follows a change of the
    // colour scale. The outermost values equal kFullDeviation and are labelled "at most" and "at
    // least", because the colour stays the same from there on.
    for (double d : {-0.20, -0.10, -0.05, 0.0, 0.05, 0.10, 0.20}) {
        const std::string strLabel = (d <= -kFullDeviation ? "&le;" : d >= kFullDeviation ? "&ge;" : "") +
                                     std::string(d > 0 ? "+" : d < 0 ? "&minus;" : "") + fixed(std::fabs(d) * 100, 0) +
                                     "%";
        str += "<span class=\"swatch\" style=\"background:" + heatColour(d) + "\">" + strLabel + "</span>";
    }
    return str + "<span class=\"swatch undefined\">undefined</span></div>\n";
}

// --- the sections --------------------------------------------------------------

//! A group to report, with what its sections need.
struct ReportGroup {
    // Points into the summaries that writeHtmlReport holds for the whole run; it is not owned
    // here.
    const docstore::GroupSummary* pSummary = nullptr;
    unsigned nIndustry = 0; //!< its industry group, 0 when none or itself
};

// The id of a group's section. The navigation, the chart points and the company table build their
// links from the same function, so a change of the form here keeps them in step.
std::string anchorOf(unsigned nID) { return "group-" + std::to_string(nID); }

//! Where a page's links go: to a section of the one file, or to a page of the folder.
struct Links {
    bool bFolder = false;
    std::set<unsigned> setGroups; //!< the groups the report has

    //! The group's section or page; empty when the report does not have it.
    std::string group(unsigned nID) const {
        if (!setGroups.count(nID))
            return std::string();
        return bFolder ? anchorOf(nID) + ".html" : "#" + anchorOf(nID);
    }
    std::string line(const std::string& strCode) const {
        return bFolder ? "line-" + strCode + ".html" : "#line-" + strCode;
    }
};

std::string triangleTable(const TriangleFigures& figures) {
    std::string str = "<table class=\"triangle\" data-triangle=\"" + html(figures.strName) +
                      "\"><thead><tr><th>Accident year</th>";
    for (int j = 1; j <= figures.nDevelopments; ++j)
        str += "<th>" + std::to_string(j) + "</th>";
    str += "</tr></thead><tbody>\n";
    for (std::size_t i = 0; i < figures.vecRows.size(); ++i) {
        str += "<tr><th>" + std::to_string(figures.nFirstYear + static_cast<int>(i)) + "</th>";
        for (int j = 0; j < figures.nDevelopments; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            str += k < figures.vecRows[i].size() && std::isnan(figures.vecRows[i][k]) ? std::string("<td>.</td>")
                   : k < figures.vecRows[i].size() ? "<td>" + displayNumber(figures.vecRows[i][k]) + "</td>"
                                                 : std::string("<td class=\"outside\"></td>");
        }
        str += "</tr>\n";
    }
    return str + "</tbody></table>\n";
}

// Link j leads from development year j to j + 1, so 9 links are headed 1–2 to 9–10. strFirst is
// written unescaped and has to be markup or plain words.
std::string linkHeaderRow(const std::string& strFirst, std::size_t nLinks) {
    std::string str = "<tr><th>" + strFirst + "</th>";
    for (std::size_t j = 1; j <= nLinks; ++j)
        str += "<th>" + std::to_string(j) + "&ndash;" + std::to_string(j + 1) + "</th>";
    return str + "</tr>";
}

std::string heatmap(const TriangleFigures& figures) {
    const development::DevelopmentFigures& dev = figures.figures;
    std::string str = "<table class=\"heatmap\" data-triangle=\"" + html(figures.strName) + "\"><thead>" +
                      linkHeaderRow("Accident year", dev.vecLinkRatios.size()) + "</thead><tbody>\n";
    for (std::size_t i = 0; i < dev.vecFactors.size(); ++i) {
        str += "<tr><th>" + std::to_string(figures.nFirstYear + static_cast<int>(i)) + "</th>";
        for (std::size_t j = 0; j < dev.vecLinkRatios.size(); ++j) {
            // Two kinds of missing factor are kept apart: a cell past the end of the row lies
            // outside the triangle and stays blank, while a cell within the row that has no usable
            // factor is marked as undefined further down.
            if (j >= dev.vecFactors[i].size()) {
                str += "<td class=\"outside\"></td>";
                continue;
            }
            const std::optional<double>& factor = dev.vecFactors[i][j];
            const std::optional<double>& average = dev.vecLinkRatios[j].dVolumeWeighted;
            // Without an average there is nothing to compare with, and an average of 0 would be a
            // division by zero. A factor that does exist is still printed here, only without a
            // heat colour.
            if (!factor || !average || *average == 0) {
                str += "<td class=\"factor undefined\">" + displayFactor(factor) + "</td>";
                continue;
            }
            // The deviation is relative: a factor of 1.65 against an average of 1.5 gives 1.65 /
            // 1.5 - 1 = 0.10, half of the full colour.
            const double dDeviation = *factor / *average - 1;
            str += "<td class=\"factor\" data-factor=\"" + formatNumber(*factor) + "\" data-deviation=\"" +
                   fixed(dDeviation, 4) + "\" style=\"background:" + heatColour(dDeviation) + "\">" +
                   displayFactor(factor) + "</td>";
        }
        str += "</tr>\n";
    }
    return str + "</tbody></table>\n" + heatLegend();
}

std::string averagesTable(const TriangleFigures& figures, const TriangleFigures* pIndustry,
                          const std::string& strIndustry) {
    const std::vector<LinkRatio>& vecLinks = figures.figures.vecLinkRatios;
    std::string str = "<table class=\"averages\" data-triangle=\"" + html(figures.strName) + "\"><thead>" +
                      linkHeaderRow("Average", vecLinks.size()) + "</thead><tbody>\n";
    // Writes one row of the table. The caller passes the link ratios to read and a small function
    // that picks the figure from each, so the group's own rows and the industry's rows share this
    // code and the same five pickers.
    auto row = [&](const std::string& strClass, const std::string& strLabel, const std::vector<LinkRatio>& vecRow,
                   auto field) {
        str += "<tr class=\"" + strClass + "\"><th>" + strLabel + "</th>";
        for (const LinkRatio& link : vecRow)
            str += "<td>" + displayFactor(field(link)) + "</td>";
        str += "</tr>\n";
    };
    auto vw = [](const LinkRatio& link) { return link.dVolumeWeighted; };
    auto simple = [](const LinkRatio& link) { return link.dSimpleAverage; };
    auto toUltimate = [](const LinkRatio& link) { return std::optional<double>(link.dToUltimate); };
    row("volume-weighted", "Volume-weighted", vecLinks, vw);
    row("simple", "Simple average", vecLinks, simple);
    auto latest3 = [](const LinkRatio& link) { return link.dVolumeWeighted3; };
    auto latest5 = [](const LinkRatio& link) { return link.dVolumeWeighted5; };
    row("latest-3", "Volume-weighted, latest 3", vecLinks, latest3);
    row("latest-5", "Volume-weighted, latest 5", vecLinks, latest5);
    row("to-ultimate", "To ultimate", vecLinks, toUltimate);
    // A null pIndustry leaves the comparison out. Otherwise the industry's cells stand under the
    // headings made from the group's own links, so both triangles must have the same number of
    // development years; groupSection passes null when they differ.
    if (pIndustry) {
        str += "<tr class=\"industry-caption\"><th colspan=\"" + std::to_string(vecLinks.size() + 1) + "\">Industry (" +
               html(strIndustry) + ")</th></tr>\n";
        row("industry volume-weighted", "Volume-weighted", pIndustry->figures.vecLinkRatios, vw);
        row("industry simple", "Simple average", pIndustry->figures.vecLinkRatios, simple);
        row("industry latest-3", "Volume-weighted, latest 3", pIndustry->figures.vecLinkRatios, latest3);
        row("industry latest-5", "Volume-weighted, latest 5", pIndustry->figures.vecLinkRatios, latest5);
        row("industry to-ultimate", "To ultimate", pIndustry->figures.vecLinkRatios, toUltimate);
    }
    return str + "</tbody></table>\n";
}

std::string chainLadderTable(const TriangleFigures& figures, const TriangleFigures* pIndustry) {
    const development::ChainLadder& own = figures.figures.chainLadder;
    // The industry's ladder applies the industry's link ratios to this group's own rows. Its
    // ultimates and reserves therefore show what the company's losses would come to if they
    // developed like the industry's; they are not the industry's own amounts.
    development::ChainLadder industry;
    if (pIndustry)
        industry = development::chainLadder(figures.vecRows, pIndustry->figures.vecLinkRatios);
    std::string str = "<table class=\"chain-ladder\" data-triangle=\"" + html(figures.strName) +
                      "\"><thead><tr><th>Accident year</th><th>Dev.</th><th>Latest</th><th>To ultimate</th>"
                      "<th>Ultimate</th><th>Reserve</th>";
    if (pIndustry)
        str += "<th>Industry to ultimate</th><th>Industry ultimate</th><th>Industry reserve</th>";
    str += "</tr></thead><tbody>\n";
    for (std::size_t i = 0; i < own.vecYears.size(); ++i) {
        const development::AccidentYear& year = own.vecYears[i];
        str += "<tr><th>" + std::to_string(figures.nFirstYear + static_cast<int>(i)) + "</th><td>" +
               std::to_string(year.nLatestDevelopment) + "</td><td>" + displayValue(year.dLatest) + "</td><td>" +
               displayFactor(year.dToUltimate) + "</td><td class=\"ultimate\">" + displayValue(year.dUltimate) +
               "</td><td>" + displayValue(year.dReserve) + "</td>";
        if (pIndustry) {
            // Read with the index of the group's own ladder. This relies on chainLadder giving one
            // entry for each row, as both ladders are built from the same rows.
            const development::AccidentYear& other = industry.vecYears[i];
            str += "<td>" + displayFactor(other.dToUltimate) + "</td><td>" + displayValue(other.dUltimate) +
                   "</td><td>" + displayValue(other.dReserve) + "</td>";
        }
        str += "</tr>\n";
    }
    str += "<tr class=\"total\"><th>Total</th><td></td><td>" + displayNumber(own.dTotalLatest) + "</td><td></td><td>" +
           displayNumber(own.dTotalUltimate) + "</td><td>" + displayNumber(own.dTotalReserve) + "</td>";
    if (pIndustry)
        str += "<td></td><td>" + displayNumber(industry.dTotalUltimate) + "</td><td>" +
               displayNumber(industry.dTotalReserve) + "</td>";
    return str + "</tr></tbody></table>\n";
}

std::string paidChart(const TriangleFigures& figures) {
    std::vector<Series> vecSeries;
    for (std::size_t i = 0; i < figures.vecRows.size(); ++i) {
        Series series;
        series.strLabel = std::to_string(figures.nFirstYear + static_cast<int>(i));
        series.strColour = seriesColour(i, figures.vecRows.size());
        series.strClass = "ay-line";
        for (std::size_t j = 0; j < figures.vecRows[i].size(); ++j)
            if (!std::isnan(figures.vecRows[i][j])) // a cell no row filled is no point
                series.vecPoints.emplace_back(static_cast<double>(j + 1), figures.vecRows[i][j]);
        vecSeries.push_back(series);
    }
    return lineChart("paid-chart", "Cumulative " + figures.strName + " by development, one line per accident year",
                     "Development year", "Cumulative paid", 1, figures.nDevelopments, vecSeries);
}

std::string percentCell(const std::optional<double>& d) {
    return "<td>" + (d ? fixed(*d * 100, 1) + "%" : std::string("&ndash;")) + "</td>";
}

//! The chain-ladder ultimate of each accident year with a bar of one and of
//! two of Mack's standard errors either side.
std::string rangeChart(const TriangleFigures& figures, const MethodReserves& mack) {
    const std::vector<development::ReserveFigures>& vecYears = mack.reserves.vecYears;
    chart::AxisRequest values;
    values.vecAnchors = {0};
    int nFirstYear = figures.nFirstYear + static_cast<int>(vecYears.size()), nLastYear = figures.nFirstYear;
    for (std::size_t i = 0; i < vecYears.size(); ++i)
        if (const std::optional<double>& dUltimate = vecYears[i].dUltimate) {
            const double dSe = vecYears[i].dStdError.value_or(0.0);
            values.vecValues.push_back(*dUltimate - 2 * dSe);
            values.vecValues.push_back(*dUltimate + 2 * dSe);
            nFirstYear = std::min(nFirstYear, figures.nFirstYear + static_cast<int>(i));
            nLastYear = std::max(nLastYear, figures.nFirstYear + static_cast<int>(i));
        }
    if (nFirstYear > nLastYear)
        nFirstYear = nLastYear;
    // The years as places with room for their bars: half a year beyond the first and the last.
    chart::Axis years = chart::wholeNumberAxis(nFirstYear, nLastYear);
    years.dLow -= 0.5;
    years.dHigh += 0.5;
    const Frame frame(years, chart::fitAxis(values));
    std::string str = frame.begin("range-chart",
                                  "Chain-ladder ultimate by accident year, bars of one and two standard errors (Mack)",
                                  "Accident year", "Ultimate");
    const double dHalf = std::min(8.0, (Frame::kWidth - Frame::kLeft - Frame::kRight) / (3.0 * std::max<std::size_t>(1, vecYears.size())));
    for (std::size_t i = 0; i < vecYears.size(); ++i) {
        const development::ReserveFigures& year = vecYears[i];
        if (!year.dUltimate)
            continue;
        const int nYear = figures.nFirstYear + static_cast<int>(i);
        const double dX = frame.x(nYear), dU = *year.dUltimate;
        std::string strTitle = std::to_string(nYear) + ": ultimate " + displayNumber(dU);
        if (year.dStdError) {
            const double dSe = *year.dStdError;
            strTitle += ", standard error " + displayNumber(dSe) + " (" + displayNumber(dU - 2 * dSe) + " to " +
                        displayNumber(dU + 2 * dSe) + " at two)";
            str += "<line class=\"range2\" x1=\"" + coord(dX) + "\" x2=\"" + coord(dX) + "\" y1=\"" +
                   coord(frame.y(dU - 2 * dSe)) + "\" y2=\"" + coord(frame.y(dU + 2 * dSe)) + "\"/>";
            str += "<rect class=\"range1\" x=\"" + coord(dX - dHalf) + "\" y=\"" + coord(frame.y(dU + dSe)) +
                   "\" width=\"" + coord(2 * dHalf) + "\" height=\"" + coord(frame.y(dU - dSe) - frame.y(dU + dSe)) +
                   "\"/>";
        }
        str += "<circle class=\"ultimate-point\" data-year=\"" + std::to_string(nYear) + "\" cx=\"" + coord(dX) +
               "\" cy=\"" + coord(frame.y(dU)) + "\" r=\"3\"><title>" + html(strTitle) + "</title></circle>\n";
    }
    // The legend.
    const double dX = Frame::kWidth - Frame::kRight + 12;
    str += "<rect class=\"range1\" x=\"" + coord(dX) + "\" y=\"" + coord(Frame::kTop + 4) +
           "\" width=\"14\" height=\"10\"/><text class=\"legend\" x=\"" + coord(dX + 20) + "\" y=\"" +
           coord(Frame::kTop + 13) + "\">&plusmn;1 std error</text>\n";
    str += "<line class=\"range2\" x1=\"" + coord(dX + 7) + "\" x2=\"" + coord(dX + 7) + "\" y1=\"" +
           coord(Frame::kTop + 22) + "\" y2=\"" + coord(Frame::kTop + 36) + "\"/><text class=\"legend\" x=\"" +
           coord(dX + 20) + "\" y=\"" + coord(Frame::kTop + 33) + "\">&plusmn;2 std errors</text>\n";
    return str + "</svg>\n";
}

//! The ultimates of every method side by side, with Mack's standard error and CV.
std::string methodsTable(const TriangleFigures& figures, const TriangleReserves& reserves) {
    const MethodReserves* pMack = nullptr;
    for (const MethodReserves& method : reserves.vecMethods)
        if (method.eMethod == Method::Mack)
            pMack = &method;
    std::string str = "<table class=\"methods\" data-triangle=\"" + html(figures.strName) +
                      "\"><thead><tr><th>Accident year</th><th>Latest</th><th>Premium</th>";
    for (const MethodReserves& method : reserves.vecMethods)
        if (method.eMethod != Method::Mack)
            str += "<th>" + html(methodTitle(method.eMethod)) + "</th>";
    if (pMack)
        str += "<th>Std error</th><th>CV</th>";
    str += "</tr></thead><tbody>\n";
    const std::size_t nYears = reserves.vecMethods.front().reserves.vecYears.size();
    for (std::size_t i = 0; i <= nYears; ++i) {
        auto at = [&](const MethodReserves& method) -> const development::ReserveFigures& {
            return i < nYears ? method.reserves.vecYears[i] : method.reserves.total;
        };
        const development::ReserveFigures& first = at(reserves.vecMethods.front());
        str += std::string(i < nYears ? "<tr>" : "<tr class=\"total\">") + "<th>" +
               (i < nYears ? std::to_string(figures.nFirstYear + static_cast<int>(i)) : std::string("Total")) +
               "</th><td>" + displayValue(first.dLatest) + "</td><td>" + displayValue(first.dPremium) + "</td>";
        for (const MethodReserves& method : reserves.vecMethods)
            if (method.eMethod != Method::Mack)
                str += "<td>" + displayValue(at(method).dUltimate) + "</td>";
        if (pMack)
            str += "<td>" + displayValue(at(*pMack).dStdError) + "</td>" + percentCell(at(*pMack).dCv);
        str += "</tr>\n";
    }
    str += "</tbody></table>\n";
    for (const std::string& strNote : reserves.vecNotes)
        str += "<p class=\"note\">" + html(strNote) + "</p>\n";
    return str;
}

//! The reserve of each accident year by each method, one line a method.
std::string methodsChart(const TriangleFigures& figures, const TriangleReserves& reserves) {
    const char* const aColours[] = {"#1b1b1b", "#2471a3", "#c0392b", "#d68910", "#1e8449"};
    std::vector<Series> vecSeries;
    for (std::size_t k = 0; k < reserves.vecMethods.size(); ++k) {
        const MethodReserves& method = reserves.vecMethods[k];
        if (method.eMethod == Method::Mack)
            continue;
        Series series{methodTitle(method.eMethod), aColours[k % 5], "method-line", {}};
        for (std::size_t i = 0; i < method.reserves.vecYears.size(); ++i)
            if (const std::optional<double>& d = method.reserves.vecYears[i].dReserve)
                series.vecPoints.emplace_back(figures.nFirstYear + static_cast<double>(i), *d);
        vecSeries.push_back(series);
    }
    const int nLastYear =
        figures.nFirstYear + static_cast<int>(std::max<std::size_t>(1, figures.vecRows.size())) - 1;
    return lineChart("methods-chart", "Reserve by accident year and method", "Accident year", "Reserve",
                     figures.nFirstYear, nLastYear, vecSeries);
}

//! The loss ratios of each accident year: held, and the chain-ladder ultimates of the loss triangles, over "EP".
std::string lossRatios(const docstore::GroupView& group, const std::vector<TriangleFigures>& vecFigures) {
    const docstore::ValuesView* pEarned = memberPremiums(group, ambest::kEarnedPremiums);
    if (!pEarned)
        return "<p class=\"none\">No earned premiums (EP): no loss ratios.</p>\n";
    const std::vector<double>& vecEarned = pEarned->vecValues;
    const int nFirstYear = group.nFirstYear;
    std::vector<Series> vecSeries;
    std::vector<std::vector<std::optional<double>>> vecColumns;
    auto ratio = [&](std::size_t i, const std::optional<double>& dLoss) -> std::optional<double> {
        if (!dLoss || i >= vecEarned.size() || vecEarned[i] == 0)
            return std::nullopt;
        return *dLoss / vecEarned[i] * 100;
    };
    if (const docstore::ValuesView* pHeld = memberPremiums(group, utf8(ambest::kUltimateHeld))) {
        const std::vector<double>& vecHeld = pHeld->vecValues;
        std::vector<std::optional<double>> vec;
        for (std::size_t i = 0; i < vecEarned.size(); ++i)
            vec.push_back(ratio(i, i < vecHeld.size() ? std::optional<double>(vecHeld[i]) : std::nullopt));
        vecColumns.push_back(vec);
        vecSeries.push_back(Series{"Held (Ultimate Held)", "#444444", "lr-line", {}});
    }
    const char* const aColours[] = {"#c0392b", "#2471a3", "#d68910", "#1e8449"};
    for (std::size_t k = 0; k < vecFigures.size(); ++k) {
        std::vector<std::optional<double>> vec;
        for (std::size_t i = 0; i < vecEarned.size(); ++i) {
            const auto& vecYears = vecFigures[k].figures.chainLadder.vecYears;
            vec.push_back(ratio(i, i < vecYears.size() ? vecYears[i].dUltimate : std::nullopt));
        }
        vecColumns.push_back(vec);
        vecSeries.push_back(Series{"Chain ladder " + vecFigures[k].strName, aColours[k % 4], "lr-line", {}});
    }
    std::string strTable = "<table class=\"loss-ratios\"><thead><tr><th>Accident year</th><th>Earned premium</th>";
    for (const Series& series : vecSeries)
        strTable += "<th>" + html(series.strLabel) + " %</th>";
    strTable += "</tr></thead><tbody>\n";
    for (std::size_t i = 0; i < vecEarned.size(); ++i) {
        strTable += "<tr><th>" + std::to_string(nFirstYear + static_cast<int>(i)) + "</th><td>" +
                    displayNumber(vecEarned[i]) + "</td>";
        for (std::size_t k = 0; k < vecColumns.size(); ++k) {
            const std::optional<double>& d = vecColumns[k][i];
            strTable += "<td>" + (d ? fixed(*d, 2) : std::string("&ndash;")) + "</td>";
            if (d)
                vecSeries[k].vecPoints.emplace_back(nFirstYear + static_cast<double>(i), *d);
        }
        strTable += "</tr>\n";
    }
    strTable += "</tbody></table>\n";
    const int nLastYear = nFirstYear + static_cast<int>(std::max<std::size_t>(1, vecEarned.size())) - 1;
    return "<div class=\"pair\">" +
           lineChart("lr-chart", "Loss ratio by accident year", "Accident year", "Loss ratio %", nFirstYear, nLastYear,
                     vecSeries) +
           strTable + "</div>\n";
}

const wchar_t* const kKeyVariables[] = {
    ambest::kVarCompanyName,       ambest::kVarCompanyNumber, ambest::kVarLineOfBusiness,    ambest::kVarDimensions,
    ambest::kVarType,              ambest::kVarLossRatio,     ambest::kVarEarnedPremium,     ambest::kVarReservesHeld,
    ambest::kVarSurvivalRatio,     ambest::kVarIBNRShare,     ambest::kVarRelativeLossRatio, ambest::kVarRelativeSurvivalRatio,
};

std::string keyVariables(const docstore::GroupSummary& summary) {
    std::string str = "<table class=\"variables\"><tbody>\n";
    bool bReservesHeld = false;
    for (const wchar_t* szName : kKeyVariables) {
        const std::string strText = utf8(variableText(summary.vecVariables, szName));
        if (strText.empty())
            continue;
        bReservesHeld = bReservesHeld || szName == ambest::kVarReservesHeld;
        str += "<tr><th>" + html(utf8(szName)) + "</th><td>" + html(ambest::variableFigure(strText)) +
               "</td><td class=\"band\">" + html(ambest::variableBand(strText)) + "</td></tr>\n";
    }
    str += "</tbody></table>\n";
    // (What the figure is: the triangle it comes from holds balances, not amounts of a year.)
    if (bReservesHeld)
        str += "<p class=\"note\">" + html(ambest::kReservesHeldNote) + ".</p>\n";
    return str;
}

const char* triangleTitle(const std::string& strName) {
    if (strName == ambest::kCumulativePaid)
        return "Paid losses";
    if (strName == ambest::kCumulativeIncurred)
        return "Incurred losses";
    if (strName == ambest::kCumulativePaidGross)
        return "Paid losses, gross";
    return "Incurred losses, gross";
}

//! The section of \p entry's group, read as \p pGroup (null: the document has lost it since its list was read).
std::string groupSection(const docstore::GroupView* pGroup, const ReportGroup& entry,
                         const std::map<unsigned, const docstore::GroupSummary*>& mapSummaries, IndustrySides& industry,
                         const std::string& strNav = std::string()) {
    const docstore::GroupSummary& summary = *entry.pSummary;
    std::string str = "<section class=\"group\" id=\"" + anchorOf(summary.nID) + "\" data-group=\"" +
                      html(summary.strName) + "\">\n" + strNav + "<h2>" + html(summary.strName) + "</h2>\n";
    str += "<p class=\"meta\">Accident years " + std::to_string(summary.nFirstYear) + "&ndash;" +
           std::to_string(summary.nFirstYear + summary.nOrigins - 1) + " by " + std::to_string(summary.nDevelopments) +
           " development years; values in thousands.</p>\n";
    str += keyVariables(summary);
    if (!pGroup)
        return str + "</section>\n";
    const std::vector<std::pair<TriangleFigures, TriangleReserves>> vecReserves =
        groupReserves(*pGroup, industry, allMethodsOptions());
    std::vector<TriangleFigures> vecFigures;
    for (const auto& entryReserves : vecReserves)
        vecFigures.push_back(entryReserves.first);
    const std::string strIndustry = entry.nIndustry ? mapSummaries.at(entry.nIndustry)->strName : std::string();
    if (vecFigures.empty())
        str += "<p class=\"none\">This group has no cumulative loss triangle.</p>\n";
    for (const auto& [figures, reserves] : vecReserves) {
        const IndustrySide* pSide = entry.nIndustry ? industry.find(summary.nID, figures.strName) : nullptr;
        const TriangleFigures* pOther = pSide ? pSide->pFigures : nullptr;
        if (pOther && pOther->nDevelopments != figures.nDevelopments)
            pOther = nullptr;
        str += "<div class=\"triangle-block\" data-triangle=\"" + html(figures.strName) + "\">\n<h3>" +
               triangleTitle(figures.strName) + " " + html(figures.strName) + "</h3>\n";
        str += "<div class=\"pair\"><div><h4>Cumulative values</h4>\n" + triangleTable(figures) +
               "</div><div><h4>Age-to-age factors</h4>\n" + heatmap(figures) + "</div></div>\n";
        str += "<div class=\"pair\"><div><h4>Averages</h4>\n" + averagesTable(figures, pOther, strIndustry) +
               "</div><div><h4>Chain ladder (volume-weighted factors, no tail)</h4>\n" +
               chainLadderTable(figures, pOther) + "</div></div>\n";
        str += report::modelTestsHtml(figures);
        const MethodReserves* pMack = nullptr;
        for (const MethodReserves& method : reserves.vecMethods)
            if (method.eMethod == Method::Mack)
                pMack = &method;
        std::optional<double> dLossRatio;
        for (const MethodReserves& method : reserves.vecMethods)
            if (method.eMethod == Method::BornhuetterFerguson)
                dLossRatio = method.reserves.total.dExpectedLossRatio;
        str += "<h4>Reserve range and methods (volume-weighted factors, no tail; expected loss ratio " +
               (dLossRatio ? fixed(*dLossRatio * 100, 2) + "%, " +
                                 (reserves.strLossRatioSource == "industry" ? std::string("the industry's chain ladder")
                                                                            : "the " + reserves.strLossRatioSource + " ratio")
                           : std::string("none")) +
               ")</h4>\n<div class=\"pair\">" + (pMack ? rangeChart(figures, *pMack) : std::string()) +
               methodsTable(figures, reserves) + "</div>\n";
        // The charts side by side, each with its heading.
        str += "<div class=\"pair charts\">";
        if (figures.strName == ambest::kCumulativePaid)
            str += "<div class=\"figure\"><h4>Cumulative paid by development</h4>\n" + paidChart(figures) + "</div>";
        // (The methods' reserves by year are in the table above: on paper the chart is left out.)
        str += "<div class=\"figure screen-only\"><h4>Reserve by accident year and method</h4>\n" +
               methodsChart(figures, reserves) + "</div></div>\n";
        str += "</div>\n";
    }
    str += "<h3>Loss ratio by accident year</h3>\n" + lossRatios(*pGroup, vecFigures);
    return str + "</section>\n";
}

//! One company of a line: its groups and ratios.
struct LineCompany {
    std::string strName, strNumber;
    std::optional<double> dLossRatio, dRelativeLoss, dSurvival, dRelativeSurvival, dEarnedPremium;
    std::vector<const docstore::GroupSummary*> vecGroups;
    development::ReserveFigures paid;   //!< the chain-ladder reserve of its paid losses with Mack's CV
};

//! The chain-ladder reserve of the paid losses of \p company's 10x10 group
//! (else its 20x10 one) with Mack's standard error.
development::ReserveFigures paidReserve(docstore::DocumentStore& store, const LineCompany& company) {
    const docstore::GroupSummary* pBest = nullptr;
    for (const docstore::GroupSummary* pGroup : company.vecGroups)
        if (!pBest || pGroup->nOrigins < pBest->nOrigins)
            pBest = pGroup;
    docstore::GroupView group;
    if (!pBest || !store.loadGroupView(pBest->nID, group))
        return {};
    const docstore::TriangleView* pPaid = memberTriangle(group, ambest::kCumulativePaid);
    if (!pPaid || pPaid->bIncremental)
        return {};
    ReserveOptions options;
    options.vecMethods = {Method::Mack};
    return triangleReserves(triangleFigures(*pPaid), {}, nullptr, options).vecMethods.front().reserves.total;
}

std::string ratioCell(const std::optional<double>& d) { return "<td>" + (d ? fixed(*d, 2) : std::string("&ndash;")) + "</td>"; }

//! The companies of the line \p strDescription, one each (a company's groups
//! of both shapes carry the same ratios), with their paid reserves; highest
//! relative loss ratio first, companies without one last, by name.
std::vector<LineCompany> lineCompanies(docstore::DocumentStore& store, const std::string& strDescription,
                                       const std::vector<docstore::GroupSummary>& vecAll) {
    std::map<std::string, LineCompany> mapCompanies;
    for (const docstore::GroupSummary& group : vecAll) {
        if (utf8(variableText(group.vecVariables, ambest::kVarLineOfBusiness)) != strDescription)
            continue;
        const std::string strNumber = utf8(variableText(group.vecVariables, ambest::kVarCompanyNumber));
        LineCompany& company = mapCompanies[strNumber.empty() ? group.strName : strNumber];
        if (company.vecGroups.empty()) {
            company.strNumber = strNumber;
            company.strName = utf8(variableText(group.vecVariables, ambest::kVarCompanyName));
            if (company.strName.empty())
                company.strName = group.strName;
            company.dLossRatio = variableNumber(variableText(group.vecVariables, ambest::kVarLossRatio));
            company.dRelativeLoss = variableNumber(variableText(group.vecVariables, ambest::kVarRelativeLossRatio));
            company.dSurvival = variableNumber(variableText(group.vecVariables, ambest::kVarSurvivalRatio));
            company.dRelativeSurvival = variableNumber(variableText(group.vecVariables, ambest::kVarRelativeSurvivalRatio));
            company.dEarnedPremium = variableNumber(variableText(group.vecVariables, ambest::kVarEarnedPremium));
        }
        company.vecGroups.push_back(&group);
    }
    std::vector<LineCompany> vecCompanies;
    for (auto& entry : mapCompanies) {
        entry.second.paid = paidReserve(store, entry.second);
        vecCompanies.push_back(std::move(entry.second));
    }
    std::stable_sort(vecCompanies.begin(), vecCompanies.end(), [](const LineCompany& a, const LineCompany& b) {
        if (!!a.dRelativeLoss != !!b.dRelativeLoss)
            return !!a.dRelativeLoss;
        if (a.dRelativeLoss && *a.dRelativeLoss != *b.dRelativeLoss)
            return *a.dRelativeLoss > *b.dRelativeLoss;
        return a.strName < b.strName;
    });
    return vecCompanies;
}

//! The companies of a line page with where each links and whether the report is about it.
struct LineView {
    std::vector<LineCompany> vecCompanies;
    std::vector<std::string> vecLinks; //!< each company's group in the report ("" for none)
    std::vector<bool> vecOwn;          //!< the companies the report is about (none when it holds the whole line)

    bool isIndustry(std::size_t k) const { return vecCompanies[k].strNumber == ambest::kIndustryCompany; }
    bool isPlotted(std::size_t k) const {
        return vecCompanies[k].dRelativeLoss && vecCompanies[k].dRelativeSurvival;
    }
};

LineView lineView(std::vector<LineCompany> vecCompanies, const std::set<unsigned>& setInReport, const Links& links) {
    LineView view;
    view.vecCompanies = std::move(vecCompanies);
    std::size_t nOwn = 0;
    for (const LineCompany& company : view.vecCompanies) {
        // The 10x10 group's page when the report has it, else the 20x10's.
        const docstore::GroupSummary* pBest = nullptr;
        for (const docstore::GroupSummary* pGroup : company.vecGroups)
            if (setInReport.count(pGroup->nID) && (!pBest || pGroup->nOrigins < pBest->nOrigins))
                pBest = pGroup;
        view.vecLinks.push_back(pBest ? links.group(pBest->nID) : std::string());
        view.vecOwn.push_back(pBest && company.strNumber != ambest::kIndustryCompany);
        nOwn += view.vecOwn.back();
    }
    if (nOwn + 1 >= view.vecCompanies.size())
        view.vecOwn.assign(view.vecCompanies.size(), false);
    return view;
}

//! The dashed lines of the industry's ratios (1) where the axes hold them.
std::string referenceLines(const Frame& frame) {
    auto inside = [](const chart::Axis& axis, double d) { return d >= axis.dLow && d <= axis.dHigh; };
    std::string str;
    if (inside(frame.xAxis(), 1))
        str += "<line class=\"reference\" x1=\"" + coord(frame.x(1)) + "\" x2=\"" + coord(frame.x(1)) + "\" y1=\"" +
               coord(Frame::kTop) + "\" y2=\"" + coord(Frame::kHeight - Frame::kBottom) + "\"/>";
    if (inside(frame.yAxis(), 1))
        str += "<line class=\"reference\" x1=\"" + coord(Frame::kLeft) + "\" x2=\"" +
               coord(Frame::kWidth - Frame::kRight) + "\" y1=\"" + coord(frame.y(1)) + "\" y2=\"" + coord(frame.y(1)) +
               "\"/>";
    return str + "\n";
}

//! The legend at the right of the scatter chart: what a dot's area is, and the
//! marks of the industry, of the report's own companies and of a dot held at
//! the frame's edge.
std::string scatterLegend(const Frame& frame, const LineView& line) {
    const double dX = Frame::kWidth - Frame::kRight + 12;
    std::string str = "<text class=\"legend\" x=\"" + coord(dX) + "\" y=\"" + coord(Frame::kTop + 10) +
                      "\">Dot area: earned</text><text class=\"legend\" x=\"" + coord(dX) + "\" y=\"" +
                      coord(Frame::kTop + 24) + "\">premium</text>\n";
    double dY = Frame::kTop + 46;
    auto entry = [&](const std::string& strClass, const std::string& strText) {
        str += "<circle class=\"legend-dot " + strClass + "\" cx=\"" + coord(dX + 5) + "\" cy=\"" + coord(dY - 4) +
               "\" r=\"5\"/><text class=\"legend\" x=\"" + coord(dX + 16) + "\" y=\"" + coord(dY) + "\">" + strText +
               "</text>\n";
        dY += 18;
    };
    bool bIndustry = false, bHeld = false;
    for (std::size_t k = 0; k < line.vecCompanies.size(); ++k)
        if (line.isPlotted(k)) {
            bIndustry = bIndustry || line.isIndustry(k);
            bHeld = bHeld || chart::placeOnAxis(frame.xAxis(), *line.vecCompanies[k].dRelativeLoss).nBeyond != 0 ||
                    chart::placeOnAxis(frame.yAxis(), *line.vecCompanies[k].dRelativeSurvival).nBeyond != 0;
        }
    if (bIndustry)
        entry("industry", "industry");
    if (std::find(line.vecOwn.begin(), line.vecOwn.end(), true) != line.vecOwn.end())
        entry("own", "in this report");
    if (bHeld)
        entry("held", "held at the edge");
    return str;
}

//! The dots of a line's scatter chart and their labels: the industry's, the
//! report's own companies', those of dots held at the frame's edge (with
//! their values) and, when few are drawn, every company's number.
class ScatterDots {
public:
    ScatterDots(const Frame& frame, const LineView& line, double dLargest, bool bEveryLabel)
        : m_frame(frame), m_line(line), m_dLargest(dLargest), m_bEveryLabel(bEveryLabel),
          m_placer(chart::Box{Frame::kLeft, Frame::kTop, Frame::kWidth - Frame::kLeft - Frame::kRight,
                              Frame::kHeight - Frame::kTop - Frame::kBottom}),
          m_vecLabels(line.vecCompanies.size()) {}

    //! Finds room for the label of company \p k, if it has one.
    void placeLabel(std::size_t k) {
        const LineCompany& company = m_line.vecCompanies[k];
        const Point point = pointOf(k);
        std::string strText;
        if (m_line.isIndustry(k))
            strText = "industry";
        else if (m_bEveryLabel || m_line.vecOwn[k])
            strText = company.strNumber;
        if (point.bHeld)
            strText += (strText.empty() ? "" : " ") + std::string("(") + fixed(*company.dRelativeLoss, 2) + ", " +
                       fixed(*company.dRelativeSurvival, 2) + ")";
        if (strText.empty())
            return;
        // Beside the dot, inside the frame: a dot near the right edge has it at its left.
        const bool bLeft = point.dX > Frame::kWidth - Frame::kRight - 90;
        const double dWidth = chart::labelWidth(strText.size(), Frame::kFontSize);
        const double dBaseline = std::max(Frame::kTop + 10, std::min(Frame::kHeight - Frame::kBottom - 4, point.dY - 6));
        const auto box = m_placer.place(chart::Box{bLeft ? point.dX - 7 - dWidth : point.dX + 7, dBaseline - 9, dWidth, 11},
                                        point.dY < Frame::kTop + 20 ? 12.0 : -12.0);
        if (box)
            m_vecLabels[k] = Label{html(strText), bLeft ? box->dX + dWidth : box->dX, box->dY + 9, bLeft,
                                   box->dY != dBaseline - 9};
    }

    //! The dot of company \p k with its label, linked to its group when the report has it.
    std::string dot(std::size_t k) const {
        const LineCompany& company = m_line.vecCompanies[k];
        const Point point = pointOf(k);
        const bool bIndustry = m_line.isIndustry(k);
        const double dRadius = bIndustry ? 5 : chart::areaRadius(company.dEarnedPremium, m_dLargest, 2.5, 11);
        std::string str = "<circle class=\"company-point" + std::string(bIndustry ? " industry" : "") +
                          (m_line.vecOwn[k] ? " own" : "") + (point.bHeld ? " held" : "") + "\" data-company=\"" +
                          html(company.strNumber) + "\" cx=\"" + coord(point.dX) + "\" cy=\"" + coord(point.dY) +
                          "\" r=\"" + coord(dRadius) + "\"><title>" + html(company.strName) + " (" +
                          html(company.strNumber) + "): " + fixed(*company.dRelativeLoss, 2) + ", " +
                          fixed(*company.dRelativeSurvival, 2) + "; earned premium " +
                          displayValue(company.dEarnedPremium) + "</title></circle>";
        if (const std::optional<Label>& label = m_vecLabels[k]) {
            // A label moved off its place is tied to its dot by a thin line.
            if (label->bMoved)
                str += "<line class=\"leader\" x1=\"" + coord(point.dX) + "\" y1=\"" + coord(point.dY) + "\" x2=\"" +
                       coord(label->bLeft ? label->dX + 2 : label->dX - 2) + "\" y2=\"" + coord(label->dY - 4) + "\"/>";
            str += "<text class=\"point-label" + std::string(point.bHeld ? " held-label" : "") + "\" x=\"" +
                   coord(label->dX) + "\" y=\"" + coord(label->dY) + "\"" +
                   (label->bLeft ? " text-anchor=\"end\"" : "") + ">" + label->strText + "</text>";
        }
        // A group page links here with the fragment #company-NUMBER: the dot
        // it names is marked and labelled then (CSS :target, no script).
        if (!company.strNumber.empty() && !m_vecLabels[k])
            str += "<text class=\"point-label target-label\" x=\"" + coord(point.dX + 7) + "\" y=\"" +
                   coord(point.dY - 6) + "\">" + html(company.strNumber) + "</text>";
        const std::string& strLink = m_line.vecLinks[k];
        str = strLink.empty() ? str : "<a href=\"" + strLink + "\">" + str + "</a>";
        return (company.strNumber.empty() ? str
                                          : "<g id=\"company-" + html(company.strNumber) + "\">" + str + "</g>") + "\n";
    }

private:
    struct Point {
        double dX, dY;
        bool bHeld; //!< beyond an axis, drawn at the frame's edge
    };
    struct Label {
        std::string strText;
        double dX, dY; //!< the anchor and the baseline
        bool bLeft;    //!< the text ends at dX
        bool bMoved;   //!< not where it wanted to be: another label took that place
    };

    Point pointOf(std::size_t k) const {
        const LineCompany& company = m_line.vecCompanies[k];
        const chart::Placement atX = chart::placeOnAxis(m_frame.xAxis(), *company.dRelativeLoss);
        const chart::Placement atY = chart::placeOnAxis(m_frame.yAxis(), *company.dRelativeSurvival);
        return Point{m_frame.x(atX.dValue), m_frame.y(atY.dValue), atX.nBeyond != 0 || atY.nBeyond != 0};
    }

    const Frame& m_frame;
    const LineView& m_line;
    const double m_dLargest;
    const bool m_bEveryLabel;
    chart::LabelPlacer m_placer;
    std::vector<std::optional<Label>> m_vecLabels;
};

//! The scatter chart of a line: relative loss ratio across, relative survival
//! ratio up, each dot's area the company's earned premium. The axes fit the
//! ratios (0 and 1 shown when near); a ratio far out (beyond the quartiles'
//! fences) is drawn at the frame's edge with its value, so that it does not
//! squeeze the rest. Labels never overlap: one without room is left out (the
//! dot's title still names it).
std::string companyScatter(const LineView& line) {
    chart::AxisRequest across, up;
    across.vecAnchors = up.vecAnchors = {0, 1};
    across.dPadding = up.dPadding = 0.04;
    double dLargest = 0;
    std::size_t nPlotted = 0;
    for (std::size_t k = 0; k < line.vecCompanies.size(); ++k)
        if (line.isPlotted(k)) {
            across.vecValues.push_back(*line.vecCompanies[k].dRelativeLoss);
            up.vecValues.push_back(*line.vecCompanies[k].dRelativeSurvival);
            if (!line.isIndustry(k))
                dLargest = std::max(dLargest, line.vecCompanies[k].dEarnedPremium.value_or(0.0));
            ++nPlotted;
        }
    if (nPlotted == 0)
        return "<p class=\"none\">No company of this line has both relative ratios.</p>\n";
    for (chart::AxisRequest* pRequest : {&across, &up})
        if (const auto fences = chart::outlierFences(pRequest->vecValues, 3, 1)) {
            pRequest->dLimitLow = fences->first;
            pRequest->dLimitHigh = fences->second;
        }
    const Frame frame(chart::fitAxis(across), chart::fitAxis(up));
    std::string str = frame.begin("scatter-chart", "Relative loss ratio against relative survival ratio",
                                  "Relative loss ratio", "Relative survival ratio");
    str += referenceLines(frame) + scatterLegend(frame, line);
    // The dots, the largest first so that small ones stay on top, the industry
    // and the report's own companies last; their labels placed first.
    std::vector<std::size_t> vecDrawn;
    for (std::size_t k = 0; k < line.vecCompanies.size(); ++k)
        if (line.isPlotted(k))
            vecDrawn.push_back(k);
    std::stable_sort(vecDrawn.begin(), vecDrawn.end(), [&](std::size_t a, std::size_t b) {
        return line.vecCompanies[a].dEarnedPremium.value_or(0.0) > line.vecCompanies[b].dEarnedPremium.value_or(0.0);
    });
    std::stable_partition(vecDrawn.begin(), vecDrawn.end(),
                          [&](std::size_t k) { return !line.isIndustry(k) && !line.vecOwn[k]; });
    ScatterDots dots(frame, line, dLargest, nPlotted <= kLabelledPoints);
    for (auto it = vecDrawn.rbegin(); it != vecDrawn.rend(); ++it)
        dots.placeLabel(*it);
    for (std::size_t k : vecDrawn)
        str += dots.dot(k);
    return str + "</svg>\n";
}

std::string companiesTable(const LineView& line) {
    std::string str = "<table class=\"companies\"><thead><tr><th>Company</th><th>Number</th>"
                      "<th>Earned premium</th><th>Loss ratio</th><th>Relative loss ratio</th><th>Survival ratio</th>"
                      "<th>Relative survival ratio</th><th>Paid reserve (chain ladder)</th><th>CV (Mack)</th></tr>"
                      "</thead><tbody>\n";
    for (std::size_t k = 0; k < line.vecCompanies.size(); ++k) {
        const LineCompany& company = line.vecCompanies[k];
        const std::string& strLink = line.vecLinks[k];
        // (A company without a dot is marked here when a group page links to it.)
        const std::string strTarget = line.isPlotted(k) || company.strNumber.empty()
                                          ? std::string()
                                          : " id=\"company-" + html(company.strNumber) + "\"";
        str += "<tr data-company=\"" + html(company.strNumber) + "\"" + strTarget +
               (line.vecOwn[k] ? " class=\"own\"" : "") +
               "><th>" +
               (strLink.empty() ? html(company.strName) : "<a href=\"" + strLink + "\">" + html(company.strName) + "</a>") +
               "</th><td>" + html(company.strNumber) + "</td><td>" + displayValue(company.dEarnedPremium) + "</td>" +
               ratioCell(company.dLossRatio) + ratioCell(company.dRelativeLoss) + ratioCell(company.dSurvival) +
               ratioCell(company.dRelativeSurvival) + "<td>" + displayValue(company.paid.dReserve) + "</td>" +
               percentCell(company.paid.dCv) + "</tr>\n";
    }
    return str + "</tbody></table>\n";
}

std::string lineSection(docstore::DocumentStore& store, const std::string& strCode, const std::string& strDescription,
                        const std::vector<docstore::GroupSummary>& vecAll, const std::set<unsigned>& setInReport,
                        const Links& links) {
    const LineView line = lineView(lineCompanies(store, strDescription, vecAll), setInReport, links);
    return "<section class=\"line\" id=\"line-" + html(strCode) + "\" data-line=\"" + html(strCode) + "\">\n<h2>" +
           html(strDescription) + " (" + html(strCode) + "): companies against the industry</h2>\n" +
           "<p class=\"meta\">Relative ratios are the company's loss ratio and survival ratio divided by those of the "
           "industry aggregate (company 99200) of the line; 1 is the industry.</p>\n" +
           "<div class=\"pair\">" + companyScatter(line) + companiesTable(line) + "</div>\n</section>\n";
}

//! The screen and the chain ladder's look back of a line (its 10x10 groups), the
//! companies whose groups are in the report marked; empty when no group of
//! the line has paid losses.
std::string peerSections(docstore::DocumentStore& store, const std::vector<GroupRecord>& vecRecords,
                         const std::string& strCode, const std::string& strDescription,
                         const std::vector<docstore::GroupSummary>& vecAll, const std::set<unsigned>& setInReport,
                         const Links& links) {
    std::set<std::string> setMarked;
    std::map<std::string, std::string> mapLinks;   // company number -> its section, the 10x10 group's first
    for (const docstore::GroupSummary& group : vecAll) {
        if (!setInReport.count(group.nID) ||
            utf8(variableText(group.vecVariables, ambest::kVarLineOfBusiness)) != strDescription)
            continue;
        const std::string strNumber = utf8(variableText(group.vecVariables, ambest::kVarCompanyNumber));
        if (strNumber == ambest::kIndustryCompany)
            continue;
        setMarked.insert(strNumber);
        if (!mapLinks.count(strNumber) || group.nOrigins == 10)
            mapLinks[strNumber] = links.group(group.nID);
    }
    LineData data;
    try {
        data = readLine(store, vecRecords, strCode, ambest::kShape10x10, ambest::kCumulativePaid);
    } catch (const LineError&) {
        return std::string();
    }
    // A report of the whole line marks none, as its scatter chart does (every dot red and labelled helps no one).
    if (std::all_of(data.vecCompanies.begin(), data.vecCompanies.end(),
                    [&](const LineGroup& group) { return setMarked.count(group.strCompanyNumber) > 0; }))
        setMarked.clear();
    ScreenRequest screen;
    screen.strLine = strCode;
    const ScreenResult result = screenOf(data, screen);
    const LookBackResult look = lookBackOf(std::move(data), LookBackRequest());
    return "<section class=\"peers\" data-line=\"" + html(strCode) + "\">\n<h2>" + html(strDescription) + " (" +
           html(strCode) + "): each company against its peers</h2>\n" +
           report::screenSection(result, setMarked,
                                 [&](const std::string& strNumber) {
                                     const auto it = mapLinks.find(strNumber);
                                     return it == mapLinks.end() ? std::string() : it->second;
                                 }) +
           report::lookBackSection(look) + "</section>\n";
}

const char* const kStyle = R"css(
:root { color-scheme: light; }
body { font: 13px/1.4 "DejaVu Sans", Arial, Helvetica, sans-serif; color: #1b1b1b; margin: 24px; background: #fff; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 28px 0 6px; padding-bottom: 4px; border-bottom: 2px solid #1b4f72; color: #1b4f72; }
h3 { font-size: 15px; margin: 18px 0 6px; }
h4 { font-size: 13px; margin: 12px 0 4px; color: #444; }
p.meta, p.none, p.note { color: #555; margin: 2px 0 8px; }
nav ul { columns: 2; margin: 4px 0 12px; padding-left: 18px; }
a { color: #1a5fa8; }
table { border-collapse: collapse; margin: 4px 0 8px; font-variant-numeric: tabular-nums; }
th, td { padding: 2px 7px; border: 1px solid #d5d8dc; text-align: right; white-space: nowrap; }
thead th { background: #eaf0f6; }
table.companies th, table.variables th { text-align: left; }
tbody th { background: #f6f8fa; font-weight: normal; text-align: left; }
td.outside { background: #fafafa; border-color: #eee; }
td.undefined, .swatch.undefined { background: #e5e5e5; color: #777; }
table.variables td.band { color: #666; text-align: left; }
tr.industry-caption th { background: #eaf0f6; font-weight: bold; text-align: left; }
tr.industry th { padding-left: 18px; }
tr.total td, tr.total th { font-weight: bold; border-top: 2px solid #999; }
.legend-row { display: flex; flex-wrap: wrap; gap: 4px; align-items: center; margin: 2px 0 10px; font-size: 12px; }
.swatch { display: inline-block; padding: 1px 8px; border: 1px solid #ccc; }
.pair { display: flex; flex-wrap: wrap; gap: 18px; align-items: flex-start; }
svg.chart { background: #fff; font-size: 11px; }
svg .grid { stroke: #e3e6e8; stroke-width: 1; }
svg .frame { fill: none; stroke: #999; }
svg .tick, svg .legend, svg .point-label { fill: #333; }
svg .axis { fill: #222; font-size: 12px; }
svg path { fill: none; stroke-width: 1.8; }
svg .reference { stroke: #888; stroke-dasharray: 4 3; }
svg .company-point { fill: #1a5fa8; fill-opacity: 0.8; stroke: #fff; }
svg .company-point.industry { fill: #c0392b; }
svg a:hover .company-point { fill: #d68910; }
svg .box { fill: #d6e4f0; stroke: #1a5fa8; }
svg .median { stroke: #1b4f72; stroke-width: 2; }
svg .whisker { stroke: #1a5fa8; }
svg .factor-dot { fill: #555; fill-opacity: 0.55; }
svg .factor-dot.beyond { fill: #8e44ad; fill-opacity: 0.9; }
svg .factor-dot.marked { fill: #c0392b; fill-opacity: 1; stroke: #fff; }
svg .factor-dot.industry { fill: #1b1b1b; fill-opacity: 1; stroke: #fff; }
svg .bin { fill: #aab7c4; }
svg .bin.inside { fill: #5d8aa8; }
svg path.expected { stroke: #c0392b; stroke-width: 2; }
td.flagged { background: #fdebd0; font-weight: bold; }
td.text { text-align: left; }
tr.industry th, tr.industry td { background: #f4f6f7; }
svg .range1 { fill: #2471a3; fill-opacity: 0.35; stroke: #2471a3; }
svg .range2 { stroke: #2471a3; stroke-width: 1.5; }
svg .ultimate-point { fill: #1b1b1b; }
svg .company-point.own { fill: #d68910; stroke: #1b1b1b; stroke-width: 1.5; }
svg .company-point.held { stroke: #c0392b; stroke-width: 1.5; }
svg .held-label { fill: #c0392b; }
svg .leader { stroke: #c0392b; stroke-width: 0.6; stroke-opacity: 0.6; }
svg .target-label { display: none; }
svg g:target .target-label { display: inline; font-weight: bold; }
svg.scatter-chart g[id] { scroll-margin-top: 340px; }
svg g:target .company-point { fill: #d68910; fill-opacity: 1; stroke: #1b1b1b; stroke-width: 2; }
svg .legend-dot { fill: #1a5fa8; fill-opacity: 0.8; stroke: #fff; }
svg .legend-dot.industry { fill: #c0392b; }
svg .legend-dot.own { fill: #d68910; stroke: #1b1b1b; stroke-width: 1.5; }
svg .legend-dot.held { stroke: #c0392b; stroke-width: 1.5; }
table.companies tr.own th, table.companies tr.own td { background: #fdebd0; }
table.companies tr:target th, table.companies tr:target td { background: #fdebd0; font-weight: bold; }
nav.crumbs { margin: 0 0 8px; font-size: 12px; }
nav.crumbs a { margin-right: 12px; }
table.index td.text { text-align: left; }
table.index thead th { cursor: pointer; position: sticky; top: 0; }
table.index thead th:not([data-type]) { text-align: left; }
table.index thead th[aria-sort="ascending"]::after { content: " \25B2"; }
table.index thead th[aria-sort="descending"]::after { content: " \25BC"; }
.filters { display: flex; flex-wrap: wrap; gap: 14px; align-items: center; margin: 6px 0 8px; }
.filters input { width: 22em; }
)css";

} // namespace

namespace {

//! The head of a page: its title, the style and the print rules.
std::string pageHead(const std::string& strTitle) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\">\n<title>" + html(strTitle) + "</title>\n<style>" + kStyle +
           report::kPrintStyle + "</style>\n</head>\n<body>\n";
}

//! What a report holds: its lines (code, description) and its groups, each once, in order.
struct Selection {
    std::vector<std::pair<std::string, std::string>> vecLines;
    std::vector<unsigned> vecIDs;
    std::set<unsigned> setIDs;
    void add(unsigned nID) {
        if (setIDs.insert(nID).second)
            vecIDs.push_back(nID);
    }
};

//! The line \p strLine names (a code or a description) among the document's groups.
//! \warning throws SelectionError (no line of business), ReportError (no group of it).
std::pair<std::string, std::string> findLine(docstore::DocumentStore& store, const std::vector<docstore::GroupSummary>& vecAll,
                                             const std::string& strLine) {
    for (const docstore::GroupSummary& group : vecAll) {
        const std::string strOwn = utf8(variableText(group.vecVariables, ambest::kVarLineOfBusiness));
        const std::string strGroupCode = ambest::lineCodeOfGroupName(group.strName);
        if (!strOwn.empty() && (sameText(strGroupCode, strLine) || sameText(strOwn, strLine)))
            return {strGroupCode.empty() ? strLine : strGroupCode, strOwn};
    }
    std::size_t nTotal = 0;
    GroupFilter filter;
    filter.strLine = strLine;
    selectGroups(store, filter, nTotal); // an unknown code: the lines of business listed
    std::set<std::string> setCodes;
    for (const docstore::GroupSummary& group : vecAll)
        if (!ambest::lineCodeOfGroupName(group.strName).empty())
            setCodes.insert(ambest::lineCodeOfGroupName(group.strName));
    std::string strKnown;
    for (const std::string& strKnownCode : setCodes)
        strKnown += (strKnown.empty() ? "" : ", ") + strKnownCode;
    throw ReportError("the document " + store.path() + " has no groups of the line '" + strLine + "'" +
                      (strKnown.empty() ? std::string() : " (its lines: " + strKnown + ")"));
}

//! The report's lines and groups. The filters (and in a folder the lines)
//! narrow the groups named; without a group named they select from the whole
//! document (in a folder every group when nothing filters). One file has the
//! lines asked for and, with bLineGroups, their groups; a folder has the lines
//! of its groups.
Selection selectReport(docstore::DocumentStore& store, const std::vector<docstore::GroupSummary>& vecAll,
                       const ReportRequest& request) {
    Selection selection;
    std::set<std::string> setLineCodes;
    for (const std::string& strLine : request.vecLines) {
        const auto line = findLine(store, vecAll, strLine);
        if (setLineCodes.insert(line.first).second)
            selection.vecLines.push_back(line);
    }
    // The groups the filters (and in a folder the lines) let pass; every group when nothing filters.
    const bool bFiltered = !request.filter.empty() || (request.bFolder && !setLineCodes.empty());
    std::set<unsigned> setPassing;
    std::vector<unsigned> vecPassing;
    std::size_t nTotal = 0;
    for (const GroupRecord& record : selectGroups(store, request.filter, nTotal))
        if (!request.bFolder || setLineCodes.empty() || setLineCodes.count(record.strLineCode)) {
            setPassing.insert(record.nID);
            vecPassing.push_back(record.nID);
        }
    // The groups named, those of them that pass; else (a folder, or one file with filters) those that pass.
    for (const std::string& strGroup : request.vecGroups)
        for (unsigned nID : findGroups(store, strGroup))
            if (!bFiltered || setPassing.count(nID))
                selection.add(nID);
    if (request.vecGroups.empty() && (request.bFolder || !request.filter.empty()))
        for (unsigned nID : vecPassing)
            selection.add(nID);
    // One file: with bLineGroups every group of its lines that passes.
    if (!request.bFolder && request.bLineGroups) {
        std::map<std::string, std::string> mapCodes; // description -> code
        for (const auto& line : selection.vecLines)
            mapCodes[line.second] = line.first;
        for (const docstore::GroupSummary& group : vecAll)
            if (mapCodes.count(utf8(variableText(group.vecVariables, ambest::kVarLineOfBusiness))) &&
                (!bFiltered || setPassing.count(group.nID)))
                selection.add(group.nID);
    }
    if (request.bFolder) {
        // The lines of the groups, in the order of the first group of each.
        std::map<unsigned, const docstore::GroupSummary*> mapSummaries;
        for (const docstore::GroupSummary& group : vecAll)
            mapSummaries[group.nID] = &group;
        for (unsigned nID : selection.vecIDs) {
            const docstore::GroupSummary& group = *mapSummaries.at(nID);
            const std::string strCode = ambest::lineCodeOfGroupName(group.strName);
            const std::string strDescription = utf8(variableText(group.vecVariables, ambest::kVarLineOfBusiness));
            if (!strCode.empty() && !strDescription.empty() && setLineCodes.insert(strCode).second)
                selection.vecLines.emplace_back(strCode, strDescription);
        }
    }
    return selection;
}

//! The group \p nID's industry group; 0 when it has none or is the industry's own.
unsigned industryOf(const IndustryIndex& index, const std::map<unsigned, const docstore::GroupSummary*>& mapSummaries,
                    unsigned nID) {
    const unsigned nIndustry = index.find(*mapSummaries.at(nID));
    return nIndustry == nID || !mapSummaries.count(nIndustry) ? 0 : nIndustry;
}

std::optional<double> figureOf(const std::string& str) {
    if (str.empty())
        return std::nullopt;
    char* pEnd = nullptr;
    const double d = std::strtod(str.c_str(), &pEnd);
    return *pEnd == '\0' && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

//! What every page of a report reads of the document, once.
struct ReportBasis {
    std::vector<docstore::GroupSummary> vecAll;                     //!< every group, with all its variables
    std::map<unsigned, const docstore::GroupSummary*> mapSummaries; //!< vecAll by ID
    std::vector<GroupRecord> vecRecords;                            //!< every group, as `groups` lists them
    Selection selection;
    Links links;

    //! What the section of group \p nID needs besides the group itself: its summary and its industry group.
    ReportGroup entry(const IndustryIndex& index, unsigned nID) const {
        ReportGroup group;
        group.pSummary = mapSummaries.at(nID);
        group.nIndustry = industryOf(index, mapSummaries, nID);
        return group;
    }
    //! The parts of the line \p line: its companies against the industry, then against their peers.
    std::string lineParts(docstore::DocumentStore& store, const std::pair<std::string, std::string>& line) const {
        return lineSection(store, line.first, line.second, vecAll, selection.setIDs, links) +
               peerSections(store, vecRecords, line.first, line.second, vecAll, selection.setIDs, links);
    }
};

//! The most threads that write the pages of a folder report.
constexpr std::size_t kReportThreads = 8;

//! Writes \p strText to the file \p path (an ExportError names it when that fails).
void writePage(const boost::filesystem::path& path, const std::string& strText) {
    OutFile out(path);
    out.write(strText);
    out.close();
}

//! Runs \p fnJob for the jobs 0 .. \p nJobs - 1, taken in order by a few
//! threads, each reading the document through a connection of its own (the
//! calling thread through \p store). The connections are opened while this
//! command's read transaction holds the document's state: in rollback-journal
//! mode no writer can commit meanwhile; during an import, which writes through
//! a write-ahead log, a commit within the milliseconds the threads take to
//! open could be seen by some pages. The first failure stops every thread and
//! is thrown here.
void runJobs(docstore::DocumentStore& store, std::size_t nJobs,
             const std::function<void(docstore::DocumentStore&, docstore::GroupView&, std::size_t)>& fnJob) {
    std::atomic<std::size_t> nNext{0};
    std::atomic<bool> bFailed{false};
    std::exception_ptr pFailure;
    std::mutex failureLock;
    auto work = [&](bool bMain) {
        try {
            std::unique_ptr<docstore::DocumentStore> pOwn;
            std::unique_ptr<docstore::ReadSnapshot> pSnapshot;
            if (!bMain) {
                pOwn.reset(new docstore::DocumentStore(store.path(), docstore::kReadOnly));
                pSnapshot.reset(new docstore::ReadSnapshot(*pOwn));
            }
            docstore::GroupView view; // one a thread, its arrays reused from group to group
            for (std::size_t k = nNext++; k < nJobs && !bFailed; k = nNext++)
                fnJob(bMain ? store : *pOwn, view, k);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!pFailure)
                pFailure = std::current_exception();
            bFailed = true;
        }
    };
    const std::size_t nThreads = std::max<std::size_t>(
        1, std::min<std::size_t>({kReportThreads, std::thread::hardware_concurrency(), nJobs / 8 + 1}));
    std::vector<std::thread> vecThreads;
    for (std::size_t k = 1; k < nThreads; ++k)
        vecThreads.emplace_back(work, false);
    work(true);
    for (std::thread& thread : vecThreads)
        thread.join();
    if (pFailure)
        std::rethrow_exception(pFailure);
}

//! The folder's index.html: every group with its key figures, and the lines.
std::string indexPage(const ReportBasis& basis, const std::string& strDocument) {
    std::map<unsigned, const GroupRecord*> mapRecords;
    for (const GroupRecord& record : basis.vecRecords)
        mapRecords.emplace(record.nID, &record);
    std::vector<report::IndexRow> vecRows;
    std::map<std::string, std::size_t> mapLineGroups;
    for (unsigned nID : basis.selection.vecIDs) {
        const GroupRecord& record = *mapRecords.at(nID);
        report::IndexRow row;
        row.strHref = basis.links.group(nID);
        row.strGroup = record.strName;
        row.strCompanyNumber = record.strCompanyNumber;
        row.strCompanyName = record.strCompanyName;
        row.strParent = record.strParent;
        row.strLineCode = record.strLineCode;
        row.strLineHref = record.strLineCode.empty() ? std::string() : basis.links.line(record.strLineCode);
        row.strShape = record.shape();
        for (int k = 0; k < report::kIndexFigures; ++k)
            row.aFigures[k] = figureOf(record.strFigures[k]);
        ++mapLineGroups[record.strLineCode];
        vecRows.push_back(std::move(row));
    }
    std::vector<report::IndexLine> vecIndexLines;
    for (const auto& line : basis.selection.vecLines)
        vecIndexLines.push_back(
            report::IndexLine{line.first, line.second, basis.links.line(line.first), mapLineGroups[line.first]});
    const std::string strMeta = strDocument + "; " + std::to_string(vecRows.size()) +
                                (vecRows.size() == 1 ? " group, " : " groups, ") + std::to_string(vecIndexLines.size()) +
                                (vecIndexLines.size() == 1 ? " line" : " lines") + ". Values in thousands.";
    return pageHead("Triangle report") + report::indexBody("Triangle report", strMeta, vecIndexLines, vecRows) +
           "</body>\n</html>\n";
}

//! The pages of a folder's groups: the way from each to the index, its line,
//! its other shape and its industry group.
class GroupPages {
public:
    GroupPages(const ReportBasis& basis, IndustrySides& industry) : m_basis(basis), m_index(basis.vecAll), m_industry(industry) {
        for (const GroupRecord& record : basis.vecRecords)
            if (basis.selection.setIDs.count(record.nID)) {
                m_mapRecords.emplace(record.nID, &record);
                m_mapCompanyLine[record.strCompanyNumber + " " + record.strLineCode].push_back(record.nID);
            }
        // The industry groups are loaded here, so that the threads only read them.
        for (unsigned nID : basis.selection.vecIDs)
            industry.find(nID, ambest::kCumulativePaid);
    }

    //! The page of group \p nID, read from \p store into \p view.
    std::string page(docstore::DocumentStore& store, docstore::GroupView& view, unsigned nID) const {
        const GroupRecord& record = *m_mapRecords.at(nID);
        const ReportGroup entry = m_basis.entry(m_index, nID);
        if (!store.loadGroupView(nID, view))
            throw ReportError("the document " + store.path() + " has no group of ID " + std::to_string(nID));
        return pageHead(record.strName) + groupSection(&view, entry, m_basis.mapSummaries, m_industry, nav(record, entry)) +
               "</body>\n</html>\n";
    }

private:
    std::string nav(const GroupRecord& record, const ReportGroup& entry) const {
        const Links& links = m_basis.links;
        std::string strNav = "<nav class=\"crumbs\"><a href=\"index.html\">All groups</a>";
        if (!record.strLineCode.empty())
            strNav += "<a href=\"" + links.line(record.strLineCode) + "#company-" + html(record.strCompanyNumber) +
                      "\">" + html(record.strLine) + " (" +
                      html(record.strLineCode) + ")</a>";
        for (unsigned nOther : m_mapCompanyLine.at(record.strCompanyNumber + " " + record.strLineCode))
            if (nOther != record.nID)
                strNav += "<a class=\"other-shape\" href=\"" + links.group(nOther) + "\">" +
                          html(m_mapRecords.at(nOther)->shape()) + "</a>";
        if (entry.nIndustry && m_basis.selection.setIDs.count(entry.nIndustry))
            strNav += "<a class=\"industry\" href=\"" + links.group(entry.nIndustry) + "\">Industry (" +
                      html(m_basis.mapSummaries.at(entry.nIndustry)->strName) + ")</a>";
        return strNav + "</nav>\n";
    }

    const ReportBasis& m_basis;
    const IndustryIndex m_index;
    IndustrySides& m_industry; //!< only read once built: every group's industry is loaded
    std::map<unsigned, const GroupRecord*> m_mapRecords;
    std::map<std::string, std::vector<unsigned>> m_mapCompanyLine; //!< "number line" -> its groups
};

//! The folder report: index.html, a page per line and a page per group.
void writeFolder(docstore::DocumentStore& store, const ReportRequest& request, const ReportBasis& basis) {
    const boost::filesystem::path target(request.strOut);
    if (boost::filesystem::exists(target) && !boost::filesystem::is_directory(target))
        throw ReportError(request.strOut + " is a file, not a folder; a report of many pages is a folder "
                                           "(one file: --out FILE.html)");
    if (boost::filesystem::is_directory(target) && !boost::filesystem::is_empty(target) && !request.bForce)
        throw ReportError("the folder " + request.strOut + " is not empty; --force replaces the pages of a report in it");
    StagingFolder staging(request.strOut);
    const boost::filesystem::path dir(staging.path());
    const std::string strSource = utf8(store.documentSource());
    writePage(dir / "index.html",
              indexPage(basis, "Document " + store.path() + (strSource.empty() ? "" : ", data source " + strSource)));

    IndustrySides industry(store, basis.vecAll);
    const GroupPages groupPages(basis, industry);
    const Selection& selection = basis.selection;
    runJobs(store, selection.vecLines.size() + selection.vecIDs.size(),
            [&](docstore::DocumentStore& own, docstore::GroupView& view, std::size_t k) {
                if (k >= selection.vecLines.size()) {
                    const unsigned nID = selection.vecIDs[k - selection.vecLines.size()];
                    writePage(dir / basis.links.group(nID), groupPages.page(own, view, nID));
                    return;
                }
                const auto& line = selection.vecLines[k];
                writePage(dir / basis.links.line(line.first),
                          pageHead(line.second + " (" + line.first + ")") +
                              "<nav class=\"crumbs\"><a href=\"index.html\">All groups</a></nav>\n" +
                              basis.lineParts(own, line) + "</body>\n</html>\n");
            });
    staging.commit({});
}

//! The one file of a report: a title, a list of its contents, the lines' pages
//! and the groups' sections, each piece given to \p out.
void writeOneFile(docstore::DocumentStore& store, const ReportBasis& basis,
                  const std::function<void(const std::string&)>& out) {
    const Selection& selection = basis.selection;
    std::string strTitle;
    for (const auto& line : selection.vecLines)
        strTitle += (strTitle.empty() ? "" : ", ") + line.first;
    if (strTitle.empty())
        strTitle = selection.vecIDs.size() == 1 ? basis.mapSummaries.at(selection.vecIDs[0])->strName
                                                : std::to_string(selection.vecIDs.size()) + " groups";
    const std::string strSource = utf8(store.documentSource());
    out(pageHead("Triangle report: " + strTitle) + "<header>\n<h1>Triangle report: " + html(strTitle) +
        "</h1>\n<p class=\"meta\">Document " + html(store.path()) +
        (strSource.empty() ? std::string() : ", data source " + html(strSource)) + "; " +
        std::to_string(selection.vecIDs.size()) + (selection.vecIDs.size() == 1 ? " group" : " groups") +
        (selection.vecLines.empty() ? std::string()
                                    : ", " + std::to_string(selection.vecLines.size()) +
                                          (selection.vecLines.size() == 1 ? " line" : " lines")) +
        ".</p>\n<nav><ul>\n");
    for (const auto& line : selection.vecLines)
        out("<li><a href=\"" + basis.links.line(line.first) + "\">" + html(line.second) + "</a></li>\n");
    for (unsigned nID : selection.vecIDs)
        out("<li><a href=\"" + basis.links.group(nID) + "\">" + html(basis.mapSummaries.at(nID)->strName) +
            "</a></li>\n");
    out("</ul></nav>\n</header>\n");
    for (const auto& line : selection.vecLines)
        out(basis.lineParts(store, line));
    const IndustryIndex index(basis.vecAll);
    IndustrySides industry(store, basis.vecAll);
    docstore::GroupView view;
    for (unsigned nID : selection.vecIDs) {
        const bool bRead = store.loadGroupView(nID, view);
        out(groupSection(bRead ? &view : nullptr, basis.entry(index, nID), basis.mapSummaries, industry));
    }
    out("</body>\n</html>\n");
}

//! writeOneFile into the file request.strOut (beside it, then renamed into place) or to the standard output.
void writeOneFile(docstore::DocumentStore& store, const ReportRequest& request, const ReportBasis& basis) {
    if (basis.selection.vecIDs.size() > kReportGroupLimit && !request.bForce)
        throw ReportError("the report would hold " + std::to_string(basis.selection.vecIDs.size()) + " groups, more than " +
                          std::to_string(kReportGroupLimit) + "; name fewer, write a folder (--out DIR) or add --force");
    if (request.strOut == "-") {
        writeOneFile(store, basis, [](const std::string& str) {
            if (std::fwrite(str.data(), 1, str.size(), stdout) != str.size())
                throw ExportError(std::string("cannot write the standard output: ") + std::strerror(errno));
        });
        if (std::fflush(stdout) != 0)
            throw ExportError(std::string("cannot write the standard output: ") + std::strerror(errno));
        return;
    }
    StagedFile staged(request.strOut, request.bForce);
    try {
        OutFile out(staged.takeFile(), staged.path().string());
        writeOneFile(store, basis, [&](const std::string& str) { out.write(str); });
        out.close();
    } catch (const ExportError& e) {
        // The message names the file the user asked for, not the one beside it.
        throw ExportError(staged.inTermsOfTarget(e.what()));
    }
    staged.commit();
}

} // namespace

ReportCounts writeHtmlReport(docstore::DocumentStore& store, const ReportRequest& request) {
    ReportBasis basis;
    basis.vecAll = store.groupSummaries();
    for (const docstore::GroupSummary& group : basis.vecAll)
        basis.mapSummaries[group.nID] = &group;
    std::size_t nTotal = 0;
    basis.vecRecords = selectGroups(store, GroupFilter(), nTotal);
    basis.selection = selectReport(store, basis.vecAll, request);
    if (basis.selection.vecIDs.empty() && basis.selection.vecLines.empty())
        throw ReportError("no group of the document " + store.path() + " is selected; the report would be empty");
    basis.links.bFolder = request.bFolder;
    basis.links.setGroups = basis.selection.setIDs;
    if (request.bFolder)
        writeFolder(store, request, basis);
    else
        writeOneFile(store, request, basis);
    ReportCounts counts;
    counts.nGroups = basis.selection.vecIDs.size();
    counts.nLines = basis.selection.vecLines.size();
    return counts;
}

} // namespace tgimport
