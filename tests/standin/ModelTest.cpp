// The stand-in's groups and members: keeping by name, identities, the
// weighted sum of triangles, saving.
#include "StandInTestSupport.h"

#include <functional>

using namespace standin_test;
using zkfoundation::TrGrMemberID;

namespace {

class GroupTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        m_pManager->SetObserver(&m_observer);
    }

    //! A new group of that name, added to the manager.
    zkdata::ZkTriangleGroupSmPtr AddGroup(const std::wstring& strName) {
        zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(m_pDims, 7, 0);
        pGroup->GetDataObject()->SetName(strName);
        EXPECT_TRUE(m_pManager->AddTriangleGroup(pGroup));
        return pGroup;
    }
    //! A triangle of the group with the given name and rows.
    zkdata::DataTriangleSmPtr AddTriangle(zkdata::ZkTriangleGroupSmPtr pGroup, const std::wstring& strName,
                                          const std::vector<std::vector<double>>& vecRows) {
        zkdata::DataTriangleSmPtr pTriangle = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDims);
        pTriangle->GetDataObject()->SetName(strName);
        EXPECT_TRUE(pTriangle->GetDataObject()->AttachToGroup(pGroup));
        pTriangle->SetData(TriangleOf(m_pDims, vecRows));
        return pTriangle;
    }
    static standin::Group& AsGroup(const zkdata::ZkTriangleGroupSmPtr& pGroup) {
        return dynamic_cast<standin::Group&>(*pGroup);
    }

    standin::ManagerSmPtr m_pManager = standin::MakeManager();
    zkfoundation::DimensionSetSmPtr m_pDims = Square(3);
    RecordingObserver m_observer;
};

TEST_F(GroupTest, NewMembersHaveTheDocumentedDefaults) {
    zkdata::DataTriangleSmPtr pTriangle = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDims);
    ASSERT_TRUE(!!pTriangle);
    // Row i of a 3x3 triangle covers developments 0 to 2 - i; every cell 0.0, flag true.
    ASSERT_EQ(pTriangle->GetData().GetOriginCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pTriangle->GetData().Row(i).size(), static_cast<std::size_t>(3 - i));
        for (const zksysbase::DoubleCell& cell : pTriangle->GetData().Row(i))
            EXPECT_EQ(cell, zksysbase::DoubleCell(0.0, true));
    }
    EXPECT_EQ(pTriangle->GetTriangleType(), 0);
    EXPECT_EQ(pTriangle->GetMultiplier(), 1.0);
    EXPECT_FALSE(pTriangle->IsIncremental());
    EXPECT_EQ(zkdata::TriangleGroupMemberFactory::CreatePremiums(m_pDims)->GetValues(0),
              std::vector<double>(3, 0.0));
    EXPECT_EQ(zkdata::TriangleGroupMemberFactory::CreateExposure(m_pDims)->GetValues(0),
              std::vector<double>(3, 0.0));
    // A free member has no store and identity (0, 0).
    EXPECT_EQ(pTriangle->GetDataObject()->GetStore(), nullptr);
    EXPECT_EQ(pTriangle->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(0, 0));
    // No shape, no object.
    EXPECT_TRUE(!zkdata::TriangleGroupMemberFactory::CreateTriangle(zkfoundation::DimensionSetSmPtr()));
    EXPECT_TRUE(!zkdata::TriangleGroupFactory::CreateTriangleGroup(zkfoundation::DimensionSetSmPtr(), 7, 0));
}

TEST_F(GroupTest, MembersAreKeptByNameAndKindWithIdsInJoiningOrder) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"Acme_20x10");
    const unsigned nID = AsGroup(pGroup).GetID();
    EXPECT_NE(nID, 0u);
    EXPECT_EQ(pGroup->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(nID, 0));

    zkdata::DataTriangleSmPtr pPaid = AddTriangle(pGroup, L"PL(C)", {{1, 2, 3}, {4, 5}, {6}});
    zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
    pSet->GetDataObject()->SetName(L"PL(C)"); // same name, other kind
    ASSERT_TRUE(pSet->GetDataObject()->AttachToGroup(pGroup));
    pSet->SetTriangle(pPaid);
    zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(m_pDims);
    pPremiums->GetDataObject()->SetName(L"EP");
    ASSERT_TRUE(pPremiums->GetDataObject()->AttachToGroup(pGroup));

    EXPECT_TRUE(pGroup->GetTriangle(L"PL(C)") == pPaid);
    EXPECT_TRUE(pGroup->GetModellingSet(L"PL(C)") == pSet);
    EXPECT_TRUE(pGroup->GetPremiums(L"EP") == pPremiums);
    EXPECT_TRUE(!pGroup->GetExposure(L"EP"));
    EXPECT_TRUE(!pGroup->GetTriangle(L"pl(c)")); // names are exact
    EXPECT_EQ(pPaid->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(nID, 1));
    EXPECT_EQ(pSet->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(nID, 2));
    EXPECT_EQ(pPremiums->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(nID, 3));
    // A member's store is its group's.
    EXPECT_EQ(pPaid->GetDataObject()->GetStore(), pGroup->GetDataObject()->GetStore());

    // A second member of a taken name is refused and stays free.
    zkdata::DataTriangleSmPtr pOther = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDims);
    pOther->GetDataObject()->SetName(L"PL(C)");
    EXPECT_FALSE(pOther->GetDataObject()->AttachToGroup(pGroup));
    EXPECT_TRUE(pGroup->GetTriangle(L"PL(C)") == pPaid);
    EXPECT_EQ(pOther->GetDataObject()->GetStore(), nullptr);

    const std::vector<zkdata::ModellingSetSmPtr> vecSets = AsGroup(pGroup).ModellingSets();
    ASSERT_EQ(vecSets.size(), 1u);
    EXPECT_TRUE(vecSets[0]->GetTriangle() == pPaid);
}

TEST_F(GroupTest, RenamingReKeysTheMemberInItsGroup) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pType4 = AddTriangle(pGroup, L"Type4", {{1, 2, 3}, {4, 5}, {6}});
    AddTriangle(pGroup, L"PL(C)", {{1, 1, 1}, {1, 1}, {1}});

    EXPECT_TRUE(pType4->GetDataObject()->SetName(L"PL(C)G"));
    EXPECT_TRUE(!pGroup->GetTriangle(L"Type4"));
    EXPECT_TRUE(pGroup->GetTriangle(L"PL(C)G") == pType4);
    EXPECT_EQ(pType4->GetDataObject()->GetIdentity()->GetID().nMemberID, 1u); // identity unchanged

    // A name another triangle of the group has is refused; the old name stays.
    EXPECT_FALSE(pType4->GetDataObject()->SetName(L"PL(C)"));
    EXPECT_EQ(pType4->GetDataObject()->GetName(), L"PL(C)G");
    EXPECT_TRUE(pGroup->GetTriangle(L"PL(C)G") == pType4);

    // Groups are re-keyed in their manager the same way.
    AddGroup(L"Other");
    EXPECT_FALSE(pGroup->GetDataObject()->SetName(L"Other"));
    EXPECT_TRUE(pGroup->GetDataObject()->SetName(L"Renamed"));
    EXPECT_TRUE(!m_pManager->GetTriangleGroup(L"G"));
    EXPECT_TRUE(m_pManager->GetTriangleGroup(L"Renamed") == pGroup);
}

// Enough members that the table by name grows and names collide: after
// renames and departures in a mixed order, every member is found under its
// name and under no other, and the visit lists the named ones in joining order.
TEST_F(GroupTest, ManyMembersStayFoundThroughRenamesAndDepartures) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::ZkTriangleGroupSmPtr pOther = AddGroup(L"Other");
    const int nCount = 300;
    std::vector<zkdata::DataTriangleSmPtr> vecTriangles;
    for (int k = 0; k < nCount; ++k)
        vecTriangles.push_back(AddTriangle(pGroup, L"T" + std::to_wstring(k), {{1, 2, 3}, {4, 5}, {6}}));
    // Every third is renamed, every fifth moves to the other group, every seventh is renamed to nothing.
    std::vector<std::wstring> vecExpected(nCount);
    for (int k = 0; k < nCount; ++k) {
        vecExpected[k] = L"T" + std::to_wstring(k);
        if (k % 3 == 0) {
            vecExpected[k] = L"R" + std::to_wstring(k);
            ASSERT_TRUE(vecTriangles[k]->GetDataObject()->SetName(vecExpected[k]));
        }
        if (k % 5 == 0) {
            ASSERT_TRUE(vecTriangles[k]->GetDataObject()->AttachToGroup(pOther));
            vecExpected[k].clear();
        } else if (k % 7 == 0) {
            ASSERT_TRUE(vecTriangles[k]->GetDataObject()->SetName(L""));
            vecExpected[k].clear();
        }
    }
    struct Visitor : standin::GroupVisitor {
        std::vector<std::wstring> vecNames;
        void VisitTriangle(const standin::DataTriangle& triangle) override { vecNames.push_back(triangle.GetName()); }
        void VisitPremiums(const standin::PremiumsObject&) override {}
        void VisitExposure(const standin::ExposureObject&) override {}
        void VisitModellingSet(const standin::ModellingSet&) override {}
    } visitor;
    AsGroup(pGroup).VisitNamed(visitor);
    std::vector<std::wstring> vecNamed;
    for (int k = 0; k < nCount; ++k) {
        const std::wstring strOld = L"T" + std::to_wstring(k);
        if (vecExpected[k].empty()) {
            EXPECT_TRUE(!pGroup->GetTriangle(strOld)) << k;
            EXPECT_TRUE(!pGroup->GetTriangle(L"R" + std::to_wstring(k))) << k;
            continue;
        }
        vecNamed.push_back(vecExpected[k]);
        EXPECT_TRUE(pGroup->GetTriangle(vecExpected[k]) == vecTriangles[k]) << k;
        if (vecExpected[k] != strOld) {
            EXPECT_TRUE(!pGroup->GetTriangle(strOld)) << k;
        }
    }
    EXPECT_EQ(visitor.vecNames, vecNamed);
    EXPECT_TRUE(pOther->GetTriangle(L"R15") == vecTriangles[15]);
    EXPECT_TRUE(pOther->GetTriangle(L"T5") == vecTriangles[5]);
}

// New triangles of one shape share the set they were shaped by until one
// hands it out: what is done to one triangle's set is done to its own only.
TEST_F(GroupTest, NewTrianglesOfOneShapeKeepTheirSetsApart) {
    const zkfoundation::DimensionSetSmPtr pDims = Square(5);
    const zkdata::DataTriangleSmPtr pFirst = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
    const zkdata::DataTriangleSmPtr pSecond = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
    ASSERT_TRUE(pFirst->GetData().GetDimensions()->LimitDevelopment(2));
    EXPECT_EQ(pFirst->GetData().GetDimensions()->GetLastDevelopment(), 2);
    EXPECT_EQ(pSecond->GetData().GetDimensions()->GetLastDevelopment(), 4);
    EXPECT_EQ(pDims->GetLastDevelopment(), 4);
    const zkdata::DataTriangleSmPtr pThird = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
    EXPECT_EQ(pThird->GetData().GetDimensions()->GetLastDevelopment(), 4);
    EXPECT_EQ(RowsOf(pThird->GetData()), RowsOf(zkdata::DoubleTriangle(*pDims)));
    // A set changed after a triangle was made shapes the next one as it is now.
    ASSERT_TRUE(pDims->LimitDevelopment(1));
    const zkdata::DataTriangleSmPtr pFourth = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
    EXPECT_EQ(pFourth->GetData().GetDimensions()->GetLastDevelopment(), 1);
    EXPECT_EQ(RowsOf(pFourth->GetData()), RowsOf(zkdata::DoubleTriangle(*pDims)));
}

TEST_F(GroupTest, AttachingToAnotherGroupMovesTheMember) {
    zkdata::ZkTriangleGroupSmPtr pFirst = AddGroup(L"First");
    zkdata::ZkTriangleGroupSmPtr pSecond = AddGroup(L"Second");
    zkdata::DataTriangleSmPtr pTriangle = AddTriangle(pFirst, L"PL(C)", {{1, 2, 3}, {4, 5}, {6}});
    ASSERT_TRUE(pTriangle->GetDataObject()->AttachToGroup(pSecond));
    EXPECT_TRUE(!pFirst->GetTriangle(L"PL(C)"));
    EXPECT_TRUE(pSecond->GetTriangle(L"PL(C)") == pTriangle);
    EXPECT_EQ(pTriangle->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(AsGroup(pSecond).GetID(), 1));
    // Only stand-in groups can take members.
    EXPECT_FALSE(pTriangle->GetDataObject()->AttachToGroup(zkdata::ZkTriangleGroupSmPtr()));
}

TEST_F(GroupTest, DecumulateTurnsTheMembersDataIncremental) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pTriangle = AddTriangle(pGroup, L"PL(I)", {{10, 30, 60}, {5, 5}, {7}});
    pTriangle->Decumulate();
    EXPECT_EQ(RowsOf(pTriangle->GetData()), (std::vector<std::vector<double>>{{10, 20, 30}, {5, 0}, {7}}));
    EXPECT_TRUE(pTriangle->IsIncremental());
    pTriangle->SetIncremental(false);
    EXPECT_FALSE(pTriangle->GetData().IsIncremental());
}

// --- Weighted sum ----------------------------------------------------------

TEST_F(GroupTest, AggregateIsTheCellWiseWeightedSum) {
    const std::vector<std::vector<double>> vecA = {{10, 20, 30}, {40, 50}, {60}};
    const std::vector<std::vector<double>> vecB = {{1, 2, 3}, {4, 5}, {6}};
    struct Case {
        double dWeightA, dWeightB;
        std::vector<std::vector<double>> vecExpected; // worked out by hand from A and B above
    };
    const Case cases[] = {
        // wA    wB     expected
        {1.0, -1.0, {{9, 18, 27}, {36, 45}, {54}}},
        {1.0, 1.0, {{11, 22, 33}, {44, 55}, {66}}},
        {0.5, 2.0, {{7, 14, 21}, {28, 35}, {42}}},
    };
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pA = AddTriangle(pGroup, L"A", vecA);
    zkdata::DataTriangleSmPtr pB = AddTriangle(pGroup, L"B", vecB);
    pA->SetMultiplier(1000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weights " << c.dWeightA << ", " << c.dWeightB);
        zkdata::ModellingSetSmPtr pSet =
            pGroup->CreateAggregateDataset({pA, pB}, {c.dWeightA, c.dWeightB}, true, 2, 0);
        ASSERT_TRUE(!!pSet);
        zkdata::DataTriangleSmPtr pSum = pSet->GetTriangle();
        ASSERT_TRUE(!!pSum);
        EXPECT_EQ(RowsOf(pSum->GetData()), c.vecExpected);
        EXPECT_EQ(pSum->GetTriangleType(), 2);
        EXPECT_TRUE(pSum->IsIncremental());
        EXPECT_EQ(pSum->GetMultiplier(), 1000.0);
    }
}

TEST_F(GroupTest, AggregateAndsTheFlags) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pA = AddTriangle(pGroup, L"A", {{1, 1, 1}, {1, 1}, {1}});
    zkdata::DoubleTriangle data = TriangleOf(m_pDims, {{2, 2, 2}, {2, 2}, {2}});
    data.SetCell(1, 1, zksysbase::DoubleCell(2.0, false));
    zkdata::DataTriangleSmPtr pB = AddTriangle(pGroup, L"B", {});
    pB->SetData(data);
    zkdata::ModellingSetSmPtr pSet = pGroup->CreateAggregateDataset({pA, pB}, {1.0, 1.0}, false, 5, 0);
    ASSERT_TRUE(!!pSet);
    const zkdata::DoubleTriangle& sum = pSet->GetTriangle()->GetData();
    EXPECT_EQ(sum.Cell(1, 1), zksysbase::DoubleCell(3.0, false));
    EXPECT_EQ(sum.Cell(1, 0), zksysbase::DoubleCell(3.0, true));
    EXPECT_FALSE(pSet->GetTriangle()->IsIncremental());
}

// A cell of the sum is filled where a cell of one operand is; an operand
// with every cell filled fills every cell of the sum.
TEST_F(GroupTest, AggregateFillsTheCellsThatAnOperandFilled) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    auto filled = [](unsigned char nBits) { return standin::FilledCells::FromBits({nBits}); };
    struct Case {
        std::vector<standin::FilledCells> vecOperands;
        standin::FilledCells expected;
    } const cases[] = {
        {{filled(0x05), filled(0x11)}, filled(0x15)},
        {{filled(0x05), standin::FilledCells()}, standin::FilledCells()},
        {{filled(0x00), filled(0x00)}, filled(0x00)},
    };
    int nTriangle = 0;
    for (const Case& c : cases) {
        std::vector<zkdata::DataTriangleConstSmPtr> vecTriangles;
        for (std::size_t k = 0; k < c.vecOperands.size(); ++k) {
            zkdata::DataTriangleSmPtr pTriangle =
                AddTriangle(pGroup, L"T" + std::to_wstring(++nTriangle), {{1, 1, 1}, {1, 1}, {1}});
            dynamic_cast<standin::DataTriangle&>(*pTriangle).SetFilled(c.vecOperands[k]);
            vecTriangles.push_back(pTriangle);
        }
        zkdata::ModellingSetSmPtr pSet = pGroup->CreateAggregateDataset(vecTriangles, {1.0, 1.0}, false, 5, 0);
        ASSERT_TRUE(!!pSet);
        EXPECT_EQ(dynamic_cast<standin::DataTriangle&>(*pSet->GetTriangle()).GetFilled(), c.expected);
    }
}

TEST_F(GroupTest, AggregateOfMismatchedOperandsIsNull) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pA = AddTriangle(pGroup, L"A", {{1, 1, 1}, {1, 1}, {1}});
    zkdata::DataTriangleSmPtr pWide = zkdata::TriangleGroupMemberFactory::CreateTriangle(Square(4));
    struct Case {
        const char* szWhat;
        std::vector<zkdata::DataTriangleConstSmPtr> vecTriangles;
        std::vector<double> vecWeights;
    };
    const Case cases[] = {
        {"different shapes", {pA, pWide}, {1.0, 1.0}},
        {"a null triangle", {pA, zkdata::DataTriangleSmPtr()}, {1.0, 1.0}},
        {"fewer weights than triangles", {pA, pA}, {1.0}},
        {"no triangles", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_TRUE(!pGroup->CreateAggregateDataset(c.vecTriangles, c.vecWeights, false, 5, 0));
    }
    EXPECT_EQ(AsGroup(pGroup).UnnamedCount(), 0u);
}

TEST_F(GroupTest, AggregateResultJoinsTheGroupUnnamedUntilNamed) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pA = AddTriangle(pGroup, L"A", {{1, 1, 1}, {1, 1}, {1}});
    zkdata::ModellingSetSmPtr pSet = pGroup->CreateAggregateDataset({pA, pA}, {1.0, 1.0}, false, 5, 0);
    ASSERT_TRUE(!!pSet);
    EXPECT_EQ(AsGroup(pGroup).UnnamedCount(), 2u);
    EXPECT_EQ(AsGroup(pGroup).ModellingSets().size(), 0u);
    EXPECT_EQ(pSet->GetDataObject()->GetIdentity()->GetID().nGroupID, AsGroup(pGroup).GetID());

    pSet->GetDataObject()->SetName(L"IL(C)");
    pSet->GetTriangle()->GetDataObject()->SetName(L"IL(C)");
    EXPECT_TRUE(pGroup->GetModellingSet(L"IL(C)") == pSet);
    EXPECT_TRUE(pGroup->GetTriangle(L"IL(C)") == pSet->GetTriangle());
    EXPECT_EQ(AsGroup(pGroup).UnnamedCount(), 0u);
}

// --- Saving ------------------------------------------------------------------

TEST_F(GroupTest, SavingDropsUnnamedMembersAndTellsTheObserver) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pA = AddTriangle(pGroup, L"A", {{1, 1, 1}, {1, 1}, {1}});
    // The helper set of an overwrite: used for its data only, never named.
    zkdata::ModellingSetSmPtr pHelper = pGroup->CreateAggregateDataset({pA, pA}, {1.0, -1.0}, false, 5, 0);
    ASSERT_TRUE(!!pHelper);
    EXPECT_FALSE(AsGroup(pGroup).IsSaved());

    zkdata::DataStoreProt* pStore = pGroup->GetDataObject()->GetStore();
    ASSERT_NE(pStore, nullptr);
    EXPECT_TRUE(pStore->SaveChanges(0, 0));
    EXPECT_TRUE(AsGroup(pGroup).IsSaved());
    EXPECT_EQ(AsGroup(pGroup).UnnamedCount(), 0u);
    EXPECT_EQ(AsGroup(pGroup).Triangles().size(), 1u);
    EXPECT_EQ(pHelper->GetDataObject()->GetStore(), nullptr); // free again
    EXPECT_EQ(pHelper->GetDataObject()->GetIdentity()->GetID(), TrGrMemberID(0, 0));
    EXPECT_EQ(m_observer.vecEvents.back(), "GroupSaved(" + std::to_string(AsGroup(pGroup).GetID()) + ")");

    // Any change afterwards makes the group unsaved again.
    pA->SetMultiplier(1000.0);
    EXPECT_FALSE(AsGroup(pGroup).IsSaved());
}

TEST_F(GroupTest, SaveFailsOutsideADocumentAndWhenTheObserverRefuses) {
    zkdata::ZkTriangleGroupSmPtr pFree = zkdata::TriangleGroupFactory::CreateTriangleGroup(m_pDims, 7, 0);
    EXPECT_FALSE(pFree->GetDataObject()->GetStore()->SaveChanges(0, 0));

    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    m_observer.bAcceptSave = false;
    EXPECT_FALSE(pGroup->GetDataObject()->GetStore()->SaveChanges(0, 0));
    EXPECT_FALSE(AsGroup(pGroup).IsSaved());
    m_observer.bAcceptSave = true;
    EXPECT_TRUE(pGroup->GetDataObject()->GetStore()->SaveChanges(0, 0));
}

TEST_F(GroupTest, MembersOutlivingTheirGroupBecomeFree) {
    zkdata::DataTriangleSmPtr pTriangle;
    {
        zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(m_pDims, 7, 0);
        pTriangle = AddTriangle(pGroup, L"PL(C)", {{1, 1, 1}, {1, 1}, {1}});
    }
    EXPECT_EQ(pTriangle->GetDataObject()->GetStore(), nullptr);
    EXPECT_EQ(pTriangle.getRefCounter()->GetRefCount(), 1);
}

// --- Fault plan ------------------------------------------------------------

TEST_F(GroupTest, EveryPlannedFaultAnswersTheFailureValueOnceAtTheRightCall) {
    zkdata::ZkTriangleGroupSmPtr pGroup = AddGroup(L"G");
    zkdata::DataTriangleSmPtr pA = AddTriangle(pGroup, L"A", {{1, 1, 1}, {1, 1}, {1}});
    zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
    zkdata::ZkTriangleGroupMgrSmPtr pManager = m_pManager;
    int nNextName = 0;
    const std::vector<zkfoundation::TGVariable> vecVars = {zkfoundation::TGVariable(L"Line of Business", L"x")};
    const zkfoundation::TrGrMemberID id = pGroup->GetDataObject()->GetIdentity()->GetID();

    struct Case {
        const char* szOperation;
        std::function<bool()> succeeds; // one call; true when it did not fail
    };
    const Case cases[] = {
        {"CreateTriangleGroup", [&] { return !!zkdata::TriangleGroupFactory::CreateTriangleGroup(m_pDims, 7, 0); }},
        {"CreateTriangle", [&] { return !!zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDims); }},
        {"CreatePremiums", [&] { return !!zkdata::TriangleGroupMemberFactory::CreatePremiums(m_pDims); }},
        {"CreateExposure", [&] { return !!zkdata::TriangleGroupMemberFactory::CreateExposure(m_pDims); }},
        {"CreateModellingSet", [&] { return !!zkdata::TriangleGroupMemberFactory::CreateModellingSet(); }},
        {"AddTriangleGroup",
         [&] {
             zkdata::ZkTriangleGroupSmPtr p = standin::NewGroup(m_pDims, 7);
             p->GetDataObject()->SetName(L"New" + std::to_wstring(++nNextName));
             return pManager->AddTriangleGroup(p);
         }},
        {"GetTGVars",
         [&] {
             std::vector<zkfoundation::TGVariable> vec;
             return pManager->GetTGVars(id, vec);
         }},
        {"SetTGVars", [&] { return pManager->SetTGVars(id, vecVars, 0, 0); }},
        {"GetTGByVar",
         [&] {
             std::vector<TrGrMemberID> vec;
             return pManager->GetTGByVar(vecVars, vec);
         }},
        {"AddVarNode", [&] { return pManager->AddVarNode(vecVars[0]); }},
        {"CreateCustomTriangleType",
         [&] { return pManager->CreateCustomTriangleType((L"T" + std::to_wstring(++nNextName)).c_str(), true, 0) != -1; }},
        {"SaveChanges", [&] { return pGroup->GetDataObject()->GetStore()->SaveChanges(0, 0); }},
        {"GetStore", [&] { return pGroup->GetDataObject()->GetStore() != nullptr; }},
        {"CreateAggregateDataset", [&] { return !!pGroup->CreateAggregateDataset({pA, pA}, {1.0, 1.0}, false, 5, 0); }},
        {"SetLinkedTriangle", [&] { return pSet->SetLinkedTriangle(pA); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szOperation);
        standin::FaultPlan::Instance().FailAt(c.szOperation, 2);
        EXPECT_TRUE(c.succeeds());
        EXPECT_FALSE(c.succeeds());
        EXPECT_TRUE(c.succeeds());
    }
}

} // namespace
