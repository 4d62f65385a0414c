// Reading a line's groups for the screen and the look back.
#include "tgimport/LineData.h"

#include "development/Mack.h"
#include "host/ZkStringUtil.h"
#include "reference/Vocabulary.h"
#include "tgimport/Development.h"
#include "tgimport/GroupList.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tgimport {

namespace {

using zksysbase::ZkStringUtil;

LineGroup lineGroup(const GroupRecord& record) {
    LineGroup line;
    line.nID = record.nID;
    line.strGroup = record.strName;
    line.strCompanyNumber = record.strCompanyNumber;
    line.strCompanyName = record.strCompanyName;
    line.nFirstYear = record.nFirstYear;
    return line;
}

//! The triangle screened, paid, "Reserves Held" and "EP" of \p vecGroups, read
//! as plain rows in one pass over the document's rows.
//! With \p pFull the groups of other IDs are peers alone: the triangle screened and "EP".
void readMembers(docstore::DocumentStore& store, std::vector<LineGroup*>& vecGroups, const std::string& strTriangle,
                 const std::set<unsigned>* pFull = nullptr) {
    std::vector<unsigned> vecIDs, vecFullIDs;
    std::map<unsigned, LineGroup*> mapGroups;
    for (LineGroup* pGroup : vecGroups) {
        vecIDs.push_back(pGroup->nID);
        mapGroups[pGroup->nID] = pGroup;
        pGroup->data.bPeerOnly = pFull && !pFull->count(pGroup->nID);
        if (!pGroup->data.bPeerOnly)
            vecFullIDs.push_back(pGroup->nID);
    }
    std::vector<std::string> vecNames = {ambest::kReservesHeldTriangle};
    if (strTriangle != ambest::kCumulativePaid)
        vecNames.push_back(ambest::kCumulativePaid);
    std::vector<docstore::TriangleRows> vecRows = store.triangleRows(vecIDs, {strTriangle});
    if (!vecFullIDs.empty())
        for (docstore::TriangleRows& rows : store.triangleRows(vecFullIDs, vecNames))
            vecRows.push_back(std::move(rows));
    for (docstore::TriangleRows& rows : vecRows) {
        LineGroup& group = *mapGroups.at(rows.nGroupID);
        if (rows.strName == strTriangle) {
            group.bHasTriangle = !rows.bIncremental;
            if (group.bHasTriangle)
                group.data.vecRows = std::move(rows.vecRows);
        } else if (rows.strName == ambest::kCumulativePaid) {
            group.data.vecPaidRows = std::move(rows.vecRows);
        } else {
            group.data.vecHeldRows = std::move(rows.vecRows);
        }
    }
    const std::map<unsigned, std::vector<double>> mapPremiums = store.premiumValues(vecIDs, ambest::kEarnedPremiums);
    for (LineGroup* pGroup : vecGroups) {
        const auto it = mapPremiums.find(pGroup->nID);
        if (it != mapPremiums.end())
            pGroup->data.premiums.assign(it->second.begin(), it->second.end());
        // Every row is a year of the group; a year without a premium has none.
        pGroup->data.premiums.resize(pGroup->data.vecRows.size());
    }
}

} // namespace

LineData readLine(docstore::DocumentStore& store, const std::string& strLine, const std::string& strShape,
                  const std::string& strTriangle) {
    // The line's groups (an unknown code is refused there); every group only
    // to name the document's lines when it has none of this one.
    GroupFilter filter;
    filter.strLine = strLine;
    filter.strShape = strShape;
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecRecords = selectGroups(store, filter, nTotal);
    return readLine(store, vecRecords.empty() ? selectGroups(store, GroupFilter(), nTotal) : vecRecords, strLine,
                    strShape, strTriangle);
}

LineData readLine(docstore::DocumentStore& store, const std::vector<GroupRecord>& vecAll, const std::string& strLine,
                  const std::string& strShape, const std::string& strTriangle, const std::set<unsigned>* pFull) {
    std::vector<GroupRecord> vecRecords;
    for (const GroupRecord& record : vecAll)
        if (!record.strLineCode.empty() && lowerAscii(record.strLineCode) == lowerAscii(strLine) &&
            record.shape() == strShape)
            vecRecords.push_back(record);
    if (vecRecords.empty()) {
        // Name the lines (and shapes) that the document has.
        std::set<std::string> setLines;
        bool bLine = false;
        for (const GroupRecord& record : vecAll) {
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
    for (const GroupRecord& record : vecRecords) {
        if (record.strCompanyNumber == ambest::kIndustryCompany)
            data.industry = lineGroup(record);
        else
            data.vecCompanies.push_back(lineGroup(record));
    }
    std::vector<LineGroup*> vecGroups;
    for (LineGroup& group : data.vecCompanies)
        vecGroups.push_back(&group);
    if (data.industry)
        vecGroups.push_back(&*data.industry);
    readMembers(store, vecGroups, strTriangle, pFull);
    bool bAnyTriangle = false;
    for (const LineGroup* pGroup : vecGroups)
        bAnyTriangle = bAnyTriangle || pGroup->bHasTriangle;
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
    data.vecCompanies.push_back(lineGroup(*itRecord));
    for (const GroupRecord& record : vecRecords)
        if (record.strCompanyNumber == ambest::kIndustryCompany && record.nID != nID && !record.strLineCode.empty() &&
            record.strLineCode == itRecord->strLineCode && record.shape() == data.strShape)
            data.industry = lineGroup(record);
    std::vector<LineGroup*> vecGroups = {&data.vecCompanies.front()};
    if (data.industry)
        vecGroups.push_back(&*data.industry);
    readMembers(store, vecGroups, strTriangle);
    if (!data.vecCompanies.front().bHasTriangle)
        throw LineError("the group " + itRecord->strName + " has no cumulative triangle '" + strTriangle + "'");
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
