// Bornhuetter-Ferguson, Cape Cod and Benktander on a small triangle with
// premiums worked by hand, the limits the literature states for them (Gluck's
// decay 0 and many Benktander steps give the chain ladder), and the edge
// cases: a zero premium, a missing one, a factor to ultimate of 1, negative
// development.
#include "development/ExpectedLoss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using development::Premiums;
using development::Reserves;
using development::Rows;

const std::optional<double> kNone;

std::string show(const std::optional<double>& d) { return d ? std::to_string(*d) : "undefined"; }

::testing::AssertionResult same(const std::optional<double>& dActual, const std::optional<double>& dExpected) {
    if (!dActual && !dExpected)
        return ::testing::AssertionSuccess();
    if (dActual && dExpected && std::abs(*dActual - *dExpected) <= 1e-9 * std::max(1.0, std::abs(*dExpected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(dActual) << ", expected " << show(dExpected);
}

// The hand-worked triangle, three ages, premiums 250, 300, 200:
//
//   year  dev 1  dev 2  dev 3   premium   factor to ultimate
//     0     100    150    165       250   1
//     1     120    180              300   1.1  = 165 / 150
//     2      90                     200   1.65 = 330 / 220 x 1.1
//
// Bornhuetter-Ferguson at 60%: year 1 reserves (1 - 1/1.1) 0.6 x 300 = 180/11,
// year 2 (1 - 1/1.65) 0.6 x 200 = 0.65/1.65 x 120.
// Cape Cod: 435 / (250 + 300/1.1 + 200/1.65) = 435 x 33 / 21,250.
// Benktander: year 1 U = 180 + (180 + 180/11) / 11, year 2
// U = 90 + 0.65/1.65 x (90 + 0.65/1.65 x 120).
const Rows kRows = {{100, 150, 165}, {120, 180}, {90}};
const Premiums kPremiums = {250.0, 300.0, 200.0};
const std::vector<double> kToUltimate = development::factorsToUltimate({1.5, 1.1});
const double kUnreported2 = 0.65 / 1.65;

void expectReserves(const Reserves& reserves, const std::vector<std::optional<double>>& vecExpected) {
    ASSERT_EQ(reserves.vecYears.size(), vecExpected.size());
    std::optional<double> dTotal = 0.0;
    for (std::size_t i = 0; i < vecExpected.size(); ++i) {
        EXPECT_TRUE(same(reserves.vecYears[i].dReserve, vecExpected[i])) << "year " << i;
        if (reserves.vecYears[i].dLatest) {
            const std::optional<double> dUltimate =
                vecExpected[i] ? std::optional<double>(*reserves.vecYears[i].dLatest + *vecExpected[i]) : kNone;
            EXPECT_TRUE(same(reserves.vecYears[i].dUltimate, dUltimate)) << "year " << i;
        }
        dTotal = dTotal && vecExpected[i] ? std::optional<double>(*dTotal + *vecExpected[i]) : kNone;
    }
    EXPECT_TRUE(same(reserves.total.dReserve, dTotal)) << "total";
}

TEST(ExpectedLossTest, HandWorkedTriangle) {
    ASSERT_EQ(kToUltimate.size(), 3u);
    EXPECT_DOUBLE_EQ(kToUltimate[0], 1.65);

    const Reserves bf = development::bornhuetterFerguson(kRows, kToUltimate, kPremiums, 0.6);
    expectReserves(bf, {0.0, 180.0 / 11, kUnreported2 * 120});
    EXPECT_TRUE(same(bf.total.dExpectedLossRatio, 0.6));
    EXPECT_TRUE(same(bf.total.dPremium, 750.0));

    const double dCapeCod = 435.0 * 33 / 21250;
    const Reserves capeCod = development::capeCod(kRows, kToUltimate, kPremiums);
    expectReserves(capeCod, {0.0, dCapeCod * 300 / 11, kUnreported2 * dCapeCod * 200});
    EXPECT_TRUE(same(capeCod.total.dExpectedLossRatio, dCapeCod));
    EXPECT_TRUE(same(capeCod.vecYears[2].dExpectedLossRatio, dCapeCod));

    const Reserves benktander = development::benktander(kRows, kToUltimate, kPremiums, 0.6);
    expectReserves(benktander, {0.0, (180 + 180.0 / 11) / 11, kUnreported2 * (90 + kUnreported2 * 120)});
}

TEST(ExpectedLossTest, LimitsThatGiveTheChainLadder) {
    // Chain-ladder reserves: year 1 180 x 0.1 = 18, year 2 90 x 0.65 = 58.5.
    const std::vector<std::optional<double>> vecChainLadder = {0.0, 18.0, 58.5};
    // Gluck's decay 0 weighs each year by itself alone: its own chain-ladder ratio.
    expectReserves(development::capeCod(kRows, kToUltimate, kPremiums, 0.0), vecChainLadder);
    // Mack (2000): the Benktander iteration tends to the chain ladder.
    expectReserves(development::benktander(kRows, kToUltimate, kPremiums, 0.6, 200), vecChainLadder);
    // One step is Bornhuetter-Ferguson.
    expectReserves(development::benktander(kRows, kToUltimate, kPremiums, 0.6, 1), {0.0, 180.0 / 11, kUnreported2 * 120});
}

TEST(ExpectedLossTest, GluckDecay) {
    // Decay 0.5, year 2: (0.25 x 165 + 0.5 x 180 + 90) / (0.25 x 250 + 0.5 x 300/1.1 + 200/1.65);
    // year 0: (165 + 0.5 x 180 + 0.25 x 90) / (250 + 0.5 x 300/1.1 + 0.25 x 200/1.65).
    const auto vecRatios = development::capeCodRatios(kRows, kToUltimate, kPremiums, 0.5);
    ASSERT_EQ(vecRatios.size(), 3u);
    EXPECT_TRUE(same(vecRatios[2], (0.25 * 165 + 0.5 * 180 + 90) / (0.25 * 250 + 0.5 * 300 / 1.1 + 200 / 1.65)));
    EXPECT_TRUE(same(vecRatios[0], (165 + 0.5 * 180 + 0.25 * 90) / (250 + 0.5 * 300 / 1.1 + 0.25 * 200 / 1.65)));
    EXPECT_THROW(development::capeCodRatios(kRows, kToUltimate, kPremiums, 1.5), std::invalid_argument);
    EXPECT_THROW(development::benktander(kRows, kToUltimate, kPremiums, 0.6, 0), std::invalid_argument);
}

TEST(ExpectedLossTest, EdgeCases) {
    struct Case {
        const char* szWhat;
        Rows vecRows;
        Premiums premiums;
        std::vector<double> vecToUltimate;
        std::vector<std::optional<double>> vecBf;        // Bornhuetter-Ferguson at 60%
        std::optional<double> dCapeCod;                  // the Cape Cod ratio
    };
    const Case aCases[] = {
        // A year with losses but no premium has no exposure to expect them from;
        // Cape Cod leaves it out of its ratio: 165 / 250.
        {"zero premium with losses", kRows, {250.0, 0.0, 200.0}, kToUltimate, {0.0, kNone, kUnreported2 * 120},
         (165.0 + 90) / (250 + 200 / 1.65)},
        // Nothing written, nothing paid: nothing to reserve.
        {"zero premium, zero losses", {{100, 150, 165}, {0, 0}, {90}}, {250.0, 0.0, 200.0}, kToUltimate,
         {0.0, 0.0, kUnreported2 * 120}, (165.0 + 90) / (250 + 200 / 1.65)},
        {"missing premium", kRows, {250.0, kNone, 200.0}, kToUltimate, {0.0, kNone, kUnreported2 * 120},
         (165.0 + 90) / (250 + 200 / 1.65)},
        // Negative development: the factor 0.9 from age 1 gives a negative
        // reserve 0.6 x 100 x (1 - 1/0.9), and a used-up premium above the premium.
        {"negative development", {{100, 90}, {80}}, {120.0, 100.0}, {0.9, 1.0}, {0.0, 0.6 * 100 * (1 - 1 / 0.9)},
         (90.0 + 80) / (120 + 100 / 0.9)},
        // A developed year (factor 1) has nothing left to report: no premium needed.
        {"developed year without premium", kRows, {kNone, 300.0, 200.0}, kToUltimate,
         {0.0, 180.0 / 11, kUnreported2 * 120}, (180.0 + 90) / (300 / 1.1 + 200 / 1.65)},
        // Every year developed (factor 1): no reserve by any method.
        {"fully developed", {{100, 150}, {120, 180}}, {250.0, 300.0}, {1.0, 1.0}, {0.0, 0.0}, 330.0 / 550},
        // No premium at all: no ratio, no figures but the developed year's.
        {"no premiums", kRows, {}, kToUltimate, {0.0, kNone, kNone}, kNone},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        expectReserves(development::bornhuetterFerguson(c.vecRows, c.vecToUltimate, c.premiums, 0.6), c.vecBf);
        const Reserves capeCod = development::capeCod(c.vecRows, c.vecToUltimate, c.premiums);
        EXPECT_TRUE(same(capeCod.total.dExpectedLossRatio, c.dCapeCod));
    }
}

TEST(ExpectedLossTest, ChainLadderLossRatioOfTheIndustry) {
    // Ultimates 165 + 198 + 148.5 over premiums 750; a year without premium
    // is left out of both sums.
    const Reserves ladder = development::chainLadderReserves(kRows, kToUltimate, &kPremiums);
    EXPECT_TRUE(same(development::chainLadderLossRatio(ladder), 511.5 / 750));
    const Premiums partial = {250.0, kNone, 200.0};
    EXPECT_TRUE(same(development::chainLadderLossRatio(development::chainLadderReserves(kRows, kToUltimate, &partial)),
                     (165 + 148.5) / 450));
    EXPECT_FALSE(development::chainLadderLossRatio(development::chainLadderReserves(kRows, kToUltimate)));
}

} // namespace
