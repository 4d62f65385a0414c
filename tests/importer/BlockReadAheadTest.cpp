// The read-ahead alone, on its thread and on the caller's: the blocks it
// hands over, in file order, with the runs that gave data, their cells and
// the percentage read; a file that does not open; leaving early with the
// ring full.
#include "importer/BlockReadAhead.h"
#include "reference/Vocabulary.h"
#include "tests/importer/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace importertest;
using ambest::BlockReadAhead;
using ambest::ReadBlock;

const ambest::YearRange kYears = {ambest::firstYear20x10(2013), 2013, ambest::kLastDevelopment};

class BlockReadAheadTest : public ::testing::Test {
protected:
    BlockReadAheadTest() : m_pManager(standin::MakeManager()) {
        std::wstring strError;
        EXPECT_TRUE(m_catalogue.registerTriangleTypes(*m_pManager, strError)) << Narrow(strError);
    }

    //! The name of the run's type and its cells as "origin/development=value".
    static std::string RunText(const ReadBlock& block, const ambest::ReadRun& run) {
        std::string strText = Narrow(run.pType->strName) + ":";
        for (std::size_t n = run.nFirstCell; n < run.nFirstCell + run.nCells; ++n) {
            const ambest::ReadCell& cell = block.vecCells[n];
            strText += " " + std::to_string(cell.nOrigin) + "/" + std::to_string(cell.nDevelopment) + "=" +
                       std::to_string(static_cast<int>(cell.dValue));
        }
        return strText;
    }

    TempFolder m_data;
    FaultPlanReset m_faults;
    standin::ManagerSmPtr m_pManager;
    ambest::TriangleTypeCatalogue m_catalogue;
};

TEST_F(BlockReadAheadTest, BlocksComeInFileOrderWithTheRunsThatGaveDataAndThePercentageAtTheirEnd) {
    // Code 38 is paid losses (a triangle), 3 the earned premiums (one value an
    // accident year), 99 no code of the catalogue.
    const std::string strHeader = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
    const std::vector<std::string> vecLines = {
        "100,1,2004,2004,38,5",  // block 100/1: a paid-loss cell
        "100,1,2004,2005,38,7",  //   and another
        "100,1,2004,,38,9",      //   no evaluation year: does not count
        "100,1,2004,2004,99,1",  //   a code not in the catalogue: no run
        "100,1,2004,,3,50",      //   the premium of 2004
        "100,1,1990,,3,60",      //   before the first year: does not count
        "100,1,2004,2004,38,8",  //   paid losses again: a run of their own
        "200,1,2000,2012,38,4",  // block 200/1: development 12 counts, gives no cell
        "200,1",                 //   a short row is passed over
        "300,2,2013,2013,38,1",  // block 300/2
    };
    std::string strText = strHeader;
    std::vector<std::size_t> vecEnds; // the bytes read after each line
    for (const std::string& strLine : vecLines) {
        strText += strLine + "\n";
        vecEnds.push_back(strText.size());
    }
    const std::string strFirst = m_data.file("first.csv");
    WriteFile(strFirst, strText);
    WriteFile(m_data.file("second.csv"), strHeader);
    const double dSize = static_cast<double>(strText.size());

    // On the thread, with a ring of two, and on the caller's thread.
    for (const bool bThread : {true, false}) {
        SCOPED_TRACE(bThread ? "on a thread" : "on the caller's thread");
        BlockReadAhead readAhead({strFirst, m_data.file("second.csv"), m_data.file("missing.csv")}, m_catalogue,
                                 kYears, bThread, 2);
        ASSERT_TRUE(readAhead.openNextFile());

        const ReadBlock* pBlock = readAhead.nextBlock();
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(pBlock->strCompany, "100");
        EXPECT_EQ(pBlock->nLOBOrdinal, 1);
        ASSERT_EQ(pBlock->vecRuns.size(), 3u);
        EXPECT_EQ(RunText(*pBlock, pBlock->vecRuns[0]), "PL: 10/0=5 10/1=7");
        EXPECT_EQ(RunText(*pBlock, pBlock->vecRuns[1]), "EP: 10/0=50");
        EXPECT_EQ(RunText(*pBlock, pBlock->vecRuns[2]), "PL: 10/0=8");
        // Its end is seen with the first row of the next block.
        EXPECT_DOUBLE_EQ(pBlock->dPercentAtEnd, vecEnds[7] * 100.0 / dSize);

        pBlock = readAhead.nextBlock();
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(pBlock->strCompany, "200");
        ASSERT_EQ(pBlock->vecRuns.size(), 1u);
        EXPECT_EQ(RunText(*pBlock, pBlock->vecRuns[0]), "PL:");
        EXPECT_DOUBLE_EQ(pBlock->dPercentAtEnd, vecEnds[9] * 100.0 / dSize);

        pBlock = readAhead.nextBlock();
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(pBlock->strCompany, "300");
        EXPECT_EQ(pBlock->nLOBOrdinal, 2);
        ASSERT_EQ(pBlock->vecRuns.size(), 1u);
        EXPECT_EQ(RunText(*pBlock, pBlock->vecRuns[0]), "PL: 19/0=1");
        EXPECT_DOUBLE_EQ(pBlock->dPercentAtEnd, 100.0);
        EXPECT_EQ(readAhead.nextBlock(), nullptr);

        // A file of its header alone has no block; a missing one does not open.
        ASSERT_TRUE(readAhead.openNextFile());
        EXPECT_EQ(readAhead.nextBlock(), nullptr);
        EXPECT_FALSE(readAhead.openNextFile());
    }
}

TEST_F(BlockReadAheadTest, LeavingEarlyStopsTheReadingWithTheRingFull) {
    std::string strText = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
    for (int nCompany = 1; nCompany <= 2000; ++nCompany)
        strText += std::to_string(nCompany) + ",1,2004,2004,38,1\n";
    const std::string strPath = m_data.file("many.csv");
    WriteFile(strPath, strText);
    for (const int nTaken : {0, 1, 5}) {
        BlockReadAhead readAhead({strPath, strPath}, m_catalogue, kYears, true, 4);
        if (nTaken > 0) {
            ASSERT_TRUE(readAhead.openNextFile());
        }
        for (int n = 0; n < nTaken; ++n) {
            const ReadBlock* pBlock = readAhead.nextBlock();
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->strCompany, std::to_string(n + 1));
        }
        // The destructor stops the thread, which waits for a free slot.
    }
}

} // namespace
