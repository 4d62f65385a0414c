// show --ratios and --csv, the development files of an export and the HTML
// report, on the bundled sample and a generated set. The figures quoted are
// read off the sample's cells.
#include "tests/support/Tgimport.h"
#include "tgimport/CommandTable.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using clitest::fs::path;

// TG_SAMPLES_DIR is a macro that has to be a string literal supplied from outside this code, since
// it is turned straight into a std::string.
const std::string kSample = std::string(TG_SAMPLES_DIR) + "/small";
// The name holds spaces but no comma, so fields() can split a CSV row that starts with it into the
// expected columns.
const std::string kAllstate = "Allstate Ins Co Grp_86_WC_10x10";

bool contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

// Splits at '\n' only. A final newline adds no empty last element, so the size is the number of
// rows; in files with CRLF line ends each element keeps its '\r'.
std::vector<std::string> lines(const std::string& str) {
    std::vector<std::string> vec;
    std::istringstream iss(str);
    for (std::string strLine; std::getline(iss, strLine);)
        vec.push_back(strLine);
    return vec;
}

// Splits at every comma without knowing about quotes, so a quoted field holding a comma would be
// cut in two. Empty fields are kept: n commas give n + 1 elements, "2013,," gives "2013", "" and
// "", and an empty line gives one empty element.
std::vector<std::string> fields(const std::string& strLine) {
    std::vector<std::string> vec;
    std::size_t nStart = 0;
    for (;;) {
        // At the last field nComma is npos; npos - nStart is then still a huge length, which
        // substr cuts down to the rest of the line.
        const std::size_t nComma = strLine.find(',', nStart);
        vec.push_back(strLine.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos)
            return vec;
        nStart = nComma + 1;
    }
}

//! One document of the sample for the whole suite.
class FiguresTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the import is paid for once and the tests
    // share one doc.tgdb. They also share the folder, so a test that writes output needs a file or
    // folder name that no other test relies on.
    static void SetUpTestSuite() {
        s_pFolder.reset(new testsupport::TempFolder);
        s_dir = s_pFolder->path();
        const clitest::Outcome r = clitest::RunTgimport(s_dir, {"import", kSample, "--db", "doc.tgdb"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
    }
    // Destroys the TempFolder at the end of the suite instead of at program exit. s_dir keeps its
    // value but must not be used after this.
    static void TearDownTestSuite() { s_pFolder.reset(); }
    // Runs one command against the shared document. The arguments are taken by value because --db
    // is appended to them; it comes last, so the lists in the tests read like the command under
    // test. Relative names such as doc.tgdb and one.html are meant relative to s_dir, where the
    // tests look for the output.
    static clitest::Outcome run(std::vector<std::string> vecArgs) {
        vecArgs.insert(vecArgs.end(), {"--db", "doc.tgdb"});
        return clitest::RunTgimport(s_dir, vecArgs);
    }
    // Static because the suite set-up is static and GoogleTest builds a new fixture object for
    // each test; ordinary members would not carry the document from one test to the next.
    static std::unique_ptr<testsupport::TempFolder> s_pFolder;
    static path s_dir;
};

std::unique_ptr<testsupport::TempFolder> FiguresTest::s_pFolder;
path FiguresTest::s_dir;

TEST_F(FiguresTest, ShowRatiosPrintsFactorsAveragesAndTheChainLadder) {
    const clitest::Outcome r = run({"show", kAllstate, "PL(C)", "--ratios"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // The triangle first, as show prints it without --ratios.
    EXPECT_EQ(r.strOut.rfind(kAllstate + " / PL(C) (Paid losses, cumulative, multiplier 1000)\n", 0), 0u) << r.strOut;
    // Paid 2004: 70571, 155905, ... ; 155905 / 70571 = 2.20919...
    EXPECT_TRUE(contains(r.strOut, "\nAge-to-age factors (column j-k: development j to k)\n")) << r.strOut;
    // The table rounds to four decimals: 155905 / 70571 = 2.20919 prints as 2.2092, and 220744 /
    // 155905 = 1.41589 as 1.4159.
    EXPECT_TRUE(contains(r.strOut, "\n         2004  2.2092  1.4159  ")) << r.strOut;
    // The leading newline pins each label to the start of its line, so the indented industry rows
    // cannot stand in for the company's own. The two trailing blanks keep "Volume-weighted" from
    // being satisfied by "Volume-weighted, latest 3".
    for (const char* szRow : {"\nVolume-weighted  ", "\nSimple average  ", "\nVolume-weighted, latest 3  ",
                              "\nVolume-weighted, latest 5  ", "\nTo ultimate  ",
                              "\nIndustry (Total_99200_WC_10x10)\n", "\n  Volume-weighted  ", "\n  Simple average  ",
                              "\n  Volume-weighted, latest 3  ", "\n  Volume-weighted, latest 5  ", "\n  To ultimate  "})
        EXPECT_TRUE(contains(r.strOut, szRow)) << szRow;
    // 2004 is fully developed: ultimate = latest = 325322; 2013 has only its first cell, 691.
    EXPECT_TRUE(contains(r.strOut, "\n         2004    10   325322       1.0000      325322          0  ")) << r.strOut;
    // Only the start of the 2013 row is pinned: development 1 and latest 691. The projected
    // figures after it are left open.
    EXPECT_TRUE(contains(r.strOut, "\n         2013     1      691  ")) << r.strOut;
    // The number ends in the same column as the latest values of the year rows, so this is the
    // total of latest, with the development column left blank.
    EXPECT_TRUE(contains(r.strOut, "\n        Total        1565884  ")) << r.strOut;

    // The industry group has no industry beside it.
    const clitest::Outcome industry = run({"show", "Total_99200_WC_10x10", "PL(C)", "--ratios"});
    ASSERT_EQ(industry.nStatus, 0) << industry.strErr;
    // Both the industry table and the industry column of the chain ladder have to go when the
    // group shown is the industry itself.
    EXPECT_FALSE(contains(industry.strOut, "Industry ("));
    EXPECT_FALSE(contains(industry.strOut, "Industry to ultimate"));
}

TEST_F(FiguresTest, ShowCsvPrintsTheTriangleOrItsFactors) {
    const clitest::Outcome cells = run({"show", kAllstate, "PL(C)", "--csv"});
    ASSERT_EQ(cells.nStatus, 0) << cells.strErr;
    const std::vector<std::string> vecCells = lines(cells.strOut);
    // One header row and ten accident years, 2004 to 2013, so index i holds the year 2003 + i.
    ASSERT_EQ(vecCells.size(), 11u) << cells.strOut;
    EXPECT_EQ(vecCells[0], "accident_year,1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(vecCells[1], "2004,70571,155905,220744,251595,274156,287676,298499,304873,321808,325322");
    // Cells not yet developed are empty fields, not zeros, and the row keeps its full width: the
    // year, 691 and nine empty fields match the eleven columns of the header.
    EXPECT_EQ(vecCells[10], "2013,691,,,,,,,,,");

    const clitest::Outcome factors = run({"show", kAllstate, "PL(C)", "--ratios", "--csv"});
    ASSERT_EQ(factors.nStatus, 0) << factors.strErr;
    const std::vector<std::string> vecFactors = lines(factors.strOut);
    ASSERT_EQ(vecFactors.size(), 11u) << factors.strOut;
    // Ten developments give nine factors; column j is the step from development j to j + 1.
    EXPECT_EQ(vecFactors[0], "accident_year,1,2,3,4,5,6,7,8,9");
    const std::vector<std::string> vec2004 = fields(vecFactors[1]);
    ASSERT_EQ(vec2004.size(), 10u);
    EXPECT_EQ(std::stod(vec2004[1]), 155905.0 / 70571);  // shortest form reads back exactly
    EXPECT_EQ(std::stod(vec2004[9]), 325322.0 / 321808);
    // The year 2012 has two cells and so one factor. The row is compared with a copy built around
    // its own value, which pins the empty fields after it; the value itself is checked next.
    EXPECT_EQ(vecFactors[9], "2012," + fields(vecFactors[9])[1] + ",,,,,,,,");
    EXPECT_EQ(std::stod(fields(vecFactors[9])[1]), 44916.0 / 42609);
    // A single cell has no successor, so 2013 has no factor, yet its row is still written.
    EXPECT_EQ(vecFactors[10], "2013,,,,,,,,,");
}

TEST_F(FiguresTest, FiguresOfAnIncrementalTriangleOrWithoutATriangleAreRefused) {
    const clitest::Outcome r = run({"show", kAllstate, "PL(I)", "--ratios"});
    // Status 1 means the command line was well formed but could not be carried out on this
    // document; status 2, as for the missing TRIANGLE below, means the command line itself was
    // wrong.
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.strErr, "tgimport: the triangle 'PL(I)' of '" + kAllstate +
                            "' is incremental; development figures need a cumulative triangle such as PL(C) or IL(C)\n");
    const clitest::Outcome none = run({"show", kAllstate, "--ratios"});
    EXPECT_EQ(none.nStatus, 2);
    EXPECT_TRUE(contains(none.strErr, "tgimport: --ratios needs a TRIANGLE\n")) << none.strErr;
    const clitest::Outcome missing = run({"show", kAllstate, "XL(C)", "--csv"});
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_TRUE(contains(missing.strErr, "has no triangle 'XL(C)'")) << missing.strErr;
}

TEST_F(FiguresTest, ExportWritesLinkRatiosAndUltimates) {
    const clitest::Outcome r = run({"export", "--out", "csv"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    const std::string strLinks = clitest::ReadAll(s_dir / "csv" / "link_ratios.csv");
    const std::string strUltimates = clitest::ReadAll(s_dir / "csv" / "ultimates.csv");
    // The exported files end their lines with CRLF, unlike the output of show --csv, so the header
    // is cut at "\r\n".
    EXPECT_EQ(strLinks.substr(0, strLinks.find("\r\n")),
              "group,triangle,development,volume_weighted,simple_average,volume_weighted_3,volume_weighted_5,to_ultimate");
    EXPECT_EQ(strUltimates.substr(0, strUltimates.find("\r\n")),
              "group,triangle,accident_year,latest,to_ultimate,ultimate,reserve");
    // Paid and incurred of each of the 44 groups: 9 link ratios and 10 or 20 accident years each.
    const std::vector<std::string> vecLinks = lines(strLinks);
    EXPECT_EQ(vecLinks.size(), 1u + 44 * 2 * 9);
    // Half of the 44 groups have 20 accident years and half have 10, with two triangles each: 1 +
    // 880 + 440 = 1321 rows.
    EXPECT_EQ(lines(strUltimates).size(), 1u + 22 * 2 * 20 + 22 * 2 * 10);
    // The line ends on both sides make this a match of the whole row. The factor is written as 1
    // here, where show prints 1.0000.
    EXPECT_TRUE(contains(strUltimates, "\r\n" + kAllstate + ",PL(C),2004,325322,1,325322,0\r\n"));
    EXPECT_TRUE(contains(strUltimates, "\r\n" + kAllstate + ",IL(C),2013,"));
    EXPECT_FALSE(contains(strUltimates, ",PL(I),"));
    // The last factor of development 9 is 2004's alone: 325322 / 321808, in every average.
    for (const std::string& strLine : vecLinks)
        if (strLine.rfind(kAllstate + ",PL(C),9,", 0) == 0) {
            // lines() left the '\r' at the end of the row; it is dropped so that the last field is
            // the bare number.
            const std::vector<std::string> vec = fields(strLine.substr(0, strLine.size() - 1));
            // Fields 0 to 2 are group, triangle and development; 3 to 7 are the four averages and
            // to_ultimate. The last equals the averages here because development 10 is the final
            // one and no further factor is multiplied in.
            for (std::size_t k = 3; k < 8; ++k)
                EXPECT_EQ(std::stod(vec[k]), 325322.0 / 321808) << strLine;
        }
    // FM Global wrote no paid losses in its latest years: undefined averages are empty.
    EXPECT_TRUE(contains(strLinks, "\r\nFM Global_655_WC_20x10,PL(C),1,1,1,,,1\r\n")) << strLinks.substr(0, 2000);

    // The JSON carries the same under each loss triangle, null where undefined.
    const clitest::Outcome json = run({"export", "--out", "json", "--format", "json"});
    ASSERT_EQ(json.nStatus, 0) << json.strErr;
    const std::string strJson = clitest::ReadAll(s_dir / "json" / "document.json");
    // This is the development 1 row checked above, now in JSON. The text is compared before
    // parsing because the property tree keeps values as strings and would not tell null from
    // "null".
    EXPECT_TRUE(contains(strJson, "{\"development\": 1, \"volume_weighted\": 1, \"simple_average\": 1, "
                                  "\"volume_weighted_3\": null, \"volume_weighted_5\": null, \"to_ultimate\": 1}"));
    boost::property_tree::ptree tree;
    std::istringstream iss(strJson);
    // Throws on malformed JSON, which fails the test, so this also checks that the document is
    // well formed.
    boost::property_tree::read_json(iss, tree);
    // Counts only the visits to the Allstate PL(C) checks, not all triangles with figures. The
    // final comparison with 1 proves that those checks ran, and ran once.
    int nWithFigures = 0;
    for (const auto& group : tree.get_child("groups"))
        for (const auto& triangle : group.second.get_child("triangles")) {
            const std::string strName = triangle.second.get<std::string>("name");
            const bool bFigures = !!triangle.second.get_child_optional("link_ratios");
            // Checked for every triangle of every group: link ratios are present exactly for the
            // two cumulative loss triangles.
            EXPECT_EQ(bFigures, strName == "PL(C)" || strName == "IL(C)") << strName;
            if (!bFigures || group.second.get<std::string>("name") != kAllstate || strName != "PL(C)")
                continue;
            ++nWithFigures;
            EXPECT_EQ(triangle.second.get_child("link_ratios").size(), 9u);
            // The property tree stores array elements as children with empty keys, so
            // front().second is the first element, the oldest accident year.
            const auto& first = triangle.second.get_child("ultimates").front().second;
            EXPECT_EQ(first.get<int>("accident_year"), 2004);
            // Read as a string to pin the written form: "325322.0" would fail.
            EXPECT_EQ(first.get<std::string>("ultimate"), "325322");
        }
    EXPECT_EQ(nWithFigures, 1);
}

TEST_F(FiguresTest, ReportOfAGroupHasItsSectionOnly) {
    const clitest::Outcome r = run({"report", kAllstate, "--out", "one.html"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "Wrote the report of 1 group and 0 lines to one.html\n");
    const std::string strHtml = clitest::ReadAll(s_dir / "one.html");
    EXPECT_EQ(strHtml.rfind("<!DOCTYPE html>\n", 0), 0u);
    // The id is not the position in the report, since this report has a single group and the id is
    // still group-2. The line page in the next test links to the same id.
    EXPECT_TRUE(contains(strHtml, "<section class=\"group\" id=\"group-2\" data-group=\"" + kAllstate + "\">"));
    EXPECT_FALSE(contains(strHtml, "<section class=\"line\""));
    EXPECT_TRUE(contains(strHtml, "Industry (Total_99200_WC_10x10)"));
    // A finished report leaves no .part file beside it.
    EXPECT_FALSE(clitest::fs::exists(s_dir / "one.html.part"));
}

// A line's page marks the report's companies (its scatter chart, its box plot)
// when the report holds some of the line; a report of the whole line marks none.
TEST_F(FiguresTest, ALinePageMarksTheReportsCompaniesUnlessItHoldsTheWholeLine) {
    const clitest::Outcome some = run({"report", kAllstate, "--line", "WC", "--out", "some.html"});
    ASSERT_EQ(some.nStatus, 0) << some.strErr;
    const std::string strSome = clitest::ReadAll(s_dir / "some.html");
    EXPECT_TRUE(contains(strSome, "<circle class=\"company-point own\" data-company=\"86\""));
    EXPECT_TRUE(contains(strSome, "<circle class=\"factor-dot marked\" data-company=\"86\""));
    const clitest::Outcome all = run({"report", "--line", "WC", "--line-groups", "--out", "all.html"});
    ASSERT_EQ(all.nStatus, 0) << all.strErr;
    const std::string strAll = clitest::ReadAll(s_dir / "all.html");
    EXPECT_TRUE(contains(strAll, "<circle class=\"factor-dot"));
    EXPECT_FALSE(contains(strAll, "company-point own"));
    EXPECT_FALSE(contains(strAll, "factor-dot marked"));
}

// The folder report: an index of the groups selected, a page per group and per
// line, every link to a page of the folder; one file to the standard output.
TEST_F(FiguresTest, FolderReportLinksEveryPageAndSelectsAsGroupsDoes) {
    const clitest::Outcome all = run({"report", "--out", "folder"});
    ASSERT_EQ(all.nStatus, 0) << all.strErr;
    EXPECT_EQ(all.strOut, "Wrote the report of 44 groups and 5 lines to folder (open index.html)\n");
    std::set<std::string> setPages;
    for (clitest::fs::directory_iterator it(s_dir / "folder"), end; it != end; ++it)
        setPages.insert(it->path().filename().string());
    EXPECT_EQ(setPages.size(), 1u + 44u + 5u);
    for (const char* szPage : {"index.html", "group-1.html", "group-44.html", "line-WC.html", "line-CAL.html"})
        EXPECT_TRUE(setPages.count(szPage)) << szPage;
    // Every link of every page goes to a page of the folder (or a place in its own page).
    std::size_t nLinks = 0;
    for (const std::string& strPage : setPages) {
        const std::string strHtml = clitest::ReadAll(s_dir / "folder" / strPage);
        for (std::size_t nAt = strHtml.find("href=\""); nAt != std::string::npos; nAt = strHtml.find("href=\"", nAt + 1)) {
            const std::string strLink = strHtml.substr(nAt + 6, strHtml.find('"', nAt + 6) - nAt - 6);
            if (strLink[0] == '#')
                continue;
            ++nLinks;
            const std::string strHref = strLink.substr(0, strLink.find('#')); // the page, without its place in it
            EXPECT_TRUE(setPages.count(strHref)) << strPage << " links to " << strLink;
        }
        EXPECT_FALSE(contains(strHtml, "http:") || contains(strHtml, "https:")) << strPage;
    }
    EXPECT_GT(nLinks, 44u * 3);
    // A group page links back to the index, to its line, its other shape and its industry group.
    const std::string strGroup = clitest::ReadAll(s_dir / "folder" / "group-2.html");
    for (const char* szLink : {"<a href=\"index.html\">All groups</a>", "<a href=\"line-WC.html#company-86\">",
                               "<a class=\"other-shape\" href=\"group-1.html\">20x10</a>", "<a class=\"industry\" href=\"group-"})
        EXPECT_TRUE(contains(strGroup, szLink)) << szLink;

    // A folder that holds something is replaced only with --force.
    const clitest::Outcome again = run({"report", "--out", "folder"});
    EXPECT_EQ(again.nStatus, 1);
    EXPECT_EQ(again.strErr, "tgimport: the folder folder is not empty; --force replaces the pages of a report in it\n");
    // Selected as groups selects: a company number (all its groups), narrowed by --shape and --where
    // (Allstate's loss ratios: WC 77.16, PLOcc 77.30).
    const clitest::Outcome some =
        run({"report", "86", "--shape", "10x10", "--where", "Loss Ratio>70", "--out", "some", "--force"});
    ASSERT_EQ(some.nStatus, 0) << some.strErr;
    EXPECT_EQ(some.strOut, "Wrote the report of 2 groups and 2 lines to some (open index.html)\n");

    // One file on the standard output, the count on the standard error.
    const clitest::Outcome piped = run({"report", kAllstate, "--out", "-"});
    ASSERT_EQ(piped.nStatus, 0) << piped.strErr;
    EXPECT_EQ(piped.strOut.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(piped.strOut.substr(piped.strOut.size() - 8), "</html>\n");
    EXPECT_EQ(piped.strErr, "Wrote the report of 1 group and 0 lines to the standard output\n");
}

TEST_F(FiguresTest, ReportRefusalsNameWhatIsWrong) {
    struct Case {
        std::vector<std::string> vecArgs;
        int nStatus;
        std::string strErr; //!< the first line of the standard error
    };
    // arguments                                    status  message
    const Case aCases[] = {
        {{"report", "--out", "r.html"}, 2,
         "tgimport: report --out FILE.html needs a GROUP, --line CODE or a filter (a folder, --out DIR, holds every "
         "group)"},
        {{"report", kAllstate}, 2, "tgimport: report needs --out FILE.html or --out DIR"},
        {{"report", "Nobody_1_WC_10x10", "--out", "r.html"}, 1,
         "tgimport: the document doc.tgdb has no group 'Nobody_1_WC_10x10'; the nearest: 'Total_99200_WC_10x10', "
         "'FM Global_655_WC_10x10', 'Total_99200_WC_20x10', 'FM Global_655_WC_20x10' or 'Total_99200_PPA_10x10'"},
        {{"report", "--line", "HOFO", "--out", "r.html"}, 1,
         "tgimport: the document doc.tgdb has no groups of the line 'HOFO' (its lines: CAL, OLOcc, PLOcc, PPA, WC)"},
        {{"report", kAllstate, "--out", "no/such/folder/r.html"}, 1,
         "tgimport: cannot write no/such/folder/r.html: No such file or directory"},
    };
    for (const Case& c : aCases) {
        const clitest::Outcome r = run(c.vecArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strErr;
        EXPECT_EQ(r.strErr.substr(0, r.strErr.find('\n')), c.strErr);
        EXPECT_FALSE(clitest::fs::exists(s_dir / "r.html")) << c.strErr;
    }
    // A group is found as `show` finds it: here by a unique prefix in
    // another letter case.
    const clitest::Outcome byPrefix = run({"report", "allstate ins co grp_86_wc_1", "--out", "prefix.html"});
    ASSERT_EQ(byPrefix.nStatus, 0) << byPrefix.strErr;
    EXPECT_TRUE(contains(clitest::ReadAll(s_dir / "prefix.html"), "data-group=\"" + kAllstate + "\""));
    // A line by its description, in any case, is the line of its code; its
    // page alone, its companies linked only to the sections of the report.
    const clitest::Outcome byName = run({"report", "--line", "d-workers compensation", kAllstate, "--out", "wc.html"});
    ASSERT_EQ(byName.nStatus, 0) << byName.strErr;
    EXPECT_EQ(byName.strOut, "Wrote the report of 1 group and 1 line to wc.html\n");
    const std::string strHtml = clitest::ReadAll(s_dir / "wc.html");
    EXPECT_TRUE(contains(strHtml, "<section class=\"line\" id=\"line-WC\" data-line=\"WC\">"));
    EXPECT_TRUE(contains(strHtml, "<th><a href=\"#group-2\">Allstate Ins Co Grp</a></th>"));
    EXPECT_TRUE(contains(strHtml, "<th>National American Ins Co</th>"));
    // With --line-groups every group of the line has its section (--force: wc.html is there now).
    const clitest::Outcome all =
        run({"report", "--line", "WC", "--line-groups", kAllstate, "--out", "wc.html", "--force"});
    ASSERT_EQ(all.nStatus, 0) << all.strErr;
    EXPECT_EQ(all.strOut, "Wrote the report of 10 groups and 1 line to wc.html\n");
}

TEST(FigureOptions, ShowAndReportOptions) {
    const tgimport::CommandLine show = tgimport::parseCommandLine({"show", "G", "PL(C)", "--ratios", "--csv"});
    EXPECT_TRUE(show.args.flag("--ratios"));
    EXPECT_TRUE(show.args.flag("--csv"));
    const tgimport::CommandLine report =
        tgimport::parseCommandLine({"report", "A", "--line", "WC", "B", "--line=PPA", "--out", "r.html", "--force"});
    EXPECT_EQ(report.args.positional(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(report.args.values("--line"), (std::vector<std::string>{"WC", "PPA"}));
    EXPECT_EQ(report.args.value("--out"), "r.html");
    EXPECT_TRUE(report.args.flag("--force"));
    EXPECT_THROW(tgimport::parseCommandLine({"show", "G", "--csv"}), tgimport::UsageError);
    EXPECT_THROW(tgimport::parseCommandLine({"export", "--out", "d", "--ratios"}), tgimport::UsageError);
    try {
        tgimport::parseCommandLine({"report", "G", "--line-groups", "--out", "r.html"});
        ADD_FAILURE() << "--line-groups without --line accepted";
    } catch (const tgimport::UsageError& e) {
        EXPECT_EQ(std::string(e.what()), "--line-groups needs a --line CODE");
    }
    EXPECT_NE(tgimport::helpText("report").find("--force"), std::string::npos);
}

//! A generated set with gross figures: 1,976 groups, more than 500 in three
//! lines; a report or a workbook of more than 500 groups needs --force.
TEST(LargeDocument, AReportOrAWorkbookOfMoreThan500GroupsNeedsForce) {
    const testsupport::TempFolder folder;
    const path& dir = folder.path();
    ASSERT_EQ(std::system(("'" + std::string(TG_GENERATOR_PATH) + "' --out '" + (dir / "set").string() +
                           "' --companies 260 --files 1 >/dev/null").c_str()),
              0);
    ASSERT_EQ(clitest::RunTgimport(dir, {"import", "set", "--db", "big.tgdb"}).nStatus, 0);

    // The workbook: refused on the number of groups selected, before any
    // folder is made (none beside the target either).
    auto entries = [&dir] {
        std::vector<std::string> vec;
        for (clitest::fs::directory_iterator it(dir); it != clitest::fs::directory_iterator(); ++it)
            vec.push_back(it->path().filename().string());
        std::sort(vec.begin(), vec.end());
        return vec;
    };
    const std::vector<std::string> vecBefore = entries();
    struct Case {
        std::vector<std::string> vecFilter;
        std::string strOut;
        int nGroups;
    };
    const std::vector<Case> vecCases = {
        {{}, "workbook", 1976},
        {{"--shape", "20x10"}, "workbook/", 988},
    };
    for (const Case& c : vecCases) {
        std::vector<std::string> vecExport = {"export", "--db", "big.tgdb", "--format", "xlsx", "--out", c.strOut};
        vecExport.insert(vecExport.end(), c.vecFilter.begin(), c.vecFilter.end());
        const clitest::Outcome workbook = clitest::RunTgimport(dir, vecExport);
        EXPECT_EQ(workbook.nStatus, 1) << c.nGroups;
        EXPECT_EQ(workbook.strErr, "tgimport: a workbook of " + std::to_string(c.nGroups) +
                                       " groups (a sheet each) is more than 500; select fewer with --company, "
                                       "--name, --line or --shape, or add --force\n");
        EXPECT_EQ(workbook.strOut, "");
        EXPECT_EQ(entries(), vecBefore) << c.nGroups;
    }

    // The report of three lines.
    const std::vector<std::string> vecArgs = {"report", "--line", "PPA", "--line", "CMP", "--line", "HOFO",
                                              "--line-groups", "--db", "big.tgdb", "--out", "big.html"};
    const clitest::Outcome refused = clitest::RunTgimport(dir, vecArgs);
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_EQ(refused.strErr, "tgimport: the report would hold 652 groups, more than 500; name fewer, write a folder "
                              "(--out DIR) or add --force\n");
    EXPECT_FALSE(clitest::fs::exists(dir / "big.html"));
    std::vector<std::string> vecForced = vecArgs;
    vecForced.push_back("--force");
    const clitest::Outcome forced = clitest::RunTgimport(dir, vecForced);
    ASSERT_EQ(forced.nStatus, 0) << forced.strErr;
    EXPECT_EQ(forced.strOut, "Wrote the report of 652 groups and 3 lines to big.html\n");
    // The gross twins of the set's gross companies have blocks of their own.
    const std::string strHtml = clitest::ReadAll(dir / "big.html");
    EXPECT_TRUE(contains(strHtml, "<div class=\"triangle-block\" data-triangle=\"PL(C)G\">"));
    EXPECT_TRUE(contains(strHtml, "<div class=\"triangle-block\" data-triangle=\"IL(C)G\">"));
}

} // namespace
