// `tgimport list` end to end: the groups of a file set, and that an import makes them.
#include "tests/tgimport/commands/CliTest.h"

namespace clitest {
namespace {

TEST_F(CliTest, ListNamesTheGroupsAndTheirDataFiles) {
    const Outcome r = run({"list", kSample});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // Company 86 is "Allstate Ins Co Grp" in General Info.csv; its rows of line 4 (WC) are in Schedule1.
    const std::size_t nAt = r.strOut.find("\nAllstate Ins Co Grp_86_WC_20x10 ");
    ASSERT_NE(nAt, std::string::npos) << r.strOut;
    const std::string strLine = r.strOut.substr(nAt + 1, r.strOut.find('\n', nAt + 1) - nAt - 1);
    EXPECT_EQ(strLine.substr(strLine.find("  /") + 2), kSample + "/CAS Schedule1 20131231.csv");
    EXPECT_TRUE(contains(r.strOut, "\nTotal_99200_WC_10x10 "));
    EXPECT_TRUE(contains(r.strOut, " in 2 data files\n"));
    EXPECT_FALSE(contains(r.strOut, "General Info"));
}

// `list` shows what `import` makes: a company number that is no integer,
// matched as the import matches it; a data file whose date the import
// refuses is refused by both.
TEST_F(CliTest, ListAndImportAgree) {
    const fs::path dir = copySample("agree");
    for (const char* szFile : {"General Info.csv", "CAS Schedule1 20131231.csv"}) {
        std::string str = ReadAll(dir / szFile);
        for (std::size_t nAt = 0; (nAt = str.find("\n86,", nAt)) != std::string::npos;)
            str.replace(++nAt, 3, "ABC,");
        std::ofstream((dir / szFile).string(), std::ios::binary) << str;
    }
    const Outcome list = run({"list", dir.string()});
    ASSERT_EQ(list.nStatus, 0) << list.strErr;
    EXPECT_TRUE(contains(list.strOut, "\nAllstate Ins Co Grp_ABC_WC_20x10 ")) << list.strOut;
    ASSERT_EQ(run({"import", dir.string()}).nStatus, 0);
    EXPECT_EQ(Sql(m_dir / "triangles.tgdb").value("SELECT count(*) FROM groups WHERE name LIKE '%\\_ABC\\_%' ESCAPE '\\'"),
              "4");

    const fs::path dated = dir / "CAS Schedule2 00010101.csv";
    fs::rename(dir / "CAS Schedule2 20131231.csv", dated);
    for (const char* szCommand : {"list", "import"}) {
        const Outcome r = run({szCommand, dir.string()});
        EXPECT_EQ(r.nStatus, 1) << szCommand;
        EXPECT_TRUE(contains(r.strErr, "Invalid file name " + dated.string() + ": a data file's name is three words"))
            << szCommand << ": " << r.strErr;
    }
}

} // namespace
} // namespace clitest
