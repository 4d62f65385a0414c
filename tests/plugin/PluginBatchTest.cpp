// Whole batches through the loaded plug-in on the fixture folders of
// tests/fixtures/batch, checked in the stand-in document, the log and the
// message.
//
// two_lines holds, for accident years 2012 and 2013 only (origins 18 and 19
// of a 20x10 group, 8 and 9 of a 10x10 group):
//
//   block            EP 2012/2013  paid 2012@12,@13 / 2013@13  ultimate ditto   IBNR 2012@13 / 2013@13
//   Alpha (100) L2   500 / 500     50, 150 / 100               400, 350 / 450   20 / 100
//   Alpha (100) L4   1000 / 2000   100, 300 / 200              900, 800 / 1500  50 / 400
//   Beta (200) L4    2000 / 3000   300, 700 / 500              1500, 1400 / 2200 100 / 500
//   99200 L2         4000 / 4000   400, 1400 / 800             3000, 2800 / 3700 200 / 900
//   99200 L4         10000 / 10000 1000, 3000 / 1000           7000, 6000 / 9000 500 / 2000
//
// Worked by hand from these, per block (both sizes alike, since only 2012 and
// 2013 carry figures):
//   earned premium  TEP = EP 2012 + EP 2013
//   loss ratio      LR  = (ultimate 2012@13 + ultimate 2013@13) / TEP x 100
//   reserves held   RH  = sum of (ultimate - paid) on the 2013 diagonal
//   survival ratio  SR  = RH / (paid 2012@13 - paid 2012@12), the latest year's
//                         payments of the origins before the last
//   IBNR share          = (IBNR 2012@13 + IBNR 2013@13) / RH x 100
//   Alpha L2  TEP 1000,  LR 800/1000    = 80.00, RH 200+350    = 550,   SR 550/100    = 5.50, IBNR 120/550   = 21.82
//   Alpha L4  TEP 3000,  LR 2300/3000   = 76.67, RH 500+1300   = 1800,  SR 1800/200   = 9.00, IBNR 450/1800  = 25.00
//   Beta L4   TEP 5000,  LR 3600/5000   = 72.00, RH 700+1700   = 2400,  SR 2400/400   = 6.00, IBNR 600/2400  = 25.00
//   99200 L2  TEP 8000,  LR 6500/8000   = 81.25, RH 1400+2900  = 4300,  SR 4300/1000  = 4.30, IBNR 1100/4300 = 25.58
//   99200 L4  TEP 20000, LR 15000/20000 = 75.00, RH 3000+8000  = 11000, SR 11000/2000 = 5.50, IBNR 2500/11000 = 22.73
// Relative ratios against 99200 of the same line:
//   Alpha L2  80/81.25 = 0.98,  5.50/4.30 = 1.28
//   Alpha L4  76.67/75 = 1.02,  9.00/5.50 = 1.64
//   Beta L4   72/75    = 0.96,  6.00/5.50 = 1.09
//   99200     1.00 and 1.00
// "No.Missing": the paid increments are positive in 3 cells (2012 twice, 2013
// once); a 20x10 layout has 155 cells, a 10x10 one 55: 152 and 52.
#include "tests/plugin/PluginTestSupport.h"

#include "input/RowAccount.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <filesystem>

namespace plugintest {
namespace {

const char* const kAlphaPPA20 = "Alpha Ins Co_100_PPA_20x10";
const char* const kAlphaPPA10 = "Alpha Ins Co_100_PPA_10x10";
const char* const kAlphaWC20 = "Alpha Ins Co_100_WC_20x10";
const char* const kAlphaWC10 = "Alpha Ins Co_100_WC_10x10";
const char* const kBetaWC20 = "Beta Mutual Co-s_200_WC_20x10";
const char* const kBetaWC10 = "Beta Mutual Co-s_200_WC_10x10";
const char* const kTotalPPA20 = "Total_99200_PPA_20x10";
const char* const kTotalPPA10 = "Total_99200_PPA_10x10";
const char* const kTotalWC20 = "Total_99200_WC_20x10";
const char* const kTotalWC10 = "Total_99200_WC_10x10";

const std::string kSummaryOfTen = "\n10 triangle groups were created.";

class PluginBatchTest : public FileSetTest {
protected:
    PluginBatchTest() : m_pImporter(MakePluginImporter(m_pManager)) {}

    std::string Fixture(const std::string& strFolder, const std::string& strFile) const {
        return FixtureFolder(strFolder) + "/" + strFile;
    }
    std::string Sched1() const { return Fixture("two_lines", "Fixture Sched1 20131231.csv"); }
    //! The path of the account beside the last batch's log, and its text.
    std::string AccountPath() const { return ambest::accountPathOf(Narrow(m_pImporter->getLogFile())); }
    std::string AccountText() const { return ReadFile(AccountPath()); }
    static constexpr const char* kAccountHeader = "file,line,reason,company,line_of_business,text\n";
    std::string Sched2() const { return Fixture("two_lines", "Fixture Sched2 20131231.csv"); }
    //! The header line of a log whose file list text is \p strList.
    static std::string Header(const std::string& strList) {
        return "TORVA-NOVA Schedule P 11.03 imported " + strList + " on " + TodayIso() + " by " + UserName() +
               ".\n\n";
    }
    //! The variables of the group named \p szName.
    std::map<std::string, std::string> VarsOf(const char* szName) const {
        const zkdata::ZkTriangleGroupSmPtr pGroup = m_pManager->GetTriangleGroup(Wide(szName));
        if (!pGroup) {
            ADD_FAILURE() << "no group " << szName;
            return {};
        }
        return VariablesOf(*m_pManager, pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID);
    }
    //! The files of the log folder.
    std::vector<std::string> LogFolderFiles() const {
        std::vector<std::string> vecFiles;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(m_logs.path().string())))
            vecFiles.push_back(entry.path().filename().u8string());
        return vecFiles;
    }

    std::unique_ptr<zkdata::TGImporter> m_pImporter;
};

TEST_F(PluginBatchTest, WholeBatchOfTwoCompaniesAndTheIndustryInTwoLines) {
    m_pManager->SetDocumentState(1);
    m_pManager->AddVarNode(zkfoundation::TGVariable(L"Territory", L"East"));
    const std::string strDir = FixtureFolder("two_lines");
    const BatchResult result = RunBatch(
        *m_pImporter, {strDir + "/General Info.csv", strDir + "/line lookup.csv", Sched1(), Sched2()});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ(kSummaryOfTen, Narrow(result.strMessage));
    EXPECT_TRUE(result.vecImported.empty());
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), result.vecImportedIDs);

    // Groups, in the order built.
    const std::vector<std::string> vecGroups = {kAlphaPPA20, kAlphaPPA10, kAlphaWC20,  kAlphaWC10,  kBetaWC20,
                                                kBetaWC10,   kTotalPPA20, kTotalPPA10, kTotalWC20, kTotalWC10};
    EXPECT_EQ(vecGroups, GroupNames(*m_pManager));

    // Every variable of one group.
    const std::map<std::string, std::string> mapAlphaWC20 = {
        {"Company Number", "100"},
        {"Company Name", "Alpha Insurance Company"},
        {"State", "NY"},
        {"Group Code", "G1"},
        {"Line of Business", "D-Workers Compensation"},
        {"No.Missing", "152"},
        {"Loss Ratio", "75<LR<=80\\76.67"},
        {"Total Earned Premium", "2000<TEP<=3000\\3000"},
        {"Reserves Held", "1000<RH<=2000\\1800"},
        {"Survival Ratio", "8<SR<=9\\9.00"},
        {"% IBNR", "20<%IBNR<=30\\25.00"},
        {"Dimensions", "20x10"},
        {"Type", "N"},
        {"Relative Loss Ratio", "1<RelLR<=2\\1.02"},
        {"Relative Survival Ratio", "1<RelSR<=2\\1.64"},
    };
    EXPECT_EQ(mapAlphaWC20, VarsOf(kAlphaWC20));

    // The ratios of every group.
    struct Expected {
        const char* szGroup;
        const char* szLossRatio;
        const char* szSurvivalRatio;
        const char* szRelLR;
        const char* szRelSR;
        const char* szNoMissing;
    };
    // group        loss ratio            survival ratio     relative LR             relative SR           missing
    const Expected aExpected[] = {
        {kAlphaPPA20, "75<LR<=80\\80.00", "5<SR<=6\\5.50", "0<RelLR<=1\\0.98", "1<RelSR<=2\\1.28", "152"},
        {kAlphaPPA10, "75<LR<=80\\80.00", "5<SR<=6\\5.50", "0<RelLR<=1\\0.98", "1<RelSR<=2\\1.28", "52"},
        {kAlphaWC20, "75<LR<=80\\76.67", "8<SR<=9\\9.00", "1<RelLR<=2\\1.02", "1<RelSR<=2\\1.64", "152"},
        {kAlphaWC10, "75<LR<=80\\76.67", "8<SR<=9\\9.00", "1<RelLR<=2\\1.02", "1<RelSR<=2\\1.64", "52"},
        {kBetaWC20, "70<LR<=75\\72.00", "5<SR<=6\\6.00", "0<RelLR<=1\\0.96", "1<RelSR<=2\\1.09", "152"},
        {kBetaWC10, "70<LR<=75\\72.00", "5<SR<=6\\6.00", "0<RelLR<=1\\0.96", "1<RelSR<=2\\1.09", "52"},
        {kTotalPPA20, "80<LR<=85\\81.25", "4<SR<=5\\4.30", "0<RelLR<=1\\1.00", "0<RelSR<=1\\1.00", "152"},
        {kTotalPPA10, "80<LR<=85\\81.25", "4<SR<=5\\4.30", "0<RelLR<=1\\1.00", "0<RelSR<=1\\1.00", "52"},
        {kTotalWC20, "70<LR<=75\\75.00", "5<SR<=6\\5.50", "0<RelLR<=1\\1.00", "0<RelSR<=1\\1.00", "152"},
        {kTotalWC10, "70<LR<=75\\75.00", "5<SR<=6\\5.50", "0<RelLR<=1\\1.00", "0<RelSR<=1\\1.00", "52"},
    };
    for (const Expected& e : aExpected) {
        const auto mapVars = VarsOf(e.szGroup);
        EXPECT_EQ(e.szLossRatio, mapVars.at("Loss Ratio")) << e.szGroup;
        EXPECT_EQ(e.szSurvivalRatio, mapVars.at("Survival Ratio")) << e.szGroup;
        EXPECT_EQ(e.szRelLR, mapVars.at("Relative Loss Ratio")) << e.szGroup;
        EXPECT_EQ(e.szRelSR, mapVars.at("Relative Survival Ratio")) << e.szGroup;
        EXPECT_EQ(e.szNoMissing, mapVars.at("No.Missing")) << e.szGroup;
    }
    EXPECT_EQ("B-Private Passenger Auto Liabi", VarsOf(kTotalPPA10).at("Line of Business"));
    EXPECT_EQ("Industry Aggregate", VarsOf(kTotalWC20).at("Company Name"));

    // The two fixed files left the list; the Territory node is gone; the
    // newest date word names the document's source.
    EXPECT_EQ(-1, m_pManager->FindVarNode(L"Territory"));
    EXPECT_EQ(L"20131231", m_pManager->DocumentSource());
    EXPECT_EQ((std::vector<std::string>{"SetBatchUpdate(true)", "NotifyChange(8)", "NotifyChange(8)",
                                        "SetBatchUpdate(false)", "GetDocumentState()", "SetDocumentSource(20131231)"}),
              BracketCalls(*m_pManager));

    // The log: the files from the last to the first, one line per group, the summary.
    EXPECT_EQ(Wide(m_logs.file("Fixture Sched1 20131231 imported on " + TodayDigits() + ".txt")),
              m_pImporter->getLogFile());
    std::string strLines;
    for (const std::string& strGroup : vecGroups)
        strLines += strGroup + " created\n";
    EXPECT_EQ(Header("'" + Sched2() + "', '" + Sched1() + "'") + strLines + "\n" + kSummaryOfTen,
              LogText(*m_pImporter));
}

TEST_F(PluginBatchTest, RequestedTenByTenNameOfOneBlockOnly) {
    TestAborterSmPtr pAborter = MakeAborter();
    const BatchResult result =
        RunBatch(*m_pImporter, {Sched1(), Sched2()}, pAborter, false, {Wide(kAlphaWC10)}, {L"Chosen WC"});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ("\n1 triangle group was created.", Narrow(result.strMessage));
    EXPECT_EQ((std::vector<bool>{true}), result.vecImported);
    EXPECT_EQ((std::vector<unsigned>{1}), result.vecImportedIDs);
    EXPECT_EQ((std::vector<std::string>{"Chosen WC"}), GroupNames(*m_pManager));

    const auto mapVars = VarsOf("Chosen WC");
    EXPECT_EQ("75<LR<=80\\76.67", mapVars.at("Loss Ratio"));
    EXPECT_EQ("10x10", mapVars.at("Dimensions"));
    EXPECT_EQ("52", mapVars.at("No.Missing"));
    EXPECT_EQ(0u, mapVars.count("Relative Loss Ratio")); // no industry group was wanted
    // The block reports its 20x10 name; no other block was read.
    EXPECT_EQ((std::vector<std::string>{"T1(Alpha Ins Co_100_WC_20x10)", "T1(Chosen WC)", "T1(Importing is completed)",
                                        "T2(Preparing to calculate relative ratios)"}),
              pAborter->Texts());
}

TEST_F(PluginBatchTest, FileNamesAreCheckedBeforeAnyLog) {
    const std::string strDir = FixtureFolder("two_lines");
    struct Case {
        std::vector<std::string> vecFiles;
        std::string strMessage;
    };
    const auto invalid = [](const std::string& strPath) {
        return "Invalid file name " + strPath +
               ": a data file's name is three words separated by blanks, the third starting with the date as eight "
               "digits (year, month, day), as in \"Sample P1 20131231.csv\"";
    };
    // batch file list                                          message
    const std::vector<Case> vecCases = {
        {{}, "There is no CSV files to import"},
        {{strDir + "/line lookup.csv", strDir + "/General Info.csv"}, "There are no data files present"},
        {{strDir + "/LINE LOOKUP.CSV", strDir + "/general info.csv"}, "There are no data files present"},
        {{strDir + "/Sample P.csv"}, invalid(strDir + "/Sample P.csv")},
        {{strDir + "/Sample P 2013123.csv"}, invalid(strDir + "/Sample P 2013123.csv")},
        {{strDir + "/Sample P 20130230.csv"}, invalid(strDir + "/Sample P 20130230.csv")},
        {{strDir + "/Sample P 2013ab31.csv"}, invalid(strDir + "/Sample P 2013ab31.csv")},
        {{strDir + "/Sample P.20131231"}, invalid(strDir + "/Sample P.20131231")}, // the date is the extension
        {{Sched1(), strDir + "/Sample P 20131331.csv"}, invalid(strDir + "/Sample P 20131331.csv")},
    };
    for (const Case& c : vecCases) {
        m_pManager->ClearCallLog();
        const BatchResult result = RunBatch(*m_pImporter, c.vecFiles);
        EXPECT_FALSE(result.bResult);
        EXPECT_EQ(c.strMessage, Narrow(result.strMessage));
        EXPECT_TRUE(m_pImporter->getLogFile().empty()) << c.strMessage;
        EXPECT_TRUE(LogFolderFiles().empty()) << c.strMessage;
        EXPECT_TRUE(BracketCalls(*m_pManager).empty()) << c.strMessage;
    }
    EXPECT_TRUE(m_pManager->Groups().empty());
}

TEST_F(PluginBatchTest, AbortDuringABlockKeepsTheGroupsBuilt) {
    TestAborterSmPtr pAborter = MakeAborter();
    pAborter->m_strAbortText = Wide(kAlphaWC20);
    const BatchResult result = RunBatch(*m_pImporter, {Sched1(), Sched2()}, pAborter);
    EXPECT_FALSE(result.bResult);
    EXPECT_EQ("Importing aborted", Narrow(result.strMessage));
    EXPECT_EQ((std::vector<std::string>{kAlphaPPA20, kAlphaPPA10}), GroupNames(*m_pManager));
    EXPECT_EQ((std::vector<std::string>{"SetBatchUpdate(true)", "NotifyChange(8)", "SetBatchUpdate(false)"}),
              BracketCalls(*m_pManager));
    EXPECT_EQ(Header("'" + Sched2() + "', '" + Sched1() + "'") + kAlphaPPA20 + " created\n" + kAlphaPPA10 +
                  " created\n\n\nImporting aborted",
              LogText(*m_pImporter));
}

TEST_F(PluginBatchTest, AbortAtImportingIsCompletedSkipsTheRelativeRatiosAndTheSource) {
    m_pManager->SetDocumentState(1);
    TestAborterSmPtr pAborter = MakeAborter();
    pAborter->m_strAbortText = L"Importing is completed";
    const BatchResult result = RunBatch(*m_pImporter, {Sched1(), Sched2()}, pAborter);
    EXPECT_FALSE(result.bResult);
    EXPECT_EQ(kSummaryOfTen, Narrow(result.strMessage));
    EXPECT_EQ(10u, m_pManager->Groups().size());
    EXPECT_EQ(0u, VarsOf(kAlphaWC20).count("Relative Loss Ratio"));
    EXPECT_TRUE(m_pManager->DocumentSource().empty());
    // The change notice after the last file, the abort's own pair, then the end of the batch.
    EXPECT_EQ((std::vector<std::string>{"SetBatchUpdate(true)", "NotifyChange(8)", "NotifyChange(8)",
                                        "SetBatchUpdate(false)", "NotifyChange(8)", "SetBatchUpdate(false)",
                                        "GetDocumentState()"}),
              BracketCalls(*m_pManager));
    const std::string strLog = LogText(*m_pImporter);
    const std::string strTail = std::string(kTotalWC10) + " created\n\n" + kSummaryOfTen;
    ASSERT_GE(strLog.size(), strTail.size());
    EXPECT_EQ(strTail, strLog.substr(strLog.size() - strTail.size()));
}

TEST_F(PluginBatchTest, DataFileThatCannotBeOpened) {
    const std::string strMissing = FixtureFolder("two_lines") + "/Missing P 20131231.csv";
    struct Case {
        bool bMissingFirst;
        std::vector<std::string> vecBracket;
        std::vector<std::string> vecGroups;
    };
    // missing first  bracket calls                                                    groups
    const Case aCases[] = {
        {true, {"SetBatchUpdate(true)", "SetBatchUpdate(false)"}, {}},
        {false, {"SetBatchUpdate(true)", "NotifyChange(8)", "SetBatchUpdate(false)"},
         {kAlphaPPA20, kAlphaPPA10, kAlphaWC20, kAlphaWC10, kBetaWC20, kBetaWC10}},
    };
    for (const Case& c : aCases) {
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        const std::vector<std::string> vecFiles =
            c.bMissingFirst ? std::vector<std::string>{strMissing, Sched1()} : std::vector<std::string>{Sched1(), strMissing};
        const BatchResult result = RunBatch(*pImporter, vecFiles);
        EXPECT_FALSE(result.bResult);
        EXPECT_EQ("Failed to open " + strMissing, Narrow(result.strMessage));
        EXPECT_EQ(c.vecBracket, BracketCalls(*pManager)) << c.bMissingFirst;
        EXPECT_EQ(c.vecGroups, GroupNames(*pManager)) << c.bMissingFirst;
        std::string strLines;
        for (const std::string& strGroup : c.vecGroups)
            strLines += strGroup + " created\n";
        EXPECT_EQ(Header("'" + vecFiles[1] + "', '" + vecFiles[0] + "'") + strLines + "\n\nFailed to open " + strMissing,
                  LogText(*pImporter));
    }
}

TEST_F(PluginBatchTest, CompanyDirectoryThatCannotBeOpened) {
    const std::string strData = WriteData("Lone P 20131231.csv", "100,4,2013,2013,38,1\n");
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    EXPECT_FALSE(result.bResult);
    EXPECT_EQ("Failed to open General Info.csv", Narrow(result.strMessage));
    EXPECT_EQ((std::vector<std::string>{"SetBatchUpdate(true)", "SetBatchUpdate(false)"}), BracketCalls(*m_pManager));
    EXPECT_EQ(Header("'" + strData + "'") + "\n\nFailed to open General Info.csv", LogText(*m_pImporter));
}

TEST_F(PluginBatchTest, FailingGroupBuildEndsTheBatch) {
    standin::FaultPlan::Instance().FailAt("AddTriangleGroup", 3);
    const BatchResult result = RunBatch(*m_pImporter, {Sched1(), Sched2()});
    EXPECT_FALSE(result.bResult);
    const std::string strMessage = std::string(kAlphaWC20) + ": failed in AddTriangleGroup()";
    EXPECT_EQ(strMessage, Narrow(result.strMessage));
    EXPECT_EQ((std::vector<unsigned>{1, 2}), result.vecImportedIDs);
    EXPECT_EQ((std::vector<std::string>{"SetBatchUpdate(true)", "NotifyChange(8)", "SetBatchUpdate(false)"}),
              BracketCalls(*m_pManager));
    EXPECT_EQ(Header("'" + Sched2() + "', '" + Sched1() + "'") + kAlphaPPA20 + " created\n" + kAlphaPPA10 +
                  " created\n\n\n" + strMessage,
              LogText(*m_pImporter));
}

TEST_F(PluginBatchTest, BlocksOutOfDirectoryOrder) {
    // Blocks Alpha L4, Beta L4, Alpha L2, Alpha L19; the directory lists Alpha, Beta.
    // Alpha L2 lies behind the search position: missing once; Alpha L19 is found again.
    const std::string strData = Fixture("out_of_order", "Order P 20131231.csv");
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    const std::string strSummary =
        "\n6 triangle groups were created."
        "\n1 triangle group was not imported because their entry was missing in the General Info.csv.";
    EXPECT_EQ(strSummary, Narrow(result.strMessage));
    const std::vector<std::string> vecGroups = {kAlphaWC20, kAlphaWC10, kBetaWC20, kBetaWC10,
                                                "Alpha Ins Co_100_PLOcc_20x10", "Alpha Ins Co_100_PLOcc_10x10"};
    EXPECT_EQ(vecGroups, GroupNames(*m_pManager));
    EXPECT_EQ(Header("'" + strData + "'") + kAlphaWC20 + " created\n" + kAlphaWC10 + " created\n" + kBetaWC20 +
                  " created\n" + kBetaWC10 + " created\n100 missing in General Info.csv\n" + vecGroups[4] +
                  " created\n" + vecGroups[5] + " created\n\n" + strSummary,
              LogText(*m_pImporter));
    EXPECT_EQ("Alpha Insurance Company", VarsOf(vecGroups[4].c_str()).at("Company Name"));
}

TEST_F(PluginBatchTest, EmptyLineEndsTheDataOfAFile) {
    const std::string strData = Fixture("empty_line", "Empty P 20131231.csv");
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ((std::vector<std::string>{kAlphaWC20, kAlphaWC10}), GroupNames(*m_pManager));
    EXPECT_EQ("\n2 triangle groups were created.", Narrow(result.strMessage));
    EXPECT_EQ(kAccountHeader + strData + ",12,after-empty-line,,,10 lines with text followed unread\n",
              AccountText());
}

// The account beside the log: the rows of broken input at their lines, the
// blocks of missing companies at their first row, and the rows of a line
// and a type code that are not modelled as counts. The log is as it always was.
TEST_F(PluginBatchTest, AccountOfTheRowsNotUsedLiesBesideTheLog) {
    const std::string strData = Fixture("unused", "Unused P 20131231.csv");
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ((std::vector<std::string>{kAlphaWC20, kAlphaWC10}), GroupNames(*m_pManager));
    EXPECT_EQ(Header("'" + strData + "'") + kAlphaWC20 + " created\n" + kAlphaWC10 +
                  " created\n300 missing in General Info.csv\n\n" + Narrow(result.strMessage),
              LogText(*m_pImporter));
    EXPECT_EQ(kAccountHeader + strData + ",6,unreadable-number,100,4,\"100,4,2013,2013,38,abc\"\n" + strData +
                  ",15,company-missing,300,4,\"300,4,2012,,3,1000\"\n" + strData + ",,line-not-modelled,,99,3 rows\n" +
                  strData + ",,type-not-used,,,2 rows of type code 77\n",
              AccountText());

    // A batch that passes nothing over leaves no account of an earlier batch under its log's name.
    std::string strToday = TodayIso();
    strToday.erase(std::remove(strToday.begin(), strToday.end(), '-'), strToday.end());
    const std::filesystem::path stale = std::filesystem::u8path(AccountPath()).parent_path() /
                                        ("Fixture Sched1 20131231 imported on " + strToday + " unused rows.csv");
    { std::ofstream(stale) << kAccountHeader; }
    const BatchResult clean = RunBatch(*m_pImporter, {Sched1()}, MakeAborter(), true);
    ASSERT_TRUE(clean.bResult) << Narrow(clean.strMessage);
    EXPECT_EQ(stale.u8string(), AccountPath());
    EXPECT_FALSE(std::filesystem::exists(stale));
}

// A line ordinal or type code followed by more makes its rows unreadable,
// as a year or value does: they are broken input, not a line or code the
// tables lack.
TEST_F(PluginBatchTest, ALineOrTypeCodeFollowedByMoreIsUnreadable) {
    WriteDirectory("100,\"Alpha Insurance Company\",\"NY\"\n");
    const std::string strData = WriteData("Codes P 20131231.csv",
                                          "100,4,2013,2013,38,5\n"   // line 2: a cell
                                          "100,4,2012,2013,38x,7\n"  // 3: a type code followed by more
                                          "100,4x,2012,2013,38,7\n"  // 4: a line followed by more: a block
                                          "100,4x,2012,2012,38,6\n"  // 5: of unreadable rows
                                          "100,99,2012,2012,38,6\n"); // 6: a line the table lacks
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ((std::vector<std::string>{kAlphaWC20, kAlphaWC10}), GroupNames(*m_pManager));
    EXPECT_EQ(kAccountHeader + strData +
                  ",3,unreadable-number,100,4,\"100,4,2012,2013,38x,7 [type code '38x': a number followed by other "
                  "characters]\"\n" +
                  strData +
                  ",4,unreadable-number,100,4x,\"100,4x,2012,2013,38,7 [line '4x': a number followed by other "
                  "characters]\"\n" +
                  strData +
                  ",5,unreadable-number,100,4x,\"100,4x,2012,2012,38,6 [line '4x': a number followed by other "
                  "characters]\"\n" +
                  strData + ",,line-not-modelled,,99,1 row\n",
              AccountText());
}

// A set whose every row lies outside the years of its statement year says
// so in one line, with the years it found.
TEST_F(PluginBatchTest, EveryRowOutsideTheYearsSaysSoInOneLine) {
    WriteDirectory("100,\"Alpha Insurance Company\",\"NY\"\n");
    const std::string strRows = "100,4,2034,2034,38,5\n100,4,2043,2043,38,5\n100,4,2040,,3,9\n";
    const std::string strData = WriteData("Late P 20231231.csv", strRows);
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    EXPECT_TRUE(GroupNames(*m_pManager).empty());
    EXPECT_EQ("\nevery row is outside accident years 2004-2023 of the statement year 2023 named in the file names; "
              "the rows have accident years 2034-2043",
              Narrow(result.strMessage));
    m_pManager->SetStatementYear(2013);
    const BatchResult given = RunBatch(*m_pImporter, {strData});
    EXPECT_EQ("\nevery row is outside accident years 1994-2013 of the statement year 2013 given for the import; "
              "the rows have accident years 2034-2043",
              Narrow(given.strMessage));
    m_pManager->SetStatementYear(2043);
    const BatchResult fits = RunBatch(*m_pImporter, {strData});
    EXPECT_EQ("\n2 triangle groups were created.", Narrow(fits.strMessage));
}

TEST_F(PluginBatchTest, RelativeRatiosByLineReachGroupsOfAnEarlierBatch) {
    // First batch: the companies, no industry, so no relative ratios.
    const BatchResult first = RunBatch(*m_pImporter, {Sched1()});
    ASSERT_TRUE(first.bResult) << Narrow(first.strMessage);
    EXPECT_EQ(0u, VarsOf(kAlphaWC20).count("Relative Loss Ratio"));

    // Second batch, updates allowed: the industry alone. The pass finds every
    // group of lines 2 and 4 by "Line of Business" and reads their stored
    // ratios: 80.00 / 81.25 = 0.98, 76.67 / 75 = 1.02, 72.00 / 75 = 0.96;
    // 5.50 / 4.30 = 1.28, 9.00 / 5.50 = 1.64, 6.00 / 5.50 = 1.09.
    TestAborterSmPtr pAborter = MakeAborter();
    const BatchResult second = RunBatch(*m_pImporter, {Sched2()}, pAborter, true);
    ASSERT_TRUE(second.bResult) << Narrow(second.strMessage);
    EXPECT_EQ("\n4 triangle groups were created.", Narrow(second.strMessage));

    struct Expected {
        const char* szGroup;
        const char* szRelLR;
        const char* szRelSR;
    };
    // group          relative LR            relative SR
    const Expected aExpected[] = {
        {kAlphaPPA20, "0<RelLR<=1\\0.98", "1<RelSR<=2\\1.28"}, {kAlphaPPA10, "0<RelLR<=1\\0.98", "1<RelSR<=2\\1.28"},
        {kAlphaWC20, "1<RelLR<=2\\1.02", "1<RelSR<=2\\1.64"},  {kAlphaWC10, "1<RelLR<=2\\1.02", "1<RelSR<=2\\1.64"},
        {kBetaWC20, "0<RelLR<=1\\0.96", "1<RelSR<=2\\1.09"},   {kBetaWC10, "0<RelLR<=1\\0.96", "1<RelSR<=2\\1.09"},
        {kTotalPPA20, "0<RelLR<=1\\1.00", "0<RelSR<=1\\1.00"}, {kTotalWC10, "0<RelLR<=1\\1.00", "0<RelSR<=1\\1.00"},
    };
    for (const Expected& e : aExpected) {
        const auto mapVars = VarsOf(e.szGroup);
        EXPECT_EQ(e.szRelLR, mapVars.at("Relative Loss Ratio")) << e.szGroup;
        EXPECT_EQ(e.szRelSR, mapVars.at("Relative Survival Ratio")) << e.szGroup;
    }
    // The groups of both lines (PPA: 4, WC: 6), one progress report.
    const std::vector<std::string> vecTexts = pAborter->Texts();
    ASSERT_FALSE(vecTexts.empty());
    EXPECT_EQ("T2(Calculating relative ratios: 0 out of 10)", vecTexts.back());
}

TEST_F(PluginBatchTest, CompanyNameWithAccentsArrivesWholeInTheLog) {
    const std::string strData = Fixture("accent", "Accent P 20131231.csv");
    const BatchResult result = RunBatch(*m_pImporter, {strData});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    const std::string strName20 = "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale d'Assurance_300_WC_20x10";
    const std::string strName10 = "Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale d'Assurance_300_WC_10x10";
    EXPECT_EQ((std::vector<std::string>{strName20, strName10}), GroupNames(*m_pManager));
    EXPECT_EQ(Header("'" + strData + "'") + strName20 + " created\n" + strName10 +
                  " created\n\n\n2 triangle groups were created.",
              LogText(*m_pImporter));
}

} // namespace
} // namespace plugintest
