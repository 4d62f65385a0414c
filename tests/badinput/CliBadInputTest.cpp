// Bad input through tgimport: for every case one clear message on the error
// output, the exit status the program documents, and a document that holds
// what it held before (or that plus the whole groups the importer built).
#include "tests/support/Tgimport.h"

#include <gtest/gtest.h>

namespace clitest {
namespace {

const std::string kDirectoryHeader = "\"Company Number\",\"Company Name\",\"State\"\n";
const std::string kDataHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
const std::string kAlphaLine = "100,\"Alpha Insurance Company\",\"NY\"\n";

//! One well-formed block (as the plug-in tests' BlockRows).
std::string Block(const std::string& strCompany, int nLine = 4) {
    const std::string strKey = strCompany + "," + std::to_string(nLine) + ",";
    return strKey + "2012,,3,1000\n" + strKey + "2013,,3,1000\n" + strKey + "2012,2012,38,100\n" + strKey +
           "2012,2013,38,300\n" + strKey + "2013,2013,38,200\n";
}

//! \p str with "@SET@" replaced by \p strSet.
std::string Fill(std::string str, const std::string& strSet) {
    for (std::size_t nAt; (nAt = str.find("@SET@")) != std::string::npos;)
        str.replace(nAt, 5, strSet);
    return str;
}

class CliBadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The document every case starts from: two groups of company 900.
        const fs::path seed = m_scratch.path() / "seed";
        fs::create_directories(seed);
        WriteAll(seed / "General Info.csv", kDirectoryHeader + "900,\"Seed Insurance\",\"OH\"\n");
        WriteAll(seed / "Seed P 20131231.csv", kDataHeader + Block("900"));
        const Outcome outcome = RunTgimport(m_scratch.path(), {"import", seed.string(), "--db", "seed.tgdb"});
        ASSERT_EQ(0, outcome.nStatus) << outcome.strErr;
    }
    Scratch m_scratch;
};

TEST_F(CliBadInputTest, OneClearMessageAndTheDocumentAsBefore) {
    const std::string str40(40, '7');
    std::string strBinary;
    for (int k = 0; k < 4 * 256; ++k)
        strBinary += static_cast<char>(k % 256);
    enum Set { Folder, MissingFolder, MissingFile, DirectoryIsFolder };
    struct Case {
        const char* szName;
        Set set;             // what the command line names
        std::string strDirectory;
        std::string strData;
        int nStatus;
        std::vector<std::string> vecMessages; // "@SET@": the set's folder
        std::vector<std::string> vecNewGroups;
    };
    const std::vector<std::string> vecAlpha = {"Alpha Ins Co_100_WC_10x10", "Alpha Ins Co_100_WC_20x10"};
    // case, set, directory, data file | status, the lines "tgimport: ...", groups added to the document
    const std::vector<Case> vecCases = {
        {"missing folder", MissingFolder, "", "", 1, {"tgimport: no such file or folder: @SET@"}, {}},
        {"missing data file", MissingFile, "", "", 1, {"tgimport: no such file or folder: @SET@/Gone P 20131231.csv"}, {}},
        {"a folder for the directory", DirectoryIsFolder, "", kDataHeader + Block("100"), 1,
         {"tgimport: Failed to open @SET@/General Info.csv"}, {}},
        {"binary directory", Folder, strBinary, kDataHeader + Block("100"), 1,
         {"tgimport: the company directory \"General Info.csv\" has a malformed escape: unknown escape sequence",
          "tgimport: the document doc.tgdb is unchanged"},
         {}},
        {"company number of 40 characters", Folder, kDirectoryHeader + str40 + ",\"Alpha\",\"NY\"\n",
         kDataHeader + Block(str40), 1,
         {"tgimport: the importer failed an internal check: nCompNameMaxSize > 0 (ambestImporter, line 35, "
          "version 11.03)",
          "tgimport: the document doc.tgdb is unchanged"},
         {}},
        // A duplicate block after a block of an unknown line is refused; the groups built before stay.
        {"duplicate block", Folder, kDirectoryHeader + kAlphaLine,
         kDataHeader + Block("100") + Block("100", 99) + Block("100"), 1,
         {"tgimport: import failed: Alpha Ins Co_100_WC_20x10 already exists and cannot be imported",
          "tgimport: 2 groups built before that are kept in doc.tgdb"},
         vecAlpha},
        // A set that gives no group at all fails, naming the file and what it holds.
        {"empty data file", Folder, kDirectoryHeader + kAlphaLine, "", 1,
         {"tgimport: no triangle group from these files: no row of the form company,line,year,... in "
          "@SET@/Bad P 20131231.csv (the file is empty)"},
         {}},
        {"binary data file", Folder, kDirectoryHeader + kAlphaLine, strBinary, 1,
         {"tgimport: no triangle group from these files: no row of the form company,line,year,... in "
          "@SET@/Bad P 20131231.csv (it holds NUL bytes: it is no CSV text)"},
         {}},
        // Inputs that are merely odd import what they hold.
        {"20 MB line without a line end", Folder, kDirectoryHeader + kAlphaLine,
         kDataHeader + Block("100") + std::string(20u << 20, 'x'), 0, {}, vecAlpha},
        {"BOM and CRLF", Folder, "\xEF\xBB\xBF\"Company Number\",\"Company Name\",\"State\"\r\n100,\"Alpha Insurance Company\",\"NY\"\r\n",
         "\xEF\xBB\xBF" + kDataHeader + Block("100"), 0, {}, vecAlpha},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        const fs::path set = m_scratch.path() / "set";
        fs::remove_all(set);
        if (c.set != MissingFolder)
            fs::create_directories(set);
        if (c.set == Folder || c.set == DirectoryIsFolder) {
            if (c.set == DirectoryIsFolder)
                fs::create_directory(set / "General Info.csv");
            else
                WriteAll(set / "General Info.csv", c.strDirectory);
            WriteAll(set / "Bad P 20131231.csv", c.strData);
        }
        const std::string strArg = c.set == MissingFile ? (set / "Gone P 20131231.csv").string() : set.string();
        fs::copy_file(m_scratch.path() / "seed.tgdb", m_scratch.path() / "doc.tgdb", fs::copy_option::overwrite_if_exists);
        const std::vector<std::string> vecBefore = Snapshot(m_scratch.path() / "doc.tgdb");
        const std::map<std::string, std::string> mapBefore = GroupMembers(m_scratch.path() / "doc.tgdb");

        const Outcome outcome = RunTgimport(m_scratch.path(), {"import", strArg, "--db", "doc.tgdb"});
        EXPECT_EQ(c.nStatus, outcome.nStatus) << outcome.strErr;
        std::vector<std::string> vecMessages;
        for (const std::string& str : c.vecMessages)
            vecMessages.push_back(Fill(str, set.string()));
        EXPECT_EQ(vecMessages, MessageLines(outcome.strErr)) << outcome.strErr;

        Sql sql(m_scratch.path() / "doc.tgdb");
        EXPECT_EQ("ok", sql.value("PRAGMA integrity_check"));
        if (c.vecNewGroups.empty()) {
            EXPECT_EQ(vecBefore, Snapshot(m_scratch.path() / "doc.tgdb"));
        } else {
            // The seed's groups as they were, and the new ones whole (as a clean import makes them).
            std::map<std::string, std::string> mapAfter = GroupMembers(m_scratch.path() / "doc.tgdb");
            for (const auto& group : mapBefore) {
                EXPECT_EQ(group.second, mapAfter[group.first]) << group.first;
                mapAfter.erase(group.first);
            }
            std::vector<std::string> vecNew;
            for (const auto& group : mapAfter) {
                vecNew.push_back(group.first);
                // The seed's block has the same kinds of rows: its group of the same size has the same members.
                const bool b20x10 = group.first.find("20x10") != std::string::npos;
                EXPECT_EQ(mapBefore.at(b20x10 ? "Seed Ins_900_WC_20x10" : "Seed Ins_900_WC_10x10"), group.second)
                    << group.first;
            }
            EXPECT_EQ(c.vecNewGroups, vecNew);
        }
    }
}

// A NUL byte in a company name reaches the group names (the importer keeps
// every byte). The reports must still show every group: a report is text of
// many lines, and none may be cut at the NUL of an earlier one.
// (Fails while tgimport writes its reports with fputs/printf of C strings.)
TEST_F(CliBadInputTest, NulInANameDoesNotCutTheReports) {
    using namespace std::string_literals;
    const fs::path set = m_scratch.path() / "nul";
    fs::create_directories(set);
    WriteAll(set / "General Info.csv", kDirectoryHeader + "100,\"Al\0pha\",\"NY\"\n"s);
    WriteAll(set / "Bad P 20131231.csv", kDataHeader + Block("100"));
    ASSERT_EQ(0, RunTgimport(m_scratch.path(), {"import", set.string(), "--db", "seed.tgdb"}).nStatus);
    // The seed's two groups and the two new ones.
    const Outcome groups = RunTgimport(m_scratch.path(), {"groups", "--db", "seed.tgdb"});
    EXPECT_EQ(0, groups.nStatus);
    EXPECT_NE(std::string::npos, groups.strOut.find("Seed Ins_900_WC_10x10")) << groups.strOut;
    EXPECT_NE(std::string::npos, groups.strOut.find("pha_100_WC_20x10")) << groups.strOut;
    EXPECT_NE(std::string::npos, groups.strOut.find("pha_100_WC_10x10")) << groups.strOut;
    const Outcome list = RunTgimport(m_scratch.path(), {"list", set.string()});
    EXPECT_EQ(0, list.nStatus);
    EXPECT_NE(std::string::npos, list.strOut.find("pha_100_WC_20x10")) << list.strOut;
}

//! The line of \p strText that starts with \p strStart; empty when there is none.
std::string LineStarting(const std::string& strText, const std::string& strStart) {
    std::istringstream iss(strText);
    for (std::string strLine; std::getline(iss, strLine);)
        if (strLine.compare(0, strStart.size(), strStart) == 0)
            return strLine;
    return std::string();
}

// Lines that the reading rules cannot take whole are broken input that
// `check` reports (status 1) and the account lists with their line and
// company: a data line of 64 MB, read without holding it (the largest
// tgimport run stays far below the line's size), and a newline inside a
// quoted company name of the directory, which cuts the company's record.
TEST_F(CliBadInputTest, LinesTheReadingCannotTakeWholeAreBrokenInput) {
    struct Case {
        const char* szName;
        std::string strDirectory;
        std::string strData;
        std::size_t nLongLine; // bytes of '9' after strData and a line end, written in pieces
        std::string strBroken; // the line check prints
        std::string strRow;    // the start of the account's row, after the file
    };
    // case, directory, data | check's line, the account's row
    const std::vector<Case> vecCases = {
        {"a data line of 64 MB", kDirectoryHeader + kAlphaLine, kDataHeader + Block("100") + "100,4,2012,2013,38,",
         64u << 20, "Broken input: 1 row line-too-long", ",7,line-too-long,100,4,\"100,4,2012,2013,38,999"},
        {"a newline inside a quoted name", kDirectoryHeader + "100,\"Alpha\nInsurance Company\",\"NY\"\n",
         kDataHeader + Block("100"), 0, "Broken input: 1 row unclosed-quote",
         ",2,unclosed-quote,100,,\"100,\"\"Alpha [ends inside a quoted field; line 3,"},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        const fs::path set = m_scratch.path() / "set";
        fs::remove_all(set);
        fs::create_directories(set);
        WriteAll(set / "General Info.csv", c.strDirectory);
        {
            // Written in pieces: a child forked from a test that holds the
            // line would count it in its own peak.
            std::ofstream data((set / "Bad P 20131231.csv").string(), std::ios_base::binary);
            data << c.strData;
            const std::string strPiece(1u << 20, '9');
            for (std::size_t n = 0; n < c.nLongLine; n += strPiece.size())
                data << strPiece;
            if (c.nLongLine)
                data << "\n";
        }
        const Outcome list = RunTgimport(m_scratch.path(), {"list", set.string()});
        EXPECT_EQ(0, list.nStatus) << list.strErr;
        const Outcome check = RunTgimport(m_scratch.path(), {"check", set.string()});
        EXPECT_EQ(1, check.nStatus) << check.strErr;
        const std::string strAll = check.strOut + check.strErr;
        EXPECT_EQ(c.strBroken, LineStarting(strAll, "Broken input: ")) << strAll;
        const std::string strAccount = LineStarting(strAll, "Unused rows: ");
        ASSERT_FALSE(strAccount.empty()) << strAll;
        const std::string strRows = ReadAll(strAccount.substr(13));
        EXPECT_NE(std::string::npos, strRows.find(c.strRow)) << strRows.substr(0, 1000);
    }
#ifndef __SANITIZE_ADDRESS__
    // (Under AddressSanitizer its shadow memory and quarantine set the peak,
    // not the reading; the plain build checks it.)
    struct rusage usage;
    ASSERT_EQ(0, ::getrusage(RUSAGE_CHILDREN, &usage));
    EXPECT_LT(usage.ru_maxrss, 48L << 10) << "KiB at the peak of the largest tgimport run";
#endif
}

} // namespace
} // namespace clitest
