// Small helpers shared by the stand-in host's tests.
#pragma once

#include "host/DataModel.h"
#include "standin_host/FaultPlan.h"
#include "standin_host/StandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace standin_test {

//! A triangle set of \p nYears origins by \p nYears developments (first year 2000).
inline zkfoundation::DimensionSetSmPtr Square(int nYears) {
    return zkfoundation::DimensionFactory::CreateDimensionSet(0, nYears - 1, nYears - 1, nYears - 1, 3, 2000, 0);
}

//! A triangle on \p pDims whose rows take \p vecRows in order (row i holds cells 0.. of origin i).
inline zkdata::DoubleTriangle TriangleOf(const zkfoundation::DimensionSetSmPtr& pDims,
                                         const std::vector<std::vector<double>>& vecRows) {
    zkdata::DoubleTriangle triangle(*pDims);
    for (std::size_t i = 0; i < vecRows.size(); ++i)
        for (std::size_t j = 0; j < vecRows[i].size(); ++j)
            triangle.SetCell(static_cast<int>(i), static_cast<int>(j), zksysbase::DoubleCell(vecRows[i][j]));
    return triangle;
}

//! The values of \p triangle row by row.
inline std::vector<std::vector<double>> RowsOf(const zkdata::DoubleTriangle& triangle) {
    std::vector<std::vector<double>> vecRows;
    for (int i = 0; i < triangle.GetOriginCount(); ++i) {
        std::vector<double> vecRow;
        for (const zksysbase::DoubleCell& cell : triangle.Row(i))
            vecRow.push_back(cell.GetValue());
        vecRows.push_back(vecRow);
    }
    return vecRows;
}

//! Records every observer call as text; answers as told.
class RecordingObserver : public standin::DocumentObserver {
public:
    bool OnGroupSaved(const standin::Group& group) override {
        vecEvents.push_back("GroupSaved(" + std::to_string(group.GetID()) + ")");
        return bAcceptSave;
    }
    bool OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) override {
        vecEvents.push_back("VariablesSet(" + std::to_string(nGroupID) + "," + std::to_string(vecVars.size()) + ")");
        return bAcceptVariables;
    }
    void OnBatchUpdate(bool bOn) override { vecEvents.push_back(bOn ? "BatchUpdate(on)" : "BatchUpdate(off)"); }
    void OnTriangleTypeCreated(const standin::TriangleTypeInfo& type) override {
        vecEvents.push_back("TypeCreated(" + std::to_string(type.nID) + (type.bAmount ? ",amount" : ",count") + ")");
    }
    void OnDocumentSource(const std::wstring& strSource) override {
        vecEvents.push_back("DocumentSource(" + std::string(strSource.begin(), strSource.end()) + ")");
    }
    void OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) override {
        vecEvents.push_back("VarNodes(" + std::to_string(vecNodes.size()) + ")");
    }

    std::vector<std::string> vecEvents;
    bool bAcceptSave = true;
    bool bAcceptVariables = true;
};

//! Every test starts with an empty fault plan and leaves one behind.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override { standin::FaultPlan::Instance().Reset(); }
    void TearDown() override { standin::FaultPlan::Instance().Reset(); }
};

} // namespace standin_test
