// Bounded vectors, the matrix of rows and the triangle cell.
#include "zksysbase/CellValue.h"
#include "zksysbase/LbVector.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using zksysbase::DoubleCell;
using zksysbase::LbVector;
using zksysbase::Matrix;

//! Message of the std::out_of_range that \p fn throws; empty when it throws nothing.
template <class F>
std::string outOfRangeText(F fn) {
    try {
        fn();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return std::string();
}

TEST(LbVector, IndexesRunFromLowerBoundThroughSize) {
    LbVector<int> vec(4, 0, 3);
    for (int k = 0; k < 4; ++k)
        vec[3 + k] = 10 + k;

    struct Case {
        long nIndex;
        const char* szError; // empty: a valid index
    };
    const Case cases[] = {
        // index  error text
        {2, "index below low boundary"},
        {3, ""},
        {6, ""},
        {7, "index above upper boundary"},
        {-1, "index below low boundary"},
        {100, "index above upper boundary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        EXPECT_EQ(outOfRangeText([&] { (void)vec[c.nIndex]; }), c.szError);
    }
    // Storage element k has index lower bound + k.
    EXPECT_EQ(*vec.begin(), 10);
    EXPECT_EQ(vec[6], 13);
    EXPECT_EQ(vec.upperEnd(), 7);
}

TEST(LbVector, ResizeKeepsTheLowerBoundAndFills) {
    LbVector<DoubleCell> vec(2, DoubleCell(1.0), 5);
    vec.resize(4, DoubleCell(9.0, false));
    EXPECT_EQ(vec[6], DoubleCell(1.0));
    EXPECT_EQ(vec[8], DoubleCell(9.0, false));
    vec.resize(5);
    EXPECT_EQ(vec[9], DoubleCell());
    vec.push_back(DoubleCell(2.0));
    EXPECT_EQ(vec.upperEnd(), 11);
    EXPECT_EQ(outOfRangeText([&] { (void)vec[4]; }), "index below low boundary");
}

TEST(Matrix, RowBeyondTheLastThrowsTheContainerText) {
    Matrix<int> matrix;
    matrix.appendRow(LbVector<int>(1, 0, 0));
    EXPECT_EQ(outOfRangeText([&] { (void)matrix.row(0); }), "");
    EXPECT_EQ(outOfRangeText([&] { (void)matrix.row(1); }).rfind("vector subscript out of range, at ", 0), 0u);
    EXPECT_EQ(outOfRangeText([&] { (void)matrix.row(-1); }).rfind("vector subscript out of range, at ", 0), 0u);
}

// The rows of a matrix share one cell buffer: reshaping a row in the middle
// must leave the rows after it as they were.
TEST(Matrix, ReshapingARowKeepsTheOthers) {
    Matrix<int> matrix;
    for (int i = 0; i < 3; ++i)
        matrix.appendRow(3, 10 * i, static_cast<unsigned>(i));
    matrix.resizeRow(1, 5, 7);
    matrix.resizeRow(0, 1);
    LbVector<int> row(2, 4, 6);
    matrix.assignRow(2, row);
    matrix.resizeRows(4);

    struct Case {
        long nOrigin;
        unsigned nLowerBound;
        const char* szCells;
    };
    const Case cases[] = {
        // origin  lower bound  cells
        {0, 0, "0"},
        {1, 1, "10 10 10 7 7"},
        {2, 6, "4 4"},
        {3, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nOrigin);
        std::string strCells;
        for (int n : matrix.row(c.nOrigin))
            strCells += (strCells.empty() ? "" : " ") + std::to_string(n);
        EXPECT_EQ(strCells, c.szCells);
        EXPECT_EQ(matrix.row(c.nOrigin).lowerBound(), c.nLowerBound);
    }
    EXPECT_EQ(outOfRangeText([&] { (void)matrix.row(1)[6]; }), "index above upper boundary");
    EXPECT_EQ(outOfRangeText([&] { (void)matrix.row(2)[5]; }), "index below low boundary");
    matrix.resizeRows(2);
    EXPECT_EQ(matrix.rows(), 2u);
    EXPECT_EQ(matrix.cells(), 6u);
}

//! A cell source that counts what it gives and gets back.
class CountingSource final : public zksysbase::CellSource {
public:
    virtual ~CountingSource() = default;
    void* allocateCells(std::size_t nBytes) override {
        m_nLive += nBytes;
        ++m_nAllocations;
        return ::operator new(nBytes);
    }
    void freeCells(void* p, std::size_t nBytes) override {
        m_nLive -= nBytes;
        ::operator delete(p);
    }
    std::size_t m_nLive = 0;
    int m_nAllocations = 0;
};

// A matrix placed in a source keeps its cells there through assignments and
// reshaping; a copy made from it, and the cells a swap takes away, do not.
TEST(Matrix, CellsPlacedInASourceStayThere) {
    CountingSource source;
    {
        Matrix<int> placed;
        placed.appendRow(2, 5, 0);
        placed.placeCellsIn(&source);
        EXPECT_EQ(source.m_nLive, 2 * sizeof(int));
        EXPECT_EQ(placed.row(0)[1], 5);

        Matrix<int> plain;
        for (int i = 0; i < 3; ++i)
            plain.appendRow(3, i, 0);
        placed = plain;
        EXPECT_GE(source.m_nLive, 9 * sizeof(int));
        EXPECT_EQ(placed.row(2)[2], 2);
        placed.resizeRow(0, 6, 8);
        EXPECT_GE(source.m_nLive, 12 * sizeof(int));

        const int nBefore = source.m_nAllocations;
        Matrix<int> copy(placed);
        EXPECT_EQ(source.m_nAllocations, nBefore);
        EXPECT_EQ(copy.row(0)[5], 8);

        copy.swap(placed);
        EXPECT_EQ(copy.row(0)[5], 8);
        placed.appendRow(40, 1, 0); // the swapped-in cells are the free store's
        EXPECT_EQ(source.m_nAllocations, nBefore);
    }
    EXPECT_EQ(source.m_nLive, 0u);
}

TEST(CellValue, FlagsOfBuiltAndAddedCells) {
    EXPECT_TRUE(DoubleCell().GetFlag());
    EXPECT_EQ(DoubleCell().GetValue(), 0.0);
    EXPECT_TRUE(DoubleCell(3.5).GetFlag());
    EXPECT_FALSE(DoubleCell(3.5, false).GetFlag());

    struct Case {
        double dA; bool bA; double dB; bool bB; // the two cells added
        double dSum; bool bSum;                 // the result
    };
    const Case cases[] = {
        // a     flag   b     flag   sum   flag
        {2.0,  false, 0.0,  true,  2.0,  false}, // value with flag false + default cell
        {2.0,  true,  3.0,  true,  5.0,  true},
        {2.0,  true,  -1.0, false, 1.0,  false},
        {2.0,  false, 3.0,  false, 5.0,  false},
    };
    for (const Case& c : cases) {
        const DoubleCell sum = DoubleCell(c.dA, c.bA) + DoubleCell(c.dB, c.bB);
        EXPECT_EQ(sum.GetValue(), c.dSum);
        EXPECT_EQ(sum.GetFlag(), c.bSum);
    }
    DoubleCell cell(2.0, false);
    cell += DoubleCell();
    EXPECT_EQ(cell, DoubleCell(2.0, false));
}

} // namespace
