// Bad input end to end through the loaded plug-in: checkBatchFiles, then
// importBatch, on a stand-in document. Every case must end as the importer
// defines it (a row ignored, a message, a block passed over) and leave the
// document and the log whole.
#include "tests/badinput/BadInputSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace badinput {
namespace {

using namespace std::string_literals;

const char* const kDataName = "Bad P 20131231.csv";
const std::string kMissingText =
    "\n1 triangle group was not imported because their entry was missing in the General Info.csv.";

//! How the files of a case are laid out in its folder.
enum class Layout {
    Normal,            //!< "General Info.csv" and the data file
    NoFolder,          //!< the data file's folder does not exist
    NoDataFile,        //!< the data file does not exist
    DataIsFolder,      //!< a folder stands where the data file should be
    DirectoryIsFolder, //!< a folder stands where "General Info.csv" should be
};

//! \p nCycles times every byte value from 0 to 255.
std::string ByteCycles(int nCycles) {
    std::string str;
    for (int k = 0; k < nCycles; ++k)
        for (int c = 0; c < 256; ++c)
            str += static_cast<char>(c);
    return str;
}

const std::string kDirectory = std::string(kDirectoryHeader) + kAlphaLine;
const std::string kData = std::string(kDataHeader) + BlockRows("100");

class PluginBadInputTest : public FileSetTest {
protected:
    PluginBadInputTest() : m_pImporter(MakePluginImporter(m_pManager)) {}

    //! Lays out a case; \return the data file's path.
    std::string Lay(Layout layout, const std::string& strDirectory, const std::string& strData) const {
        if (layout == Layout::NoFolder)
            return m_data.file("gone") + "/" + kDataName;
        if (layout == Layout::DirectoryIsFolder)
            m_data.folder("General Info.csv");
        else
            WriteFile(m_data.file("General Info.csv"), strDirectory);
        if (layout == Layout::DataIsFolder)
            m_data.folder(kDataName);
        else if (layout != Layout::NoDataFile)
            WriteFile(m_data.file(kDataName), strData);
        return m_data.file(kDataName);
    }
    //! The names checkBatchFiles gave.
    static std::set<std::string> Names(const zkdata::TGImporter::TGDescriptorSet& setGroups) {
        std::set<std::string> setNames;
        for (const auto& group : setGroups)
            setNames.insert(group.strName);
        return setNames;
    }

    std::unique_ptr<zkdata::TGImporter> m_pImporter;
};

//! \p str with every "@DATA@" replaced by \p strData and "@FOLDER@" by \p strFolder.
std::string Fill(std::string str, const std::string& strData, const std::string& strFolder) {
    for (const auto& sub : {std::make_pair(std::string("@DATA@"), strData), std::make_pair(std::string("@FOLDER@"), strFolder)})
        for (std::size_t nAt; (nAt = str.find(sub.first)) != std::string::npos;)
            str.replace(nAt, sub.first.size(), sub.second);
    return str;
}

TEST_F(PluginBadInputTest, EveryBadFileEndsAsDefined) {
    const std::string strCRLFDirectory = "\"Company Number\",\"Company Name\",\"State\"\r\n"
                                         "100,\"Alpha Insurance Company\",\"NY\"\r\n";
    std::string strMixedData = kDataHeader;
    {
        // Every second line ends in CRLF.
        const std::string strRows = BlockRows("100");
        bool bCRLF = true;
        for (const char c : strRows) {
            if (c == '\n' && bCRLF)
                strMixedData += '\r';
            if (c == '\n')
                bCRLF = !bCRLF;
            strMixedData += c;
        }
    }
    const std::string str20MB(20u << 20, 'x');
    // The quoted split takes a character at a time: 4 MB keep a debug build quick.
    const std::string str4MB(4u << 20, 'x');
    const std::string strHugeNumber = "100,4,2011,2011,38," + std::string(20u << 20, '9') + "\n";
    const std::vector<std::string> vecAlpha = {kAlpha20, kAlpha10};

    struct Case {
        const char* szName;
        Layout layout;
        std::string strDirectory;
        std::string strData;
        std::string strCheckMessage; // "@DATA@": the data file, "@FOLDER@": its folder
        std::vector<std::string> vecCheckNames;
        bool bResult;
        std::string strMessage;
        std::vector<std::string> vecGroups;
    };
    // case, layout, directory, data file | check: message, names | batch: result, message, groups
    const std::vector<Case> vecCases = {
        {"missing folder", Layout::NoFolder, "", "", "Failed to open @FOLDER@/General Info.csv", {}, false,
         "Failed to open General Info.csv", {}},
        {"missing data file", Layout::NoDataFile, kDirectory, "", "Failed to open @DATA@", {}, false,
         "Failed to open @DATA@", {}},
        {"a folder for the data file", Layout::DataIsFolder, kDirectory, "", "Failed to open @DATA@", {}, false,
         "Failed to open @DATA@", {}},
        {"a folder for the directory", Layout::DirectoryIsFolder, "", kData, "Failed to open @FOLDER@/General Info.csv",
         {}, false, "Failed to open General Info.csv", {}},
        // Nothing to read is no error: no block, so no group and an empty summary.
        {"empty data file", Layout::Normal, kDirectory, "", "", {}, true, "", {}},
        {"data file of its header only", Layout::Normal, kDirectory, kDataHeader, "", {}, true, "", {}},
        // An empty directory knows no company: the check names nothing, the import counts the block missing.
        {"empty directory", Layout::Normal, "", kData, "", {}, true, kMissingText, {}},
        // Lines of bytes 11 to 9 (mod 256) hold one comma each: two fields, no row.
        {"binary data file", Layout::Normal, kDirectory, ByteCycles(4), "", {}, true, "", {}},
        {"20 MB line without a line end", Layout::Normal, kDirectory, kData + str20MB, "", vecAlpha, true,
         CreatedSummary(2), vecAlpha},
        // The 20-million-digit value overflows: that row is ignored, the rest of the block stands.
        {"20 MB number", Layout::Normal, kDirectory, kDataHeader + strHugeNumber + BlockRows("100"), "", vecAlpha,
         true, CreatedSummary(2), vecAlpha},
        {"4 MB line in the directory", Layout::Normal,
         kDirectoryHeader + str4MB + ",\"Big\",\"ZZ\"\n" + kAlphaLine, kData, "", vecAlpha, true, CreatedSummary(2),
         vecAlpha},
        {"CRLF and LF mixed", Layout::Normal, strCRLFDirectory, strMixedData, "", vecAlpha, true, CreatedSummary(2),
         vecAlpha},
        // Ordinal 0, 99, -4 and a text are no line: their blocks go silently.
        {"unknown line ordinals", Layout::Normal, kDirectory,
         kDataHeader + BlockRows("100", 0) + BlockRows("100", 99) + BlockRows("100", -4) +
             "100,x,2012,2012,38,100\n100,,2012,2012,38,100\n",
         "", {}, true, "", {}},
        // Company 999 is not in the directory: counted once per block and logged.
        {"unknown company", Layout::Normal, kDirectory, kDataHeader + BlockRows("999") + BlockRows("100"), "",
         vecAlpha, true, CreatedSummary(2) + kMissingText, vecAlpha},
        // A block without paid losses, and one whose paid losses lie before 2004 (origins 0 to 9
        // do not count in a 20x10 group; the 10x10 cut holds none).
        {"no usable paid losses", Layout::Normal, kDirectory,
         kDataHeader + std::string("100,4,2012,,3,1000\n100,2,1995,1995,38,100\n"), "",
         {kAlpha20, kAlpha10, "Alpha Ins Co_100_PPA_20x10", "Alpha Ins Co_100_PPA_10x10"}, true,
         "\n4 triangle groups were skipped because the paid losses triangle is either missing or does not contain "
         "any positive values.",
         {"Alpha Ins Co_100_PPA_20x10", "Alpha Ins Co_100_PPA_10x10"}},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        m_data.clear();
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        const std::string strData = Lay(c.layout, c.strDirectory, c.strData);
        const std::string strFolder = std::filesystem::u8path(strData).parent_path().u8string();

        std::string strCheck;
        const auto& setGroups = pImporter->checkBatchFiles({strData}, strCheck);
        EXPECT_EQ(Fill(c.strCheckMessage, strData, strFolder), strCheck);
        EXPECT_EQ(std::set<std::string>(c.vecCheckNames.begin(), c.vecCheckNames.end()), Names(setGroups));

        BatchResult result;
        result.bResult = pImporter->importBatch({}, {}, result.vecImported, result.vecImportedIDs,
                                                zksysbase::DualAborterSmPtr(), result.strMessage, false, false,
                                                false, false);
        EXPECT_EQ(c.bResult, result.bResult);
        EXPECT_EQ(Fill(c.strMessage, strData, strFolder), Narrow(result.strMessage));
        EXPECT_EQ(c.vecGroups, GroupNames(*pManager));
        EXPECT_FALSE(pImporter->getLogFile().empty());
        ExpectBatchLeftCleanly(*pManager, *pImporter, result.strMessage, c.szName);
    }
}

// The reading must not stop at bytes it does not expect: CR before LF,
// bytes outside UTF-8 (taken as Windows-1252), NUL bytes.
TEST_F(PluginBadInputTest, LineEndsAndOddBytesReachTheGroup) {
    struct Case {
        const char* szName;
        std::string strDirectory;
        std::string strData;
        std::wstring strGroup;
        std::wstring strState;    // variable "State"
        std::wstring strHeader;   // name of the third variable
        double dPaid2012At2013;   // cell (18, 1) of "PL(C)"
    };
    const std::string strRows = BlockRows("100");
    std::string strCRLFRows;
    for (const char c : strRows)
        strCRLFRows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // case, directory, data file | group, "State", third header name, paid 2012 at 2013
    const std::vector<Case> vecCases = {
        {"CRLF everywhere", "\"Company Number\",\"Company Name\",\"State\"\r\n100,\"Alpha Insurance Company\",\"NY\"\r\n",
         std::string(kDataHeader) + strCRLFRows, L"Alpha Ins Co_100_WC_20x10", L"NY", L"State", 300.0},
        // Windows-1252: e9 is e acute, c4 A with diaeresis, 80 the euro sign.
        {"Windows-1252 bytes", "\"Company Number\",\"Company Name\",\"St\xe4te \x80\"\n100,\"Soci\xe9t\xe9 G\xe9n\xe9rale\",\"\xc4\"\n",
         kData, L"Soci\u00e9t\u00e9 G\u00e9n\u00e9rale_100_WC_20x10", L"\u00c4", L"St\u00e4te \u20ac", 300.0},
        // A NUL byte is a byte like any other in a name; after a number it
        // makes the field no number (the cell stays empty).
        {"NUL bytes", "\"Company Number\",\"Company Name\",\"State\"\n100,\"Al\0pha\",\"N\0Y\"\n"s,
         kDataHeader + strRows.substr(0, strRows.find("100,4,2012,2013")) + "100,4,2012,2013,38,3\0" "00\n"s +
             "100,4,2013,2013,38,200\n",
         L"Al\0pha_100_WC_20x10"s, L"N\0Y"s, L"State", 0.0},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        WriteFile(m_data.file("General Info.csv"), c.strDirectory);
        WriteFile(m_data.file(kDataName), c.strData);
        const BatchResult result = RunBatch(*pImporter, {m_data.file(kDataName)});
        EXPECT_TRUE(result.bResult) << Narrow(result.strMessage);
        EXPECT_EQ(CreatedSummary(2), Narrow(result.strMessage));
        const zkdata::ZkTriangleGroupSmPtr pGroup = pManager->GetTriangleGroup(c.strGroup);
        ASSERT_TRUE(!!pGroup) << Narrow(c.strGroup);
        const zkdata::DataTriangleSmPtr pPaid = pGroup->GetTriangle(L"PL(C)");
        ASSERT_TRUE(!!pPaid);
        EXPECT_EQ(c.dPaid2012At2013, pPaid->GetData().Cell(18, 1).GetValue());
        const std::vector<zkfoundation::TGVariable> vecVars =
            pManager->Variables(pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID);
        ASSERT_GE(vecVars.size(), 3u);
        EXPECT_EQ(L"Company Number", vecVars[0].GetName());
        EXPECT_EQ(c.strHeader, vecVars[2].GetName());
        EXPECT_EQ(c.strState, vecVars[2].GetText());
        ExpectBatchLeftCleanly(*pManager, *pImporter, result.strMessage, c.szName);
    }
}

// BOM: spreadsheet programs put a UTF-8 byte-order mark before the first
// line. Read as text it would become part of the first header name of the
// directory ("\xEF\xBB\xBF" "Company Number", so the variable would not be
// "Company Number") or of a data file's header. The reader drops it.
TEST_F(PluginBadInputTest, ByteOrderMarkIsNoPartOfTheFirstLine) {
    const std::string kBOM = "\xEF\xBB\xBF";
    struct Case {
        const char* szName;
        std::string strDirectory;
        std::string strData;
    };
    // case, directory, data file
    const Case aCases[] = {
        {"BOM on the directory", kBOM + kDirectory + "200,\"Beta Mutual\",\"CA\"\n",
         kDataHeader + BlockRows("100") + BlockRows("200")},
        {"BOM on the data file", kDirectory + "200,\"Beta Mutual\",\"CA\"\n",
         kBOM + kDataHeader + BlockRows("100") + BlockRows("200")},
        {"BOM on both", kBOM + kDirectory + "200,\"Beta Mutual\",\"CA\"\n",
         kBOM + kDataHeader + BlockRows("100") + BlockRows("200")},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        WriteFile(m_data.file("General Info.csv"), c.strDirectory);
        WriteFile(m_data.file(kDataName), c.strData);
        std::string strCheck;
        EXPECT_EQ(4u, pImporter->checkBatchFiles({m_data.file(kDataName)}, strCheck).size());
        EXPECT_EQ("", strCheck);
        const BatchResult result = RunBatch(*pImporter, {m_data.file(kDataName)});
        EXPECT_TRUE(result.bResult);
        EXPECT_EQ(CreatedSummary(4), Narrow(result.strMessage)); // every company found
        const std::vector<zkfoundation::TGVariable> vecVars = pManager->Variables(1);
        ASSERT_FALSE(vecVars.empty());
        EXPECT_EQ(L"Company Number", vecVars[0].GetName()); // exactly, without the mark
        EXPECT_EQ(L"100", vecVars[0].GetText());
        ExpectBatchLeftCleanly(*pManager, *pImporter, result.strMessage, c.szName);
    }
}

// Numbers as people and programs write them. The value is read with the
// classic stream rules: blanks skipped, sign, digits, full stop, exponent,
// and it ends at the first character that cannot continue it; no thousands
// separators, no "nan" or "inf". Each case fills its own cell of the
// "Ultimate Held" triangle (code 37, cumulative as read) of the 20x10 group,
// whose other cells stay 0; the expected values are read off the texts by
// those rules.
TEST_F(PluginBadInputTest, NumberTextsAreReadWholeOrNotAtAll) {
    struct Case {
        const char* szAccident;
        const char* szEvaluation;
        const char* szValue;
        bool bPresent;
        double dValue;
    };
    // accident year, evaluation year, value text -> present, value
    const Case aCases[] = {
        {"2004", "2004", "1,000", false, 0.0},       // the comma splits: a seventh field, a long row
        {"2004", "2005", "\"1,000\"", false, 0.0},   // quoted: the field is 1,000, no number
        {"2004", "2006", "1e3", true, 1000.0},
        {"2004", "2007", "2.5E-1", true, 0.25},
        {"2004", "2008", "+7", true, 7.0},
        {"2004", "2009", "-7", true, -7.0},
        {"2004", "2010", "  8", true, 8.0},
        {"2004", "2011", " ", false, 0.0},           // blanks only
        {"2004", "2012", "NaN", false, 0.0},
        {"2004", "2013", "inf", false, 0.0},
        {"2005", "2005", "-Infinity", false, 0.0},
        {"2005", "2006", "1e999", false, 0.0},       // overflows
        {"2005", "2007", "12abc", false, 0.0},       // a number followed by more is none
        {"2005", "2008", "1.5.3", false, 0.0},
        {"2005", "2009", ".5", true, 0.5},
        {"2005", "2010", "5.", true, 5.0},
        {"2005", "2011", "1e", false, 0.0},          // an exponent without digits
        {"2005", "2012", "3x10", false, 0.0},        // no hexadecimal
        {"2005", "2013", "1 000", false, 0.0},
        {"2006", "2008", "\"17\"", true, 17.0},       // quoted: the field is 17
        {"2006", "2009", "18 ", true, 18.0},         // blanks after the number
        {"2006", "2006", "", false, 0.0},            // empty
        {"2006", "2007", "\xa0" "5", false, 0.0},    // a no-break space is no blank
        // Years: blanks and a sign are read past; a fraction or letters after the digits make no number.
        {" 2007", "2007", "21", true, 21.0},
        {"+2007", "2008", "22", true, 22.0},
        {"2007.9", "2009", "23", false, 0.0},
        {"2007", "2010x", "24", false, 0.0},
        {"x2007", "2011", "25", false, 0.0},
        {"20 07", "2012", "26", false, 0.0},
        // Out of range: before 1994, after 2013, development below 0 or above 9.
        {"1993", "1993", "31", false, 0.0},
        {"2014", "2014", "32", false, 0.0},
        {"2008", "2007", "33", false, 0.0},
        {"1994", "2004", "34", false, 0.0},
        {"2008", "2014", "35", false, 0.0},
        // The accident year that stands is the integer read.
        {"2009", "2009", "41", true, 41.0},
        {"2009", "2009", "42", true, 42.0},          // the same cell again: the later row stands
    };
    std::string strRows = BlockRows("100");
    for (const Case& c : aCases)
        strRows += std::string("100,4,") + c.szAccident + "," + c.szEvaluation + ",37," + c.szValue + "\n";
    WriteFile(m_data.file("General Info.csv"), kDirectory);
    WriteFile(m_data.file(kDataName), kDataHeader + strRows);
    const BatchResult result = RunBatch(*m_pImporter, {m_data.file(kDataName)});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    const zkdata::DoubleTriangle ultimate = TriangleOf(kAlpha20, L"Ultimate Held");

    // Every cell that a case fills, and 0 elsewhere.
    std::map<std::pair<int, int>, double> mapExpected;
    for (const Case& c : aCases) {
        if (!c.bPresent)
            continue;
        const int nAccident = std::atoi(c.szAccident + (c.szAccident[0] == '+' ? 1 : 0));
        const int nEvaluation = std::atoi(c.szEvaluation);
        mapExpected[{nAccident - 1994, nEvaluation - nAccident}] = c.dValue;
    }
    for (int i = 0; i < ultimate.GetOriginCount(); ++i) {
        for (int j = 0; j < static_cast<int>(ultimate.Row(i).size()); ++j) {
            const auto it = mapExpected.find({i, j});
            EXPECT_EQ(it == mapExpected.end() ? 0.0 : it->second, ultimate.Cell(i, j).GetValue())
                << "cell " << i << "," << j;
        }
    }
    ExpectBatchLeftCleanly(*m_pManager, *m_pImporter, result.strMessage, "numbers");
}

// Codes that name no type, and type-code texts that name the same type
// differently: each new text starts a run of its own.
TEST_F(PluginBadInputTest, TypeCodesOutsideTheCatalogueAreIgnored) {
    const std::string strRows = BlockRows("100") +
                                "100,4,2011,2011,99999,5\n"     // no such type
                                "100,4,2011,2011,-37,5\n"       // "-37" reads as 2^32 - 37
                                "100,4,2011,2011,abc,5\n"       // no number
                                "100,4,2011,2011,,5\n"          // empty
                                "100,4,2011,2011,3,5\n"         // premiums with an evaluation year
                                "100,4,2011,,37,5\n";           // a triangle code without one
    WriteFile(m_data.file("General Info.csv"), kDirectory);
    WriteFile(m_data.file(kDataName), kDataHeader + strRows);
    const BatchResult result = RunBatch(*m_pImporter, {m_data.file(kDataName)});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ(CreatedSummary(2), Narrow(result.strMessage));
    // Paid losses as in BlockRows: 100 and 300 for 2012, 200 for 2013.
    EXPECT_EQ(600.0, TotalOf(TriangleOf(kAlpha20, L"PL(C)")));
    // Neither the premiums of 2011 nor an ultimate triangle came from the odd rows.
    const zkdata::ZkTriangleGroupSmPtr pGroup = m_pManager->GetTriangleGroup(Wide(kAlpha20));
    ASSERT_TRUE(!!pGroup);
    EXPECT_FALSE(!!pGroup->GetTriangle(L"Ultimate Held"));
    ASSERT_TRUE(!!pGroup->GetPremiums(L"EP"));
    EXPECT_EQ(0.0, pGroup->GetPremiums(L"EP")->GetValues(0).at(17));
    EXPECT_EQ(1000.0, pGroup->GetPremiums(L"EP")->GetValues(0).at(18));
}

// Repeated rows and blocks, and blocks that do not follow the directory.
TEST_F(PluginBadInputTest, DuplicatesAndOrder) {
    const std::string strBetaLine = "200,\"Beta Mutual\",\"CA\"\n";
    const std::string strAlphaAgain = BlockRows("100");
    struct Case {
        const char* szName;
        std::string strDirectory;
        std::string strData;
        bool bResult;
        std::string strMessage;
        std::vector<std::string> vecGroups;
    };
    // case, directory lines, data rows -> result, message, groups
    const std::vector<Case> vecCases = {
        // The same rows twice in a row belong to one block; the later value of a cell stands.
        {"duplicate rows", kAlphaLine, BlockRows("100") + BlockRows("100"), true, CreatedSummary(2),
         {kAlpha20, kAlpha10}},
        // The same block again after a block of an unknown line: the company is still the
        // one last found, so its groups are built a second time and refused.
        {"duplicate block", kAlphaLine, BlockRows("100") + BlockRows("100", 99) + strAlphaAgain, false,
         std::string(kAlpha20) + " already exists and cannot be imported", {kAlpha20, kAlpha10}},
        // The directory lists 100 before 200; the block of 100 after 200 lies behind the
        // search: it is missing once.
        {"blocks out of directory order", std::string(kAlphaLine) + strBetaLine, BlockRows("200") + BlockRows("100"),
         true, CreatedSummary(2) + kMissingText, {"Beta Mutual_200_WC_20x10", "Beta Mutual_200_WC_10x10"}},
        // Two directory lines of one company: the first is the one found.
        {"duplicate directory lines", std::string(kAlphaLine) + "100,\"Second Alpha\",\"CA\"\n", BlockRows("100"),
         true, CreatedSummary(2), {kAlpha20, kAlpha10}},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        WriteFile(m_data.file("General Info.csv"), kDirectoryHeader + c.strDirectory);
        WriteFile(m_data.file(kDataName), kDataHeader + c.strData);
        const BatchResult result = RunBatch(*pImporter, {m_data.file(kDataName)});
        EXPECT_EQ(c.bResult, result.bResult);
        EXPECT_EQ(c.strMessage, Narrow(result.strMessage));
        EXPECT_EQ(c.vecGroups, GroupNames(*pManager));
        for (const standin::GroupSmPtr& pGroup : pManager->Groups())
            EXPECT_TRUE(pGroup->IsSaved()) << Narrow(pGroup->GetName());
        ExpectBatchLeftCleanly(*pManager, *pImporter, result.strMessage, c.szName);
    }
}

// What the importer does not catch: a malformed escape in the directory and
// the naming assertion. Both pass to the host with their own texts.
TEST_F(PluginBadInputTest, ErrorsThatPassToTheHost) {
    const std::string str40(40, '7');
    std::string strNoCtrlZ = ByteCycles(4);
    strNoCtrlZ.erase(std::remove(strNoCtrlZ.begin(), strNoCtrlZ.end(), '\x1A'), strNoCtrlZ.end());
#ifdef _WIN32
    // Text mode on Windows ends a file at its first Ctrl-Z (byte 26): the
    // second line ends before the backslash, and nothing raises.
    const std::string strBinaryError;
#else
    const std::string strBinaryError = "unknown escape sequence";
#endif
    struct Case {
        const char* szName;
        std::string strDirectory;
        std::string strData;
        std::string strCheckError; // empty: the check does not raise
        std::string strBatchError;
    };
    // case, directory, data file | what the check raises, what the batch raises
    const Case aCases[] = {
        // Bytes 0 to 255: the second line holds a backslash before ']'.
        {"binary directory", ByteCycles(4), kData, strBinaryError, strBinaryError},
        {"binary directory without Ctrl-Z", strNoCtrlZ, kData, "unknown escape sequence", "unknown escape sequence"},
        // The check reads two columns (and looks at the third); the batch reads them all.
        {"Windows path in the directory", std::string(kDirectoryHeader) + "100,\"Alpha\",\"NY\",\"C:\\temp\"\n",
         kData, "", "unknown escape sequence"},
        {"backslash at the end of a directory line", std::string(kDirectoryHeader) + "100,\"Alpha\",NY,x\\\n", kData,
         "", "cannot end with escape"},
        // The names of a company number of 40 digits leave no room for the
        // company; the check matches the number as the batch does.
        {"company number of 40 characters", std::string(kDirectoryHeader) + str40 + ",\"Alpha\",\"NY\"\n",
         kDataHeader + BlockRows(str40), "nCompNameMaxSize > 0", "nCompNameMaxSize > 0"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        WriteFile(m_data.file("General Info.csv"), c.strDirectory);
        WriteFile(m_data.file(kDataName), c.strData);
        std::string strCheckError;
        try {
            std::string strMessage;
            pImporter->checkBatchFiles({m_data.file(kDataName)}, strMessage);
        } catch (const std::exception& e) {
            strCheckError = e.what();
        }
        EXPECT_EQ(c.strCheckError, strCheckError);
        std::string strBatchError;
        try {
            RunBatch(*pImporter, {m_data.file(kDataName)});
        } catch (const std::exception& e) {
            strBatchError = e.what();
        }
        EXPECT_EQ(c.strBatchError, strBatchError);
        // Nothing was saved: the error came before any group was built.
        EXPECT_TRUE(pManager->Groups().empty());
        // The importer stays usable: the next batch on good files runs to its end.
        WriteFile(m_data.file("General Info.csv"), kDirectory);
        WriteFile(m_data.file(kDataName), kData);
        const BatchResult next = RunBatch(*pImporter, {m_data.file(kDataName)});
        EXPECT_TRUE(next.bResult) << Narrow(next.strMessage);
        EXPECT_EQ(CreatedSummary(2), Narrow(next.strMessage));
        ExpectBatchLeftCleanly(*pManager, *pImporter, next.strMessage, c.szName);
    }
}

// 20,000 blocks in one file: the directory holds every 1000th company, so 20
// blocks are built and 19,980 are missing, each searched to the end of the
// directory and rewound. The reading keeps one block in memory at a time.
TEST_F(PluginBadInputTest, TwentyThousandBlocksInOneFile) {
    std::string strDirectory = kDirectoryHeader;
    std::string strData = kDataHeader;
    for (int n = 1; n <= 20000; ++n) {
        const std::string strCompany = std::to_string(100000 + n);
        if (n % 1000 == 0) {
            strDirectory += strCompany + ",\"Company " + std::to_string(n) + "\",\"NY\"\n";
            strData += BlockRows(strCompany);
        } else {
            strData += strCompany + ",4,2013,2013,38,1\n";
        }
    }
    WriteFile(m_data.file("General Info.csv"), strDirectory);
    WriteFile(m_data.file(kDataName), strData);
    std::string strCheck;
    EXPECT_EQ(40u, m_pImporter->checkBatchFiles({m_data.file(kDataName)}, strCheck).size());
    const BatchResult result = RunBatch(*m_pImporter, {m_data.file(kDataName)});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    // The counts carry the user's thousands separator and grouping, as the
    // importer's streams write them (their own tests show those).
    ambest::NumberStreams streams;
    streams.m_wossGrouped << 19980;
    const std::string strCount = Narrow(streams.m_wossGrouped.str());
    EXPECT_EQ(CreatedSummary(40) + "\n" + strCount +
                  " triangle groups were not imported because their entry was missing in the General Info.csv.",
              Narrow(result.strMessage));
    EXPECT_EQ(40u, m_pManager->Groups().size());
    EXPECT_EQ("Co 20000_120000_WC_10x10", GroupNames(*m_pManager).back());
    const std::string strLog = LogText(*m_pImporter);
    std::size_t nMissingLines = 0;
    for (std::size_t nAt = 0; (nAt = strLog.find(" missing in General Info.csv\n", nAt)) != std::string::npos; ++nAt)
        ++nMissingLines;
    EXPECT_EQ(19980u, nMissingLines);
    ExpectBatchLeftCleanly(*m_pManager, *m_pImporter, result.strMessage, "20,000 blocks");
}

} // namespace
} // namespace badinput
