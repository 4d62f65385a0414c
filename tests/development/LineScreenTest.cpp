// The screen of a line on five small companies worked by hand: factors against
// the line and the size band, flags, the reserve picture and the notes of the
// figures that cannot be given.
#include "development/LineScreen.h"
#include "development/Mack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using development::LineScreen;
using development::Rows;
using development::ScreenCompany;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

//! Four accident years by four ages. The factors of age 1 are f, 1.1 f and
//! 0.9 f (volume-weighted: f (100 + 220 + 270) / 600 = 59/60 f), of age 2
//! 1.1 and 1.2, of age 3 1.05: every company differs by f alone.
ScreenCompany company(double f, double dPremium) {
    ScreenCompany c;
    c.vecRows = {{100, 100 * f, 100 * f * 1.1, 100 * f * 1.1 * 1.05},
                 {200, 220 * f, 220 * f * 1.2},
                 {300, 270 * f},
                 {400}};
    c.vecHeldRows = {{0, 0, 0, 5}, {0, 0, 30}, {0, 200}, {500}};
    c.premiums = {1000, 1000, 1000, dPremium};
    return c;
}

TEST(LineScreenTest, FactorsAgainstTheLineAndTheBand) {
    // Age 1: 59/60 of 1.5, 1.6, 1.7, 1.8, 5.0; median 59/60 1.7, absolute
    // deviations 59/60 of 0.2, 0.1, 0, 0.1, 3.3, MAD 59/60 0.1; robust z =
    // (f - 1.7) / 0.14826 whatever the common scale. Sizes 10 to 50 by 10:
    // quartiles 20, 30, 40, bands 0, 1, 2, 3, 3.
    const double aF[] = {1.5, 1.6, 1.7, 1.8, 5.0};
    std::vector<ScreenCompany> vecCompanies;
    for (int k = 0; k < 5; ++k)
        vecCompanies.push_back(company(aF[k], 10.0 * (k + 1)));
    const ScreenCompany industry = company(1.7, 1000);
    const LineScreen screen = development::screenLine(vecCompanies, &industry, 4, {});
    const std::vector<double> vecLimits = {20, 30, 40};
    EXPECT_EQ(screen.vecBandLimits, vecLimits);
    struct Case {
        double dPercentile, dZ;
        int nBand;
        double dBandPercentile;
        bool bFlagged;
    };
    //  percentile  robust z            band  within band  flag
    const Case aCases[] = {
        {10, -0.2 / 0.14826, 0, 50, false}, {30, -0.1 / 0.14826, 1, 50, false}, {50, 0.0, 2, 50, false},
        {70, 0.1 / 0.14826, 3, 25, false},  {90, 3.3 / 0.14826, 3, 75, true},
    };
    ASSERT_EQ(screen.vecCompanies.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE("company " + std::to_string(k));
        const auto& row = screen.vecCompanies[k];
        const auto& factor = row.vecFactors[0];
        const Case& c = aCases[k];
        EXPECT_NEAR(*factor.dFactor, aF[k] * 59 / 60, 1e-12);
        EXPECT_NEAR(*factor.dPercentile, c.dPercentile, 1e-9);
        EXPECT_NEAR(*factor.dRobustZ, c.dZ, 1e-9);
        EXPECT_EQ(row.nBand, c.nBand);
        EXPECT_NEAR(*factor.dBandPercentile, c.dBandPercentile, 1e-9);
        EXPECT_EQ(factor.bFlagged, c.bFlagged);
        EXPECT_EQ(row.nFlags, c.bFlagged ? 1 : 0);
        // Ages 2 and 3 are alike at every company: MAD 0, no z, no flag.
        EXPECT_FALSE(row.vecFactors[1].dRobustZ);
        EXPECT_FALSE(row.vecFactors[2].dRobustZ);
        EXPECT_NEAR(*row.dMaxAbsZ, std::abs(c.dZ), 1e-9);
        EXPECT_EQ(row.nMaxAbsZAge, 1);
    }
    // The aggregate is set against the companies, not counted among them.
    ASSERT_TRUE(screen.reference);
    EXPECT_NEAR(*screen.reference->vecFactors[0].dPercentile, 50, 1e-9);
    EXPECT_EQ(screen.reference->nBand, 3);
    EXPECT_EQ(screen.vecAges[0].count(), 5u);
    // A lower threshold flags more; given limits replace the quartiles.
    development::ScreenOptions options;
    options.dThreshold = 1.0;
    options.vecBandLimits = {25};
    const LineScreen strict = development::screenLine(vecCompanies, nullptr, 4, options);
    EXPECT_TRUE(strict.vecCompanies[0].vecFactors[0].bFlagged);   // |z| = 1.35
    EXPECT_FALSE(strict.vecCompanies[1].vecFactors[0].bFlagged);  // 0.67
    EXPECT_EQ(strict.vecCompanies[1].nBand, 0);
    EXPECT_EQ(strict.vecCompanies[2].nBand, 1);
    EXPECT_NEAR(*strict.vecCompanies[2].vecFactors[0].dBandPercentile, 100.0 / 6, 1e-9);  // lowest of three
    EXPECT_FALSE(strict.reference);
}

TEST(LineScreenTest, PeersOnlyGiveTheSameFiguresToTheOthers) {
    // Companies 1 to 4 as peers alone (no held rows read): company 0's row is
    // that of the full screen, and theirs keep the factors and the size.
    const double aF[] = {1.5, 1.6, 1.7, 1.8, 5.0};
    std::vector<ScreenCompany> vecFull, vecPeers;
    for (int k = 0; k < 5; ++k) {
        vecFull.push_back(company(aF[k], 10.0 * (k + 1)));
        vecPeers.push_back(vecFull.back());
        if (k > 0) {
            vecPeers.back().bPeerOnly = true;
            vecPeers.back().vecHeldRows.clear();
        }
    }
    development::ScreenOptions options;
    options.dExpectedLossRatio = 0.6;
    const LineScreen full = development::screenLine(vecFull, nullptr, 4, options);
    const LineScreen peers = development::screenLine(vecPeers, nullptr, 4, options);
    const auto& a = full.vecCompanies[0];
    const auto& b = peers.vecCompanies[0];
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(a.vecFactors[j].dFactor, b.vecFactors[j].dFactor);
        EXPECT_EQ(a.vecFactors[j].dPercentile, b.vecFactors[j].dPercentile);
        EXPECT_EQ(a.vecFactors[j].dRobustZ, b.vecFactors[j].dRobustZ);
        EXPECT_EQ(a.vecFactors[j].dBandPercentile, b.vecFactors[j].dBandPercentile);
    }
    EXPECT_EQ(a.nBand, b.nBand);
    EXPECT_EQ(a.dHeld, b.dHeld);
    EXPECT_EQ(a.dChainLadder, b.dChainLadder);
    EXPECT_EQ(a.dBornhuetterFerguson, b.dBornhuetterFerguson);
    EXPECT_EQ(a.dStdError, b.dStdError);
    EXPECT_EQ(a.vecNotes, b.vecNotes);
    EXPECT_EQ(peers.vecBandLimits, full.vecBandLimits);
    const auto& peer = peers.vecCompanies[4];
    EXPECT_EQ(peer.vecFactors[0].dRobustZ, full.vecCompanies[4].vecFactors[0].dRobustZ);
    EXPECT_EQ(peer.nBand, full.vecCompanies[4].nBand);
    EXPECT_FALSE(peer.dHeld);
    EXPECT_FALSE(peer.calendarYear);
}

TEST(LineScreenTest, ReservePicture) {
    // Held on the latest diagonal: 5 + 30 + 200 + 500. The chain ladder of
    // f = 2: age 1 to 2 is 59/30, age 2 to 3 (1.1 x 200 + 1.2 x 440) / 640,
    // age 3 to 4 is 1.05; the latest figures 231, 528, 540, 400.
    const ScreenCompany one = company(2.0, 1000);
    development::ScreenOptions options;
    options.dExpectedLossRatio = 0.8;
    const LineScreen screen = development::screenLine({one}, nullptr, 4, options);
    const auto& row = screen.vecCompanies[0];
    const double f1 = 59.0 / 30, f2 = (1.1 * 200 + 1.2 * 440) / 640, f3 = 1.05;
    const double aLatest[] = {231, 528, 540, 400};
    const double aToUltimate[] = {1, f3, f2 * f3, f1 * f2 * f3};
    double dChainLadder = 0, dBf = 0;
    for (int i = 0; i < 4; ++i) {
        dChainLadder += aLatest[i] * aToUltimate[i] - aLatest[i];
        dBf += (1 - 1 / aToUltimate[i]) * 0.8 * 1000;
    }
    EXPECT_EQ(*row.dHeld, 735);
    EXPECT_NEAR(*row.dPaid, 231 + 528 + 540 + 400, 1e-9);
    EXPECT_NEAR(*row.dChainLadder, dChainLadder, 1e-9);
    EXPECT_NEAR(*row.dBornhuetterFerguson, dBf, 1e-9);
    const auto fit = development::fitMack(one.vecRows, 4);
    EXPECT_EQ(row.dStdError, fit.reserves.total.dStdError);
    EXPECT_NEAR(*row.dHeldDistance, (735 - dChainLadder) / *fit.reserves.total.dStdError, 1e-12);
    EXPECT_TRUE(row.calendarYear);
    EXPECT_TRUE(row.correlation);
    EXPECT_TRUE(row.vecNotes.empty()) << row.vecNotes.front();
}

TEST(LineScreenTest, NotesForFiguresThatCannotBeGiven) {
    ScreenCompany sparse = company(2.0, kNaN);
    // Only the oldest year reaches age 3: the rest of the later ages missing.
    sparse.vecRows = {{100, 200, 220, kNaN}, {200, 400, kNaN}, {300, 600}, {400}};
    sparse.vecHeldRows = {{kNaN, kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {kNaN, kNaN}, {kNaN}};
    const LineScreen screen = development::screenLine({sparse, company(1.5, 10)}, nullptr, 4, {});
    const auto& row = screen.vecCompanies[0];
    EXPECT_FALSE(row.vecFactors[2].dFactor);
    EXPECT_FALSE(row.dSize);
    EXPECT_FALSE(row.nBand);
    EXPECT_FALSE(row.dHeld);
    EXPECT_FALSE(row.dChainLadder);
    EXPECT_FALSE(row.dStdError);
    EXPECT_FALSE(row.dHeldDistance);
    const std::vector<std::string> vecNotes = {
        "no factor 3-4: no accident year has both cells",
        "no earned premium of the latest accident year: no size band",
        "no reserves held on the latest diagonal",
        "no chain-ladder indication: a year of the latest diagonal lacks its paid or its latest figure",
        "no standard error: Mack's model cannot be fitted (an age with fewer than two factors, or a latest figure of "
        "0 or less)",
        "no Bornhuetter-Ferguson indication: the line has no industry loss ratio",
        "too few factors for Mack's tests",
    };
    EXPECT_EQ(row.vecNotes, vecNotes);
}

} // namespace
