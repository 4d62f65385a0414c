// The relative ratios: the quotients against the industry's ratios of the
// line, their value texts, the progress reports and every failure text, in
// both forms of the pass.
#include "postprocess/RelativeRatios.h"
#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace importertest {
namespace {

// Marks a ratio that is absent. A group whose ratio is NaN gets no relative value for it, and an
// industry ratio of NaN counts as none.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Text of the "Line of Business" variable by which the pass over a line finds its groups. This one
// belongs to ordinal 4 in the industry maps, kPPA to ordinal 2.
const wchar_t* const kWC = L"D-Workers Compensation";
const wchar_t* const kPPA = L"B-Private Passenger Auto Liabi"; // the description cut to 30 characters

// Holds the inputs and outputs of both forms of the pass. Google Test builds a new fixture for
// each test, but within one test the group list, the industry maps and the error text carry over
// from call to call, so tests that loop over cases must reset what they reuse.
class RelativeRatiosTest : public ::testing::Test {
protected:
    // m_ratios is built from the manager and m_lines, so both must be declared before it. The line
    // tables are loaded in the body, before a test can start a pass.
    RelativeRatiosTest() : m_pManager(standin::MakeManager()), m_ratios(*m_pManager, m_lines) { m_lines.loadLOBTables(); }

    // Each call gets its own BatchProgress. With a null aborter the pass runs without reports and
    // cannot be stopped.
    bool OfBatch(zksysbase::DualAborterSmPtr pAborter) {
        ambest::BatchProgress progress(*m_pManager, pAborter);
        return m_ratios.calcRelativeRatiosOfBatch(m_vecImportedGroups, m_industry, progress, m_strErrorMessage);
    }
    // Takes the same arguments as OfBatch, but the tests leave m_vecImportedGroups empty here:
    // this form finds its groups in the document through their line variable.
    bool ByLine(zksysbase::DualAborterSmPtr pAborter) {
        ambest::BatchProgress progress(*m_pManager, pAborter);
        return m_ratios.calcRelativeRatiosByLine(m_vecImportedGroups, m_industry, progress, m_strErrorMessage);
    }

    //! A group in the document with the variable texts \p vecVars (name, text); \return its id.
    unsigned AddGroup(const std::wstring& strName, const std::vector<std::pair<std::wstring, std::wstring>>& vecVars) {
        zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(
            zkfoundation::DimensionFactory::CreateDimensionSet(0, 9, 9, 9, 3, 2004, 0), 0, 0);
        pGroup->GetDataObject()->SetName(strName);
        // The group must be in the document before its variables can be set under its id. EXPECT
        // is used because the ASSERT macros return without a value, which a function returning an
        // id does not allow.
        EXPECT_TRUE(m_pManager->AddTriangleGroup(pGroup));
        const zkfoundation::TrGrMemberID id = pGroup->GetDataObject()->GetIdentity()->GetID();
        std::vector<zkfoundation::TGVariable> vecList;
        for (const auto& var : vecVars)
            vecList.emplace_back(var.first, var.second);
        EXPECT_TRUE(m_pManager->SetTGVars(id, vecList, 0, 0));
        return id.nGroupID;
    }
    // Adds only the batch's record of a group and creates nothing in the document, so the id may
    // belong to no group as long as the pass has no reason to read it. Pass kNaN for a ratio the
    // group lacks.
    void Imported(unsigned nID, int nLOB, double dLossRatio, double dSurvivalRatio) {
        m_vecImportedGroups.push_back(ambest::ImportedGroup{nID, nLOB, dLossRatio, dSurvivalRatio, true});
    }
    // A missing variable gives "(none)", which keeps it apart from one stored with an empty text.
    std::string Var(unsigned nID, const std::string& strName) const {
        const auto mapVars = VariablesOf(*m_pManager, nID);
        const auto it = mapVars.find(strName);
        return it == mapVars.end() ? std::string("(none)") : it->second;
    }

    // Declared first, so it is constructed before the manager and destroyed after it.
    FaultPlanReset m_faults;
    standin::ManagerSmPtr m_pManager;
    ambest::LinesOfBusiness m_lines;
    ambest::RelativeRatios m_ratios;
    // Both maps go from a line's ordinal to its industry ratio. The pass by line may add entries,
    // so they are not pure input.
    ambest::IndustryRatios m_industry;
    std::vector<ambest::ImportedGroup> m_vecImportedGroups;
    std::wstring m_strErrorMessage;
};

// -- the pass over the groups of the batch ------------------------------------

TEST_F(RelativeRatiosTest, OfBatchWritesQuotientsWithTheirBands) {
    struct Case {
        // The expected quotient is dGroup / dIndustry. The text names its band and then gives two
        // decimals: 625 / 50 = 12.5 lies above the last closed band and gives "RelLR>10\12.50",
        // while 4 / 2 = 2 still belongs to "1<RelSR<=2".
        double dGroup, dIndustry; // loss ratios, or survival ratios for the RelSR rows
        bool bSurvival;
        const char* szValue;
    };
    // group   industry  survival  value text
    const Case aCases[] = {
        {42.65, 50, false, "0<RelLR<=1\\0.85"}, // q = 0.853
        {50, 50, false, "0<RelLR<=1\\1.00"},    // a band limit belongs to the band it ends
        {625, 50, false, "RelLR>10\\12.50"},
        {0, 50, false, "RelLR<=0\\0.00"},
        {-25, 50, false, "RelLR<=0\\-0.50"},
        {75, 50, false, "1<RelLR<=2\\1.50"},
        {4, 2, true, "1<RelSR<=2\\2.00"},
        {19, 2, true, "9<RelSR<=10\\9.50"},
        {1, 4, true, "0<RelSR<=1\\0.25"},
    };
    for (const Case& c : aCases) {
        // c is a reference into aCases, so the pointer difference is the row's index and gives
        // every group a name of its own.
        const unsigned nID = AddGroup(L"G" + std::to_wstring(&c - aCases), {});
        m_vecImportedGroups.clear();
        // The ratio not under test gets a usable industry value of 1.0 while the group's own is
        // NaN. Its variable can then be missing only because the group has no such ratio.
        m_industry.m_mapIndustryLossRatio = {{4, c.bSurvival ? 1.0 : c.dIndustry}};
        m_industry.m_mapIndustrySurvivalRatio = {{4, c.bSurvival ? c.dIndustry : 1.0}};
        Imported(nID, 4, c.bSurvival ? kNaN : c.dGroup, c.bSurvival ? c.dGroup : kNaN);
        ASSERT_TRUE(OfBatch(zksysbase::DualAborterSmPtr()));
        const std::string strName = c.bSurvival ? "Relative Survival Ratio" : "Relative Loss Ratio";
        EXPECT_EQ(c.szValue, Var(nID, strName)) << c.dGroup << " / " << c.dIndustry;
        EXPECT_EQ("(none)", Var(nID, c.bSurvival ? "Relative Loss Ratio" : "Relative Survival Ratio"));
    }
}

TEST_F(RelativeRatiosTest, OfBatchLeavesGroupsWithoutRatiosAndLinesWithoutIndustryAlone) {
    const unsigned nBoth = AddGroup(L"Both", {{L"Loss Ratio", L"60<LR<=65\\62.50"}});
    const unsigned nNone = AddGroup(L"None", {});
    const unsigned nOtherLine = AddGroup(L"Other", {});
    m_industry.m_mapIndustrySurvivalRatio = {{4, 2.0}}; // the line has only a survival ratio
    Imported(nBoth, 4, 62.5, 3.0);
    Imported(nNone, 4, kNaN, kNaN);
    Imported(nOtherLine, 2, 70.0, 1.0);
    // AddGroup makes manager calls of its own; clearing here leaves only those of the pass in the
    // log.
    m_pManager->ClearCallLog();
    ASSERT_TRUE(OfBatch(zksysbase::DualAborterSmPtr()));

    EXPECT_EQ("(none)", Var(nBoth, "Relative Loss Ratio"));
    EXPECT_EQ("1<RelSR<=2\\1.50", Var(nBoth, "Relative Survival Ratio"));
    EXPECT_EQ("60<LR<=65\\62.50", Var(nBoth, "Loss Ratio")); // the other variables stay
    // The group with no ratio is not read; the one of a line without industry
    // ratios is read but not stored again.
    const std::string strBoth = std::to_string(nBoth);
    const std::string strOther = std::to_string(nOtherLine);
    EXPECT_EQ((std::vector<std::string>{"GetTGVars(" + strBoth + ")", "AddVarNode(Relative Survival Ratio)",
                                        "SetTGVars(" + strBoth + ")", "GetTGVars(" + strOther + ")"}),
              m_pManager->CallLog());
}

TEST_F(RelativeRatiosTest, OfBatchWithNoGroupsDoesNothing) {
    // A usable industry ratio is present, so it is the empty group list alone that ends the pass,
    // successfully and without even a "0 out of 0" report.
    m_industry.m_mapIndustryLossRatio = {{4, 60.0}};
    TestAborterSmPtr pAborter = MakeAborter();
    m_pManager->ClearCallLog();
    EXPECT_TRUE(OfBatch(pAborter));
    EXPECT_TRUE(pAborter->m_vecCalls.empty());
    EXPECT_TRUE(m_pManager->CallLog().empty());
}

TEST_F(RelativeRatiosTest, ProgressEveryTenthGroup) {
    for (int i = 0; i < 25; ++i)
        Imported(static_cast<unsigned>(1000 + i), 4, kNaN, kNaN); // counted, never read
    TestAborterSmPtr pAborter = MakeAborter();
    ASSERT_TRUE(OfBatch(pAborter));
    // A report comes before groups 0, 10 and 20, with the percentage of groups already done: 10 *
    // 100 / 25 = 40 and 20 * 100 / 25 = 80. No closing report of 100 follows.
    const std::vector<std::string> vecExpected = {
        "P2(0)",  "T2(Calculating relative ratios: 0 out of 25)",
        "P2(40)", "T2(Calculating relative ratios: 10 out of 25)",
        "P2(80)", "T2(Calculating relative ratios: 20 out of 25)"};
    EXPECT_EQ(vecExpected, pAborter->m_vecCalls);
}

TEST_F(RelativeRatiosTest, OfBatchFailuresAppendTheirTexts) {
    struct Case {
        const char* szOperation;
        // Which call of the operation fails, counted from 1. The row with 2 lets the first
        // variable be added and fails on the second; nothing may be stored then either.
        int nCall;
        const char* szText;
    };
    // failing op    call  appended text
    const Case aCases[] = {
        {"GetTGVars", 1, " Failed to access TG variables in postprocessing that calculates relative ratios."},
        {"AddVarNode", 1, " Failed to add TG variables in postprocessing that calculates relative ratios."},
        {"AddVarNode", 2, " Failed to add TG variables in postprocessing that calculates relative ratios."},
        {"SetTGVars", 1, " Failed to save TG variables in postprocessing that calculates relative ratios."},
    };
    for (const Case& c : aCases) {
        const unsigned nID = AddGroup(L"G" + std::to_wstring(c.nCall) + Wide(c.szOperation), {});
        m_vecImportedGroups.clear();
        // Both ratios are usable, so the group needs two AddVarNode calls and the row that fails
        // the second one can take effect.
        Imported(nID, 4, 60.0, 2.0);
        m_industry.m_mapIndustryLossRatio = {{4, 60.0}};
        m_industry.m_mapIndustrySurvivalRatio = {{4, 2.0}};
        // Text already present must survive, since the pass appends its failure to the message
        // instead of replacing it.
        m_strErrorMessage = L"Earlier.";
        // The fault is armed only after AddGroup, which calls SetTGVars itself and would otherwise
        // meet the failure meant for the pass. Reset first drops the plan of the previous row.
        standin::FaultPlan::Instance().Reset();
        standin::FaultPlan::Instance().FailAt(c.szOperation, c.nCall);
        EXPECT_FALSE(OfBatch(zksysbase::DualAborterSmPtr())) << c.szOperation;
        EXPECT_EQ(std::string("Earlier.") + c.szText, Narrow(m_strErrorMessage)) << c.szOperation;
        EXPECT_EQ("(none)", Var(nID, "Relative Loss Ratio")); // the failing group's list is not stored
    }
}

TEST_F(RelativeRatiosTest, AbortStopsThePass) {
    const unsigned nID = AddGroup(L"G", {});
    Imported(nID, 4, 60.0, kNaN);
    m_industry.m_mapIndustryLossRatio = {{4, 60.0}};
    TestAborterSmPtr pAborter = MakeAborter();
    // The first report, "0 out of 1", already asks to stop, so the pass ends before it reads the
    // group.
    pAborter->m_nAbortAt = 1;
    m_pManager->ClearCallLog();
    EXPECT_FALSE(OfBatch(pAborter));
    EXPECT_EQ(" Importing aborted on postprocessing stage while calculating relative ratios.",
              Narrow(m_strErrorMessage));
    // The abort leaves batch-update mode through BatchProgress. No GetTGVars appears, so the group
    // was left untouched.
    EXPECT_EQ((std::vector<std::string>{"NotifyChange(8)", "SetBatchUpdate(false)"}), m_pManager->CallLog());
    EXPECT_EQ("(none)", Var(nID, "Relative Loss Ratio"));
}

// -- the pass over every group of a line ---------------------------------------

TEST_F(RelativeRatiosTest, ByLineReadsTheStoredRatiosOfEveryGroupOfTheLine) {
    const unsigned nA = AddGroup(L"A", {{L"Line of Business", kWC},
                                        {L"Loss Ratio", L"60<LR<=65\\62.35"},
                                        {L"Survival Ratio", L"2<SR<=3\\3.00"}});
    // The lower-case name must still be found, and the number is taken from behind the backslash,
    // not from the band: 160.00 / 50 = 3.20.
    const unsigned nLower = AddGroup(L"B", {{L"Line of Business", kWC}, {L"loss ratio", L"LR>150\\160.00"}});
    const unsigned nNoRatio = AddGroup(L"C", {{L"Line of Business", kWC}, {L"Type", L"N"}});
    const unsigned nExcluded = AddGroup(L"D", {{L"Line of Business", kWC}, {L"Loss Ratio", L"60<LR<=65\\62.35"}});
    // The text holds no number to read. The group is read but gets no relative ratio, and the pass
    // goes on without failing.
    const unsigned nUnreadable = AddGroup(L"E", {{L"Line of Business", kWC}, {L"Loss Ratio", L"n/a"}});
    const unsigned nPPA = AddGroup(L"F", {{L"Line of Business", kPPA}, {L"Survival Ratio", L"4<SR<=5\\5.00"}});
    // Neither industry map holds this line, so the group is not looked up and is missing from both
    // the call log and the progress total.
    const unsigned nOtherLine = AddGroup(L"G", {{L"Line of Business", L"E-Commercial Multi-Peril"},
                                                {L"Loss Ratio", L"60<LR<=65\\62.35"}});
    m_pManager->SetExcluded(nExcluded, true);
    m_industry.m_mapIndustryLossRatio = {{4, 50.0}};
    m_industry.m_mapIndustrySurvivalRatio = {{4, 2.0}, {2, 2.5}}; // line 2 has only a survival ratio
    m_pManager->ClearCallLog();
    TestAborterSmPtr pAborter = MakeAborter();
    ASSERT_TRUE(ByLine(pAborter));

    // 62.35 / 50 = 1.247; 3.00 / 2 = 1.5; 160 / 50 = 3.2; 5.00 / 2.5 = 2.
    EXPECT_EQ("1<RelLR<=2\\1.25", Var(nA, "Relative Loss Ratio"));
    EXPECT_EQ("1<RelSR<=2\\1.50", Var(nA, "Relative Survival Ratio"));
    EXPECT_EQ("3<RelLR<=4\\3.20", Var(nLower, "Relative Loss Ratio"));
    EXPECT_EQ("(none)", Var(nNoRatio, "Relative Loss Ratio"));
    EXPECT_EQ("(none)", Var(nExcluded, "Relative Loss Ratio"));
    EXPECT_EQ("(none)", Var(nUnreadable, "Relative Loss Ratio"));
    EXPECT_EQ("(none)", Var(nPPA, "Relative Loss Ratio"));
    EXPECT_EQ("1<RelSR<=2\\2.00", Var(nPPA, "Relative Survival Ratio"));
    EXPECT_EQ("(none)", Var(nOtherLine, "Relative Loss Ratio"));
    // Line 2 now stands in the loss map, without a ratio.
    ASSERT_EQ(1u, m_industry.m_mapIndustryLossRatio.count(2));
    // The pass itself put this NaN entry into the caller's map for the line that had only a
    // survival ratio. Code that uses the loss map afterwards must expect NaN as well as missing
    // keys.
    EXPECT_TRUE(std::isnan(m_industry.m_mapIndustryLossRatio.at(2)));

    // The lines in ordinal order; the excluded group is not read; groups
    // without a readable ratio are not stored again.
    const auto id = [](unsigned n) { return std::to_string(n); };
    // Both line lookups come before the first group is read. Within a group the loss ratio is
    // added before the survival ratio, and one SetTGVars stores both.
    const std::vector<std::string> vecExpected = {
        "GetTGByVar(Line of Business)", "GetTGByVar(Line of Business)", "GetTGVars(" + id(nPPA) + ")",
        "AddVarNode(Relative Survival Ratio)", "SetTGVars(" + id(nPPA) + ")", "IsTGExcluded(" + id(nA) + ")",
        "GetTGVars(" + id(nA) + ")", "AddVarNode(Relative Loss Ratio)", "AddVarNode(Relative Survival Ratio)",
        "SetTGVars(" + id(nA) + ")", "IsTGExcluded(" + id(nLower) + ")", "GetTGVars(" + id(nLower) + ")",
        "AddVarNode(Relative Loss Ratio)", "SetTGVars(" + id(nLower) + ")", "IsTGExcluded(" + id(nNoRatio) + ")",
        "GetTGVars(" + id(nNoRatio) + ")", "IsTGExcluded(" + id(nExcluded) + ")",
        "IsTGExcluded(" + id(nUnreadable) + ")", "GetTGVars(" + id(nUnreadable) + ")"};
    std::vector<std::string> vecCalls = m_pManager->CallLog();
    // IsTGExcluded of the line-2 group comes before its GetTGVars.
    vecCalls.erase(std::remove(vecCalls.begin(), vecCalls.end(), "IsTGExcluded(" + id(nPPA) + ")"), vecCalls.end());
    EXPECT_EQ(vecExpected, vecCalls);
    EXPECT_EQ((std::vector<std::string>{"P2(0)", "T2(Calculating relative ratios: 0 out of 6)"}),
              pAborter->m_vecCalls);
}

TEST_F(RelativeRatiosTest, ByLineFailuresAppendTheirTexts) {
    struct Case {
        const char* szOperation;
        const char* szText;
    };
    // failing op     appended text
    const Case aCases[] = {
        {"GetTGByVar", " GetTGByVar() failed."},
        {"GetTGVars", " GetTGVars() failed."},
        {"AddVarNode", " AddTGVar() failed to save TG variables in postprocessing that calculates relative ratios."},
        {"SetTGVars", " Failed to save TG variables in postprocessing that calculates relative ratios."},
    };
    // One group serves all rows, because a failing pass stores nothing and so leaves it as it was.
    const unsigned nID = AddGroup(L"A", {{L"Line of Business", kWC}, {L"Loss Ratio", L"60<LR<=65\\62.35"}});
    for (const Case& c : aCases) {
        // Set again for each row, since the pass can change the maps. With the survival map empty,
        // the loss ratio is the only one that can be added.
        m_industry.m_mapIndustryLossRatio = {{4, 50.0}};
        m_industry.m_mapIndustrySurvivalRatio.clear();
        m_strErrorMessage.clear();
        standin::FaultPlan::Instance().Reset();
        standin::FaultPlan::Instance().FailAt(c.szOperation, 1);
        EXPECT_FALSE(ByLine(zksysbase::DualAborterSmPtr())) << c.szOperation;
        EXPECT_EQ(c.szText, Narrow(m_strErrorMessage)) << c.szOperation;
        EXPECT_EQ("(none)", Var(nID, "Relative Loss Ratio")) << c.szOperation;
    }
}

TEST_F(RelativeRatiosTest, ByLineLineWithoutUsableIndustryRatioIsNotLookedUp) {
    AddGroup(L"A", {{L"Line of Business", kWC}, {L"Loss Ratio", L"60<LR<=65\\62.35"}});
    // NaN and zero both count as no usable divisor. With neither ratio usable the line is passed
    // over before GetTGByVar, and the pass still succeeds.
    m_industry.m_mapIndustryLossRatio = {{4, kNaN}};
    m_industry.m_mapIndustrySurvivalRatio = {{4, 0.0}};
    m_pManager->ClearCallLog();
    EXPECT_TRUE(ByLine(zksysbase::DualAborterSmPtr()));
    EXPECT_TRUE(m_pManager->CallLog().empty());
}

} // namespace
} // namespace importertest
