// A file set in a temporary folder and a batch run on it, for the tests of
// the batch driver.
#pragma once

#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace importertest {

const char* const kDataHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
const char* const kDirectoryHeader = "\"Company Number\",\"Company Name\",\"State\"\n";

//! A folder for the file set, a folder for the logs (TMPDIR), a stand-in
//! document and a clean fault plan.
class FileSetTest : public ::testing::Test {
protected:
    FileSetTest() : m_tmpdir(portable::kTempFolderVariable, m_logs.path().string().c_str()), m_pManager(standin::MakeManager()) {}

    //! Writes "General Info.csv" with the header and \p strLines.
    void WriteDirectory(const std::string& strLines) const {
        WriteFile(m_data.file("General Info.csv"), kDirectoryHeader + strLines);
    }
    //! Writes a data file with the header and \p strRows; \return its path.
    std::string WriteData(const std::string& strName, const std::string& strRows) const {
        WriteFile(m_data.file(strName), kDataHeader + strRows);
        return m_data.file(strName);
    }
    //! The data of triangle \p szTriangle of group \p szGroup (fails the test when missing).
    zkdata::DoubleTriangle TriangleOf(const char* szGroup, const wchar_t* szTriangle) {
        zkdata::ZkTriangleGroupSmPtr pGroup = m_pManager->GetTriangleGroup(Wide(szGroup));
        if (!pGroup) {
            ADD_FAILURE() << "no group " << szGroup;
            return zkdata::DoubleTriangle();
        }
        zkdata::DataTriangleSmPtr pTriangle = pGroup->GetTriangle(szTriangle);
        if (!pTriangle) {
            ADD_FAILURE() << "no triangle " << Narrow(szTriangle) << " in " << szGroup;
            return zkdata::DoubleTriangle();
        }
        return pTriangle->GetData();
    }
    //! The log the batch wrote (the path getLogFile gave).
    std::string LogText(const zkdata::TGImporter& importer) const { return ReadTextFile(Narrow(importer.getLogFile())); }

    TempFolder m_data;
    TempFolder m_logs;
    ScopedEnv m_tmpdir;
    FaultPlanReset m_faults;
    standin::ManagerSmPtr m_pManager;
};

//! What one importBatch call gave.
struct BatchResult {
    bool bResult = false;
    std::wstring strMessage;
    std::vector<bool> vecImported;
    std::vector<unsigned> vecImportedIDs;
};

//! Runs one batch on \p vecFiles (set with setBatchFiles).
inline BatchResult RunBatch(zkdata::TGImporter& importer, const std::vector<std::string>& vecFiles,
                            zksysbase::DualAborterSmPtr pAborter = zksysbase::DualAborterSmPtr(),
                            bool bAllowUpdate = false, const std::vector<std::wstring>& vecRequested = {},
                            const std::vector<std::wstring>& vecTargets = {}, bool bSkipVariables = false) {
    BatchResult result;
    importer.setBatchFiles(vecFiles);
    result.bResult = importer.importBatch(vecRequested, vecTargets, result.vecImported, result.vecImportedIDs,
                                          pAborter, result.strMessage, bSkipVariables, false, false, bAllowUpdate);
    return result;
}

//! The sum of every cell of \p triangle.
inline double TotalOf(const zkdata::DoubleTriangle& triangle) {
    double dSum = 0.0;
    for (int i = 0; i < triangle.GetOriginCount(); ++i)
        for (const zksysbase::DoubleCell& cell : triangle.Row(i))
            dSum += cell.GetValue();
    return dSum;
}

} // namespace importertest
