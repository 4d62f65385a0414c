// Copying a saved group and a variable list at hand-over.
#include "document_store/GroupImage.h"

#include "host/ZkStringUtil.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace docstore {

namespace {

std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }

//! The stand-in's own object behind a handle's interface; null for an object of another host.
template <class Handle>
const standin::ModelObject* modelObject(const Handle& p) {
    return !p ? nullptr : dynamic_cast<const standin::ModelObject*>(p->GetDataObject());
}

//! True when the rows of \p data are exactly the fresh shape of its dimension set \p pDims,
//! the only shape a document can give back.
bool hasFreshShape(const zkdata::DoubleTriangle& data, const zkfoundation::DimensionSetProt* pDims) {
    if (pDims == nullptr)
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

//! The rows already taken, by the object's address: an open-addressing
//! table (a group's modelling sets refer to its few dozen triangles, premiums
//! and exposures a few times each). Its slots are the thread's, kept from
//! copy to copy.
class KnownRows {
public:
    KnownRows() : m_vecSlots(threadSlots()) {
        if (m_vecSlots.empty())
            m_vecSlots.resize(kFirstSlots);
        else
            std::fill(m_vecSlots.begin(), m_vecSlots.end(), std::pair<const void*, long>(nullptr, -1));
    }

    //! The row of \p p, or -1 when it has none yet.
    long find(const void* p) const {
        for (std::size_t k = slot(p);; k = (k + 1) & (m_vecSlots.size() - 1)) {
            if (m_vecSlots[k].first == p)
                return m_vecSlots[k].second;
            if (m_vecSlots[k].first == nullptr)
                return -1;
        }
    }
    void add(const void* p, long nRow) {
        if (2 * (m_nCount + 1) > m_vecSlots.size())
            grow();
        place(p, nRow);
        ++m_nCount;
    }

private:
    static constexpr std::size_t kFirstSlots = 128;

    static std::vector<std::pair<const void*, long>>& threadSlots() {
        thread_local std::vector<std::pair<const void*, long>> t_vecSlots;
        return t_vecSlots;
    }

    std::size_t slot(const void* p) const {
        const std::uint64_t n = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(n >> 32) & (m_vecSlots.size() - 1);
    }
    void place(const void* p, long nRow) {
        std::size_t k = slot(p);
        while (m_vecSlots[k].first != nullptr)
            k = (k + 1) & (m_vecSlots.size() - 1);
        m_vecSlots[k] = {p, nRow};
    }
    void grow() {
        std::vector<std::pair<const void*, long>> vecOld(m_vecSlots.size() * 2);
        vecOld.swap(m_vecSlots);
        for (const auto& entry : vecOld)
            if (entry.first != nullptr)
                place(entry.first, entry.second);
    }

    std::vector<std::pair<const void*, long>>& m_vecSlots;
    std::size_t m_nCount = 0;
};

//! The copy of one group. Its named members are read as the stand-in's own
//! objects (no handles, no copies of names or values); objects that
//! modelling sets refer to outside them become rows without a member number,
//! read through the host's interfaces; an object referred to twice is one row.
class Capture final : public standin::GroupVisitor {
public:
    Capture(const standin::Group& group, GroupImage& image) : m_group(group), m_image(image) {}

    // --- the named members
    void VisitTriangle(const standin::DataTriangle& triangle) override { ownTriangle(triangle); }
    void VisitPremiums(const standin::PremiumsObject& premiums) override {
        GroupImage::Values row;
        member(row, &premiums);
        row.dMultiplier = premiums.GetMultiplier();
        values(row, premiums.Values().data(), premiums.Values().size());
        add(m_image.vecPremiums, row, static_cast<const zkdata::PremiumsObjectProt*>(&premiums));
    }
    void VisitExposure(const standin::ExposureObject& exposure) override {
        GroupImage::Values row;
        member(row, &exposure);
        values(row, exposure.Values().data(), exposure.Values().size());
        add(m_image.vecExposures, row, static_cast<const zkdata::ExposureObjectProt*>(&exposure));
    }
    void VisitModellingSet(const standin::ModellingSet& set) override {
        // The rows referred to go in before the set's own, in this order.
        GroupImage::Set row;
        row.nTriangle = triangle(set.TriangleHandle());
        row.nLinked = triangle(set.LinkedHandle());
        row.nExposure = exposure(set.ExposureHandle());
        row.nPremiums = premiums(set.PremiumsHandle());
        member(row, &set);
        m_image.vecSets.push_back(row);
    }

private:
    // --- objects referred to by a modelling set; -1 for none
    long triangle(const zkdata::DataTriangleSmPtr& pTriangle) {
        if (!pTriangle)
            return -1;
        if (const long nKnown = m_known.find(pTriangle.get()); nKnown >= 0)
            return nKnown;
        if (const auto* pOwn = dynamic_cast<const standin::DataTriangle*>(pTriangle.get()))
            return ownTriangle(*pOwn);
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        GroupImage::Triangle row;
        member(row, modelObject(pTriangle));
        row.nType = pTriangle->GetTriangleType();
        row.bIncremental = pTriangle->IsIncremental();
        row.dMultiplier = pTriangle->GetMultiplier();
        row.bOption = pTriangle->GetOption();
        cells(row, data, data.GetDimensions().get());
        return add(m_image.vecTriangles, row, pTriangle.get());
    }
    long premiums(const zkdata::PremiumsObjectSmPtr& pPremiums) {
        if (!pPremiums)
            return -1;
        if (const long nKnown = m_known.find(pPremiums.get()); nKnown >= 0)
            return nKnown;
        GroupImage::Values row;
        member(row, modelObject(pPremiums));
        row.dMultiplier = pPremiums->GetMultiplier();
        const std::vector<double> vecValues = pPremiums->GetValues(0);
        values(row, vecValues.data(), vecValues.size());
        return add(m_image.vecPremiums, row, pPremiums.get());
    }
    long exposure(const zkdata::ExposureObjectSmPtr& pExposure) {
        if (!pExposure)
            return -1;
        if (const long nKnown = m_known.find(pExposure.get()); nKnown >= 0)
            return nKnown;
        GroupImage::Values row;
        member(row, modelObject(pExposure));
        const std::vector<double> vecValues = pExposure->GetValues(0);
        values(row, vecValues.data(), vecValues.size());
        return add(m_image.vecExposures, row, pExposure.get());
    }

    long ownTriangle(const standin::DataTriangle& triangle) {
        const zkdata::DataTriangleProt* pKey = &triangle;
        if (const long nKnown = m_known.find(pKey); nKnown >= 0)
            return nKnown;
        GroupImage::Triangle row;
        member(row, &triangle);
        row.nType = triangle.GetTriangleType();
        row.bIncremental = triangle.IsIncremental();
        row.dMultiplier = triangle.GetMultiplier();
        row.bOption = triangle.GetOption();
        cells(row, triangle.GetData(), triangle.PeekDimensions());
        filled(row, triangle);
        return add(m_image.vecTriangles, row, pKey);
    }

    //! The dimension set \p pOwn of \p data, and its cells.
    void cells(GroupImage::Triangle& row, const zkdata::DoubleTriangle& data, const zkfoundation::DimensionSetProt* pOwn) {
        if (!hasFreshShape(data, pOwn))
            throw std::runtime_error("the triangle " + utf8(std::wstring(m_image.texts.view(row.name))) +
                                     " of the group " + utf8(std::wstring(m_group.Name())) +
                                     " has rows its dimension set does not describe");
        if (pOwn != nullptr) {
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
    }

    template <class Row>
    long add(std::vector<Row>& vecRows, const Row& row, const void* p) {
        const long nRow = static_cast<long>(vecRows.size());
        vecRows.push_back(row);
        m_known.add(p, nRow);
        return nRow;
    }

    void member(GroupImage::Member& row, const standin::ModelObject* pObject) {
        if (!pObject)
            return;
        const std::wstring_view strName = pObject->Name();
        row.nMember = pObject->GetGroup() == &m_group && !strName.empty() ? pObject->GetMemberID().nMemberID : 0;
        row.name = m_image.texts.add(strName);
    }

    //! The triangle's record of filled cells: none when every cell is filled.
    void filled(GroupImage::Triangle& row, const standin::DataTriangle& triangle) {
        const std::vector<unsigned char>& vecBits = triangle.GetFilled().Bits();
        if (vecBits.empty() || everyCellFilled(vecBits, row.nCells))
            return;
        if (vecBits.size() != (row.nCells + 7) / 8)
            throw std::runtime_error("the record of filled cells of the triangle " + utf8(std::wstring(triangle.Name())) +
                                     " of the group " + utf8(std::wstring(m_group.Name())) + " holds " +
                                     std::to_string(vecBits.size()) + " bytes for " + std::to_string(row.nCells) +
                                     " cells");
        row.nFilledAt = m_image.vecFilled.size();
        row.nFilled = vecBits.size();
        m_image.vecFilled.insert(m_image.vecFilled.end(), vecBits.begin(), vecBits.end());
    }

    void values(GroupImage::Values& row, const double* pValues, std::size_t nCount) {
        row.nAt = m_image.vecValues.size();
        row.nCount = nCount;
        m_image.vecValues.insert(m_image.vecValues.end(), pValues, pValues + nCount);
    }

    const standin::Group& m_group;
    GroupImage& m_image;
    KnownRows m_known;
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
        throw std::runtime_error("the group " + utf8(std::wstring(group.Name())) + " has no id or no dimensions");
    image.clear();
    image.nID = nID;
    image.name = image.texts.add(group.Name());
    image.nCurrencyID = group.GetCurrencyID();
    image.nFirstYear = pDims->GetFirstYear();
    image.nSamplingPeriod = pDims->GetSamplingPeriod();
    image.nLastOrigin = pDims->GetLastOrigin();
    image.nLastDevelopment = pDims->GetLastDevelopment();
    image.nLastCalendar = pDims->GetLastCalendar();

    // The members, table by table; then the modelling sets and what they refer to.
    Capture capture(group, image);
    group.VisitNamed(capture);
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
