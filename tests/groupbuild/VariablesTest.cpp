// The triangle-group variables: band labels, the computed figures of whole
// builds, and the registration of single variables.
#include "BuildFixture.h"

#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"

#include <cmath>
#include <limits>
#include <utility>

namespace buildtest {
namespace {

// Serves twice: as an input that makeBandLabel must survive, and in the build table as the mark
// for a ratio that must stay uncomputed.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

typedef std::vector<std::pair<std::wstring, std::wstring>> VariableTexts;

// Reduces variables to name and text pairs and keeps their order, so the comparisons below also
// catch a variable that is misplaced or listed twice.
VariableTexts texts(const std::vector<zkfoundation::TGVariable>& vecVars) {
    VariableTexts vec;
    for (const auto& var : vecVars)
        vec.emplace_back(var.GetName(), var.GetText());
    return vec;
}

// Bands are open below and closed above, and their width is not constant within a kind. For kind
// 3, 250 gives a band of 500, 1500 one of 1000, 12500 one of 10000 and 150000 one of 100000.
// Values at or below zero and values above the last limit get one-sided labels.
TEST_F(BuildFixture, BandLabels) {
    struct Case {
        int nKind;
        double dValue;
        const char* szLabel;
    };
    const Case aCases[] = {
        // kind, value, label
        {0, 65.0, "60<LR<=65"},    // a limit belongs to the band it ends
        {0, 62.5, "60<LR<=65"},
        {0, 150.0, "100<LR<=150"},
        {0, 150.01, "LR>150"},
        {0, 0.0, "LR<=0"},
        {0, -12.0, "LR<=0"},
        {0, kNaN, "LR>150"},       // no band holds NaN
        {1, 3.0, "2<SR<=3"},
        {1, 0.5, "0<SR<=1"},
        {1, 10.5, "SR>10"},
        {2, 0.0, "%IBNR<=0"},
        {2, 39.29, "30<%IBNR<=40"},
        {2, 100.0, "90<%IBNR<=100"},
        {3, 5432.0, "5000<TEP<=6000"},
        {3, 250.0, "0<TEP<=500"},
        {3, 750.0, "500<TEP<=1000"},
        {3, 1500.0, "1000<TEP<=2000"},
        {3, 10000.0, "9000<TEP<=10000"},
        {3, 12500.0, "10000<TEP<=20000"},
        {3, 150000.0, "100000<TEP<=200000"},
        {3, 1000000.0, "900000<TEP<=1000000"},
        {3, 1000000.5, "TEP>1000000"},
        {4, 2800.0, "2000<RH<=3000"},
        {4, -1.0, "RH<=0"},
        {5, 0.853, "0<RelLR<=1"},
        {5, 1.0, "0<RelLR<=1"},
        {5, 12.5, "RelLR>10"},
        {6, 2.0, "1<RelSR<=2"},
        {6, -0.5, "RelSR<=0"},
    };
    // All rows fail at the same source line, so the kind and value are streamed to tell which row
    // it was.
    for (const Case& c : aCases)
        EXPECT_EQ(m_pImporter->makeBandLabel(c.nKind, c.dValue), c.szLabel) << "kind " << c.nKind << ", value "
                                                                              << c.dValue;
}

// The kinds -1 and 7 lie just outside the range 0 to 6 used in the table above, so both ends of
// the check are covered.
TEST_F(BuildFixture, BandLabelOfAnUnknownKindIsAnAssertion) {
    for (int nKind : {-1, 7}) {
        try {
            m_pImporter->makeBandLabel(nKind, 1.0);
            // Reached only when nothing was thrown. The failure is not fatal, so the second kind
            // is still tried.
            ADD_FAILURE() << "no assertion for kind " << nKind;
        } catch (const zksysbase::AssertionException& e) {
            EXPECT_EQ(e.getMessage(), "false");
            EXPECT_EQ(e.getFile(), "ambestImporter");
            // The reported number is compared exactly, as are the message and file name. A change
            // to what the assertion reports must be matched here.
            EXPECT_EQ(e.getLineNumber(), 2320);
        }
    }
}

// ---------------------------------------------------------------------------
// The variables of whole builds
// ---------------------------------------------------------------------------

using VariablesOfBuild = BuildFixture;

//! A block whose figures give round ratios: paid 100 + 50 j, held ultimates
//! 235 + 50 j (reserves 135 in every cell), no IBNR, premiums 543 a year and
//! 545 in 2013 (5432 in all).
void fillRoundBlock(BuildFixture& fixture) {
    // Paid and held ultimates grow by the same 50 j, so their difference is 235 - 100 = 135 at
    // every development, whichever cell is the latest of its year.
    fixture.add(38, fixture.triangle([](int, int j) { return 100.0 + 50.0 * j; }));
    fixture.add(37, fixture.triangle([](int, int j) { return 235.0 + 50.0 * j; }));
    // The zeros are added as a triangle of their own, and the build then lists a % IBNR of 0.00
    // instead of leaving the variable out.
    fixture.add(39, fixture.triangle([](int, int) { return 0.0; }));
    // Nine years of 543 make 4887, and the last year's 545 brings the sum to 5432. That is no
    // multiple of 1000, so the premium falls inside a band and not on its limit.
    fixture.add(3, fixture.perYear([](int k) { return k <= 8 ? 543.0 : 545.0; }));
}

TEST_F(VariablesOfBuild, ComputedFiguresOfWholeBuilds) {
    // The realistic block (BuildFixture.h), 10x10:
    //   held ultimates 10 x 600 = 6000, earned premium 9 x 1000 + 100 x 36 - 100 = 12500,
    //   loss ratio 6000 / 12500 x 100 = 48;
    //   reserves held on the latest diagonal: 2004 has 100 (80 case + 20 IBNR), the
    //   other years 500 - 50 j for j = 0..8, 2700 in all: 2800;
    //   paid in 2013 by the years 2004..2012: 0 + 8 x 50 = 400, survival ratio 7;
    //   IBNR on the latest diagonal 2000 - 20 x 45 = 1100, share 1100 / 2800 = 39.29 %;
    //   one paid cell is not positive (2004's last year).
    // In a 20x10 build the same sums run over origins 10..19; the 100 empty paid
    // cells of 1994..2003 and 2004's last year make 101 missing.
    // The round block: ultimates 2350 + 50 x 45 = 4600, loss ratio 4600 / 5432 = 84.68 %,
    //   reserves 10 x 135 = 1350, paid in 2013 9 x 50 = 450, survival ratio 3.
    const std::wstring strCompany = L"Acme Mutual";
    struct Case {
        const char* szTitle;
        bool b20x10;
        // The fixture comes in as an argument, so the lambdas in the table capture nothing and
        // each fill runs only when the loop reaches its case.
        std::function<void(VariablesOfBuild&)> fill;
        VariableTexts expected; // after the company's "Company Name" and "Address"
        // NaN in either ratio means that the importer's member must still be NaN after the build.
        // The matching variable is then absent from the expected list.
        double dLossRatio;
        double dSurvivalRatio;
    };
    // Banded variables read as the label, a backslash and the figure: 4600 / 5432 x 100 gives
    // "80<LR<=85\84.68". The missing count has at least two digits, hence "00" and "01" but "101".
    // The order of the rows is part of the expectation.
    const Case aCases[] = {
        {"realistic 10x10",
         false,
         [](VariablesOfBuild& f) { f.fillBlock(false); },
         {{L"Line of Business", L"Homeowners/Farmowners"},
          {L"No.Missing", L"01"},
          {L"Loss Ratio", L"40<LR<=50\\48.00"},
          {L"Total Earned Premium", L"10000<TEP<=20000\\12500"},
          {L"Reserves Held", L"2000<RH<=3000\\2800"},
          {L"Survival Ratio", L"6<SR<=7\\7.00"},
          {L"% IBNR", L"30<%IBNR<=40\\39.29"},
          {L"Dimensions", L"10x10"},
          {L"Type", L"N"}},
         48.0,
         7.0},
        {"realistic 20x10",
         true,
         [](VariablesOfBuild& f) { f.fillBlock(false); },
         {{L"Line of Business", L"Homeowners/Farmowners"},
          {L"No.Missing", L"101"},
          {L"Loss Ratio", L"40<LR<=50\\48.00"},
          {L"Total Earned Premium", L"10000<TEP<=20000\\12500"},
          {L"Reserves Held", L"2000<RH<=3000\\2800"},
          {L"Survival Ratio", L"6<SR<=7\\7.00"},
          {L"% IBNR", L"30<%IBNR<=40\\39.29"},
          {L"Dimensions", L"20x10"},
          {L"Type", L"N"}},
         48.0,
         7.0},
        {"round figures",
         false,
         [](VariablesOfBuild& f) { fillRoundBlock(f); },
         {{L"Line of Business", L"Homeowners/Farmowners"},
          {L"No.Missing", L"00"},
          {L"Loss Ratio", L"80<LR<=85\\84.68"},
          {L"Total Earned Premium", L"5000<TEP<=6000\\5432"},
          {L"Reserves Held", L"1000<RH<=2000\\1350"},
          {L"Survival Ratio", L"2<SR<=3\\3.00"},
          {L"% IBNR", L"%IBNR<=0\\0.00"},
          {L"Dimensions", L"10x10"},
          {L"Type", L"N"}},
         4600.0 / 5432.0 * 100.0,
         3.0},
        {"no earned premium",
         false,
         [](VariablesOfBuild& f) {
             f.fillBlock(false);
             // With a premium of zero the loss ratio has no divisor and drops out, while the
             // premium itself is still listed as "TEP<=0\0". Reserves, survival ratio and IBNR
             // share do not use the premium and keep their values.
             f.replace(3, f.perYear([](int) { return 0.0; }));
         },
         {{L"Line of Business", L"Homeowners/Farmowners"},
          {L"No.Missing", L"01"},
          {L"Total Earned Premium", L"TEP<=0\\0"},
          {L"Reserves Held", L"2000<RH<=3000\\2800"},
          {L"Survival Ratio", L"6<SR<=7\\7.00"},
          {L"% IBNR", L"30<%IBNR<=40\\39.29"},
          {L"Dimensions", L"10x10"},
          {L"Type", L"N"}},
         kNaN,
         7.0},
        {"no held ultimates",
         false,
         [](VariablesOfBuild& f) {
             f.fillBlock(false);
             // Without the held ultimates four variables go together: the loss ratio (6000 /
             // 12500), the reserves (2800), the survival ratio (2800 / 400) and the IBNR share
             // (1100 / 2800). Only the premium remains of the computed figures.
             f.removeCode(37);
         },
         {{L"Line of Business", L"Homeowners/Farmowners"},
          {L"No.Missing", L"01"},
          {L"Total Earned Premium", L"10000<TEP<=20000\\12500"},
          {L"Dimensions", L"10x10"},
          {L"Type", L"N"}},
         kNaN,
         kNaN},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szTitle);
        // Every case builds a group of the same name, so the document and the company data are set
        // up again for each one.
        freshDocument();
        fillCompany();
        if (c.b20x10)
            use20x10();
        // Emptied before the fill so that the build works on this case's triangles alone.
        m_pImporter->m_vecTriangles.clear();
        c.fill(*this);
        // A failed build ends the whole test here, as the variables checked below would mean
        // nothing without a group.
        ASSERT_TRUE(build(L"Acme")) << zksysbase::ZkStringUtil::ConvertWStringToString(m_pImporter->m_strErrorMessage);

        VariableTexts expected{{L"Company Name", L"Acme Mutual"}, {L"Address", L"100 Insurance Plaza, Suite 450"}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(texts(m_pManager->Variables(m_nGroupID)), expected);
        // NaN is unequal even to itself, so it needs a test of its own. The other branch checks
        // the unrounded member, which the two decimals in the variable's text cannot do.
        if (std::isnan(c.dLossRatio))
            EXPECT_TRUE(std::isnan(m_pImporter->m_dLossRatio));
        else
            EXPECT_DOUBLE_EQ(m_pImporter->m_dLossRatio, c.dLossRatio);
        if (std::isnan(c.dSurvivalRatio))
            EXPECT_TRUE(std::isnan(m_pImporter->m_dSurvivalRatio));
        else
            EXPECT_DOUBLE_EQ(m_pImporter->m_dSurvivalRatio, c.dSurvivalRatio);
    }
}

TEST_F(BuildFixture, SkippedVariablesLeaveTheRatiosUncomputed) {
    fillCompany();
    fillBlock(false);
    // The third argument is true here: the group is still created and saved, but its variables are
    // neither stored nor registered.
    ASSERT_TRUE(build(L"Acme", false, true));
    EXPECT_EQ(m_pImporter->m_nCreated, 1);
    EXPECT_TRUE(group(L"Acme")->IsSaved());
    EXPECT_TRUE(m_pManager->Variables(m_nGroupID).empty());
    // Log entries carry their arguments, as in "AddVarNode(Address)", so the call names are
    // searched for as substrings.
    for (const std::string& strCall : m_pManager->CallLog()) {
        EXPECT_EQ(strCall.find("SetTGVars"), std::string::npos) << strCall;
        EXPECT_EQ(strCall.find("AddVarNode"), std::string::npos) << strCall;
    }
    // The ratios are worked out along with the variables, so a caller that skips those must expect
    // NaN here.
    EXPECT_TRUE(std::isnan(m_pImporter->m_dLossRatio));
    EXPECT_TRUE(std::isnan(m_pImporter->m_dSurvivalRatio));
}

TEST_F(BuildFixture, MissingLineDescriptionIsAnAssertionAfterTheSave) {
    fillBlock(false);
    // Cleared after the fill, so the block is complete and only the lookup of the line's
    // description can fail.
    m_pImporter->m_mapLOBOrdinalToLOBDescription.clear();
    try {
        build(L"Acme");
        FAIL() << "no assertion";
    } catch (const zksysbase::AssertionException& e) {
        EXPECT_EQ(e.getMessage(), "pLOBCode != m_mapLOBOrdinalToLOBDescription.end()");
        EXPECT_EQ(e.getFile(), "ambestImporter");
        EXPECT_EQ(e.getLineNumber(), 1704);
    }
    // The lookup comes after the save, so the exception leaves a saved group behind in the
    // document.
    EXPECT_TRUE(group(L"Acme")->IsSaved());
}

// ---------------------------------------------------------------------------
// AddTGVar
// ---------------------------------------------------------------------------

TEST_F(BuildFixture, AddTGVarLeavesOutEmptyValuesOfNewGroupsAndCutsLongOnes) {
    std::vector<zkfoundation::TGVariable> vecVars;
    // An empty value counts as success: the result is true although nothing is stored and the host
    // is not called.
    EXPECT_TRUE(m_pImporter->AddTGVar(L"State", "", vecVars, false));
    EXPECT_TRUE(vecVars.empty());
    EXPECT_TRUE(m_pManager->CallLog().empty());

    // The text is cut to its first 30 characters, in the middle of the number, so "Suite 4500"
    // ends as "Suite 450".
    EXPECT_TRUE(m_pImporter->AddTGVar(L"Address", "100 Insurance Plaza, Suite 4500, Hartford CT", vecVars, false));
    EXPECT_EQ(texts(vecVars), (VariableTexts{{L"Address", L"100 Insurance Plaza, Suite 450"}}));
    EXPECT_EQ(m_pManager->CallLog(), std::vector<std::string>{"AddVarNode(Address)"});
    // A new group's list is appended to even when a name repeats.
    EXPECT_TRUE(m_pImporter->AddTGVar(L"address", "2", vecVars, false));
    // The list now holds both "Address" and "address", since without the update flag no existing
    // name is looked for.
    EXPECT_EQ(vecVars.size(), 2u);
}

// Both entries that differ from the name only in case are overwritten where they stand. They take
// the new text and also the caller's spelling of the name, and the entry between them is
// untouched.
TEST_F(BuildFixture, AddTGVarOnUpdateReplacesEveryEntryOfTheNameWithoutRegardToCase) {
    std::vector<zkfoundation::TGVariable> vecVars{zkfoundation::TGVariable(L"loss ratio", L"old"),
                                                  zkfoundation::TGVariable(L"Analyst", L"J. Smith"),
                                                  zkfoundation::TGVariable(L"LOSS RATIO", L"older")};
    EXPECT_TRUE(m_pImporter->AddTGVar(L"Loss Ratio", "40<LR<=50\\48.00", vecVars, true));
    EXPECT_EQ(texts(vecVars), (VariableTexts{{L"Loss Ratio", L"40<LR<=50\\48.00"},
                                             {L"Analyst", L"J. Smith"},
                                             {L"Loss Ratio", L"40<LR<=50\\48.00"}}));
    // An empty value on update empties a variable of the name, and adds none
    // when the name is new (as a fresh import would not).
    EXPECT_TRUE(m_pImporter->AddTGVar(L"State", "", vecVars, true));
    EXPECT_EQ(vecVars.size(), 3u);
    // Here the name exists, so the entry stays in the list with an empty text and the new spelling
    // "analyst"; it is not removed.
    EXPECT_TRUE(m_pImporter->AddTGVar(L"analyst", "", vecVars, true));
    EXPECT_EQ(texts(vecVars), (VariableTexts{{L"Loss Ratio", L"40<LR<=50\\48.00"},
                                             {L"analyst", L""},
                                             {L"Loss Ratio", L"40<LR<=50\\48.00"}}));
}

TEST_F(BuildFixture, AddTGVarRefusedByTheHostChangesNoList) {
    std::vector<zkfoundation::TGVariable> vecVars{zkfoundation::TGVariable(L"Analyst", L"J. Smith")};
    // Makes the first AddVarNode call fail, which AddTGVar reports by returning false.
    standin::FaultPlan::Instance().FailAt("AddVarNode", 1);
    EXPECT_FALSE(m_pImporter->AddTGVar(L"Analyst", "K. Jones", vecVars, true));
    // The old text survives, so the host must accept the variable before the list is changed.
    // Reversing that order would leave the list ahead of the document after a refusal.
    EXPECT_EQ(texts(vecVars), (VariableTexts{{L"Analyst", L"J. Smith"}}));
}

} // namespace
} // namespace buildtest
