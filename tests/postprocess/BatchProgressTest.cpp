// The progress reports of a batch: the two lines, and the user's abort,
// which ends the batch-update mode.
#include "postprocess/BatchProgress.h"
#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

namespace importertest {
namespace {

TEST(BatchProgressTest, ReportProgressWithoutAborterNeverStops) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    ambest::BatchProgress silent(*pManager, zksysbase::DualAborterSmPtr());
    EXPECT_TRUE(silent.reportProgress(50, L"x", true));
    EXPECT_TRUE(pManager->CallLog().empty());

    TestAborterSmPtr pAborter = MakeAborter();
    pAborter->m_nAbortAt = 2;
    ambest::BatchProgress progress(*pManager, pAborter);
    EXPECT_TRUE(progress.reportProgress(10, L"one", true));
    EXPECT_FALSE(progress.reportProgress(20, L"two", false));
    EXPECT_EQ((std::vector<std::string>{"P1(10)", "T1(one)", "P2(20)", "T2(two)"}), pAborter->m_vecCalls);
    EXPECT_EQ((std::vector<std::string>{"NotifyChange(8)", "SetBatchUpdate(false)"}), pManager->CallLog());
}

} // namespace
} // namespace importertest
