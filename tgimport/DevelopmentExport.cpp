// link_ratios.csv, ultimates.csv and their JSON twins.
#include "tgimport/DevelopmentExport.h"

#include "host/ZkStringUtil.h"
#include "tgimport/Development.h"
#include "tgimport/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace tgimport {

namespace {

std::string csvFigure(const std::optional<double>& d) { return d ? formatNumber(*d) : std::string(); }

std::string jsonFigure(const std::optional<double>& d) {
    return d && std::isfinite(*d) ? formatNumber(*d) : std::string("null");
}

bool isLossTriangle(zkdata::DataTriangleProt& triangle, const std::string& strName) {
    const std::vector<std::string>& vecNames = lossTriangleNames();
    return !triangle.IsIncremental() && std::find(vecNames.begin(), vecNames.end(), strName) != vecNames.end();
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

DevelopmentCsv::DevelopmentCsv(const boost::filesystem::path& dir, IndustrySides& industry)
    : m_linkRatios(dir / kDevelopmentCsvFiles[0]), m_ultimates(dir / kDevelopmentCsvFiles[1]),
      m_reserves(dir / kDevelopmentCsvFiles[2]), m_industry(industry) {
    m_linkRatios.csvRow({"group", "triangle", "development", "volume_weighted", "simple_average", "volume_weighted_3",
                         "volume_weighted_5", "to_ultimate"});
    m_ultimates.csvRow({"group", "triangle", "accident_year", "latest", "to_ultimate", "ultimate", "reserve"});
    m_reserves.csvRow({"group", "triangle", "accident_year", "method", "latest", "ultimate", "reserve", "std_error", "cv",
                       "premium", "expected_loss_ratio"});
}

void DevelopmentCsv::writeGroup(standin::Group& group, unsigned nID) {
    const std::string strGroup = zksysbase::ZkStringUtil::ConvertWStringToString(group.GetName());
    for (const auto& [figures, reserves] : groupReserves(group, nID, m_industry, allMethodsOptions())) {
        for (const development::LinkRatio& link : figures.figures.vecLinkRatios)
            m_linkRatios.csvRow({strGroup, figures.strName, std::to_string(link.nDevelopment),
                                 csvFigure(link.dVolumeWeighted), csvFigure(link.dSimpleAverage),
                                 csvFigure(link.dVolumeWeighted3), csvFigure(link.dVolumeWeighted5),
                                 formatNumber(link.dToUltimate)});
        const std::vector<development::AccidentYear>& vecYears = figures.figures.chainLadder.vecYears;
        for (std::size_t i = 0; i < vecYears.size(); ++i)
            m_ultimates.csvRow({strGroup, figures.strName, std::to_string(figures.nFirstYear + static_cast<int>(i)),
                                csvFigure(vecYears[i].dLatest), csvFigure(vecYears[i].dToUltimate),
                                csvFigure(vecYears[i].dUltimate), csvFigure(vecYears[i].dReserve)});
        for (const ReserveRow& row : reserveRows(figures, reserves)) {
            const development::ReserveFigures& f = *row.pFigures;
            m_reserves.csvRow({strGroup, figures.strName, row.strYear, row.szMethod, csvFigure(f.dLatest),
                               csvFigure(f.dUltimate), csvFigure(f.dReserve), csvFigure(f.dStdError), csvFigure(f.dCv),
                               csvFigure(f.dPremium), csvFigure(f.dExpectedLossRatio)});
        }
    }
}

void DevelopmentCsv::close() {
    m_linkRatios.close();
    m_ultimates.close();
    m_reserves.close();
}

std::string developmentJson(standin::Group& group, unsigned nID, zkdata::DataTriangleProt& triangle,
                            IndustrySides& industry) {
    zkdata::DataObjectProt* pObject = triangle.GetDataObject();
    if (!pObject || !isLossTriangle(triangle, zksysbase::ZkStringUtil::ConvertWStringToString(pObject->GetName())))
        return std::string();
    const TriangleFigures figures = triangleFigures(group, triangle);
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
                                                       industry.find(nID, figures.strName), allMethodsOptions());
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
