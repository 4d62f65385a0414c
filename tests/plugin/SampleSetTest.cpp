// The bundled sample set (samples/small), imported end to end through the
// plug-in, with a few figures checked against values worked out from the CSV,
// and every figure of every group against a digest recorded on Linux.
#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

namespace plugintest {
namespace {

// Worked out from the sample files with a short script over the rows of
// company 86 and of 99200 in line 4 (WC), accident years 2004 to 2013 (the
// start row of a 20x10 group; the samples carry no earlier year):
//   total earned premium  = sum of the type-3 values
//   ultimate              = sum of the type-37 values at evaluation year 2013
//   reserves held         = sum over the years of (type 37 - type 38) at 2013
//   latest-year payments  = sum over 2004..2012 of (type 38 at 2013 - at 2012)
//
//            premium   ultimate  LR      reserves  payments  SR
//   86       2238741   1727374   77.158  161490    29895     5.4019
//   99200    2644064   2014078   76.174  236127    49662     4.7547
// Relative: 77.158 / 76.174 = 1.0129, 5.4019 / 4.7547 = 1.1361.
// Of the 26 blocks, four (23663 L7, 655 L3, 10019 L7, 99200 L7) have no
// positive paid amount: 8 groups skipped, 44 created.
TEST(SampleSet, ImportsEndToEndWithTheRatiosWorkedOutByHand) {
    FaultPlanReset faults;
    TempFolder logs;
    ScopedEnv tmpdir(portable::kTempFolderVariable, logs.path().string().c_str());
    standin::ManagerSmPtr pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);

    const std::string strDir = std::string(TG_SAMPLES_DIR) + "/small";
    const BatchResult result = RunBatch(*pImporter, {strDir + "/CAS Schedule1 20131231.csv",
                                                     strDir + "/CAS Schedule2 20131231.csv",
                                                     strDir + "/General Info.csv"});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);
    EXPECT_EQ("\n44 triangle groups were created."
              "\n8 triangle groups were skipped because the paid losses triangle is either missing or does not "
              "contain any positive values.",
              Narrow(result.strMessage));
    // A skipped group stays in the document as far as it was built, unsaved.
    std::size_t nSaved = 0;
    for (const standin::GroupSmPtr& pGroup : pManager->Groups())
        nSaved += pGroup->IsSaved() ? 1 : 0;
    EXPECT_EQ(52u, pManager->Groups().size());
    EXPECT_EQ(44u, nSaved);

    const auto VarsOfGroup = [&](const wchar_t* szName) {
        const zkdata::ZkTriangleGroupSmPtr pGroup = pManager->GetTriangleGroup(szName);
        EXPECT_TRUE(!!pGroup) << Narrow(szName);
        return !!pGroup ? VariablesOf(*pManager, pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID)
                      : std::map<std::string, std::string>();
    };
    const auto mapCompany = VarsOfGroup(L"Allstate Ins Co Grp_86_WC_20x10");
    EXPECT_EQ("75<LR<=80\\77.16", mapCompany.at("Loss Ratio"));
    EXPECT_EQ("TEP>1000000\\2238741", mapCompany.at("Total Earned Premium"));
    EXPECT_EQ("100000<RH<=200000\\161490", mapCompany.at("Reserves Held"));
    EXPECT_EQ("5<SR<=6\\5.40", mapCompany.at("Survival Ratio"));
    EXPECT_EQ("1<RelLR<=2\\1.01", mapCompany.at("Relative Loss Ratio"));
    EXPECT_EQ("1<RelSR<=2\\1.14", mapCompany.at("Relative Survival Ratio"));
    EXPECT_EQ("Allstate Ins Co Grp", mapCompany.at("Company Name"));

    const auto mapIndustry = VarsOfGroup(L"Total_99200_WC_20x10");
    EXPECT_EQ("75<LR<=80\\76.17", mapIndustry.at("Loss Ratio"));
    EXPECT_EQ("4<SR<=5\\4.75", mapIndustry.at("Survival Ratio"));
    EXPECT_EQ("0<RelLR<=1\\1.00", mapIndustry.at("Relative Loss Ratio"));

    // The 10x10 group of the same block holds the same years, so the same ratios.
    EXPECT_EQ("75<LR<=80\\77.16", VarsOfGroup(L"Allstate Ins Co Grp_86_WC_10x10").at("Loss Ratio"));
    EXPECT_EQ(Wide(logs.file("CAS Schedule1 20131231 imported on " + TodayDigits() + ".txt")), pImporter->getLogFile());
}

// -- every figure, as on Linux ----------------------------------------------------

//! The bits of \p d in hex: the same text for the same value on every system.
std::string Bits(double d) {
    std::uint64_t n = 0;
    std::memcpy(&n, &d, sizeof n);
    std::ostringstream oss;
    oss << std::hex << std::setw(16) << std::setfill('0') << n;
    return oss.str();
}

void AppendValues(std::string& strText, const std::vector<double>& vecValues) {
    for (const double d : vecValues)
        strText += " " + Bits(d);
    strText += "\n";
}

void AppendTriangle(std::string& strText, zkdata::DataTriangleSmPtr pTriangle) {
    if (!pTriangle) {
        strText += "  -\n";
        return;
    }
    strText += "  " + Narrow(pTriangle->GetDataObject()->GetName()) + " type " +
               std::to_string(pTriangle->GetTriangleType()) + (pTriangle->IsIncremental() ? " inc" : " cum") +
               (pTriangle->GetOption() ? " option" : "") + " x" + Bits(pTriangle->GetMultiplier()) + "\n";
    const zkdata::DoubleTriangle& data = pTriangle->GetData();
    for (int nOrigin = 0; nOrigin < data.GetOriginCount(); ++nOrigin) {
        strText += "   " + std::to_string(data.Row(nOrigin).lowerBound()) + ":";
        for (const zksysbase::DoubleCell& cell : data.Row(nOrigin))
            strText += " " + Bits(cell.GetValue()) + (cell.GetFlag() ? "+" : "-");
        strText += "\n";
    }
}

//! Every figure and text of \p group: triangles, premiums, exposures,
//! modelling sets (with the triangles they hold) and variables.
std::string GroupText(const standin::Manager& manager, const standin::Group& group) {
    std::string strText = Narrow(group.GetName()) + " currency " + std::to_string(group.GetCurrencyID()) + "\n";
    for (const zkdata::DataTriangleSmPtr& pTriangle : group.Triangles())
        AppendTriangle(strText, pTriangle);
    for (const zkdata::PremiumsObjectSmPtr& pPremiums : group.PremiumsList()) {
        strText += " premiums " + Narrow(pPremiums->GetDataObject()->GetName()) + " x" +
                   Bits(pPremiums->GetMultiplier());
        AppendValues(strText, pPremiums->GetValues(0));
    }
    for (const zkdata::ExposureObjectSmPtr& pExposure : group.Exposures()) {
        strText += " exposure " + Narrow(pExposure->GetDataObject()->GetName());
        AppendValues(strText, pExposure->GetValues(0));
    }
    for (const zkdata::ModellingSetSmPtr& pSet : group.ModellingSets()) {
        strText += " set " + Narrow(pSet->GetDataObject()->GetName()) + " exposure " +
                   (!!pSet->GetExposure() ? Narrow(pSet->GetExposure()->GetDataObject()->GetName()) : "-") +
                   " premiums " + (!!pSet->GetPremiums() ? Narrow(pSet->GetPremiums()->GetDataObject()->GetName()) : "-") +
                   "\n";
        AppendTriangle(strText, pSet->GetTriangle());
        AppendTriangle(strText, pSet->GetLinkedTriangle());
    }
    for (const zkfoundation::TGVariable& var : manager.Variables(group.GetID()))
        strText += " var " + Narrow(var.GetName()) + "=" + Narrow(var.GetText()) + "\n";
    return strText;
}

//! 64-bit FNV-1a of \p str, in hex.
std::string Digest(const std::string& str) {
    std::uint64_t n = 14695981039346656037ull;
    for (const char c : str) {
        n ^= static_cast<unsigned char>(c);
        n *= 1099511628211ull;
    }
    std::ostringstream oss;
    oss << std::hex << std::setw(16) << std::setfill('0') << n;
    return oss.str();
}

//! The groups of \p vecFiles imported into a new document: one line per
//! group, the digest of its figures and texts, its first accident year and its name.
std::string ImportedGroups(const std::vector<std::string>& vecFiles, int nHostYear = 0,
                           std::wstring* pMessage = nullptr) {
    FaultPlanReset faults;
    TempFolder logs;
    ScopedEnv tmpdir(portable::kTempFolderVariable, logs.path().string().c_str());
    standin::ManagerSmPtr pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    pManager->SetStatementYear(nHostYear);
    std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
    const BatchResult result = RunBatch(*pImporter, vecFiles);
    EXPECT_TRUE(result.bResult) << Narrow(result.strMessage);
    if (pMessage != nullptr)
        *pMessage = result.strMessage;
    std::string strGroups;
    for (const standin::GroupSmPtr& pGroup : pManager->Groups())
        strGroups += Digest(GroupText(*pManager, *pGroup)) + " " +
                     std::to_string(pGroup->GetDimensions()->GetFirstYear()) + " " + Narrow(pGroup->GetName()) + "\n";
    return strGroups;
}

//! \p strCsv with every row changed by \p change (the header stays), the
//! fields split at every comma.
template <class Change>
std::string ChangedRows(const std::string& strCsv, Change&& change) {
    std::istringstream iss(strCsv);
    std::string strLine;
    std::getline(iss, strLine);
    std::string strOut = strLine + "\n";
    while (std::getline(iss, strLine)) {
        std::vector<std::string> vecFields(1);
        for (const char c : strLine) {
            if (c == ',')
                vecFields.emplace_back();
            else
                vecFields.back() += c;
        }
        change(vecFields);
        for (std::size_t n = 0; n < vecFields.size(); ++n)
            strOut += (n == 0 ? "" : ",") + vecFields[n];
        strOut += "\n";
    }
    return strOut;
}

const char* const kSampleFiles[] = {"CAS Schedule1 20131231.csv", "CAS Schedule2 20131231.csv"};

// The statement year comes from the files' date: the sample with every year
// moved by k, and its files named with the date moved by k, gives the same
// groups with the same figures, variables and ratios, their accident years
// moved by k.
TEST(SampleSet, EveryYearShiftedGivesTheSameGroupsShifted) {
    const std::string strDir = std::string(TG_SAMPLES_DIR) + "/small";
    std::vector<std::string> vecFiles;
    for (const char* szFile : kSampleFiles)
        vecFiles.push_back(strDir + "/" + szFile);
    const std::string strBase = ImportedGroups(vecFiles);
    ASSERT_EQ(52, std::count(strBase.begin(), strBase.end(), '\n'));
    for (int k = -10; k <= 13; ++k) {
        SCOPED_TRACE("k = " + std::to_string(k));
        TempFolder shifted;
        TempFolder named2013; // the shifted rows under the sample's names
        std::vector<std::string> vecShifted;
        std::vector<std::string> vecNamed2013;
        const std::string strDate = std::to_string(2013 + k) + "1231";
        for (const TempFolder* pFolder : {&shifted, &named2013})
            WriteFile(pFolder->file("General Info.csv"), ReadFile(strDir + "/General Info.csv"));
        for (const char* szFile : kSampleFiles) {
            const std::string strName = std::string(szFile).replace(std::string(szFile).find("20131231"), 8, strDate);
            const auto shift = [k](std::vector<std::string>& vecFields) {
                for (std::size_t n = 2; n <= 3 && n < vecFields.size(); ++n)
                    if (!vecFields[n].empty())
                        vecFields[n] = std::to_string(std::stoi(vecFields[n]) + k);
            };
            const std::string strRows = ChangedRows(ReadFile(strDir + "/" + szFile), shift);
            vecShifted.push_back(shifted.write(strName, strRows));
            vecNamed2013.push_back(named2013.write(szFile, strRows));
        }
        // The base's lines with the first years moved by k.
        std::istringstream iss(strBase);
        std::string strExpected;
        std::string strDigest;
        int nFirstYear = 0;
        std::string strName;
        while (iss >> strDigest >> nFirstYear && std::getline(iss, strName))
            strExpected += strDigest + " " + std::to_string(nFirstYear + k) + strName + "\n";
        EXPECT_EQ(strExpected, ImportedGroups(vecShifted));
        // The host's statement year stands for the names' date.
        if (k == -10 || k == 10) {
            EXPECT_EQ(strExpected, ImportedGroups(vecNamed2013, 2013 + k));
        }
    }
}

// Every field in double quotes, as spreadsheet programs write a file: the
// same groups and figures as the plain file.
TEST(SampleSet, EveryFieldQuotedReadsAsThePlainFile) {
    const std::string strDir = std::string(TG_SAMPLES_DIR) + "/small";
    TempFolder quoted;
    WriteFile(quoted.file("General Info.csv"), ReadFile(strDir + "/General Info.csv"));
    std::vector<std::string> vecFiles;
    std::vector<std::string> vecQuoted;
    for (const char* szFile : kSampleFiles) {
        vecFiles.push_back(strDir + "/" + szFile);
        const auto quote = [](std::vector<std::string>& vecFields) {
            for (std::string& strField : vecFields)
                strField = "\"" + strField + "\"";
        };
        vecQuoted.push_back(quoted.write(szFile, ChangedRows(ReadFile(vecFiles.back()), quote)));
    }
    EXPECT_EQ(ImportedGroups(vecFiles), ImportedGroups(vecQuoted));
}

// tests/fixtures/sample-digest.txt holds one line per group of the sample
// import on Linux (64-bit): the digest of the group's text (GroupText) and the
// group's name. The Windows build (32-bit, its own C and C++ libraries) must
// give the same lines. When an intended change alters figures, replace the
// file with the lines this test prints.
TEST(SampleSet, EveryFigureOfEveryGroupAsOnLinux) {
    FaultPlanReset faults;
    TempFolder logs;
    ScopedEnv tmpdir(portable::kTempFolderVariable, logs.path().string().c_str());
    standin::ManagerSmPtr pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
    const std::string strDir = std::string(TG_SAMPLES_DIR) + "/small";
    const BatchResult result = RunBatch(*pImporter, {strDir + "/CAS Schedule1 20131231.csv",
                                                     strDir + "/CAS Schedule2 20131231.csv",
                                                     strDir + "/General Info.csv"});
    ASSERT_TRUE(result.bResult) << Narrow(result.strMessage);

    std::string strActual;
    for (const standin::GroupSmPtr& pGroup : pManager->Groups())
        strActual += Digest(GroupText(*pManager, *pGroup)) + " " + Narrow(pGroup->GetName()) + "\n";
    EXPECT_EQ(ReadFile(std::string(TG_FIXTURES_DIR) + "/sample-digest.txt"), strActual);
}

} // namespace
} // namespace plugintest
