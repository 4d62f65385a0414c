// The file-set check over small fixture folders (tests/fixtures/check):
//   set/            "General Info.csv" (CRLF line ends), two data files that
//                   share company 86 in line 1, a third "CAS Odd 20131231.csv"
//                   and a malformed "line lookup.csv"
//   no-directory/   a data file without a company directory
//   bad-escape/     a directory with a Windows path in a company name
#include "importer/AMBestImporter.h"
#include "standin_host/StandIn.h"

#include <boost/token_functions.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kSet = std::string(TG_FIXTURES_DIR) + "/check/set";
const std::string kSchedule1 = kSet + "/CAS Schedule1 20131231.csv";
const std::string kSchedule2 = kSet + "/CAS Schedule2 20131231.csv";
const std::string kOdd = kSet + "/CAS Odd 20131231.csv";

class ImporterProbe : public ambest::AMBestImporter {
public:
    ImporterProbe() : AMBestImporter(standin::MakeManager()) {}
    using AMBestImporter::m_lines;
    using AMBestImporter::m_vecBatchFiles;
};

typedef std::map<std::string, std::string> NameToFile;

NameToFile asMap(const ambest::AMBestImporter::TGDescriptorSet& setDescriptors) {
    NameToFile mapNames;
    for (const auto& descriptor : setDescriptors)
        mapNames.emplace(descriptor.strName, descriptor.strFile);
    return mapNames;
}

//! The records that the rows of \p strFile yield, each name in both sizes.
void addBoth(NameToFile& map, const std::string& strStem, const std::string& strFile) {
    map.emplace(strStem + "_20x10", strFile);
    map.emplace(strStem + "_10x10", strFile);
}

TEST(CheckBatchFilesTest, ListsTheGroupsOfEveryDataFileWithTheFirstFileThatHoldsThem) {
    ImporterProbe importer;
    // A differently cased name of the lookup file need not even exist: it is never opened.
    const std::vector<std::string> vecFiles = {kSchedule1, kSchedule2, kSet + "/line lookup.csv",
                                               kSet + "/LINE LOOKUP.CSV", kOdd, kSet + "/general info.CSV"};
    std::string strMessage = "stale";
    const auto& setDescriptors = importer.checkBatchFiles(vecFiles, strMessage);
    EXPECT_EQ(strMessage, "");
    EXPECT_EQ(importer.m_vecBatchFiles, vecFiles);
    EXPECT_EQ(importer.m_lines.m_mapLOBOrdinalToLOBCode.size(), 17u);
    EXPECT_EQ(importer.m_lines.m_mapLOBOrdinalToLOBDescription.size(), 17u);

    NameToFile mapExpected;
    // Schedule 1: company 86 in lines 1 and 4; "0655", line 11, company
    // 5555, line "x" and a row of one field give nothing (the numbers are
    // matched as text, as the import matches them: "0655" is not "655"); the
    // industry aggregate has names of its own.
    addBoth(mapExpected, "ABC Ins Co_86_HOFO", kSchedule1);
    addBoth(mapExpected, "ABC Ins Co_86_WC", kSchedule1);
    addBoth(mapExpected, "Total_99200_All", kSchedule1);
    // Schedule 2: 86 in line 1 again (kept with schedule 1); 1234 in line 2,
    // whose name is the last field of a CRLF line; the rows after the empty
    // line are not read.
    addBoth(mapExpected, "Plain Name_1234_PPA", kSchedule2);
    // The third data file.
    addBoth(mapExpected, "Mutual Co-s_655_WC", kOdd);
    EXPECT_EQ(asMap(setDescriptors), mapExpected);
}

TEST(CheckBatchFilesTest, MissingDataFileEndsTheCheckWithTheRecordsSoFar) {
    ImporterProbe importer;
    const std::string strMissing = kSet + "/CAS Schedule3 20131231.csv";
    std::string strMessage;
    const auto& setDescriptors = importer.checkBatchFiles({kSchedule1, kSchedule2, strMissing, kOdd}, strMessage);
    EXPECT_EQ(strMessage, "Failed to open " + strMissing);
    const NameToFile mapNames = asMap(setDescriptors);
    EXPECT_EQ(mapNames.size(), 8u);
    EXPECT_EQ(mapNames.count("Plain Name_1234_PPA_10x10"), 1u);
    EXPECT_EQ(mapNames.count("Mutual Co-s_655_WC_20x10"), 0u);
}

TEST(CheckBatchFilesTest, EachCallDescribesItsOwnListOnly) {
    ImporterProbe importer;
    std::string strMessage;
    importer.checkBatchFiles({kSchedule1, kSchedule2}, strMessage);
    ASSERT_EQ(strMessage, "");

    const auto& setDescriptors = importer.checkBatchFiles({kOdd}, strMessage);
    EXPECT_EQ(strMessage, "");
    NameToFile mapExpected;
    addBoth(mapExpected, "Mutual Co-s_655_WC", kOdd);
    addBoth(mapExpected, "ABC Ins Co_86_HOFO", kOdd);
    EXPECT_EQ(asMap(setDescriptors), mapExpected);
    EXPECT_EQ(importer.m_vecBatchFiles, std::vector<std::string>{kOdd});

    importer.checkBatchFiles({}, strMessage);
    EXPECT_EQ(strMessage, "CSV files list is empty");
    EXPECT_TRUE(setDescriptors.empty());
    EXPECT_TRUE(importer.m_vecBatchFiles.empty());
}

TEST(CheckBatchFilesTest, OnlyTheDirectoryAndTheLookupFileGiveNothingAndNoMessage) {
    ImporterProbe importer;
    std::string strMessage = "stale";
    const auto& setDescriptors =
        importer.checkBatchFiles({kSet + "/line lookup.csv", kSet + "/General Info.csv"}, strMessage);
    EXPECT_EQ(strMessage, "");
    EXPECT_TRUE(setDescriptors.empty());
}

TEST(CheckBatchFilesTest, MissingCompanyDirectoryIsNamedWithItsPath) {
    ImporterProbe importer;
    const std::string strFolder = std::string(TG_FIXTURES_DIR) + "/check/no-directory";
    std::string strMessage;
    const auto& setDescriptors =
        importer.checkBatchFiles({strFolder + "/CAS Schedule1 20131231.csv"}, strMessage);
    EXPECT_EQ(strMessage, "Failed to open " + strFolder + "/General Info.csv");
    EXPECT_TRUE(setDescriptors.empty());
    EXPECT_EQ(importer.m_lines.m_mapLOBOrdinalToLOBCode.size(), 17u);
}

TEST(CheckBatchFilesTest, BareFileNamesFindTheDirectoryInTheWorkingFolder) {
    struct WorkingFolder {
        const std::filesystem::path previous = std::filesystem::current_path();
        explicit WorkingFolder(const std::string& strFolder) { std::filesystem::current_path(strFolder); }
        ~WorkingFolder() { std::filesystem::current_path(previous); }
    };
    NameToFile mapNames;
    std::string strMessage;
    {
        const WorkingFolder folder(kSet);
        ImporterProbe importer;
        mapNames = asMap(importer.checkBatchFiles({"CAS Odd 20131231.csv"}, strMessage));
    }
    EXPECT_EQ(strMessage, "");
    EXPECT_EQ(mapNames.at("Mutual Co-s_655_WC_20x10"), "CAS Odd 20131231.csv");
}

// The check refuses what the import refuses, with its message, before it
// reads anything (the files named here need not exist).
TEST(CheckBatchFilesTest, DataFileNamesAreCheckedAsTheImportChecksThem) {
    struct Case {
        std::string strName;
        bool bValid;
    };
    // file name                           valid
    const Case aCases[] = {
        {"odd.csv", false},                   // two words
        {"CAS Schedule1 2013123.csv", false}, // seven digits
        {"CAS Schedule1 20130230.csv", false}, // 30 February
        {"CAS Schedule1 00010101.csv", false}, // before the dates the import reads
        {"CAS Schedule1 20131231x.csv", true},  // characters after the eighth are not looked at
        {"line lookup.csv", true},             // no data file
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.strName);
        ImporterProbe importer;
        std::string strMessage;
        const std::string strPath = kSet + "/" + c.strName;
        importer.checkBatchFiles({kSchedule1, strPath}, strMessage);
        const std::string strInvalid = "Invalid file name " + strPath +
                                       ": a data file's name is three words separated by blanks, the third starting "
                                       "with the date as eight digits (year, month, day), as in \"Sample P1 "
                                       "20131231.csv\"";
        if (c.bValid)
            EXPECT_NE(strMessage, strInvalid);
        else
            EXPECT_EQ(strMessage, strInvalid);
    }
}

TEST(CheckBatchFilesTest, MalformedEscapeInTheDirectoryPassesToTheCaller) {
    ImporterProbe importer;
    const std::string strFolder = std::string(TG_FIXTURES_DIR) + "/check/bad-escape";
    std::string strMessage;
    try {
        importer.checkBatchFiles({strFolder + "/CAS Schedule1 20131231.csv"}, strMessage);
        ADD_FAILURE() << "no error";
    } catch (const boost::escaped_list_error& e) {
        EXPECT_STREQ(e.what(), "unknown escape sequence");
    }
}

} // namespace
