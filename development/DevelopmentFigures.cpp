// The development figures of a cumulative triangle.
#include "development/DevelopmentFigures.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace development {

namespace {

//! Sums of C(i, j + 1) and C(i, j) over accident years with a defined factor.
struct VolumeSum {
    double dNext = 0.0;
    double dCurrent = 0.0;
    int nYears = 0;

    void add(double dCurrentCell, double dNextCell) {
        if (dCurrentCell == 0.0)
            return;
        dNext += dNextCell;
        dCurrent += dCurrentCell;
        ++nYears;
    }
    std::optional<double> average() const {
        if (nYears == 0 || dCurrent == 0.0)
            return std::nullopt;
        return dNext / dCurrent;
    }
};

//! Accident year \p row has both cells of development \p j (from 0) and \p j + 1.
bool hasBoth(const std::vector<double>& row, std::size_t j) {
    return row.size() >= j + 2 && !std::isnan(row[j]) && !std::isnan(row[j + 1]);
}

double toUltimateOf(const std::vector<LinkRatio>& vecLinkRatios, int nDevelopment) {
    const std::size_t k = static_cast<std::size_t>(nDevelopment - 1);
    return nDevelopment >= 1 && k < vecLinkRatios.size() ? vecLinkRatios[k].dToUltimate : 1.0;
}

} // namespace

double DevelopmentFigures::toUltimateFrom(int nDevelopment) const { return toUltimateOf(vecLinkRatios, nDevelopment); }

DevelopmentFigures computeDevelopment(const Rows& vecRows, int nDevelopments) {
    if (nDevelopments < 1)
        throw std::invalid_argument("a triangle needs at least one development, not " + std::to_string(nDevelopments));
    for (std::size_t i = 0; i < vecRows.size(); ++i)
        if (vecRows[i].size() > static_cast<std::size_t>(nDevelopments))
            throw std::invalid_argument("accident year " + std::to_string(i) + " has " +
                                        std::to_string(vecRows[i].size()) + " cells in a triangle of " +
                                        std::to_string(nDevelopments) + " developments");
    DevelopmentFigures figures;

    // The factors of each accident year.
    figures.vecFactors.resize(vecRows.size());
    for (std::size_t i = 0; i < vecRows.size(); ++i) {
        const std::vector<double>& row = vecRows[i];
        for (std::size_t j = 0; j + 1 < row.size(); ++j)
            figures.vecFactors[i].push_back(!hasBoth(row, j) || row[j] == 0.0 ? std::nullopt
                                                                              : std::optional<double>(row[j + 1] / row[j]));
    }

    // The averages of each development, the latest years walked backwards.
    for (int j = 0; j + 1 < nDevelopments; ++j) {
        LinkRatio link;
        link.nDevelopment = j + 1;
        VolumeSum all, latest3, latest5;
        double dFactorSum = 0.0;
        int nFactors = 0;
        int nWithBoth = 0;
        for (std::size_t r = vecRows.size(); r-- > 0;) {
            const std::vector<double>& row = vecRows[r];
            if (!hasBoth(row, static_cast<std::size_t>(j)))
                continue;
            ++nWithBoth;
            all.add(row[j], row[j + 1]);
            if (nWithBoth <= 3)
                latest3.add(row[j], row[j + 1]);
            if (nWithBoth <= 5)
                latest5.add(row[j], row[j + 1]);
            if (const std::optional<double>& factor = figures.vecFactors[r][j]) {
                dFactorSum += *factor;
                ++nFactors;
            }
        }
        link.dVolumeWeighted = all.average();
        link.dVolumeWeighted3 = latest3.average();
        link.dVolumeWeighted5 = latest5.average();
        if (nFactors > 0)
            link.dSimpleAverage = dFactorSum / nFactors;
        figures.vecLinkRatios.push_back(link);
    }

    // The factors to ultimate, from the last development back.
    double dProduct = 1.0;
    for (std::size_t k = figures.vecLinkRatios.size(); k-- > 0;) {
        dProduct *= figures.vecLinkRatios[k].dVolumeWeighted.value_or(1.0);
        figures.vecLinkRatios[k].dToUltimate = dProduct;
    }

    figures.chainLadder = chainLadder(vecRows, figures.vecLinkRatios);
    return figures;
}

ChainLadder chainLadder(const Rows& vecRows, const std::vector<LinkRatio>& vecLinkRatios) {
    ChainLadder ladder;
    for (const std::vector<double>& row : vecRows) {
        AccidentYear year;
        // The latest figure is the last filled cell.
        std::size_t nCells = row.size();
        while (nCells > 0 && std::isnan(row[nCells - 1]))
            --nCells;
        year.nLatestDevelopment = static_cast<int>(nCells);
        if (nCells != 0) {
            const double dLatest = row[nCells - 1];
            const double dFactor = toUltimateOf(vecLinkRatios, year.nLatestDevelopment);
            year.dLatest = dLatest;
            year.dToUltimate = dFactor;
            year.dUltimate = dLatest * dFactor;
            year.dReserve = dLatest * dFactor - dLatest;
            ladder.dTotalLatest += dLatest;
            ladder.dTotalUltimate += *year.dUltimate;
            ladder.dTotalReserve += *year.dReserve;
        }
        ladder.vecYears.push_back(year);
    }
    return ladder;
}

} // namespace development
