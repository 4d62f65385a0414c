// `tgimport convert-cas` end to end: the CAS Loss Reserving Database converted,
// imported with the CAS figures, and its refusals.
#include "tests/tgimport/commands/CliTest.h"

#include <map>
#include <sstream>
#include <tuple>

namespace clitest {
namespace {

//! The fields of a CSV line without quotes.
std::vector<std::string> plainFields(const std::string& strLine) {
    std::vector<std::string> vecFields(1);
    for (const char c : strLine) {
        if (c == ',')
            vecFields.emplace_back();
        else if (c != '\r')
            vecFields.back() += c;
    }
    return vecFields;
}

// The CAS Loss Reserving Database converted and imported: every paid,
// incurred (with and without bulk and IBNR) and bulk cell of every company's
// 10x10 group, and of the industry aggregate's (the companies' sums), is the
// CAS figure; the net earned premium is the group's "EP".
TEST_F(CliTest, ConvertedCasDataImportWithTheCasFigures) {
    const std::string strCas = std::string(TG_FIXTURES_DIR) + "/cas/clrd-part.csv";
    const Outcome converted = run({"convert-cas", strCas, "--out", "converted"});
    ASSERT_EQ(converted.nStatus, 0) << converted.strErr;
    EXPECT_TRUE(contains(converted.strOut, "Read 660 rows of 4 companies in 6 lines (12 blocks), accident years "
                                           "1988-1997 as at 1997\n"))
        << converted.strOut;
    EXPECT_TRUE(fs::exists(m_dir / "converted" / "CAS Schedule 19971231.csv"));
    const Outcome imported = run({"import", "converted", "--strict", "--quiet"});
    ASSERT_EQ(imported.nStatus, 0) << imported.strErr << imported.strOut;
    EXPECT_TRUE(contains(imported.strOut, "accident years 1978-1997 in the 20x10 groups, 1988-1997 in the 10x10"))
        << imported.strOut;
    ASSERT_EQ(run({"export", "--out", "exported"}).nStatus, 0);

    // The exported cells of the 10x10 groups: (company, line, triangle, accident year, evaluation year) to value.
    std::map<std::tuple<std::string, std::string, std::string, int, int>, double> mapCells;
    {
        std::istringstream iss(ReadAll(m_dir / "exported" / "triangles.csv"));
        std::string strLine;
        std::getline(iss, strLine);
        while (std::getline(iss, strLine)) {
            const std::vector<std::string> vecFields = plainFields(strLine);
            if (vecFields[0].size() < 6 || vecFields[0].compare(vecFields[0].size() - 6, 6, "_10x10") != 0)
                continue;
            mapCells[{vecFields[7], vecFields[8], vecFields[1], std::stoi(vecFields[2]), std::stoi(vecFields[4])}] =
                std::stod(vecFields[5]);
        }
    }
    std::map<std::tuple<std::string, std::string, int>, double> mapPremiums;
    {
        std::istringstream iss(ReadAll(m_dir / "exported" / "premiums.csv"));
        std::string strLine;
        std::getline(iss, strLine);
        while (std::getline(iss, strLine)) {
            const std::vector<std::string> vecFields = plainFields(strLine);
            const std::string& strGroup = vecFields[0];
            if (vecFields[1] != "EP" || strGroup.compare(strGroup.size() - 6, 6, "_10x10") != 0)
                continue;
            // The group name ends in _NUMBER_LINE_10x10.
            const std::size_t nLineStart = strGroup.rfind('_', strGroup.size() - 7) + 1;
            const std::size_t nNumberStart = strGroup.rfind('_', nLineStart - 2) + 1;
            mapPremiums[{strGroup.substr(nNumberStart, nLineStart - 1 - nNumberStart),
                         strGroup.substr(nLineStart, strGroup.size() - 6 - nLineStart), std::stoi(vecFields[2])}] =
                std::stod(vecFields[3]);
        }
    }

    // The CAS rows, and the industry's sums of them.
    const std::map<std::string, std::string> mapLines = {{"ppauto", "PPA"}, {"comauto", "CAL"}, {"wkcomp", "WC"},
                                                         {"medmal", "MMCm"}, {"othliab", "OLOcc"}, {"prodliab", "PLOcc"}};
    std::map<std::tuple<std::string, std::string, std::string, int, int>, double> mapExpected;
    std::map<std::tuple<std::string, std::string, int>, double> mapExpectedPremiums;
    std::istringstream iss(ReadAll(strCas));
    std::string strLine;
    std::getline(iss, strLine);
    std::size_t nRows = 0;
    while (std::getline(iss, strLine)) {
        // GRCODE,GRNAME,AccidentYear,DevelopmentYear,DevelopmentLag,IncurLoss,CumPaidLoss,BulkLoss,
        // EarnedPremDIR,EarnedPremCeded,EarnedPremNet,Single,PostedReserve97,LOB
        const std::vector<std::string> f = plainFields(strLine);
        const std::string& strLineCode = mapLines.at(f[13]);
        const int nAccident = std::stoi(f[2]);
        const int nEvaluation = std::stoi(f[3]);
        const double dIncurred = std::stod(f[5]), dPaid = std::stod(f[6]), dBulk = std::stod(f[7]);
        for (const std::string& strCompany : {f[0], std::string("99200")}) {
            mapExpected[{strCompany, strLineCode, "PL(C)", nAccident, nEvaluation}] += dPaid;
            mapExpected[{strCompany, strLineCode, "Ultimate Held", nAccident, nEvaluation}] += dIncurred;
            mapExpected[{strCompany, strLineCode, "Bulk & IBNR", nAccident, nEvaluation}] += dBulk;
            mapExpected[{strCompany, strLineCode, "IL(C)", nAccident, nEvaluation}] += dIncurred - dBulk;
            if (nEvaluation == 1997)
                mapExpectedPremiums[{strCompany, strLineCode, nAccident}] += std::stod(f[10]);
        }
        ++nRows;
    }
    ASSERT_EQ(660u, nRows);
    for (const auto& expected : mapExpected) {
        const auto it = mapCells.find(expected.first);
        ASSERT_NE(it, mapCells.end()) << std::get<0>(expected.first) << " " << std::get<1>(expected.first) << " "
                                      << std::get<2>(expected.first) << " " << std::get<3>(expected.first) << "/"
                                      << std::get<4>(expected.first);
        EXPECT_EQ(expected.second, it->second) << std::get<0>(expected.first) << " " << std::get<1>(expected.first)
                                               << " " << std::get<2>(expected.first) << " "
                                               << std::get<3>(expected.first) << "/" << std::get<4>(expected.first);
    }
    EXPECT_EQ(mapExpectedPremiums, mapPremiums);
    // 12 blocks and the industry's 6, each 4 triangles of 55 cells.
    EXPECT_EQ(18u * 4 * 55, mapExpected.size());
}

// A CAS file of one line: the line from its columns' suffix, the lower
// triangle left out; a statement year moves every year; refusals.
TEST_F(CliTest, ConvertCasOfOneLineAndItsRefusals) {
    const std::string strCas = std::string(TG_FIXTURES_DIR) + "/cas/wkcomp_pos-part.csv";
    const Outcome converted = run({"convert-cas", strCas, "--out", "one", "--statement-year", "2023"});
    ASSERT_EQ(converted.nStatus, 0) << converted.strErr;
    // One company, one block: in the singular.
    EXPECT_TRUE(contains(converted.strOut, "Read 57 rows of 1 company in 1 line (1 block), accident years 1988-1997"))
        << converted.strOut;
    EXPECT_TRUE(contains(converted.strOut, "(1 company and the industry aggregate 99200,")) << converted.strOut;
    EXPECT_TRUE(contains(converted.strOut, "Left out 2 rows evaluated after 1997 (the lower triangle, from later "
                                           "statements)\nEvery year moved by +26 to the statement year 2023\n"))
        << converted.strOut;
    const std::string strData = ReadAll(m_dir / "one" / "CAS Schedule 20231231.csv");
    EXPECT_TRUE(contains(strData, "\n86,4,2014,2014,38,70571\n")) << strData.substr(0, 200);
    EXPECT_TRUE(contains(strData, "\n99200,4,2023,2023,38,691\n"));
    EXPECT_FALSE(contains(strData, "99999"));
    EXPECT_TRUE(contains(ReadAll(m_dir / "one" / "General Info.csv"),
                         "\n86,\"Allstate Ins Co Grp\",\"0\",\"1\",\"CAS Loss Reserving Database\",\"1988-1997\",,,,,,,,,,,,,\n"));
    ASSERT_EQ(run({"import", "one", "--strict", "--quiet"}).nStatus, 0);

    // The folder holds CSV files now: a second conversion into it is refused.
    const Outcome again = run({"convert-cas", strCas, "--out", "one"});
    EXPECT_EQ(again.nStatus, 1);
    EXPECT_TRUE(contains(again.strErr, "holds CSV files already (CAS Schedule 20231231.csv, ...)")) << again.strErr;
    // A file that is no CAS file.
    const Outcome wrong = run({"convert-cas", kSample + "/CAS Schedule1 20131231.csv", "--out", "wrong"});
    EXPECT_EQ(wrong.nStatus, 1);
    EXPECT_TRUE(contains(wrong.strErr, "no column GRCODE")) << wrong.strErr;
    EXPECT_EQ(run({"convert-cas", strCas}).nStatus, 2);
}

} // namespace
} // namespace clitest
