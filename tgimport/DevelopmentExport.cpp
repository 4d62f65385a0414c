// link_ratios.csv, ultimates.csv and their JSON twins.
#include "tgimport/DevelopmentExport.h"

#include "tgimport/Development.h"
#include "tgimport/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace tgimport {

namespace {

//! Appends \p vecFigures to a CSV row, separated by commas; empty where undefined.
void appendFigures(std::string& str, std::initializer_list<std::optional<double>> vecFigures) {
    bool bFirst = true;
    for (const std::optional<double>& d : vecFigures) {
        if (!bFirst)
            str += ',';
        bFirst = false;
        if (d)
            appendNumber(str, *d);
    }
}

std::string jsonFigure(const std::optional<double>& d) {
    return d && std::isfinite(*d) ? formatNumber(*d) : std::string("null");
}

//! One row of reserves.csv or of a triangle's "reserves" in the JSON.
struct ReserveRow {
    std::string strYear;   //!< empty for the total
    const char* szMethod;
    const development::ReserveFigures* pFigures;
};

//! The rows of \p reserves: per method its accident years, then its total.
std::vector<ReserveRow> reserveRows(const TriangleFigures& figures, const TriangleReserves& reserves) {
    std::vector<ReserveRow> vecRows;
    for (const MethodReserves& method : reserves.vecMethods) {
        const std::vector<development::ReserveFigures>& vecYears = method.reserves.vecYears;
        for (std::size_t i = 0; i < vecYears.size(); ++i)
            vecRows.push_back({std::to_string(figures.nFirstYear + static_cast<int>(i)), methodName(method.eMethod),
                               &vecYears[i]});
        vecRows.push_back({std::string(), methodName(method.eMethod), &method.reserves.total});
    }
    return vecRows;
}

} // namespace

const char* const kDevelopmentCsvFiles[3] = {"link_ratios.csv", "ultimates.csv", "reserves.csv"};

const char* const kDevelopmentCsvHeaders[3] = {
    "group,triangle,development,volume_weighted,simple_average,volume_weighted_3,volume_weighted_5,to_ultimate\r\n",
    "group,triangle,accident_year,latest,to_ultimate,ultimate,reserve\r\n",
    "group,triangle,accident_year,method,latest,ultimate,reserve,std_error,cv,premium,expected_loss_ratio\r\n"};

void appendDevelopmentCsv(const docstore::GroupView& group, IndustrySides& industry, std::string* strTexts) {
    std::string& strLinks = strTexts[0];
    std::string& strUltimates = strTexts[1];
    std::string& strReserves = strTexts[2];
    for (const auto& [figures, reserves] : groupReserves(group, industry, allMethodsOptions())) {
        // The group and the triangle begin every row.
        std::string strStart;
        appendCsvField(strStart, group.strName);
        strStart += ',';
        appendCsvField(strStart, figures.strName);
        strStart += ',';
        for (const development::LinkRatio& link : figures.figures.vecLinkRatios) {
            strLinks += strStart;
            appendInteger(strLinks, link.nDevelopment);
            strLinks += ',';
            appendFigures(strLinks, {link.dVolumeWeighted, link.dSimpleAverage, link.dVolumeWeighted3,
                                     link.dVolumeWeighted5, link.dToUltimate});
            strLinks += "\r\n";
        }
        const std::vector<development::AccidentYear>& vecYears = figures.figures.chainLadder.vecYears;
        for (std::size_t i = 0; i < vecYears.size(); ++i) {
            strUltimates += strStart;
            appendInteger(strUltimates, figures.nFirstYear + static_cast<int>(i));
            strUltimates += ',';
            appendFigures(strUltimates,
                          {vecYears[i].dLatest, vecYears[i].dToUltimate, vecYears[i].dUltimate, vecYears[i].dReserve});
            strUltimates += "\r\n";
        }
        for (const ReserveRow& row : reserveRows(figures, reserves)) {
            const development::ReserveFigures& f = *row.pFigures;
            strReserves += strStart;
            strReserves += row.strYear;
            strReserves += ',';
            strReserves += row.szMethod;
            strReserves += ',';
            appendFigures(strReserves,
                          {f.dLatest, f.dUltimate, f.dReserve, f.dStdError, f.dCv, f.dPremium, f.dExpectedLossRatio});
            strReserves += "\r\n";
        }
    }
}

std::string developmentJson(const docstore::GroupView& group, const docstore::TriangleView& triangle,
                            IndustrySides& industry) {
    if (!isLossTriangle(triangle))
        return std::string();
    const TriangleFigures figures = triangleFigures(triangle);
    std::string str = ",\n         \"link_ratios\": [";
    const std::vector<development::LinkRatio>& vecLinks = figures.figures.vecLinkRatios;
    for (std::size_t k = 0; k < vecLinks.size(); ++k) {
        const development::LinkRatio& link = vecLinks[k];
        str += std::string(k ? ",\n" : "\n") + "           {\"development\": " + std::to_string(link.nDevelopment) +
               ", \"volume_weighted\": " + jsonFigure(link.dVolumeWeighted) +
               ", \"simple_average\": " + jsonFigure(link.dSimpleAverage) +
               ", \"volume_weighted_3\": " + jsonFigure(link.dVolumeWeighted3) +
               ", \"volume_weighted_5\": " + jsonFigure(link.dVolumeWeighted5) +
               ", \"to_ultimate\": " + jsonFigure(link.dToUltimate) + "}";
    }
    str += "],\n         \"ultimates\": [";
    const std::vector<development::AccidentYear>& vecYears = figures.figures.chainLadder.vecYears;
    for (std::size_t i = 0; i < vecYears.size(); ++i) {
        const development::AccidentYear& year = vecYears[i];
        str += std::string(i ? ",\n" : "\n") + "           {\"accident_year\": " +
               std::to_string(figures.nFirstYear + static_cast<int>(i)) + ", \"latest\": " + jsonFigure(year.dLatest) +
               ", \"to_ultimate\": " + jsonFigure(year.dToUltimate) + ", \"ultimate\": " + jsonFigure(year.dUltimate) +
               ", \"reserve\": " + jsonFigure(year.dReserve) + "}";
    }
    str += "],\n         \"reserves\": [";
    const TriangleReserves reserves = triangleReserves(figures, earnedPremiums(group),
                                                       industry.find(group.nID, figures.strName), allMethodsOptions());
    const std::vector<ReserveRow> vecRows = reserveRows(figures, reserves);
    for (std::size_t k = 0; k < vecRows.size(); ++k) {
        const development::ReserveFigures& f = *vecRows[k].pFigures;
        str += std::string(k ? ",\n" : "\n") + "           {\"accident_year\": " +
               (vecRows[k].strYear.empty() ? std::string("null") : vecRows[k].strYear) + ", \"method\": \"" +
               vecRows[k].szMethod + "\", \"latest\": " + jsonFigure(f.dLatest) +
               ", \"ultimate\": " + jsonFigure(f.dUltimate) + ", \"reserve\": " + jsonFigure(f.dReserve) +
               ", \"std_error\": " + jsonFigure(f.dStdError) + ", \"cv\": " + jsonFigure(f.dCv) +
               ", \"premium\": " + jsonFigure(f.dPremium) +
               ", \"expected_loss_ratio\": " + jsonFigure(f.dExpectedLossRatio) + "}";
    }
    return str + "]";
}

} // namespace tgimport
