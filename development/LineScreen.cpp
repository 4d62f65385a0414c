// The screen of a line of business.
#include "development/LineScreen.h"

#include "development/ExpectedLoss.h"
#include "development/Mack.h"

#include <cmath>
#include <map>

namespace development {

namespace {

//! The sum of the cells of \p vecRows on the latest diagonal (row i at age
//! n - i, where that age is at most \p nDevelopments), over the rows \p pUsed
//! marks (null: all); empty when none of them has its cell there.
std::optional<double> latestDiagonal(const Rows& vecRows, int nDevelopments, const std::vector<bool>* pUsed = nullptr) {
    const int nRows = static_cast<int>(vecRows.size());
    double dSum = 0.0;
    bool bAny = false;
    for (int i = 0; i < nRows; ++i) {
        const std::size_t nAge = static_cast<std::size_t>(nRows - i);
        const std::vector<double>& row = vecRows[static_cast<std::size_t>(i)];
        if (nAge > static_cast<std::size_t>(nDevelopments) || nAge > row.size() || std::isnan(row[nAge - 1]))
            continue;
        if (pUsed && !(*pUsed)[static_cast<std::size_t>(i)])
            continue;
        dSum += row[nAge - 1];
        bAny = true;
    }
    return bAny ? std::optional<double>(dSum) : std::nullopt;
}

//! The indicated reserve of \p reserves: its ultimates less the paid to date
//! of the rows on the latest diagonal; empty when a row there lacks either.
std::optional<double> indicated(const Reserves& reserves, const Rows& vecPaid, int nDevelopments) {
    const int nRows = static_cast<int>(vecPaid.size());
    double dSum = 0.0;
    bool bAny = false;
    for (int i = 0; i < nRows; ++i) {
        const std::size_t nAge = static_cast<std::size_t>(nRows - i);
        const std::vector<double>& row = vecPaid[static_cast<std::size_t>(i)];
        if (nAge > static_cast<std::size_t>(nDevelopments))
            continue;
        const bool bPaid = nAge <= row.size() && !std::isnan(row[nAge - 1]);
        const std::optional<double>& dUltimate = reserves.vecYears[static_cast<std::size_t>(i)].dUltimate;
        if (!bPaid && !dUltimate)
            continue;  // a year with neither figure: nothing held, nothing indicated
        if (!bPaid || !dUltimate)
            return std::nullopt;
        dSum += *dUltimate - row[nAge - 1];
        bAny = true;
    }
    return bAny ? std::optional<double>(dSum) : std::nullopt;
}

//! The ages of \p vecAges as "1-2, 5-6".
std::string agesText(const std::vector<int>& vecAges) {
    std::string str;
    for (int j : vecAges)
        str += (str.empty() ? "" : ", ") + std::to_string(j) + "-" + std::to_string(j + 1);
    return str;
}

//! The figures of one triangle that need no peers.
ScreenRow ownFigures(const ScreenCompany& company, int nDevelopments, const ScreenOptions& options) {
    ScreenRow row;
    const MackFit fit = fitMack(company.vecRows, nDevelopments);

    // Mack's f_j of each age.
    std::vector<int> vecMissing;
    std::vector<double> vecFactors;
    for (const MackDevelopment& step : fit.vecDevelopments) {
        ScreenFactor factor;
        if (step.nFactors > 0 && std::isfinite(step.dFactor))
            factor.dFactor = step.dFactor;
        else
            vecMissing.push_back(step.nDevelopment);
        row.vecFactors.push_back(factor);
        vecFactors.push_back(step.dFactor);
    }
    if (!vecMissing.empty())
        row.vecNotes.push_back("no factor " + agesText(vecMissing) + ": no accident year has both cells");

    // The size of the company.
    if (!company.premiums.empty() && company.premiums.back() && std::isfinite(*company.premiums.back()))
        row.dSize = *company.premiums.back();
    else
        row.vecNotes.push_back("no earned premium of the latest accident year: no size band");
    if (company.bPeerOnly)
        return row;

    // The reserve picture over the latest diagonal.
    const Rows& vecPaid = company.vecPaidRows.empty() ? company.vecRows : company.vecPaidRows;
    row.dHeld = latestDiagonal(company.vecHeldRows, nDevelopments);
    row.dPaid = latestDiagonal(vecPaid, nDevelopments);
    row.dChainLadder = indicated(fit.reserves, vecPaid, nDevelopments);
    row.dStdError = fit.reserves.total.dStdError;
    if (!row.dHeld)
        row.vecNotes.push_back("no reserves held on the latest diagonal");
    if (!row.dChainLadder)
        row.vecNotes.push_back("no chain-ladder indication: a year of the latest diagonal lacks its paid or its latest figure");
    if (!row.dStdError)
        row.vecNotes.push_back("no standard error: Mack's model cannot be fitted (an age with fewer than two factors, "
                               "or a latest figure of 0 or less)");
    if (options.dExpectedLossRatio) {
        const Reserves bf = bornhuetterFerguson(company.vecRows, factorsToUltimate(vecFactors), company.premiums,
                                                *options.dExpectedLossRatio);
        row.dBornhuetterFerguson = indicated(bf, vecPaid, nDevelopments);
        if (!row.dBornhuetterFerguson)
            row.vecNotes.push_back("no Bornhuetter-Ferguson indication: a year of the latest diagonal lacks its earned premium");
    } else {
        row.vecNotes.push_back("no Bornhuetter-Ferguson indication: the line has no industry loss ratio");
    }
    if (row.dHeld && row.dChainLadder && row.dStdError && *row.dStdError > 0.0)
        row.dHeldDistance = (*row.dHeld - *row.dChainLadder) / *row.dStdError;

    // Mack's tests on the triangle's own factors.
    const Factors vecCellFactors = computeDevelopment(company.vecRows, nDevelopments).vecFactors;
    row.calendarYear = calendarYearTest(vecCellFactors);
    row.correlation = correlationTest(vecCellFactors);
    if (!row.calendarYear || !row.correlation)
        row.vecNotes.push_back(std::string("too few factors for Mack's ") +
                               (!row.calendarYear && !row.correlation ? "tests"
                                : !row.calendarYear                   ? "calendar-year test"
                                                                      : "correlation test"));
    return row;
}

//! Sets the factors of \p row against the line's \p vecAges and its band's \p pBand.
void setAgainstPeers(ScreenRow& row, const std::vector<PeerDistribution>& vecAges,
                     const std::vector<PeerDistribution>* pBand, double dThreshold) {
    for (std::size_t j = 0; j < row.vecFactors.size() && j < vecAges.size(); ++j) {
        ScreenFactor& factor = row.vecFactors[j];
        if (!factor.dFactor)
            continue;
        factor.dPercentile = vecAges[j].percentileRank(*factor.dFactor);
        factor.dRobustZ = vecAges[j].robustZ(*factor.dFactor);
        if (pBand)
            factor.dBandPercentile = (*pBand)[j].percentileRank(*factor.dFactor);
        if (factor.dRobustZ) {
            const double dAbs = std::abs(*factor.dRobustZ);
            factor.bFlagged = dAbs > dThreshold;
            row.nFlags += factor.bFlagged ? 1 : 0;
            if (!row.dMaxAbsZ || dAbs > *row.dMaxAbsZ) {
                row.dMaxAbsZ = dAbs;
                row.nMaxAbsZAge = static_cast<int>(j) + 1;
            }
        }
    }
}

} // namespace

LineScreen screenLine(const std::vector<ScreenCompany>& vecCompanies, const ScreenCompany* pIndustry,
                      int nDevelopments, const ScreenOptions& options) {
    LineScreen screen;
    for (const ScreenCompany& company : vecCompanies)
        screen.vecCompanies.push_back(ownFigures(company, nDevelopments, options));
    if (pIndustry)
        screen.reference = ownFigures(*pIndustry, nDevelopments, options);

    // The line's factors of each age, and its size bands.
    const std::size_t nAges = nDevelopments > 1 ? static_cast<std::size_t>(nDevelopments - 1) : 0;
    std::vector<std::vector<double>> vecByAge(nAges);
    std::vector<double> vecSizes;
    for (const ScreenRow& row : screen.vecCompanies) {
        for (std::size_t j = 0; j < nAges; ++j)
            if (row.vecFactors[j].dFactor)
                vecByAge[j].push_back(*row.vecFactors[j].dFactor);
        if (row.dSize)
            vecSizes.push_back(*row.dSize);
    }
    for (std::vector<double>& vecValues : vecByAge)
        screen.vecAges.emplace_back(std::move(vecValues));
    screen.vecBandLimits =
        options.vecBandLimits.empty() ? quartileLimits(PeerDistribution(vecSizes)) : options.vecBandLimits;

    // The factors of each band.
    for (ScreenRow& row : screen.vecCompanies)
        if (row.dSize)
            row.nBand = bandOf(*row.dSize, screen.vecBandLimits);
    if (screen.reference && screen.reference->dSize)
        screen.reference->nBand = bandOf(*screen.reference->dSize, screen.vecBandLimits);
    std::map<int, std::vector<std::vector<double>>> mapBandValues;
    for (const ScreenRow& row : screen.vecCompanies) {
        if (!row.nBand)
            continue;
        std::vector<std::vector<double>>& vecBand = mapBandValues[*row.nBand];
        vecBand.resize(nAges);
        for (std::size_t j = 0; j < nAges; ++j)
            if (row.vecFactors[j].dFactor)
                vecBand[j].push_back(*row.vecFactors[j].dFactor);
    }
    std::map<int, std::vector<PeerDistribution>> mapBands;
    for (auto& [nBand, vecBand] : mapBandValues)
        for (std::vector<double>& vecValues : vecBand)
            mapBands[nBand].emplace_back(std::move(vecValues));

    // Each company against the line and its band.
    auto bandOfRow = [&](const ScreenRow& row) -> const std::vector<PeerDistribution>* {
        if (!row.nBand)
            return nullptr;
        const auto it = mapBands.find(*row.nBand);
        return it == mapBands.end() ? nullptr : &it->second;
    };
    for (ScreenRow& row : screen.vecCompanies)
        setAgainstPeers(row, screen.vecAges, bandOfRow(row), options.dThreshold);
    if (screen.reference)
        setAgainstPeers(*screen.reference, screen.vecAges, bandOfRow(*screen.reference), options.dThreshold);
    return screen;
}

} // namespace development
