// The stand-in triangle group: members of four kinds kept by name, the
// weighted sum of triangles, and saving.
#include "standin_host/FaultPlan.h"
#include "standin_host/ModelInternal.h"
#include "standin_host/StandIn.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

namespace {

//! FNV-1a over the characters of a name: member names are short, and the
//! lookups by name run for every member a build touches.
std::uint32_t NameHash(std::wstring_view str) {
    std::uint64_t nHash = 14695981039346656037ull;
    for (const wchar_t ch : str) {
        nHash ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(ch));
        nHash *= 1099511628211ull;
    }
    return static_cast<std::uint32_t>(nHash ^ (nHash >> 32));
}

//! The named members of one kind by name: open addressing over slots that
//! hold the member and the hash of its name. The key is the member's own
//! name: a member's name changes only through RenameMember, which takes the
//! old key out first.
template <class T>
class NameIndex {
public:
    //! \p nFirstSlots: a power of two.
    NameIndex(std::size_t nFirstSlots, Arena* pArena)
        : m_vecSlots(nFirstSlots, Slot(), zksysbase::CellAllocator<Slot>(pArena)) {}

    T* find(std::wstring_view strName) const {
        const std::uint32_t nHash = NameHash(strName);
        for (std::size_t k = nHash & mask();; k = (k + 1) & mask()) {
            const Slot& slot = m_vecSlots[k];
            if (slot.pMember == nullptr)
                return nullptr;
            if (slot.nHash == nHash && ModelAccess::Name(*slot.pMember) == strName)
                return slot.pMember;
        }
    }
    //! \pre no member of \p member's name is in the index.
    void insert(T* pMember) {
        if (4 * (m_nCount + 1) > 3 * m_vecSlots.size())
            grow();
        place(pMember, NameHash(ModelAccess::Name(*pMember)));
        ++m_nCount;
    }
    //! Takes \p member out when it is in the index under its name.
    void erase(const ModelObject& member) {
        const std::uint32_t nHash = NameHash(ModelAccess::Name(member));
        std::size_t i = nHash & mask();
        for (;; i = (i + 1) & mask()) {
            if (m_vecSlots[i].pMember == nullptr)
                return;
            if (static_cast<const ModelObject*>(m_vecSlots[i].pMember) == &member)
                break;
        }
        // Backward shift: a later slot of the run moves into the gap when the
        // gap lies between its home slot and it.
        for (std::size_t j = (i + 1) & mask(); m_vecSlots[j].pMember != nullptr; j = (j + 1) & mask()) {
            const std::size_t nHome = m_vecSlots[j].nHash & mask();
            if (((j - nHome) & mask()) >= ((j - i) & mask())) {
                m_vecSlots[i] = m_vecSlots[j];
                i = j;
            }
        }
        m_vecSlots[i] = Slot();
        --m_nCount;
    }
    std::size_t size() const { return m_nCount; }

private:
    struct Slot {
        T* pMember = nullptr; //!< null: free
        std::uint32_t nHash = 0;
    };

    std::size_t mask() const { return m_vecSlots.size() - 1; }
    void place(T* pMember, std::uint32_t nHash) {
        std::size_t k = nHash & mask();
        while (m_vecSlots[k].pMember != nullptr)
            k = (k + 1) & mask();
        m_vecSlots[k] = Slot{pMember, nHash};
    }
    void grow() {
        std::vector<Slot, zksysbase::CellAllocator<Slot>> vecOld(m_vecSlots.size() * 2, Slot(),
                                                               m_vecSlots.get_allocator());
        vecOld.swap(m_vecSlots);
        for (const Slot& slot : vecOld)
            if (slot.pMember != nullptr)
                place(slot.pMember, slot.nHash);
    }

    std::vector<Slot, zksysbase::CellAllocator<Slot>> m_vecSlots;
    std::size_t m_nCount = 0;
};

//! The members of one kind: every member that joined, in the order of their
//! member numbers (numbers only grow, so joining appends; the table's handles
//! keep the members alive), and the named ones by name. Both tables live in
//! the group's arena.
template <class T>
struct MemberTable {
    typedef T Type;
    typedef std::pair<unsigned, zksysbase::SmartRefCountedPtr<T>> Entry;

    //! \p nRoom: the members of a typical group of the kind, a power of two.
    MemberTable(Arena* pArena, std::size_t nRoom)
        : vecByNumber(zksysbase::CellAllocator<Entry>(pArena)), mapByName(2 * nRoom, pArena) {
        vecByNumber.reserve(nRoom);
    }

    std::vector<Entry, zksysbase::CellAllocator<Entry>> vecByNumber;
    NameIndex<T> mapByName;

    T* find(std::wstring_view strName) const { return mapByName.find(strName); }
    //! The entry of member number \p nNumber, or the end.
    auto findNumber(unsigned nNumber) {
        auto it = std::lower_bound(vecByNumber.begin(), vecByNumber.end(), nNumber,
                                   [](const Entry& entry, unsigned n) { return entry.first < n; });
        return it != vecByNumber.end() && it->first == nNumber ? it : vecByNumber.end();
    }
    template <class Prot>
    std::vector<zksysbase::SmartRefCountedPtr<Prot>> named() const {
        std::vector<zksysbase::SmartRefCountedPtr<Prot>> vec;
        vec.reserve(mapByName.size());
        for (const auto& entry : vecByNumber)
            if (!ModelAccess::Name(*entry.second).empty())
                vec.push_back(entry.second);
        return vec;
    }
};

//! A handle on \p pObject sharing the counter it was made with.
template <class T>
zksysbase::SmartRefCountedPtr<T> HandleOf(T* pObject) {
    if (!pObject)
        return zksysbase::SmartRefCountedPtr<T>();
    return zksysbase::SmartRefCountedPtr<T>(pObject, ModelAccess::SelfCounter(*pObject));
}

//! True when the two triangles have the same rows, each with the same bounds.
bool SameShape(const zkdata::DoubleTriangle& a, const zkdata::DoubleTriangle& b) {
    if (a.GetOriginCount() != b.GetOriginCount())
        return false;
    for (int i = 0; i < a.GetOriginCount(); ++i)
        if (a.Row(i).lowerBound() != b.Row(i).lowerBound() || a.Row(i).size() != b.Row(i).size())
            return false;
    return true;
}

} // namespace

struct Group::Members {
    //! Room for the members of most groups before a table grows: a group of
    //! the Schedule P files has up to about 30 triangles and 50 modelling sets.
    explicit Members(Arena* pArena)
        : triangles(pArena, 16), premiums(pArena, 4), exposures(pArena, 4), sets(pArena, 32) {}

    MemberTable<DataTriangle> triangles;
    MemberTable<PremiumsObject> premiums;
    MemberTable<ExposureObject> exposures;
    MemberTable<ModellingSet> sets;

    //! Calls \p f with the table of \p kind. \pre kind is not Kind::Group.
    template <class F>
    bool visit(ModelObject::Kind kind, F&& f) {
        switch (kind) {
        case ModelObject::Kind::Triangle:
            return f(triangles);
        case ModelObject::Kind::Premiums:
            return f(premiums);
        case ModelObject::Kind::Exposure:
            return f(exposures);
        case ModelObject::Kind::ModellingSet:
            return f(sets);
        case ModelObject::Kind::Group:
            break;
        }
        return false;
    }
    template <class F>
    void forEach(F&& f) {
        f(triangles);
        f(premiums);
        f(exposures);
        f(sets);
    }
};

Group::Group(zkfoundation::DimensionSetSmPtr pDims, int nCurrencyID, Arena* pArena)
    : ModelObject(Kind::Group, pArena), m_pMembers(new Members(pArena)), m_pDims(pDims), m_nCurrencyID(nCurrencyID) {}

Group::~Group() {
    // Members that outlive the group (held elsewhere) become free.
    m_pMembers->forEach([](auto& table) {
        for (auto& entry : table.vecByNumber) {
            entry.second->m_pGroup = nullptr;
            entry.second->m_nMemberNumber = 0;
        }
    });
}

// ---------------------------------------------------------------------------
// Members by name

zkdata::DataTriangleSmPtr Group::GetTriangle(const std::wstring& strName) {
    return HandleOf(m_pMembers->triangles.find(strName));
}

zkdata::ExposureObjectSmPtr Group::GetExposure(const std::wstring& strName) {
    return HandleOf(m_pMembers->exposures.find(strName));
}

zkdata::PremiumsObjectSmPtr Group::GetPremiums(const std::wstring& strName) {
    return HandleOf(m_pMembers->premiums.find(strName));
}

zkdata::ModellingSetSmPtr Group::GetModellingSet(const std::wstring& strName) {
    return HandleOf(m_pMembers->sets.find(strName));
}

std::vector<zkdata::DataTriangleSmPtr> Group::Triangles() const {
    return m_pMembers->triangles.named<zkdata::DataTriangleProt>();
}

std::vector<zkdata::PremiumsObjectSmPtr> Group::PremiumsList() const {
    return m_pMembers->premiums.named<zkdata::PremiumsObjectProt>();
}

std::vector<zkdata::ExposureObjectSmPtr> Group::Exposures() const {
    return m_pMembers->exposures.named<zkdata::ExposureObjectProt>();
}

std::vector<zkdata::ModellingSetSmPtr> Group::ModellingSets() const {
    return m_pMembers->sets.named<zkdata::ModellingSetProt>();
}

GroupVisitor::~GroupVisitor() = default;

void Group::VisitNamed(GroupVisitor& visitor) const {
    auto visitTable = [](const auto& table, auto&& visit) {
        for (const auto& entry : table.vecByNumber)
            if (!ModelAccess::Name(*entry.second).empty())
                visit(*entry.second);
    };
    visitTable(m_pMembers->triangles, [&](const DataTriangle& triangle) { visitor.VisitTriangle(triangle); });
    visitTable(m_pMembers->premiums, [&](const PremiumsObject& premiums) { visitor.VisitPremiums(premiums); });
    visitTable(m_pMembers->exposures, [&](const ExposureObject& exposure) { visitor.VisitExposure(exposure); });
    visitTable(m_pMembers->sets, [&](const ModellingSet& set) { visitor.VisitModellingSet(set); });
}

std::size_t Group::UnnamedCount() const {
    std::size_t nCount = 0;
    m_pMembers->forEach(
        [&nCount](const auto& table) { nCount += table.vecByNumber.size() - table.mapByName.size(); });
    return nCount;
}

// ---------------------------------------------------------------------------
// Joining, leaving, renaming

bool Group::canAdopt(const ModelObject& member) const {
    if (member.GetKind() == Kind::Group || !ModelAccess::SelfCounter(member))
        return false;
    if (member.m_strName.empty())
        return true;
    return m_pMembers->visit(member.GetKind(),
                             [&member](auto& table) { return table.find(member.m_strName) == nullptr; });
}

bool Group::AdoptMember(ModelObject& member) {
    if (!canAdopt(member))
        return false;
    const unsigned nNumber = m_nNextMember++;
    m_pMembers->visit(member.GetKind(), [&member, nNumber](auto& table) {
        typedef typename std::decay_t<decltype(table)>::Type T;
        T* pMember = static_cast<T*>(&member);
        table.vecByNumber.emplace_back(nNumber, HandleOf(pMember));
        if (!member.m_strName.empty())
            table.mapByName.insert(pMember);
        return true;
    });
    member.m_pGroup = this;
    member.m_nMemberNumber = nNumber;
    m_bSaved = false;
    // What is made next most likely belongs to this group too.
    if (GetArena())
        SetCurrentArena(GetArena());
    return true;
}

void Group::DropMember(ModelObject& member) {
    const unsigned nNumber = member.m_nMemberNumber;
    member.m_pGroup = nullptr;
    member.m_nMemberNumber = 0;
    m_bSaved = false;
    m_pMembers->visit(member.GetKind(), [&member, nNumber](auto& table) {
        table.mapByName.erase(member);
        // Last: this may release the last handle on the member.
        auto itNumber = table.findNumber(nNumber);
        if (itNumber != table.vecByNumber.end()) {
            const auto pKeep = std::move(itNumber->second);
            table.vecByNumber.erase(itNumber);
        }
        return true;
    });
}

bool Group::RenameMember(ModelObject& member, const std::wstring& strName) {
    return m_pMembers->visit(member.GetKind(), [this, &member, &strName](auto& table) {
        typedef typename std::decay_t<decltype(table)>::Type T;
        if (!strName.empty() && table.find(strName))
            return false;
        if (!member.m_strName.empty())
            table.mapByName.erase(member);
        member.m_strName.assign(strName.data(), strName.size());
        if (!strName.empty())
            table.mapByName.insert(static_cast<T*>(&member));
        m_bSaved = false;
        return true;
    });
}

// ---------------------------------------------------------------------------
// Weighted sum

namespace {
//! A cell of a sum is filled where a cell of one of \p vecTriangles is: the
//! bits ORed (every cell when one triangle has every cell filled).
FilledCells FilledOfSum(const std::vector<zkdata::DataTriangleConstSmPtr>& vecTriangles) {
    std::vector<unsigned char> vecBits;
    for (const auto& pTriangle : vecTriangles) {
        const auto* pOwn = dynamic_cast<const DataTriangle*>(pTriangle.get());
        if (!pOwn || pOwn->GetFilled().IsEveryCell())
            return FilledCells();
        const std::vector<unsigned char>& vecMore = pOwn->GetFilled().Bits();
        vecBits.resize(std::max(vecBits.size(), vecMore.size()), 0);
        for (std::size_t k = 0; k < vecMore.size(); ++k)
            vecBits[k] = static_cast<unsigned char>(vecBits[k] | vecMore[k]);
    }
    return FilledCells::FromBits(std::move(vecBits));
}
} // namespace

zkdata::ModellingSetSmPtr Group::CreateAggregateDataset(
    const std::vector<zkdata::DataTriangleConstSmPtr>& vecTriangles, const std::vector<double>& vecWeights,
    bool bIncremental, int nTriangleType, int /*nReserved*/) {
    if (FaultPlan::Instance().ShouldFail("CreateAggregateDataset"))
        return zkdata::ModellingSetSmPtr();
    if (vecTriangles.empty() || vecTriangles.size() != vecWeights.size())
        return zkdata::ModellingSetSmPtr();
    for (const auto& pTriangle : vecTriangles)
        if (!pTriangle || !SameShape(pTriangle->GetData(), vecTriangles.front()->GetData()))
            return zkdata::ModellingSetSmPtr();

    // Cell by cell: the weighted sum of the values, the flags ANDed. The sum is
    // made in the new triangle's data, a copy of the first triangle's.
    std::vector<const zkdata::DoubleTriangle*> vecData;
    vecData.reserve(vecTriangles.size());
    for (const auto& pTriangle : vecTriangles)
        vecData.push_back(&pTriangle->GetData());
    if (GetArena())
        SetCurrentArena(GetArena());
    DataTriangleSmPtr pResult = ModelAccess::Make<DataTriangle>(zkfoundation::DimensionSetSmPtr());
    zkdata::DoubleTriangle& sum = pResult->m_data;
    sum = *vecData.front();
    // Every triangle has the sum's shape, so its rows are walked in place.
    std::vector<const zksysbase::DoubleCell*> vecRows(vecData.size());
    for (int i = 0; i < sum.GetOriginCount(); ++i) {
        const std::size_t nSize = sum.Row(i).size();
        if (nSize == 0)
            continue;
        zksysbase::DoubleCell* pOut = &sum.Cell(i, static_cast<int>(sum.Row(i).lowerBound()));
        for (std::size_t k = 0; k < vecData.size(); ++k)
            vecRows[k] = vecData[k]->Row(i).begin();
        if (vecData.size() == 2) {
            // The usual sum of two, in the same order of operations as below.
            const zksysbase::DoubleCell* pA = vecRows[0];
            const zksysbase::DoubleCell* pB = vecRows[1];
            const double dWeightA = vecWeights[0];
            const double dWeightB = vecWeights[1];
            for (std::size_t j = 0; j < nSize; ++j) {
                double dValue = 0.0;
                dValue += dWeightA * pA[j].GetValue();
                dValue += dWeightB * pB[j].GetValue();
                pOut[j] = zksysbase::DoubleCell(dValue, pA[j].GetFlag() && pB[j].GetFlag());
            }
            continue;
        }
        for (std::size_t j = 0; j < nSize; ++j) {
            double dValue = 0.0;
            bool bFlag = true;
            for (std::size_t k = 0; k < vecData.size(); ++k) {
                const zksysbase::DoubleCell& cell = vecRows[k][j];
                dValue += vecWeights[k] * cell.GetValue();
                bFlag = bFlag && cell.GetFlag();
            }
            pOut[j] = zksysbase::DoubleCell(dValue, bFlag);
        }
    }
    sum.SetIncremental(bIncremental);
    pResult->m_filled = FilledOfSum(vecTriangles);
    pResult->SetTriangleType(nTriangleType);
    pResult->SetMultiplier(vecTriangles.front()->GetMultiplier());
    ModellingSetSmPtr pSet = ModelAccess::Make<ModellingSet>();
    pSet->SetTriangle(pResult);
    AdoptMember(*pResult);
    AdoptMember(*pSet);
    return pSet;
}

// ---------------------------------------------------------------------------
// Saving

zkdata::DataStoreProt* Group::GetStore() {
    if (FaultPlan::Instance().ShouldFail("GetStore"))
        return nullptr;
    return this;
}

bool Group::SaveChanges(int /*nReserved1*/, int /*nReserved2*/) {
    if (FaultPlan::Instance().ShouldFail("SaveChanges"))
        return false;
    if (!m_pManager)
        return false;
    // Members never given a name are not part of the saved group.
    m_pMembers->forEach([](auto& table) {
        // The unnamed leave; the rest keep their order. Their handles are
        // released after the table is whole again.
        typedef typename std::decay_t<decltype(table)>::Entry Entry;
        std::vector<Entry> vecLeaving;
        auto itKeep = std::stable_partition(table.vecByNumber.begin(), table.vecByNumber.end(), [](const Entry& entry) {
            return !ModelAccess::Name(*entry.second).empty();
        });
        for (auto it = itKeep; it != table.vecByNumber.end(); ++it) {
            it->second->m_pGroup = nullptr;
            it->second->m_nMemberNumber = 0;
            vecLeaving.push_back(std::move(*it));
        }
        table.vecByNumber.erase(itKeep, table.vecByNumber.end());
    });
    m_bSaved = true;
    // The group is whole: the next group's memory follows right after it.
    if (GetArena())
        GetArena()->trim();
    DocumentObserver* pObserver = m_pManager->GetObserver();
    if (pObserver && !pObserver->OnGroupSaved(*this))
        m_bSaved = false;
    return m_bSaved;
}

} // namespace standin
