// The batch driver through the importer's own operations: how rows become
// cells, how runs become triangles, the 10x10 cut, the industry ratios, the
// newest file date and the progress reports.
#include "tests/importer/BatchTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <cmath>

namespace importertest {
namespace {

class ImportBatchTest : public FileSetTest {
protected:
    ImportBatchTest() : m_importer(m_pManager) {}
    ImporterProbe m_importer;
};

TEST_F(ImportBatchTest, RowsBecomeCellsOnlyWhenEveryFieldHolds) {
    WriteDirectory("100,\"Alpha Insurance Company\",\"NY\"\n");
    const std::string strData = WriteData("Set P 20131231.csv",
                                          "100,4,2013,2013,38,7\n"      // (19, 0)
                                          "100,4,1994,2003,38,11\n"     // (0, 9)
                                          "100,4,1994,2004,38,99\n"     // development 10: ignored
                                          "100,4,2000,2001,38,5\n"      //
                                          "100,4,2000,2001,38,6\n"      // (6, 1): the later value stands
                                          "100,4,2000,2002,38\n"        // five fields: ignored, the block goes on
                                          "100,4, 2005,2006,38,3\n"     // blanks before a number: (11, 1)
                                          "100,4,2006,2006,38,1e3\n"    // (12, 0) = 1000
                                          "100,4,2007,2007,38,12abc\n"  // a number followed by more: none
                                          "100,4,2008,2008,38,abc\n"    // no number
                                          "100,4,,2009,38,4\n"          // no accident year
                                          "100,4,2009,,38,4\n"          // no evaluation year for a triangle
                                          "100,4,2010,2010,38,\n"       // no value
                                          "100,4,1993,1994,38,4\n"      // accident year too early
                                          "100,4,2012,2014,38,4\n"      // evaluation year too late
                                          "100,4,2011,2010,38,4\n"      // evaluation before accident
                                          "100,4,2012,,3,500\n"         // premium of 2012 (origin 18)
                                          "100,4,2013,2013,3,900\n"     // single-valued with an evaluation year
                                          "100,4,2011,,3,250\n"         // premium of 2011 (origin 17)
                                          "100,4,2011,2011,45,1\n");    // unknown type code
    const BatchResult result = RunBatch(m_importer, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);

    struct Cell {
        int nOrigin, nDevelopment;
        double dValue;
    };
    // origin dev  value
    const Cell aCells[] = {{19, 0, 7}, {0, 9, 11}, {6, 1, 6}, {11, 1, 3}, {12, 0, 1000}};
    const zkdata::DoubleTriangle paid = TriangleOf("Alpha Ins Co_100_WC_20x10", L"PL(C)");
    double dExpectedTotal = 0.0;
    for (const Cell& c : aCells) {
        EXPECT_EQ(c.dValue, paid.Cell(c.nOrigin, c.nDevelopment).GetValue()) << c.nOrigin << "," << c.nDevelopment;
        dExpectedTotal += c.dValue;
    }
    EXPECT_EQ(dExpectedTotal, TotalOf(paid)); // no other cell got a value

    zkdata::ZkTriangleGroupSmPtr pGroup = m_pManager->GetTriangleGroup(L"Alpha Ins Co_100_WC_20x10");
    ASSERT_TRUE(!!pGroup);
    std::vector<double> vecPremiums(20, 0.0);
    vecPremiums[17] = 250;
    vecPremiums[18] = 500;
    EXPECT_EQ(vecPremiums, pGroup->GetPremiums(L"EP")->GetValues(0));
}

TEST_F(ImportBatchTest, RunsOfATypeTextGiveOneTriangleEachAndTheCutKeepsTheLastTenYears) {
    WriteDirectory("100,\"Alpha Insurance Company\",\"NY\"\n");
    const std::string strData = WriteData("Set P 20131231.csv",
                                          "100,4,2011,2011,38,10\n"
                                          "100,4,2011,2012,38,15\n"
                                          "100,4,2003,2003,38,77\n"   // accident year 2003: not in the 10x10 cut
                                          "100,4,2011,2011,038,20\n"  // same code, other text: a new run
                                          "100,4,2011,,3,400\n"
                                          "100,4,2011,2011,38,30\n"   // "38" again: a third paid triangle
                                          "100,4,2010,2010,42,10\n"   // claims reported, cumulative
                                          "100,4,2010,2011,42,15\n"
                                          "100,4,2010,2012,42,18\n");
    const BatchResult result = RunBatch(m_importer, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);

    // The block's triangles as the 10x10 build left them: origin 7 is 2011, origin 6 is 2010.
    std::vector<std::wstring> vecNames;
    for (const ambest::TriangleAndTrTypeDetails& entry : m_importer.m_vecTriangles)
        vecNames.push_back(entry.strName);
    ASSERT_EQ((std::vector<std::wstring>{L"PL", L"PL", L"EP", L"PL", L"NCR"}), vecNames);
    const auto& vecTriangles = m_importer.m_vecTriangles;
    EXPECT_EQ(10, vecTriangles[0].triangle.GetOriginCount());
    EXPECT_EQ(10, vecTriangles[0].triangle.Cell(7, 0).GetValue());
    EXPECT_EQ(15, vecTriangles[0].triangle.Cell(7, 1).GetValue());
    EXPECT_EQ(25, TotalOf(vecTriangles[0].triangle)); // the 77 of 2003 stayed behind
    EXPECT_EQ(20, TotalOf(vecTriangles[1].triangle));
    EXPECT_EQ(400, vecTriangles[2].triangle.Cell(7, 0).GetValue());
    EXPECT_EQ(30, TotalOf(vecTriangles[3].triangle));

    // Claims reported are kept incremental: 10, 15, 18 cumulative are 10, 5, 3,
    // in both groups; the 10x10 cut takes the converted figures and is not
    // converted a second time.
    const zkdata::DoubleTriangle ncr20 = TriangleOf("Alpha Ins Co_100_WC_20x10", L"NCR");
    const zkdata::DoubleTriangle ncr10 = TriangleOf("Alpha Ins Co_100_WC_10x10", L"NCR");
    const double aIncremental[] = {10, 5, 3};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(aIncremental[j], ncr20.Cell(16, j).GetValue()) << j;
        EXPECT_EQ(aIncremental[j], ncr10.Cell(6, j).GetValue()) << j;
    }
    EXPECT_TRUE(vecTriangles[4].triangle.IsIncremental());

    // The host's paid losses are those of the last paid run.
    EXPECT_EQ(30, TotalOf(TriangleOf("Alpha Ins Co_100_WC_20x10", L"PL(C)")));
    EXPECT_EQ(30, TriangleOf("Alpha Ins Co_100_WC_10x10", L"PL(C)").Cell(7, 0).GetValue());
}

TEST_F(ImportBatchTest, OnlyTheTenLatestYearsReachTheTenByTenGroup) {
    WriteDirectory("100,\"Alpha Insurance Company\",\"NY\"\n");
    std::string strRows;
    for (int nYear = 1994; nYear <= 2013; ++nYear)
        strRows += "100,4," + std::to_string(nYear) + "," + std::to_string(nYear) + ",38," +
                   std::to_string(nYear - 1993) + "\n"; // 1 for 1994 ... 20 for 2013
    const BatchResult result = RunBatch(m_importer, {WriteData("Set P 20131231.csv", strRows)});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);

    const zkdata::DoubleTriangle paid10 = TriangleOf("Alpha Ins Co_100_WC_10x10", L"PL(C)");
    ASSERT_EQ(10, paid10.GetOriginCount());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(11 + i, paid10.Cell(i, 0).GetValue()) << "origin " << i; // 2004 holds 11
    EXPECT_EQ(155, TotalOf(paid10)); // 11 + ... + 20
    EXPECT_EQ(210, TotalOf(TriangleOf("Alpha Ins Co_100_WC_20x10", L"PL(C)"))); // 1 + ... + 20
}

TEST_F(ImportBatchTest, IndustryRatiosKeepTheFirstNonZeroValueOfALine) {
    WriteDirectory("99200,\"Industry\",\"US\"\n");
    // Line 4 of the first file: premium 1000, ultimate 600 -> loss ratio 60.
    // Line 4 of the second file: ultimate 800 -> 80, which does not replace 60.
    // Line 2: ultimate 0 -> loss ratio 0, which is not kept.
    // No paid amount in a latest year before 2013, so no survival ratio.
    const std::string strFirst = WriteData("Set P 20131231.csv",
                                           "99200,2,2013,,3,1000\n"
                                           "99200,2,2013,2013,37,0\n"
                                           "99200,2,2013,2013,38,100\n"
                                           "99200,4,2013,,3,1000\n"
                                           "99200,4,2013,2013,37,600\n"
                                           "99200,4,2013,2013,38,100\n");
    const std::string strSecond = WriteData("Set Q 20131231.csv",
                                            "99200,4,2013,,3,1000\n"
                                            "99200,4,2013,2013,37,800\n"
                                            "99200,4,2013,2013,38,100\n");
    const BatchResult result = RunBatch(m_importer, {strFirst, strSecond}, {}, true);
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);

    EXPECT_EQ((std::map<int, double>{{4, 60.0}}), m_importer.m_industry.m_mapIndustryLossRatio);
    EXPECT_TRUE(m_importer.m_industry.m_mapIndustrySurvivalRatio.empty());
    // The pass by line divides the stored loss ratio of the updated group
    // (80.00) by the kept industry ratio (60): 1.33.
    const zkdata::ZkTriangleGroupSmPtr pGroup = m_pManager->GetTriangleGroup(L"Total_99200_WC_20x10");
    ASSERT_TRUE(!!pGroup);
    const auto mapVars = VariablesOf(*m_pManager, pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID);
    EXPECT_EQ("75<LR<=80\\80.00", mapVars.at("Loss Ratio"));
    EXPECT_EQ("1<RelLR<=2\\1.33", mapVars.at("Relative Loss Ratio"));
    EXPECT_EQ(0u, mapVars.count("Relative Survival Ratio"));
}

TEST_F(ImportBatchTest, NoIndustryRatioMeansNoRelativeRatioPass) {
    WriteDirectory("99200,\"Industry\",\"US\"\n");
    const std::string strData = WriteData("Set P 20131231.csv",
                                          "99200,2,2013,,3,1000\n"
                                          "99200,2,2013,2013,37,0\n"
                                          "99200,2,2013,2013,38,100\n");
    TestAborterSmPtr pAborter = MakeAborter();
    const BatchResult result = RunBatch(m_importer, {strData}, pAborter);
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_TRUE(m_importer.m_industry.m_mapIndustryLossRatio.empty());
    const std::vector<std::string> vecExpected = {
        "T1(Total_99200_PPA_20x10)", "T1(Total_99200_PPA_10x10)", "T1(Importing is completed)",
        "T2(Preparing to calculate relative ratios)"};
    EXPECT_EQ(vecExpected, pAborter->Texts());
    EXPECT_TRUE(CallsOf(*m_pManager, {"GetTGByVar"}).empty());
}

TEST_F(ImportBatchTest, TheFilesNameOneStatementDateUnlessTheHostGivesTheYear) {
    struct Case {
        const char* szFirst;
        const char* szSecond;
        int nHostYear;        // the host's statement year; 0: none
        const char* szSource; // empty: refused before anything is read
        const char* szFirstYear;
    };
    // first file            second file          host  source       first accident year
    const Case aCases[] = {
        {"A P 20121231.csv", "B P 20131231.csv", 0, "", ""},
        {"A P 20131231x.csv", "B P 20131231y.csv", 0, "20131231y", "1994"}, // same date: the later entry wins
        {"A P 20121231.csv", "B P 20131231.csv", 2013, "20131231", "1994"},  // the host's year: the newest word
        {"A P 20231231.csv", "B P 20231231.csv", 0, "20231231", "2004"},
        {"A P 18991231.csv", "B P 18991231.csv", 0, "", ""},                 // before the years an import takes
    };
    WriteDirectory("100,\"Alpha\",\"NY\"\n");
    for (const Case& c : aCases) {
        standin::ManagerSmPtr pManager = standin::MakeManager();
        pManager->SetDocumentState(1);
        pManager->SetStatementYear(c.nHostYear);
        ImporterProbe importer(pManager);
        const std::string strFirst = WriteData(c.szFirst, "100,4,2013,2013,38,1\n100,4,2023,2023,38,2\n");
        const std::string strSecond = WriteData(c.szSecond, "");
        const BatchResult result = RunBatch(importer, {strFirst, strSecond});
        if (*c.szSource == '\0') {
            EXPECT_FALSE(result.bResult) << c.szFirst << " / " << c.szSecond;
            EXPECT_TRUE(CallsOf(*pManager, {"SetBatchUpdate"}).empty());
            EXPECT_TRUE(importer.getLogFile().empty());
            continue;
        }
        ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
        EXPECT_EQ(c.szSource, Narrow(pManager->DocumentSource())) << c.szFirst << " / " << c.szSecond;
        ASSERT_EQ(2u, pManager->Groups().size());
        EXPECT_EQ(std::atoi(c.szFirstYear), pManager->Groups().front()->GetDimensions()->GetFirstYear())
            << c.szFirst;
    }
    // The message names the dates and their files.
    WriteDirectory("100,\"Alpha\",\"NY\"\n");
    const BatchResult refused =
        RunBatch(m_importer, {WriteData("A P 20121231.csv", ""), WriteData("B P 20131231.csv", ""),
                              WriteData("C P 20131231.csv", "")});
    EXPECT_EQ("The data files name different dates; every data file of one import must name the same statement "
              "date: 20121231 in '" + m_data.file("A P 20121231.csv") + "'; 20131231 in '" +
                  m_data.file("B P 20131231.csv") + "', '" + m_data.file("C P 20131231.csv") + "'",
              Narrow(refused.strMessage));
}

//! The cells of triangle \p szTriangle of group \p szGroup that a row filled,
//! as "origin/development" of the cells that were not ("" when every one was).
std::string UnfilledCells(const standin::Manager& manager, const char* szGroup, const wchar_t* szTriangle) {
    for (const standin::GroupSmPtr& pGroup : manager.Groups()) {
        if (Narrow(pGroup->GetName()) != szGroup)
            continue;
        const auto pTriangle = pGroup->GetTriangle(szTriangle);
        if (!pTriangle)
            return "no triangle";
        const auto& filled = dynamic_cast<const standin::DataTriangle&>(*pTriangle).GetFilled();
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        std::string strUnfilled;
        std::size_t nCell = 0;
        for (int i = 0; i < data.GetOriginCount(); ++i)
            for (std::size_t j = 0; j < data.Row(i).size(); ++j, ++nCell)
                if (!filled.IsFilled(nCell))
                    strUnfilled += (strUnfilled.empty() ? "" : " ") + std::to_string(i) + "/" + std::to_string(j);
        return strUnfilled;
    }
    return "no group";
}

// A cell that no row filled is recorded beside the cells, and what is
// derived from it follows: a sum is filled where either part is, an
// incremental cell where both cumulative cells it is the difference of are.
TEST_F(ImportBatchTest, CellsNoRowFilledStayEmptyInWhatIsDerived) {
    WriteDirectory("100,\"Alpha\",\"NY\"\n");
    // Accident years 2011 to 2013 at every evaluation, but paid 2011 at
    // 2012 (origin 7, development 1 of the 10x10 group) is unreadable and
    // bulk 2013 at 2013 is missing.
    std::string strRows;
    for (int nYear = 2011; nYear <= 2013; ++nYear)
        for (int nEval = nYear; nEval <= 2013; ++nEval)
            for (const char* szCode : {"38", "37", "39"}) {
                const bool bHole = (nYear == 2011 && nEval == 2012 && szCode == std::string("38")) ||
                                   (nYear == 2013 && szCode == std::string("39"));
                if (nYear == 2013 && szCode == std::string("39"))
                    continue;
                strRows += "100,4," + std::to_string(nYear) + "," + std::to_string(nEval) + "," + szCode + "," +
                           (bHole ? "x" : std::to_string(nEval - nYear + 1)) + "\n";
            }
    // The rows grouped by type code, as a run a code.
    std::string strByCode;
    for (const char* szCode : {",38,", ",37,", ",39,"}) {
        std::istringstream iss(strRows);
        for (std::string strLine; std::getline(iss, strLine);)
            if (strLine.find(szCode) != std::string::npos)
                strByCode += strLine + "\n";
    }
    const BatchResult result = RunBatch(m_importer, {WriteData("Holes P 20131231.csv", strByCode)});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    // 10x10: origins 7 to 9 hold cells 7/0-2, 8/0-1, 9/0; the years before have none.
    std::string strBefore;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 10 - i; ++j)
            strBefore += std::to_string(i) + "/" + std::to_string(j) + " ";
    EXPECT_EQ(strBefore + "7/1", UnfilledCells(*m_pManager, "Alpha_100_WC_10x10", L"PL(C)"));
    EXPECT_EQ(strBefore + "7/1 7/2", UnfilledCells(*m_pManager, "Alpha_100_WC_10x10", L"PL(I)"));
    EXPECT_EQ(strBefore.substr(0, strBefore.size() - 1), UnfilledCells(*m_pManager, "Alpha_100_WC_10x10", L"Ultimate Held"));
    EXPECT_EQ(strBefore + "9/0", UnfilledCells(*m_pManager, "Alpha_100_WC_10x10", L"Bulk & IBNR"));
    // IL(C) = Ultimate Held - Bulk & IBNR: filled where either is.
    EXPECT_EQ(strBefore.substr(0, strBefore.size() - 1), UnfilledCells(*m_pManager, "Alpha_100_WC_10x10", L"IL(C)"));
    // The 20x10 group: the first ten years are empty too.
    const std::string str20x10 = UnfilledCells(*m_pManager, "Alpha_100_WC_20x10", L"PL(C)");
    EXPECT_EQ(0u, str20x10.find("0/0 0/1 ")) << str20x10;
    EXPECT_EQ(str20x10.size() - 15, str20x10.find(" 16/2 16/3 17/1")) << str20x10; // the last unfilled ones
}

TEST_F(ImportBatchTest, ProgressWithRequestedNamesCountsTheImportedGroups) {
    WriteDirectory("100,\"Alpha\",\"NY\"\n200,\"Beta\",\"NJ\"\n");
    const std::string strData = WriteData("Set P 20131231.csv",
                                          "100,4,2013,2013,38,1\n"
                                          "200,4,2013,2013,38,1\n");
    TestAborterSmPtr pAborter = MakeAborter();
    const BatchResult result =
        RunBatch(m_importer, {strData}, pAborter, false,
                 {L"Alpha_100_WC_20x10", L"Beta_200_WC_10x10", L"Nobody_1_WC_20x10", L"Alpha_100_WC_10x10"},
                 {L"A20", L"B10", L"N20", L"A10"});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ((std::vector<bool>{true, true, false, true}), result.vecImported);
    EXPECT_EQ((std::vector<std::string>{"A20", "A10", "B10"}), GroupNames(*m_pManager));
    // Percent = groups imported so far x 100 / 4 requested; a block's text is
    // its 20x10 name even when only its 10x10 group is wanted.
    const std::vector<std::string> vecExpected = {
        "P1(0)",   "T1(A20)", "P1(25)", "T1(A10)", "P1(50)", "T1(Beta_200_WC_20x10)", "P1(50)", "T1(B10)",
        "P1(100)", "T1(Importing is completed)", "P2(0)", "T2(Preparing to calculate relative ratios)"};
    std::vector<std::string> vecCalls;
    for (const std::string& strCall : pAborter->m_vecCalls)
        if (strCall[0] == 'P' || strCall[0] == 'T')
            vecCalls.push_back(strCall);
    EXPECT_EQ(vecExpected, vecCalls);
}

} // namespace
} // namespace importertest
