// `tgimport check` end to end: a file set read as an import would, the account of
// its unused rows, nothing written.
#include "tests/tgimport/commands/CliTest.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <sstream>

namespace clitest {
namespace {

//! The text of \p path with line \p nLine (from 1) replaced by \p strLine.
void replaceLine(const fs::path& path, int nLine, const std::string& strLine) {
    std::istringstream lines(ReadAll(path));
    std::string strText, str;
    for (int n = 1; std::getline(lines, str); ++n)
        strText += (n == nLine ? strLine : str) + "\n";
    std::ofstream(path.string(), std::ios::binary | std::ios::trunc) << strText;
}

//! The log's and the account's name for a set whose first data file is Schedule1, today.
std::string logStem() {
    return "CAS Schedule1 20131231 imported on " +
           boost::gregorian::to_iso_string(boost::gregorian::day_clock::local_day());
}

// One value of the sample made unreadable: a plain import takes it as the
// reading rules say and reports it; check reports it and fails; --strict
// refuses the import and writes nothing.
TEST_F(CliTest, BrokenInputIsReportedCheckedAndRefusedUnderStrict) {
    const fs::path dir = copySample("changed");
    const fs::path data = dir / "CAS Schedule1 20131231.csv";
    replaceLine(data, 58, "86,4,2004,2005,37,abc");
    const std::string strAccount = (m_dir / (logStem() + " unused rows.csv")).string();
    const std::string strLines = "Broken input: 1 row unreadable-number\nUnused rows: " + strAccount +
                                 "\nLog: " + (m_dir / (logStem() + ".txt")).string() + "\n";

    const Outcome checked = run({"check", dir.string()});
    EXPECT_EQ(checked.nStatus, 1) << checked.strErr;
    EXPECT_TRUE(contains(checked.strOut, "An import of these files would give:\n44 triangle groups were created.\n"))
        << checked.strOut;
    EXPECT_TRUE(contains(checked.strOut, strLines + "Nothing was written but the log and the account.\n"))
        << checked.strOut;
    EXPECT_TRUE(contains(checked.strErr, "tgimport: these files hold broken input (see the account)\n"));
    EXPECT_EQ(ReadAll(strAccount), "file,line,reason,company,line_of_business,text\n" + data.string() +
                                        ",58,unreadable-number,86,4,\"86,4,2004,2005,37,abc\"\n");
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    const Outcome strict = run({"import", dir.string(), "--strict"});
    EXPECT_EQ(strict.nStatus, 1);
    EXPECT_EQ(strict.strOut, strLines);
    EXPECT_TRUE(contains(strict.strErr, "tgimport: --strict: these files hold broken input (see the account); "
                                        "nothing was written to triangles.tgdb\n"))
        << strict.strErr;
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    const Outcome imported = run({"import", dir.string()});
    EXPECT_EQ(imported.nStatus, 0) << imported.strErr;
    EXPECT_TRUE(contains(imported.strOut, " triangle groups were skipped because the paid losses triangle is either "
                                          "missing or does not contain any positive values.\nStatement year 2013 (of "
                                          "the date in the file names): accident years 1994-2013 in the 20x10 groups, "
                                          "2004-2013 in the 10x10 groups\n" + strLines))
        << imported.strOut;
}

// A value read by its leading digits would be stored as a wrong figure
// without a word: a number followed by more is unreadable, and a value split
// by a thousands separator is a long row; both are broken input.
TEST_F(CliTest, NumbersFollowedByMoreAndLongRowsAreBrokenInput) {
    const fs::path dir = copySample("numbers");
    const fs::path data = dir / "CAS Schedule1 20131231.csv";
    // line  the row as the sample has it   changed to
    replaceLine(data, 4, "86,4,2004,2006,38,220744abc");
    replaceLine(data, 5, "86,4,2004,2007,38,25I595");
    replaceLine(data, 6, "86,4,2004,2008,38,274156 USD");
    replaceLine(data, 7, "86,4,2004,2009,38,1e5x");
    replaceLine(data, 3, "86,4,2004,2005,38,155,905");
    const Outcome checked = run({"check", dir.string(), "--quiet"});
    EXPECT_EQ(checked.nStatus, 1) << checked.strErr;
    EXPECT_TRUE(contains(checked.strOut, "Broken input: 4 rows unreadable-number\n")) << checked.strOut;
    EXPECT_TRUE(contains(checked.strOut, "Broken input: 1 row long-row (a row has six fields; a comma inside a value, "
                                         "such as a thousands separator, splits it)\n"))
        << checked.strOut;
    const Outcome strict = run({"import", dir.string(), "--strict", "--quiet"});
    EXPECT_EQ(strict.nStatus, 1);
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));

    // Imported anyway, the cells stay empty instead of holding 155, 220744, 25, 274156 and 1e5.
    ASSERT_EQ(run({"import", dir.string(), "--quiet"}).nStatus, 0);
    const Outcome shown = run({"show", "Allstate Ins Co Grp_86_WC_10x10", "PL(C)", "--csv"});
    ASSERT_EQ(shown.nStatus, 0) << shown.strErr;
    EXPECT_TRUE(contains(shown.strOut, "\n2004,70571,,,,,,")) << shown.strOut;
}

TEST_F(CliTest, CleanSampleChecksCleanAndWritesNoDocument) {
    const Outcome r = run({"check", kSample});
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_TRUE(contains(r.strOut, "An import of these files would give:\n44 triangle groups were created.\n8 triangle "
                                   "groups were skipped"))
        << r.strOut;
    EXPECT_FALSE(contains(r.strOut, "Unused rows"));
    EXPECT_TRUE(contains(r.strOut, "\nNothing was written but the log.\n")) << r.strOut;
    EXPECT_FALSE(fs::exists(m_dir / "triangles.tgdb"));
    EXPECT_FALSE(fs::exists(m_dir / (logStem() + " unused rows.csv")));
}

} // namespace
} // namespace clitest
