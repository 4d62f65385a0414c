// buildTriangleGroup driven directly: outcomes, failures, the members and the
// derived triangles that land in the stand-in host.
#include "BuildFixture.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace buildtest {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the group's own order. The tests compare the whole list, so they fix the order in which
// the builder adds its triangles as well as their names.
std::vector<std::wstring> triangleNames(const standin::GroupSmPtr& pGroup) {
    std::vector<std::wstring> vecNames;
    for (const auto& pTriangle : pGroup->Triangles())
        vecNames.push_back(pTriangle->GetDataObject()->GetName());
    return vecNames;
}

// An empty string stands for a set without premiums, so a table of cases can write "" for none and
// no null pointer is followed.
std::wstring premiumsName(const zkdata::ModellingSetSmPtr& pSet) {
    zkdata::PremiumsObjectSmPtr pPremiums = pSet->GetPremiums();
    return !pPremiums ? L"" : pPremiums->GetDataObject()->GetName();
}
std::wstring exposureName(const zkdata::ModellingSetSmPtr& pSet) {
    zkdata::ExposureObjectSmPtr pExposure = pSet->GetExposure();
    return !pExposure ? L"" : pExposure->GetDataObject()->GetName();
}
std::wstring linkedName(const zkdata::ModellingSetSmPtr& pSet) {
    zkdata::DataTriangleSmPtr pLinked = pSet->GetLinkedTriangle();
    return !pLinked ? L"" : pLinked->GetDataObject()->GetName();
}

// The name must match exactly, case included, and the first match wins. The text "<absent>" keeps
// a missing variable apart from one that exists with an empty text.
std::wstring variableText(const std::vector<zkfoundation::TGVariable>& vecVars, const std::wstring& strName) {
    for (const auto& var : vecVars) {
        if (var.GetName() == strName)
            return var.GetText();
    }
    return L"<absent>";
}

// ---------------------------------------------------------------------------
// Outcomes
// ---------------------------------------------------------------------------

TEST_F(BuildFixture, BlockWithoutPaidLossesIsSkippedBeforeAnyHostCall) {
    fillBlock(false);
    removeCode(38);
    // The harness copies both ratios from the result whatever the outcome, so starting them at 1.0
    // shows that the NaN checked below comes from this build.
    m_pImporter->m_dLossRatio = 1.0;
    m_pImporter->m_dSurvivalRatio = 1.0;

    ASSERT_TRUE(build(L"Acme 10x10"));
    // The fixture starts the ID at 4242, so 0 shows that a skip does write the ID, unlike a
    // failure, which leaves it alone.
    EXPECT_EQ(m_nGroupID, 0u);
    EXPECT_EQ(m_pImporter->m_nSkipped, 1);
    EXPECT_EQ(m_pImporter->m_nCreated + m_pImporter->m_nUpdated, 0);
    EXPECT_TRUE(std::isnan(m_pImporter->m_dLossRatio));
    EXPECT_TRUE(std::isnan(m_pImporter->m_dSurvivalRatio));
    // Registering the triangle types also talks to the manager, but freshDocument() clears the log
    // and the fault plan afterwards. What is seen here can only come from the build.
    EXPECT_TRUE(m_pManager->CallLog().empty());
    for (const char* szOperation : {"CreateTriangleGroup", "CreateTriangle", "CreatePremiums", "CreateExposure",
                                    "CreateModellingSet", "CreateAggregateDataset", "GetStore", "SaveChanges"})
        EXPECT_EQ(standin::FaultPlan::Instance().Calls(szOperation), 0) << szOperation;
    EXPECT_TRUE(m_pManager->Groups().empty());
    EXPECT_EQ(logLines(), std::vector<std::wstring>{L"Acme 10x10 skipped"});
}

TEST_F(BuildFixture, GroupWhosePaidLossesArePositiveOnlyBefore2004IsBuiltButNotSaved) {
    // A 20x10 group looks at the paid losses from 2004 on only.
    use20x10();
    // The block is filled after the switch to 20x10, since triangle() sizes its data by the
    // current set and finds 2004 at the last origin less 9, here origin 10.
    fillBlock(false);
    // Paid losses are 0 in the block years and 250 in 1994..2003. A test that looked at all 20
    // origins would find positive losses and save the group.
    replace(38, triangle([](int, int) { return 0.0; }, 250.0));

    ASSERT_TRUE(build(L"Acme 20x10"));
    EXPECT_EQ(m_nGroupID, 0u);
    // A skip counts as a successful call: build() returns true, and only the counter, the zero ID
    // and the log line tell it from a created group.
    EXPECT_EQ(m_pImporter->m_nSkipped, 1);
    EXPECT_EQ(m_pImporter->m_nCreated, 0);
    standin::GroupSmPtr pGroup = group(L"Acme 20x10");
    ASSERT_TRUE(!!pGroup);
    EXPECT_FALSE(pGroup->IsSaved());
    // The incremental twin is already there, so the paid-loss decision falls after the derived
    // triangles are made. The group therefore stays in the document, unsaved, when the answer is
    // no.
    EXPECT_TRUE(!!pGroup->GetTriangle(L"PL(I)"));
    EXPECT_EQ(standin::FaultPlan::Instance().Calls("SaveChanges"), 0);
    for (const std::string& strCall : m_pManager->CallLog())
        EXPECT_EQ(strCall.find("SetTGVars"), std::string::npos) << strCall;
    EXPECT_EQ(logLines(), std::vector<std::wstring>{L"Acme 20x10 skipped"});
}

TEST_F(BuildFixture, NewGroupIsCreatedSavedAndLogged) {
    fillBlock(false);
    ASSERT_TRUE(build(L"Acme 10x10")) << m_pImporter->m_strErrorMessage;
    standin::GroupSmPtr pGroup = group(L"Acme 10x10");
    ASSERT_TRUE(!!pGroup);
    EXPECT_TRUE(pGroup->IsSaved());
    EXPECT_EQ(pGroup->UnnamedCount(), 0u);
    // The ID handed back must be the host's own ID of the group, because later calls such as
    // Variables() look the group up by it.
    EXPECT_EQ(m_nGroupID, pGroup->GetID());
    EXPECT_NE(m_nGroupID, 0u);
    EXPECT_EQ(m_pImporter->m_nCreated, 1);
    EXPECT_EQ(m_pImporter->m_nUpdated + m_pImporter->m_nSkipped, 0);
    EXPECT_EQ(logLines(), std::vector<std::wstring>{L"Acme 10x10 created"});
}

TEST_F(BuildFixture, ExistingGroupIsRefusedWithoutUpdate) {
    fillBlock(false);
    ASSERT_TRUE(build(L"Acme 10x10"));
    const std::size_t nTriangles = group(L"Acme 10x10")->Triangles().size();
    m_pManager->ClearCallLog();
    // The first build has stored a real ID here. Putting 4242 back makes it visible that the
    // refused build does not touch it.
    m_nGroupID = 4242;

    EXPECT_FALSE(build(L"Acme 10x10", false));
    EXPECT_EQ(m_pImporter->m_strErrorMessage, L"Acme 10x10 already exists and cannot be imported");
    // The lookup by name is the whole traffic with the host, so the refusal comes before anything
    // in the existing group can change.
    EXPECT_EQ(m_pManager->CallLog(), std::vector<std::string>{"GetTriangleGroup(Acme 10x10)"});
    EXPECT_EQ(m_nGroupID, 4242u);
    EXPECT_EQ(m_pImporter->m_nCreated, 1);
    EXPECT_EQ(m_pImporter->m_nUpdated + m_pImporter->m_nSkipped, 0);
    EXPECT_EQ(group(L"Acme 10x10")->Triangles().size(), nTriangles);
    EXPECT_TRUE(group(L"Acme 10x10")->IsSaved());
    EXPECT_EQ(logLines(), std::vector<std::wstring>{L"Acme 10x10 created"});
}

TEST_F(BuildFixture, ExistingGroupIsUpdatedInPlace) {
    fillCompany();
    fillBlock(false);
    ASSERT_TRUE(build(L"Acme 10x10"));
    standin::GroupSmPtr pGroup = group(L"Acme 10x10");
    const unsigned nID = m_nGroupID;
    const std::vector<std::wstring> vecNames = triangleNames(pGroup);
    // These handles are kept from before the update, so the test can tell an object that was
    // refilled from a new one of the same name.
    zkdata::ModellingSetSmPtr pILSet = pGroup->GetModellingSet(L"IL(C)");
    zkdata::DataTriangleSmPtr pIL = pGroup->GetTriangle(L"IL(C)");
    // The user renamed nothing but keeps a variable of his own and one whose
    // name differs from the builder's only in case.
    ASSERT_TRUE(m_pManager->SetTGVars(zkfoundation::TrGrMemberID(nID, 0),
                                      {zkfoundation::TGVariable(L"loss ratio", L"old"),
                                       zkfoundation::TGVariable(L"Analyst", L"J. Smith")},
                                      0, 0));

    // The re-import raises the held ultimates from 600 to 700.
    fillBlock(false);
    // fillBlock() empties the list first, so this second input holds the same columns as the first
    // with only the held ultimates changed. The company record is not cleared and is used again.
    replace(37, triangle([](int, int) { return 700.0; }));
    // Cleared so that the match with nID below has to come from the second build.
    m_nGroupID = 0;
    ASSERT_TRUE(build(L"Acme 10x10", true)) << m_pImporter->m_strErrorMessage;

    EXPECT_EQ(m_nGroupID, nID);
    EXPECT_EQ(m_pImporter->m_nCreated, 1);
    EXPECT_EQ(m_pImporter->m_nUpdated, 1);
    EXPECT_EQ(m_pManager->Groups().size(), 1u);
    EXPECT_EQ(triangleNames(pGroup), vecNames);
    EXPECT_TRUE(pGroup->IsSaved());
    EXPECT_EQ(pGroup->UnnamedCount(), 0u);
    // Same objects, new figures: IL(C)(3, 4) = 700 - (200 - 20 x 4) = 580.
    EXPECT_TRUE(pGroup->GetModellingSet(L"IL(C)") == pILSet);
    EXPECT_TRUE(pGroup->GetTriangle(L"IL(C)") == pIL);
    EXPECT_DOUBLE_EQ(cellOf(pIL, 3, 4), 580.0);
    EXPECT_EQ(pIL->GetTriangleType(), 5);
    EXPECT_FALSE(pIL->IsIncremental());
    EXPECT_DOUBLE_EQ(pIL->GetMultiplier(), 1000.0);
    EXPECT_TRUE(pILSet->GetTriangle() == pIL);

    // Variables: the inherited ones stay, the builder's replace theirs.
    // Loss ratio 10 x 700 / 12500 x 100 = 56.
    const std::vector<zkfoundation::TGVariable> vecVars = m_pManager->Variables(nID);
    // Both spellings are counted together. A total of 1 shows that the builder's variable took the
    // place of the lower-case one, so names are matched without regard to case, and its own
    // spelling is the one that remains.
    std::size_t nLossRatios = 0;
    for (const auto& var : vecVars)
        nLossRatios += var.GetName() == L"Loss Ratio" || var.GetName() == L"loss ratio";
    EXPECT_EQ(nLossRatios, 1u);
    // The premiums 1000 to 1800 add up to 12600, and the -100 of 2013 brings them to 12500, so the
    // negative year does count in the ratio. The text is the band, a backslash and the value with
    // two decimals; 56 lies in the band above 50 and up to 60.
    EXPECT_EQ(variableText(vecVars, L"Loss Ratio"), L"50<LR<=60\\56.00");
    EXPECT_EQ(variableText(vecVars, L"Analyst"), L"J. Smith");
    // An empty directory value adds no variable the group did not have (a
    // fresh import would not have it either).
    EXPECT_EQ(variableText(vecVars, L"State"), L"<absent>");
    EXPECT_EQ(logLines(), (std::vector<std::wstring>{L"Acme 10x10 created", L"Acme 10x10 updated"}));
}

TEST_F(BuildFixture, PaidLossesStoredIncrementalBreakThePaidAssertion) {
    // A paid entry kept incremental is named "PL(I)"; without "PL(C)" the
    // builder has no cumulative paid figures to test.
    fillBlock(false);
    // Type 1 is the paid triangle, and in the block without gross columns one entry has it. The
    // flag decides both the stored form and the name the entry gets.
    for (auto& entry : m_pImporter->m_vecTriangles) {
        if (entry.nTypeID == 1)
            entry.bStoreIncremental = true;
    }
    // Caught by hand because the fields of the exception are compared as well as its type. It
    // passes through build(), so this case does not end as a Failed result with an error text.
    try {
        build(L"Acme 10x10");
        FAIL() << "no assertion";
    } catch (const zksysbase::AssertionException& e) {
        EXPECT_EQ(e.getMessage(), "!!pPLI && !!pPLC");
        EXPECT_EQ(e.getFile(), "ambestImporter");
        // File, line and version are compared as fixed values, so a change to what the assertion
        // reports breaks this test even if the condition stays the same.
        EXPECT_EQ(e.getLineNumber(), 1678);
        EXPECT_EQ(e.getTorvaVersion(), "11.03");
        EXPECT_EQ(e.getAssertionType(), 0);
    }
    // The exception undoes nothing: the group is already in the document with the triangles made
    // so far.
    EXPECT_TRUE(!!group(L"Acme 10x10")->GetTriangle(L"PL(I)"));
}

TEST_F(BuildFixture, EachFailingHostOperationEndsTheBuildWithItsMessage) {
    // The 10x10 block without gross columns has six triangle entries (PL, Ultimate
    // Held, Bulk & IBNR, Prem_DAA, Prem_Ceded, NCR, in that order), then "EP":
    // the 7th triangle made is "PL(I)", the 1st exposure "Exp_NCR", the 2nd
    // "Exp_EP", the 1st premiums "EP", the 2nd "Ultimate Held".
    struct Case {
        const char* szOperation; // failing operation of the stand-in host
        int nCall;               // its n-th call fails
        bool bExisting;          // the group exists and may be updated
        const wchar_t* szMessage; // after the group name
        bool bSaved;             // the group is saved all the same
    };
    // The rows also fix the order of the last steps. A failure in AddVarNode or SetTGVars leaves a
    // saved group, so the variables are written after the save, while the failures of GetStore and
    // SaveChanges share one message and leave the new group unsaved.
    const Case aCases[] = {
        {"CreateTriangleGroup", 1, false, L": failed in CreateTriangleGroup()", false},
        {"AddTriangleGroup", 1, false, L": failed in AddTriangleGroup()", false},
        {"GetTGVars", 1, true, L": failed in GetTGVars()", true},
        {"CreatePremiums", 1, false, L": failed in CreatePremiums()", false},
        {"CreatePremiums", 2, false, L": failed in CreatePremiums()", false},
        {"CreateExposure", 1, false, L": failed in CreateExposure()", false},
        {"CreateExposure", 2, false, L": failed in CreateExposure()", false},
        {"CreateTriangle", 1, false, L": failed in CreateTriangleWithData()", false},
        {"CreateModellingSet", 1, false, L": failed in CreateDatasetForTriangle()", false},
        {"CreateAggregateDataset", 1, false, L": failed in AggregateTriangles()", false},
        {"CreateTriangle", 7, false, L": failed in DecumulateTriangle()", false},
        {"SaveChanges", 1, false, L": failed in SaveChanges()", false},
        {"GetStore", 1, false, L": failed in SaveChanges()", false},
        {"AddVarNode", 1, false, L": failed in AddVarNode()", true},
        {"SetTGVars", 1, false, L": failed in SetTGVars()", true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.szOperation) + " #" + std::to_string(c.nCall));
        // A new document per row clears the earlier group, the counters and the fault plan, so the
        // n-th call is counted from a clean start.
        freshDocument();
        fillCompany();
        fillBlock(false);
        int nCreated = 0;
        // The preparing build has to run before the fault is armed, otherwise it could meet the
        // fault itself and the update would never be reached.
        if (c.bExisting) {
            ASSERT_TRUE(build(L"Acme 10x10"));
            nCreated = 1;
        }
        // Old text shows that a failure replaces the message and does not add to it.
        m_pImporter->m_strErrorMessage = L"old text";
        m_nGroupID = 4242;
        standin::FaultPlan::Instance().FailAt(c.szOperation, c.nCall);

        EXPECT_FALSE(build(L"Acme 10x10", c.bExisting));
        EXPECT_EQ(m_pImporter->m_strErrorMessage, std::wstring(L"Acme 10x10") + c.szMessage);
        EXPECT_EQ(m_nGroupID, 4242u);
        EXPECT_EQ(m_pImporter->m_nCreated, nCreated);
        EXPECT_EQ(m_pImporter->m_nUpdated + m_pImporter->m_nSkipped, 0);
        // The harness logs a line only after a build that did not fail, so the log holds the
        // preparing build's line or nothing.
        EXPECT_EQ(logLines().size(), static_cast<std::size_t>(nCreated));
        standin::GroupSmPtr pGroup = group(L"Acme 10x10");
        // The group may not exist at all, as when its creation fails. The null test comes first so
        // that IsSaved() is asked only of a real group.
        EXPECT_EQ(!!pGroup && pGroup->IsSaved(), c.bSaved);
    }
}

// ---------------------------------------------------------------------------
// Members and derived triangles of a 10x10 build with gross columns
// ---------------------------------------------------------------------------

class GrossBuild10x10 : public BuildFixture {
protected:
    // The base set-up must come first, since it makes the importer that the fill calls write to. A
    // fatal failure here keeps googletest from running the test body, so the tests use m_pGroup
    // without checking it again.
    void SetUp() override {
        BuildFixture::SetUp();
        fillCompany();
        fillBlock(true);
        ASSERT_TRUE(build(L"Acme 10x10")) << m_pImporter->m_strErrorMessage;
        m_pGroup = group(L"Acme 10x10");
        ASSERT_TRUE(!!m_pGroup);
    }
    standin::GroupSmPtr m_pGroup;
};

TEST_F(GrossBuild10x10, MembersCarryTheirTypesMultipliersAndForms) {
    // The order is the twelve triangle columns as they were read, then the net sums, the gross
    // sums and last the four incremental twins. "EP" and "EPG" are missing because per-year
    // figures become premiums and not triangles.
    EXPECT_EQ(triangleNames(m_pGroup),
              (std::vector<std::wstring>{L"PL(C)", L"Ultimate Held", L"Bulk & IBNR", L"Prem_DAA", L"Prem_Ceded", L"NCR",
                                         L"Type4", L"Type6", L"Type13", L"Type17", L"Type15", L"Type19", L"IL(C)",
                                         L"CRE(I)", L"PRE", L"Reserves Held", L"PL(C)G", L"CRE(I)G", L"Bulk & IBNR G",
                                         L"IL(C)G", L"Reserves Held G", L"Ultimate Held G", L"PL(I)", L"IL(I)",
                                         L"PL(I)G", L"IL(I)G"}));

    // These types are looked up by name because their IDs come from the manager, while 0, 1, 2 and
    // 5 are compared as fixed numbers. The IBNR column's type has a longer name than the triangle
    // itself.
    const int nUltimate = typeID(L"Ultimate Held");
    const int nIBNR = typeID(L"Incurred but not reported losses");
    const int nReserves = typeID(L"Reserves Held");
    struct Case {
        const wchar_t* szName;
        int nType;
        double dMultiplier; // claim counts keep the host's 1.0
        bool bIncremental;
    };
    const Case aCases[] = {
        {L"PL(C)", 1, 1000.0, false},
        {L"Ultimate Held", nUltimate, 1000.0, false},
        {L"Bulk & IBNR", nIBNR, 1000.0, true},
        {L"Prem_DAA", typeID(L"Premium earned direct and assumed"), 1000.0, true},
        {L"NCR", typeID(L"Number of claims reported"), 1.0, true},
        {L"Type4", 0, 1000.0, false},
        {L"Type13", 0, 1000.0, true},
        {L"IL(C)", 5, 1000.0, false},
        {L"CRE(I)", 2, 1000.0, true},
        {L"PRE", typeID(L"PRE"), 1000.0, true},
        {L"Reserves Held", nReserves, 1000.0, true},
        {L"PL(C)G", 1, 1000.0, false},
        {L"CRE(I)G", 2, 1000.0, true},
        {L"Bulk & IBNR G", nIBNR, 1000.0, true},
        {L"IL(C)G", 5, 1000.0, false},
        {L"Reserves Held G", nReserves, 1000.0, true},
        {L"Ultimate Held G", nUltimate, 1000.0, false},
        {L"PL(I)", 1, 1000.0, true},
        {L"IL(I)", 5, 1000.0, true},
        {L"PL(I)G", 1, 1000.0, true},
        {L"IL(I)G", 5, 1000.0, true},
    };
    for (const Case& c : aCases) {
        zkdata::DataTriangleSmPtr pTriangle = m_pGroup->GetTriangle(c.szName);
        SCOPED_TRACE(zksysbase::ZkStringUtil::ConvertWStringToString(c.szName));
        ASSERT_TRUE(!!pTriangle);
        EXPECT_EQ(pTriangle->GetTriangleType(), c.nType);
        EXPECT_DOUBLE_EQ(pTriangle->GetMultiplier(), c.dMultiplier);
        // Balances such as reserves and IBNR are flagged incremental, yet their cells are not
        // differences: CRE(I) at (3, 4) holds the balance 480 - 300 = 180 itself.
        EXPECT_EQ(pTriangle->IsIncremental(), c.bIncremental);
        EXPECT_FALSE(pTriangle->GetOption());
    }
}

TEST_F(GrossBuild10x10, DerivedCellsReadAsAnActuaryWouldReadThem) {
    // k = accident year - 2004, j = development; the figures of BuildFixture.h.
    struct Case {
        const wchar_t* szName;
        int k, j;
        double dExpected; // worked out from the block
    };
    // The gross sums are straight lines in j: paid 150 + 70 j, case reserves 360 - 36 j and IBNR
    // 250 - 25 j. Incurred is then 510 + 34 j and the ultimate 760 + 9 j, which gives 823 at j = 7
    // and an incremental incurred of 34 after the first development.
    const Case aCases[] = {
        // incurred = ultimate held - IBNR: 600 - (200 - 20 x 4)
        {L"IL(C)", 3, 4, 480.0},
        {L"IL(C)", 0, 9, 580.0}, // 600 - 20
        // case reserves = incurred - paid: 480 - (100 + 50 x 4)
        {L"CRE(I)", 3, 4, 180.0},
        {L"CRE(I)", 0, 9, 80.0}, // 580 - 500 (nothing paid in 2013)
        // reserves held = case reserves + IBNR (= ultimate held - paid)
        {L"Reserves Held", 3, 4, 300.0},
        {L"Reserves Held", 0, 9, 100.0},
        {L"Reserves Held", 9, 0, 500.0}, // 600 - 100
        // incremental twins
        {L"PL(I)", 3, 0, 100.0},
        {L"PL(I)", 3, 4, 50.0},
        {L"PL(I)", 0, 9, 0.0},
        {L"IL(I)", 3, 0, 400.0},
        {L"IL(I)", 3, 4, 20.0},
        // premiums earned net of ceded, stored incremental: 1200 - 200 in the first year only
        {L"Prem_DAA", 2, 0, 1200.0},
        {L"Prem_DAA", 2, 3, 0.0},
        {L"PRE", 2, 0, 1000.0},
        {L"PRE", 2, 3, 0.0},
        // claims reported, stored incremental
        {L"NCR", 1, 0, 10.0},
        {L"NCR", 1, 5, 2.0},
        // gross: direct + assumed
        {L"PL(C)G", 2, 7, 640.0},          // 120 + 420 + 30 + 70
        {L"CRE(I)G", 2, 7, 108.0},         // 300 - 210 + 60 - 42
        {L"Bulk & IBNR G", 2, 7, 75.0},    // 220 - 154 + 30 - 21
        {L"IL(C)G", 2, 7, 748.0},          // 640 + 108
        {L"Reserves Held G", 2, 7, 183.0}, // 108 + 75
        {L"Ultimate Held G", 2, 7, 823.0}, // 748 + 75
        {L"PL(I)G", 2, 0, 150.0},
        {L"PL(I)G", 2, 7, 70.0},
        {L"IL(I)G", 2, 0, 510.0},          // 150 + 360
        {L"IL(I)G", 2, 7, 34.0},           // 70 - 36
    };
    for (const Case& c : aCases) {
        zkdata::DataTriangleSmPtr pTriangle = m_pGroup->GetTriangle(c.szName);
        ASSERT_TRUE(!!pTriangle);
        // k can serve as the origin because the 10x10 set starts in 2004. In a 20x10 set the same
        // year would be at k + 10.
        EXPECT_DOUBLE_EQ(cellOf(pTriangle, c.k, c.j), c.dExpected)
            << zksysbase::ZkStringUtil::ConvertWStringToString(c.szName) << " (" << c.k << ", " << c.j << ")";
    }
}

TEST_F(GrossBuild10x10, PremiumsAndExposures) {
    std::vector<std::wstring> vecPremiums;
    for (const auto& p : m_pGroup->PremiumsList())
        vecPremiums.push_back(p->GetDataObject()->GetName());
    // The two per-year columns come first, in input order, and the premiums taken from the
    // ultimates follow once those triangles exist.
    EXPECT_EQ(vecPremiums, (std::vector<std::wstring>{L"EP", L"EPG", L"Ultimate Held", L"Ultimate Held G"}));
    std::vector<std::wstring> vecExposures;
    for (const auto& p : m_pGroup->Exposures())
        vecExposures.push_back(p->GetDataObject()->GetName());
    // The claims column stands before "EP" in the block, so its exposure is made first. The other
    // two are made from the premiums.
    EXPECT_EQ(vecExposures, (std::vector<std::wstring>{L"Exp_NCR", L"Exp_EP", L"Exp_EPG"}));

    // The negative 2013 premium stays in the premiums and becomes 1.0 in the exposure.
    const std::vector<double> vecEP{1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, -100};
    std::vector<double> vecExpEP(vecEP);
    vecExpEP[9] = 1.0;
    EXPECT_EQ(m_pGroup->GetPremiums(L"EP")->GetValues(0), vecEP);
    EXPECT_DOUBLE_EQ(m_pGroup->GetPremiums(L"EP")->GetMultiplier(), 1000.0);
    EXPECT_EQ(m_pGroup->GetExposure(L"Exp_EP")->GetValues(0), vecExpEP);
    EXPECT_EQ(m_pGroup->GetPremiums(L"EPG")->GetValues(0), std::vector<double>(10, 1300.0));
    EXPECT_EQ(m_pGroup->GetExposure(L"Exp_EPG")->GetValues(0), std::vector<double>(10, 1300.0));
    // The 10 is the claims count at development 0 of each year, not the latest one, which for 2004
    // would be 10 + 2 x 9 = 28.
    EXPECT_EQ(m_pGroup->GetExposure(L"Exp_NCR")->GetValues(0), std::vector<double>(10, 10.0));
    // "Ultimate Held" premiums: the latest held ultimate of each year.
    EXPECT_EQ(m_pGroup->GetPremiums(L"Ultimate Held")->GetValues(0), std::vector<double>(10, 600.0));
    EXPECT_DOUBLE_EQ(m_pGroup->GetPremiums(L"Ultimate Held")->GetMultiplier(), 1000.0);
    // Gross: 760 + 9 j at j = 9 - k.
    const std::vector<double> vecUltimateG{841, 832, 823, 814, 805, 796, 787, 778, 769, 760};
    // The latest development shrinks as the years go on: 2004 is read at j = 9, which gives 760 +
    // 81 = 841, and 2013 at j = 0, which gives 760.
    EXPECT_EQ(m_pGroup->GetPremiums(L"Ultimate Held G")->GetValues(0), vecUltimateG);
}

TEST_F(GrossBuild10x10, ModellingSetsPairTheirTriangleWithPremiumsExposureAndCaseReserves) {
    struct Case {
        const wchar_t* szSet;
        const wchar_t* szTriangle; // the set's triangle
        const wchar_t* szPremiums; // "" for none
        const wchar_t* szExposure;
        const wchar_t* szLinked;
    };
    // Paid and incurred sets are linked to the case reserves of their own side, net or gross; the
    // others have no link. The suffixes "_EP" and "_EPG" mark sets with a premium exposure, and
    // "_N" those with the claims exposure, which gross sets share because there is only one.
    const Case aCases[] = {
        {L"PL(C)", L"PL(C)", L"EP", L"", L"CRE(I)"},
        {L"PL(I)", L"PL(I)", L"EP", L"", L"CRE(I)"},
        {L"IL(C)", L"IL(C)", L"EP", L"", L"CRE(I)"},
        {L"IL(I)", L"IL(I)", L"EP", L"", L"CRE(I)"},
        {L"CRE(I)", L"CRE(I)", L"EP", L"", L""},
        {L"PRE", L"PRE", L"EP", L"", L""},
        {L"NCR", L"NCR", L"EP", L"", L""},
        {L"Bulk & IBNR", L"Bulk & IBNR", L"EP", L"", L""},
        {L"PL(C)G", L"PL(C)G", L"EPG", L"", L"CRE(I)G"},
        {L"IL(I)G", L"IL(I)G", L"EPG", L"", L"CRE(I)G"},
        {L"Bulk & IBNR G", L"Bulk & IBNR G", L"EPG", L"", L""},
        {L"Ultimate Held G", L"Ultimate Held G", L"EPG", L"", L""},
        // the gross columns' own sets stay in the group without premiums
        {L"Type4", L"Type4", L"", L"", L""},
        {L"Type19", L"Type19", L"", L"", L""},
        // normalised sets share the source's triangle and link
        {L"PL(C)_EP", L"PL(C)", L"EP", L"Exp_EP", L"CRE(I)"},
        {L"Reserves Held_EP", L"Reserves Held", L"EP", L"Exp_EP", L""},
        {L"PL(C)G_EPG", L"PL(C)G", L"EPG", L"Exp_EPG", L"CRE(I)G"},
        {L"Ultimate Held G_EPG", L"Ultimate Held G", L"EPG", L"Exp_EPG", L""},
        {L"PL(I)_N", L"PL(I)", L"EP", L"Exp_NCR", L"CRE(I)"},
        {L"Ultimate Held_N", L"Ultimate Held", L"EP", L"Exp_NCR", L""},
        {L"PL(I)G_N", L"PL(I)G", L"EPG", L"Exp_NCR", L"CRE(I)G"},
        {L"Reserves Held G_N", L"Reserves Held G", L"EPG", L"Exp_NCR", L""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(zksysbase::ZkStringUtil::ConvertWStringToString(c.szSet));
        zkdata::ModellingSetSmPtr pSet = m_pGroup->GetModellingSet(c.szSet);
        ASSERT_TRUE(!!pSet);
        // The handles are compared, not the names. A normalised set holds the very triangle of its
        // source, so a change to that triangle shows in both sets.
        EXPECT_TRUE(pSet->GetTriangle() == m_pGroup->GetTriangle(c.szTriangle));
        EXPECT_EQ(premiumsName(pSet), c.szPremiums);
        EXPECT_EQ(exposureName(pSet), c.szExposure);
        EXPECT_EQ(linkedName(pSet), c.szLinked);
    }
    // 12 member sets, 10 sums, 4 twins, 5 + 5 + 10 normalised.
    EXPECT_EQ(m_pGroup->ModellingSets().size(), 46u);
}

TEST_F(GrossBuild10x10, VariablesSayGrossAndNet) {
    const auto vecVars = m_pManager->Variables(m_nGroupID);
    EXPECT_EQ(variableText(vecVars, L"Type"), L"G&N");
    EXPECT_EQ(variableText(vecVars, L"Dimensions"), L"10x10");
}

TEST_F(BuildFixture, ExposureTakesOneForValuesOfZeroOrLess) {
    zkdata::ZkTriangleGroupSmPtr pGroup =
        zkdata::TriangleGroupFactory::CreateTriangleGroup(m_pImporter->m_pDimensionSet, 1, 0);
    // The values cover the edges of the rule: zero, negative zero, which compares equal to zero, a
    // negative, a NaN, for which any comparison is false, and a tiny positive that must not be
    // rounded away. The zeros at the end fill up the ten origins.
    const std::vector<double> vecValues{0.0, -0.0, -3.0, kNaN, 2.5, 1e-9, 0, 0, 0, 0};
    zkdata::ExposureObjectSmPtr pExposure = m_pImporter->CreateExposure(pGroup, vecValues, L"Exp_EP");
    ASSERT_TRUE(!!pExposure);
    const std::vector<double> vecStored = pExposure->GetValues(0);
    ASSERT_EQ(vecStored.size(), 10u);
    EXPECT_EQ(vecStored[0], 1.0);
    EXPECT_EQ(vecStored[1], 1.0);
    EXPECT_EQ(vecStored[2], 1.0);
    EXPECT_TRUE(std::isnan(vecStored[3])); // a NaN is not 0 or less
    EXPECT_EQ(vecStored[4], 2.5);
    EXPECT_EQ(vecStored[5], 1e-9);
    EXPECT_EQ(vecValues[0], 0.0); // the caller's values stay
    // found by name the second time
    EXPECT_TRUE(m_pImporter->CreateExposure(pGroup, vecValues, L"Exp_EP") == pExposure);
}

// ---------------------------------------------------------------------------
// 20x10 builds and substitutions
// ---------------------------------------------------------------------------

TEST_F(BuildFixture, A20x10BuildMakesNoGrossFigures) {
    use20x10();
    // The gross columns are given on purpose. Their absence from the results then comes from the
    // 20x10 shape and not from missing input.
    fillBlock(true);
    ASSERT_TRUE(build(L"Acme 20x10")) << m_pImporter->m_strErrorMessage;
    standin::GroupSmPtr pGroup = group(L"Acme 20x10");

    for (const wchar_t* szName : {L"PL(C)G", L"CRE(I)G", L"Bulk & IBNR G", L"IL(C)G", L"Reserves Held G",
                                  L"Ultimate Held G", L"PL(I)G", L"IL(I)G"})
        EXPECT_FALSE(!!pGroup->GetTriangle(szName)) << zksysbase::ZkStringUtil::ConvertWStringToString(szName);
    EXPECT_FALSE(!!pGroup->GetPremiums(L"EPG"));
    EXPECT_FALSE(!!pGroup->GetExposure(L"Exp_EPG"));
    EXPECT_FALSE(!!pGroup->GetModellingSet(L"PL(C)G_N"));
    // The gross columns stay as they were read, without premiums.
    ASSERT_TRUE(!!pGroup->GetTriangle(L"Type4"));
    EXPECT_EQ(pGroup->GetTriangle(L"Type4")->GetTriangleType(), 0);
    EXPECT_FALSE(!!pGroup->GetModellingSet(L"Type4")->GetPremiums());
    EXPECT_EQ(premiumsName(pGroup->GetModellingSet(L"PL(C)_N")), L"EP");
    // Net figures in the 20 rows: 2004 is origin 10. IL(C)(10 + 3, 4) = 480.
    EXPECT_DOUBLE_EQ(cellOf(pGroup->GetTriangle(L"IL(C)"), 13, 4), 480.0);
    EXPECT_DOUBLE_EQ(cellOf(pGroup->GetTriangle(L"IL(C)"), 2, 4), 4000.0); // decoy 5000 - 1000
    std::vector<double> vecUltimate(10, 5000.0);
    // The resize keeps the ten decoys and appends ten times 600, so the list covers 1994..2013.
    // The decoys belong here because these premiums are kept for all 20 origins.
    vecUltimate.resize(20, 600.0);
    EXPECT_EQ(pGroup->GetPremiums(L"Ultimate Held")->GetValues(0), vecUltimate);

    const auto vecVars = m_pManager->Variables(m_nGroupID);
    // The type is "N" although gross columns were read: it follows the gross figures that were
    // made, not the input.
    EXPECT_EQ(variableText(vecVars, L"Type"), L"N");
    EXPECT_EQ(variableText(vecVars, L"Dimensions"), L"20x10");
}

TEST_F(BuildFixture, ALoneGrossColumnBecomesTheGrossFigure) {
    fillBlock(false);
    // Only the direct paid column is given. With no assumed column to add, the builder makes no
    // sum.
    add(4, triangle([](int, int j) { return 120.0 + 60.0 * j; }));
    ASSERT_TRUE(build(L"Acme 10x10")) << m_pImporter->m_strErrorMessage;
    standin::GroupSmPtr pGroup = group(L"Acme 10x10");

    // The column itself is taken over as "PL(C)G", with the new name and type, so no member is
    // left under its old name.
    EXPECT_FALSE(!!pGroup->GetTriangle(L"Type4"));
    EXPECT_FALSE(!!pGroup->GetModellingSet(L"Type4"));
    zkdata::DataTriangleSmPtr pPaidG = pGroup->GetTriangle(L"PL(C)G");
    ASSERT_TRUE(!!pPaidG);
    EXPECT_EQ(pPaidG->GetTriangleType(), 1);
    EXPECT_FALSE(pPaidG->IsIncremental());
    EXPECT_DOUBLE_EQ(pPaidG->GetMultiplier(), 1000.0);
    EXPECT_DOUBLE_EQ(cellOf(pPaidG, 2, 7), 540.0); // 120 + 60 x 7
    ASSERT_TRUE(!!pGroup->GetModellingSet(L"PL(C)G"));
    EXPECT_TRUE(pGroup->GetModellingSet(L"PL(C)G")->GetTriangle() == pPaidG);
    // The twin is made from the taken-over column like any other: 540 - 480 = 60.
    EXPECT_DOUBLE_EQ(cellOf(pGroup->GetTriangle(L"PL(I)G"), 2, 7), 60.0);
    // Without "EPG" premiums a gross set gets none (not the net "EP").
    EXPECT_EQ(premiumsName(pGroup->GetModellingSet(L"PL(C)G")), L"");
    EXPECT_EQ(premiumsName(pGroup->GetModellingSet(L"PL(C)")), L"EP");
    // No gross case reserves: nothing to add up for "IL(C)G".
    EXPECT_FALSE(!!pGroup->GetTriangle(L"IL(C)G"));
    EXPECT_EQ(variableText(m_pManager->Variables(m_nGroupID), L"Type"), L"G&N");

    // A re-import finds "PL(C)G" and overwrites it from the new column.
    fillBlock(false);
    // Lowering the start from 120 to 100 shifts each cumulative cell by 20, so (2, 7) must go from
    // 540 to 100 + 420 = 520.
    add(4, triangle([](int, int j) { return 100.0 + 60.0 * j; }));
    ASSERT_TRUE(build(L"Acme 10x10", true)) << m_pImporter->m_strErrorMessage;
    EXPECT_TRUE(pGroup->GetTriangle(L"PL(C)G") == pPaidG);
    EXPECT_DOUBLE_EQ(cellOf(pPaidG, 2, 7), 520.0);
    // Here the column does keep a member of its own, unlike in the first build. "PL(C)G" already
    // existed and was refilled, so "Type4" stays beside it with type 0.
    EXPECT_EQ(pGroup->GetTriangle(L"Type4")->GetTriangleType(), 0);
}

// ---------------------------------------------------------------------------
// The paid-loss test and sets that go beyond development 9
// ---------------------------------------------------------------------------

TEST_F(BuildFixture, PaidLossTestCountsEveryOriginButSumsTheLatestYearFrom2004) {
    use20x10();
    // incremental paid 5 everywhere, except a negative cell in 1997, a zero in
    // 2009 and a NaN in 2013
    DoubleTriangle incremental = triangle([](int, int) { return 5.0; }, 5.0);
    // In the 20x10 set the origin is the year less 1994, so 3 is 1997, 15 is 2009 and 19 is 2013.
    incremental.SetCell(3, 2, zksysbase::DoubleCell(-1.0));
    incremental.SetCell(15, 1, zksysbase::DoubleCell(0.0));
    incremental.SetCell(19, 0, zksysbase::DoubleCell(kNaN));
    const DoubleTriangle cumulative = triangle([](int, int) { return 5.0; });
    // Neither start value can be a result of this test, so both outputs must have been written by
    // the call.
    double dSum = -1.0;
    int nCount = -1;
    EXPECT_TRUE(m_pImporter->checkPaidLosses(cumulative, incremental, 10, dSum, nCount));
    // The negative cell and the zero are counted, the NaN is not. The cell of 1997 lies before
    // start row 10, so the start row limits the sum but not the count.
    EXPECT_EQ(nCount, 2);
    // origins 10..18 at their latest development, 5 each; 2013 is left out
    EXPECT_DOUBLE_EQ(dSum, 45.0);

    const DoubleTriangle onlyEarly = triangle([](int, int) { return 0.0; }, 5.0);
    // The same data give both answers. From origin 10 on there is nothing but zeros; from origin 0
    // the ten early years add 5 each.
    EXPECT_FALSE(m_pImporter->checkPaidLosses(onlyEarly, incremental, 10, dSum, nCount));
    EXPECT_TRUE(m_pImporter->checkPaidLosses(onlyEarly, incremental, 0, dSum, nCount));
}

TEST_F(BuildFixture, DevelopmentsBeyondNineAreFilledAndNeverTested) {
    // 10 years with 15 developments: 2004 reaches development 14.
    m_pImporter->m_pDimensionSet = zkfoundation::DimensionFactory::CreateDimensionSet(0, 9, 14, 14, 3, 2004, 0);
    // The set has ten origins, so 2004 is origin 0 and k equals the origin. The block's formulas
    // run on past development 9 wherever the set has cells.
    fillBlock(false);
    // Overwrites the cells of 2004 from development 10 on with -7, a figure the block does not
    // hold, so a cell that the builder failed to fill would be noticed.
    for (auto& entry : m_pImporter->m_vecTriangles) {
        for (int j = 10; j <= dims().GetLastDevelopmentOf(0); ++j) {
            if (entry.nTypeID != -1)
                entry.triangle.SetCell(0, j, zksysbase::DoubleCell(-7.0));
        }
    }
    // The last argument skips the variables; this test is only about the triangles.
    ASSERT_TRUE(build(L"Acme long", false, true)) << m_pImporter->m_strErrorMessage;
    standin::GroupSmPtr pGroup = group(L"Acme long");
    // cumulative data keep development 9's figure, incremental data get 0, both flagged
    EXPECT_EQ(pGroup->GetTriangle(L"PL(C)")->GetData().Cell(0, 12), zksysbase::DoubleCell(500.0, false));
    // Whole cells are compared, so the flag is checked along with the value. The -7 put in above
    // must be gone.
    EXPECT_EQ(pGroup->GetTriangle(L"Bulk & IBNR")->GetData().Cell(0, 12), zksysbase::DoubleCell(0.0, false));

    DoubleTriangle incremental = triangle([](int, int) { return 5.0; });
    for (int j = 10; j <= 14; ++j)
        incremental.SetCell(0, j, zksysbase::DoubleCell(-1.0));
    double dSum = 0.0;
    int nCount = -1;
    // One triangle serves as both cumulative and incremental figures because only the count
    // matters here; the return value and the sum are not looked at.
    m_pImporter->checkPaidLosses(incremental, incremental, 0, dSum, nCount);
    // Five cells of 2004 hold -1 at developments 10 to 14, so a test that went past development 9
    // would count 5.
    EXPECT_EQ(nCount, 0);
}

} // namespace
} // namespace buildtest
