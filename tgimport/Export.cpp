// CSV and JSON export of a document: each group read as a view and formatted
// on a few threads (ExportPipeline.h), the files written in the order of the groups.
#include "tgimport/Development.h"
#include "tgimport/Export.h"

#include "tgimport/DevelopmentExport.h"
#include "tgimport/ExportPipeline.h"
#include "tgimport/OutFile.h"

#include "reference/GroupNames.h"
#include "reference/Vocabulary.h"
#include "tgimport/TextFormat.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace tgimport {

// Writes a document's groups as a set of CSV files or as one JSON file, and puts the finished
// files in place through a staging folder. Both exporters load one group at a time from the store,
// write it out and go on, passing over an ID that yields no group. The order of calls is
// checkExportFolder() on the target, an exporter writing into the staging folder, then commit();
// without commit() the destructor deletes what was written.
const char* const kCsvFiles[5] = {"triangles.csv", "variables.csv", "premiums.csv", "exposures.csv",
                                  "modelling_sets.csv"};
const char* const kJsonFile = "document.json";
const char* const kXlsxFile = "triangles.xlsx";

std::map<int, std::string> triangleTypeNames(docstore::DocumentStore& store) {
    std::map<int, std::string> mapNames;
    for (const standin::TriangleTypeInfo& type : store.loadTriangleTypes())
        mapNames[type.nID] = utf8(type.strName);
    return mapNames;
}

// A type without a name is written as its number, so the CSV column still tells such types apart.
std::string typeName(const std::map<int, std::string>& mapNames, int nType) {
    const auto it = mapNames.find(nType);
    return it == mapNames.end() ? std::to_string(nType) : it->second;
}

namespace {

//! The groups the industry's figures of \p vecRecords are found by, with
//! their line and company number: for a few groups of built-in lines, those
//! groups and their lines' industry aggregates ("Total_99200_WC_10x10"),
//! picked by name so that the store parses the variables of those alone;
//! else every group of the document.
std::vector<docstore::GroupSummary> industrySummaries(docstore::DocumentStore& store,
                                                      const std::vector<GroupRecord>& vecRecords) {
    // Beyond a few groups the names' ends cost more than they save.
    constexpr std::size_t kFewGroups = 64;
    std::vector<std::string> vecNames;
    for (const GroupRecord& record : vecRecords) {
        if (vecRecords.size() > kFewGroups || record.strLineCode.empty())
            return store.groupSummaries(industryIndexVariables());
        std::string strName20x10, strName10x10;
        ambest::makeTGNames(std::string(), ambest::kIndustryCompany, record.strLineCode, strName20x10, strName10x10);
        for (const std::string& strName : {record.strName, strName20x10, strName10x10})
            if (std::find(vecNames.begin(), vecNames.end(), strName) == vecNames.end())
                vecNames.push_back(strName);
    }
    return store.groupSummaries(industryIndexVariables(), nullptr, &vecNames);
}

//! What an export's formatting threads share: the groups, the names of the
//! triangle types, the list the industry's figures are found by, and the counts.
struct ExportShared {
    const std::vector<GroupRecord>& vecGroups;
    std::map<int, std::string> mapTypes;
    std::vector<docstore::GroupSummary> vecSummaries; //!< industrySummaries
    std::atomic<std::size_t> nGroups{0};
    std::atomic<std::size_t> nTriangles{0};
    std::atomic<std::size_t> nCells{0};

    ExportShared(docstore::DocumentStore& store, const std::vector<GroupRecord>& vecRecords)
        : vecGroups(vecRecords), mapTypes(triangleTypeNames(store)),
          vecSummaries(industrySummaries(store, vecRecords)) {}

    ExportCounts counts() const { return {nGroups.load(), nTriangles.load(), nCells.load()}; }
};

//! One thread's part of an export: its connection, the industry's figures
//! as it loaded them, and the view it reads each group into.
class ExportFormatter : public GroupFormatter {
public:
    ExportFormatter(docstore::DocumentStore& store, ExportShared& shared)
        : m_store(store), m_shared(shared), m_industry(store, shared.vecSummaries) {}

    void format(std::size_t nGroup, std::vector<std::string>& vecTexts) final {
        const GroupRecord& record = m_shared.vecGroups[nGroup];
        if (!m_store.loadGroupView(record.nID, m_view))
            return;
        ++m_shared.nGroups;
        std::size_t nTriangles = 0, nCells = 0;
        for (const docstore::TriangleView& triangle : m_view.vecTriangles)
            if (triangle.isNamedMember()) {
                ++nTriangles;
                nCells += triangle.vecValues.size();
            }
        m_shared.nTriangles += nTriangles;
        m_shared.nCells += nCells;
        formatGroup(record, vecTexts);
    }

protected:
    //! Appends the texts of m_view, the group of \p record.
    virtual void formatGroup(const GroupRecord& record, std::vector<std::string>& vecTexts) = 0;

    docstore::DocumentStore& m_store;
    ExportShared& m_shared;
    IndustrySides m_industry;
    docstore::GroupView m_view;
};

// --- CSV

//! The fields of \p str joined as the start of a CSV record, each followed by a comma.
std::string recordStart(std::initializer_list<std::string_view> vecFields) {
    std::string str;
    for (std::string_view field : vecFields) {
        appendCsvField(str, field);
        str += ',';
    }
    return str;
}

//! Appends the rows of triangles.csv of \p triangle, one for every cell of its
//! shape, to \p str.
void appendCellRows(std::string& str, const docstore::GroupView& group, const GroupRecord& record,
                    const std::string& strType, const docstore::TriangleView& triangle) {
    // What every row of the triangle repeats: the fields before the cell's and after them.
    const std::string strStart = recordStart({group.strName, triangle.strName});
    const std::string strLine = record.strLineCode.empty() ? record.strLine : record.strLineCode;
    const std::string strEnd =
        "," + recordStart({record.strCompanyNumber, strLine, strType,
                           triangle.bIncremental ? "incremental" : "cumulative", formatNumber(triangle.dMultiplier)});
    std::size_t nCell = 0;
    for (int i = 0; i < triangle.originCount(); ++i) {
        const int nYear = triangle.nFirstYear + i;
        for (int j = 0; j < triangle.rowLength(i); ++j, ++nCell) {
            str += strStart;
            appendInteger(str, nYear);
            str += ',';
            appendInteger(str, j + 1);
            str += ',';
            appendInteger(str, nYear + j);
            str += ',';
            appendNumber(str, triangle.vecValues[nCell]);
            str += triangle.vecFlags[nCell] ? ",1" : ",0";
            str += strEnd;
            str += triangle.isFilled(nCell) ? "1\r\n" : "0\r\n";
        }
    }
}

//! Appends the rows of variables.csv of \p group to \p str.
void appendVariableRows(std::string& str, const docstore::GroupView& group) {
    for (std::size_t k = 0; k < group.vecVariables.size(); ++k) {
        const docstore::VariableView& variable = group.vecVariables[k];
        ambest::BandedValue banded;
        const bool bBanded = ambest::splitBandedValue(variable.strText, banded);
        appendCsvRow(str, {group.strName, std::to_string(k + 1), variable.strName, variable.strText,
                           bBanded ? banded.strBand : std::string(), bBanded ? banded.strNumber : std::string()});
    }
}

//! Appends the rows of premiums.csv or exposures.csv of \p vecList to \p str.
void appendValueRows(std::string& str, const docstore::GroupView& group, const std::vector<docstore::ValuesView>& vecList) {
    for (const docstore::ValuesView& values : vecList) {
        if (!values.isNamedMember())
            continue;
        const std::string strStart = recordStart({group.strName, values.strName});
        for (std::size_t k = 0; k < values.vecValues.size(); ++k) {
            str += strStart;
            appendInteger(str, group.nFirstYear + static_cast<int>(k));
            str += ',';
            appendNumber(str, values.vecValues[k]);
            str += "\r\n";
        }
    }
}

//! The name of entry \p nIndex of \p vecList; empty for none (-1).
template <class View>
std::string_view nameAt(const std::vector<View>& vecList, int nIndex) {
    return nIndex < 0 ? std::string_view() : std::string_view(vecList[static_cast<std::size_t>(nIndex)].strName);
}

//! Appends the rows of modelling_sets.csv of \p group to \p str.
void appendSetRows(std::string& str, const docstore::GroupView& group) {
    for (const docstore::SetView& set : group.vecSets)
        if (set.isNamedMember())
            appendCsvRow(str, {group.strName, set.strName, nameAt(group.vecTriangles, set.nTriangle),
                               nameAt(group.vecTriangles, set.nLinkedTriangle), nameAt(group.vecExposures, set.nExposure),
                               nameAt(group.vecPremiums, set.nPremiums)});
}

//! The files of a CSV export, in the order of its texts.
constexpr std::size_t kCsvTexts = 8;

class CsvFormatter final : public ExportFormatter {
public:
    using ExportFormatter::ExportFormatter;

private:
    void formatGroup(const GroupRecord& record, std::vector<std::string>& vecTexts) override {
        for (const docstore::TriangleView& triangle : m_view.vecTriangles)
            if (triangle.isNamedMember())
                appendCellRows(vecTexts[0], m_view, record, typeName(m_shared.mapTypes, triangle.nType), triangle);
        appendVariableRows(vecTexts[1], m_view);
        appendValueRows(vecTexts[2], m_view, m_view.vecPremiums);
        appendValueRows(vecTexts[3], m_view, m_view.vecExposures);
        appendSetRows(vecTexts[4], m_view);
        appendDevelopmentCsv(m_view, m_industry, &vecTexts[5]);
    }
};

// --- JSON

//! A JSON number; null for NaN and infinities, which JSON cannot hold.
void appendJsonNumber(std::string& str, double d) {
    if (std::isfinite(d))
        appendNumber(str, d);
    else
        str += "null";
}

//! A JSON string of a name; null for none (empty).
std::string jsonName(std::string_view strName) { return strName.empty() ? std::string("null") : jsonString(strName); }

//! Appends the JSON object of \p triangle (a member of \p group) to \p str.
void appendTriangleJson(std::string& str, const docstore::GroupView& group, const docstore::TriangleView& triangle,
                        const std::map<int, std::string>& mapTypes, IndustrySides& industry) {
    const auto itType = mapTypes.find(triangle.nType);
    str += "        {\"name\": " + jsonString(triangle.strName) + ", \"type_id\": " + std::to_string(triangle.nType) +
           ", \"type\": " + (itType == mapTypes.end() ? "null" : jsonString(itType->second)) +
           ", \"incremental\": " + (triangle.bIncremental ? "true" : "false") + ", \"multiplier\": ";
    appendJsonNumber(str, triangle.dMultiplier);
    str += ",\n         \"rows\": [";
    // A cell that no row filled has the value null.
    std::size_t nCell = 0;
    for (int i = 0; i < triangle.originCount(); ++i) {
        str += i ? ",\n" : "\n";
        str += "           {\"accident_year\": " + std::to_string(triangle.nFirstYear + i) +
               ", \"first_development\": 1, \"values\": [";
        const std::size_t nFirst = nCell;
        for (int j = 0; j < triangle.rowLength(i); ++j, ++nCell) {
            if (j)
                str += ", ";
            if (triangle.isFilled(nCell))
                appendJsonNumber(str, triangle.vecValues[nCell]);
            else
                str += "null";
        }
        str += "], \"flags\": [";
        for (std::size_t k = nFirst; k < nCell; ++k)
            str += k == nFirst ? (triangle.vecFlags[k] ? "true" : "false") : (triangle.vecFlags[k] ? ", true" : ", false");
        str += "]}";
    }
    str += "]" + developmentJson(group, triangle, industry) + "}";
}

//! Appends the JSON objects of the premiums (with their multiplier) or exposures \p vecList to \p str.
void appendValuesJson(std::string& str, const std::vector<docstore::ValuesView>& vecList, bool bMultiplier) {
    bool bFirst = true;
    for (const docstore::ValuesView& values : vecList) {
        if (!values.isNamedMember())
            continue;
        str += bFirst ? "\n" : ",\n";
        bFirst = false;
        str += "        {\"name\": " + jsonString(values.strName);
        if (bMultiplier) {
            str += ", \"multiplier\": ";
            appendJsonNumber(str, values.dMultiplier);
        }
        str += ", \"values\": [";
        for (std::size_t k = 0; k < values.vecValues.size(); ++k) {
            if (k)
                str += ", ";
            appendJsonNumber(str, values.vecValues[k]);
        }
        str += "]}";
    }
}

class JsonFormatter final : public ExportFormatter {
public:
    using ExportFormatter::ExportFormatter;

private:
    //! The group's object, after ",\n" (the writer drops the comma before the first group).
    void formatGroup(const GroupRecord&, std::vector<std::string>& vecTexts) override {
        const docstore::GroupView& group = m_view;
        std::string& str = vecTexts[0];
        str += ",\n    {\n      \"id\": " + std::to_string(group.nID) + ",\n      \"name\": " + jsonString(group.strName) +
               ",\n      \"first_year\": " + std::to_string(group.nFirstYear) +
               ",\n      \"accident_years\": " + std::to_string(group.nLastOrigin + 1) +
               ",\n      \"development_years\": " + std::to_string(group.nLastDevelopment + 1) +
               ",\n      \"currency_id\": " + std::to_string(group.nCurrencyID) + ",\n      \"variables\": [";
        for (std::size_t k = 0; k < group.vecVariables.size(); ++k)
            str += std::string(k ? ",\n" : "\n") + "        {\"position\": " + std::to_string(k + 1) +
                   ", \"name\": " + jsonString(group.vecVariables[k].strName) +
                   ", \"value\": " + jsonString(group.vecVariables[k].strText) + "}";
        str += "\n      ],\n      \"triangles\": [";
        bool bFirst = true;
        for (const docstore::TriangleView& triangle : group.vecTriangles)
            if (triangle.isNamedMember()) {
                str += bFirst ? "\n" : ",\n";
                bFirst = false;
                appendTriangleJson(str, group, triangle, m_shared.mapTypes, m_industry);
            }
        str += "\n      ],\n      \"premiums\": [";
        appendValuesJson(str, group.vecPremiums, true);
        str += "\n      ],\n      \"exposures\": [";
        appendValuesJson(str, group.vecExposures, false);
        str += "\n      ],\n      \"modelling_sets\": [";
        bFirst = true;
        for (const docstore::SetView& set : group.vecSets)
            if (set.isNamedMember()) {
                str += std::string(bFirst ? "\n" : ",\n") + "        {\"name\": " + jsonString(set.strName) +
                       ", \"triangle\": " + jsonName(nameAt(group.vecTriangles, set.nTriangle)) +
                       ", \"linked_triangle\": " + jsonName(nameAt(group.vecTriangles, set.nLinkedTriangle)) +
                       ", \"exposure\": " + jsonName(nameAt(group.vecExposures, set.nExposure)) +
                       ", \"premiums\": " + jsonName(nameAt(group.vecPremiums, set.nPremiums)) + "}";
                bFirst = false;
            }
        str += "\n      ]\n    }";
    }
};

//! The JSON document's start: its format, source and triangle types, up to its list of groups.
std::string jsonHead(docstore::DocumentStore& store) {
    std::string str = "{\n  \"format\": \"tgimport document\",\n  \"format_version\": " +
                      std::to_string(kJsonFormatVersion) + ",\n  \"source\": " + jsonString(utf8(store.documentSource())) +
                      ",\n  \"triangle_types\": [";
    bool bFirst = true;
    for (const standin::TriangleTypeInfo& type : store.loadTriangleTypes()) {
        str += std::string(bFirst ? "\n" : ",\n") + "    {\"id\": " + std::to_string(type.nID) +
               ", \"name\": " + jsonString(utf8(type.strName)) + ", \"amount\": " + (type.bAmount ? "true" : "false") +
               ", \"custom\": " + (type.bCustom ? "true" : "false") + "}";
        bFirst = false;
    }
    return str + "\n  ],\n  \"groups\": [";
}

} // namespace

ExportCounts exportCsv(docstore::DocumentStore& store, const std::string& strDir,
                       const std::vector<GroupRecord>& vecGroups) {
    const boost::filesystem::path dir(strDir);
    std::vector<std::unique_ptr<OutFile>> vecFiles;
    for (const char* szFile : kCsvFiles)
        vecFiles.push_back(std::make_unique<OutFile>(dir / szFile));
    for (const char* szFile : kDevelopmentCsvFiles)
        vecFiles.push_back(std::make_unique<OutFile>(dir / szFile));
    // New columns go after the existing ones, so that readers of the older files keep working.
    const char* const szHeaders[kCsvTexts] = {
        "group,triangle,accident_year,development,evaluation_year,value,flag,company_number,line_of_business,type,"
        "form,multiplier,filled\r\n",
        "group,position,name,value,band,number\r\n",
        "group,name,accident_year,value\r\n",
        "group,name,accident_year,value\r\n",
        "group,name,triangle,linked_triangle,exposure,premiums\r\n",
        kDevelopmentCsvHeaders[0],
        kDevelopmentCsvHeaders[1],
        kDevelopmentCsvHeaders[2]};
    for (std::size_t k = 0; k < kCsvTexts; ++k)
        vecFiles[k]->write(szHeaders[k]);

    ExportShared shared(store, vecGroups);
    formatGroupsInOrder(
        store, vecGroups.size(), kCsvTexts,
        [&](docstore::DocumentStore& own) { return std::make_unique<CsvFormatter>(own, shared); },
        [&](const std::vector<std::string>& vecTexts) {
            for (std::size_t k = 0; k < kCsvTexts; ++k)
                vecFiles[k]->write(vecTexts[k]);
        });
    for (const std::unique_ptr<OutFile>& pFile : vecFiles)
        pFile->close();
    return shared.counts();
}

ExportCounts exportJson(docstore::DocumentStore& store, const std::string& strDir,
                        const std::vector<GroupRecord>& vecGroups) {
    OutFile out(boost::filesystem::path(strDir) / kJsonFile);
    out.write(jsonHead(store));
    ExportShared shared(store, vecGroups);
    bool bFirstGroup = true;
    formatGroupsInOrder(
        store, vecGroups.size(), 1,
        [&](docstore::DocumentStore& own) { return std::make_unique<JsonFormatter>(own, shared); },
        [&](const std::vector<std::string>& vecTexts) {
            // Each group's object comes after a comma; the first's without it.
            const std::string_view str = vecTexts[0];
            out.write(bFirstGroup && !str.empty() ? str.substr(1) : str);
            bFirstGroup = bFirstGroup && str.empty();
        });
    out.write("\n  ]\n}\n");
    out.close();
    return shared.counts();
}

} // namespace tgimport
