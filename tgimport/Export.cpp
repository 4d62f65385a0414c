// CSV and JSON export of a document, one group in memory at a time.
#include "tgimport/Development.h"
#include "tgimport/Export.h"

#include "tgimport/DevelopmentExport.h"
#include "tgimport/OutFile.h"

#include "reference/Vocabulary.h"
#include "tgimport/TextFormat.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>


namespace tgimport {

const char* const kCsvFiles[5] = {"triangles.csv", "variables.csv", "premiums.csv", "exposures.csv",
                                  "modelling_sets.csv"};
const char* const kJsonFile = "document.json";
const char* const kXlsxFile = "triangles.xlsx";

namespace {

//! A JSON number; null for NaN and infinities, which JSON cannot hold.
std::string jsonNumber(double d) { return std::isfinite(d) ? formatNumber(d) : "null"; }

//! The first accident year of a triangle: its own set's, else its group's.
int firstYearOf(const zkdata::DoubleTriangle& data, const standin::Group& group) {
    const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions();
    return !!pOwn ? pOwn->GetFirstYear() : group.GetDimensions()->GetFirstYear();
}

std::string nameOf(zkdata::DataObjectProt* pObject) { return pObject ? utf8(pObject->GetName()) : std::string(); }

template <class Handle>
std::string memberName(const Handle& p) {
    return !p ? std::string() : nameOf(p->GetDataObject());
}

} // namespace

std::map<int, std::string> triangleTypeNames(docstore::DocumentStore& store) {
    std::map<int, std::string> mapNames;
    for (const standin::TriangleTypeInfo& type : store.loadTriangleTypes())
        mapNames[type.nID] = utf8(type.strName);
    return mapNames;
}

std::string typeName(const std::map<int, std::string>& mapNames, int nType) {
    const auto it = mapNames.find(nType);
    return it == mapNames.end() ? std::to_string(nType) : it->second;
}

ExportCounts exportCsv(docstore::DocumentStore& store, const std::string& strDir,
                       const std::vector<GroupRecord>& vecGroups) {
    const boost::filesystem::path dir(strDir);
    OutFile triangles(dir / kCsvFiles[0]);
    OutFile variables(dir / kCsvFiles[1]);
    OutFile premiums(dir / kCsvFiles[2]);
    OutFile exposures(dir / kCsvFiles[3]);
    OutFile sets(dir / kCsvFiles[4]);
    IndustrySides industry(store);
    DevelopmentCsv development(dir, industry);
    // New columns go after the existing ones, so that readers of the older files keep working.
    triangles.csvRow({"group", "triangle", "accident_year", "development", "evaluation_year", "value", "flag",
                      "company_number", "line_of_business", "type", "form", "multiplier", "filled"});
    variables.csvRow({"group", "position", "name", "value", "band", "number"});
    premiums.csvRow({"group", "name", "accident_year", "value"});
    exposures.csvRow({"group", "name", "accident_year", "value"});
    sets.csvRow({"group", "name", "triangle", "linked_triangle", "exposure", "premiums"});

    const std::map<int, std::string> mapTypes = triangleTypeNames(store);
    ExportCounts counts;
    for (const GroupRecord& record : vecGroups) {
        const unsigned nID = record.nID;
        const standin::GroupSmPtr pGroup = store.loadGroup(nID);
        if (!pGroup)
            continue;
        ++counts.nGroups;
        const std::string strGroup = utf8(pGroup->GetName());
        const int nFirstYear = pGroup->GetDimensions()->GetFirstYear();
        const std::string strLine = record.strLineCode.empty() ? record.strLine : record.strLineCode;
        development.writeGroup(*pGroup, nID);

        for (const zkdata::DataTriangleSmPtr& pTriangle : pGroup->Triangles()) {
            ++counts.nTriangles;
            const std::string strName = memberName(pTriangle);
            const std::string strType = typeName(mapTypes, pTriangle->GetTriangleType());
            const char* szForm = pTriangle->IsIncremental() ? "incremental" : "cumulative";
            const std::string strMultiplier = formatNumber(pTriangle->GetMultiplier());
            const zkdata::DoubleTriangle& data = pTriangle->GetData();
            const standin::FilledCells& filled = filledCellsOf(*pTriangle);
            const int nYear0 = firstYearOf(data, *pGroup);
            std::size_t nCell = 0;
            for (int i = 0; i < data.GetOriginCount(); ++i) {
                const auto& row = data.Row(i);
                const std::string strYear = std::to_string(nYear0 + i);
                for (long j = row.lowerBound(); j < row.upperEnd(); ++j, ++nCell) {
                    const zksysbase::DoubleCell& cell = row[j];
                    triangles.csvRow({strGroup, strName, strYear, std::to_string(j + 1),
                                      std::to_string(nYear0 + i + j), formatNumber(cell.GetValue()),
                                      cell.GetFlag() ? "1" : "0", record.strCompanyNumber, strLine, strType, szForm,
                                      strMultiplier, filled.IsFilled(nCell) ? "1" : "0"});
                    ++counts.nCells;
                }
            }
        }
        const std::vector<zkfoundation::TGVariable> vecVars = store.loadVariables(nID);
        for (std::size_t k = 0; k < vecVars.size(); ++k) {
            const std::string strValue = utf8(vecVars[k].GetText());
            ambest::BandedValue banded;
            const bool bBanded = ambest::splitBandedValue(strValue, banded);
            variables.csvRow({strGroup, std::to_string(k + 1), utf8(vecVars[k].GetName()), strValue,
                              bBanded ? banded.strBand : std::string(), bBanded ? banded.strNumber : std::string()});
        }
        for (const zkdata::PremiumsObjectSmPtr& pPremiums : pGroup->PremiumsList()) {
            const std::string strName = memberName(pPremiums);
            const std::vector<double> vecValues = pPremiums->GetValues(0);
            for (std::size_t k = 0; k < vecValues.size(); ++k)
                premiums.csvRow({strGroup, strName, std::to_string(nFirstYear + static_cast<int>(k)),
                                 formatNumber(vecValues[k])});
        }
        for (const zkdata::ExposureObjectSmPtr& pExposure : pGroup->Exposures()) {
            const std::string strName = memberName(pExposure);
            const std::vector<double> vecValues = pExposure->GetValues(0);
            for (std::size_t k = 0; k < vecValues.size(); ++k)
                exposures.csvRow({strGroup, strName, std::to_string(nFirstYear + static_cast<int>(k)),
                                  formatNumber(vecValues[k])});
        }
        for (const zkdata::ModellingSetSmPtr& pSet : pGroup->ModellingSets()) {
            sets.csvRow({strGroup, memberName(pSet), memberName(pSet->GetTriangle()),
                         memberName(pSet->GetLinkedTriangle()), memberName(pSet->GetExposure()),
                         memberName(pSet->GetPremiums())});
        }
    }
    triangles.close();
    variables.close();
    premiums.close();
    exposures.close();
    sets.close();
    development.close();
    return counts;
}

ExportCounts exportJson(docstore::DocumentStore& store, const std::string& strDir,
                        const std::vector<GroupRecord>& vecGroups) {
    OutFile out(boost::filesystem::path(strDir) / kJsonFile);
    ExportCounts counts;
    IndustrySides industry(store);

    std::map<int, std::string> mapTypeNames;
    out.write("{\n  \"format\": \"tgimport document\",\n  \"format_version\": " + std::to_string(kJsonFormatVersion) +
              ",\n  \"source\": " + jsonString(utf8(store.documentSource())) + ",\n  \"triangle_types\": [");
    bool bFirst = true;
    for (const standin::TriangleTypeInfo& type : store.loadTriangleTypes()) {
        mapTypeNames[type.nID] = utf8(type.strName);
        out.write(std::string(bFirst ? "\n" : ",\n") + "    {\"id\": " + std::to_string(type.nID) +
                  ", \"name\": " + jsonString(utf8(type.strName)) + ", \"amount\": " + (type.bAmount ? "true" : "false") +
                  ", \"custom\": " + (type.bCustom ? "true" : "false") + "}");
        bFirst = false;
    }
    out.write("\n  ],\n  \"groups\": [");

    auto valueList = [](const std::vector<double>& vecValues) {
        std::string str = "[";
        for (std::size_t k = 0; k < vecValues.size(); ++k)
            str += (k ? ", " : "") + jsonNumber(vecValues[k]);
        return str + "]";
    };
    auto ref = [](const std::string& strName) { return strName.empty() ? std::string("null") : jsonString(strName); };

    bool bFirstGroup = true;
    for (const GroupRecord& record : vecGroups) {
        const unsigned nID = record.nID;
        const standin::GroupSmPtr pGroup = store.loadGroup(nID);
        if (!pGroup)
            continue;
        ++counts.nGroups;
        const zkfoundation::DimensionSetSmPtr pDims = pGroup->GetDimensions();
        std::string str = bFirstGroup ? "\n" : ",\n";
        bFirstGroup = false;
        str += "    {\n      \"id\": " + std::to_string(nID) + ",\n      \"name\": " + jsonString(utf8(pGroup->GetName())) +
               ",\n      \"first_year\": " + std::to_string(pDims->GetFirstYear()) +
               ",\n      \"accident_years\": " + std::to_string(pDims->GetLastOrigin() + 1) +
               ",\n      \"development_years\": " + std::to_string(pDims->GetLastDevelopment() + 1) +
               ",\n      \"currency_id\": " + std::to_string(pGroup->GetCurrencyID()) + ",\n      \"variables\": [";
        const std::vector<zkfoundation::TGVariable> vecVars = store.loadVariables(nID);
        for (std::size_t k = 0; k < vecVars.size(); ++k)
            str += std::string(k ? ",\n" : "\n") + "        {\"position\": " + std::to_string(k + 1) +
                   ", \"name\": " + jsonString(utf8(vecVars[k].GetName())) +
                   ", \"value\": " + jsonString(utf8(vecVars[k].GetText())) + "}";
        str += "\n      ],\n      \"triangles\": [";
        bool bFirstTriangle = true;
        for (const zkdata::DataTriangleSmPtr& pTriangle : pGroup->Triangles()) {
            ++counts.nTriangles;
            const zkdata::DoubleTriangle& data = pTriangle->GetData();
            const int nYear0 = firstYearOf(data, *pGroup);
            const auto itType = mapTypeNames.find(pTriangle->GetTriangleType());
            str += std::string(bFirstTriangle ? "\n" : ",\n") + "        {\"name\": " + jsonString(memberName(pTriangle)) +
                   ", \"type_id\": " + std::to_string(pTriangle->GetTriangleType()) +
                   ", \"type\": " + (itType == mapTypeNames.end() ? "null" : jsonString(itType->second)) +
                   ", \"incremental\": " + (pTriangle->IsIncremental() ? "true" : "false") +
                   ", \"multiplier\": " + jsonNumber(pTriangle->GetMultiplier()) + ",\n         \"rows\": [";
            bFirstTriangle = false;
            // A cell that no row filled has the value null.
            const standin::FilledCells& filled = filledCellsOf(*pTriangle);
            std::size_t nCell = 0;
            for (int i = 0; i < data.GetOriginCount(); ++i) {
                const auto& row = data.Row(i);
                std::string strValues, strFlags;
                for (long j = row.lowerBound(); j < row.upperEnd(); ++j, ++nCell) {
                    const bool bFirstCell = j == static_cast<long>(row.lowerBound());
                    strValues += (bFirstCell ? "" : ", ") +
                                 (filled.IsFilled(nCell) ? jsonNumber(row[j].GetValue()) : std::string("null"));
                    strFlags += std::string(bFirstCell ? "" : ", ") + (row[j].GetFlag() ? "true" : "false");
                    ++counts.nCells;
                }
                str += std::string(i ? ",\n" : "\n") + "           {\"accident_year\": " + std::to_string(nYear0 + i) +
                       ", \"first_development\": " + std::to_string(row.lowerBound() + 1) + ", \"values\": [" +
                       strValues + "], \"flags\": [" + strFlags + "]}";
            }
            str += "]" + developmentJson(*pGroup, nID, *pTriangle, industry) + "}";
        }
        str += "\n      ],\n      \"premiums\": [";
        bool bFirstItem = true;
        for (const zkdata::PremiumsObjectSmPtr& pPremiums : pGroup->PremiumsList()) {
            str += std::string(bFirstItem ? "\n" : ",\n") + "        {\"name\": " + jsonString(memberName(pPremiums)) +
                   ", \"multiplier\": " + jsonNumber(pPremiums->GetMultiplier()) +
                   ", \"values\": " + valueList(pPremiums->GetValues(0)) + "}";
            bFirstItem = false;
        }
        str += "\n      ],\n      \"exposures\": [";
        bFirstItem = true;
        for (const zkdata::ExposureObjectSmPtr& pExposure : pGroup->Exposures()) {
            str += std::string(bFirstItem ? "\n" : ",\n") + "        {\"name\": " + jsonString(memberName(pExposure)) +
                   ", \"values\": " + valueList(pExposure->GetValues(0)) + "}";
            bFirstItem = false;
        }
        str += "\n      ],\n      \"modelling_sets\": [";
        bFirstItem = true;
        for (const zkdata::ModellingSetSmPtr& pSet : pGroup->ModellingSets()) {
            str += std::string(bFirstItem ? "\n" : ",\n") + "        {\"name\": " + jsonString(memberName(pSet)) +
                   ", \"triangle\": " + ref(memberName(pSet->GetTriangle())) +
                   ", \"linked_triangle\": " + ref(memberName(pSet->GetLinkedTriangle())) +
                   ", \"exposure\": " + ref(memberName(pSet->GetExposure())) +
                   ", \"premiums\": " + ref(memberName(pSet->GetPremiums())) + "}";
            bFirstItem = false;
        }
        str += "\n      ]\n    }";
        out.write(str);
    }
    out.write("\n  ]\n}\n");
    out.close();
    return counts;
}

} // namespace tgimport

