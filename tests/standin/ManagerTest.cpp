// The stand-in manager: triangle types, group variables and the search by
// variable, variable nodes, the call log and the observer calls.
#include "StandInTestSupport.h"

using namespace standin_test;
using zkfoundation::TGVariable;
using zkfoundation::TrGrMemberID;

namespace {

class ManagerTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        m_pManager->SetObserver(&m_observer);
    }
    //! Id of a new group of that name in the manager.
    unsigned AddGroup(const std::wstring& strName) {
        zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(Square(3), 7, 0);
        pGroup->GetDataObject()->SetName(strName);
        EXPECT_TRUE(m_pManager->AddTriangleGroup(pGroup));
        return pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID;
    }

    standin::ManagerSmPtr m_pManager = standin::MakeManager();
    RecordingObserver m_observer;
};

// --- Groups ----------------------------------------------------------------

TEST_F(ManagerTest, GroupsAreKeptByExactNameUnderUniqueIds) {
    const unsigned nFirst = AddGroup(L"Acme_20x10");
    const unsigned nSecond = AddGroup(L"Acme_10x10");
    EXPECT_NE(nFirst, 0u);
    EXPECT_NE(nFirst, nSecond);
    EXPECT_EQ(m_pManager->GetTriangleGroup(L"Acme_20x10")->GetDataObject()->GetIdentity()->GetID(),
              TrGrMemberID(nFirst, 0));
    EXPECT_TRUE(!m_pManager->GetTriangleGroup(L"acme_20x10"));

    struct Case {
        const char* szWhat;
        zkdata::ZkTriangleGroupSmPtr pGroup;
    };
    zkdata::ZkTriangleGroupSmPtr pDuplicate = standin::NewGroup(Square(3), 7);
    pDuplicate->GetDataObject()->SetName(L"Acme_20x10");
    zkdata::ZkTriangleGroupSmPtr pUnnamed = standin::NewGroup(Square(3), 7);
    const Case refused[] = {
        {"a null group", zkdata::ZkTriangleGroupSmPtr()},
        {"a name taken", pDuplicate},
        {"no name", pUnnamed},
        {"a group already in the manager", m_pManager->GetTriangleGroup(L"Acme_10x10")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_FALSE(m_pManager->AddTriangleGroup(c.pGroup));
    }
    ASSERT_EQ(m_pManager->Groups().size(), 2u);
    EXPECT_EQ(m_pManager->Groups()[0]->GetID(), nFirst);
    EXPECT_EQ(m_pManager->FindGroup(nSecond)->GetName(), L"Acme_10x10");
    EXPECT_TRUE(!m_pManager->FindGroup(999));
}

TEST_F(ManagerTest, RestoredGroupsKeepTheirIdsAndNewIdsContinueAboveThem) {
    standin::GroupSmPtr pGroup = standin::NewGroup(Square(3), 7);
    pGroup->SetName(L"Loaded");
    ASSERT_TRUE(m_pManager->RestoreGroup(pGroup, 40));
    EXPECT_TRUE(pGroup->IsSaved());
    EXPECT_EQ(pGroup->GetID(), 40u);
    EXPECT_EQ(AddGroup(L"New"), 41u);
    standin::GroupSmPtr pClash = standin::NewGroup(Square(3), 7);
    pClash->SetName(L"Other");
    EXPECT_FALSE(m_pManager->RestoreGroup(pClash, 40));
    EXPECT_TRUE(m_observer.vecEvents.empty());
}

TEST_F(ManagerTest, ExcludedGroupsAreAnsweredByGroupId) {
    const unsigned nID = AddGroup(L"G");
    EXPECT_FALSE(m_pManager->IsTGExcluded(TrGrMemberID(nID, 0)));
    m_pManager->SetExcluded(nID, true);
    EXPECT_TRUE(m_pManager->IsTGExcluded(TrGrMemberID(nID, 0)));
    m_pManager->SetExcluded(nID, false);
    EXPECT_FALSE(m_pManager->IsTGExcluded(TrGrMemberID(nID, 0)));
}

// --- Triangle types --------------------------------------------------------

TEST_F(ManagerTest, TriangleTypesBuiltInAndCustom) {
    struct Case {
        const wchar_t* szName;
        int nID; // -1: no such type
    };
    const Case builtIn[] = {
        {L"Paid losses", 1}, {L"Case reserves", 2}, {L"Incurred losses", 5}, {L"paid losses", -1}, {L"PRE", -1}};
    for (const Case& c : builtIn)
        EXPECT_EQ(m_pManager->GetTriangleTypeID(c.szName), c.nID) << std::string(c.szName, c.szName + wcslen(c.szName));

    const int nCount = m_pManager->CreateCustomTriangleType(L"Number of claims reported", false, 0);
    const int nAmount = m_pManager->CreateCustomTriangleType(L"PRE", true, 0);
    EXPECT_EQ(nCount, 100);
    EXPECT_EQ(nAmount, 101);
    EXPECT_EQ(m_pManager->GetTriangleTypeID(L"PRE"), 101);
    EXPECT_TRUE(m_pManager->IsCountTriangleType(nCount));
    EXPECT_FALSE(m_pManager->IsCountTriangleType(nAmount));
    EXPECT_FALSE(m_pManager->IsCountTriangleType(1));
    EXPECT_FALSE(m_pManager->IsCountTriangleType(0));
    EXPECT_EQ(m_pManager->TriangleTypeName(100), L"Number of claims reported");
    EXPECT_EQ(m_pManager->TriangleTypeName(99), L"");
    EXPECT_EQ(m_observer.vecEvents, (std::vector<std::string>{"TypeCreated(100,count)", "TypeCreated(101,amount)"}));

    // A name some type has, or none, makes no type.
    EXPECT_EQ(m_pManager->CreateCustomTriangleType(L"PRE", true, 0), -1);
    EXPECT_EQ(m_pManager->CreateCustomTriangleType(L"Paid losses", true, 0), -1);
    EXPECT_EQ(m_pManager->CreateCustomTriangleType(L"", true, 0), -1);
    EXPECT_EQ(m_pManager->CreateCustomTriangleType(nullptr, true, 0), -1);
    EXPECT_EQ(m_pManager->TriangleTypes().size(), 5u);

    // Loaded types move the next custom id above them.
    m_pManager->RestoreTriangleType(standin::TriangleTypeInfo{150, L"Reserves Held", true, true});
    EXPECT_EQ(m_pManager->CreateCustomTriangleType(L"Ultimate Held", true, 0), 151);
}

// --- Group variables ---------------------------------------------------------

TEST_F(ManagerTest, VariablesAreStoredPerGroup) {
    const unsigned nID = AddGroup(L"G");
    std::vector<TGVariable> vecRead = {TGVariable(L"stale", L"x")};
    EXPECT_TRUE(m_pManager->GetTGVars(TrGrMemberID(nID, 0), vecRead));
    EXPECT_TRUE(vecRead.empty());

    const std::vector<TGVariable> vecVars = {TGVariable(L"Line of Business", L"Homeowners"),
                                             TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50")};
    EXPECT_TRUE(m_pManager->SetTGVars(TrGrMemberID(nID, 0), vecVars, 0, 0));
    EXPECT_TRUE(m_pManager->GetTGVars(TrGrMemberID(nID, 0), vecRead));
    EXPECT_EQ(vecRead, vecVars);
    EXPECT_EQ(m_observer.vecEvents.back(), "VariablesSet(" + std::to_string(nID) + ",2)");

    // Unknown ids, and a refusing store, leave everything as it was.
    EXPECT_FALSE(m_pManager->GetTGVars(TrGrMemberID(nID + 1, 0), vecRead));
    EXPECT_EQ(vecRead, vecVars);
    EXPECT_FALSE(m_pManager->SetTGVars(TrGrMemberID(nID + 1, 0), vecVars, 0, 0));
    m_observer.bAcceptVariables = false;
    EXPECT_FALSE(m_pManager->SetTGVars(TrGrMemberID(nID, 0), {}, 0, 0));
    EXPECT_EQ(m_pManager->Variables(nID), vecVars);
}

// The manager keeps each list packed: every form of value list comes back as given.
TEST_F(ManagerTest, VariableListsComeBackInEveryForm) {
    const unsigned nID = AddGroup(L"G");
    const std::vector<TGVariable> vecVars = {
        TGVariable(L"No values", std::vector<std::wstring>()),
        TGVariable(L"One empty value", L""),
        TGVariable(L"Two empty values", L"\\"),
        TGVariable(L"Banded", L"60<LR<=65\\62.50"),
        TGVariable(L"", L"nameless"),
        TGVariable(L"Ünïcödé", L"ﬁ\\x"),
    };
    ASSERT_TRUE(m_pManager->SetTGVars(TrGrMemberID(nID, 0), vecVars, 0, 0));
    std::vector<TGVariable> vecRead;
    ASSERT_TRUE(m_pManager->GetTGVars(TrGrMemberID(nID, 0), vecRead));
    ASSERT_EQ(vecRead, vecVars);
    EXPECT_EQ(vecRead[0].GetValues().size(), 0u);
    EXPECT_EQ(vecRead[1].GetValues().size(), 1u);
    EXPECT_EQ(vecRead[2].GetValues().size(), 2u);
    // GetTGByVar reads the packed lists too.
    std::vector<TrGrMemberID> vecIDs;
    ASSERT_TRUE(m_pManager->GetTGByVar({TGVariable(L"TWO EMPTY VALUES", L"\\")}, vecIDs));
    EXPECT_EQ(vecIDs, std::vector<TrGrMemberID>{TrGrMemberID(nID, 0)});
    ASSERT_TRUE(m_pManager->GetTGByVar({TGVariable(L"No values", L"")}, vecIDs));
    EXPECT_TRUE(vecIDs.empty());
}

TEST_F(ManagerTest, GroupsAreFoundByVariableNameWithoutRegardToCase) {
    const unsigned nHome = AddGroup(L"Home");
    const unsigned nAuto = AddGroup(L"Auto");
    const unsigned nHome2 = AddGroup(L"Home2");
    AddGroup(L"NoVariables");
    m_pManager->SetTGVars(TrGrMemberID(nHome, 0), {TGVariable(L"Line of Business", L"Homeowners"),
                                                   TGVariable(L"Dimensions", L"20x10")}, 0, 0);
    m_pManager->SetTGVars(TrGrMemberID(nAuto, 0), {TGVariable(L"Line of Business", L"Auto")}, 0, 0);
    m_pManager->SetTGVars(TrGrMemberID(nHome2, 0), {TGVariable(L"LINE OF BUSINESS", L"Homeowners"),
                                                    TGVariable(L"Dimensions", L"10x10")}, 0, 0);
    struct Case {
        std::vector<TGVariable> vecQuery;
        std::vector<unsigned> vecExpected; // group ids
    };
    const Case cases[] = {
        {{TGVariable(L"Line of Business", L"Homeowners")}, {nHome, nHome2}},
        {{TGVariable(L"line of business", L"Homeowners")}, {nHome, nHome2}},
        {{TGVariable(L"Line of Business", L"homeowners")}, {}}, // values compare exactly
        {{TGVariable(L"Line of Business", L"Auto")}, {nAuto}},
        {{TGVariable(L"Line of Business", L"Homeowners"), TGVariable(L"dimensions", L"10x10")}, {nHome2}},
        {{TGVariable(L"Line", L"Homeowners")}, {}},
    };
    for (const Case& c : cases) {
        const std::wstring strFirst = c.vecQuery[0].GetName() + L"=" + c.vecQuery[0].GetText();
        SCOPED_TRACE(testing::Message() << "query of " << c.vecQuery.size() << " variables, first "
                                        << std::string(strFirst.begin(), strFirst.end()));
        std::vector<TrGrMemberID> vecIDs = {TrGrMemberID(77, 77)};
        ASSERT_TRUE(m_pManager->GetTGByVar(c.vecQuery, vecIDs));
        std::vector<TrGrMemberID> vecExpected;
        for (unsigned nID : c.vecExpected)
            vecExpected.push_back(TrGrMemberID(nID, 0));
        EXPECT_EQ(vecIDs, vecExpected);
    }
}

// --- Variable nodes --------------------------------------------------------

TEST_F(ManagerTest, VariableNodesAreUniqueByNameWithoutRegardToCase) {
    EXPECT_TRUE(m_pManager->AddVarNode(TGVariable(L"Territory", L"US")));
    EXPECT_TRUE(m_pManager->AddVarNode(TGVariable(L"Line of Business", L"Auto")));
    EXPECT_TRUE(m_pManager->AddVarNode(TGVariable(L"TERRITORY", L"CA")));
    ASSERT_EQ(m_pManager->VarNodes().size(), 2u);
    EXPECT_EQ(m_pManager->VarNodes()[0], TGVariable(L"Territory", L"US"));
    EXPECT_EQ(m_pManager->FindVarNode(L"territory"), 0);
    EXPECT_EQ(m_pManager->FindVarNode(L"Line of Business"), 1);
    EXPECT_EQ(m_pManager->FindVarNode(L"Loss Ratio"), -1);

    EXPECT_FALSE(m_pManager->DeleteVarNode(2));
    EXPECT_FALSE(m_pManager->DeleteVarNode(-1));
    EXPECT_TRUE(m_pManager->DeleteVarNode(0));
    EXPECT_EQ(m_pManager->FindVarNode(L"Territory"), -1);
    EXPECT_EQ(m_pManager->FindVarNode(L"Line of Business"), 0);
    // Only real changes reach the store.
    EXPECT_EQ(m_observer.vecEvents, (std::vector<std::string>{"VarNodes(1)", "VarNodes(2)", "VarNodes(1)"}));
}

// --- Call log and observer ---------------------------------------------------

TEST_F(ManagerTest, CallLogListsEveryOperationInOrder) {
    zkdata::ZkTriangleGroupMgrSmPtr pManager = m_pManager;
    zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(Square(3), 7, 0);
    pGroup->GetDataObject()->SetName(L"Caf\u00e9_20x10");
    std::vector<TGVariable> vecVars;
    std::vector<TrGrMemberID> vecIDs;

    pManager->SetBatchUpdate(true);
    pManager->GetTriangleTypeID(L"Paid losses");
    pManager->CreateCustomTriangleType(L"PRE", true, 0);
    pManager->FindVarNode(L"Territory");
    pManager->DeleteVarNode(3);
    pManager->GetTriangleGroup(L"Caf\u00e9_20x10");
    pManager->AddTriangleGroup(pGroup);
    const unsigned nID = pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID;
    pManager->IsCountTriangleType(100);
    pManager->GetTGVars(TrGrMemberID(nID, 0), vecVars);
    pManager->AddVarNode(TGVariable(L"Dimensions", L"20x10"));
    pManager->SetTGVars(TrGrMemberID(nID, 0), vecVars, 0, 0);
    pManager->GetTGByVar({TGVariable(L"Line of Business", L"Auto"), TGVariable(L"Dimensions", L"20x10")}, vecIDs);
    pManager->IsTGExcluded(TrGrMemberID(nID, 0));
    pManager->GetDocumentState();
    pManager->SetDocumentSource(L"20131231");
    pManager->NotifyChange(8);
    pManager->SetBatchUpdate(false);

    const std::string strID = std::to_string(nID);
    const std::vector<std::string> vecExpected = {
        "SetBatchUpdate(true)",
        "GetTriangleTypeID(Paid losses)",
        "CreateCustomTriangleType(PRE)",
        "FindVarNode(Territory)",
        "DeleteVarNode(3)",
        "GetTriangleGroup(Caf\xC3\xA9_20x10)",
        "AddTriangleGroup(Caf\xC3\xA9_20x10)",
        "IsCountTriangleType(100)",
        "GetTGVars(" + strID + ")",
        "AddVarNode(Dimensions)",
        "SetTGVars(" + strID + ")",
        "GetTGByVar(Line of Business,Dimensions)",
        "IsTGExcluded(" + strID + ")",
        "GetDocumentState()",
        "SetDocumentSource(20131231)",
        "NotifyChange(8)",
        "SetBatchUpdate(false)",
    };
    EXPECT_EQ(m_pManager->CallLog(), vecExpected);
    EXPECT_EQ(m_observer.vecEvents,
              (std::vector<std::string>{"BatchUpdate(on)", "TypeCreated(100,amount)", "VarNodes(1)",
                                        "VariablesSet(" + strID + ",0)", "DocumentSource(20131231)",
                                        "BatchUpdate(off)"}));
    EXPECT_EQ(m_pManager->DocumentSource(), L"20131231");
    EXPECT_EQ(m_pManager->GetDocumentState(), 0);

    m_pManager->ClearCallLog();
    m_pManager->SetCallLogEnabled(false);
    pManager->NotifyChange(8);
    EXPECT_TRUE(m_pManager->CallLog().empty());
}

TEST_F(ManagerTest, BatchUpdateReachesTheObserverOnlyOnChanges) {
    m_pManager->SetBatchUpdate(true);
    m_pManager->SetBatchUpdate(true);
    EXPECT_TRUE(m_pManager->InBatchUpdate());
    m_pManager->SetBatchUpdate(false);
    m_pManager->SetBatchUpdate(false);
    EXPECT_FALSE(m_pManager->InBatchUpdate());
    EXPECT_EQ(m_observer.vecEvents, (std::vector<std::string>{"BatchUpdate(on)", "BatchUpdate(off)"}));
}

TEST_F(ManagerTest, RestoringADocumentBypassesObserverAndLog) {
    m_pManager->ClearCallLog();
    m_pManager->RestoreDocumentSource(L"20121231");
    m_pManager->RestoreVarNodes({TGVariable(L"Territory", L"US"), TGVariable(L"territory", L"CA")});
    standin::GroupSmPtr pGroup = standin::NewGroup(Square(3), 7);
    pGroup->SetName(L"G");
    ASSERT_TRUE(m_pManager->RestoreGroup(pGroup, 3));
    EXPECT_TRUE(m_pManager->RestoreVariables(3, {TGVariable(L"Dimensions", L"10x10")}));
    EXPECT_FALSE(m_pManager->RestoreVariables(4, {}));
    EXPECT_TRUE(m_observer.vecEvents.empty());
    EXPECT_TRUE(m_pManager->CallLog().empty());
    EXPECT_EQ(m_pManager->VarNodes().size(), 1u);
    EXPECT_EQ(m_pManager->Variables(3), (std::vector<TGVariable>{TGVariable(L"Dimensions", L"10x10")}));
    EXPECT_EQ(m_pManager->DocumentSource(), L"20121231");
}

} // namespace
