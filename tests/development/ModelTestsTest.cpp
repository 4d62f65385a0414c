// Mack's two tests of the chain ladder's assumptions: the RAA triangle against
// the figures Mack (1994) publishes for it, and small cases worked by hand for
// what the paper leaves open (ties, missing factors, too few factors).
#include "development/DevelopmentFigures.h"
#include "development/ModelTests.h"
#include "tests/development/PublishedTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using development::calendarYearTest;
using development::correlationTest;
using development::Factors;

const std::optional<double> kNone;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

Factors raaFactors() {
    const development::Rows vecRows = published::raa();
    EXPECT_EQ(vecRows.size(), 10u);
    return development::computeDevelopment(vecRows, 10).vecFactors;
}

TEST(ModelTestsTest, CalendarYearTestOfRaaAsMackPublishesIt) {
    const auto test = calendarYearTest(raaFactors());
    ASSERT_TRUE(test);
    // Mack (1994), appendix H, on the RAA triangle: Z = 14, E[Z] = 12.875.
    EXPECT_EQ(test->nZ, 14);
    EXPECT_NEAR(test->dExpected, 12.875, 1e-12);
    // Mack prints Var[Z] = 3.637, which these diagonals cannot give: they hold
    // n = 2, 3, 4, 4, 4, 6, 8, 8 factors split at a median (E[Z] = 12.875
    // confirms the sizes), and the exact variance of Z_j = min(S, n - S), S
    // binomial(n, 1/2), is 1/4, 3/16, 7/16 (three times), 159/256 and
    // 823/1024 (twice): 3.978516 in all. Mack's own formula gives the same,
    // and no diagonal sizes give E[Z] = 12.875 with Var[Z] = 3.637.
    EXPECT_NEAR(test->dVariance, 1.0 / 4 + 3.0 / 16 + 3 * 7.0 / 16 + 159.0 / 256 + 2 * 823.0 / 1024, 1e-12);
    // Inside the 95% interval: no calendar-year effect (Mack's conclusion).
    EXPECT_TRUE(test->bInside);
    EXPECT_NEAR(test->dLower, 12.875 - 1.959964 * std::sqrt(test->dVariance), 1e-5);
    EXPECT_NEAR(test->dUpper, 12.875 + 1.959964 * std::sqrt(test->dVariance), 1e-5);
    // The nine diagonals of factors, the oldest with the single factor of 1981 (adding 0).
    ASSERT_EQ(test->vecDiagonals.size(), 9u);
    EXPECT_EQ(test->vecDiagonals.front().nSmall + test->vecDiagonals.front().nLarge, 1);
    EXPECT_EQ(test->vecDiagonals.front().dVariance, 0.0);
}

TEST(ModelTestsTest, CorrelationTestOfRaaAsMackPublishesIt) {
    const auto test = correlationTest(raaFactors());
    ASSERT_TRUE(test);
    // Mack (1994), appendix G, on the RAA triangle: T = 0.0696 (0.06955782), Var[T] = 1/28.
    EXPECT_NEAR(test->dT, 0.06955782, 5e-8);
    EXPECT_NEAR(test->dVariance, 1.0 / 28, 1e-15);
    // Inside the 50% interval +-0.67 / sqrt(28): the factors are taken as uncorrelated.
    EXPECT_TRUE(test->bInside);
    EXPECT_NEAR(test->dUpper, 0.6744898 / std::sqrt(28.0), 1e-7);
    EXPECT_EQ(test->dLower, -test->dUpper);
    // T_k for k = 1 to 7 (Mack's k = 2 to I - 2), weighted by 7 down to 1 pairs less one.
    ASSERT_EQ(test->vecAges.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(test->vecAges[k].nDevelopment, static_cast<int>(k) + 1);
        EXPECT_EQ(test->vecAges[k].nPairs, 8 - static_cast<int>(k));
        EXPECT_EQ(test->vecAges[k].dWeight, 7.0 - static_cast<double>(k));
    }
}

// The calendar-year test on factors worked by hand:
//
//   year   age 1   age 2   age 3      S/L: age 1 median 2.0, age 2 median 1.15,
//     0     2.0     1.2     1.05           age 3 median 1.05
//     1     3.0     1.1
//     2     1.5
//
// Diagonal 0 holds 2.0 (the median: neither); diagonal 1 holds 3.0 (L) and
// 1.2 (L); diagonal 2 holds 1.5 (S), 1.1 (S) and 1.05 (neither). Each of
// diagonals 1 and 2 has n = 2: Z_j = 0, E[Z_j] = 1 - 2/4 = 0.5, Var[Z_j] =
// 2/4 - 2/4 + 0.5 - 0.25 = 0.25 (Z_j is 0 or 1 with probability 1/2 each).
TEST(ModelTestsTest, CalendarYearTestWorkedByHand) {
    const Factors vecFactors = {{2.0, 1.2, 1.05}, {3.0, 1.1}, {1.5}, {}};
    const auto test = calendarYearTest(vecFactors);
    ASSERT_TRUE(test);
    struct Case {
        int nDiagonal, nSmall, nLarge, nZ;
        double dExpected, dVariance;
    };
    //  diagonal  S  L  Z  E[Z_j]  Var[Z_j]
    const Case aCases[] = {{0, 0, 0, 0, 0.0, 0.0}, {1, 0, 2, 0, 0.5, 0.25}, {2, 2, 0, 0, 0.5, 0.25}};
    ASSERT_EQ(test->vecDiagonals.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& diagonal = test->vecDiagonals[k];
        const Case& c = aCases[k];
        EXPECT_EQ(diagonal.nDiagonal, c.nDiagonal);
        EXPECT_EQ(diagonal.nSmall, c.nSmall) << "diagonal " << k;
        EXPECT_EQ(diagonal.nLarge, c.nLarge) << "diagonal " << k;
        EXPECT_EQ(diagonal.nZ, c.nZ) << "diagonal " << k;
        EXPECT_DOUBLE_EQ(diagonal.dExpected, c.dExpected) << "diagonal " << k;
        EXPECT_DOUBLE_EQ(diagonal.dVariance, c.dVariance) << "diagonal " << k;
    }
    EXPECT_EQ(test->nZ, 0);
    EXPECT_DOUBLE_EQ(test->dExpected, 1.0);
    EXPECT_DOUBLE_EQ(test->dVariance, 0.5);
    // 1 +- 1.96 sqrt(0.5) holds 0.
    EXPECT_TRUE(test->bInside);
}

TEST(ModelTestsTest, CalendarYearMomentsOfLargerDiagonals) {
    // One diagonal of n factors, each the larger of its age's two (the other
    // on the next diagonal): E[Z_j] and Var[Z_j] of Z_j = min(S, L), S
    // binomial(n, 1/2), enumerated by hand: n = 3: Z is 0 with probability
    // 2/8, else 1; n = 4: 0 (2/16), 1 (8/16), 2 (6/16).
    struct Case {
        int n;
        double dExpected, dVariance;
    };
    const Case aCases[] = {{3, 0.75, 0.75 - 0.75 * 0.75}, {4, 1.25, 2.0 - 1.25 * 1.25}};
    for (const Case& c : aCases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        // Year i has its factor of age n - 1 - i on diagonal n - 1 (large) and,
        // in year i + 1, a smaller one on diagonal n.
        Factors vecFactors(static_cast<std::size_t>(c.n) + 1, std::vector<std::optional<double>>(c.n));
        for (int i = 0; i < c.n; ++i) {
            const std::size_t j = static_cast<std::size_t>(c.n - 1 - i);
            vecFactors[static_cast<std::size_t>(i)][j] = 2.0;
            vecFactors[static_cast<std::size_t>(i) + 1][j] = 1.0;
        }
        const auto test = calendarYearTest(vecFactors);
        ASSERT_TRUE(test);
        const auto& diagonal = test->vecDiagonals.front();
        EXPECT_EQ(diagonal.nDiagonal, c.n - 1);
        EXPECT_EQ(diagonal.nLarge, c.n);
        EXPECT_DOUBLE_EQ(diagonal.dExpected, c.dExpected);
        EXPECT_DOUBLE_EQ(diagonal.dVariance, c.dVariance);
        // Every diagonal all large or all small: Z = 0, far below E[Z].
        EXPECT_EQ(test->nZ, 0);
        EXPECT_DOUBLE_EQ(test->dExpected, 2 * c.dExpected);
    }
}

TEST(ModelTestsTest, CorrelationWithTiesTakesMeanRanks) {
    // Ages 1 and 2 of three years: 1.5, 1.5, 2.0 (ranks 1.5, 1.5, 3) against
    // 1.1, 1.2, 1.3 (ranks 1, 2, 3). Pearson of the ranks: sum dx dy = 1.5,
    // sum dx^2 = 1.5, sum dy^2 = 2, so T_1 = 1.5 / sqrt(3) = 0.8660 (Mack's
    // 1 - 6 sum d^2 / (n^3 - n) would give 0.875, which holds without ties
    // only). Age 3 has a single factor: no pair with age 2.
    const Factors vecFactors = {{1.5, 1.1, 1.01}, {1.5, 1.2}, {2.0, 1.3}, {1.7}};
    const auto test = correlationTest(vecFactors);
    ASSERT_TRUE(test);
    ASSERT_EQ(test->vecAges.size(), 1u);
    EXPECT_EQ(test->vecAges[0].nPairs, 3);
    EXPECT_NEAR(test->vecAges[0].dSpearman, 1.5 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(test->dT, 1.5 / std::sqrt(3.0), 1e-15);
    EXPECT_DOUBLE_EQ(test->dVariance, 0.5);
    EXPECT_FALSE(test->bInside);  // 0.866 > 0.674 sqrt(0.5) = 0.477
}

TEST(ModelTestsTest, MissingFactorsTakeNoPart) {
    // Year 1's factor of age 2 is missing (a NaN cell or an undefined factor):
    // ages 1 and 2 pair years 0, 2 and 3 only; ranks 1, 3, 2 against 1, 3, 2
    // give T_1 = 1. Ages 2 and 3 pair years 0 and 2: ranks (1, 2) and (2, 1),
    // T_2 = -1. T = (2 x 1 + 1 x -1) / 3.
    const Factors vecFactors = {{1.2, 1.1, 1.05}, {1.3, kNaN, 1.0}, {1.9, 1.4, 1.01}, {1.5, 1.2}, {1.4, kNone}};
    const auto test = correlationTest(vecFactors);
    ASSERT_TRUE(test);
    ASSERT_EQ(test->vecAges.size(), 2u);
    EXPECT_EQ(test->vecAges[0].nPairs, 3);
    EXPECT_DOUBLE_EQ(test->vecAges[0].dSpearman, 1.0);
    EXPECT_EQ(test->vecAges[1].nPairs, 2);
    EXPECT_DOUBLE_EQ(test->vecAges[1].dSpearman, -1.0);
    EXPECT_DOUBLE_EQ(test->dT, 1.0 / 3);
    EXPECT_DOUBLE_EQ(test->dVariance, 1.0 / 3);
}

TEST(ModelTestsTest, TooFewFactorsGiveNoTest) {
    struct Case {
        const char* szWhat;
        Factors vecFactors;
    };
    const Case aCases[] = {
        {"no factors", {}},
        {"one accident year", {{1.5, 1.2, 1.1}}},
        {"a factor per age", {{1.5, 1.2}, {1.4}}},
        // Ages that pair but whose factors of one age all tie have no rank
        // correlation; their diagonals split nothing at the median.
        {"tied factors", {{1.0, 1.0}, {1.0, 1.0}, {1.0}}},
        // Factors that a missing cell left undefined.
        {"missing factors", {{2.0, 1.2}, {3.0, kNaN}, {kNone}}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_FALSE(calendarYearTest(c.vecFactors));
        EXPECT_FALSE(correlationTest(c.vecFactors));
    }
}

} // namespace
