// Shared set-up of the group-builder tests: an importer probe on a fresh
// stand-in document, the two dimension sets, and one realistic Schedule P
// block (one company in one line of business).
//
// The block, accident year k = 0..9 (2004..2013), development j with k + j <= 9,
// figures in thousands:
//   "PL"            paid, cumulative        100 + 50 j; k = 0 pays nothing in its
//                                           last year, so PL(0, 9) = 500
//   "Ultimate Held" cumulative              600
//   "Bulk & IBNR"   balance per evaluation  200 - 20 j
//   "Prem_DAA"      cumulative              1200 (incremental: 1200 at j = 0, then 0)
//   "Prem_Ceded"    cumulative              200
//   "NCR"           claims, cumulative      10 + 2 j
//   "EP"            per year                1000 + 100 k for k <= 8, and -100 for 2013
// with the gross columns also
//   "Type4"/"Type6"   paid direct/assumed, cumulative    120 + 60 j / 30 + 10 j
//   "Type13"/"Type17" case reserves                      300 - 30 j / 60 - 6 j
//   "Type15"/"Type19" IBNR                               220 - 22 j / 30 - 3 j
//   "EPG"             per year                           1300
// In a 20x10 set the accident years 1994..2003 (origins 0..9) come first; they
// carry decoy figures (no paid losses, ultimates 5000, IBNR 1000, EP 100000, ...)
// that show up in any sum that wrongly includes them.
#pragma once

#include "build/GroupBuild.h"
#include "importer/AMBestImporter.h"
#include "standin_host/FaultPlan.h"
#include "standin_host/StandIn.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace buildtest {

using zkdata::DoubleTriangle;
using zkfoundation::DimensionSetProt;
using zkfoundation::DimensionSetSmPtr;

//! Opens the importer's protected operations and state to the tests.
class BuildProbe : public ambest::AMBestImporter {
public:
    explicit BuildProbe(zkdata::ZkTriangleGroupMgrSmPtr pManager) : AMBestImporter(pManager) {}

    using AMBestImporter::AddTGVar;
    using AMBestImporter::buildTriangleGroup;
    using AMBestImporter::checkPaidLosses;
    using AMBestImporter::CreateExposure;
    using AMBestImporter::makeBandLabel;
    using AMBestImporter::registerTriangleTypes;

    using AMBestImporter::m_dLossRatio;
    using AMBestImporter::m_dSurvivalRatio;
    using AMBestImporter::m_logFile;
    using AMBestImporter::m_mapLOBOrdinalToLOBDescription;
    using AMBestImporter::m_mapTrTypeDetails;
    using AMBestImporter::m_nCreated;
    using AMBestImporter::m_nSkipped;
    using AMBestImporter::m_nUpdated;
    using AMBestImporter::m_pDimensionSet;
    using AMBestImporter::m_pDimensionSet10x10;
    using AMBestImporter::m_pDimensionSet20x10;
    using AMBestImporter::m_strErrorMessage;
    using AMBestImporter::m_vecGeneralInfoHeader;
    using AMBestImporter::m_vecGeneralInfoValues;
    using AMBestImporter::m_vecTriangles;
};

//! Value of a cell at accident year k (0 = 2004) and development j.
using CellFn = std::function<double(int k, int j)>;

const int kLOBOrdinal = 4;
const char* const kLOBDescription = "Homeowners/Farmowners";

//! Helpers are public so that tables of cases can hold set-up lambdas.
class BuildFixture : public ::testing::Test {
public:
    void SetUp() override { freshDocument(); }

    //! A new document and importer (the log file is reopened empty).
    void freshDocument() {
        if (m_pImporter)
            m_pImporter->m_logFile.close();
        standin::FaultPlan::Instance().Reset();
        m_pManager = standin::MakeManager();
        m_pImporter.reset(new BuildProbe(m_pManager));
        ASSERT_TRUE(m_pImporter->registerTriangleTypes());
        m_pImporter->m_mapLOBOrdinalToLOBDescription[kLOBOrdinal] = kLOBDescription;
        m_pImporter->m_pDimensionSet20x10 = zkfoundation::DimensionFactory::CreateDimensionSet(0, 19, 9, 19, 3, 1994, 0);
        m_pImporter->m_pDimensionSet10x10 = zkfoundation::DimensionFactory::CreateDimensionSet(0, 9, 9, 9, 3, 2004, 0);
        use10x10();

        m_logPath = std::filesystem::temp_directory_path() /
                    ("groupbuild_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
        m_pImporter->m_logFile.open(m_logPath, std::ios_base::out | std::ios_base::trunc);
        ASSERT_TRUE(m_pImporter->m_logFile.is_open());

        m_pManager->ClearCallLog();
        standin::FaultPlan::Instance().Reset();
    }

    void TearDown() override {
        m_pImporter->m_logFile.close();
        std::error_code ec;
        std::filesystem::remove(m_logPath, ec);
        m_pImporter.reset();
        standin::FaultPlan::Instance().Reset();
    }

    void use10x10() { m_pImporter->m_pDimensionSet = m_pImporter->m_pDimensionSet10x10; }
    void use20x10() { m_pImporter->m_pDimensionSet = m_pImporter->m_pDimensionSet20x10; }
    const DimensionSetProt& dims() const { return *m_pImporter->m_pDimensionSet; }
    //! Origin of accident year 2004 in the current set.
    int firstBlockOrigin() const { return dims().GetLastOrigin() - 9; }

    //! A triangle in the current set: block years from \p f, earlier years \p dDecoy in every cell.
    DoubleTriangle triangle(const CellFn& f, double dDecoy = 0.0) const {
        DoubleTriangle data(dims());
        for (int i = 0; i <= dims().GetLastOrigin(); ++i) {
            const int k = i - firstBlockOrigin();
            for (int j = 0; j <= dims().GetLastDevelopmentOf(i); ++j)
                data.SetCell(i, j, zksysbase::DoubleCell(k < 0 ? dDecoy : f(k, j)));
        }
        return data;
    }
    //! A single-valued row set (development 0 only).
    DoubleTriangle perYear(const std::function<double(int k)>& f, double dDecoy = 0.0) const {
        DoubleTriangle data(dims());
        for (int i = 0; i <= dims().GetLastOrigin(); ++i) {
            const int k = i - firstBlockOrigin();
            data.SetCell(i, 0, zksysbase::DoubleCell(k < 0 ? dDecoy : f(k)));
        }
        return data;
    }

    void add(unsigned nCode, const DoubleTriangle& data) {
        m_pImporter->m_vecTriangles.emplace_back(m_pImporter->m_mapTrTypeDetails.at(nCode), data);
    }
    //! Replaces the entry of \p nCode (or appends it).
    void replace(unsigned nCode, const DoubleTriangle& data) {
        removeCode(nCode);
        add(nCode, data);
    }
    void removeCode(unsigned nCode) {
        auto& vec = m_pImporter->m_vecTriangles;
        const std::wstring strName = m_pImporter->m_mapTrTypeDetails.at(nCode).strName;
        for (auto it = vec.begin(); it != vec.end();) {
            it = it->strName == strName ? vec.erase(it) : it + 1;
        }
    }

    //! The realistic block of the file header, in the current dimension set.
    void fillBlock(bool bGross) {
        m_pImporter->m_vecTriangles.clear();
        add(38, triangle([](int k, int j) { return k == 0 && j == 9 ? 500.0 : 100.0 + 50.0 * j; }));
        add(37, triangle([](int, int) { return 600.0; }, 5000.0));
        add(39, triangle([](int, int j) { return 200.0 - 20.0 * j; }, 1000.0));
        add(43, triangle([](int, int) { return 1200.0; }, 9000.0));
        add(44, triangle([](int, int) { return 200.0; }));
        add(42, triangle([](int, int j) { return 10.0 + 2.0 * j; }));
        add(3, perYear([](int k) { return k <= 8 ? 1000.0 + 100.0 * k : -100.0; }, 100000.0));
        if (!bGross)
            return;
        add(1, perYear([](int) { return 1300.0; }, 100000.0));
        add(4, triangle([](int, int j) { return 120.0 + 60.0 * j; }, 777.0));
        add(6, triangle([](int, int j) { return 30.0 + 10.0 * j; }, 777.0));
        add(13, triangle([](int, int j) { return 300.0 - 30.0 * j; }, 777.0));
        add(17, triangle([](int, int j) { return 60.0 - 6.0 * j; }, 777.0));
        add(15, triangle([](int, int j) { return 220.0 - 22.0 * j; }, 777.0));
        add(19, triangle([](int, int j) { return 30.0 - 3.0 * j; }, 777.0));
    }

    //! General Info record of the block's company.
    void fillCompany() {
        m_pImporter->m_vecGeneralInfoHeader = {L"Company Name", L"Address", L"State"};
        m_pImporter->m_vecGeneralInfoValues = {"Acme Mutual", "100 Insurance Plaza, Suite 4500, Hartford CT", ""};
    }

    bool build(const std::wstring& strName, bool bAllowUpdate = false, bool bSkipVariables = false) {
        return m_pImporter->buildTriangleGroup(strName, bAllowUpdate, kLOBOrdinal, bSkipVariables, m_nGroupID);
    }

    standin::GroupSmPtr group(const std::wstring& strName) const {
        for (const standin::GroupSmPtr& pGroup : m_pManager->Groups()) {
            if (pGroup->GetName() == strName)
                return pGroup;
        }
        return standin::GroupSmPtr();
    }

    std::vector<std::wstring> logLines() {
        m_pImporter->m_logFile.flush();
        std::wifstream in(m_logPath);
        std::vector<std::wstring> vecLines;
        for (std::wstring strLine; std::getline(in, strLine);)
            vecLines.push_back(strLine);
        return vecLines;
    }

    int typeID(const wchar_t* szName) const { return m_pManager->GetTriangleTypeID(szName); }

    standin::ManagerSmPtr m_pManager;
    std::unique_ptr<BuildProbe> m_pImporter;
    std::filesystem::path m_logPath;
    unsigned m_nGroupID = 4242;
};

//! Value of cell (i, j), for messages that show the place.
inline double cellOf(const zkdata::DataTriangleSmPtr& pTriangle, int i, int j) {
    return pTriangle->GetData().Cell(i, j).GetValue();
}

} // namespace buildtest
