// show --method and the export's reserves on the bundled sample: the figures
// tgimport prints and writes against the reserving library on the same cells
// (whose methods are tested against the published figures), the relations
// between the methods that hold in every row, and the refusals.
#include "development/Mack.h"
#include "tests/support/Tgimport.h"
#include "tgimport/ShowTexts.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clitest::fs::path;

const std::string kSample = std::string(TG_SAMPLES_DIR) + "/small";
const std::string kAllstate = "Allstate Ins Co Grp_86_WC_10x10";
const std::string kIndustry = "Total_99200_WC_10x10";

bool contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

std::vector<std::string> split(const std::string& str, char c) {
    std::vector<std::string> vec;
    std::string strPart;
    std::istringstream iss(str);
    while (std::getline(iss, strPart, c))
        vec.push_back(strPart);
    if (!str.empty() && str.back() == c)
        vec.emplace_back();
    return vec;
}

//! One row of reserves.csv by its columns.
using CsvRow = std::map<std::string, std::string>;

std::vector<CsvRow> readCsv(const std::string& strText) {
    std::vector<std::string> vecLines = split(strText, '\n');
    std::vector<CsvRow> vecRows;
    if (vecLines.empty())
        return vecRows;
    auto strip = [](std::string s) {
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        return s;
    };
    const std::vector<std::string> vecHeader = split(strip(vecLines[0]), ',');
    for (std::size_t k = 1; k < vecLines.size(); ++k) {
        const std::string strLine = strip(vecLines[k]);
        if (strLine.empty())
            continue;
        const std::vector<std::string> vecFields = split(strLine, ',');
        CsvRow row;
        for (std::size_t c = 0; c < vecHeader.size() && c < vecFields.size(); ++c)
            row[vecHeader[c]] = vecFields[c];
        vecRows.push_back(row);
    }
    return vecRows;
}

double number(const CsvRow& row, const std::string& strColumn) { return std::stod(row.at(strColumn)); }

//! One document of the sample and its CSV export for the whole suite.
class ReservesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pFolder.reset(new testsupport::TempFolder);
        s_dir = s_pFolder->path();
        const clitest::Outcome r = clitest::RunTgimport(s_dir, {"import", kSample, "--db", "doc.tgdb"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
        const clitest::Outcome e = run({"export", "--out", "csv"});
        ASSERT_EQ(e.nStatus, 0) << e.strErr;
        s_vecReserves = readCsv(clitest::ReadAll(s_dir / "csv" / "reserves.csv"));
    }
    static void TearDownTestSuite() { s_pFolder.reset(); }
    static clitest::Outcome run(std::vector<std::string> vecArgs) {
        vecArgs.insert(vecArgs.end(), {"--db", "doc.tgdb"});
        return clitest::RunTgimport(s_dir, vecArgs);
    }
    //! The rows of reserves.csv of a group, triangle and method.
    static std::vector<CsvRow> rowsOf(const std::string& strGroup, const std::string& strTriangle,
                                      const std::string& strMethod) {
        std::vector<CsvRow> vec;
        for (const CsvRow& row : s_vecReserves)
            if (row.at("group") == strGroup && row.at("triangle") == strTriangle && row.at("method") == strMethod)
                vec.push_back(row);
        return vec;
    }
    //! The cells of a triangle as `show --csv` gives them.
    static development::Rows cellsOf(const std::string& strGroup, const std::string& strTriangle) {
        const clitest::Outcome r = run({"show", strGroup, strTriangle, "--csv"});
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        development::Rows vecRows;
        std::vector<std::string> vecLines = split(r.strOut, '\n');
        for (std::size_t k = 1; k < vecLines.size(); ++k) {
            if (vecLines[k].empty())
                continue;
            std::vector<std::string> vecFields = split(vecLines[k], ',');
            vecRows.emplace_back();
            for (std::size_t c = 1; c < vecFields.size() && !vecFields[c].empty(); ++c)
                vecRows.back().push_back(std::stod(vecFields[c]));
        }
        return vecRows;
    }
    static std::unique_ptr<testsupport::TempFolder> s_pFolder;
    static path s_dir;
    static std::vector<CsvRow> s_vecReserves;
};

std::unique_ptr<testsupport::TempFolder> ReservesTest::s_pFolder;
path ReservesTest::s_dir;
std::vector<CsvRow> ReservesTest::s_vecReserves;

TEST_F(ReservesTest, ShowMackPrintsTheLibrarysStandardErrors) {
    const clitest::Outcome r = run({"show", kAllstate, "PL(C)", "--method", "mack"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut.rfind(kAllstate + " / PL(C): reserves\n\n"
                             "  Factors:              volume-weighted averages of all years\n"
                             "  Tail:                 none\n",
                             0),
              0u)
        << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "Accident year  Dev.   Latest  To ultimate    Ultimate    Reserve  Std error      CV\n"))
        << r.strOut;
    // The same cells through the library: every year's line and the total's.
    const development::MackFit fit = development::fitMack(cellsOf(kAllstate, "PL(C)"), 10);
    const development::ReserveFigures& total = fit.reserves.total;
    std::vector<std::string> vecTotal;
    for (const std::string& strLine : split(r.strOut, '\n'))
        if (strLine.rfind("        Total", 0) == 0) {
            std::istringstream iss(strLine);
            for (std::string strWord; iss >> strWord;)
                vecTotal.push_back(strWord);
        }
    char szCv[32];
    std::snprintf(szCv, sizeof szCv, "%.1f%%", *total.dCv * 100);
    EXPECT_EQ(vecTotal, (std::vector<std::string>{"Total", tgimport::displayNumber(*total.dLatest),
                                                  tgimport::displayNumber(*total.dUltimate),
                                                  tgimport::displayNumber(*total.dReserve),
                                                  tgimport::displayNumber(*total.dStdError), szCv}))
        << r.strOut;

    // The export has the same figures at full precision.
    const std::vector<CsvRow> vecMack = rowsOf(kAllstate, "PL(C)", "mack");
    ASSERT_EQ(vecMack.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(vecMack[i].at("accident_year"), std::to_string(2004 + i));
        EXPECT_NEAR(number(vecMack[i], "std_error"), *fit.reserves.vecYears[i].dStdError, 1e-6) << i;
    }
    EXPECT_EQ(vecMack[10].at("accident_year"), "");
    EXPECT_NEAR(number(vecMack[10], "std_error"), *total.dStdError, 1e-6);
    EXPECT_NEAR(number(vecMack[10], "cv"), *total.dCv, 1e-12);
}

TEST_F(ReservesTest, ExportedMethodsAgreeWithTheirFormulas) {
    // In every triangle of the sample: Mack's ultimate is the chain ladder's;
    // Bornhuetter-Ferguson's reserve is (1 - 1/F) ELR premium with F the chain
    // ladder's ultimate over the latest; Benktander's ultimate is
    // latest + (1 - 1/F) x Bornhuetter-Ferguson's ultimate; Cape Cod's ratio
    // is the sum of latest figures over the sum of premium / F.
    std::map<std::string, std::vector<CsvRow>> mapByTriangle;
    for (const CsvRow& row : s_vecReserves)
        mapByTriangle[row.at("group") + "|" + row.at("triangle")].push_back(row);
    ASSERT_EQ(mapByTriangle.size(), 44u * 2);
    int nChecked = 0, nCapeCod = 0;
    for (const auto& [strKey, vecRows] : mapByTriangle) {
        SCOPED_TRACE(strKey);
        std::map<std::string, std::vector<const CsvRow*>> mapMethod;
        for (const CsvRow& row : vecRows)
            mapMethod[row.at("method")].push_back(&row);
        ASSERT_EQ(mapMethod.size(), 5u);
        const std::vector<const CsvRow*>& ladder = mapMethod["chain-ladder"];
        double dLatest = 0, dUsedUp = 0;
        bool bCapeCodDefined = true;
        for (std::size_t i = 0; i + 1 < ladder.size(); ++i) {
            const CsvRow& cl = *ladder[i];
            EXPECT_EQ(mapMethod["mack"][i]->at("ultimate"), cl.at("ultimate"));
            const CsvRow& bf = *mapMethod["bf"][i];
            // (Cape Cod is checked where every year has losses and a premium.)
            if (cl.at("latest").empty() || number(cl, "latest") <= 0 || bf.at("premium").empty() ||
                number(bf, "premium") <= 0) {
                bCapeCodDefined = false;
                continue;
            }
            const double dF = number(cl, "ultimate") / number(cl, "latest");
            const double dPremium = number(bf, "premium");
            dLatest += number(cl, "latest");
            dUsedUp += dPremium / dF;
            if (bf.at("reserve").empty())
                continue;
            EXPECT_NEAR(number(bf, "reserve"), (1 - 1 / dF) * number(bf, "expected_loss_ratio") * dPremium,
                        1e-6 * dPremium);
            const CsvRow& bk = *mapMethod["benktander"][i];
            EXPECT_NEAR(number(bk, "ultimate"), number(cl, "latest") + (1 - 1 / dF) * number(bf, "ultimate"),
                        1e-6 * dPremium);
            ++nChecked;
        }
        const CsvRow& capeCodTotal = *mapMethod["cape-cod"].back();
        if (bCapeCodDefined) {
            EXPECT_NEAR(number(capeCodTotal, "expected_loss_ratio"), dLatest / dUsedUp, 1e-9);
            ++nCapeCod;
        }
    }
    EXPECT_GT(nChecked, 500);
    EXPECT_GT(nCapeCod, 20);

    // The expected loss ratio is the industry's chain-ladder loss ratio.
    const CsvRow industry = rowsOf(kIndustry, "PL(C)", "chain-ladder").back();
    const CsvRow bf = rowsOf(kAllstate, "PL(C)", "bf").back();
    EXPECT_NEAR(number(bf, "expected_loss_ratio"), number(industry, "ultimate") / number(industry, "premium"), 1e-12);
}

TEST_F(ReservesTest, UndefinedFiguresAreEmptyOrNull) {
    // FM Global paid nothing in its latest years: Mack cannot be fitted there.
    const std::vector<CsvRow> vecMack = rowsOf("FM Global_655_WC_10x10", "PL(C)", "mack");
    ASSERT_EQ(vecMack.size(), 11u);
    EXPECT_EQ(vecMack.back().at("std_error"), "");
    EXPECT_EQ(vecMack.back().at("cv"), "");

    const clitest::Outcome json = run({"export", "--out", "json", "--format", "json"});
    ASSERT_EQ(json.nStatus, 0) << json.strErr;
    const nlohmann::json doc = nlohmann::json::parse(clitest::ReadAll(s_dir / "json" / "document.json"));
    int nTriangles = 0;
    for (const nlohmann::json& group : doc["groups"])
        for (const nlohmann::json& triangle : group["triangles"]) {
            if (!triangle.contains("reserves"))
                continue;
            ++nTriangles;
            if (group["name"] != "FM Global_655_WC_10x10" || triangle["name"] != "PL(C)")
                continue;
            const nlohmann::json& total = triangle["reserves"][21];
            EXPECT_EQ(total["method"], "mack");
            EXPECT_TRUE(total["accident_year"].is_null());
            EXPECT_TRUE(total["std_error"].is_null());
            EXPECT_EQ(total["latest"], 1);
        }
    EXPECT_EQ(nTriangles, 44 * 2);
}

TEST_F(ReservesTest, MethodsSideBySideAndTheirOptions) {
    const clitest::Outcome r = run({"show", kAllstate, "PL(C)", "--method", "chain-ladder", "--method", "bf",
                                    "--method", "mack", "--elr", "0.7", "--tail", "1.05", "--averages", "latest-3"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_TRUE(contains(r.strOut, "  Factors:              volume-weighted averages of the latest 3 years\n"));
    EXPECT_TRUE(contains(r.strOut, "  Tail:                 1.0500 (given)\n"));
    EXPECT_TRUE(contains(r.strOut, "  Expected loss ratio:  70.00% (given)\n"));
    EXPECT_TRUE(contains(r.strOut, "Ultimates\n\nAccident year  Dev.   Latest  Premium  Chain ladder  Bornhuetter-Ferguson"))
        << r.strOut;
    EXPECT_TRUE(contains(r.strOut, "Mack std error  Mack CV\n")) << r.strOut;

    // The industry's factors: Mack's errors are those of the own factors only.
    const clitest::Outcome industry = run({"show", kAllstate, "PL(C)", "--method", "mack", "--averages", "industry"});
    ASSERT_EQ(industry.nStatus, 0) << industry.strErr;
    EXPECT_TRUE(contains(industry.strOut, "the industry's volume-weighted averages, " + kIndustry)) << industry.strOut;
    EXPECT_TRUE(contains(industry.strOut, "Note: Mack's standard errors are those of the triangle's own factors"));

    // A curve that cannot be fitted leaves the ultimates empty and says why.
    const clitest::Outcome tail = run({"show", "FM Global_655_WC_10x10", "IL(C)", "--method", "chain-ladder",
                                       "--tail", "exponential"});
    ASSERT_EQ(tail.nStatus, 0) << tail.strErr;
    EXPECT_TRUE(contains(tail.strOut, "Tail:                 exponential decay, which cannot be fitted to these factors"));
    EXPECT_TRUE(contains(tail.strOut, "Note: The tail curve cannot be fitted"));
}

TEST_F(ReservesTest, ReportShowsTheRangeAndTheMethods) {
    const clitest::Outcome r = run({"report", "--line", "WC", kAllstate, "--out", "wc.html"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    const std::string strHtml = clitest::ReadAll(s_dir / "wc.html");
    // Each loss triangle of the group: the range chart (a point per accident
    // year) and the methods' table, whose total row has the export's figures.
    const std::size_t nBlock = strHtml.find("<table class=\"methods\" data-triangle=\"PL(C)\">");
    ASSERT_NE(nBlock, std::string::npos);
    const std::string strTable = strHtml.substr(nBlock, strHtml.find("</table>", nBlock) - nBlock);
    const CsvRow ladder = rowsOf(kAllstate, "PL(C)", "chain-ladder").back();
    const CsvRow mack = rowsOf(kAllstate, "PL(C)", "mack").back();
    const std::string strTotal = strTable.substr(strTable.find("<tr class=\"total\">"));
    EXPECT_TRUE(contains(strTotal, "<td>" + tgimport::displayNumber(number(ladder, "ultimate")) + "</td>")) << strTotal;
    EXPECT_TRUE(contains(strTotal, "<td>" + tgimport::displayNumber(number(mack, "std_error")) + "</td>")) << strTotal;
    std::size_t nPoints = 0;
    for (std::size_t n = strHtml.find("class=\"ultimate-point\""); n != std::string::npos;
         n = strHtml.find("class=\"ultimate-point\"", n + 1))
        ++nPoints;
    EXPECT_EQ(nPoints, 2u * 10);   // PL(C) and IL(C), ten accident years each
    EXPECT_TRUE(contains(strHtml, "<svg class=\"chart methods-chart\""));
    // What the variable Reserves Held is: a balance held, not an amount of the year.
    EXPECT_TRUE(contains(strHtml, "<p class=\"note\">Reserves Held: the case reserves and bulk &amp; IBNR held at the "
                                  "latest evaluation"));
    // The line page: each company's paid reserve and its CV.
    EXPECT_TRUE(contains(strHtml, "<th>Paid reserve (chain ladder)</th><th>CV (Mack)</th>"));
    char szCv[32];
    std::snprintf(szCv, sizeof szCv, "%.1f%%", number(mack, "cv") * 100);
    EXPECT_TRUE(contains(strHtml, "<td>" + tgimport::displayNumber(number(ladder, "reserve")) + "</td><td>" + szCv +
                                      "</td></tr>"));
}

TEST_F(ReservesTest, Refusals) {
    struct Case {
        std::vector<std::string> vecArgs;
        std::string strErr;   //!< the first line of the standard error
    };
    // arguments                                                          message
    const Case aCases[] = {
        {{"show", kAllstate, "--method", "mack"}, "tgimport: --method needs a TRIANGLE"},
        {{"show", kAllstate, "PL(C)", "--method", "ibnr"},
         "tgimport: --method must be chain-ladder, mack, bf, cape-cod or benktander, not 'ibnr'"},
        {{"show", kAllstate, "PL(C)", "--method", "bf", "--elr", "65"},
         "tgimport: --elr must be a loss ratio above 0, such as 0.65 for 65%, not '65'"},
        {{"show", kAllstate, "PL(C)", "--method", "bf", "--tail", "0.9"},
         "tgimport: --tail must be exponential, inverse-power or a factor of 1 or more (such as 1.05), not '0.9'"},
        {{"show", kAllstate, "PL(C)", "--tail", "1.05"}, "tgimport: --tail needs --method"},
        {{"show", kAllstate, "PL(C)", "--method", "mack", "--ratios"},
         "tgimport: --method and --ratios are not shown together"},
    };
    for (const Case& c : aCases) {
        const clitest::Outcome r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, 2) << c.strErr;
        EXPECT_EQ(r.strErr.substr(0, r.strErr.find('\n')), c.strErr);
    }
    const clitest::Outcome incremental = run({"show", kAllstate, "PL(I)", "--method", "mack"});
    EXPECT_EQ(incremental.nStatus, 1);
    EXPECT_TRUE(contains(incremental.strErr, "is incremental")) << incremental.strErr;
}

} // namespace
