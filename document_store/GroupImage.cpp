// Copying a saved group and a variable list at hand-over.
#include "document_store/GroupImage.h"

#include "host/ZkStringUtil.h"

#include <algorithm>
#include <stdexcept>

namespace docstore {

namespace {

std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }

//! The stand-in's own object behind a handle's interface; null for an object of another host.
template <class Handle>
const standin::ModelObject* modelObject(const Handle& p) {
    return !p ? nullptr : dynamic_cast<const standin::ModelObject*>(p->GetDataObject());
}

//! The member number of \p pObject in \p group, or 0 when it is not a named member of it.
unsigned memberNumber(const standin::ModelObject* pObject, const standin::Group& group) {
    if (!pObject || pObject->GetGroup() != &group || pObject->GetName().empty())
        return 0;
    return pObject->GetMemberID().nMemberID;
}

//! True when the rows of \p data are exactly the fresh shape of its dimension set,
//! the only shape a document can give back.
bool hasFreshShape(const zkdata::DoubleTriangle& data) {
    const zkfoundation::DimensionSetSmPtr& pDims = data.GetDimensions();
    if (!pDims)
        return data.GetOriginCount() == 0;
    if (data.GetOriginCount() != pDims->GetLastOrigin() + 1)
        return false;
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const auto& row = data.Row(i);
        const int nLow = std::max(0, pDims->GetFirstCalendar() - i);
        const int nHigh = pDims->GetLastDevelopmentOf(i);
        const long nCount = nHigh >= nLow ? nHigh - nLow + 1 : 0;
        if (static_cast<long>(row.size()) != nCount || (nCount && static_cast<int>(row.lowerBound()) != nLow))
            return false;
    }
    return true;
}

//! Whether \p vecBits marks every one of \p nCells cells filled.
bool everyCellFilled(const std::vector<unsigned char>& vecBits, std::size_t nCells) {
    if (vecBits.size() != (nCells + 7) / 8)
        return false;
    for (std::size_t k = 0; k < nCells / 8; ++k)
        if (vecBits[k] != 0xFF)
            return false;
    const unsigned nMask = (1u << (nCells % 8)) - 1;
    return nCells % 8 == 0 || (vecBits.back() & nMask) == nMask;
}

//! The copy of one group. Objects that modelling sets refer to outside the
//! group's named members become rows without a member number; an object
//! referred to twice is one row.
class Capture {
public:
    Capture(const standin::Group& group, GroupImage& image) : m_group(group), m_image(image) {}

    long triangle(const zkdata::DataTriangleSmPtr& pTriangle) {
        if (const long nKnown = known(pTriangle.get()); nKnown >= 0)
            return nKnown;
        const standin::ModelObject* pObject = modelObject(pTriangle);
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        if (!hasFreshShape(data))
            throw std::runtime_error("the triangle " + utf8(pObject ? pObject->GetName() : std::wstring()) +
                                     " of the group " + utf8(m_group.GetName()) +
                                     " has rows its dimension set does not describe");
        GroupImage::Triangle row;
        member(row, pObject);
        row.nType = pTriangle->GetTriangleType();
        row.bIncremental = pTriangle->IsIncremental();
        row.dMultiplier = pTriangle->GetMultiplier();
        row.bOption = pTriangle->GetOption();
        if (const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions(); !!pOwn) {
            row.bShaped = true;
            row.nFirstYear = pOwn->GetFirstYear();
            row.nSamplingPeriod = pOwn->GetSamplingPeriod();
            row.nLastOrigin = pOwn->GetLastOrigin();
            row.nLastDevelopment = pOwn->GetLastDevelopment();
            row.nLastCalendar = pOwn->GetLastCalendar();
        }
        // The rows lie one after the other in the triangle's one block of cells.
        std::vector<zksysbase::DoubleCell>& vecCells = m_image.vecCells;
        row.nCellAt = vecCells.size();
        const int nRows = data.GetOriginCount();
        if (nRows > 0) {
            const zksysbase::DoubleCell* pFirst = data.Row(0).begin();
            vecCells.insert(vecCells.end(), pFirst, data.Row(nRows - 1).end());
        }
        row.nCells = vecCells.size() - row.nCellAt;
        filled(row, pObject);
        return add(m_image.vecTriangles, row, pTriangle.get());
    }

    long premiums(const zkdata::PremiumsObjectSmPtr& pPremiums) {
        if (const long nKnown = known(pPremiums.get()); nKnown >= 0)
            return nKnown;
        GroupImage::Values row;
        member(row, modelObject(pPremiums));
        row.dMultiplier = pPremiums->GetMultiplier();
        values(row, pPremiums->GetValues(0));
        return add(m_image.vecPremiums, row, pPremiums.get());
    }

    long exposure(const zkdata::ExposureObjectSmPtr& pExposure) {
        if (const long nKnown = known(pExposure.get()); nKnown >= 0)
            return nKnown;
        GroupImage::Values row;
        member(row, modelObject(pExposure));
        values(row, pExposure->GetValues(0));
        return add(m_image.vecExposures, row, pExposure.get());
    }

    void modellingSet(const zkdata::ModellingSetSmPtr& pSet) {
        const zkdata::DataTriangleSmPtr pTriangle = pSet->GetTriangle();
        const zkdata::DataTriangleSmPtr pLinked = pSet->GetLinkedTriangle();
        const zkdata::ExposureObjectSmPtr pExposure = pSet->GetExposure();
        const zkdata::PremiumsObjectSmPtr pPremiums = pSet->GetPremiums();
        // The rows referred to go in before the set's own, in this order.
        GroupImage::Set set;
        set.nTriangle = !pTriangle ? -1 : triangle(pTriangle);
        set.nLinked = !pLinked ? -1 : triangle(pLinked);
        set.nExposure = !pExposure ? -1 : exposure(pExposure);
        set.nPremiums = !pPremiums ? -1 : premiums(pPremiums);
        member(set, modelObject(pSet));
        m_image.vecSets.push_back(set);
    }

private:
    //! The row of \p p in its table, or -1 when it has none yet.
    long known(const void* p) const {
        for (const auto& entry : m_vecKnown)
            if (entry.first == p)
                return entry.second;
        return -1;
    }

    template <class Row>
    long add(std::vector<Row>& vecRows, const Row& row, const void* p) {
        const long nRow = static_cast<long>(vecRows.size());
        vecRows.push_back(row);
        m_vecKnown.emplace_back(p, nRow);
        return nRow;
    }

    void member(GroupImage::Member& row, const standin::ModelObject* pObject) {
        row.nMember = memberNumber(pObject, m_group);
        if (pObject)
            row.name = m_image.texts.add(pObject->GetName());
    }

    //! The triangle's record of filled cells: none when every cell is filled.
    void filled(GroupImage::Triangle& row, const standin::ModelObject* pObject) {
        const auto* pOwn = dynamic_cast<const standin::DataTriangle*>(pObject);
        if (!pOwn)
            return;
        const std::vector<unsigned char>& vecBits = pOwn->GetFilled().Bits();
        if (vecBits.empty() || everyCellFilled(vecBits, row.nCells))
            return;
        if (vecBits.size() != (row.nCells + 7) / 8)
            throw std::runtime_error("the record of filled cells of the triangle " + utf8(pObject->GetName()) +
                                     " of the group " + utf8(m_group.GetName()) + " holds " +
                                     std::to_string(vecBits.size()) + " bytes for " + std::to_string(row.nCells) +
                                     " cells");
        row.nFilledAt = m_image.vecFilled.size();
        row.nFilled = vecBits.size();
        m_image.vecFilled.insert(m_image.vecFilled.end(), vecBits.begin(), vecBits.end());
    }

    void values(GroupImage::Values& row, const std::vector<double>& vecValues) {
        row.nAt = m_image.vecValues.size();
        row.nCount = vecValues.size();
        m_image.vecValues.insert(m_image.vecValues.end(), vecValues.begin(), vecValues.end());
    }

    const standin::Group& m_group;
    GroupImage& m_image;
    std::vector<std::pair<const void*, long>> m_vecKnown; //!< objects with a row, and the row
};

} // namespace

void GroupImage::clear() {
    vecTriangles.clear();
    vecPremiums.clear();
    vecExposures.clear();
    vecSets.clear();
    texts.clear();
    vecCells.clear();
    vecValues.clear();
    vecFilled.clear();
}

void captureGroup(const standin::Group& group, GroupImage& image) {
    const unsigned nID = group.GetID();
    const zkfoundation::DimensionSetSmPtr& pDims = group.GetDimensions();
    if (nID == 0 || !pDims)
        throw std::runtime_error("the group " + utf8(group.GetName()) + " has no id or no dimensions");
    image.clear();
    image.nID = nID;
    image.name = image.texts.add(group.GetName());
    image.nCurrencyID = group.GetCurrencyID();
    image.nFirstYear = pDims->GetFirstYear();
    image.nSamplingPeriod = pDims->GetSamplingPeriod();
    image.nLastOrigin = pDims->GetLastOrigin();
    image.nLastDevelopment = pDims->GetLastDevelopment();
    image.nLastCalendar = pDims->GetLastCalendar();

    // The members, table by table; then the modelling sets and what they refer to.
    Capture capture(group, image);
    for (const zkdata::DataTriangleSmPtr& pTriangle : group.Triangles())
        capture.triangle(pTriangle);
    for (const zkdata::PremiumsObjectSmPtr& pPremiums : group.PremiumsList())
        capture.premiums(pPremiums);
    for (const zkdata::ExposureObjectSmPtr& pExposure : group.Exposures())
        capture.exposure(pExposure);
    for (const zkdata::ModellingSetSmPtr& pSet : group.ModellingSets())
        capture.modellingSet(pSet);
}

void VariablesImage::add(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    vecLists.push_back(List{nGroupID, vecVariables.size(), vecVars.size()});
    for (const zkfoundation::TGVariable& var : vecVars) {
        Variable variable;
        variable.name = texts.add(var.GetName());
        variable.bValues = !var.GetValues().empty();
        // The values joined by backslashes, as TGVariable::GetText gives them.
        variable.text.nAt = static_cast<std::uint32_t>(texts.strChars.size());
        for (std::size_t v = 0; v < var.GetValues().size(); ++v) {
            if (v)
                texts.strChars += L'\\';
            texts.strChars += var.GetValues()[v];
        }
        variable.text.nSize = static_cast<std::uint32_t>(texts.strChars.size() - variable.text.nAt);
        vecVariables.push_back(variable);
    }
}

void VariablesImage::clear() {
    vecLists.clear();
    vecVariables.clear();
    texts.clear();
}

} // namespace docstore
