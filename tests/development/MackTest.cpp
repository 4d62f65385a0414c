// Mack's standard errors: the RAA and Taylor-Ashe triangles against the
// figures Mack publishes for them, a small triangle worked by hand (with a
// sigma^2 of 0 before the last), the triangles the model cannot be fitted to,
// missing cells and the tail.
#include "development/Mack.h"
#include "tests/development/PublishedTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using development::fitMack;
using development::MackFit;
using development::MackOptions;
using development::Rows;
using development::SigmaExtrapolation;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string show(const std::optional<double>& d) { return d ? std::to_string(*d) : "undefined"; }

//! \p dActual rounds to \p dExpected at the precision \p dUnit of the published figure.
::testing::AssertionResult publishedAs(const std::optional<double>& dActual, double dExpected, double dUnit) {
    if (dActual && std::abs(*dActual - dExpected) <= dUnit / 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(dActual) << ", published " << dExpected;
}

::testing::AssertionResult near(const std::optional<double>& dActual, double dExpected) {
    if (dActual && std::abs(*dActual - dExpected) <= 1e-9 * std::max(1.0, std::abs(dExpected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(dActual) << ", expected " << dExpected;
}

TEST(MackTest, RaaAsMack1994PublishesIt) {
    // Mack (1994), "Measuring the variability of chain ladder reserve
    // estimates", table of the standard errors of the RAA reserves by accident
    // year (1982-1990) and in total, with the extrapolated last sigma^2.
    const double aStdErrors[] = {206, 623, 747, 1469, 2002, 2209, 5358, 6333, 24566};
    const MackFit fit = fitMack(published::raa(), 10);
    ASSERT_EQ(fit.reserves.vecYears.size(), 10u);
    EXPECT_TRUE(near(fit.reserves.vecYears[0].dStdError, 0.0)) << "1981 is fully developed";
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(publishedAs(fit.reserves.vecYears[i].dStdError, aStdErrors[i - 1], 1)) << "year " << 1981 + i;
    EXPECT_TRUE(publishedAs(fit.reserves.total.dStdError, 26909, 1));
    // The chain-ladder reserve the paper states beside them: 52,135.
    EXPECT_TRUE(publishedAs(fit.reserves.total.dReserve, 52135, 1));
    // The same to the cent as the R package ChainLadder's Mack model of RAA
    // prints them with Mack's extrapolation: 26,909.01 and 52,135.23.
    EXPECT_TRUE(publishedAs(fit.reserves.total.dStdError, 26909.01, 0.01));
    EXPECT_TRUE(publishedAs(fit.reserves.total.dReserve, 52135.23, 0.01));
    // The last sigma^2 is min(sigma^4_8 / sigma^2_7, sigma^2_7, sigma^2_8) = sigma^2_7 here.
    EXPECT_TRUE(fit.vecDevelopments[8].bExtrapolated);
    EXPECT_TRUE(near(fit.vecDevelopments[8].dSigma2, *fit.vecDevelopments[6].dSigma2));
}

TEST(MackTest, RaaWithTheLogLinearSigma) {
    // The total standard error of RAA with the last sigma^2 from the line
    // through ln sigma^2_j: 26,880.74, the figure of the R package
    // ChainLadder's Mack model of RAA with its default, log-linear sigma.
    MackOptions options;
    options.eExtrapolation = SigmaExtrapolation::LogLinear;
    const MackFit fit = fitMack(published::raa(), 10, options);
    EXPECT_TRUE(publishedAs(fit.reserves.total.dStdError, 26880.74, 0.01));
}

TEST(MackTest, TaylorAsheAsMack1993PublishesIt) {
    // Mack (1993), "Distribution-free calculation of the standard error of
    // chain ladder reserve estimates", the example of Taylor and Ashe's
    // triangle: total reserve 18,680,856, its standard error 2,447,095;
    // accident year 10: reserve 4,625,811.
    const MackFit fit = fitMack(published::taylorAshe(), 10);
    EXPECT_TRUE(publishedAs(fit.reserves.total.dReserve, 18680856, 1));
    EXPECT_TRUE(publishedAs(fit.reserves.total.dStdError, 2447095, 1));
    // As the R package ChainLadder prints them for its GenIns triangle:
    // 18,680,855.6 and 2,447,094.86.
    EXPECT_TRUE(publishedAs(fit.reserves.total.dReserve, 18680855.6, 0.1));
    EXPECT_TRUE(publishedAs(fit.reserves.total.dStdError, 2447094.86, 0.01));
    EXPECT_TRUE(publishedAs(fit.reserves.vecYears[9].dReserve, 4625811, 1));
    // 13% of the reserve.
    EXPECT_TRUE(publishedAs(fit.reserves.total.dCv, 0.13, 0.01));
}

// The hand-worked triangle, four ages:
//
//   year   dev 1  dev 2  dev 3  dev 4     factors 1-2  2-3   3-4
//     0       10     20     30     33              2   1.5   1.1
//     1       20     40     50                     2   1.25
//     2       30     60                            2
//     3       40
//
// f_1 = 2 with sigma^2_1 = 0; f_2 = 80 / 60 = 4/3 with
// sigma^2_2 = 20 (1.5 - 4/3)^2 + 40 (1.25 - 4/3)^2 = 5/6 and
// se(f_2)^2 = (5/6) / 60 = 1/72; f_3 = 1.1 from one factor, its sigma^2 by
// Mack's rule min(sigma^4_2 / sigma^2_1, ...) = 0 since sigma^2_1 = 0.
// Year 1: nothing left but development 3, without variance: 0.
// Year 2: mse = 1.1^2 (5/6 x 60 + 60^2 / 72) = 121, standard error 11.
// Year 3: C(3, 2) = 80: mse = 1.21 (5/6 x 80 + 80^2 / 72).
// Total: process 1.21 x 5/6 x (60 + 80), parameter 1.21 x (60 + 80)^2 / 72.
const Rows kHandRows = {{10, 20, 30, 33}, {20, 40, 50}, {30, 60}, {40}};

void expectHandFigures(const MackFit& fit) {
    ASSERT_EQ(fit.vecDevelopments.size(), 3u);
    EXPECT_TRUE(near(fit.vecDevelopments[0].dSigma2, 0.0));
    EXPECT_TRUE(near(fit.vecDevelopments[1].dSigma2, 5.0 / 6));
    EXPECT_TRUE(near(fit.vecDevelopments[1].dFactorSe, std::sqrt(1.0 / 72)));
    EXPECT_TRUE(near(fit.vecDevelopments[2].dSigma2, 0.0));
    const auto& vecYears = fit.reserves.vecYears;
    EXPECT_TRUE(near(vecYears[0].dStdError, 0.0));
    EXPECT_TRUE(near(vecYears[1].dStdError, 0.0));
    EXPECT_TRUE(near(vecYears[1].dCv, 0.0));
    EXPECT_TRUE(near(vecYears[2].dStdError, 11.0));
    EXPECT_TRUE(near(vecYears[2].dProcessError, std::sqrt(60.5)));
    EXPECT_TRUE(near(vecYears[2].dCv, 11.0 / (60 * 4.0 / 3 * 1.1 - 60)));
    EXPECT_TRUE(near(vecYears[3].dStdError, std::sqrt(1.21 * (5.0 / 6 * 80 + 6400.0 / 72))));
    EXPECT_TRUE(near(fit.reserves.total.dProcessError, std::sqrt(1.21 * 5.0 / 6 * 140)));
    EXPECT_TRUE(near(fit.reserves.total.dParameterError, std::sqrt(1.21 * 140 * 140 / 72)));
    EXPECT_TRUE(near(fit.reserves.total.dStdError, 1.1 * std::sqrt(5.0 / 6 * 140 + 140.0 * 140 / 72)));
}

TEST(MackTest, HandWorkedTriangleWithAZeroSigmaBeforeTheLast) {
    const MackFit fit = fitMack(kHandRows, 4);
    expectHandFigures(fit);
    // The log-linear line needs two sigma^2 above 0; here there is one.
    MackOptions options;
    options.eExtrapolation = SigmaExtrapolation::LogLinear;
    const MackFit logLinear = fitMack(kHandRows, 4, options);
    EXPECT_FALSE(logLinear.vecDevelopments[2].dSigma2);
    EXPECT_FALSE(logLinear.reserves.vecYears[1].dStdError);
    EXPECT_FALSE(logLinear.reserves.total.dStdError);
    EXPECT_TRUE(near(logLinear.reserves.vecYears[0].dStdError, 0.0)) << "a developed year needs no sigma";
}

TEST(MackTest, MissingCellsAreLeftOut) {
    // An unfilled latest cell, a year without any filled cell and a year that
    // only has NaN: the same figures as the hand-worked triangle.
    const Rows vecRows = {{10, 20, 30, 33}, {20, 40, 50, kNaN}, {30, 60}, {40, kNaN}, {kNaN}};
    const MackFit fit = fitMack(vecRows, 4);
    expectHandFigures(fit);
    EXPECT_FALSE(fit.reserves.vecYears[4].dLatest);
    EXPECT_FALSE(fit.reserves.vecYears[4].dStdError);
}

TEST(MackTest, TrianglesTheModelCannotBeFittedTo) {
    struct Case {
        const char* szWhat;
        Rows vecRows;
        int nDevelopments;
        std::vector<bool> vecDefined;   // which years have a standard error
    };
    const Case aCases[] = {
        // Year 3 has paid nothing yet: no volume for the process variance.
        {"zero latest figure", {{10, 20, 30, 33}, {20, 40, 50}, {30, 60}, {0}}, 4, {true, true, true, false}},
        // Development 2 has a single factor, and it is not the last one.
        {"one factor at an inner age", {{10, 20, 30, 33}, {20, 40}, {30, 60}, {40}}, 4, {true, false, false, false}},
        // Mack's rule needs two sigma^2 before the last.
        {"too few ages to extrapolate", {{10, 20, 22}, {20, 40}, {30}}, 3, {true, false, false}},
        // One year: no sigma at all, but nothing to develop.
        {"single developed year", {{10, 20, 22}}, 3, {true}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        const MackFit fit = fitMack(c.vecRows, c.nDevelopments);
        ASSERT_EQ(fit.reserves.vecYears.size(), c.vecDefined.size());
        bool bAll = true;
        for (std::size_t i = 0; i < c.vecDefined.size(); ++i) {
            EXPECT_EQ(fit.reserves.vecYears[i].dStdError.has_value(), c.vecDefined[i]) << "year " << i;
            EXPECT_TRUE(fit.reserves.vecYears[i].dReserve) << "the chain ladder is still there, year " << i;
            bAll = bAll && c.vecDefined[i];
        }
        EXPECT_EQ(fit.reserves.total.dStdError.has_value(), bAll);
    }
    EXPECT_THROW(fitMack({{1, 2, 3}}, 2), std::invalid_argument);
}

TEST(MackTest, LatestThreeYears) {
    // The factors are those of the latest-3 averages, sigma^2 over the same
    // years: development 1 of the hand triangle takes years 0 to 2 either way,
    // so adding an older year with another factor changes only the all-year fit.
    const Rows vecRows = {{10, 50, 75, 82.5}, {10, 20, 30, 33}, {20, 40, 50}, {30, 60}, {40}};
    MackOptions options;
    options.eAverages = development::Averages::Latest3;
    const MackFit fit = fitMack(vecRows, 4, options);
    EXPECT_TRUE(near(fit.vecDevelopments[0].dFactor, 2.0));
    EXPECT_TRUE(near(fit.vecDevelopments[0].dSigma2, 0.0));
    EXPECT_EQ(fit.vecDevelopments[0].nFactors, 3);
    const MackFit all = fitMack(vecRows, 4);
    EXPECT_TRUE(near(all.vecDevelopments[0].dFactor, 170.0 / 70));
}

TEST(MackTest, TailScalesTheErrorsOrAddsItsOwn) {
    const Rows vecRows = published::raa();
    const MackFit plain = fitMack(vecRows, 10);
    MackOptions options;
    options.dTail = 1.05;
    const MackFit scaled = fitMack(vecRows, 10, options);
    options.bTailInErrors = true;
    const MackFit own = fitMack(vecRows, 10, options);
    ASSERT_EQ(own.vecDevelopments.size(), 10u);
    const development::MackDevelopment& tail = own.vecDevelopments[9];
    ASSERT_TRUE(tail.dSigma2 && tail.dFactorSe);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("year " + std::to_string(1981 + i));
        const auto& year = plain.reserves.vecYears[i];
        // Without its own errors the tail multiplies the ultimate and its error by 1.05.
        EXPECT_TRUE(near(scaled.reserves.vecYears[i].dUltimate, *year.dUltimate * 1.05));
        EXPECT_TRUE(near(scaled.reserves.vecYears[i].dStdError, *year.dStdError * 1.05));
        EXPECT_GT(*own.reserves.vecYears[i].dStdError, *scaled.reserves.vecYears[i].dStdError);
    }
    // 1981 develops by the tail alone (Mack 1999): mse = sigma^2 C + C^2 se^2.
    const double dLatest = 18834;
    EXPECT_TRUE(near(own.reserves.vecYears[0].dStdError,
                     std::sqrt(*tail.dSigma2 * dLatest + dLatest * dLatest * *tail.dFactorSe * *tail.dFactorSe)));
    // The extrapolated tail sigma^2 lies below the estimated ones of the late ages.
    EXPECT_LT(*tail.dSigma2, *own.vecDevelopments[7].dSigma2);
    EXPECT_GT(*own.reserves.total.dStdError, *scaled.reserves.total.dStdError);

    // An older year of zeros (nothing written) at the last age: 0 to develop by
    // the tail, no error of its own, the same total.
    Rows vecWithZeros = vecRows;
    vecWithZeros.insert(vecWithZeros.begin(), std::vector<double>(10, 0.0));
    const MackFit zeros = fitMack(vecWithZeros, 10, options);
    EXPECT_TRUE(near(zeros.reserves.vecYears[0].dStdError, 0.0));
    EXPECT_TRUE(near(zeros.reserves.total.dStdError, *own.reserves.total.dStdError));
}

} // namespace
