// Bornhuetter-Ferguson, Cape Cod and Benktander reserves.
#include "development/ExpectedLoss.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace development {

namespace {

//! The year's factor to ultimate from its latest development.
double toUltimateAt(const std::vector<double>& vecToUltimate, int nLatestDevelopment) {
    const std::size_t k = static_cast<std::size_t>(nLatestDevelopment - 1);
    return k < vecToUltimate.size() ? vecToUltimate[k] : 1.0;
}

std::optional<double> premiumOf(const Premiums& premiums, std::size_t i) {
    return i < premiums.size() ? premiums[i] : std::nullopt;
}

//! \p nSteps Bornhuetter-Ferguson steps for each year from the prior ratio x
//! premium, the ratio of year i at \p vecRatios[i].
Reserves expectedLossReserves(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                              const std::vector<std::optional<double>>& vecRatios, int nSteps) {
    Reserves reserves;
    reserves.vecYears.reserve(vecRows.size());
    for (std::size_t i = 0; i < vecRows.size(); ++i) {
        ReserveFigures year;
        year.dPremium = premiumOf(premiums, i);
        year.dExpectedLossRatio = vecRatios[i];
        const LatestCell latest = latestCell(vecRows[i]);
        year.nLatestDevelopment = latest.nDevelopment;
        if (latest.nDevelopment > 0) {
            const double dFactor = toUltimateAt(vecToUltimate, latest.nDevelopment);
            year.dLatest = latest.dValue;
            year.dToUltimate = dFactor;
            const std::optional<double>& dPremium = year.dPremium;
            const bool bExposure = dPremium && *dPremium >= 0.0 && (*dPremium > 0.0 || latest.dValue == 0.0);
            if (dFactor == 1.0) {
                // Nothing left to report: the latest figure, whatever the premium.
                year.dUltimate = latest.dValue;
                year.dReserve = 0.0;
            } else if (bExposure && year.dExpectedLossRatio && dFactor > 0.0) {
                const double dUnreported = 1.0 - 1.0 / dFactor;
                double dUltimate = *year.dExpectedLossRatio * *dPremium;
                for (int k = 0; k < nSteps; ++k)
                    dUltimate = latest.dValue + dUnreported * dUltimate;
                year.dUltimate = dUltimate;
                year.dReserve = dUltimate - latest.dValue;
            }
        }
        reserves.vecYears.push_back(year);
    }
    reserves.total = sumOf(reserves.vecYears);
    return reserves;
}

} // namespace

Reserves bornhuetterFerguson(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                             double dExpectedLossRatio) {
    Reserves reserves = expectedLossReserves(
        vecRows, vecToUltimate, premiums, std::vector<std::optional<double>>(vecRows.size(), dExpectedLossRatio), 1);
    reserves.total.dExpectedLossRatio = dExpectedLossRatio;
    return reserves;
}

std::vector<std::optional<double>> capeCodRatios(const Rows& vecRows, const std::vector<double>& vecToUltimate,
                                                 const Premiums& premiums, double dDecay) {
    if (!(dDecay >= 0.0 && dDecay <= 1.0))
        throw std::invalid_argument("the decay of the Cape Cod ratio is between 0 and 1, not " + std::to_string(dDecay));

    // The latest figure and the used-up premium of each year that has both.
    struct Used {
        std::size_t nYear;
        double dLatest;
        double dUsedUpPremium;
    };
    std::vector<Used> vecUsed;
    for (std::size_t j = 0; j < vecRows.size(); ++j) {
        const LatestCell latest = latestCell(vecRows[j]);
        const std::optional<double> dPremium = premiumOf(premiums, j);
        if (latest.nDevelopment == 0 || !dPremium || !(*dPremium > 0.0))
            continue;
        const double dFactor = toUltimateAt(vecToUltimate, latest.nDevelopment);
        if (!(dFactor > 0.0))
            continue;
        vecUsed.push_back({j, latest.dValue, *dPremium / dFactor});
    }

    // Each year's ratio over the others, weighed by the decay of their distance.
    std::vector<std::optional<double>> vecRatios(vecRows.size());
    for (std::size_t i = 0; i < vecRows.size(); ++i) {
        double dLosses = 0.0, dUsedUp = 0.0;
        for (const Used& used : vecUsed) {
            const double dDistance = std::abs(static_cast<double>(used.nYear) - static_cast<double>(i));
            const double dWeight = dDecay == 1.0 ? 1.0 : std::pow(dDecay, dDistance);
            dLosses += dWeight * used.dLatest;
            dUsedUp += dWeight * used.dUsedUpPremium;
        }
        if (dUsedUp > 0.0)
            vecRatios[i] = dLosses / dUsedUp;
    }
    return vecRatios;
}

Reserves capeCod(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                 double dDecay) {
    Reserves reserves =
        expectedLossReserves(vecRows, vecToUltimate, premiums, capeCodRatios(vecRows, vecToUltimate, premiums, dDecay), 1);
    const std::vector<std::optional<double>> vecStanard = capeCodRatios(vecRows, vecToUltimate, premiums, 1.0);
    if (!vecStanard.empty())
        reserves.total.dExpectedLossRatio = vecStanard.front();
    return reserves;
}

Reserves benktander(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                    double dExpectedLossRatio, int nSteps) {
    if (nSteps < 1)
        throw std::invalid_argument("Benktander's method takes at least one step, not " + std::to_string(nSteps));
    Reserves reserves = expectedLossReserves(
        vecRows, vecToUltimate, premiums, std::vector<std::optional<double>>(vecRows.size(), dExpectedLossRatio), nSteps);
    reserves.total.dExpectedLossRatio = dExpectedLossRatio;
    return reserves;
}

} // namespace development
