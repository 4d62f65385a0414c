// The stand-in triangle-group manager: one document's groups, triangle types,
// group variables and variable nodes, with the call log and the observer calls.
#include "standin_host/FaultPlan.h"
#include "standin_host/ModelInternal.h"
#include "standin_host/PackedVariables.h"
#include "standin_host/StandIn.h"
#include "host/ZkStringUtil.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace standin {

DocumentObserver::~DocumentObserver() = default;

struct Manager::Tables {
    std::map<unsigned, GroupSmPtr> mapGroupsByID;
    std::unordered_map<std::wstring, Group*> mapGroupsByName;
    std::unordered_map<unsigned, PackedVariables> mapVariables;
    std::set<unsigned> setExcluded;
    std::map<int, TriangleTypeInfo> mapTypes;
    std::unordered_map<std::wstring, int> mapTypeIDs;
    //! Folded node name -> index in m_vecVarNodes.
    std::unordered_map<std::wstring, int> mapVarNodeIndex;
    //! Names, exactly as given, whose folded form is in mapVarNodeIndex: a
    //! build registers the same names again and again. Emptied with the index.
    std::unordered_set<std::wstring> setVarNodeNamesSeen;
};

ManagerSmPtr MakeManager() {
    return MakeObject<Manager>();
}

namespace {

std::string Id(unsigned nID) {
    return std::to_string(nID);
}

//! True when \p have holds a variable of \p var's name (without regard to case)
//! with the same value list. \p strFoldedName is FoldCase(var.GetName()).
bool Carries(const PackedVariables& have, const zkfoundation::TGVariable& var, const std::wstring& strFoldedName) {
    return have.findIf([&](std::wstring_view strName, const std::vector<std::wstring_view>& vecValues, std::size_t) {
        return strName.size() == strFoldedName.size() && SameValues(vecValues, var.GetValues()) &&
               FoldCase(std::wstring(strName)) == strFoldedName;
    });
}

} // namespace

Manager::Manager() : m_pTables(new Tables) {
    for (const TriangleTypeInfo& type : {TriangleTypeInfo{1, L"Paid losses", true, false},
                                         TriangleTypeInfo{2, L"Case reserves", true, false},
                                         TriangleTypeInfo{5, L"Incurred losses", true, false}})
        RestoreTriangleType(type);
}

Manager::~Manager() {
    // Groups held elsewhere outlive the document; they are in no manager then.
    for (auto& entry : m_pTables->mapGroupsByID)
        entry.second->m_pManager = nullptr;
}

void Manager::log(const std::string& strText) const {
    if (m_bCallLog)
        m_vecCallLog.push_back(strText);
}

// ---------------------------------------------------------------------------
// Document state

bool Manager::NotifyChange(int nWhat) {
    if (m_bCallLog)
        log("NotifyChange(" + std::to_string(nWhat) + ")");
    return true;
}

int Manager::GetDocumentState() const {
    if (m_bCallLog)
        log("GetDocumentState()");
    return m_nDocumentState;
}

bool Manager::SetDocumentSource(const std::wstring& strSource) {
    if (m_bCallLog)
        log("SetDocumentSource(" + Utf8(strSource) + ")");
    m_strDocumentSource = strSource;
    if (m_pObserver)
        m_pObserver->OnDocumentSource(strSource);
    return true;
}

bool Manager::SetBatchUpdate(bool bOn) {
    if (m_bCallLog)
        log(bOn ? "SetBatchUpdate(true)" : "SetBatchUpdate(false)");
    if (bOn == m_bBatchUpdate)
        return true;
    m_bBatchUpdate = bOn;
    if (m_pObserver)
        m_pObserver->OnBatchUpdate(bOn);
    return true;
}

// ---------------------------------------------------------------------------
// Groups

bool Manager::IsTGExcluded(const zkfoundation::TrGrMemberID& id) const {
    if (m_bCallLog)
        log("IsTGExcluded(" + Id(id.nGroupID) + ")");
    return m_pTables->setExcluded.count(id.nGroupID) != 0;
}

void Manager::SetExcluded(unsigned nID, bool bExcluded) {
    if (bExcluded)
        m_pTables->setExcluded.insert(nID);
    else
        m_pTables->setExcluded.erase(nID);
}

zkdata::ZkTriangleGroupSmPtr Manager::GetTriangleGroup(const std::wstring& strName) {
    if (m_bCallLog)
        log("GetTriangleGroup(" + Utf8(strName) + ")");
    auto it = m_pTables->mapGroupsByName.find(strName);
    if (it == m_pTables->mapGroupsByName.end())
        return zkdata::ZkTriangleGroupSmPtr();
    return FindGroup(it->second->GetID());
}

bool Manager::AddTriangleGroup(zkdata::ZkTriangleGroupSmPtr pGroup) {
    Group* pStandIn = !!pGroup ? dynamic_cast<Group*>(pGroup.get()) : nullptr;
    if (m_bCallLog)
        log("AddTriangleGroup(" + (!!pGroup ? Utf8(pStandIn ? pStandIn->GetName() : std::wstring()) : std::string()) +
            ")");
    if (FaultPlan::Instance().ShouldFail("AddTriangleGroup"))
        return false;
    if (!pStandIn)
        return false;
    return takeGroup(GroupSmPtr(pStandIn, pGroup.getRefCounter()), m_nNextGroupID);
}

bool Manager::takeGroup(const GroupSmPtr& pGroup, unsigned nID) {
    if (!pGroup || nID == 0 || pGroup->m_pManager)
        return false;
    const std::wstring strName = pGroup->GetName();
    if (strName.empty() || m_pTables->mapGroupsByName.count(strName) || m_pTables->mapGroupsByID.count(nID))
        return false;
    m_pTables->mapGroupsByID[nID] = pGroup;
    m_pTables->mapGroupsByName[strName] = pGroup.get();
    pGroup->m_pManager = this;
    pGroup->m_nID = nID;
    m_nNextGroupID = std::max(m_nNextGroupID, nID + 1);
    return true;
}

bool Manager::renameGroup(Group& group, const std::wstring& strName) {
    if (strName == group.GetName())
        return true;
    if (strName.empty() || m_pTables->mapGroupsByName.count(strName))
        return false;
    m_pTables->mapGroupsByName.erase(group.GetName());
    m_pTables->mapGroupsByName[strName] = &group;
    return true;
}

std::vector<GroupSmPtr> Manager::Groups() const {
    std::vector<GroupSmPtr> vec;
    vec.reserve(m_pTables->mapGroupsByID.size());
    for (const auto& entry : m_pTables->mapGroupsByID)
        vec.push_back(entry.second);
    return vec;
}

GroupSmPtr Manager::FindGroup(unsigned nID) const {
    auto it = m_pTables->mapGroupsByID.find(nID);
    return it == m_pTables->mapGroupsByID.end() ? GroupSmPtr() : it->second;
}

bool Manager::RestoreGroup(GroupSmPtr pGroup, unsigned nID) {
    if (!takeGroup(pGroup, nID))
        return false;
    pGroup->m_bSaved = true;
    return true;
}

// ---------------------------------------------------------------------------
// Triangle types

bool Manager::IsCountTriangleType(int nType) const {
    if (m_bCallLog)
        log("IsCountTriangleType(" + std::to_string(nType) + ")");
    auto it = m_pTables->mapTypes.find(nType);
    return it != m_pTables->mapTypes.end() && !it->second.bAmount;
}

int Manager::GetTriangleTypeID(const wchar_t* szName) const {
    if (m_bCallLog)
        log("GetTriangleTypeID(" + (szName ? Utf8(szName) : std::string()) + ")");
    if (!szName)
        return -1;
    auto it = m_pTables->mapTypeIDs.find(szName);
    return it == m_pTables->mapTypeIDs.end() ? -1 : it->second;
}

int Manager::CreateCustomTriangleType(const wchar_t* szName, bool bAmountType, int /*nReserved*/) {
    if (m_bCallLog)
        log("CreateCustomTriangleType(" + (szName ? Utf8(szName) : std::string()) + ")");
    if (FaultPlan::Instance().ShouldFail("CreateCustomTriangleType"))
        return -1;
    if (!szName || !*szName || m_pTables->mapTypeIDs.count(szName))
        return -1;
    const TriangleTypeInfo type{m_nNextCustomType, szName, bAmountType, true};
    RestoreTriangleType(type);
    if (m_pObserver)
        m_pObserver->OnTriangleTypeCreated(type);
    return type.nID;
}

std::vector<TriangleTypeInfo> Manager::TriangleTypes() const {
    std::vector<TriangleTypeInfo> vec;
    for (const auto& entry : m_pTables->mapTypes)
        vec.push_back(entry.second);
    return vec;
}

std::wstring Manager::TriangleTypeName(int nType) const {
    auto it = m_pTables->mapTypes.find(nType);
    return it == m_pTables->mapTypes.end() ? std::wstring() : it->second.strName;
}

void Manager::RestoreTriangleType(const TriangleTypeInfo& type) {
    auto it = m_pTables->mapTypes.find(type.nID);
    if (it != m_pTables->mapTypes.end())
        m_pTables->mapTypeIDs.erase(it->second.strName);
    m_pTables->mapTypes[type.nID] = type;
    m_pTables->mapTypeIDs[type.strName] = type.nID;
    if (type.bCustom)
        m_nNextCustomType = std::max(m_nNextCustomType, type.nID + 1);
}

// ---------------------------------------------------------------------------
// Group variables

bool Manager::GetTGVars(const zkfoundation::TrGrMemberID& id, std::vector<zkfoundation::TGVariable>& vecVars) const {
    if (m_bCallLog)
        log("GetTGVars(" + Id(id.nGroupID) + ")");
    if (FaultPlan::Instance().ShouldFail("GetTGVars"))
        return false;
    if (!m_pTables->mapGroupsByID.count(id.nGroupID))
        return false;
    auto it = m_pTables->mapVariables.find(id.nGroupID);
    vecVars.clear();
    if (it != m_pTables->mapVariables.end())
        it->second.AppendTo(vecVars);
    return true;
}

bool Manager::SetTGVars(const zkfoundation::TrGrMemberID& id, const std::vector<zkfoundation::TGVariable>& vecVars,
                        int /*nReserved1*/, int /*nReserved2*/) {
    if (m_bCallLog)
        log("SetTGVars(" + Id(id.nGroupID) + ")");
    if (FaultPlan::Instance().ShouldFail("SetTGVars"))
        return false;
    if (!m_pTables->mapGroupsByID.count(id.nGroupID))
        return false;
    if (m_pObserver && !m_pObserver->OnVariablesSet(id.nGroupID, vecVars))
        return false;
    m_pTables->mapVariables[id.nGroupID] = PackedVariables(vecVars);
    return true;
}

bool Manager::GetTGByVar(const std::vector<zkfoundation::TGVariable>& vecVars,
                         std::vector<zkfoundation::TrGrMemberID>& vecIDs) const {
    if (m_bCallLog) {
        std::string strLog = "GetTGByVar(";
        for (std::size_t k = 0; k < vecVars.size(); ++k)
            strLog += (k ? "," : "") + Utf8(vecVars[k].GetName());
        log(strLog + ")");
    }
    if (FaultPlan::Instance().ShouldFail("GetTGByVar"))
        return false;

    std::vector<std::wstring> vecFolded;
    for (const zkfoundation::TGVariable& var : vecVars)
        vecFolded.push_back(FoldCase(var.GetName()));
    static const PackedVariables none;
    vecIDs.clear();
    for (const auto& entry : m_pTables->mapGroupsByID) {
        auto itVars = m_pTables->mapVariables.find(entry.first);
        const PackedVariables& vecHave = itVars == m_pTables->mapVariables.end() ? none : itVars->second;
        bool bAll = true;
        for (std::size_t k = 0; k < vecVars.size() && bAll; ++k)
            bAll = Carries(vecHave, vecVars[k], vecFolded[k]);
        if (bAll)
            vecIDs.push_back(zkfoundation::TrGrMemberID(entry.first, 0));
    }
    return true;
}

std::vector<zkfoundation::TGVariable> Manager::Variables(unsigned nID) const {
    auto it = m_pTables->mapVariables.find(nID);
    return it == m_pTables->mapVariables.end() ? std::vector<zkfoundation::TGVariable>() : it->second.Unpack();
}

bool Manager::RestoreVariables(unsigned nID, const std::vector<zkfoundation::TGVariable>& vecVars) {
    if (!m_pTables->mapGroupsByID.count(nID))
        return false;
    m_pTables->mapVariables[nID] = PackedVariables(vecVars);
    return true;
}

// ---------------------------------------------------------------------------
// Variable nodes

bool Manager::AddVarNode(const zkfoundation::TGVariable& var) {
    if (m_bCallLog)
        log("AddVarNode(" + Utf8(var.GetName()) + ")");
    if (FaultPlan::Instance().ShouldFail("AddVarNode"))
        return false;
    if (m_pTables->setVarNodeNamesSeen.count(var.GetName()))
        return true;
    const std::wstring strKey = FoldCase(var.GetName());
    m_pTables->setVarNodeNamesSeen.insert(var.GetName());
    if (m_pTables->mapVarNodeIndex.count(strKey))
        return true;
    m_pTables->mapVarNodeIndex[strKey] = static_cast<int>(m_vecVarNodes.size());
    m_vecVarNodes.push_back(var);
    if (m_pObserver)
        m_pObserver->OnVarNodesChanged(m_vecVarNodes);
    return true;
}

bool Manager::DeleteVarNode(int nIndex) {
    if (m_bCallLog)
        log("DeleteVarNode(" + std::to_string(nIndex) + ")");
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_vecVarNodes.size())
        return false;
    m_vecVarNodes.erase(m_vecVarNodes.begin() + nIndex);
    reindexVarNodes();
    if (m_pObserver)
        m_pObserver->OnVarNodesChanged(m_vecVarNodes);
    return true;
}

int Manager::FindVarNode(const std::wstring& strName) const {
    if (m_bCallLog)
        log("FindVarNode(" + Utf8(strName) + ")");
    auto it = m_pTables->mapVarNodeIndex.find(FoldCase(strName));
    return it == m_pTables->mapVarNodeIndex.end() ? -1 : it->second;
}

void Manager::RestoreVarNodes(const std::vector<zkfoundation::TGVariable>& vecNodes) {
    m_vecVarNodes.clear();
    m_pTables->mapVarNodeIndex.clear();
    m_pTables->setVarNodeNamesSeen.clear();
    // Later duplicates of a name are dropped, as AddVarNode would.
    for (const zkfoundation::TGVariable& var : vecNodes)
        if (m_pTables->mapVarNodeIndex.emplace(FoldCase(var.GetName()), static_cast<int>(m_vecVarNodes.size())).second)
            m_vecVarNodes.push_back(var);
}

void Manager::reindexVarNodes() {
    m_pTables->mapVarNodeIndex.clear();
    m_pTables->setVarNodeNamesSeen.clear();
    for (std::size_t k = 0; k < m_vecVarNodes.size(); ++k)
        m_pTables->mapVarNodeIndex.emplace(FoldCase(m_vecVarNodes[k].GetName()), static_cast<int>(k));
}

void Manager::SetFilledCells(zkdata::DataTriangleProt& triangle, const std::vector<unsigned char>& vecFilled) {
    auto* pOwn = dynamic_cast<DataTriangle*>(&triangle);
    if (pOwn == nullptr)
        return;
    if (vecFilled.empty()) {
        pOwn->SetFilled(FilledCells());
        return;
    }
    FilledCells filled(vecFilled.size(), false);
    for (std::size_t n = 0; n < vecFilled.size(); ++n)
        if (vecFilled[n] != 0)
            filled.SetFilled(n, true);
    pOwn->SetFilled(std::move(filled));
}

} // namespace standin
