// Development figures against a triangle worked by hand, and the edge cases:
// zero columns, a zero after a value, a single accident year, a one-cell
// triangle, a column whose values sum to 0, a row without cells.
#include "development/DevelopmentFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using development::computeDevelopment;
using development::DevelopmentFigures;
using development::Rows;

const std::optional<double> kNone;

std::string show(const std::optional<double>& d) {
    if (!d)
        return "undefined";
    std::ostringstream oss;
    oss.precision(17);
    oss << *d;
    return oss.str();
}

//! Two figures agree when both are undefined or both are within 1e-12 relative.
::testing::AssertionResult same(const std::optional<double>& dActual, const std::optional<double>& dExpected) {
    if (!dActual && !dExpected)
        return ::testing::AssertionSuccess();
    if (dActual && dExpected) {
        const double dScale = std::max(1.0, std::abs(*dExpected));
        if (std::abs(*dActual - *dExpected) <= 1e-12 * dScale)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << show(dActual) << ", expected " << show(dExpected);
}

// The hand-worked triangle: six accident years (0 to 5) by four developments,
// as a 20x10 group's older years are full and its latest ones are not:
//
//   year   dev 1   dev 2   dev 3   dev 4    factors 1-2   2-3    3-4
//     0      100     200     220     231             2.0   1.1   1.05
//     1      100     150     180     180             1.5   1.2   1.0
//     2      200     300     330     363             1.5   1.1   1.1
//     3        0      50      60                     -     1.2
//     4      400     600                             1.5
//     5      300
//
// Year 3's first cell is 0, so its factor 1-2 is undefined: it counts in no
// average, and its year is one of the latest three of development 1 without
// an older year taking its place.
const Rows kHandRows = {
    {100, 200, 220, 231}, {100, 150, 180, 180}, {200, 300, 330, 363}, {0, 50, 60}, {400, 600}, {300},
};

TEST(DevelopmentFiguresTest, FactorsOfTheHandWorkedTriangle) {
    const DevelopmentFigures figures = computeDevelopment(kHandRows, 4);
    const std::vector<std::vector<std::optional<double>>> vecExpected = {
        {2.0, 1.1, 1.05}, {1.5, 1.2, 1.0}, {1.5, 1.1, 1.1}, {kNone, 1.2}, {1.5}, {},
    };
    ASSERT_EQ(figures.vecFactors.size(), vecExpected.size());
    for (std::size_t i = 0; i < vecExpected.size(); ++i) {
        ASSERT_EQ(figures.vecFactors[i].size(), vecExpected[i].size()) << "year " << i;
        for (std::size_t j = 0; j < vecExpected[i].size(); ++j)
            EXPECT_TRUE(same(figures.vecFactors[i][j], vecExpected[i][j])) << "year " << i << ", factor " << j + 1;
    }
}

TEST(DevelopmentFiguresTest, AveragesOfTheHandWorkedTriangle) {
    struct Case {
        std::optional<double> dVolumeWeighted, dSimple, dLatest3, dLatest5;
        double dToUltimate;
    };
    // Worked from the table above. Development 1: years 0, 1, 2, 4 have a
    // factor; the latest three with both cells are 4, 3, 2 (3 left out), the
    // latest five are all of 0 to 4. Development 2: years 0 to 3; the latest
    // three are 3, 2, 1. Development 3: years 0 to 2.
    //   volume-weighted              simple            latest 3            latest 5             to ultimate
    const Case aCases[] = {
        {(200. + 150 + 300 + 600) / (100 + 100 + 200 + 400), (2.0 + 1.5 + 1.5 + 1.5) / 4, (600. + 300) / (400 + 200),
         1250. / 800, 1250. / 800 * 790. / 700 * 774. / 730},
        {(220. + 180 + 330 + 60) / (200 + 150 + 300 + 50), (1.1 + 1.2 + 1.1 + 1.2) / 4, (60. + 330 + 180) / (50 + 300 + 150),
         790. / 700, 790. / 700 * 774. / 730},
        {(231. + 180 + 363) / (220 + 180 + 330), (1.05 + 1.0 + 1.1) / 3, 774. / 730, 774. / 730, 774. / 730},
    };
    const DevelopmentFigures figures = computeDevelopment(kHandRows, 4);
    ASSERT_EQ(figures.vecLinkRatios.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& link = figures.vecLinkRatios[k];
        const Case& c = aCases[k];
        EXPECT_EQ(link.nDevelopment, static_cast<int>(k) + 1);
        EXPECT_TRUE(same(link.dVolumeWeighted, c.dVolumeWeighted)) << "development " << k + 1 << ", volume-weighted";
        EXPECT_TRUE(same(link.dSimpleAverage, c.dSimple)) << "development " << k + 1 << ", simple";
        EXPECT_TRUE(same(link.dVolumeWeighted3, c.dLatest3)) << "development " << k + 1 << ", latest 3";
        EXPECT_TRUE(same(link.dVolumeWeighted5, c.dLatest5)) << "development " << k + 1 << ", latest 5";
        EXPECT_TRUE(same(link.dToUltimate, c.dToUltimate)) << "development " << k + 1 << ", to ultimate";
    }
    EXPECT_EQ(figures.toUltimateFrom(4), 1.0);
    EXPECT_TRUE(same(figures.toUltimateFrom(3), 774. / 730));
}

TEST(DevelopmentFiguresTest, ChainLadderOfTheHandWorkedTriangle) {
    const double dTo3 = 774. / 730, dTo2 = 790. / 700 * dTo3, dTo1 = 1250. / 800 * dTo2;
    struct Case {
        int nLatestDevelopment;
        double dLatest, dToUltimate;
    };
    // Years 0 to 2 are fully developed (factor 1, no reserve); the others take
    // the factor to ultimate of their latest development.
    //  latest dev.  latest  to ultimate
    const Case aCases[] = {{4, 231, 1.0}, {4, 180, 1.0}, {4, 363, 1.0}, {3, 60, dTo3}, {2, 600, dTo2}, {1, 300, dTo1}};
    const DevelopmentFigures figures = computeDevelopment(kHandRows, 4);
    const auto& ladder = figures.chainLadder;
    ASSERT_EQ(ladder.vecYears.size(), 6u);
    double dUltimates = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& year = ladder.vecYears[i];
        const Case& c = aCases[i];
        EXPECT_EQ(year.nLatestDevelopment, c.nLatestDevelopment) << "year " << i;
        EXPECT_TRUE(same(year.dLatest, c.dLatest)) << "year " << i;
        EXPECT_TRUE(same(year.dToUltimate, c.dToUltimate)) << "year " << i;
        EXPECT_TRUE(same(year.dUltimate, c.dLatest * c.dToUltimate)) << "year " << i;
        EXPECT_TRUE(same(year.dReserve, c.dLatest * c.dToUltimate - c.dLatest)) << "year " << i;
        dUltimates += c.dLatest * c.dToUltimate;
    }
    EXPECT_TRUE(same(ladder.dTotalLatest, 231. + 180 + 363 + 60 + 600 + 300));
    EXPECT_TRUE(same(ladder.dTotalUltimate, dUltimates));
    EXPECT_TRUE(same(ladder.dTotalReserve, dUltimates - 1734));
}

TEST(DevelopmentFiguresTest, EdgeCases) {
    struct Case {
        const char* szWhat;
        Rows vecRows;
        int nDevelopments;
        // development 1: volume-weighted, simple, latest 3; its factor to ultimate
        std::optional<double> dVolumeWeighted, dSimple, dLatest3;
        double dToUltimate;
        std::vector<std::optional<double>> vecUltimates;
    };
    const Case aCases[] = {
        // Every cell of development 1 is 0: no factor, so every average is
        // undefined and counts as 1 in the factor to ultimate.
        {"zero column", {{0, 10}, {0, 5}, {0}}, 2, kNone, kNone, kNone, 1.0, {10., 5., 0.}},
        // A 0 after a value is a value: its factor 0 counts in both averages.
        {"zero at j+1", {{10, 0}, {20, 30}, {40}}, 2, 30. / 30, (0 + 1.5) / 2, 30. / 30, 1.0, {0., 30., 40.}},
        // Factors of 5 -> 10 and -5 -> 0 whose first cells sum to 0: the
        // volume-weighted average is undefined, the simple one is not.
        {"cells that sum to 0", {{5, 10}, {-5, 0}, {1}}, 2, kNone, (2.0 + 0.0) / 2, kNone, 1.0, {10., 0., 1.}},
        // One accident year, fully developed: its factors are the averages.
        {"single accident year", {{100, 120, 150}}, 3, 1.2, 1.2, 1.2, 1.5, {150.}},
        // One accident year with its first cell only: nothing to average.
        {"single cell of three", {{100}}, 3, kNone, kNone, kNone, 1.0, {100.}},
        // A row without cells (a year not yet begun) has no figures.
        {"year without cells", {{10, 20}, {}}, 2, 2.0, 2.0, 2.0, 2.0, {20., kNone}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        const DevelopmentFigures figures = computeDevelopment(c.vecRows, c.nDevelopments);
        ASSERT_EQ(figures.vecLinkRatios.size(), static_cast<std::size_t>(c.nDevelopments - 1));
        EXPECT_TRUE(same(figures.vecLinkRatios[0].dVolumeWeighted, c.dVolumeWeighted));
        EXPECT_TRUE(same(figures.vecLinkRatios[0].dSimpleAverage, c.dSimple));
        EXPECT_TRUE(same(figures.vecLinkRatios[0].dVolumeWeighted3, c.dLatest3));
        EXPECT_TRUE(same(figures.vecLinkRatios[0].dToUltimate, c.dToUltimate));
        ASSERT_EQ(figures.chainLadder.vecYears.size(), c.vecUltimates.size());
        for (std::size_t i = 0; i < c.vecUltimates.size(); ++i)
            EXPECT_TRUE(same(figures.chainLadder.vecYears[i].dUltimate, c.vecUltimates[i])) << "year " << i;
    }
}

TEST(DevelopmentFiguresTest, OneCellTriangle) {
    const DevelopmentFigures figures = computeDevelopment({{42}}, 1);
    EXPECT_TRUE(figures.vecLinkRatios.empty());
    ASSERT_EQ(figures.vecFactors.size(), 1u);
    EXPECT_TRUE(figures.vecFactors[0].empty());
    ASSERT_EQ(figures.chainLadder.vecYears.size(), 1u);
    EXPECT_TRUE(same(figures.chainLadder.vecYears[0].dUltimate, 42.0));
    EXPECT_TRUE(same(figures.chainLadder.vecYears[0].dReserve, 0.0));
    EXPECT_EQ(figures.chainLadder.dTotalReserve, 0.0);
}

TEST(DevelopmentFiguresTest, EmptyTriangleHasNoYears) {
    const DevelopmentFigures figures = computeDevelopment({}, 3);
    ASSERT_EQ(figures.vecLinkRatios.size(), 2u);
    EXPECT_FALSE(figures.vecLinkRatios[0].dVolumeWeighted);
    EXPECT_EQ(figures.vecLinkRatios[0].dToUltimate, 1.0);
    EXPECT_TRUE(figures.chainLadder.vecYears.empty());
}

TEST(DevelopmentFiguresTest, LatestFiveLeavesOutOlderYears) {
    // Seven years with development 1 -> 2; the two oldest (factor 10) are
    // outside the latest five, the undefined one inside is not replaced.
    const Rows vecRows = {{1, 10}, {1, 10}, {2, 4}, {0, 7}, {3, 6}, {4, 8}, {5, 10}, {9}};
    const DevelopmentFigures figures = computeDevelopment(vecRows, 2);
    const auto& link = figures.vecLinkRatios[0];
    EXPECT_TRUE(same(link.dVolumeWeighted5, (10. + 8 + 6 + 4) / (5 + 4 + 3 + 2)));
    EXPECT_TRUE(same(link.dVolumeWeighted3, (10. + 8 + 6) / (5 + 4 + 3)));
    EXPECT_TRUE(same(link.dVolumeWeighted, (10. + 10 + 4 + 6 + 8 + 10) / (1 + 1 + 2 + 3 + 4 + 5)));
}

TEST(DevelopmentFiguresTest, CompanyDevelopedWithAnotherTrianglesFactors) {
    // The industry's factors 1-2 = 2 and 2-3 = 1.5 give 3 from development 1.
    const DevelopmentFigures industry = computeDevelopment({{10, 20, 30}, {10, 20}, {10}}, 3);
    const development::ChainLadder ladder = development::chainLadder({{5, 6, 7}, {4, 5}, {3}}, industry.vecLinkRatios);
    ASSERT_EQ(ladder.vecYears.size(), 3u);
    EXPECT_TRUE(same(ladder.vecYears[0].dUltimate, 7.0));
    EXPECT_TRUE(same(ladder.vecYears[1].dUltimate, 5 * 1.5));
    EXPECT_TRUE(same(ladder.vecYears[2].dUltimate, 3 * 3.0));
    EXPECT_TRUE(same(ladder.dTotalReserve, (7.5 - 5) + (9.0 - 3)));
}

TEST(DevelopmentFiguresTest, RefusesRowsLongerThanTheTriangle) {
    EXPECT_THROW(computeDevelopment({{1, 2, 3}}, 2), std::invalid_argument);
    EXPECT_THROW(computeDevelopment({{1}}, 0), std::invalid_argument);
}

} // namespace

namespace {

// A cell that no row filled (NaN) is missing, not 0: the hand-worked
// triangle with year 2's cell of development 3 missing and year 4's latest
// cell missing.
//
//   year   dev 1   dev 2   dev 3   dev 4
//     0      100     200     220     231
//     1      100     150     180     180
//     2      200     300       .     363
//     3        0      50      60
//     4      400       .
//     5      300
//
// Year 2 has no factor 2-3 or 3-4; year 4 none 1-2, and its latest figure is
// 400 at development 1. The latest three of development 1 are then years 5
// (no cell 2), 4 (missing), 3, 2 and 1: 3, 2 and 1 (an older year comes in,
// as for a year that has not reached development 2).
TEST(DevelopmentFiguresTest, AMissingCellGivesNoFactorAndTheLatestIsTheLastFilled) {
    const double dMissing = std::nan("");
    const Rows vecRows = {{100, 200, 220, 231}, {100, 150, 180, 180}, {200, 300, dMissing, 363},
                          {0, 50, 60},          {400, dMissing},      {300}};
    const DevelopmentFigures figures = computeDevelopment(vecRows, 4);
    EXPECT_TRUE(same(figures.vecFactors[2][0], 1.5));
    EXPECT_FALSE(figures.vecFactors[2][1]);
    EXPECT_FALSE(figures.vecFactors[2][2]);
    EXPECT_FALSE(figures.vecFactors[4][0]);
    // 1-2: years 0, 1, 2 (year 3 undefined): (200 + 150 + 300) / (100 + 100 + 200).
    EXPECT_TRUE(same(figures.vecLinkRatios[0].dVolumeWeighted, 650.0 / 400.0));
    // Latest three with both cells: years 3, 2, 1 -> (300 + 150) / (200 + 100), year 3 undefined.
    EXPECT_TRUE(same(figures.vecLinkRatios[0].dVolumeWeighted3, 450.0 / 300.0));
    // 2-3: years 0, 1, 3: (220 + 180 + 60) / (200 + 150 + 50).
    EXPECT_TRUE(same(figures.vecLinkRatios[1].dVolumeWeighted, 460.0 / 400.0));
    // 3-4: years 0, 1: (231 + 180) / (220 + 180).
    EXPECT_TRUE(same(figures.vecLinkRatios[2].dVolumeWeighted, 411.0 / 400.0));
    const development::AccidentYear& year4 = figures.chainLadder.vecYears[4];
    EXPECT_EQ(1, year4.nLatestDevelopment);
    EXPECT_TRUE(same(year4.dLatest, 400.0));
    EXPECT_TRUE(same(year4.dToUltimate, figures.toUltimateFrom(1)));
    EXPECT_EQ(4, figures.chainLadder.vecYears[2].nLatestDevelopment);
    EXPECT_TRUE(same(figures.chainLadder.vecYears[2].dLatest, 363.0));
    // A row whose every cell is missing has no latest figure.
    const DevelopmentFigures empty = computeDevelopment({{dMissing, dMissing}, {5}}, 2);
    EXPECT_EQ(0, empty.chainLadder.vecYears[0].nLatestDevelopment);
    EXPECT_FALSE(empty.chainLadder.vecYears[0].dLatest);
    EXPECT_EQ(5.0, empty.chainLadder.dTotalLatest);
}

} // namespace
