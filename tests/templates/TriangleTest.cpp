// The triangle template on the host's dimension sets: shapes, saving and
// loading, reshaping, and the cumulative/incremental conversion.
#include "AssertionCheck.h"
#include "host/DimensionSet.h"
#include "host/DoubleTriangle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using templates_test::expectAssertion;
using zkdata::DoubleTriangle;
using zkdata::TriangleLine;
using zkfoundation::DimensionFactory;
using zkfoundation::DimensionSetProt;
using zkfoundation::DimensionSetSmPtr;
using zksysbase::DoubleCell;

// Takes the last index of each axis, not a count, and all of them start at 0: makeSet(19, 9, 19,
// 1994) gives 20 origins by 10 developments. A row ends at the last development or at the last
// calendar period less its origin, whichever comes first, so the calendar argument cuts the corner
// off the rectangle.
DimensionSetSmPtr makeSet(int nLastOrigin, int nLastDevelopment, int nLastCalendar, int nFirstYear) {
    return DimensionFactory::CreateDimensionSet(0, nLastOrigin, nLastDevelopment, nLastCalendar, 3, nFirstYear, 0);
}

DimensionSetSmPtr makeSet20x10() { return makeSet(19, 9, 19, 1994); }
// With 9 as the last calendar period, origin i keeps developments 0 to 9 - i, which is 10 + 9 +
// ... + 1 = 55 cells.
DimensionSetSmPtr makeSet10x10() { return makeSet(9, 9, 9, 2004); }

// Counts the cells the rows really store instead of working the number out from the dimension set,
// so a test can catch storage and set drifting apart after a reshape.
int cellCount(const DoubleTriangle& triangle) {
    int nCount = 0;
    for (int i = 0; i < triangle.GetOriginCount(); ++i)
        nCount += static_cast<int>(triangle.Row(i).size());
    return nCount;
}

//! Every cell of the triangle as "origin,development=value/flag;" for whole-triangle comparisons.
std::string dump(const DoubleTriangle& triangle) {
    // Values are printed with the stream's default six significant digits. The tests that compare
    // dumps use small whole numbers, which print exactly; finer differences between two triangles
    // would not show here.
    std::ostringstream oss;
    for (int i = 0; i < triangle.GetOriginCount(); ++i) {
        const auto& row = triangle.Row(i);
        // The index starts at the row's own lower bound and stops before upperEnd(), which is one
        // past the last cell. Indexing outside that range throws.
        for (long j = row.lowerBound(); j < row.upperEnd(); ++j)
            oss << i << ',' << j << '=' << row[j].GetValue() << '/' << row[j].GetFlag() << ';';
        // The bar is written for an empty row too, so two triangles with the same cells but a
        // different number of origins still give different texts.
        oss << '|';
    }
    return oss.str();
}

//! A 10x10 triangle whose cell (i, j) holds j + 1, with cell (2, 3) flagged false.
class TenByTen : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept beside the triangle so that tests can hand the starting shape back to it and check
        // that it does not take over this very object.
        m_pSet = makeSet10x10();
        m_triangle = DoubleTriangle(*m_pSet);
        for (int i = 0; i <= 9; ++i)
            for (int j = 0; j <= 9 - i; ++j)
                m_triangle.SetCell(i, j, DoubleCell(j + 1.0));
        // The value stays the 4.0 the loop stored and only the flag changes. Sums therefore keep
        // their plain arithmetic, while the flag shows which operations pass it on and which leave
        // it with its cell.
        m_triangle.SetCell(2, 3, DoubleCell(4.0, false));
    }

    DimensionSetSmPtr m_pSet;
    DoubleTriangle m_triangle;
};

// The 155 cells of the 20x10 set are origins 0 to 10 with ten cells each, 110, plus 9 + 8 + ... +
// 1 = 45 for origins 11 to 19. The rows picked lie on both sides of that bend: origin 10 still
// reaches development 9, origin 11 stops at 19 - 11 = 8.
TEST(DimensionSets, ShapesOfTheTwoGroupSets) {
    struct Case {
        const char* szName;
        DimensionSetSmPtr pSet;
        int nCells;                  // cells of a triangle of the set
        int nOrigin, nLastOfOrigin;  // one origin and its last development
    };
    const Case cases[] = {
        // name     set              cells origin lastDev
        {"20x10", makeSet20x10(), 155, 0, 9},
        {"20x10", makeSet20x10(), 155, 10, 9},
        {"20x10", makeSet20x10(), 155, 11, 8},
        {"20x10", makeSet20x10(), 155, 19, 0},
        {"10x10", makeSet10x10(), 55, 0, 9},
        {"10x10", makeSet10x10(), 55, 4, 5},
        {"10x10", makeSet10x10(), 55, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szName) + " origin " + std::to_string(c.nOrigin));
        EXPECT_TRUE(c.pSet->IsValid(0));
        EXPECT_EQ(c.pSet->GetFirstCalendar(), 0);
        EXPECT_EQ(c.pSet->GetLastDevelopment(), 9);
        EXPECT_EQ(c.pSet->GetLastDevelopmentOf(c.nOrigin), c.nLastOfOrigin);
        const DoubleTriangle triangle(*c.pSet);
        EXPECT_EQ(cellCount(triangle), c.nCells);
        EXPECT_EQ(triangle.Row(c.nOrigin).lowerBound(), 0u);
        EXPECT_EQ(triangle.Row(c.nOrigin).upperEnd(), c.nLastOfOrigin + 1);
    }
    EXPECT_EQ(makeSet20x10()->GetLastOrigin(), 19);
    EXPECT_EQ(makeSet10x10()->GetLastOrigin(), 9);
    EXPECT_EQ(makeSet20x10()->GetFirstYear(), 1994);
}

// The origins form a half-open range. A period c reaches back nine developments, so it starts at c
// - 9, but not below 0, and ends at c + 1: period 12 gives 3 to 13. Equal bounds mean an empty
// range, which lets a caller loop over it without a special case.
TEST(DimensionSets, OriginsOfACalendarPeriod) {
    const DimensionSetSmPtr p20 = makeSet20x10();
    struct Case {
        int nCalendar, nFirst, nEnd; // calendar period, first origin, one past the last
    };
    const Case cases[] = {
        // calendar first end
        {0, 0, 1},
        {9, 0, 10},
        {12, 3, 13},
        {19, 10, 20},
        {20, 11, 11}, // beyond the last calendar period: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCalendar);
        EXPECT_EQ(p20->GetFirstOriginOf(c.nCalendar), c.nFirst);
        EXPECT_EQ(p20->GetOriginEndOf(c.nCalendar), c.nEnd);
    }
}

TEST(DimensionSets, CopiesAreIndependent) {
    const DimensionSetSmPtr pSet = makeSet10x10();
    const DimensionSetSmPtr pCopy = DimensionFactory::CreateDimensionSet(*pSet);
    EXPECT_NE(pCopy.get(), pSet.get());
    // The cut is made on the copy, and the two reads after it would agree if both handles led to
    // the same data.
    EXPECT_TRUE(pCopy->LimitDevelopment(4));
    EXPECT_EQ(pCopy->GetLastDevelopment(), 4);
    EXPECT_EQ(pSet->GetLastDevelopment(), 9);
}

// Compatible sets may differ in their number of origins, as the 7 against 9 shows, but one more
// calendar period already makes them incompatible. Covers allows growth and has a direction: the
// set with 11 origins covers the one with 10, not the other way round.
TEST(DimensionSets, CompatibilityAndCover) {
    const DimensionSetSmPtr p10 = makeSet10x10();
    EXPECT_TRUE(zkfoundation::Compatible::TriangleDimensions(*p10, *makeSet(7, 9, 9, 2004)));
    EXPECT_FALSE(zkfoundation::Compatible::TriangleDimensions(*p10, *makeSet20x10()));
    EXPECT_FALSE(zkfoundation::Compatible::TriangleDimensions(*p10, *makeSet(9, 9, 10, 2004)));
    EXPECT_TRUE(makeSet(10, 9, 10, 2004)->Covers(*p10, 0));
    EXPECT_FALSE(p10->Covers(*makeSet(10, 9, 10, 2004), 0));
    EXPECT_FALSE(makeSet20x10()->Covers(*p10, 0)); // origin 0 is another year
}

TEST_F(TenByTen, CellAccessOutsideTheShapeThrows) {
    // Origin 3 ends at development 9 - 3 = 6, so this is the last cell of its row and the next
    // index must throw.
    EXPECT_EQ(m_triangle.Cell(3, 6).GetValue(), 7.0);
    EXPECT_THROW(m_triangle.Cell(3, 7), std::out_of_range);
    EXPECT_THROW(m_triangle.Cell(10, 0), std::out_of_range);
    try {
        // Row 9 exists and holds development 0 alone, so the error must come from the development
        // index, and its text can be checked as that of the row's upper bound.
        m_triangle.Cell(9, 1);
        // Without this line the test would pass when nothing is thrown, because the check of the
        // message sits in the handler.
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "index above upper boundary");
    }
}

TEST_F(TenByTen, SaveWritesSetThenValueAndFlagOfEveryCell) {
    const std::string strBytes = m_triangle.WriteToString();
    // Five ints of the set, then 55 cells of a double and a bool.
    EXPECT_EQ(strBytes.size(), 5u * 4u + 55u * 9u);

    // A triangle without a shape can load because the stream carries the set ahead of the cells.
    DoubleTriangle unshaped;
    ASSERT_TRUE(unshaped.ReadFromString(strBytes));
    EXPECT_EQ(dump(unshaped), dump(m_triangle));
    EXPECT_EQ(unshaped.GetDimensions()->GetLastOrigin(), 9);
    EXPECT_EQ(unshaped.GetDimensions()->GetFirstYear(), 2004);
    // Loading must build a set of its own; a shared one would let a later reshape of either
    // triangle change the other.
    EXPECT_NE(unshaped.GetDimensions().get(), m_triangle.GetDimensions().get());

    // A triangle of another shape takes on the stored one.
    DoubleTriangle other(*makeSet20x10());
    ASSERT_TRUE(other.ReadFromString(strBytes));
    EXPECT_EQ(dump(other), dump(m_triangle));
    EXPECT_EQ(other.GetDimensions()->GetLastOrigin(), 9);
}

TEST_F(TenByTen, LoadOfABadStreamLeavesTheTriangleUnchanged) {
    const std::string strBefore = dump(m_triangle);
    // The cut streams come from a triangle of another shape and with another first cell, so a load
    // that kept part of what it had read would show both in the dump and in the last origin.
    DoubleTriangle source(*makeSet20x10());
    source.SetCell(0, 0, DoubleCell(5.0));
    const std::string strBytes = source.WriteToString();

    struct Case {
        const char* szName;
        std::string strBytes;
    };
    std::ostringstream ossInvalid;
    zksysbase::SaveStream invalid(ossInvalid);
    invalid << 9 << 9 << 5 << 3 << 2004; // last calendar before the last origin
    // As many cells follow as a valid 10x10 triangle has, so the refusal is owed to the set and
    // not to a stream that runs out.
    for (int k = 0; k < 55; ++k)
        invalid << 1.0 << true;
    const Case cases[] = {
        {"cut in the cells", strBytes.substr(0, strBytes.size() - 1)},
        {"cut in the set", strBytes.substr(0, 7)},
        {"empty", std::string()},
        {"invalid set", ossInvalid.str()},
    };
    // The cases run one after another on the same triangle, so each relies on the one before
    // having left it untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_FALSE(m_triangle.ReadFromString(c.strBytes));
        EXPECT_EQ(dump(m_triangle), strBefore);
        EXPECT_EQ(m_triangle.GetDimensions()->GetLastOrigin(), 9);
        EXPECT_EQ(m_triangle.GetDimensions()->GetLastCalendar(), 9);
    }
}

TEST_F(TenByTen, RefusedAdjustmentChangesNothing) {
    const std::string strBefore = dump(m_triangle);
    // A plain pointer kept only for comparison. It shows that a refused call does not even replace
    // the set by an equal one.
    const DimensionSetProt* pSetBefore = m_triangle.GetDimensions().get();
    // Origin 0 would be another year.
    EXPECT_FALSE(m_triangle.AdjustDimensions(*makeSet(10, 9, 10, 2003), false));
    EXPECT_FALSE(m_triangle.AdjustDimensions(*makeSet(10, 9, 10, 2003), true));
    EXPECT_EQ(dump(m_triangle), strBefore);
    EXPECT_EQ(m_triangle.GetDimensions().get(), pSetBefore);
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastOrigin(), 9);
    EXPECT_EQ(m_triangle.GetDimensions()->GetFirstYear(), 2004);
}

TEST_F(TenByTen, AdjustToANewCalendarPeriod) {
    // Cell (1, 8) is the last of its row. A value and flag found nowhere else make it certain that
    // the new cell (1, 9) is a copy of it, flag included.
    m_triangle.SetCell(1, 8, DoubleCell(42.0, false));
    const DimensionSetSmPtr pNext = makeSet(10, 9, 10, 2004);

    struct Case {
        bool bReset;
        DoubleCell grown19;  // new cell (1, 9)
        DoubleCell grown91;  // new cell (9, 1)
    };
    // Without reset a row that grows repeats its last cell, so (9, 1) takes the 1.0 of (9, 0).
    // With reset the new cells are default ones, value 0 and flag true. A new origin starts at 0
    // either way.
    const Case cases[] = {
        // reset  (1,9)                     (9,1)
        {false, DoubleCell(42.0, false), DoubleCell(1.0)},
        {true, DoubleCell(), DoubleCell()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bReset);
        // Each case adjusts a copy, because the call reshapes the triangle it is made on.
        DoubleTriangle triangle(m_triangle);
        ASSERT_TRUE(triangle.AdjustDimensions(*pNext, c.bReset));
        EXPECT_EQ(triangle.GetOriginCount(), 11);
        // Origins 1 to 9 gain one cell each and the new origin 10 brings one: 55 + 9 + 1 = 65.
        // Origin 0 already reaches development 9 and does not grow.
        EXPECT_EQ(cellCount(triangle), 65);
        EXPECT_EQ(triangle.Cell(0, 9), DoubleCell(10.0));
        EXPECT_EQ(triangle.Cell(1, 8), DoubleCell(42.0, false));
        EXPECT_EQ(triangle.Cell(1, 9), c.grown19);
        EXPECT_EQ(triangle.Cell(9, 1), c.grown91);
        EXPECT_EQ(triangle.Row(10).lowerBound(), 0u);
        EXPECT_EQ(triangle.Row(10).upperEnd(), 1);
        EXPECT_EQ(triangle.Cell(10, 0), DoubleCell(0.0));
        EXPECT_EQ(triangle.GetDimensions()->GetLastOrigin(), 10);
        EXPECT_EQ(triangle.GetDimensions()->GetLastCalendar(), 10);
    }
}

TEST_F(TenByTen, AdjustToFewerOriginsDropsTheirRows) {
    // The last calendar period drops to 7 as well, so the rows that stay are shortened too: row 0
    // ends at development 7, and 8 + 7 + ... + 1 = 36 cells remain.
    ASSERT_TRUE(m_triangle.AdjustDimensions(*makeSet(7, 9, 7, 2004), false));
    EXPECT_EQ(m_triangle.GetOriginCount(), 8);
    EXPECT_EQ(m_triangle.Row(0).upperEnd(), 8);
    EXPECT_EQ(m_triangle.Row(7).upperEnd(), 1);
    EXPECT_EQ(cellCount(m_triangle), 36);
    // What is saved is what a load reads back.
    DoubleTriangle reloaded;
    ASSERT_TRUE(reloaded.ReadFromString(m_triangle.WriteToString()));
    EXPECT_EQ(dump(reloaded), dump(m_triangle));
}

//! A set that answers like \p pReal but turns invalid after its first IsValid.
class SetTurningInvalid final : public DimensionSetProt {
public:
    // Holds the real set by its shared handle, and the changing calls are forwarded as well, so
    // they act on that set and not on a copy.
    explicit SetTurningInvalid(DimensionSetSmPtr pReal) : m_pReal(pReal) {}
    zksysbase::StreamObjectProt* AsStreamObject() override { return m_pReal->AsStreamObject(); }
    int GetLastDevelopment() const override { return m_pReal->GetLastDevelopment(); }
    int GetLastOrigin() const override { return m_pReal->GetLastOrigin(); }
    int GetLastDevelopmentOf(int nOrigin) const override { return m_pReal->GetLastDevelopmentOf(nOrigin); }
    int GetFirstCalendar() const override { return m_pReal->GetFirstCalendar(); }
    int GetLastCalendar() const override { return m_pReal->GetLastCalendar(); }
    int GetFirstOriginOf(int nCalendar) const override { return m_pReal->GetFirstOriginOf(nCalendar); }
    int GetOriginEndOf(int nCalendar) const override { return m_pReal->GetOriginEndOf(nCalendar); }
    bool Covers(const DimensionSetProt& other, int n) const override { return m_pReal->Covers(other, n); }
    // The count is lowered on every call, before the real set is asked. The first call finds 1 and
    // passes the real answer on; the second finds 0 and answers false, as do those after it.
    bool IsValid(int n) const override { return m_nValidAnswers-- > 0 && m_pReal->IsValid(n); }
    bool LimitDevelopment(int n) override { return m_pReal->LimitDevelopment(n); }
    bool UniversalAdjust(const DimensionSetProt& other) override { return m_pReal->UniversalAdjust(other); }
    int GetSamplingPeriod() const override { return m_pReal->GetSamplingPeriod(); }
    int GetFirstYear() const override { return m_pReal->GetFirstYear(); }

private:
    DimensionSetSmPtr m_pReal;
    // Mutable because IsValid is const and still has to count its calls.
    mutable int m_nValidAnswers = 1;
};

TEST_F(TenByTen, SetRefusingTheFinalAdjustmentIsAnAssertion) {
    // The same growth succeeds with an ordinary set in AdjustToANewCalendarPeriod, so only the
    // change of validity between the first check and the final adjustment can bring the failure
    // about.
    SetTurningInvalid turning(makeSet(10, 9, 10, 2004));
    expectAssertion([&] { m_triangle.AdjustDimensions(turning, false); }, "Dimensions->UniversalAdjust(aNewDim)",
                    "triangle");
}

TEST_F(TenByTen, SetOriginDimensionsAddsAndRemovesOrigins) {
    // The calendar stays at 9, unlike in the AdjustDimensions tests, so the rows that remain keep
    // their full length and origin 7 still ends at development 2.
    const DimensionSetSmPtr pFewer = makeSet(7, 9, 9, 2004);
    ASSERT_TRUE(m_triangle.SetOriginDimensions(*pFewer));
    EXPECT_EQ(m_triangle.GetOriginCount(), 8);
    EXPECT_EQ(cellCount(m_triangle), 52); // 55 less the 2 and 1 cells of origins 8 and 9
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastOrigin(), 7);
    EXPECT_EQ(m_triangle.Cell(7, 2), DoubleCell(3.0));

    ASSERT_TRUE(m_triangle.SetOriginDimensions(*m_pSet));
    EXPECT_EQ(m_triangle.GetOriginCount(), 10);
    EXPECT_EQ(m_triangle.Row(8).upperEnd(), 2);
    // This cell held 2.0 before the origins were dropped. Dropping loses the values, and origins
    // added again start with zeros.
    EXPECT_EQ(m_triangle.Cell(8, 1), DoubleCell(0.0));
    EXPECT_EQ(m_triangle.Row(9).upperEnd(), 1);
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastOrigin(), 9);
    // The triangle takes over the shape of the set it is given, not the object, so later changes
    // to either do not reach the other.
    EXPECT_NE(m_triangle.GetDimensions().get(), m_pSet.get());
}

TEST_F(TenByTen, SetOriginDimensionsRejectsAnIncompatibleSet) {
    const std::string strBefore = dump(m_triangle);
    // The set differs in first year and last calendar period. The assertion has to come before any
    // row is touched, which the dump compared afterwards confirms.
    expectAssertion([&] { m_triangle.SetOriginDimensions(*makeSet20x10()); },
                    "Compatible::TriangleDimensions(*Dimensions, aNewDim)", "triangle");
    EXPECT_EQ(dump(m_triangle), strBefore);
}

TEST_F(TenByTen, LimitDevelopmentFoldsOrCopiesTheCutCells) {
    struct Case {
        int nMode;
        double dAt5[5]; // cell (i, 5) of origins 0 to 4 after the cut
        bool bFlag;     // their flag
    };
    // Modes 0 and 1 both add the cells from development 5 on into (i, 5) and differ only in the
    // flag. Origin 3 holds 6 and 7 there, hence 13. Mode 2 takes the last cell of the row instead.
    // Origin 4 has nothing beyond the cut and keeps its 6, yet mode 0 still sets its flag to
    // false.
    const Case cases[] = {
        // mode  (0,5) (1,5) (2,5) (3,5) (4,5)  flag
        {0, {40.0, 30.0, 21.0, 13.0, 6.0}, false}, // 6+7+8+9+10, 6+7+8+9, ...
        {1, {40.0, 30.0, 21.0, 13.0, 6.0}, true},
        {2, {10.0, 9.0, 8.0, 7.0, 6.0}, true},    // the last reported cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        DoubleTriangle triangle(m_triangle);
        ASSERT_TRUE(triangle.LimitDevelopment(5, c.nMode));
        for (int i = 0; i <= 4; ++i) {
            EXPECT_EQ(triangle.Row(i).upperEnd(), 6) << "origin " << i;
            EXPECT_EQ(triangle.Cell(i, 5), DoubleCell(c.dAt5[i], c.bFlag)) << "origin " << i;
            EXPECT_EQ(triangle.Cell(i, 4), DoubleCell(5.0)) << "origin " << i;
        }
        // Origin 5 ends at development 4, before the cut, so it must be neither lengthened nor
        // changed.
        EXPECT_EQ(triangle.Row(5).upperEnd(), 5);
        EXPECT_EQ(triangle.Cell(5, 4), DoubleCell(5.0));
        EXPECT_EQ(triangle.Cell(2, 3), DoubleCell(4.0, false));
        EXPECT_EQ(triangle.GetDimensions()->GetLastDevelopment(), 5);
        EXPECT_EQ(triangle.GetDimensions()->GetLastDevelopmentOf(0), 5);
    }
}

TEST_F(TenByTen, LimitDevelopmentRefusedByTheSet) {
    const std::string strBefore = dump(m_triangle);
    // The limit may only lie within the present range: 10 is above the last development 9, and -1
    // is below the first. The set's refusal must come before any cell is folded.
    EXPECT_FALSE(m_triangle.LimitDevelopment(10, 0));
    EXPECT_FALSE(m_triangle.LimitDevelopment(-1, 2));
    EXPECT_EQ(dump(m_triangle), strBefore);
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastDevelopment(), 9);
}

TEST_F(TenByTen, ExtendToACoveringSet) {
    // A set that would lose origins or calendar periods does not cover the triangle and is
    // refused. The same triangle is then extended, so the refusal must leave it usable.
    EXPECT_FALSE(m_triangle.ExtendTo(*makeSet(8, 9, 8, 2004)));
    ASSERT_TRUE(m_triangle.ExtendTo(*makeSet(10, 9, 10, 2004)));
    EXPECT_EQ(cellCount(m_triangle), 65);
    EXPECT_EQ(m_triangle.Cell(1, 9), DoubleCell(9.0)); // copy of (1, 8)
    EXPECT_EQ(m_triangle.Cell(9, 1), DoubleCell(1.0));
    EXPECT_EQ(m_triangle.Cell(10, 0), DoubleCell());
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastCalendar(), 10);
}

TEST_F(TenByTen, TotalAndLineSums) {
    // Origin i holds 1 .. 10 - i: the sum of k(k+1)/2 for k = 1 .. 10.
    EXPECT_EQ(m_triangle.Total(), DoubleCell(220.0, false));
    struct Case {
        TriangleLine line;
        int nIndex;
        DoubleCell sum;
    };
    // The flag of a sum tells whether the line runs through (2, 3): calendar period 5 does, since
    // 2 + 3 = 5, while period 9 meets origin 2 at development 7 and stays true. An index past the
    // last line gives a default cell instead of throwing.
    const Case cases[] = {
        // line                      index  sum
        {TriangleLine::Origin, 0, DoubleCell(55.0)},
        {TriangleLine::Origin, 2, DoubleCell(36.0, false)},
        {TriangleLine::Development, 0, DoubleCell(10.0)},
        {TriangleLine::Development, 9, DoubleCell(10.0)},
        {TriangleLine::Calendar, 9, DoubleCell(55.0)}, // 10 + 9 + ... + 1
        {TriangleLine::Calendar, 5, DoubleCell(21.0, false)},
        {TriangleLine::Calendar, 0, DoubleCell(1.0)},
        {TriangleLine::Development, 10, DoubleCell()},
    };
    for (const Case& c : cases) {
        // Line kind and index packed into one number for the failure message; they stay apart as
        // long as the indexes are below 100.
        SCOPED_TRACE(static_cast<int>(c.line) * 100 + c.nIndex);
        EXPECT_EQ(m_triangle.SumLine(c.line, c.nIndex), c.sum);
    }
}

TEST_F(TenByTen, CumulateDiagonalSumsEachRowUpToThePeriod) {
    EXPECT_FALSE(m_triangle.CumulateDiagonal(10));
    // Only the cells with origin + development = 3 are replaced, each by the sum of its row up to
    // itself. The cell (0, 4) just behind the diagonal keeps its 5.0.
    ASSERT_TRUE(m_triangle.CumulateDiagonal(3));
    EXPECT_EQ(m_triangle.Cell(0, 3).GetValue(), 10.0); // 1 + 2 + 3 + 4
    EXPECT_EQ(m_triangle.Cell(1, 2).GetValue(), 6.0);
    EXPECT_EQ(m_triangle.Cell(2, 1).GetValue(), 3.0);
    EXPECT_EQ(m_triangle.Cell(3, 0).GetValue(), 1.0);
    EXPECT_EQ(m_triangle.Cell(0, 4).GetValue(), 5.0);
}

TEST(DoubleTriangle, DecumulateAndCumulateAreInverse) {
    DoubleTriangle triangle(*makeSet10x10());
    // Cumulative (j + 1) * (i + 1): each increment of origin i is i + 1.
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 9 - i; ++j)
            triangle.SetCell(i, j, DoubleCell((j + 1.0) * (i + 1.0)));
    // The same value the loop gave this cell, 4 * 3 = 12, so only the flag is special and the
    // increments stay even.
    triangle.SetCell(2, 3, DoubleCell(12.0, false));
    const std::string strCumulative = dump(triangle);

    triangle.Decumulate();
    EXPECT_TRUE(triangle.IsIncremental());
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 9 - i; ++j)
            EXPECT_EQ(triangle.Cell(i, j).GetValue(), i + 1.0) << i << ',' << j;
    EXPECT_FALSE(triangle.Cell(2, 3).GetFlag());
    // The increment of (2, 4) is worked out from (2, 3) as well, but the flag false stays with its
    // own cell and does not spread as it does in the sums.
    EXPECT_TRUE(triangle.Cell(2, 4).GetFlag());

    triangle.Cumulate();
    EXPECT_FALSE(triangle.IsIncremental());
    // The dump includes the flags, so the way back must restore them too. Exact equality is fair
    // because whole numbers this small are added and subtracted without rounding.
    EXPECT_EQ(dump(triangle), strCumulative);
}

} // namespace

namespace {

// Copies of a triangle share its dimension set until one of them changes it
// or hands it out; each must still behave as if it had a private copy.
TEST_F(TenByTen, CopiesKeepTheirOwnDimensionSets) {
    // One copy is constructed and one assigned, so both ways of copying are checked for leaking a
    // change to the source.
    DoubleTriangle limited(m_triangle);
    DoubleTriangle assigned;
    assigned = m_triangle;
    ASSERT_TRUE(limited.LimitDevelopment(5, 0));
    EXPECT_EQ(limited.GetDimensions()->GetLastDevelopment(), 5);
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastDevelopment(), 9);
    EXPECT_EQ(assigned.GetDimensions()->GetLastDevelopment(), 9);

    ASSERT_TRUE(assigned.AdjustDimensions(*makeSet(10, 9, 10, 2004), false));
    EXPECT_EQ(assigned.GetDimensions()->GetLastOrigin(), 10);
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastOrigin(), 9);

    // A set changed through the handle of one triangle changes that one only,
    // also for copies made after the handle was handed out.
    const DimensionSetSmPtr pOwn = m_triangle.GetDimensions();
    const DoubleTriangle later(m_triangle);
    EXPECT_NE(m_triangle.GetDimensions().get(), later.GetDimensions().get());
    // Goes past the triangle and changes its set directly. The triangle reports the new limit at
    // once, while the copies made before and after keep 5 and 9.
    ASSERT_TRUE(pOwn->LimitDevelopment(3));
    EXPECT_EQ(m_triangle.GetDimensions()->GetLastDevelopment(), 3);
    EXPECT_EQ(later.GetDimensions()->GetLastDevelopment(), 9);
    EXPECT_EQ(limited.GetDimensions()->GetLastDevelopment(), 5);
}

} // namespace
