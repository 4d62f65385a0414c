// Mack's model: variance parameters and standard errors of the chain ladder.
#include "development/Mack.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace development {

namespace {

bool filled(const std::vector<double>& row, std::size_t k) { return k < row.size() && !std::isnan(row[k]); }

//! The sums of one development over the chosen accident years.
struct DevelopmentSums {
    double dCurrent = 0.0;   //!< sum C(i, j) over the years with a factor
    double dNext = 0.0;      //!< sum C(i, j + 1) over the same years
    int nFactors = 0;
};

//! Whether the accident year that is the \p nWithBoth-th with both cells of a
//! development, counted from the latest year back, takes part under \p eAverages.
bool chosen(Averages eAverages, int nWithBoth) {
    switch (eAverages) {
    case Averages::Latest3:
        return nWithBoth <= 3;
    case Averages::Latest5:
        return nWithBoth <= 5;
    case Averages::VolumeWeighted:
        break;
    }
    return true;
}

//! The estimates of development \p k (0-based) of \p vecRows: f_j, sigma^2_j
//! where two or more factors allow it, se(f_j).
MackDevelopment estimate(const Rows& vecRows, std::size_t k, Averages eAverages) {
    MackDevelopment development;
    development.nDevelopment = static_cast<int>(k) + 1;

    // f_j over the chosen years with a factor.
    DevelopmentSums sums;
    std::vector<std::size_t> vecYears;
    int nWithBoth = 0;
    for (std::size_t r = vecRows.size(); r-- > 0;) {
        const std::vector<double>& row = vecRows[r];
        if (!filled(row, k) || !filled(row, k + 1))
            continue;
        if (!chosen(eAverages, ++nWithBoth))
            break;
        if (row[k] == 0.0)
            continue;
        sums.dCurrent += row[k];
        sums.dNext += row[k + 1];
        ++sums.nFactors;
        vecYears.push_back(r);
    }
    development.nFactors = sums.nFactors;
    if (sums.nFactors == 0 || sums.dCurrent == 0.0)
        return development;
    development.dFactor = sums.dNext / sums.dCurrent;

    // sigma^2_j and the standard error of f_j.
    if (sums.nFactors < 2)
        return development;
    double dSquares = 0.0;
    for (std::size_t r : vecYears) {
        const double dCurrent = vecRows[r][k];
        const double dDeviation = vecRows[r][k + 1] / dCurrent - development.dFactor;
        dSquares += dCurrent * dDeviation * dDeviation;
    }
    development.dSigma2 = dSquares / (sums.nFactors - 1);
    if (sums.dCurrent > 0.0 && *development.dSigma2 >= 0.0)
        development.dFactorSe = std::sqrt(*development.dSigma2 / sums.dCurrent);
    return development;
}

//! The log-linear extrapolation to development \p nAt of the figure \p get of
//! the estimated (not extrapolated) developments where it is above 0.
template <class Get>
std::optional<double> logLinear(const std::vector<MackDevelopment>& vecDevelopments, int nAt, Get get) {
    std::vector<double> vecX, vecY;
    for (const MackDevelopment& development : vecDevelopments) {
        const std::optional<double> d = get(development);
        if (development.bExtrapolated || !d || !(*d > 0.0))
            continue;
        vecX.push_back(development.nDevelopment);
        vecY.push_back(std::log(*d));
    }
    const std::optional<Line> line = fitLine(vecX, vecY);
    if (!line)
        return std::nullopt;
    return std::exp(line->at(nAt));
}

//! sigma^2 of the last development with a factor, \p vecDevelopments[m], from
//! the ones before it.
std::optional<double> extrapolateSigma2(const std::vector<MackDevelopment>& vecDevelopments, std::size_t m,
                                        SigmaExtrapolation eExtrapolation) {
    if (eExtrapolation == SigmaExtrapolation::LogLinear) {
        const std::vector<MackDevelopment> vecBefore(vecDevelopments.begin(), vecDevelopments.begin() + m);
        return logLinear(vecBefore, vecDevelopments[m].nDevelopment,
                         [](const MackDevelopment& d) { return d.dSigma2; });
    }
    if (m < 2)
        return std::nullopt;
    const std::optional<double> dBefore = vecDevelopments[m - 1].dSigma2;     // sigma^2_{n-2}
    const std::optional<double> dTwoBefore = vecDevelopments[m - 2].dSigma2;  // sigma^2_{n-3}
    if (!dBefore || !dTwoBefore)
        return std::nullopt;
    if (*dTwoBefore == 0.0)
        return 0.0;
    return std::min(*dBefore * *dBefore / *dTwoBefore, std::min(*dTwoBefore, *dBefore));
}

void checkShape(const Rows& vecRows, int nDevelopments) {
    if (nDevelopments < 1)
        throw std::invalid_argument("a triangle needs at least one development, not " + std::to_string(nDevelopments));
    for (std::size_t i = 0; i < vecRows.size(); ++i)
        if (vecRows[i].size() > static_cast<std::size_t>(nDevelopments))
            throw std::invalid_argument("accident year " + std::to_string(i) + " has " +
                                        std::to_string(vecRows[i].size()) + " cells in a triangle of " +
                                        std::to_string(nDevelopments) + " developments");
}

std::optional<double> coefficientOfVariation(const std::optional<double>& dStdError,
                                             const std::optional<double>& dReserve) {
    if (!dStdError || !dReserve || !(*dReserve > 0.0))
        return std::nullopt;
    return *dStdError / *dReserve;
}

} // namespace

MackFit fitMack(const Rows& vecRows, int nDevelopments, const MackOptions& options) {
    checkShape(vecRows, nDevelopments);
    MackFit fit;
    std::vector<MackDevelopment>& vecDevelopments = fit.vecDevelopments;

    // The estimates of each development.
    for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(nDevelopments); ++k)
        vecDevelopments.push_back(estimate(vecRows, k, options.eAverages));

    // Past the last development with a factor nothing develops; the last one
    // with a single factor has its sigma^2 extrapolated.
    std::size_t nWithFactors = vecDevelopments.size();
    while (nWithFactors > 0 && vecDevelopments[nWithFactors - 1].nFactors == 0) {
        --nWithFactors;
        vecDevelopments[nWithFactors].dSigma2 = 0.0;
        vecDevelopments[nWithFactors].dFactorSe = 0.0;
    }
    if (nWithFactors > 0 && vecDevelopments[nWithFactors - 1].nFactors == 1) {
        MackDevelopment& last = vecDevelopments[nWithFactors - 1];
        double dCurrent = 0.0;   // C(i, j) of the one year with a factor
        for (const std::vector<double>& row : vecRows)
            if (filled(row, nWithFactors - 1) && filled(row, nWithFactors) && row[nWithFactors - 1] != 0.0)
                dCurrent = row[nWithFactors - 1];
        last.dSigma2 = extrapolateSigma2(vecDevelopments, nWithFactors - 1, options.eExtrapolation);
        last.bExtrapolated = true;
        if (last.dSigma2 && dCurrent > 0.0)
            last.dFactorSe = std::sqrt(*last.dSigma2 / dCurrent);
    }

    // The tail as a step of its own after the last development.
    if (options.dTail != 1.0) {
        MackDevelopment tail;
        tail.nDevelopment = nDevelopments;
        tail.dFactor = options.dTail;
        tail.bExtrapolated = options.bTailInErrors;
        if (options.bTailInErrors) {
            tail.dSigma2 = logLinear(vecDevelopments, nDevelopments, [](const MackDevelopment& d) { return d.dSigma2; });
            tail.dFactorSe = logLinear(vecDevelopments, nDevelopments, [](const MackDevelopment& d) { return d.dFactorSe; });
        } else {
            tail.dSigma2 = 0.0;
            tail.dFactorSe = 0.0;
        }
        vecDevelopments.push_back(tail);
    }

    // The chain-ladder reserves with the same factors.
    std::vector<double> vecFactors;
    for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(nDevelopments); ++k)
        vecFactors.push_back(vecDevelopments[k].dFactor);
    fit.reserves = chainLadderReserves(vecRows, factorsToUltimate(vecFactors, options.dTail));

    // The errors of each year by Mack's recursion: from development k to k + 1
    // the process variance grows by sigma^2_k C(i, k), the parameter variance by
    // C(i, k)^2 se(f_k)^2, and both carry on multiplied by f_k^2.
    double dTotalProcess = 0.0;
    bool bTotalDefined = true;
    std::vector<double> vecEntering(vecDevelopments.size() + 1, 0.0);   // latest figures entering at each step
    for (std::size_t i = 0; i < vecRows.size(); ++i) {
        ReserveFigures& year = fit.reserves.vecYears[i];
        if (year.nLatestDevelopment == 0)
            continue;
        // A year with no volume cannot carry a process variance into the ages
        // ahead; past the triangle's last age (the tail alone) a 0 stays 0.
        const std::size_t first = static_cast<std::size_t>(year.nLatestDevelopment - 1);
        const bool bDevelops = first + 1 < static_cast<std::size_t>(nDevelopments);
        double dProjected = *year.dLatest;
        double dProcess = 0.0, dParameter = 0.0;
        bool bDefined = !bDevelops || dProjected > 0.0;
        for (std::size_t k = first; bDefined && k < vecDevelopments.size(); ++k) {
            const MackDevelopment& step = vecDevelopments[k];
            if (!step.dSigma2 || !step.dFactorSe) {
                bDefined = false;
                break;
            }
            const double dF2 = step.dFactor * step.dFactor;
            dProcess = dProcess * dF2 + *step.dSigma2 * dProjected;
            dParameter = dParameter * dF2 + dProjected * dProjected * *step.dFactorSe * *step.dFactorSe;
            dProjected *= step.dFactor;
        }
        if (!bDefined || dProcess < 0.0) {
            bTotalDefined = false;
            continue;
        }
        year.dProcessError = std::sqrt(dProcess);
        year.dParameterError = std::sqrt(dParameter);
        year.dStdError = std::sqrt(dProcess + dParameter);
        year.dCv = coefficientOfVariation(year.dStdError, year.dReserve);
        dTotalProcess += dProcess;
        vecEntering[first] += *year.dLatest;
    }

    // The total: the process variances add up; the parameter variance is that of
    // the sum of the years on the same estimated factors (Mack's covariance terms).
    if (bTotalDefined && fit.reserves.total.dLatest) {
        double dSum = 0.0, dParameter = 0.0;
        for (std::size_t k = 0; k < vecDevelopments.size(); ++k) {
            const MackDevelopment& step = vecDevelopments[k];
            // A step that no year has reached yet may have no se(f_k); it adds nothing.
            dSum += vecEntering[k];
            const double dSe = dSum == 0.0 ? 0.0 : step.dFactorSe.value_or(0.0);
            dParameter = dParameter * step.dFactor * step.dFactor + dSum * dSum * dSe * dSe;
            dSum *= step.dFactor;
        }
        ReserveFigures& total = fit.reserves.total;
        total.dProcessError = std::sqrt(dTotalProcess);
        total.dParameterError = std::sqrt(dParameter);
        total.dStdError = std::sqrt(dTotalProcess + dParameter);
        total.dCv = coefficientOfVariation(total.dStdError, total.dReserve);
    }
    return fit;
}

} // namespace development
