// Helpers shared by the importer, post-processing and plug-in tests: a probe
// that opens the importer's protected state (the batch's counters, the log), a scripted progress object,
// temporary folders and environment settings, file helpers.
#pragma once

#include "host/DualAborter.h"
#include "host/ZkStringUtil.h"
#include "importer/AMBestImporter.h"
#include "standin_host/FaultPlan.h"
#include "standin_host/RefCounted.h"
#include "standin_host/StandIn.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace importertest {

//! Opens the importer's protected operations and state to the tests.
class ImporterProbe : public ambest::AMBestImporter {
public:
    explicit ImporterProbe(zkdata::ZkTriangleGroupMgrSmPtr pManager) : AMBestImporter(pManager) {}

    using AMBestImporter::m_builder;
    using AMBestImporter::m_catalogue;
    using AMBestImporter::m_counters;
    using AMBestImporter::m_industry;
    using AMBestImporter::m_lines;
    using AMBestImporter::m_log;
    using AMBestImporter::m_pDimensionSet10x10;
    using AMBestImporter::m_pDimensionSet20x10;
    using AMBestImporter::m_strErrorMessage;
    using AMBestImporter::m_vecTriangles;
    using zkdata::TGImporter::m_vecBatchFiles;
};

//! A progress object that records every call as text and aborts when told:
//! at the report whose text is \p strAbortText, or at report number \p nAbortAt
//! (1 = the first), whichever comes first.
class TestAborter : public zksysbase::DualAborter {
public:
    void ReportProgress1(int nPercent) override { m_vecCalls.push_back("P1(" + std::to_string(nPercent) + ")"); }
    void ReportProgress2(int nPercent) override { m_vecCalls.push_back("P2(" + std::to_string(nPercent) + ")"); }
    void ChangeText1(const std::wstring& strText) override { text("T1", strText); }
    void ChangeText2(const std::wstring& strText) override { text("T2", strText); }
    void CheckForUserAbort() override {
        ++m_nReports;
        if ((m_nAbortAt > 0 && m_nReports == m_nAbortAt) || (!m_strAbortText.empty() && m_strLastText == m_strAbortText))
            m_bAborted = true;
    }
    bool IsAborted() const override { return m_bAborted; }

    //! Texts of the reports in order, each as "T1(text)" or "T2(text)".
    std::vector<std::string> Texts() const {
        std::vector<std::string> vecTexts;
        for (const std::string& strCall : m_vecCalls)
            if (strCall.compare(0, 2, "T1") == 0 || strCall.compare(0, 2, "T2") == 0)
                vecTexts.push_back(strCall);
        return vecTexts;
    }

    std::vector<std::string> m_vecCalls;
    std::wstring m_strAbortText;
    int m_nAbortAt = 0;

private:
    void text(const char* szLine, const std::wstring& strText) {
        m_strLastText = strText;
        m_vecCalls.push_back(std::string(szLine) + "(" + zksysbase::ZkStringUtil::ConvertWStringToString(strText) + ")");
    }

    std::wstring m_strLastText;
    int m_nReports = 0;
    bool m_bAborted = false;
};

typedef zksysbase::SmartRefCountedPtr<TestAborter> TestAborterSmPtr;

inline TestAborterSmPtr MakeAborter() {
    return standin::MakeObject<TestAborter>();
}

using testsupport::Narrow;
using testsupport::ReadFile;
using testsupport::ReadTextFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::Wide;
using testsupport::WriteFile;

//! Today as eight digits (the log's file name) and as yyyy-mm-dd (its header).
inline std::string TodayDigits() {
    return boost::gregorian::to_iso_string(boost::gregorian::day_clock::local_day());
}
inline std::string TodayIso() {
    return boost::gregorian::to_iso_extended_string(boost::gregorian::day_clock::local_day());
}

//! The login name of the effective user, as the log header gives it.
inline std::string UserName() {
    const std::string strName = portable::LoginName();
    return strName.size() > 30 ? std::string() : strName;
}

//! The variable texts of group \p nID as name -> text (values joined by backslashes).
inline std::map<std::string, std::string> VariablesOf(const standin::Manager& manager, unsigned nID) {
    std::map<std::string, std::string> mapVars;
    for (const zkfoundation::TGVariable& var : manager.Variables(nID))
        mapVars[Narrow(var.GetName())] = Narrow(var.GetText());
    return mapVars;
}

//! The "Relative Loss Ratio" text that the pass over every group of a line
//! gives a group of an earlier batch, whose "Loss Ratio" the importer's
//! variable writer stored for \p dLossRatio (so in the user's number format),
//! when the industry's loss ratio of the line is \p dIndustry; "(none)" when
//! it gives none.
inline std::string RelativeLossRatioOfAnEarlierGroup(double dLossRatio, double dIndustry) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(
        zkfoundation::DimensionFactory::CreateDimensionSet(0, 9, 9, 9, 3, 2004, 0), 0, 0);
    pGroup->GetDataObject()->SetName(L"Earlier");
    EXPECT_TRUE(pManager->AddTriangleGroup(pGroup));
    const zkfoundation::TrGrMemberID id = pGroup->GetDataObject()->GetIdentity()->GetID();
    ambest::VariableWriter writer(*pManager);
    std::vector<zkfoundation::TGVariable> vecVars;
    EXPECT_TRUE(writer.AddTGVar(L"Line of Business", "D-Workers Compensation", vecVars, false));
    EXPECT_TRUE(writer.AddTGVar(L"Loss Ratio", writer.makeBandedValue(ambest::BandKind::LossRatio, dLossRatio, 2),
                                vecVars, false));
    EXPECT_TRUE(pManager->SetTGVars(id, vecVars, 0, 0));

    ambest::LinesOfBusiness lines;
    lines.loadLOBTables();
    ambest::RelativeRatios ratios(*pManager, lines);
    ambest::IndustryRatios industry;
    industry.m_mapIndustryLossRatio = {{4, dIndustry}}; // line 4: D-Workers Compensation
    ambest::BatchProgress progress(*pManager, zksysbase::DualAborterSmPtr());
    std::wstring strError;
    EXPECT_TRUE(ratios.calcRelativeRatiosByLine({}, industry, progress, strError))
        << zksysbase::ZkStringUtil::ConvertWStringToString(strError);
    const std::map<std::string, std::string> mapVars = VariablesOf(*pManager, id.nGroupID);
    const auto it = mapVars.find("Relative Loss Ratio");
    return it == mapVars.end() ? std::string("(none)") : it->second;
}

//! The names of the manager's groups in id order.
inline std::vector<std::string> GroupNames(const standin::Manager& manager) {
    std::vector<std::string> vecNames;
    for (const standin::GroupSmPtr& pGroup : manager.Groups())
        vecNames.push_back(Narrow(pGroup->GetName()));
    return vecNames;
}

//! The entries of the manager's call log that start with one of \p vecPrefixes.
inline std::vector<std::string> CallsOf(const standin::Manager& manager, const std::vector<std::string>& vecPrefixes) {
    std::vector<std::string> vecCalls;
    for (const std::string& strCall : manager.CallLog())
        for (const std::string& strPrefix : vecPrefixes)
            if (strCall.compare(0, strPrefix.size(), strPrefix) == 0) {
                vecCalls.push_back(strCall);
                break;
            }
    return vecCalls;
}

using portable::ChildResult;

//! Runs the disabled test \p strTest ("Suite.DISABLED_Name") of this binary
//! in a child process whose environment is this one with LC_ALL, LANG and
//! LC_NUMERIC removed and \p vecEnv added. The user's locale is made once per
//! process, so every locale needs a process of its own.
inline ChildResult RunChildTest(const std::string& strTest,
                                const std::vector<std::pair<std::string, std::string>>& vecEnv) {
    ChildResult result = portable::RunSelf({"--gtest_filter=" + strTest, "--gtest_also_run_disabled_tests"},
                                           {"LC_ALL", "LANG", "LC_NUMERIC"}, vecEnv);
    // A filter that matches nothing also exits 0: make sure the test ran.
    if (result.nExitCode == 0 && result.strOutput.find("[  PASSED  ] 1 test") == std::string::npos)
        result.nExitCode = -2;
    return result;
}

//! Every test starts with an empty fault plan and leaves one behind.
class FaultPlanReset {
public:
    FaultPlanReset() { standin::FaultPlan::Instance().Reset(); }
    ~FaultPlanReset() { standin::FaultPlan::Instance().Reset(); }
};

} // namespace importertest
