// Development figures read from a group's triangles.
#include "tgimport/Development.h"

#include "host/ZkStringUtil.h"
#include "reference/Vocabulary.h"
#include "tgimport/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace tgimport {

const std::vector<std::string>& lossTriangleNames() {
    static const std::vector<std::string> vecNames = {ambest::kCumulativePaid, ambest::kCumulativeIncurred,
                                                      ambest::kCumulativePaidGross, ambest::kCumulativeIncurredGross};
    return vecNames;
}

const docstore::TriangleView* memberTriangle(const docstore::GroupView& group, const std::string& strName) {
    for (const docstore::TriangleView& triangle : group.vecTriangles)
        if (triangle.nMember != 0 && triangle.strName == strName)
            return &triangle;
    return nullptr;
}

const docstore::ValuesView* memberPremiums(const docstore::GroupView& group, const std::string& strName) {
    for (const docstore::ValuesView& premiums : group.vecPremiums)
        if (premiums.nMember != 0 && premiums.strName == strName)
            return &premiums;
    return nullptr;
}

development::Rows developmentRows(const docstore::TriangleView& triangle) {
    development::Rows vecRows(static_cast<std::size_t>(triangle.originCount()));
    std::size_t nCell = 0;
    for (int i = 0; i < triangle.originCount(); ++i) {
        std::vector<double>& row = vecRows[static_cast<std::size_t>(i)];
        const int nLength = triangle.rowLength(i);
        row.reserve(static_cast<std::size_t>(nLength));
        for (int j = 0; j < nLength; ++j, ++nCell)
            row.push_back(triangle.isFilled(nCell) ? triangle.vecValues[nCell] : std::nan(""));
    }
    return vecRows;
}

TriangleFigures triangleFigures(const docstore::TriangleView& triangle) {
    TriangleFigures figures;
    figures.strName = triangle.strName;
    figures.nFirstYear = triangle.nFirstYear;
    figures.nDevelopments = triangle.nLastDevelopment + 1;
    figures.vecRows = developmentRows(triangle);
    figures.figures = development::computeDevelopment(figures.vecRows, figures.nDevelopments);
    return figures;
}

std::vector<TriangleFigures> lossTriangleFigures(const docstore::GroupView& group) {
    std::vector<TriangleFigures> vecFigures;
    for (const std::string& strName : lossTriangleNames()) {
        const docstore::TriangleView* pTriangle = memberTriangle(group, strName);
        if (pTriangle && !pTriangle->bIncremental)
            vecFigures.push_back(triangleFigures(*pTriangle));
    }
    return vecFigures;
}

bool isLossTriangle(const docstore::TriangleView& triangle) {
    const std::vector<std::string>& vecNames = lossTriangleNames();
    return !triangle.bIncremental && std::find(vecNames.begin(), vecNames.end(), triangle.strName) != vecNames.end();
}

const TriangleFigures* figuresNamed(const std::vector<TriangleFigures>& vecFigures, const std::string& strName) {
    for (const TriangleFigures& figures : vecFigures)
        if (figures.strName == strName)
            return &figures;
    return nullptr;
}

std::wstring variableText(const std::vector<zkfoundation::TGVariable>& vecVars, const wchar_t* szName) {
    for (const zkfoundation::TGVariable& var : vecVars)
        if (var.GetName() == szName)
            return var.GetText();
    return std::wstring();
}

const std::vector<std::string>& industryIndexVariables() {
    static const std::vector<std::string> vecNames = {utf8(ambest::kVarLineOfBusiness), utf8(ambest::kVarCompanyNumber)};
    return vecNames;
}

IndustryIndex::Key IndustryIndex::keyOf(const docstore::GroupSummary& group) {
    return Key(variableText(group.vecVariables, ambest::kVarLineOfBusiness), group.nFirstYear, group.nOrigins,
               group.nDevelopments);
}

IndustryIndex::IndustryIndex(const std::vector<docstore::GroupSummary>& vecGroups) {
    for (const docstore::GroupSummary& group : vecGroups)
        if (zksysbase::ZkStringUtil::ConvertWStringToString(variableText(group.vecVariables, ambest::kVarCompanyNumber)) ==
            ambest::kIndustryCompany)
            m_mapIndustry.emplace(keyOf(group), group.nID);
}

unsigned IndustryIndex::find(const docstore::GroupSummary& group) const {
    const auto it = m_mapIndustry.find(keyOf(group));
    return it == m_mapIndustry.end() ? 0 : it->second;
}

} // namespace tgimport
