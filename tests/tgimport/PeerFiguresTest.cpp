// screen, lookback, show --tests and the peer files of an export, on the
// bundled sample; the figures quoted are read off the sample's cells (show's
// output) or the README's chain ladder of the same triangle.
#include "tests/support/Tgimport.h"
#include "tgimport/RecordTable.h"
#include "tgimport/TableLayout.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using clitest::fs::path;
using nlohmann::json;

const std::string kSample = std::string(TG_SAMPLES_DIR) + "/small";
const std::string kAllstate = "Allstate Ins Co Grp_86_WC_10x10";

bool contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

//! One document of the sample for the whole suite.
class PeerFiguresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pFolder.reset(new testsupport::TempFolder);
        s_dir = s_pFolder->path();
        const clitest::Outcome r = clitest::RunTgimport(s_dir, {"import", kSample, "--db", "doc.tgdb"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
    }
    static void TearDownTestSuite() { s_pFolder.reset(); }
    static clitest::Outcome run(std::vector<std::string> vecArgs) {
        vecArgs.insert(vecArgs.end(), {"--db", "doc.tgdb"});
        return clitest::RunTgimport(s_dir, vecArgs);
    }
    static json records(std::vector<std::string> vecArgs) {
        vecArgs.insert(vecArgs.end(), {"--format", "json"});
        const clitest::Outcome r = run(vecArgs);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        return json::parse(r.strOut);
    }
    static const json* companyOf(const json& vecRecords, const std::string& strNumber) {
        for (const json& record : vecRecords)
            if (record["company_number"] == strNumber)
                return &record;
        return nullptr;
    }
    static std::unique_ptr<testsupport::TempFolder> s_pFolder;
    static path s_dir;
};

std::unique_ptr<testsupport::TempFolder> PeerFiguresTest::s_pFolder;
path PeerFiguresTest::s_dir;

TEST_F(PeerFiguresTest, ScreenOfTheLine) {
    const json vecRecords = records({"screen", "--line", "WC"});
    // The aggregate first, then the four companies of WC, the most unusual first.
    ASSERT_EQ(vecRecords.size(), 5u);
    EXPECT_EQ(vecRecords[0]["company_number"], "99200");
    for (std::size_t k = 2; k < vecRecords.size(); ++k)
        EXPECT_GE(vecRecords[k - 1]["max_abs_z"].get<double>(), vecRecords[k]["max_abs_z"].get<double>());
    const json* pAllstate = companyOf(vecRecords, "86");
    ASSERT_TRUE(pAllstate);
    const json& allstate = *pAllstate;
    EXPECT_EQ(allstate["group"], kAllstate);
    // README, show --ratios of this triangle: volume-weighted 1-2 2.2230, chain-ladder reserve 193320.13.
    EXPECT_NEAR(allstate["factor_1_2"].get<double>(), 2.2230, 5e-5);
    EXPECT_NEAR(allstate["cl_reserve"].get<double>(), 193320.13, 0.005);
    // Reserves Held on the diagonal of 2013: 22440 + 26747 + 24313 + 30397 +
    // 25444 + 9715 + 5108 + 5003 + 6289 + 6034.
    EXPECT_EQ(allstate["held"].get<double>(), 161490);
    EXPECT_NEAR(allstate["held_vs_cl_se"].get<double>(),
                (161490 - allstate["cl_reserve"].get<double>()) / allstate["mack_se"].get<double>(), 1e-9);
    EXPECT_TRUE(allstate["bf_reserve"].is_number());
    // Four companies: each percentile is (below + equal / 2) / 4.
    for (const char* szAge : {"percentile_1_2", "percentile_5_6"}) {
        const double d = allstate[szAge].get<double>();
        EXPECT_TRUE(d == 12.5 || d == 37.5 || d == 62.5 || d == 87.5) << szAge << " " << d;
    }
    // No accident year of FM Global has paid losses at both ages 9 and 10: no factor 9-10, and a note says so.
    const json* pFm = companyOf(vecRecords, "655");
    ASSERT_TRUE(pFm);
    EXPECT_TRUE((*pFm)["factor_9_10"].is_null());
    EXPECT_TRUE(contains((*pFm)["notes"].get<std::string>(), "no factor 9-10: no accident year has both cells"))
        << (*pFm)["notes"];
    EXPECT_TRUE((*pFm)["z_1_2"].get<double>() < -3);
    EXPECT_EQ((*pFm)["flag_1_2"], 1);
}

TEST_F(PeerFiguresTest, ScreenOptionsAndTable) {
    // --top keeps the aggregate; --threshold moves the flags; --bands replaces the quartiles.
    EXPECT_EQ(records({"screen", "--line", "WC", "--top", "2"}).size(), 3u);
    const json vecLoose = records({"screen", "--line", "WC", "--threshold", "10"});
    for (const json& record : vecLoose)
        EXPECT_EQ(record["flags"], 0) << record["company_name"];
    const json vecBands = records({"screen", "--line", "WC", "--bands", "10000"});
    EXPECT_EQ((*companyOf(vecBands, "86"))["band"], 1);       // 7651
    EXPECT_EQ((*companyOf(vecBands, "23663"))["band"], 2);    // 35646
    const json vecSorted = records({"screen", "--line", "WC", "--sort", "company_name"});
    EXPECT_EQ(vecSorted[1]["company_name"], "Allstate Ins Co Grp");

    const clitest::Outcome table = run({"screen", "--line", "WC"});
    ASSERT_EQ(table.nStatus, 0) << table.strErr;
    EXPECT_EQ(table.strOut.rfind("Screen of WC (D-Workers Compensation), 10x10, PL(C): 4 companies, against the "
                                 "industry aggregate\n  Total_99200_WC_10x10\n", 0), 0u) << table.strOut;
    EXPECT_TRUE(contains(table.strOut, "  99200   Industry Aggregate")) << table.strOut;
    EXPECT_TRUE(contains(table.strOut, "-8.14*")) << table.strOut;   // FM Global's 1-2
    const clitest::Outcome csv = run({"screen", "--line", "WC", "--format", "csv"});
    EXPECT_EQ(csv.strOut.rfind("id,group,company_number,company_name,size,band,factor_1_2,", 0), 0u) << csv.strOut;
}

TEST_F(PeerFiguresTest, RefusalsNameWhatIsWrong) {
    struct Case {
        std::vector<std::string> vecArgs;
        int nStatus;
        std::string strError;
    };
    const Case aCases[] = {
        {{"screen"}, 2, "tgimport: screen needs --line CODE\n"},
        {{"screen", "--line", "XX"}, 1,
         "tgimport: 'XX' is not a line of business; the lines are HOFO (Homeowners / Farmowners), PPA "},
        {{"screen", "--line", "WC", "--bands", "10,5"}, 2,
         "tgimport: --bands needs ascending limits separated by commas (1000,10000,100000), not '10,5'\n"},
        {{"screen", "--line", "WC", "--triangle", "PL(I)"}, 1,
         "tgimport: no group of the line WC (10x10) has a cumulative triangle 'PL(I)'; the loss triangles are "
         "PL(C), IL(C), PL(C)G, IL(C)G\n"},
        {{"lookback"}, 2, "tgimport: lookback needs a GROUP or --line CODE\n"},
        {{"lookback", kAllstate, "--line", "WC"}, 2, "tgimport: lookback takes a GROUP or --line CODE, not both\n"},
        {{"lookback", kAllstate, "--top", "3"}, 2,
         "tgimport: --top is for a line (--line CODE), not for a GROUP\n"},
        {{"lookback", "--line", "WC", "--years-back", "0"}, 2,
         "tgimport: --years-back needs a count of years above 0, not '0'\n"},
        {{"show", kAllstate, "PL(I)", "--tests"}, 1,
         "tgimport: the triangle 'PL(I)' of '" + kAllstate +
             "' is incremental; Mack's tests need a cumulative triangle such as PL(C) or IL(C)\n"},
        {{"show", kAllstate, "--tests"}, 2, "tgimport: --tests needs a TRIANGLE\n"},
    };
    for (const Case& c : aCases) {
        const clitest::Outcome r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.vecArgs[0] << " " << r.strErr;
        EXPECT_EQ(r.strErr.substr(0, c.strError.size()), c.strError);
    }
}

TEST_F(PeerFiguresTest, LookBackOfAGroupAndOfTheLine) {
    // Cut at the end of 2008 the triangle reaches age 5 (2004); 2005 to 2008
    // are projected to age 5 and compared with their cells of 2009 to 2012.
    const json vecYears = records({"lookback", kAllstate, "--method", "chain-ladder", "--method", "bf"});
    ASSERT_EQ(vecYears.size(), 10u);   // 4 years and the total, of each method
    const std::string aYears[] = {"2005", "2006", "2007", "2008", "Total"};
    const double aActual[] = {231430, 222193, 213165, 154362, 231430 + 222193 + 213165 + 154362};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(vecYears[k]["method"], "chain-ladder");
        EXPECT_EQ(vecYears[k]["accident_year"], aYears[k]);
        EXPECT_EQ(vecYears[k]["actual"].get<double>(), aActual[k]);
        EXPECT_EQ(vecYears[k + 5]["method"], "bf");
    }
    // 2005 from 211343 at age 4 with the one factor of age 4 at the cut, 2004's 274156 / 251595.
    EXPECT_NEAR(vecYears[0]["expected"].get<double>(), 211343.0 * 274156 / 251595, 1e-6);
    EXPECT_EQ(vecYears[0]["age_at_cut"], 4);
    EXPECT_EQ(vecYears[0]["to_age"], 5);

    const json vecCompanies = records({"lookback", "--line", "WC"});
    ASSERT_EQ(vecCompanies.size(), 4u);
    const json& allstate = *companyOf(vecCompanies, "86");
    EXPECT_EQ(allstate["actual"].get<double>(), aActual[4]);
    EXPECT_EQ(allstate["cut_year"], 2008);
    EXPECT_EQ(allstate["years"], 4);
    EXPECT_NEAR(allstate["ratio"].get<double>(), aActual[4] / allstate["expected"].get<double>(), 1e-12);
    const clitest::Outcome table = run({"lookback", "--line", "WC"});
    ASSERT_EQ(table.nStatus, 0) << table.strErr;
    EXPECT_TRUE(contains(table.strOut, "Chain ladder: 3 companies with a distance; inside one standard error ")) << table.strOut;
    EXPECT_TRUE(contains(table.strOut, "  Kolmogorov-Smirnov: too few companies (fewer than 5)\n")) << table.strOut;
    // Cut 9 years back nothing has developed beyond age 1 at the cut.
    const json vecEarly = records({"lookback", "--line", "WC", "--years-back", "9"});
    EXPECT_EQ((*companyOf(vecEarly, "86"))["notes"], "no cell beyond age 1 at the evaluation 9 years back");
}

TEST_F(PeerFiguresTest, ShowTestsAndTheExport) {
    const clitest::Outcome r = run({"show", kAllstate, "PL(C)", "--tests"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut.rfind(kAllstate + " / PL(C) (Paid losses, cumulative, multiplier 1000)\n", 0), 0u);
    EXPECT_TRUE(contains(r.strOut, "\nMack's tests of the chain ladder's assumptions (Mack 1994)\n")) << r.strOut;
    // Ten accident years: the diagonals of 2005 to 2013, and T over seven pairs of ages.
    EXPECT_TRUE(contains(r.strOut, "\n           2005  ")) << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "\n           2013  ")) << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "; 95% interval ")) << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "\n  7-8 / 8-9      2  ")) << r.strOut;
    EXPECT_TRUE(contains(r.strOut, ", Var[T] = 0.0357; 50% interval -0.1275 to 0.1275: ")) << r.strOut;

    // One company: its groups' rows of the screen and look back of their lines.
    const clitest::Outcome exported = run({"export", "--company", "86", "--out", "peer"});
    ASSERT_EQ(exported.nStatus, 0) << exported.strErr;
    const std::string strScreen = clitest::ReadAll(s_dir / "peer" / "screen.csv");
    EXPECT_EQ(strScreen.rfind("line,shape,id,group,company_number,company_name,size,band,factor_1_2,", 0), 0u);
    EXPECT_TRUE(contains(strScreen, "\r\nWC,10x10,2," + kAllstate + ",86,")) << strScreen;
    EXPECT_FALSE(contains(strScreen, ",99200,"));
    const std::string strLookBack = clitest::ReadAll(s_dir / "peer" / "lookback.csv");
    for (const char* szMethod : {",chain-ladder,5,2008,5,4,", ",bf,5,2008,5,4,", ",cape-cod,5,2008,5,4,"})
        EXPECT_TRUE(contains(strLookBack, "WC,10x10,2," + kAllstate + ",86,Allstate Ins Co Grp" + szMethod))
            << strLookBack;

    // The rows are those of the whole line's screen and look back (the export
    // reads only its lines' groups and looks back on its own groups alone).
    auto rowOf = [](const std::string& strCsv, const std::string& strStart) {
        const std::size_t nAt = strCsv.find("\r\n" + strStart);
        return nAt == std::string::npos ? std::string()
                                        : strCsv.substr(nAt + 2, strCsv.find("\r\n", nAt + 2) - nAt - 2);
    };
    const clitest::Outcome line = run({"screen", "--line", "WC", "--format", "csv"});
    ASSERT_EQ(line.nStatus, 0) << line.strErr;
    const std::string strLineRow = rowOf(line.strOut, "2," + kAllstate + ",");
    ASSERT_FALSE(strLineRow.empty()) << line.strOut;
    EXPECT_EQ(rowOf(strScreen, "WC,10x10,2,"), "WC,10x10," + strLineRow);
    const clitest::Outcome back = run({"lookback", "--line", "WC", "--method", "chain-ladder", "--method", "bf",
                                       "--method", "cape-cod", "--format", "csv"});
    ASSERT_EQ(back.nStatus, 0) << back.strErr;
    for (const char* szMethod : {"chain-ladder", "bf", "cape-cod"}) {
        const std::string strStart = "2," + kAllstate + ",86,Allstate Ins Co Grp," + szMethod + ",";
        const std::string strBackRow = rowOf(back.strOut, strStart);
        ASSERT_FALSE(strBackRow.empty()) << back.strOut;
        EXPECT_EQ(rowOf(strLookBack, "WC,10x10," + strStart), "WC,10x10," + strBackRow);
    }
}

TEST(RecordTableTest, SortPinFormats) {
    using tgimport::numberField;
    using tgimport::textField;
    tgimport::RecordTable table({{"name", "Name", false}, {"figure", "Figure", true}, {"hidden", "", true}});
    table.add({textField("aggregate"), numberField(5.0, 1), numberField(1.0, 0)}, true);
    table.add({textField("b"), numberField(std::nullopt, 1), numberField(2.0, 0)});
    table.add({textField("c"), numberField(0.25, 1), numberField(3.0, 0)});
    table.add({textField("a"), numberField(-0.01, 1), numberField(4.0, 0)});
    // Descending by figure: the pinned row stays first, the row without a figure last.
    table.sort("-figure");
    EXPECT_EQ(table.format("csv"), "name,figure,hidden\r\naggregate,5,1\r\nc,0.25,3\r\na,-0.01,4\r\nb,,2\r\n");
    // The table leaves the hidden column out and shows -0.01 to one decimal without its sign.
    EXPECT_EQ(table.format("table"), "  Name       Figure\n  aggregate     5.0\n  c             0.2\n  a             0.0\n"
                                     "  b               -\n");
    table.keepFirst(1);
    EXPECT_EQ(table.format("json"), "[\n  {\"name\": \"aggregate\", \"figure\": 5, \"hidden\": 1},\n"
                                    "  {\"name\": \"c\", \"figure\": 0.25, \"hidden\": 3}\n]\n");
    // Blocks of columns that repeat the first when the lines are too wide.
    tgimport::RecordTable wide({{"k", "Key", false}, {"x", "Xxxxxxxx", true}, {"y", "Yyyyyyyy", true}});
    wide.add({textField("one"), numberField(1.0, 0), numberField(2.0, 0)});
    tgimport::TableFit fit;
    fit.nWidth = 16;
    EXPECT_EQ(wide.format("table", &fit), "  Key  Xxxxxxxx\n  one         1\n\n  Key  Yyyyyyyy\n  one         2\n");
    EXPECT_TRUE(fit.bSplit);
}

//! A company name that a spreadsheet would run gets an apostrophe in the CSV
//! and the TSV of screen and lookback (a tab in it becomes a blank in the
//! TSV); a negative figure stays a number, and JSON keeps the text as it is.
TEST(RecordTableTest, MachineFormatsCannotRunFormulas) {
    tgimport::RecordTable table({{"name", "Name", false}, {"figure", "Figure", true}});
    table.add({tgimport::textField("=1+2\tx"), tgimport::numberField(-0.5, 1)});
    table.add({tgimport::textField("@SUM(A1)"), tgimport::numberField(2.0, 1)});
    EXPECT_EQ(table.format("csv"), "name,figure\r\n'=1+2\tx,-0.5\r\n'@SUM(A1),2\r\n");
    EXPECT_EQ(table.format("tsv"), "name\tfigure\n'=1+2 x\t-0.5\n'@SUM(A1)\t2\n");
    EXPECT_EQ(table.format("json"), "[\n  {\"name\": \"=1+2\\tx\", \"figure\": -0.5},\n"
                                    "  {\"name\": \"@SUM(A1)\", \"figure\": 2}\n]\n");
}

} // namespace
