// `tgimport export` end to end: the files moved into place when complete, the
// filters, an earlier export, and the workbook against the CSV files.
#include "reference/LinesOfBusiness.h"
#include "reference/Vocabulary.h"
#include "tests/tgimport/commands/CliTest.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

namespace clitest {
namespace {

// An export is written beside its folder and moved in when whole: one that
// fails leaves the folder as it was, and nothing beside it.
TEST_F(CliTest, ExportIsMovedIntoPlaceWhenComplete) {
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    fs::create_directories(m_dir / "out");
    std::ofstream((m_dir / "out" / "triangles.csv").string()) << "an older export\n";
    std::ofstream((m_dir / "out" / "notes.txt").string()) << "the user's\n";
    // (Less the files that keep each run's output.)
    auto entries = [&](const fs::path& dir) {
        std::vector<std::string> vec;
        for (fs::directory_iterator it(dir); it != fs::directory_iterator(); ++it) {
            const std::string strName = it->path().filename().string();
            if (strName.compare(0, 4, "out-") != 0 && strName.compare(0, 4, "err-") != 0)
                vec.push_back(strName);
        }
        std::sort(vec.begin(), vec.end());
        return vec;
    };
    const std::vector<std::string> vecAround = entries(m_dir);

    // The last group's cells damaged: the export fails after writing most of it.
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir / "triangles.tgdb").c_str(), &pDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb,
                               "UPDATE triangles SET cells = substr(cells, 1, length(cells) - 1) "
                               "WHERE group_id = (SELECT max(id) FROM groups)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(pDb);
    }
    for (const char* szOut : {"out", "new"}) {
        SCOPED_TRACE(szOut);
        const Outcome failed = run({"export", "--out", szOut, "--force"});
        EXPECT_EQ(failed.nStatus, 1);
        EXPECT_TRUE(contains(failed.strErr, " is damaged: cells that do not fit the shape")) << failed.strErr;
        EXPECT_EQ(entries(m_dir), vecAround);
    }
    EXPECT_EQ(ReadAll(m_dir / "out" / "triangles.csv"), "an older export\n");

    // Whole again: the export replaces the earlier one's files and leaves the others.
    fs::remove(m_dir / "triangles.tgdb");
    ASSERT_EQ(run({"import", kSample}).nStatus, 0);
    const Outcome r = run({"export", "--out", "out", "--force"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(ReadAll(m_dir / "out" / "notes.txt"), "the user's\n");
    EXPECT_EQ(ReadAll(m_dir / "out" / "triangles.csv").substr(0, 6), "group,");
    EXPECT_EQ(entries(m_dir), vecAround);
    // A new folder, named with a trailing slash: made as mkdir makes one.
    ASSERT_EQ(run({"export", "--out", "fresh/"}).nStatus, 0);
    EXPECT_TRUE(fs::exists(m_dir / "fresh" / "triangles.csv"));
    struct stat info;
    ASSERT_EQ(::stat((m_dir / "fresh").c_str(), &info), 0);
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    EXPECT_EQ(info.st_mode & 0777u, 0777u & ~nMask);
}

TEST_F(ReadCommandsTest, ExportSelectsGroupsAndKeepsAnEarlierExport) {
    const Outcome r = run({"export", "--db", "sample.tgdb", "--out", "out", "--company", "655", "--shape", "10x10"});
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "Exported 1 group (11 triangles, 605 cells) to out\n");
    const std::string strTriangles = ReadAll(m_dir / "out" / "triangles.csv");
    EXPECT_EQ(std::count(strTriangles.begin(), strTriangles.end(), '\n'), 606);
    EXPECT_FALSE(contains(strTriangles, "Allstate"));
    EXPECT_TRUE(contains(strTriangles, "\r\nFM Global_655_WC_10x10,PL(C),2004,1,2004,"));

    // An earlier export is refused, then replaced whole with --force.
    std::ofstream((m_dir / "out" / "notes.txt").string()) << "mine\n";
    const Outcome again = run({"export", "--db", "sample.tgdb", "--out", "out", "--format", "json"});
    EXPECT_EQ(again.nStatus, 1);
    EXPECT_EQ(again.strErr, "tgimport: the folder out holds an earlier export (triangles.csv, variables.csv, "
                            "premiums.csv, exposures.csv, modelling_sets.csv, link_ratios.csv, ultimates.csv, reserves.csv, "
                            "screen.csv, lookback.csv); add --force to replace it\n");
    const Outcome forced = run({"export", "--db", "sample.tgdb", "--out", "out", "--format", "json", "--force",
                               "--company", "655"});
    ASSERT_EQ(forced.nStatus, 0) << forced.strErr;
    std::vector<std::string> vecFiles;
    for (fs::directory_iterator it(m_dir / "out"); it != fs::directory_iterator(); ++it)
        vecFiles.push_back(it->path().filename().string());
    std::sort(vecFiles.begin(), vecFiles.end());
    EXPECT_EQ(vecFiles, (std::vector<std::string>{"document.json", "notes.txt"}));
    const nlohmann::json doc = nlohmann::json::parse(ReadAll(m_dir / "out" / "document.json"));
    ASSERT_EQ(doc.at("groups").size(), 2u);
    EXPECT_EQ(doc.at("groups").at(0).at("name"), "FM Global_655_WC_20x10");

    const Outcome none = run({"export", "--db", "sample.tgdb", "--out", "none", "--company", "1"});
    EXPECT_EQ(none.nStatus, 1);
    EXPECT_EQ(none.strErr, "tgimport: no group of the document sample.tgdb fits the filters (see 'tgimport groups')\n");
    EXPECT_FALSE(fs::exists(m_dir / "none"));
}

//! The CSV records of \p strText (no field of the sample holds a comma or a
//! quote), each cut to its first \p nFields fields.
std::vector<std::vector<std::string>> csvRecords(const std::string& strText, std::size_t nFields) {
    std::vector<std::vector<std::string>> vecRecords;
    std::istringstream iss(strText);
    std::string strLine;
    while (std::getline(iss, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        std::vector<std::string> vecFields;
        std::size_t nStart = 0;
        for (;;) {
            const std::size_t nComma = strLine.find(',', nStart);
            vecFields.push_back(strLine.substr(nStart, nComma - nStart));
            if (nComma == std::string::npos)
                break;
            nStart = nComma + 1;
        }
        vecFields.resize(std::min(nFields, vecFields.size()));
        vecRecords.push_back(vecFields);
    }
    return vecRecords;
}

// The workbook is read back by openpyxl (Debian's python3-openpyxl, through
// xlsx_cells.py) and compared with the CSV export of the same groups and, for
// the headings of the sheets and blocks, with the document itself.
TEST_F(ReadCommandsTest, XlsxWorkbookHoldsTheFiguresOfTheDocument) {
    const Outcome xlsx = run({"export", "--db", "sample.tgdb", "--out", "xlsx", "--format", "xlsx", "--company", "86"});
    ASSERT_EQ(xlsx.nStatus, 0) << xlsx.strErr;
    // 11 triangles a group; 155 cells a 20x10 triangle (10 rows of 10, then 10 down to 1), 55 a 10x10 one.
    EXPECT_EQ(xlsx.strOut, "Exported 4 groups (44 triangles, 4620 cells) to xlsx\n");
    ASSERT_EQ(run({"export", "--db", "sample.tgdb", "--out", "csv", "--company", "86"}).nStatus, 0);
    const std::string strCommand = "/usr/bin/python3 " + std::string(TG_SOURCE_DIR) + "/tests/tgimport/xlsx_cells.py '" +
                                   (m_dir / "xlsx" / "triangles.xlsx").string() + "' '" + (m_dir / "cells.csv").string() +
                                   "' '" + (m_dir / "variables.csv").string() + "' '" +
                                   (m_dir / "headings.csv").string() + "'";
    ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;

    // Every cell with its flag, and with the company number and line of the
    // sheet and the type, form and multiplier of its block, in the CSV
    // export's order.
    // (A cell that no row filled stays blank: it is not in the workbook.)
    auto vecExpected = csvRecords(ReadAll(m_dir / "csv" / "triangles.csv"), 13);
    vecExpected.erase(vecExpected.begin()); // the header
    vecExpected.erase(std::remove_if(vecExpected.begin(), vecExpected.end(),
                                     [](const std::vector<std::string>& r) { return r.back() == "0"; }),
                      vecExpected.end());
    for (std::vector<std::string>& record : vecExpected)
        record.pop_back();
    const auto vecCells = csvRecords(ReadAll(m_dir / "cells.csv"), 12);
    EXPECT_EQ(vecCells.size(), vecExpected.size());
    EXPECT_TRUE(vecCells == vecExpected);
    ASSERT_FALSE(vecExpected.empty());
    // The 20x10 group's first filled cell: accident year 2004 (the sample has none before).
    EXPECT_EQ(vecExpected[0], (std::vector<std::string>{"Allstate Ins Co Grp_86_WC_20x10", "PL(C)", "2004", "1", "2004",
                                                        "70571", "1", "86", "WC", "Paid losses", "cumulative", "1000"}));

    // The headings against the document: above a group's blocks its company
    // (number and name) and its line (code and description), then each
    // block's name, type, form and multiplier, groups by ID and triangles by
    // member. The document keeps the line's description cut to 30
    // characters; the sheet has the line of the importer's table that it
    // begins, in full.
    ambest::LinesOfBusiness lines;
    lines.loadLOBTables();
    auto lineOf = [&lines](const std::string& strVariable) {
        std::string strLine = "<no line begins with '" + strVariable + "'>";
        for (const auto& line : lines.m_mapLOBOrdinalToLOBDescription)
            if (line.second.rfind(strVariable, 0) == 0)
                strLine = *lines.code(line.first) + "|" + line.second;
        return strLine;
    };
    std::vector<std::string> vecHeadings;
    for (const std::vector<std::string>& vecRow : csvRecords(ReadAll(m_dir / "headings.csv"), 8)) {
        std::string strJoined;
        for (const std::string& str : vecRow)
            strJoined += (strJoined.empty() ? "" : "|") + str;
        vecHeadings.push_back(strJoined);
    }
    Sql doc(m_dir / "sample.tgdb");
    const std::string strOf86 = "(SELECT g.id FROM groups g JOIN group_variables v ON v.group_name = g.name "
                                "WHERE v.name = 'Company Number' AND v.value = '86')";
    // A triangle of balances (stored incremental) shows the form "balance".
    std::string strBalances;
    for (const char* szName : ambest::kBalanceTriangles)
        strBalances += std::string(strBalances.empty() ? "'" : ", '") + szName + "'";
    std::vector<std::string> vecDocument;
    for (const std::string& strGroup : doc.rows("SELECT id FROM groups WHERE id IN " + strOf86 + " ORDER BY id")) {
        const std::string strWhere = " FROM group_variables WHERE group_name = (SELECT name FROM groups WHERE id = " + strGroup +
                                     ") AND name = ";
        const std::string strName = doc.value("SELECT name FROM groups WHERE id = " + strGroup);
        vecDocument.push_back("sheet|" + strName + "|Company|" + doc.value("SELECT value" + strWhere + "'Company Number'") +
                              "|" + doc.value("SELECT value" + strWhere + "'Company Name'") + "|Line of business|" +
                              lineOf(doc.value("SELECT value" + strWhere + "'Line of Business'")));
        for (const std::string& strBlock : doc.rows(
                 "SELECT 'block|' || g.name || '|' || t.name || '|' || ty.name || '|' || "
                 "CASE WHEN t.incremental = 0 THEN 'cumulative' WHEN t.name IN (" + strBalances +
                 ") THEN 'balance' ELSE 'incremental' END || '|multiplier|' || "
                 "printf('%g', t.multiplier) FROM triangles t JOIN groups g ON g.id = t.group_id "
                 "JOIN triangle_types ty ON ty.id = t.type_id WHERE t.member IS NOT NULL AND g.id = " +
                 strGroup + " ORDER BY t.member"))
            vecDocument.push_back(strBlock);
    }
    EXPECT_EQ(vecDocument.size(), 4u + 44u);
    EXPECT_EQ(vecHeadings, vecDocument);
    ASSERT_EQ(vecHeadings.size(), 4u + 44u);
    EXPECT_EQ(vecHeadings[36], "sheet|Allstate Ins Co Grp_86_PLOcc_10x10|Company|86|Allstate Ins Co Grp|"
                               "Line of business|PLOcc|R1-Products Liability -- Occurrence");
    EXPECT_EQ(vecHeadings[37], "block|Allstate Ins Co Grp_86_PLOcc_10x10|PL(C)|Paid losses|cumulative|multiplier|1000");

    // The variables, the band and the number in columns of their own (the number as a number).
    const auto vecVars = csvRecords(ReadAll(m_dir / "variables.csv"), 6);
    const auto vecCsvVars = csvRecords(ReadAll(m_dir / "csv" / "variables.csv"), 6);
    ASSERT_EQ(vecVars.size(), vecCsvVars.size());
    for (std::size_t k = 0; k < vecVars.size(); ++k) {
        EXPECT_EQ(std::vector<std::string>(vecVars[k].begin(), vecVars[k].begin() + 5),
                  std::vector<std::string>(vecCsvVars[k].begin(), vecCsvVars[k].begin() + 5));
        if (k > 0 && vecCsvVars[k].size() == 6 && !vecCsvVars[k][5].empty()) {
            EXPECT_DOUBLE_EQ(std::stod(vecVars[k].at(5)), std::stod(vecCsvVars[k][5])) << vecCsvVars[k][2];
        }
    }
}

// --out -: the JSON document on the standard output, the same as the file;
// the formats of several files or a workbook refused before anything is read.
TEST_F(ReadCommandsTest, ExportToTheStandardOutputIsJsonOnly) {
    const Outcome file = run({"export", "--db", "sample.tgdb", "--format", "json", "--company", "655", "--out", "json"});
    ASSERT_EQ(file.nStatus, 0) << file.strErr;
    const Outcome streamed = run({"export", "--db", "sample.tgdb", "--format", "json", "--company", "655", "--out", "-"});
    ASSERT_EQ(streamed.nStatus, 0) << streamed.strErr;
    EXPECT_EQ(streamed.strOut, ReadAll(m_dir / "json" / "document.json"));
    EXPECT_EQ(streamed.strErr, "Exported 2 groups (22 triangles, 2310 cells) to the standard output\n");
    EXPECT_FALSE(fs::exists(m_dir / "-"));
    // Nothing left in the temporary folder (TMPDIR is the test's folder).
    for (fs::directory_iterator it(m_dir); it != fs::directory_iterator(); ++it)
        EXPECT_NE(it->path().filename().string().rfind("tgimport-export-", 0), 0u) << it->path();
    struct Case {
        const char* szFormat;
        const char* szWhy;
    };
    for (const Case& c : {Case{"csv", "csv writes 1"}, Case{"xlsx", "xlsx writes a workbook, which is no text for a pipe"}}) {
        const Outcome r = run({"export", "--db", "sample.tgdb", "--format", c.szFormat, "--out", "-"});
        EXPECT_EQ(r.nStatus, 2) << c.szFormat;
        EXPECT_EQ(r.strOut, "");
        EXPECT_EQ(r.strErr.rfind(std::string("tgimport: --out - (the standard output) takes --format json; ") + c.szWhy, 0),
                  0u)
            << r.strErr;
        EXPECT_TRUE(contains(r.strErr, ": give a folder\nTry 'tgimport export --help'.\n")) << r.strErr;
    }
}

} // namespace
} // namespace clitest
