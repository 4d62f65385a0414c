// Shared set-up of the group-builder tests: a builder on a fresh stand-in
// document with the inputs a driver hands it (the shape, the block's
// triangles, the directory record), the two dimension sets, and one
// realistic Schedule P block (one company in one line of business).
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

#include "groupbuild/GroupBuilder.h"
#include "reference/Vocabulary.h"
#include "standin_host/FaultPlan.h"
#include "standin_host/StandIn.h"

#include <gtest/gtest.h>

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

//! A group builder with its inputs, and the counters and log lines a driver
//! keeps of what it hands back.
class BuildHarness {
public:
    explicit BuildHarness(zkdata::ZkTriangleGroupMgrSmPtr pManager) : m_pManager(pManager), m_builder(*pManager, m_lines) {}

    bool registerTriangleTypes() { return m_catalogue.registerTriangleTypes(*m_pManager, m_strErrorMessage); }

    //! One build of the current shape; a failure leaves its text in m_strErrorMessage.
    bool buildTriangleGroup(const std::wstring& strGroupName, bool bAllowUpdate, int nLOBOrdinal, bool bSkipVariables,
                            unsigned& nGroupID) {
        ambest::GroupBuildInput input;
        input.strGroupName = strGroupName;
        input.nLOBOrdinal = nLOBOrdinal;
        input.pDimensionSet = m_pDimensionSet;
        input.b20x10 = m_pDimensionSet == m_pDimensionSet20x10;
        input.bAllowUpdate = bAllowUpdate;
        input.bSkipVariables = bSkipVariables;
        const ambest::GroupBuildResult result = m_builder.buildTriangleGroup(input, m_vecTriangles, m_record);
        m_dLossRatio = result.dLossRatio;
        m_dSurvivalRatio = result.dSurvivalRatio;
        if (result.eOutcome == ambest::BuildOutcome::Failed) {
            m_strErrorMessage = result.strErrorMessage;
            return false;
        }
        ++(result.eOutcome == ambest::BuildOutcome::Created   ? m_nCreated
           : result.eOutcome == ambest::BuildOutcome::Updated ? m_nUpdated
                                                              : m_nSkipped);
        m_vecLogLines.push_back(strGroupName + ambest::outcomeText(result.eOutcome));
        nGroupID = result.nGroupID;
        return true;
    }

    std::string makeBandLabel(int nKind, double dValue) {
        return m_builder.variables().makeBandLabel(static_cast<ambest::BandKind>(nKind), dValue);
    }
    bool AddTGVar(const std::wstring& strName, const std::string& strValue, std::vector<zkfoundation::TGVariable>& vecVars,
                  bool bUpdate) {
        return m_builder.variables().AddTGVar(strName, strValue, vecVars, bUpdate);
    }
    zkdata::ExposureObjectSmPtr CreateExposure(zkdata::ZkTriangleGroupSmPtr pGroup, const std::vector<double>& vecValues,
                                               const std::wstring& strName) {
        return ambest::CreateExposure(m_pDimensionSet, pGroup, vecValues, strName);
    }
    bool checkPaidLosses(const DoubleTriangle& cumulative, const DoubleTriangle& incremental, int nStartRow,
                         double& dLatestPaidSum, int& nNonPositive) {
        return ambest::checkPaidLosses(*m_pDimensionSet, cumulative, incremental, nStartRow, dLatestPaidSum,
                                       nNonPositive);
    }

    zkdata::ZkTriangleGroupMgrSmPtr m_pManager;
    ambest::LinesOfBusiness m_lines;
    ambest::TriangleTypeCatalogue m_catalogue;
    ambest::GroupBuilder m_builder;
    // -- the builder's inputs ----------------------------------------------------
    DimensionSetSmPtr m_pDimensionSet;
    DimensionSetSmPtr m_pDimensionSet20x10;
    DimensionSetSmPtr m_pDimensionSet10x10;
    std::vector<ambest::TriangleAndTrTypeDetails> m_vecTriangles;
    ambest::DirectoryRecord m_record;
    std::vector<std::wstring>& m_vecGeneralInfoHeader = m_record.m_vecGeneralInfoHeader;
    std::vector<std::string>& m_vecGeneralInfoValues = m_record.m_vecGeneralInfoValues;
    std::map<int, std::string>& m_mapLOBOrdinalToLOBDescription = m_lines.m_mapLOBOrdinalToLOBDescription;
    const std::map<unsigned, ambest::TrTypeDetails>& m_mapTrTypeDetails = m_catalogue.details();
    // -- what the driver keeps of the results ------------------------------------
    std::wstring m_strErrorMessage;
    double m_dLossRatio = 0.0;
    double m_dSurvivalRatio = 0.0;
    int m_nCreated = 0;
    int m_nUpdated = 0;
    int m_nSkipped = 0;
    //! The import log's group lines.
    std::vector<std::wstring> m_vecLogLines;
};

//! The dimension set of one of the two group shapes.
inline DimensionSetSmPtr dimensionSetOf(const ambest::GroupShape& shape) {
    return zkfoundation::DimensionFactory::CreateDimensionSet(shape.nFirstOrigin, shape.nLastOrigin,
                                                              shape.nLastDevelopment, shape.nLastCalendar,
                                                              shape.nSamplingPeriod, shape.nFirstYear, shape.nOption);
}

//! Value of a cell at accident year k (0 = 2004) and development j.
using CellFn = std::function<double(int k, int j)>;

const int kLOBOrdinal = 4;
const char* const kLOBDescription = "Homeowners/Farmowners";

//! Helpers are public so that tables of cases can hold set-up lambdas.
class BuildFixture : public ::testing::Test {
public:
    void SetUp() override { freshDocument(); }

    //! A new document and builder (the log lines start empty).
    void freshDocument() {
        standin::FaultPlan::Instance().Reset();
        m_pManager = standin::MakeManager();
        m_pImporter.reset(new BuildHarness(m_pManager));
        ASSERT_TRUE(m_pImporter->registerTriangleTypes());
        m_pImporter->m_mapLOBOrdinalToLOBDescription[kLOBOrdinal] = kLOBDescription;
        m_pImporter->m_pDimensionSet20x10 = dimensionSetOf(ambest::shape20x10(2013));
        m_pImporter->m_pDimensionSet10x10 = dimensionSetOf(ambest::shape10x10(2013));
        use10x10();

        m_pManager->ClearCallLog();
        standin::FaultPlan::Instance().Reset();
    }

    void TearDown() override {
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

    std::vector<std::wstring> logLines() const { return m_pImporter->m_vecLogLines; }

    int typeID(const wchar_t* szName) const { return m_pManager->GetTriangleTypeID(szName); }

    standin::ManagerSmPtr m_pManager;
    std::unique_ptr<BuildHarness> m_pImporter;
    unsigned m_nGroupID = 4242;
};

//! Value of cell (i, j), for messages that show the place.
inline double cellOf(const zkdata::DataTriangleSmPtr& pTriangle, int i, int j) {
    return pTriangle->GetData().Cell(i, j).GetValue();
}

} // namespace buildtest
