// The look back of a reserving method on a triangle cut at an earlier evaluation.
#include "development/LookBack.h"

#include "development/ExpectedLoss.h"
#include "development/Mack.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace development {

namespace {

Rows truncated(const Rows& vecRows, int nAges) {
    Rows vecCut;
    vecCut.reserve(vecRows.size());
    for (const std::vector<double>& row : vecRows)
        vecCut.emplace_back(row.begin(), row.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(row.size()), nAges));
    return vecCut;
}

//! Ratio, distance and percentile of \p figures from its expected, actual and standard error.
void compare(LookBackFigures& figures) {
    if (!figures.dExpected || !figures.dActual)
        return;
    if (*figures.dExpected != 0.0)
        figures.dRatio = *figures.dActual / *figures.dExpected;
    if (figures.dStdError && *figures.dStdError > 0.0) {
        figures.dDistance = (*figures.dActual - *figures.dExpected) / *figures.dStdError;
        figures.dPercentile = normalCdf(*figures.dDistance);
    }
}

//! The prior loss ratio of the premium methods, of the figure at the cut's last age.
std::optional<double> priorRatio(const LookBackOptions& options, const Rows& vecCut,
                                 const std::vector<double>& vecToUltimate, const Premiums& premiums) {
    if (options.eMethod == LookBackMethod::BornhuetterFerguson)
        return options.dExpectedLossRatio;
    // Stanard's single ratio: with no decay every year has the same one.
    for (const std::optional<double>& dRatio : capeCodRatios(vecCut, vecToUltimate, premiums))
        if (dRatio)
            return dRatio;
    return std::nullopt;
}

} // namespace

Rows cutTriangle(const Rows& vecRows, int nDevelopments, int nYearsBack) {
    if (nYearsBack < 0)
        throw std::invalid_argument("a triangle is cut 0 or more years back, not " + std::to_string(nYearsBack));
    Rows vecCut;
    const int nRows = static_cast<int>(vecRows.size());
    for (int i = 0; i < nRows - nYearsBack; ++i) {
        const std::vector<double>& row = vecRows[static_cast<std::size_t>(i)];
        const int nAge = std::min({nRows - i - nYearsBack, nDevelopments, static_cast<int>(row.size())});
        vecCut.emplace_back(row.begin(), row.begin() + nAge);
    }
    return vecCut;
}

int lastFilledAge(const Rows& vecRows) {
    int nLast = 0;
    for (const std::vector<double>& row : vecRows)
        nLast = std::max(nLast, latestCell(row).nDevelopment);
    return nLast;
}

LookBack lookBack(const Rows& vecRows, int nDevelopments, const Premiums& premiums, const LookBackOptions& options) {
    if (options.nYearsBack < 1)
        throw std::invalid_argument("a look back goes 1 or more years back, not " + std::to_string(options.nYearsBack));
    LookBack result;
    result.nYearsBack = options.nYearsBack;
    const int k = options.nYearsBack;

    // The triangle at the cut, up to the last age it holds a cell of.
    const int nCutLast = lastFilledAge(cutTriangle(vecRows, nDevelopments, k));
    result.nCutLastDevelopment = nCutLast;
    if (nCutLast < 2) {
        const std::string strWhen = "at the evaluation " + std::to_string(k) + (k == 1 ? " year back" : " years back");
        result.strReason = nCutLast == 0 ? "no filled cell " + strWhen : "no cell beyond age 1 " + strWhen;
        return result;
    }
    const Rows vecCut = truncated(cutTriangle(vecRows, nDevelopments, k), nCutLast);
    const MackFit cutFit = fitMack(vecCut, nCutLast);
    std::vector<double> vecFactors;
    for (int j = 0; j + 1 < nCutLast; ++j)
        vecFactors.push_back(cutFit.vecDevelopments[static_cast<std::size_t>(j)].dFactor);
    const std::vector<double> vecToUltimate = factorsToUltimate(vecFactors);

    // The years to project and the age each reaches.
    const int nRows = static_cast<int>(vecRows.size());
    std::map<int, std::vector<std::size_t>> mapByTarget;   // target age -> indexes into result.vecYears
    for (int i = 0; i < static_cast<int>(vecCut.size()); ++i) {
        const LatestCell latest = latestCell(vecCut[static_cast<std::size_t>(i)]);
        const int nTarget = std::min(nRows - i, nCutLast);  // its age at the latest evaluation, or the cut's last
        if (latest.nDevelopment == 0 || latest.nDevelopment >= nTarget)
            continue;
        LookBackYear year;
        year.nRow = i;
        year.nCutDevelopment = latest.nDevelopment;
        year.nTargetDevelopment = nTarget;
        year.dLatestAtCut = latest.dValue;
        const std::vector<double>& row = vecRows[static_cast<std::size_t>(i)];
        if (static_cast<std::size_t>(nTarget) <= row.size() && !std::isnan(row[static_cast<std::size_t>(nTarget - 1)]))
            year.figures.dActual = row[static_cast<std::size_t>(nTarget - 1)];
        mapByTarget[nTarget].push_back(result.vecYears.size());
        result.vecYears.push_back(year);
    }
    if (result.vecYears.empty()) {
        result.strReason = "no accident year develops between the cut and the cut's last age";
        return result;
    }
    const bool bPremiumMethod = options.eMethod != LookBackMethod::ChainLadder;
    const std::optional<double> dPrior = bPremiumMethod ? priorRatio(options, vecCut, vecToUltimate, premiums) : std::nullopt;

    // Project each group of years that reach the same age with the cut triangle
    // truncated at that age: Mack's fit of it is the chain ladder to that age.
    std::vector<std::optional<double>> vecChainLadder(result.vecYears.size());
    for (const auto& [nTarget, vecIndexes] : mapByTarget) {
        const Rows vecToTarget = truncated(vecCut, nTarget);
        const MackFit fit = nTarget == nCutLast ? cutFit : fitMack(vecToTarget, nTarget);
        Reserves premiumMethod;
        if (bPremiumMethod && dPrior) {
            const std::vector<double> vecToTargetFactors(vecFactors.begin(), vecFactors.begin() + (nTarget - 1));
            const double dBeyond = vecToUltimate[static_cast<std::size_t>(nTarget - 1)];
            if (dBeyond > 0.0)
                premiumMethod = bornhuetterFerguson(vecToTarget, factorsToUltimate(vecToTargetFactors), premiums,
                                                    *dPrior / dBeyond);
        }
        for (std::size_t index : vecIndexes) {
            LookBackYear& year = result.vecYears[index];
            const ReserveFigures& ladder = fit.reserves.vecYears[static_cast<std::size_t>(year.nRow)];
            vecChainLadder[index] = ladder.dUltimate;
            year.figures.dStdError = ladder.dStdError;
            if (!bPremiumMethod)
                year.figures.dExpected = ladder.dUltimate;
            else if (static_cast<std::size_t>(year.nRow) < premiumMethod.vecYears.size())
                year.figures.dExpected = premiumMethod.vecYears[static_cast<std::size_t>(year.nRow)].dUltimate;
            compare(year.figures);
        }
    }

    // The total over the years with both figures; its variance adds, for each
    // two years, the parameter covariance of the factors both develop with.
    double dExpected = 0.0, dActual = 0.0, dVariance = 0.0;
    bool bAny = false, bErrors = true;
    std::vector<std::size_t> vecCompared;
    for (std::size_t index = 0; index < result.vecYears.size(); ++index) {
        const LookBackFigures& figures = result.vecYears[index].figures;
        if (!figures.dExpected || !figures.dActual)
            continue;
        bAny = true;
        dExpected += *figures.dExpected;
        dActual += *figures.dActual;
        if (figures.dStdError && vecChainLadder[index])
            dVariance += *figures.dStdError * *figures.dStdError;
        else
            bErrors = false;
        vecCompared.push_back(index);
    }
    if (!bAny) {
        result.strReason = std::none_of(result.vecYears.begin(), result.vecYears.end(),
                                        [](const LookBackYear& year) { return year.figures.dActual.has_value(); })
                               ? "no figure on the later diagonals"
                           : bPremiumMethod && !dPrior ? "no expected loss ratio at the cut"
                                                       : "no projection from the cut";
        return result;
    }
    result.total.dExpected = dExpected;
    result.total.dActual = dActual;
    for (std::size_t a = 0; bErrors && a < vecCompared.size(); ++a)
        for (std::size_t b = a + 1; bErrors && b < vecCompared.size(); ++b) {
            const LookBackYear& one = result.vecYears[vecCompared[a]];
            const LookBackYear& two = result.vecYears[vecCompared[b]];
            double dShared = 0.0;
            for (int j = std::max(one.nCutDevelopment, two.nCutDevelopment);
                 j < std::min(one.nTargetDevelopment, two.nTargetDevelopment); ++j) {
                const MackDevelopment& step = cutFit.vecDevelopments[static_cast<std::size_t>(j - 1)];
                if (!step.dFactorSe || step.dFactor == 0.0) {
                    bErrors = false;
                    break;
                }
                dShared += (*step.dFactorSe / step.dFactor) * (*step.dFactorSe / step.dFactor);
            }
            dVariance += 2.0 * *vecChainLadder[vecCompared[a]] * *vecChainLadder[vecCompared[b]] * dShared;
        }
    if (bErrors && dVariance >= 0.0)
        result.total.dStdError = std::sqrt(dVariance);
    compare(result.total);
    if (!result.total.dDistance)
        result.strReason = !bErrors ? "Mack's standard error is undefined at the cut (an age with fewer than two "
                                      "factors, or a latest figure of 0 or less)"
                                    : "a standard error of 0";
    return result;
}

std::optional<double> cutLossRatio(const Rows& vecRows, int nDevelopments, const Premiums& premiums, int nYearsBack) {
    const Rows vecCut = cutTriangle(vecRows, nDevelopments, nYearsBack);
    const int nCutLast = lastFilledAge(vecCut);
    if (nCutLast == 0)
        return std::nullopt;
    const MackFit fit = fitMack(truncated(vecCut, nCutLast), nCutLast);
    std::vector<double> vecFactors;
    for (int j = 0; j + 1 < nCutLast; ++j)
        vecFactors.push_back(fit.vecDevelopments[static_cast<std::size_t>(j)].dFactor);
    return chainLadderLossRatio(chainLadderReserves(truncated(vecCut, nCutLast), factorsToUltimate(vecFactors), &premiums));
}

LookBackSummary summarise(const std::vector<LookBack>& vecLookBacks) {
    LookBackSummary summary;
    std::vector<double> vecPercentiles;
    for (const LookBack& look : vecLookBacks) {
        if (!look.total.dDistance)
            continue;
        const double dDistance = *look.total.dDistance;
        ++summary.nCompanies;
        summary.nInsideOne += std::abs(dDistance) <= 1.0 ? 1 : 0;
        summary.nInsideTwo += std::abs(dDistance) <= 2.0 ? 1 : 0;
        summary.vecDistances.push_back(dDistance);
        vecPercentiles.push_back(*look.total.dPercentile);
    }
    std::sort(summary.vecDistances.begin(), summary.vecDistances.end());
    summary.uniformity = uniformityTest(vecPercentiles);
    return summary;
}

} // namespace development
