// Robust statistics over peers on samples worked by hand, and the
// Kolmogorov-Smirnov test against published critical values.
#include "development/PeerStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using development::PeerDistribution;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PeerStatisticsTest, DistributionWorkedByHand) {
    // 1, 2, 3, 4, 100: median 3; absolute deviations 2, 1, 0, 1, 97, whose
    // median (the MAD) is 1. The NaN is left out.
    const PeerDistribution peers({4, 100, kNaN, 1, 3, 2});
    EXPECT_EQ(peers.count(), 5u);
    EXPECT_EQ(peers.median(), 3.0);
    EXPECT_EQ(peers.mad(), 1.0);
    struct Case {
        double x;
        double dPercentile;  // (below + equal / 2) / 5 x 100
        double dZ;           // (x - 3) / 1.4826
    };
    const Case aCases[] = {
        {3, (2 + 0.5) / 5 * 100, 0.0},     {100, (4 + 0.5) / 5 * 100, 97 / 1.4826},
        {1, 0.5 / 5 * 100, -2 / 1.4826},   {2.5, 2.0 / 5 * 100, -0.5 / 1.4826},
        {0, 0.0, -3 / 1.4826},             {1000, 100.0, 997 / 1.4826},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE("x = " + std::to_string(c.x));
        EXPECT_DOUBLE_EQ(*peers.percentileRank(c.x), c.dPercentile);
        EXPECT_DOUBLE_EQ(*peers.robustZ(c.x), c.dZ);
    }
    // Quantiles between order statistics: p = 0.1 lies at position 1.4.
    EXPECT_DOUBLE_EQ(*peers.quantile(0.1), 1.4);
    EXPECT_DOUBLE_EQ(*peers.quantile(0.9), 4 + 0.6 * 96);
    const std::vector<double> vecQuartiles = {2, 3, 4};
    EXPECT_EQ(development::quartileLimits(peers), vecQuartiles);
    EXPECT_FALSE(peers.percentileRank(kNaN));
    EXPECT_FALSE(peers.robustZ(kNaN));
}

TEST(PeerStatisticsTest, EvenCountTiesAndNoSpread) {
    // 1, 2, 3, 4: median 2.5, deviations 1.5, 0.5, 0.5, 1.5, MAD 1.
    const PeerDistribution even({4, 1, 3, 2});
    EXPECT_EQ(even.median(), 2.5);
    EXPECT_EQ(even.mad(), 1.0);
    EXPECT_DOUBLE_EQ(*even.quantile(0.25), 1.75);
    // Ties count half: 5, 5, 5, 7 ranks 5 at (0 + 3/2) / 4.
    const PeerDistribution tied({5, 5, 7, 5});
    EXPECT_DOUBLE_EQ(*tied.percentileRank(5), 37.5);
    // Three of four share the median: MAD 0, no robust z for any value.
    EXPECT_EQ(tied.mad(), 0.0);
    EXPECT_FALSE(tied.robustZ(7));
    EXPECT_FALSE(tied.robustZ(5));
    // Nothing to compare with.
    const PeerDistribution none({kNaN});
    EXPECT_EQ(none.count(), 0u);
    EXPECT_FALSE(none.median());
    EXPECT_FALSE(none.mad());
    EXPECT_FALSE(none.quantile(0.5));
    EXPECT_FALSE(none.percentileRank(1));
    EXPECT_FALSE(none.robustZ(1));
    EXPECT_TRUE(development::quartileLimits(none).empty());
}

TEST(PeerStatisticsTest, Bands) {
    const std::vector<double> vecLimits = {10, 100};
    struct Case {
        double x;
        int nBand;
    };
    // A limit belongs to the band above it.
    const Case aCases[] = {{-5, 0}, {9.99, 0}, {10, 1}, {50, 1}, {100, 2}, {1e12, 2}};
    for (const Case& c : aCases)
        EXPECT_EQ(development::bandOf(c.x, vecLimits), c.nBand) << "x = " << c.x;
    EXPECT_FALSE(development::bandOf(kNaN, vecLimits));
    EXPECT_EQ(development::bandOf(5, {}), 0);
}

TEST(PeerStatisticsTest, UniformityCriticalValuesAgainstTheExactTable) {
    // The exact two-sided 5% critical values of D_n: Miller (1956), "Table of
    // percentage points of Kolmogorov statistics", JASA 51, Table 1.
    struct Case {
        std::size_t n;
        double dCritical;
    };
    const Case aCases[] = {{5, 0.56328}, {10, 0.40925}, {20, 0.29408}, {30, 0.24170}};
    for (const Case& c : aCases) {
        std::vector<double> vecU;
        for (std::size_t i = 0; i < c.n; ++i)
            vecU.push_back((static_cast<double>(i) + 0.5) / static_cast<double>(c.n));
        const auto test = development::uniformityTest(vecU);
        ASSERT_TRUE(test);
        EXPECT_NEAR(test->dCritical, c.dCritical, 0.002) << "n = " << c.n;
        // Probabilities at the centres of n equal cells: D_n = 1 / (2n), far from rejected.
        EXPECT_NEAR(test->dStatistic, 0.5 / static_cast<double>(c.n), 1e-12);
        EXPECT_FALSE(test->bRejected);
        EXPECT_GT(test->dPValue, 0.99);
    }
}

TEST(PeerStatisticsTest, UniformityStatisticWorkedByHand) {
    struct Case {
        const char* szWhat;
        std::vector<double> vecU;
        double dStatistic;
        bool bRejected;
    };
    const Case aCases[] = {
        // Sorted u_i = 0.1 i: the largest gap is i/n - u_i = 1.0 - 0.5 at i = 5.
        {"lower half", {0.5, 0.1, 0.3, 0.2, 0.4}, 0.5, false},
        // All ten at 0.95: u_1 - 0/10 = 0.95.
        {"piled at the top", std::vector<double>(10, 0.95), 0.95, true},
        // The NaN is left out; 0.0 to 1.0 in quarters: each step misses by 1/5.
        {"quarters", {0.0, 0.25, kNaN, 0.5, 0.75, 1.0}, 0.2, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        const auto test = development::uniformityTest(c.vecU);
        ASSERT_TRUE(test);
        EXPECT_DOUBLE_EQ(test->dStatistic, c.dStatistic);
        EXPECT_EQ(test->bRejected, c.bRejected);
        EXPECT_EQ(test->bRejected, test->dPValue < 0.05);
    }
    // The critical value is Kolmogorov's 5% point over Stephens' scale.
    const auto test = development::uniformityTest({0.1, 0.3, 0.5, 0.7, 0.9, 0.2, 0.4, 0.6, 0.8, 0.95});
    ASSERT_TRUE(test);
    const double dScale = std::sqrt(10.0) + 0.12 + 0.11 / std::sqrt(10.0);
    EXPECT_NEAR(test->dCritical * dScale, 1.3581, 1e-4);  // Kolmogorov's 5% point, sqrt(-ln(0.025) / 2) to 4 places
    // Too few to test.
    EXPECT_FALSE(development::uniformityTest({0.1, 0.5, 0.9, 0.2}));
    EXPECT_FALSE(development::uniformityTest({0.1, 0.5, 0.9, 0.2, kNaN}));
}

TEST(PeerStatisticsTest, NormalDistribution) {
    // Standard normal points, Abramowitz and Stegun (1964), Table 26.5.
    EXPECT_NEAR(development::normalQuantile(0.975), 1.959964, 1e-6);
    EXPECT_NEAR(development::normalQuantile(0.75), 0.674490, 1e-6);
    EXPECT_NEAR(development::normalCdf(1.959964), 0.975, 1e-7);
    EXPECT_DOUBLE_EQ(development::normalCdf(0.0), 0.5);
    EXPECT_THROW(development::normalQuantile(1.0), std::invalid_argument);
    EXPECT_NEAR(development::kMadScale, 1.0 / development::normalQuantile(0.75), 1e-4);
}

} // namespace
