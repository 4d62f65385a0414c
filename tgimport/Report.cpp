// Text tables of a document.
#include "tgimport/Report.h"

#include "tgimport/TextTable.h"

#include "host/ZkStringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace tgimport {

using zksysbase::ZkStringUtil;

namespace {

// Turns a document's groups, one group or one triangle into plain text, returned as a string
// rather than printed. The list of groups is built from the store's summaries alone, while the two
// detailed reports first load the group through loadByName, which throws when it cannot, so the
// code after that call can use the group without a null check. Wide strings from the data model
// are converted to UTF-8 before they enter a table, and cell values, totals and multipliers share
// the format of displayNumber. Nothing is kept between calls.
std::string utf8(const std::wstring& str) { return ZkStringUtil::ConvertWStringToString(str); }

// Linear search that returns the first variable of that exact name, or null. The pointer refers
// into vecVars, so it is valid only while that vector lives unchanged.
const zkfoundation::TGVariable* findVariable(const std::vector<zkfoundation::TGVariable>& vecVars,
                                             const wchar_t* szName) {
    for (const zkfoundation::TGVariable& var : vecVars)
        if (var.GetName() == szName)
            return &var;
    return nullptr;
}

// A missing variable shows as "-", while one that is present with an empty text gives an empty
// cell, so the two cases can be told apart in the table.
std::string figureOf(const std::vector<zkfoundation::TGVariable>& vecVars, const wchar_t* szName) {
    const zkfoundation::TGVariable* pVar = findVariable(vecVars, szName);
    return pVar ? variableFigure(utf8(pVar->GetText())) : std::string("-");
}

// Both ends are inclusive, hence the -1: a first year of 1998 with 10 years gives "1998-2007".
std::string years(int nFirst, int nCount) { return std::to_string(nFirst) + "-" + std::to_string(nFirst + nCount - 1); }

std::string nameOf(zkdata::DataObjectProt* pObject) { return pObject ? utf8(pObject->GetName()) : std::string(); }

// A template because triangles, premiums, exposures and modelling sets come in different handle
// types. A null handle gives "-", but a member without a data object gives an empty name.
template <class Handle>
std::string memberName(const Handle& p) {
    return !p ? std::string("-") : nameOf(p->GetDataObject());
}

// Joins the values with single spaces and returns their sum through dTotal, which is reset first,
// so the caller's earlier value does not matter. The values 1.5 and 2 give "1.50 2" and a total of
// 3.5.
std::string valueRow(const std::vector<double>& vecValues, double& dTotal) {
    dTotal = 0;
    std::string strValues;
    for (double d : vecValues) {
        dTotal += d;
        strValues += (strValues.empty() ? "" : " ") + displayNumber(d);
    }
    return strValues;
}

} // namespace

LoadedGroup loadByName(docstore::DocumentStore& store, const std::string& strGroup) {
    LoadedGroup loaded;
    loaded.nID = store.findGroup(strGroup);
    // An id of 0 means that no group has this name. The load is then skipped and pGroup stays
    // null, so an unknown name and a load that yields nothing end in the same exception below.
    if (loaded.nID)
        loaded.pGroup = store.loadGroup(loaded.nID);
    if (!loaded.pGroup)
        throw NotFoundError("the document " + store.path() + " has no group '" + strGroup + "' (see 'tgimport groups')");
    return loaded;
}

zkdata::DataTriangleSmPtr findTriangle(const LoadedGroup& loaded, const std::string& strGroup,
                                       const std::string& strTriangle) {
    // Uses pGroup unchecked, so loaded must come from loadByName or hold a group. strGroup serves
    // only the text of the exception.
    const zkdata::DataTriangleSmPtr pTriangle =
        loaded.pGroup->GetTriangle(ZkStringUtil::ConvertStringToWString(strTriangle));
    if (!pTriangle)
        throw NotFoundError("the group '" + strGroup + "' has no triangle '" + strTriangle + "' (see 'tgimport show \"" +
                            strGroup + "\"')");
    return pTriangle;
}

std::string variableFigure(const std::string& strText) {
    const std::size_t nSlash = strText.rfind('\\');
    // A text that ends in a backslash gives an empty string, because substr accepts a start equal
    // to the length.
    return nSlash == std::string::npos ? strText : strText.substr(nSlash + 1);
}

// The order of the tests decides the format: 1234 prints as "1234", 1234.567 as "1234.57" and
// 0.123456 as "0.1235". Zero counts as a whole number, and whole numbers from 1e15 up fall through
// to the two-decimal form.
std::string displayNumber(double d) {
    char szBuffer[64];
    if (!std::isfinite(d))
        std::snprintf(szBuffer, sizeof szBuffer, "%g", d);
    else if (d == std::floor(d) && std::fabs(d) < 1e15)
        std::snprintf(szBuffer, sizeof szBuffer, "%.0f", d);
    else if (std::fabs(d) >= 1)
        std::snprintf(szBuffer, sizeof szBuffer, "%.2f", d);
    else
        std::snprintf(szBuffer, sizeof szBuffer, "%.4g", d);
    return szBuffer;
}

std::string groupsReport(docstore::DocumentStore& store) {
    const std::vector<docstore::GroupSummary> vecGroups = store.groupSummaries();
    const std::string strSource = utf8(store.documentSource());
    std::string strOut = "Document " + store.path() + ": " + std::to_string(vecGroups.size()) +
                         (vecGroups.size() == 1 ? " group" : " groups") +
                         (strSource.empty() ? std::string() : ", data source " + strSource) + "\n";
    // Without groups the report is the heading line alone, with no empty table below it.
    if (vecGroups.empty())
        return strOut;
    // The headings, the flags and the cells added in the loop are matched by position, so a new
    // column needs an entry in all three.
    Table table({"ID", "Group", "Line of business", "Accident years", "Dev.", "Loss ratio", "Earned premium",
                 "Reserves held", "Survival ratio", "% IBNR"},
                {true, false, false, false, true, true, true, true, true, true});
    for (const docstore::GroupSummary& group : vecGroups) {
        // The line of business is text, so it is shown whole. The key figures go through figureOf,
        // which keeps only the part after the last backslash.
        const zkfoundation::TGVariable* pLine = findVariable(group.vecVariables, L"Line of Business");
        table.add({std::to_string(group.nID), group.strName, pLine ? utf8(pLine->GetText()) : std::string("-"),
                   years(group.nFirstYear, group.nOrigins), std::to_string(group.nDevelopments),
                   figureOf(group.vecVariables, L"Loss Ratio"), figureOf(group.vecVariables, L"Total Earned Premium"),
                   figureOf(group.vecVariables, L"Reserves Held"), figureOf(group.vecVariables, L"Survival Ratio"),
                   figureOf(group.vecVariables, L"% IBNR")});
    }
    return strOut + "\n" + table.str();
}

std::string groupReport(docstore::DocumentStore& store, const std::string& strGroup) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    const standin::Group& group = *loaded.pGroup;
    const zkfoundation::DimensionSetSmPtr pDims = group.GetDimensions();
    // Type names by id, read once here so that each triangle below needs only a lookup.
    std::map<int, std::string> mapTypes;
    for (const standin::TriangleTypeInfo& type : store.loadTriangleTypes())
        mapTypes[type.nID] = utf8(type.strName);

    std::ostringstream oss;
    // The last origin and last development are indexes from 0, so 1 is added to get counts: a last
    // origin of 9 means 10 accident years.
    oss << "Group " << strGroup << " (id " << loaded.nID << ")\n"
        << "Accident years " << years(pDims->GetFirstYear(), pDims->GetLastOrigin() + 1) << " ("
        << pDims->GetLastOrigin() + 1 << "), development years 1-" << pDims->GetLastDevelopment() + 1 << ", currency "
        << group.GetCurrencyID() << "\n";

    // Each section from here on prints its heading with the count even when it is empty, and a
    // table only when there is something to list.
    const auto vecTriangles = group.Triangles();
    oss << "\nTriangles (" << vecTriangles.size() << "):\n";
    if (!vecTriangles.empty()) {
        Table table({"Name", "Type", "Form", "Multiplier", "Cells"}, {false, false, false, true, true});
        for (const zkdata::DataTriangleSmPtr& pTriangle : vecTriangles) {
            const zkdata::DoubleTriangle& data = pTriangle->GetData();
            std::size_t nCells = 0;
            // Rows can differ in length, so the cells are counted row by row instead of
            // multiplying the dimensions.
            for (int i = 0; i < data.GetOriginCount(); ++i)
                nCells += data.Row(i).size();
            // A type id that the store does not list is shown as its number.
            const auto itType = mapTypes.find(pTriangle->GetTriangleType());
            table.add({memberName(pTriangle),
                       itType != mapTypes.end() ? itType->second : std::to_string(pTriangle->GetTriangleType()),
                       pTriangle->IsIncremental() ? "incremental" : "cumulative",
                       displayNumber(pTriangle->GetMultiplier()), std::to_string(nCells)});
        }
        oss << table.str();
    }
    const auto vecPremiums = group.PremiumsList();
    oss << "\nPremiums (" << vecPremiums.size() << "):\n";
    if (!vecPremiums.empty()) {
        Table table({"Name", "Multiplier", "Total", "Values by accident year"}, {false, true, true, false});
        for (const zkdata::PremiumsObjectSmPtr& pPremiums : vecPremiums) {
            // Filled by valueRow, which must run before the row is added because the total's
            // column stands before the values.
            double dTotal = 0;
            const std::string strValues = valueRow(pPremiums->GetValues(0), dTotal);
            table.add({memberName(pPremiums), displayNumber(pPremiums->GetMultiplier()), displayNumber(dTotal),
                       strValues});
        }
        oss << table.str();
    }
    const auto vecExposures = group.Exposures();
    oss << "\nExposures (" << vecExposures.size() << "):\n";
    if (!vecExposures.empty()) {
        Table table({"Name", "Total", "Values by accident year"}, {false, true, false});
        for (const zkdata::ExposureObjectSmPtr& pExposure : vecExposures) {
            double dTotal = 0;
            const std::string strValues = valueRow(pExposure->GetValues(0), dTotal);
            table.add({memberName(pExposure), displayNumber(dTotal), strValues});
        }
        oss << table.str();
    }
    const auto vecSets = group.ModellingSets();
    oss << "\nModelling sets (" << vecSets.size() << "):\n";
    if (!vecSets.empty()) {
        Table table({"Name", "Triangle", "Linked triangle", "Exposure", "Premiums"});
        // A set may lack any of its parts; memberName then puts "-" in that column.
        for (const zkdata::ModellingSetSmPtr& pSet : vecSets)
            table.add({memberName(pSet), memberName(pSet->GetTriangle()), memberName(pSet->GetLinkedTriangle()),
                       memberName(pSet->GetExposure()), memberName(pSet->GetPremiums())});
        oss << table.str();
    }
    // Variables are read from the store by the group's id, not from the loaded group. They are
    // shown with their full text, unlike in the list of groups.
    const std::vector<zkfoundation::TGVariable> vecVars = store.loadVariables(loaded.nID);
    oss << "\nVariables (" << vecVars.size() << "):\n";
    if (!vecVars.empty()) {
        Table table({"#", "Name", "Value"}, {true, false, false});
        for (std::size_t k = 0; k < vecVars.size(); ++k)
            table.add({std::to_string(k + 1), utf8(vecVars[k].GetName()), utf8(vecVars[k].GetText())});
        oss << table.str();
    }
    return oss.str();
}

std::string triangleReport(docstore::DocumentStore& store, const std::string& strGroup,
                           const std::string& strTriangle) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    const zkdata::DataTriangleSmPtr pTriangle = findTriangle(loaded, strGroup, strTriangle);
    const zkdata::DoubleTriangle& data = pTriangle->GetData();
    const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions();
    // The triangle's own dimensions take precedence, and the group's are used only when it has
    // none. Both the year labels and the number of columns follow from this choice.
    const zkfoundation::DimensionSetSmPtr pDims = !!pOwn ? pOwn : loaded.pGroup->GetDimensions();
    // Starts as the bare id and is replaced when the store knows a name for it.
    std::string strType = std::to_string(pTriangle->GetTriangleType());
    for (const standin::TriangleTypeInfo& type : store.loadTriangleTypes())
        if (type.nID == pTriangle->GetTriangleType())
            strType = utf8(type.strName);

    std::ostringstream oss;
    oss << strGroup << " / " << strTriangle << " (" << strType << ", "
        << (pTriangle->IsIncremental() ? "incremental" : "cumulative") << ", multiplier "
        << displayNumber(pTriangle->GetMultiplier()) << ")\n\n";

    // Columns: development years 1 .. last development + 1; a cell outside
    // the triangle stays blank, a cell with its flag clear is marked '*'.
    const int nDevelopments = pDims->GetLastDevelopment() + 1;
    std::vector<std::string> vecHeader{"Accident year"};
    for (int j = 0; j < nDevelopments; ++j)
        vecHeader.push_back(std::to_string(j + 1));
    // One flag more than there are developments, for the accident year column.
    Table table(vecHeader, std::vector<bool>(static_cast<std::size_t>(nDevelopments) + 1, true));
    bool bAnyClear = false;
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const auto& row = data.Row(i);
        std::vector<std::string> vecRow{std::to_string(pDims->GetFirstYear() + i)};
        for (int j = 0; j < nDevelopments; ++j) {
            // The row's bounds are development indexes and the upper one is exclusive: with bounds
            // 0 and 3, the columns 1 to 3 are filled and the rest stay blank. The blank must still
            // be pushed, or later cells would move to the left.
            if (j < static_cast<long>(row.lowerBound()) || j >= row.upperEnd()) {
                vecRow.push_back("");
                continue;
            }
            // Indexed by development, not by the distance from the row's lower bound. The bounds
            // test above has to come first.
            const zksysbase::DoubleCell& cell = row[j];
            vecRow.push_back(displayNumber(cell.GetValue()) + (cell.GetFlag() ? "" : "*"));
            bAnyClear = bAnyClear || !cell.GetFlag();
        }
        table.add(vecRow);
    }
    oss << table.str("");
    // The footnote appears only when at least one shown cell carries the mark.
    if (bAnyClear)
        oss << "\n* cell with its flag clear (derived beyond the last reported development)\n";
    return oss.str();
}

} // namespace tgimport
