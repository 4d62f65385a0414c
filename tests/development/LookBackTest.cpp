// The look back on the RAA triangle cut 5 years back, worked by hand from
// the triangle's cells; Mack's total where every year reaches the same age;
// the premium methods; and the cases where nothing can be compared.
#include "development/LookBack.h"
#include "development/Mack.h"

#include "PublishedTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using development::LookBack;
using development::LookBackMethod;
using development::LookBackOptions;
using development::Rows;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

LookBackOptions back(int nYears, LookBackMethod eMethod = LookBackMethod::ChainLadder,
                     std::optional<double> dRatio = std::nullopt) {
    LookBackOptions options;
    options.nYearsBack = nYears;
    options.eMethod = eMethod;
    options.dExpectedLossRatio = dRatio;
    return options;
}

// RAA (Mack 1994, table 1) cut 5 years back, at the end of 1985:
//
//   1981   5012   8269  10907  11805  13539
//   1982    106   4285   5396  10666
//   1983   3410   8992  13873
//   1984   5655  11555
//   1985   1092
//
// Its volume-weighted factors, and the figures of 1982 to 1985 at age 5 that
// the diagonals of 1986 to 1989 show: 13782, 18735, 23425, 25955.
const double kF1 = (8269. + 4285 + 8992 + 11555) / (5012 + 106 + 3410 + 5655);
const double kF2 = (10907. + 5396 + 13873) / (8269 + 4285 + 8992);
const double kF3 = (11805. + 10666) / (10907 + 5396);
const double kF4 = 13539. / 11805;

TEST(LookBackTest, RaaCutFiveYearsBackWorkedByHand) {
    const LookBack look = development::lookBack(published::raa(), 10, {}, back(5));
    EXPECT_EQ(look.nCutLastDevelopment, 5);
    struct Case {
        int nRow, nCutDevelopment;
        double dLatestAtCut, dExpected, dActual;
    };
    //  row  age at cut  latest  expected at age 5                actual
    const Case aCases[] = {
        {1, 4, 10666, 10666 * kF4, 13782},
        {2, 3, 13873, 13873 * kF3 * kF4, 18735},
        {3, 2, 11555, 11555 * kF2 * kF3 * kF4, 23425},
        {4, 1, 1092, 1092 * kF1 * kF2 * kF3 * kF4, 25955},
    };
    ASSERT_EQ(look.vecYears.size(), 4u);
    double dExpected = 0, dActual = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& year = look.vecYears[k];
        const Case& c = aCases[k];
        SCOPED_TRACE("row " + std::to_string(c.nRow));
        EXPECT_EQ(year.nRow, c.nRow);
        EXPECT_EQ(year.nCutDevelopment, c.nCutDevelopment);
        EXPECT_EQ(year.nTargetDevelopment, 5);
        EXPECT_EQ(year.dLatestAtCut, c.dLatestAtCut);
        EXPECT_NEAR(*year.figures.dExpected, c.dExpected, 1e-9 * c.dExpected);
        EXPECT_EQ(*year.figures.dActual, c.dActual);
        EXPECT_NEAR(*year.figures.dRatio, c.dActual / c.dExpected, 1e-12);
        const double dDistance = (c.dActual - c.dExpected) / *year.figures.dStdError;
        EXPECT_NEAR(*year.figures.dDistance, dDistance, 1e-12);
        EXPECT_NEAR(*year.figures.dPercentile, development::normalCdf(dDistance), 1e-12);
        dExpected += c.dExpected;
        dActual += c.dActual;
    }
    EXPECT_NEAR(*look.total.dExpected, dExpected, 1e-9 * dExpected);
    EXPECT_EQ(*look.total.dActual, dActual);
    // 1985 grew from 1,092 to 25,955, over four times its projection, yet
    // within two standard errors: from age 1 the band is wide.
    EXPECT_GT(*look.vecYears[3].figures.dRatio, 4.0);
    EXPECT_LT(*look.vecYears[3].figures.dDistance, 2.0);
    EXPECT_TRUE(look.strReason.empty());
}

TEST(LookBackTest, StandardErrorsAreMacksOfTheCutTriangle) {
    // Every year reaches the cut's last age: the errors of each year and of the
    // total are Mack's of the cut triangle, the total with its covariance terms.
    const Rows vecRows = published::raa();
    const LookBack look = development::lookBack(vecRows, 10, {}, back(5));
    const Rows vecCut = development::cutTriangle(vecRows, 10, 5);
    ASSERT_EQ(vecCut.size(), 5u);
    EXPECT_EQ(vecCut[0].size(), 5u);
    EXPECT_EQ(vecCut[4].size(), 1u);
    const development::MackFit fit = development::fitMack(vecCut, 5);
    for (const auto& year : look.vecYears)
        EXPECT_DOUBLE_EQ(*year.figures.dStdError, *fit.reserves.vecYears[static_cast<std::size_t>(year.nRow)].dStdError)
            << "row " << year.nRow;
    EXPECT_NEAR(*look.total.dStdError, *fit.reserves.total.dStdError, 1e-9 * *fit.reserves.total.dStdError);
}

TEST(LookBackTest, YearsThatReachDifferentAges) {
    // Cut 2 years back the cut triangle develops to age 8; 1982 and 1983 reach
    // it, the younger years only the ages they have at the end of 1990.
    const LookBack look = development::lookBack(published::raa(), 10, {}, back(2));
    EXPECT_EQ(look.nCutLastDevelopment, 8);
    const int aTargets[] = {8, 8, 7, 6, 5, 4, 3};
    ASSERT_EQ(look.vecYears.size(), 7u);
    double dSquares = 0, dSum = 0;
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(look.vecYears[k].nRow, static_cast<int>(k) + 1);
        EXPECT_EQ(look.vecYears[k].nTargetDevelopment, aTargets[k]);
        dSquares += *look.vecYears[k].figures.dStdError * *look.vecYears[k].figures.dStdError;
        dSum += *look.vecYears[k].figures.dStdError;
    }
    // The years share factors, so their errors correlate: the total's lies
    // between independence and full correlation.
    EXPECT_GT(*look.total.dStdError, std::sqrt(dSquares) * (1 + 1e-9));
    EXPECT_LT(*look.total.dStdError, dSum);
    // 1984 from age 5 (23,425 at the end of 1988) to 7 with the cut's factors
    // of ages 5 (from 1981 to 1983) and 6 (1981 and 1982); its actual is its
    // cell of 1990.
    const double dF5 = (16181. + 15599 + 22214) / (13539 + 13782 + 18735);
    const double dF6 = (18009. + 15496) / (16181 + 15599);
    EXPECT_NEAR(*look.vecYears[2].figures.dExpected, 23425 * dF5 * dF6, 1e-9 * 23425);
    EXPECT_EQ(*look.vecYears[2].figures.dActual, 27067);
}

TEST(LookBackTest, PremiumMethods) {
    // Premiums of 20,000 for every year; the cut's last age is 5, so each
    // year's expected loss at age 5 is ratio x premium and the unreported share
    // from age a is 1 - 1 / F(a), F(a) the factor from a to 5.
    const development::Premiums premiums(10, 20000.0);
    const double aToAge5[] = {kF1 * kF2 * kF3 * kF4, kF2 * kF3 * kF4, kF3 * kF4, kF4};
    const double aLatest[] = {1092, 11555, 13873, 10666};   // ages 1, 2, 3, 4
    // Cape Cod: the latest figures of 1981 to 1985 at the cut over the used-up premium.
    const double dCapeCod = (13539. + 10666 + 13873 + 11555 + 1092) /
                            (20000 + 20000 / aToAge5[3] + 20000 / aToAge5[2] + 20000 / aToAge5[1] + 20000 / aToAge5[0]);
    struct Case {
        const char* szWhat;
        LookBackMethod eMethod;
        double dRatio;
    };
    const Case aCases[] = {{"Bornhuetter-Ferguson", LookBackMethod::BornhuetterFerguson, 1.1},
                           {"Cape Cod", LookBackMethod::CapeCod, dCapeCod}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        const LookBackOptions options = back(5, c.eMethod, 1.1);
        const LookBack look = development::lookBack(published::raa(), 10, premiums, options);
        const LookBack ladder = development::lookBack(published::raa(), 10, premiums, back(5));
        ASSERT_EQ(look.vecYears.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            const auto& year = look.vecYears[k];
            const std::size_t a = static_cast<std::size_t>(year.nCutDevelopment - 1);
            const double dExpected = aLatest[a] + (1 - 1 / aToAge5[a]) * c.dRatio * 20000;
            EXPECT_NEAR(*year.figures.dExpected, dExpected, 1e-9 * dExpected) << "row " << year.nRow;
            // The band is the chain ladder's.
            EXPECT_EQ(year.figures.dStdError, ladder.vecYears[k].figures.dStdError);
        }
        EXPECT_EQ(look.total.dStdError, ladder.total.dStdError);
    }
    // Without a ratio Bornhuetter-Ferguson projects nothing, and says so.
    const LookBack none = development::lookBack(published::raa(), 10, premiums,
                                                back(5, LookBackMethod::BornhuetterFerguson));
    EXPECT_FALSE(none.total.dExpected);
    EXPECT_EQ(none.strReason, "no expected loss ratio at the cut");
}

TEST(LookBackTest, CutLossRatio) {
    // The chain ladder of the cut to age 5 over the premiums of 1981 to 1985.
    const development::Premiums premiums(10, 20000.0);
    const double dUltimates = 13539 + 10666 * kF4 + 13873 * kF3 * kF4 + 11555 * kF2 * kF3 * kF4 +
                              1092 * kF1 * kF2 * kF3 * kF4;
    EXPECT_NEAR(*development::cutLossRatio(published::raa(), 10, premiums, 5), dUltimates / 100000, 1e-12);
}

TEST(LookBackTest, NothingToCompare) {
    struct Case {
        const char* szWhat;
        Rows vecRows;
        int nYearsBack;
        const char* szReason;
    };
    const Rows vecFull = {{10, 20, 30}, {10, 20, 30}, {10, 20}, {10}};
    const Case aCases[] = {
        {"cut before the first year", vecFull, 4, "no filled cell at the evaluation 4 years back"},
        {"only first cells at the cut", vecFull, 3, "no cell beyond age 1 at the evaluation 3 years back"},
        // Cut 1 back the triangle reaches age 3 and its years 1 to 2 develop;
        // their cells on the latest diagonal are missing.
        {"missing later diagonal", {{10, 20, 30}, {10, 20, kNaN}, {10, kNaN}, {kNaN}}, 1, "no figure on the later diagonals"},
        // The years older than the latest diagonal are missing, so the cut
        // holds the first cells alone.
        {"rows without cells", {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {10, 20}, {10}}, 1,
         "no cell beyond age 1 at the evaluation 1 year back"},
        // Development 1 to 2 has one factor at the cut: no sigma^2 to extrapolate from.
        {"too few factors for Mack", {{10, 20, 30}, {10, 25}, {10}}, 1,
         "Mack's standard error is undefined at the cut (an age with fewer than two factors, or a latest figure of 0 "
         "or less)"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        const LookBack look = development::lookBack(c.vecRows, 3, {}, back(c.nYearsBack));
        EXPECT_FALSE(look.total.dDistance);
        EXPECT_EQ(look.strReason, c.szReason);
    }
    EXPECT_THROW(development::lookBack(vecFull, 3, {}, back(0)), std::invalid_argument);
}

TEST(LookBackTest, SummaryOfALine) {
    // Six companies' totals: five with a distance, one without.
    const double aDistances[] = {-0.5, 1.5, -2.5, 0.1, 3.0};
    std::vector<LookBack> vecLooks(6);
    for (std::size_t k = 0; k < 5; ++k) {
        vecLooks[k].total.dDistance = aDistances[k];
        vecLooks[k].total.dPercentile = development::normalCdf(aDistances[k]);
    }
    const development::LookBackSummary summary = development::summarise(vecLooks);
    EXPECT_EQ(summary.nCompanies, 5);
    EXPECT_EQ(summary.nInsideOne, 2);   // -0.5, 0.1
    EXPECT_EQ(summary.nInsideTwo, 3);   // and 1.5
    const std::vector<double> vecSorted = {-2.5, -0.5, 0.1, 1.5, 3.0};
    EXPECT_EQ(summary.vecDistances, vecSorted);
    ASSERT_TRUE(summary.uniformity);
    EXPECT_EQ(summary.uniformity->nCount, 5u);
    // Four of five: too few for the uniformity test.
    vecLooks[4].total.dDistance.reset();
    EXPECT_FALSE(development::summarise(vecLooks).uniformity);
}

} // namespace
