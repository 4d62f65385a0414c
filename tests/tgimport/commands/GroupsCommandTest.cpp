// `tgimport groups` end to end: filters, sorting, the machine formats, and tables fitted to a width.
#include "tests/tgimport/commands/CliTest.h"
#include "tgimport/TextTable.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace clitest {
namespace {

TEST_F(ReadCommandsTest, GroupsFilterSortAndWriteMachineFormats) {
    const std::vector<std::string> vecAllstate{"Allstate Ins Co Grp_86_WC_20x10", "Allstate Ins Co Grp_86_WC_10x10",
                                               "Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_PLOcc_10x10"};
    struct Case {
        std::vector<std::string> vecArgs;
        std::vector<std::string> vecGroups;
    };
    const Case cases[] = {
        // filters                                   groups, in this order
        {{"--company", "86"}, vecAllstate},
        {{"--name", "ALLSTATE"}, vecAllstate},
        {{"--company", "86", "--company", "655", "--line", "wc", "--shape", "10x10"},
         {"Allstate Ins Co Grp_86_WC_10x10", "FM Global_655_WC_10x10"}},
        {{"--company", "86", "--sort", "-ibnr_share"},
         {"Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_PLOcc_10x10", "Allstate Ins Co Grp_86_WC_20x10",
          "Allstate Ins Co Grp_86_WC_10x10"}},
        {{"--company", "86", "--sort", "group"},
         {"Allstate Ins Co Grp_86_PLOcc_10x10", "Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_WC_10x10",
          "Allstate Ins Co Grp_86_WC_20x10"}},
        {{"--company", "1"}, {}},
        // --where: banded figures by their number, texts in any case
        {{"--company", "86", "--where", "Loss Ratio>77.2"},
         {"Allstate Ins Co Grp_86_PLOcc_20x10", "Allstate Ins Co Grp_86_PLOcc_10x10"}},
        {{"--where", "loss ratio <= 77.16", "--company", "86", "--shape", "10x10"}, {"Allstate Ins Co Grp_86_WC_10x10"}},
        {{"--where", "Company Name=ALLSTATE INS CO GRP"}, vecAllstate},
        {{"--where", "Company Number=86", "--where", "Dimensions!=20x10"},
         {"Allstate Ins Co Grp_86_WC_10x10", "Allstate Ins Co Grp_86_PLOcc_10x10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.vecArgs), c.vecGroups) << c.vecArgs[0] << " " << c.vecArgs[1];

    // The directory's name finds every group of a company, however its group names were shortened.
    const std::vector<std::string> vecYasuda = listed({"--name", "yasuda fire & marine ins co of"});
    ASSERT_EQ(vecYasuda.size(), 10u);
    EXPECT_EQ(vecYasuda[4], "Yasuda Fire & Marine Ins Co Of Am_11126_WC_20x10");
    EXPECT_EQ(vecYasuda[6], "Yasuda Fire & Marine Ins Co Of_11126_OLOcc_20x10");

    // What the document or the importer does not know is a failure that lists what there is.
    const Outcome line = run({"groups", "--db", "sample.tgdb", "--line", "XX"});
    EXPECT_EQ(line.nStatus, 1);
    EXPECT_TRUE(contains(line.strErr, "tgimport: 'XX' is not a line of business; the lines are HOFO (Homeowners / "
                                      "Farmowners), PPA (Private Passenger Auto Liability/Medical), "))
        << line.strErr;
    EXPECT_TRUE(contains(line.strErr, ", WC (Workers Compensation), ")) << line.strErr;
    EXPECT_EQ(listed({"--line", "HOFO"}), std::vector<std::string>()); // a line the document has no group of
    const Outcome variable = run({"groups", "--db", "sample.tgdb", "--where", "Lost Ratio>3"});
    EXPECT_EQ(variable.nStatus, 1);
    EXPECT_EQ(variable.strErr, "tgimport: no group of the document sample.tgdb has a variable 'Lost Ratio'; "
                               "'tgimport variables' lists them\n");
    const Outcome form = run({"groups", "--db", "sample.tgdb", "--where", "Loss Ratio"});
    EXPECT_EQ(form.nStatus, 2);
    EXPECT_TRUE(contains(form.strErr, "tgimport: --where needs NAME OP VALUE with OP one of =, !=, <, <=, >, >= (as in "
                                      "\"Loss Ratio>90\"), not 'Loss Ratio'\n"))
        << form.strErr;

    // Full texts and numbers in the machine formats; the figures are the
    // group's variables (FM Global has no survival ratio and no IBNR share).
    const Outcome json = run({"groups", "--db", "sample.tgdb", "--company", "86", "--line", "PLOcc", "--shape", "20x10",
                             "--format", "json"});
    const nlohmann::json group = nlohmann::json::parse(json.strOut).at(0);
    EXPECT_EQ(group.at("line_of_business"), "R1-Products Liability -- Occurrence");
    EXPECT_EQ(group.at("company_number"), 86);
    EXPECT_EQ(group.at("loss_ratio"), 77.3);
    EXPECT_EQ(group.at("earned_premium"), 301788);
    const Outcome csv = run({"groups", "--db", "sample.tgdb", "--company", "655", "--shape", "20x10", "--format", "csv"});
    EXPECT_EQ(csv.strOut,
              "id,group,company_number,company_name,line,line_of_business,shape,first_year,accident_years,"
              "development_years,loss_ratio,earned_premium,reserves_held,survival_ratio,ibnr_share,relative_loss_ratio,"
              "relative_survival_ratio,parent_group\r\n" +
                  Sql(m_dir / "sample.tgdb").value("SELECT id FROM groups WHERE name = 'FM Global_655_WC_20x10'") +
                  ",FM Global_655_WC_20x10,655,FM Global,WC,D-Workers Compensation,20x10,1994,20,10,"
                  "0.13,762,0,,,0.00,,\r\n")
        << csv.strErr;
    const Outcome tsv = run({"groups", "--db", "sample.tgdb", "--company", "655", "--format", "tsv"});
    EXPECT_TRUE(contains(tsv.strOut, "\tFM Global\tWC\tD-Workers Compensation\t10x10\t2004\t10\t10\t")) << tsv.strOut;
    const Outcome table = run({"groups", "--db", "sample.tgdb", "--line", "WC"});
    EXPECT_EQ(table.strOut.substr(0, table.strOut.find('\n')),
              "Document sample.tgdb: 10 of 44 groups, data source 20131231, accident years 1994-2013");

    const Outcome bad = run({"groups", "--db", "sample.tgdb", "--sort", "colour"});
    EXPECT_EQ(bad.nStatus, 2);
    EXPECT_TRUE(contains(bad.strErr, "tgimport: --sort must be one of id, group, ")) << bad.strErr;
}

// The generated set's directory has more attributes (state, size, group of
// companies): --name finds a company by its group, --where by any of them,
// and `variables` lists them.
// A group whose every cell no row of the data filled (here made so in the
// document: an import keeps no such group) is left out by --nonempty, in
// `groups` and in what `export` selects; a triangle without a record of
// filled cells counts as filled.
TEST_F(ReadCommandsTest, NonemptyLeavesOutGroupsWithoutAFilledCell) {
    {
        Sql sql(m_dir / "sample.tgdb");
        sql.rows("UPDATE triangles SET filled = zeroblob((cell_count + 7) / 8) WHERE group_id IN"
                 " (SELECT id FROM groups WHERE name = 'Allstate Ins Co Grp_86_WC_10x10')");
        sql.rows("UPDATE triangles SET filled = NULL WHERE group_id IN"
                 " (SELECT id FROM groups WHERE name = 'Allstate Ins Co Grp_86_WC_20x10')");
    }
    EXPECT_EQ(listed({"--company", "86", "--nonempty"}),
              (std::vector<std::string>{"Allstate Ins Co Grp_86_WC_20x10", "Allstate Ins Co Grp_86_PLOcc_20x10",
                                        "Allstate Ins Co Grp_86_PLOcc_10x10"}));
    EXPECT_EQ(listed({"--company", "86", "--line", "WC"}).size(), 2u);
    const Outcome exported = run({"export", "--db", "sample.tgdb", "--company", "86", "--line", "WC", "--nonempty",
                                  "--out", "exp"});
    EXPECT_EQ(exported.nStatus, 0) << exported.strErr;
    EXPECT_TRUE(contains(exported.strOut, "Exported 1 group ")) << exported.strOut;
}

TEST_F(CliTest, FindsGroupsByTheDirectorysAttributes) {
    const fs::path generated = m_dir / "generated";
    ASSERT_EQ(std::system(("'" + std::string(TG_GENERATOR_PATH) + "' --size small --out '" + generated.string() +
                           "' >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(run({"import", generated.string(), "--quiet"}).nStatus, 0);
    Sql doc(m_dir / "triangles.tgdb");
    auto names = [&](const std::vector<std::string>& vecArgs) {
        std::vector<std::string> vecAll = {"groups", "--format", "csv"};
        vecAll.insert(vecAll.end(), vecArgs.begin(), vecArgs.end());
        const Outcome r = run(vecAll);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        std::vector<std::string> vec;
        std::istringstream in(r.strOut);
        std::string strLine;
        std::getline(in, strLine);
        while (std::getline(in, strLine))
            vec.push_back(strLine.substr(0, strLine.find(',')));
        return vec;
    };
    // The groups of the companies whose "Group Name" holds the text, and those whose name does.
    const std::string strParent = doc.value("SELECT value FROM group_variables WHERE name = 'Group Name' LIMIT 1");
    ASSERT_NE(strParent, "<no row>");
    const std::vector<std::string> vecByParent = doc.rows(
        "SELECT g.id FROM groups g WHERE EXISTS (SELECT 1 FROM group_variables v WHERE v.group_name = g.name AND v.name "
        "IN ('Group Name', 'Company Name') AND lower(v.value) LIKE '%' || lower('" + strParent + "') || '%') ORDER BY g.id");
    ASSERT_FALSE(vecByParent.empty());
    std::string strUpper = strParent;
    std::transform(strUpper.begin(), strUpper.end(), strUpper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(names({"--name", strUpper}), vecByParent);
    // Numbers as numbers and texts in any case, on variables of the directory.
    const std::vector<std::string> vecExpected = doc.rows(
        "SELECT g.id FROM group_variables s JOIN group_variables y ON y.group_name = s.group_name JOIN groups g ON g.name "
        "= s.group_name WHERE s.name = 'State of Domicile' AND s.value = 'NC' AND y.name = 'Year Established' AND "
        "CAST(y.value AS INTEGER) >= 1950 ORDER BY g.id");
    EXPECT_EQ(names({"--where", "state of domicile=nc", "--where", "Year Established>=1950"}), vecExpected);
    const Outcome variables = run({"variables"});
    EXPECT_EQ(variables.nStatus, 0);
    EXPECT_TRUE(contains(variables.strOut, "\n  State of Domicile ")) << variables.strOut;
    EXPECT_TRUE(contains(variables.strOut, "  Loss Ratio                         142  number       ")) << variables.strOut;
}

TEST_F(ReadCommandsTest, TablesFitTheWidthThatColumnsGivesAndSaySo) {
    // Lines of the output: none wider than the width; the figures of every
    // group kept whole, the names shortened; one line says so.
    auto lines = [](const std::string& str) {
        std::vector<std::string> vec;
        std::istringstream iss(str);
        for (std::string strLine; std::getline(iss, strLine);)
            vec.push_back(strLine);
        return vec;
    };
    const Outcome whole = run({"groups", "--db", "sample.tgdb"});
    const Outcome fitted = run({"groups", "--db", "sample.tgdb"}, {{"COLUMNS", "80"}});
    ASSERT_EQ(fitted.nStatus, 0) << fitted.strErr;
    const std::vector<std::string> vecWhole = lines(whole.strOut), vecFitted = lines(fitted.strOut);
    ASSERT_EQ(vecFitted.size(), vecWhole.size() + 2) << fitted.strOut; // headings on two lines, the note
    for (const std::string& strLine : vecFitted)
        EXPECT_LE(tgimport::columns(strLine), 80u) << strLine;
    EXPECT_EQ(vecFitted.back(), "  (fitted to 80 columns: names shortened; --format tsv gives them in full)");
    // Allstate's row: the company number stays in the name, the line, shape and five figures as they were.
    const auto itRow = std::find_if(vecFitted.begin(), vecFitted.end(),
                                    [](const std::string& str) { return contains(str, "   2  Allstate Ins~_86  WC "); });
    ASSERT_NE(itRow, vecFitted.end()) << fitted.strOut;
    std::istringstream fields(itRow->substr(itRow->find("10x10") + 5));
    std::vector<std::string> vecFigures{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    EXPECT_EQ(vecFigures, (std::vector<std::string>{"77.16", "2238741", "161490", "5.40", "41.70"}));
    // Wide enough, or piped without COLUMNS, or a machine format: the lines whole.
    EXPECT_EQ(run({"groups", "--db", "sample.tgdb"}, {{"COLUMNS", "200"}}).strOut, whole.strOut);
    EXPECT_EQ(run({"groups", "--db", "sample.tgdb"}, {{"COLUMNS", "wide"}}).strOut, whole.strOut);
    EXPECT_EQ(run({"groups", "--db", "sample.tgdb", "--format", "tsv"}, {{"COLUMNS", "40"}}).strOut,
              run({"groups", "--db", "sample.tgdb", "--format", "tsv"}).strOut);

    // show --ratios in 80 columns: the tables in blocks of columns, each
    // repeating the accident years; every factor of the whole table is there.
    const std::vector<std::string> vecArgs = {"show", "Allstate Ins Co Grp_86_WC_10x10", "PL(C)", "--ratios",
                                              "--db", "sample.tgdb"};
    const Outcome ratios = run(vecArgs, {{"COLUMNS", "80"}});
    ASSERT_EQ(ratios.nStatus, 0) << ratios.strErr;
    // (The title, "GROUP / TRIANGLE (...)", broken at a blank.)
    std::size_t nFactors = 0, nFactorsWhole = 0;
    const std::vector<std::string> vecRatios = lines(ratios.strOut);
    EXPECT_EQ(vecRatios[1], "  1000)");
    for (std::size_t k = 0; k < vecRatios.size(); ++k) {
        EXPECT_LE(tgimport::columns(vecRatios[k]), 80u) << vecRatios[k];
        nFactors += std::count(vecRatios[k].begin(), vecRatios[k].end(), '.');
    }
    const Outcome ratiosWhole = run(vecArgs);
    for (const std::string& strLine : lines(ratiosWhole.strOut))
        nFactorsWhole += std::count(strLine.begin(), strLine.end(), '.');
    EXPECT_EQ(nFactors, nFactorsWhole);
    EXPECT_EQ(vecRatios.back(), "(fitted to 80 columns: tables in blocks of columns; piped, the lines are whole)");
    // 100 columns hold every table of the sample whole.
    const Outcome hundred = run(vecArgs, {{"COLUMNS", "100"}});
    for (const std::string& strLine : lines(hundred.strOut))
        EXPECT_LE(tgimport::columns(strLine), 100u) << strLine;
    EXPECT_FALSE(contains(hundred.strOut, "(fitted")) << hundred.strOut;

    // The screen and the look back of a line go into blocks and say so on their last line.
    for (const char* szCommand : {"screen", "lookback"}) {
        const Outcome line = run({szCommand, "--line", "WC", "--db", "sample.tgdb"}, {{"COLUMNS", "80"}});
        ASSERT_EQ(line.nStatus, 0) << line.strErr;
        const std::vector<std::string> vecLines = lines(line.strOut);
        for (const std::string& strLine : vecLines)
            EXPECT_LE(tgimport::columns(strLine), 80u) << szCommand << ": " << strLine;
        EXPECT_EQ(vecLines.back(), "(fitted to 80 columns: tables in blocks of columns; piped, the lines are whole)")
            << szCommand;
        EXPECT_FALSE(contains(run({szCommand, "--line", "WC", "--db", "sample.tgdb"}).strOut, "(fitted"));
    }
}

} // namespace
} // namespace clitest
