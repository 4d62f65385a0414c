// The development figures of a group's cumulative loss triangles, as the
// ratios of `show`, the export and the report use them.
#pragma once

#include "development/DevelopmentFigures.h"
#include "document_store/DocumentStore.h"
#include "document_store/GroupView.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tgimport {

//! The cumulative loss triangles that get development figures, in the order
//! shown: paid, incurred, and their gross twins.
const std::vector<std::string>& lossTriangleNames();

//! One triangle's figures with what places them in time.
struct TriangleFigures {
    std::string strName;    //!< the triangle's name (UTF-8)
    int nFirstYear = 0;     //!< accident year of row 0
    int nDevelopments = 0;  //!< developments of the triangle's shape
    development::Rows vecRows;
    development::DevelopmentFigures figures;
};

//! The member triangle named \p strName (UTF-8) of \p group; null when it has none.
const docstore::TriangleView* memberTriangle(const docstore::GroupView& group, const std::string& strName);
//! The member premiums named \p strName (UTF-8) of \p group; null when it has none.
const docstore::ValuesView* memberPremiums(const docstore::GroupView& group, const std::string& strName);
//! The cells of \p triangle inside its shape, row by row from development 1;
//! a cell that no row filled is NaN.
development::Rows developmentRows(const docstore::TriangleView& triangle);
//! The figures of the triangle \p triangle of a group read as a view.
TriangleFigures triangleFigures(const docstore::TriangleView& triangle);
//! The figures of every cumulative loss triangle that \p group has, in the
//! order of lossTriangleNames.
std::vector<TriangleFigures> lossTriangleFigures(const docstore::GroupView& group);
//! True when \p triangle is one of the cumulative loss triangles that get development figures.
bool isLossTriangle(const docstore::TriangleView& triangle);

//! The figures of \p vecFigures whose triangle is named \p strName; null when none.
const TriangleFigures* figuresNamed(const std::vector<TriangleFigures>& vecFigures, const std::string& strName);

//! The variables (UTF-8) an IndustryIndex reads of each group: a list of
//! groups read with only these (DocumentStore::groupSummaries) will do.
const std::vector<std::string>& industryIndexVariables();

//! The industry aggregate groups ("99200") of a document, by line of business and shape.
class IndustryIndex {
public:
    explicit IndustryIndex(const std::vector<docstore::GroupSummary>& vecGroups);
    //! The industry group of the line and shape of \p group; 0 when the document has none.
    unsigned find(const docstore::GroupSummary& group) const;

private:
    using Key = std::tuple<std::wstring, int, int, int>;
    static Key keyOf(const docstore::GroupSummary& group);
    std::map<Key, unsigned> m_mapIndustry;
};

//! The text of the variable \p szName of \p vecVars; empty when it has none.
std::wstring variableText(const std::vector<zkfoundation::TGVariable>& vecVars, const wchar_t* szName);

} // namespace tgimport
