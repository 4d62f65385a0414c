// The workbook's sheet names: short, valid and unique without letter case.
#include "tgimport/SheetNames.h"

#include <gtest/gtest.h>

namespace {

using namespace tgimport;

SheetSubject group(const std::string& strName) {
    SheetSubject subject;
    subject.strName = strName;
    return subject;
}

TEST(SheetNames, ShortUniqueAndValid) {
    const std::string strLong = "Berkshire Hathaway Insurance Group of Companies_31534_PPA_20x10"; // 63 characters
    const std::vector<SheetSubject> vecSubjects = {
        {"1767", "WC", "10x10", "State Farm Mut Grp_1767_WC_10x10"},
        {"1767", "WC", "20x10", "State Farm Mut Grp_1767_WC_20x10"},
        {"1767", "WC", "10x10", "State Farm Mut Grp_1767_WC_10x10 (copy)"}, // the same three: numbered
        {"99200", "WC", "10x10", "Total_99200_WC_10x10"},
        group(strLong),
        group(strLong),           // cut, then numbered within 31
        group("Index"),           // taken by the index sheet
        group("HISTORY"),         // kept by spreadsheet programs, in any case
        group("ÉTÉ"), group("été"), // Latin-1 capitals are the same name
        group("a/b:c*d?e[f]g\\h"),
        group("'quoted'"),
        group(std::string(30, 'a') + "\xF0\x9F\x98\x80"), // a character beyond the basic plane takes two units
        group(""),
    };
    const std::vector<std::string> vecExpected = {
        "1767 WC 10x10",
        "1767 WC 20x10",
        "1767 WC 10x10 (2)",
        "99200 WC 10x10",
        "Berkshire Hathaway Insurance Gr",   // 31
        "Berkshire Hathaway Insuranc (2)", // 27 characters and " (2)"
        "Index (2)",
        "HISTORY (2)",
        "ÉTÉ",
        "été (2)",
        "a_b_c_d_e_f_g_h",
        "quoted",
        std::string(30, 'a'),
        "Sheet",
    };
    const std::vector<std::string> vecNames = sheetNames(vecSubjects, {"Index", "Variables"});
    EXPECT_EQ(vecNames, vecExpected);
}

} // namespace
