// `tgimport show` end to end: a group found by name, case, ID or prefix, a
// triangle, premiums and exposures.
#include "tests/tgimport/commands/CliTest.h"

namespace clitest {
namespace {

TEST_F(ReadCommandsTest, ShowPremiumsAndExposuresAsTables) {
    // Earned premium of Allstate (86), line 4, accident year 2004: the row
    // "86,4,2004,,3,394742" of CAS Schedule1.
    const Outcome premiums = run({"show", "Allstate Ins Co Grp_86_WC_10x10", "--premiums", "--db", "sample.tgdb"});
    ASSERT_EQ(premiums.nStatus, 0) << premiums.strErr;
    EXPECT_TRUE(contains(premiums.strOut,
                         "Allstate Ins Co Grp_86_WC_10x10 / premiums (2; multiplier EP 1000, Ultimate Held 1000)\n"))
        << premiums.strOut;
    std::istringstream first(premiums.strOut.substr(premiums.strOut.find("\n         2004")));
    std::string strYear, strEP;
    first >> strYear >> strEP;
    EXPECT_EQ(strEP, "394742");
    const Outcome exposures = run({"show", "FM Global_655_WC_10x10", "--exposures", "--db", "sample.tgdb"});
    ASSERT_EQ(exposures.nStatus, 0) << exposures.strErr;
    std::istringstream iss(exposures.strOut);
    std::string strLine;
    std::vector<std::string> vecLines;
    while (std::getline(iss, strLine))
        vecLines.push_back(strLine);
    ASSERT_EQ(vecLines.size(), 14u) << exposures.strOut; // title, blank, header, ten years, total
    EXPECT_EQ(vecLines[2], "Accident year  Exp_EP");
    EXPECT_EQ(vecLines[3].substr(0, 13), "         2004");
    EXPECT_EQ(vecLines[13].substr(0, 13), "        Total");
}

TEST_F(ReadCommandsTest, ShowFindsAGroupByNameCaseIdCompanyNumberPrefixOrWordsAndATriangleInAnyCase) {
    const std::string strID = Sql(m_dir / "sample.tgdb").value("SELECT id FROM groups WHERE name = 'FM Global_655_WC_10x10'");
    const std::string strID20 = std::to_string(std::stoi(strID) - 1);
    struct Case {
        std::string strQuery;
        int nStatus;
        std::string strText; // the first line of the standard output, or the standard error
    };
    const Case cases[] = {
        // query                      status  first line or error
        {"FM Global_655_WC_10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"fm global_655_wc_10X10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {strID, 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"fm global_655_WC_1", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"FM Global", 1,
         "tgimport: 'FM Global' starts the names of 2 groups of the document sample.tgdb: 'FM Global_655_WC_20x10' (ID " +
             std::to_string(std::stoi(strID) - 1) + ") or 'FM Global_655_WC_10x10' (ID " + strID +
             "); give the whole name or the ID\n"},
        {"FM Globl_655_WC_10x10", 1,
         "tgimport: the document sample.tgdb has no group 'FM Globl_655_WC_10x10'; the nearest: 'FM Global_655_WC_10x10', "
         "'FM Global_655_WC_20x10', 'Total_99200_WC_10x10', 'Total_99200_WC_20x10' or 'Total_99200_PPA_10x10'\n"},
        // A company number: its one group, or its groups listed; with the line and shape, one of them.
        {"655", 1,
         "tgimport: '655' names 2 groups of the document sample.tgdb: 'FM Global_655_WC_20x10' (ID " + strID20 +
             ") or 'FM Global_655_WC_10x10' (ID " + strID + "); give the whole name or the ID\n"},
        {"655 WC 10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        // A number that is neither an ID nor a company number, alone (no line after it to compare).
        {"4242", 1,
         "tgimport: the document sample.tgdb has no group '4242'; the nearest: 'Total_99200_WC_20x10', "
         "'Total_99200_PPA_20x10', 'Total_99200_CAL_20x10', 'Total_99200_WC_10x10' or 'Total_99200_PPA_10x10'\n"},
        {"655_wc_10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"655 PPA", 1,
         "tgimport: the document sample.tgdb has no group '655 PPA'; the nearest: 'Total_99200_PPA_20x10', "
         "'Total_99200_PPA_10x10', 'FM Global_655_WC_20x10', 'FM Global_655_WC_10x10' or 'Total_99200_CAL_20x10'\n"},
        // Words of the names, in any order and case: the groups that hold them all are the nearest.
        {"global wc 10x10", 0, "Group FM Global_655_WC_10x10 (id " + strID + ")"},
        {"FM Global WC", 1,
         "tgimport: the document sample.tgdb has no group 'FM Global WC'; the nearest: 'FM Global_655_WC_20x10' or "
         "'FM Global_655_WC_10x10'\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run({"show", c.strQuery, "--db", "sample.tgdb"});
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strQuery;
        EXPECT_EQ(c.nStatus == 0 ? r.strOut.substr(0, r.strOut.find('\n')) : r.strErr, c.strText) << c.strQuery;
    }
    // A triangle by its name in another letter case; an unknown one lists the group's triangles.
    const Outcome triangle = run({"show", strID, "pl(c)", "--db", "sample.tgdb"});
    EXPECT_EQ(triangle.strOut.substr(0, triangle.strOut.find('\n')),
              "FM Global_655_WC_10x10 / PL(C) (Paid losses, cumulative, multiplier 1000)");
    const Outcome unknown = run({"show", strID, "XL", "--db", "sample.tgdb"});
    EXPECT_EQ(unknown.nStatus, 1);
    EXPECT_TRUE(contains(unknown.strErr, "tgimport: the group 'FM Global_655_WC_10x10' has no triangle 'XL'; its "
                                         "triangles: PL(C), Ultimate Held, "))
        << unknown.strErr;
}

TEST_F(ReadCommandsTest, ShowSaysThatReservesHeldAreBalancesNotIncrements) {
    // The group carries "Reserves Held" with the incremental flag; its cells
    // are what was held at each evaluation (2004's falls from 296833 at age 1
    // to 22440 at age 10, the rows "86,4,2004,..." of the sample).
    const std::string strGroup = "Allstate Ins Co Grp_86_WC_10x10";
    const Outcome group = run({"show", strGroup, "--db", "sample.tgdb"});
    ASSERT_EQ(group.nStatus, 0) << group.strErr;
    for (const char* szRow : {"  Reserves Held  Reserves Held                      balance ",
                              "  CRE(I)         Case reserves                      balance ",
                              "  Bulk & IBNR    Incurred but not reported losses   balance ",
                              "  PL(I)          Paid losses                        incremental ",
                              "  PL(C)          Paid losses                        cumulative "})
        EXPECT_TRUE(contains(group.strOut, szRow)) << szRow << "\n" << group.strOut;
    EXPECT_TRUE(contains(group.strOut, "\n\n  balance: the amount held at each evaluation, not an amount of the year\n\n"
                                       "Premiums"))
        << group.strOut;

    const Outcome held = run({"show", strGroup, "reserves held", "--db", "sample.tgdb"});
    ASSERT_EQ(held.nStatus, 0) << held.strErr;
    EXPECT_EQ(held.strOut.substr(0, held.strOut.find('\n')),
              strGroup + " / Reserves Held (Reserves Held, balance, multiplier 1000)");
    EXPECT_TRUE(contains(held.strOut, "\n         2004  296833  207083  126544")) << held.strOut;
    EXPECT_TRUE(contains(held.strOut, "\nbalance: the amount held at each evaluation")) << held.strOut;
    // An incremental triangle of amounts keeps its form and no note.
    const Outcome paid = run({"show", strGroup, "PL(I)", "--db", "sample.tgdb"});
    EXPECT_FALSE(contains(paid.strOut, "balance")) << paid.strOut;

    const Outcome ratios = run({"show", strGroup, "Reserves Held", "--ratios", "--db", "sample.tgdb"});
    EXPECT_EQ(ratios.nStatus, 1);
    EXPECT_EQ(ratios.strErr, "tgimport: the triangle 'Reserves Held' of '" + strGroup +
                                 "' is a balance at each evaluation; development figures need a cumulative triangle "
                                 "such as PL(C) or IL(C)\n");
    // The triangle in another letter case is the same balance.
    const Outcome tests = run({"show", strGroup, "reserves held", "--tests", "--db", "sample.tgdb"});
    EXPECT_EQ(tests.nStatus, 1);
    EXPECT_EQ(tests.strErr, "tgimport: the triangle 'reserves held' of '" + strGroup +
                                "' is a balance at each evaluation; Mack's tests need a cumulative triangle such as "
                                "PL(C) or IL(C)\n");
}

} // namespace
} // namespace clitest
