// The factors and reserve figures that every reserving method shares.
#include "development/Reserving.h"

#include <cmath>

namespace development {

std::optional<double> selectedAverage(const LinkRatio& link, Averages eAverages) {
    switch (eAverages) {
    case Averages::Latest3:
        return link.dVolumeWeighted3;
    case Averages::Latest5:
        return link.dVolumeWeighted5;
    case Averages::VolumeWeighted:
        break;
    }
    return link.dVolumeWeighted;
}

std::vector<double> selectedFactors(const std::vector<LinkRatio>& vecLinkRatios, Averages eAverages) {
    std::vector<double> vecFactors;
    vecFactors.reserve(vecLinkRatios.size());
    for (const LinkRatio& link : vecLinkRatios)
        vecFactors.push_back(selectedAverage(link, eAverages).value_or(1.0));
    return vecFactors;
}

std::vector<double> factorsToUltimate(const std::vector<double>& vecFactors, double dTail) {
    std::vector<double> vecToUltimate(vecFactors.size() + 1, dTail);
    for (std::size_t k = vecFactors.size(); k-- > 0;)
        vecToUltimate[k] = vecToUltimate[k + 1] * vecFactors[k];
    return vecToUltimate;
}

LatestCell latestCell(const std::vector<double>& row) {
    for (std::size_t k = row.size(); k-- > 0;)
        if (!std::isnan(row[k]))
            return {static_cast<int>(k) + 1, row[k]};
    return {};
}

ReserveFigures sumOf(const std::vector<ReserveFigures>& vecYears) {
    ReserveFigures total;
    double dLatest = 0.0, dPremium = 0.0, dUltimate = 0.0, dReserve = 0.0;
    bool bLatest = false, bPremium = false, bUltimate = true, bReserve = true, bAllPremiums = true;
    for (const ReserveFigures& year : vecYears) {
        if (year.dPremium) {
            dPremium += *year.dPremium;
            bPremium = true;
        }
        if (!year.dLatest)
            continue;
        bLatest = true;
        dLatest += *year.dLatest;
        bAllPremiums = bAllPremiums && year.dPremium.has_value();
        if (year.dUltimate)
            dUltimate += *year.dUltimate;
        else
            bUltimate = false;
        if (year.dReserve)
            dReserve += *year.dReserve;
        else
            bReserve = false;
    }
    if (bLatest) {
        total.dLatest = dLatest;
        if (bUltimate)
            total.dUltimate = dUltimate;
        if (bReserve)
            total.dReserve = dReserve;
    }
    if (bPremium && bAllPremiums)
        total.dPremium = dPremium;
    return total;
}

Reserves chainLadderReserves(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums* pPremiums) {
    Reserves reserves;
    reserves.vecYears.reserve(vecRows.size());
    for (std::size_t i = 0; i < vecRows.size(); ++i) {
        ReserveFigures year;
        if (pPremiums && i < pPremiums->size())
            year.dPremium = (*pPremiums)[i];
        const LatestCell latest = latestCell(vecRows[i]);
        year.nLatestDevelopment = latest.nDevelopment;
        if (latest.nDevelopment > 0) {
            const std::size_t k = static_cast<std::size_t>(latest.nDevelopment - 1);
            const double dFactor = k < vecToUltimate.size() ? vecToUltimate[k] : 1.0;
            year.dLatest = latest.dValue;
            year.dToUltimate = dFactor;
            year.dUltimate = latest.dValue * dFactor;
            year.dReserve = latest.dValue * dFactor - latest.dValue;
        }
        reserves.vecYears.push_back(year);
    }
    reserves.total = sumOf(reserves.vecYears);
    return reserves;
}

std::optional<double> chainLadderLossRatio(const Reserves& reserves) {
    double dUltimate = 0.0, dPremium = 0.0;
    bool bAny = false;
    for (const ReserveFigures& year : reserves.vecYears) {
        if (!year.dUltimate || !year.dPremium)
            continue;
        dUltimate += *year.dUltimate;
        dPremium += *year.dPremium;
        bAny = true;
    }
    if (!bAny || dPremium <= 0.0)
        return std::nullopt;
    return dUltimate / dPremium;
}

} // namespace development
