// The stand-in model's objects: what groups and members share, and the four
// kinds of member (triangles, premiums, exposures, modelling sets).
#include "standin_host/FaultPlan.h"
#include "standin_host/ModelInternal.h"
#include "standin_host/StandIn.h"

#include "host/TorvaException.h"
#include "standin_host/DimensionSet.h"

#include <memory>

namespace standin {

// ---------------------------------------------------------------------------
// ModelObject

ModelObject::~ModelObject() = default;

bool ModelObject::AttachToGroup(zkdata::ZkTriangleGroupSmPtr pGroup) {
    if (m_kind == Kind::Group || !pGroup || !m_pSelfCounter)
        return false;
    Group* pTarget = dynamic_cast<Group*>(pGroup.get());
    if (!pTarget)
        return false;
    if (pTarget == m_pGroup)
        return true;
    // Checked before leaving the old group, so that a refusal changes nothing.
    if (!pTarget->canAdopt(*this))
        return false;
    // Leaving the old group may release its last handle on this object; this
    // one keeps it alive until the new group holds it.
    const zksysbase::SmartRefCountedPtr<ModelObject> pSelf(this, m_pSelfCounter);
    if (m_pGroup)
        m_pGroup->DropMember(*this);
    return pTarget->AdoptMember(*this);
}

zkdata::DataStoreProt* ModelObject::GetStore() {
    return m_pGroup ? m_pGroup->GetStore() : nullptr;
}

bool ModelObject::SetName(const std::wstring& strName) {
    if (std::wstring_view(strName) == std::wstring_view(m_strName))
        return true;
    if (m_kind == Kind::Group) {
        Group& group = static_cast<Group&>(*this);
        if (group.m_pManager && !group.m_pManager->renameGroup(group, strName))
            return false;
        m_strName.assign(strName.data(), strName.size());
        Touch();
        return true;
    }
    if (m_pGroup)
        return m_pGroup->RenameMember(*this, strName);
    m_strName.assign(strName.data(), strName.size());
    return true;
}

zkfoundation::TrGrMemberID ModelObject::GetMemberID() const {
    if (m_kind == Kind::Group)
        return zkfoundation::TrGrMemberID(static_cast<const Group&>(*this).GetID(), 0);
    return zkfoundation::TrGrMemberID(m_pGroup ? m_pGroup->GetID() : 0, m_nMemberNumber);
}

void ModelObject::Touch() {
    if (m_kind == Kind::Group)
        static_cast<Group&>(*this).m_bSaved = false;
    else if (m_pGroup)
        m_pGroup->m_bSaved = false;
}

// ---------------------------------------------------------------------------
// FilledCells

FilledCells::FilledCells(std::size_t nCells, bool bFilled)
    : m_vecBits((nCells + 7) / 8, bFilled ? 0xFF : 0x00) {
    // The bits past the last cell stay clear, so that equal records are equal bytes.
    if (bFilled && nCells % 8)
        m_vecBits.back() = static_cast<unsigned char>((1u << (nCells % 8)) - 1);
}

FilledCells FilledCells::FromBits(std::vector<unsigned char> vecBits) {
    FilledCells filled;
    filled.m_vecBits = std::move(vecBits);
    return filled;
}

bool FilledCells::IsFilled(std::size_t nCell) const {
    return nCell / 8 >= m_vecBits.size() || (m_vecBits[nCell / 8] >> (nCell % 8) & 1) != 0;
}

void FilledCells::SetFilled(std::size_t nCell, bool bFilled) {
    ZK_ASSERT(nCell / 8 < m_vecBits.size(), "FilledCells::SetFilled");
    const unsigned char nBit = static_cast<unsigned char>(1u << (nCell % 8));
    if (bFilled)
        m_vecBits[nCell / 8] = static_cast<unsigned char>(m_vecBits[nCell / 8] | nBit);
    else
        m_vecBits[nCell / 8] = static_cast<unsigned char>(m_vecBits[nCell / 8] & ~nBit);
}

// ---------------------------------------------------------------------------
// DataTriangle

namespace {
typedef std::vector<double, zksysbase::CellAllocator<double>> Values;

Values OneValuePerOrigin(const zkfoundation::DimensionSetSmPtr& pDims, Arena* pArena) {
    Values vec{zksysbase::CellAllocator<double>(pArena)};
    if (!!pDims)
        vec.assign(static_cast<std::size_t>(pDims->GetLastOrigin() + 1), 0.0);
    return vec;
}
} // namespace

namespace {

//! Triangles freshly shaped by stand-in sets, one for each set's parameters
//! met last on this thread (an import alternates two shapes).
class PristineShapes {
public:
    //! The pristine triangle of \p dims' parameters; null for a set of another host.
    const StoredTriangle* find(const zkfoundation::DimensionSetProt& dims) {
        if (dynamic_cast<const StandinDimensionSet*>(&dims) == nullptr)
            return nullptr;
        const Key key{dims.GetLastOrigin(), dims.GetLastDevelopment(), dims.GetLastCalendar(),
                      dims.GetSamplingPeriod(), dims.GetFirstYear()};
        for (Entry& entry : m_aEntries)
            if (entry.pTriangle && entry.key == key)
                return entry.pTriangle.get();
        Entry& entry = m_aEntries[m_nNext];
        m_nNext = (m_nNext + 1) % kEntries;
        // Shaped by a set of its own, which no one else holds: the copies share it.
        entry.key = key;
        entry.pTriangle.reset();
        entry.pTriangle.reset(new StoredTriangle(zkfoundation::DimensionFactory::CreateDimensionSet(dims), nullptr));
        return entry.pTriangle.get();
    }

private:
    struct Key {
        int nLastOrigin, nLastDevelopment, nLastCalendar, nSamplingPeriod, nFirstYear;
        bool operator==(const Key& o) const {
            return nLastOrigin == o.nLastOrigin && nLastDevelopment == o.nLastDevelopment &&
                   nLastCalendar == o.nLastCalendar && nSamplingPeriod == o.nSamplingPeriod &&
                   nFirstYear == o.nFirstYear;
        }
    };
    struct Entry {
        Key key{};
        std::unique_ptr<StoredTriangle> pTriangle;
    };
    static constexpr std::size_t kEntries = 4;
    Entry m_aEntries[kEntries];
    std::size_t m_nNext = 0;
};

//! Whether a pristine triangle is being made (it is shaped the long way).
thread_local bool t_bMakingPristine = false;

} // namespace

StoredTriangle::StoredTriangle(const zkfoundation::DimensionSetSmPtr& pDims, zksysbase::CellSource* pSource) {
    m_matrix.placeCellsIn(pSource);
    if (!pDims)
        return;
    if (!t_bMakingPristine) {
        thread_local PristineShapes t_shapes;
        t_bMakingPristine = true;
        const StoredTriangle* pPristine = nullptr;
        try {
            pPristine = t_shapes.find(*pDims);
        } catch (...) {
            t_bMakingPristine = false;
            throw;
        }
        t_bMakingPristine = false;
        if (pPristine != nullptr) {
            m_matrix = pPristine->m_matrix;
            Dimensions = pPristine->Dimensions;
            return;
        }
    }
    Shape(*pDims);
    Dimensions = zkfoundation::DimensionFactory::CreateDimensionSet(*pDims);
}

DataTriangle::DataTriangle(zkfoundation::DimensionSetSmPtr pDims, Arena* pArena)
    : ModelObject(Kind::Triangle, pArena), m_data(pDims, pArena) {}

void DataTriangle::SetData(const zkdata::DoubleTriangle& data) {
    if (&data != &m_data)
        m_data = data;
    Touch();
}

void DataTriangle::SetFilled(FilledCells filled) {
    m_filled = std::move(filled);
    Touch();
}

void DataTriangle::SetTriangleType(int nType) {
    m_nType = nType;
    Touch();
}

void DataTriangle::SetIncremental(bool bIncremental) {
    m_data.SetIncremental(bIncremental);
    Touch();
}

void DataTriangle::SetMultiplier(double dMultiplier) {
    m_dMultiplier = dMultiplier;
    Touch();
}

void DataTriangle::SetOption(bool bOption) {
    m_bOption = bOption;
    Touch();
}

void DataTriangle::Decumulate() {
    m_data.Decumulate();
    Touch();
}

// ---------------------------------------------------------------------------
// PremiumsObject, ExposureObject

PremiumsObject::PremiumsObject(zkfoundation::DimensionSetSmPtr pDims, Arena* pArena)
    : ModelObject(Kind::Premiums, pArena), m_vecValues(OneValuePerOrigin(pDims, pArena)) {}

std::vector<double> PremiumsObject::GetValues(int /*nReserved*/) const {
    return std::vector<double>(m_vecValues.begin(), m_vecValues.end());
}

void PremiumsObject::SetMultiplier(double dMultiplier) {
    m_dMultiplier = dMultiplier;
    Touch();
}

void PremiumsObject::SetValues(const std::vector<double>& vecValues, int /*nReserved*/) {
    m_vecValues.assign(vecValues.begin(), vecValues.end());
    Touch();
}

ExposureObject::ExposureObject(zkfoundation::DimensionSetSmPtr pDims, Arena* pArena)
    : ModelObject(Kind::Exposure, pArena), m_vecValues(OneValuePerOrigin(pDims, pArena)) {}

void ExposureObject::SetValues(const std::vector<double>& vecValues, int /*nReserved*/) {
    m_vecValues.assign(vecValues.begin(), vecValues.end());
    Touch();
}

std::vector<double> ExposureObject::GetValues(int /*nReserved*/) const {
    return std::vector<double>(m_vecValues.begin(), m_vecValues.end());
}

// ---------------------------------------------------------------------------
// ModellingSet

ModellingSet::ModellingSet(Arena* pArena) : ModelObject(Kind::ModellingSet, pArena) {}

void ModellingSet::SetTriangle(zkdata::DataTriangleSmPtr pTriangle) {
    m_pTriangle = pTriangle;
    Touch();
}

void ModellingSet::SetExposure(zkdata::ExposureObjectSmPtr pExposure) {
    m_pExposure = pExposure;
    Touch();
}

void ModellingSet::SetPremiums(zkdata::PremiumsObjectSmPtr pPremiums) {
    m_pPremiums = pPremiums;
    Touch();
}

bool ModellingSet::SetLinkedTriangle(zkdata::DataTriangleSmPtr pTriangle) {
    if (FaultPlan::Instance().ShouldFail("SetLinkedTriangle"))
        return false;
    m_pLinked = pTriangle;
    Touch();
    return true;
}

} // namespace standin
