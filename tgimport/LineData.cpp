// Reading a line's groups for the screen and the look back.
#include "tgimport/LineData.h"

#include "development/Mack.h"
#include "host/ZkStringUtil.h"
#include "reference/Vocabulary.h"
#include "tgimport/Development.h"
#include "tgimport/GroupList.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tgimport {

namespace {

using zksysbase::ZkStringUtil;

//! The rows of the triangle \p szName of \p group; empty when it has none.
development::Rows rowsOf(standin::Group& group, const std::wstring& strName) {
    const zkdata::DataTriangleSmPtr pTriangle = group.GetTriangle(strName);
    return !pTriangle ? development::Rows() : developmentRows(pTriangle->GetData());
}

LineGroup lineGroup(docstore::DocumentStore& store, const GroupRecord& record, const std::string& strTriangle) {
    LineGroup line;
    line.nID = record.nID;
    line.strGroup = record.strName;
    line.strCompanyNumber = record.strCompanyNumber;
    line.strCompanyName = record.strCompanyName;
    line.nFirstYear = record.nFirstYear;
    const standin::GroupSmPtr pGroup = store.loadGroup(record.nID);
    if (!pGroup)
        return line;
    const std::wstring strName = ZkStringUtil::ConvertStringToWString(strTriangle);
    const zkdata::DataTriangleSmPtr pTriangle = pGroup->GetTriangle(strName);
    line.bHasTriangle = !!pTriangle && !pTriangle->IsIncremental();
    if (line.bHasTriangle)
        line.data.vecRows = developmentRows(pTriangle->GetData());
    if (strTriangle != "PL(C)")
        line.data.vecPaidRows = rowsOf(*pGroup, L"PL(C)");
    line.data.vecHeldRows = rowsOf(*pGroup, L"Reserves Held");
    const zkdata::PremiumsObjectSmPtr pEarned = pGroup->GetPremiums(L"EP");
    if (!!pEarned)
        for (double d : pEarned->GetValues(0))
            line.data.premiums.emplace_back(d);
    // Every row is a year of the group; a year without a premium has none.
    line.data.premiums.resize(line.data.vecRows.size());
    return line;
}

} // namespace

LineData readLine(docstore::DocumentStore& store, const std::string& strLine, const std::string& strShape,
                  const std::string& strTriangle) {
    GroupFilter filter;
    filter.strLine = strLine;
    filter.strShape = strShape;
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecRecords = selectGroups(store, filter, nTotal);
    if (vecRecords.empty()) {
        // Name the lines (and shapes) that the document has.
        std::set<std::string> setLines;
        bool bLine = false;
        for (const GroupRecord& record : selectGroups(store, GroupFilter(), nTotal)) {
            if (!record.strLineCode.empty())
                setLines.insert(record.strLineCode);
            bLine = bLine || lowerAscii(record.strLineCode) == lowerAscii(strLine);
        }
        std::string strKnown;
        for (const std::string& strCode : setLines)
            strKnown += (strKnown.empty() ? "" : ", ") + strCode;
        throw LineError("the document " + store.path() + " has no groups of the line '" + strLine + "'" +
                        (bLine ? " in the shape " + strShape : std::string()) +
                        (strKnown.empty() ? std::string() : " (its lines: " + strKnown + ")"));
    }
    LineData data;
    data.strLineCode = vecRecords.front().strLineCode;
    data.strLine = vecRecords.front().strLine;
    data.strShape = strShape;
    data.strTriangle = strTriangle;
    data.nDevelopments = vecRecords.front().nDevelopments;
    bool bAnyTriangle = false;
    for (const GroupRecord& record : vecRecords) {
        LineGroup group = lineGroup(store, record, strTriangle);
        bAnyTriangle = bAnyTriangle || group.bHasTriangle;
        if (record.strCompanyNumber == ambest::kIndustryCompany)
            data.industry = std::move(group);
        else
            data.vecCompanies.push_back(std::move(group));
    }
    if (!bAnyTriangle)
        throw LineError("no group of the line " + data.strLineCode + " (" + strShape + ") has a cumulative triangle '" +
                        strTriangle + "'; the loss triangles are " + [] {
                            std::string str;
                            for (const std::string& strName : lossTriangleNames())
                                str += (str.empty() ? "" : ", ") + strName;
                            return str;
                        }());
    return data;
}

LineData readGroupLine(docstore::DocumentStore& store, unsigned nID, const std::string& strTriangle) {
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecRecords = selectGroups(store, GroupFilter(), nTotal);
    const auto itRecord =
        std::find_if(vecRecords.begin(), vecRecords.end(), [&](const GroupRecord& record) { return record.nID == nID; });
    if (itRecord == vecRecords.end())
        throw LineError("the document " + store.path() + " has no group of ID " + std::to_string(nID));
    LineData data;
    data.strLineCode = itRecord->strLineCode;
    data.strLine = itRecord->strLine;
    data.strShape = itRecord->shape();
    data.strTriangle = strTriangle;
    data.nDevelopments = itRecord->nDevelopments;
    data.vecCompanies.push_back(lineGroup(store, *itRecord, strTriangle));
    if (!data.vecCompanies.front().bHasTriangle)
        throw LineError("the group " + itRecord->strName + " has no cumulative triangle '" + strTriangle + "'");
    for (const GroupRecord& record : vecRecords)
        if (record.strCompanyNumber == ambest::kIndustryCompany && record.nID != nID && !record.strLineCode.empty() &&
            record.strLineCode == itRecord->strLineCode && record.shape() == data.strShape)
            data.industry = lineGroup(store, record, strTriangle);
    return data;
}

std::optional<double> industryLossRatio(const LineGroup& industry, int nDevelopments) {
    if (!industry.bHasTriangle)
        return std::nullopt;
    const development::MackFit fit = development::fitMack(industry.data.vecRows, nDevelopments);
    std::vector<double> vecFactors;
    for (const development::MackDevelopment& step : fit.vecDevelopments)
        vecFactors.push_back(step.dFactor);
    return development::chainLadderLossRatio(development::chainLadderReserves(
        industry.data.vecRows, development::factorsToUltimate(vecFactors), &industry.data.premiums));
}

} // namespace tgimport
