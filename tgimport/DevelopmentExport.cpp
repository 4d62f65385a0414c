// link_ratios.csv, ultimates.csv and their JSON twins.
#include "tgimport/DevelopmentExport.h"

#include "host/ZkStringUtil.h"
#include "tgimport/Development.h"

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

} // namespace

const char* const kDevelopmentCsvFiles[2] = {"link_ratios.csv", "ultimates.csv"};

DevelopmentCsv::DevelopmentCsv(const boost::filesystem::path& dir)
    : m_linkRatios(dir / kDevelopmentCsvFiles[0]), m_ultimates(dir / kDevelopmentCsvFiles[1]) {
    m_linkRatios.csvRow({"group", "triangle", "development", "volume_weighted", "simple_average", "volume_weighted_3",
                         "volume_weighted_5", "to_ultimate"});
    m_ultimates.csvRow({"group", "triangle", "accident_year", "latest", "to_ultimate", "ultimate", "reserve"});
}

void DevelopmentCsv::writeGroup(standin::Group& group) {
    const std::string strGroup = zksysbase::ZkStringUtil::ConvertWStringToString(group.GetName());
    for (const TriangleFigures& figures : lossTriangleFigures(group)) {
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
    }
}

void DevelopmentCsv::close() {
    m_linkRatios.close();
    m_ultimates.close();
}

std::string developmentJson(standin::Group& group, zkdata::DataTriangleProt& triangle) {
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
    return str + "]";
}

} // namespace tgimport
