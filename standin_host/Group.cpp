// The stand-in triangle group: members of four kinds kept by name, the
// weighted sum of triangles, and saving.
#include "standin_host/FaultPlan.h"
#include "standin_host/ModelInternal.h"
#include "standin_host/StandIn.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {

namespace {

//! FNV-1a over the characters of a name: member names are short, and the
//! lookups by name run for every member a build touches.
struct NameHash {
    std::size_t operator()(std::wstring_view str) const noexcept {
        std::uint64_t nHash = 14695981039346656037ull;
        for (const wchar_t ch : str) {
            nHash ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(ch));
            nHash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(nHash ^ (nHash >> 29));
    }
};

//! The members of one kind: every member that joined, in the order of their
//! member numbers (numbers only grow, so joining appends; the table's handles
//! keep the members alive), and the named ones by name.
//!
//! The name table's keys are views of the members' own names: a member's
//! name changes only through RenameMember, which takes the old key out first.
//! Both tables live in the group's arena.
template <class T>
struct MemberTable {
    typedef T Type;
    typedef std::pair<unsigned, zksysbase::SmartRefCountedPtr<T>> Entry;
    typedef std::pair<const std::wstring_view, T*> Named;
    //! Room for the members of a typical group before a table grows.
    static constexpr std::size_t kFirstRoom = 16;

    explicit MemberTable(Arena* pArena)
        : vecByNumber(zksysbase::CellAllocator<Entry>(pArena)),
          mapByName(kFirstRoom, NameHash(), std::equal_to<std::wstring_view>(),
                    zksysbase::CellAllocator<Named>(pArena)) {
        vecByNumber.reserve(kFirstRoom);
    }

    std::vector<Entry, zksysbase::CellAllocator<Entry>> vecByNumber;
    std::unordered_map<std::wstring_view, T*, NameHash, std::equal_to<std::wstring_view>,
                       zksysbase::CellAllocator<Named>>
        mapByName;

    T* find(std::wstring_view strName) const {
        auto it = mapByName.find(strName);
        return it == mapByName.end() ? nullptr : it->second;
    }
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
    explicit Members(Arena* pArena) : triangles(pArena), premiums(pArena), exposures(pArena), sets(pArena) {}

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
            table.mapByName[std::wstring_view(member.m_strName)] = pMember;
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
        auto it = table.mapByName.find(std::wstring_view(member.m_strName));
        if (it != table.mapByName.end() && static_cast<ModelObject*>(it->second) == &member)
            table.mapByName.erase(it);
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
        if (!member.m_strName.empty()) {
            auto it = table.mapByName.find(std::wstring_view(member.m_strName));
            if (it != table.mapByName.end() && static_cast<ModelObject*>(it->second) == &member)
                table.mapByName.erase(it);
        }
        member.m_strName = strName;
        if (!strName.empty())
            table.mapByName[std::wstring_view(member.m_strName)] = static_cast<T*>(&member);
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
