// Mack's tests of the chain ladder's assumptions.
#include "development/ModelTests.h"

#include "development/PeerStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <numeric>

namespace development {

namespace {

bool isDefined(const std::optional<double>& factor) { return factor && std::isfinite(*factor); }

//! The median of \p vecValues (reordered).
double medianOf(std::vector<double>& vecValues) {
    const std::size_t n = vecValues.size();
    std::sort(vecValues.begin(), vecValues.end());
    return n % 2 == 1 ? vecValues[n / 2] : (vecValues[n / 2 - 1] + vecValues[n / 2]) / 2.0;
}

//! C(n, k) / 2^m in double, for the small n of a diagonal.
double binomialOver2ToThe(int n, int k, int m) {
    double d = 1.0;
    for (int i = 1; i <= k; ++i)
        d = d * (n - k + i) / i;
    return std::ldexp(d, -m);
}

//! The mean ranks (from 1) of \p vecValues; ties share the mean of their ranks.
std::vector<double> meanRanks(const std::vector<double>& vecValues) {
    std::vector<std::size_t> vecOrder(vecValues.size());
    std::iota(vecOrder.begin(), vecOrder.end(), 0);
    std::sort(vecOrder.begin(), vecOrder.end(), [&](std::size_t a, std::size_t b) { return vecValues[a] < vecValues[b]; });
    std::vector<double> vecRanks(vecValues.size());
    for (std::size_t first = 0; first < vecOrder.size();) {
        std::size_t last = first + 1;
        while (last < vecOrder.size() && vecValues[vecOrder[last]] == vecValues[vecOrder[first]])
            ++last;
        const double dRank = (static_cast<double>(first + 1) + static_cast<double>(last)) / 2.0;
        for (std::size_t k = first; k < last; ++k)
            vecRanks[vecOrder[k]] = dRank;
        first = last;
    }
    return vecRanks;
}

//! The Pearson correlation of \p x and \p y; empty when either is constant.
std::optional<double> pearson(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    const double dMeanX = std::accumulate(x.begin(), x.end(), 0.0) / n;
    const double dMeanY = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double dXY = 0.0, dXX = 0.0, dYY = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        dXY += (x[i] - dMeanX) * (y[i] - dMeanY);
        dXX += (x[i] - dMeanX) * (x[i] - dMeanX);
        dYY += (y[i] - dMeanY) * (y[i] - dMeanY);
    }
    if (dXX == 0.0 || dYY == 0.0)
        return std::nullopt;
    return dXY / std::sqrt(dXX * dYY);
}

std::size_t ageCount(const Factors& vecFactors) {
    std::size_t nAges = 0;
    for (const auto& row : vecFactors)
        nAges = std::max(nAges, row.size());
    return nAges;
}

} // namespace

std::optional<CalendarYearTest> calendarYearTest(const Factors& vecFactors, double dLevel) {
    // Split each age's factors at the age's median.
    std::map<int, CalendarYearDiagonal> mapDiagonals;
    const std::size_t nAges = ageCount(vecFactors);
    std::vector<double> vecColumn;
    for (std::size_t j = 0; j < nAges; ++j) {
        vecColumn.clear();
        for (const auto& row : vecFactors)
            if (j < row.size() && isDefined(row[j]))
                vecColumn.push_back(*row[j]);
        if (vecColumn.empty())
            continue;
        const double dMedian = medianOf(vecColumn);
        for (std::size_t i = 0; i < vecFactors.size(); ++i) {
            const auto& row = vecFactors[i];
            if (j >= row.size() || !isDefined(row[j]))
                continue;
            CalendarYearDiagonal& diagonal = mapDiagonals[static_cast<int>(i + j)];
            if (*row[j] < dMedian)
                ++diagonal.nSmall;
            else if (*row[j] > dMedian)
                ++diagonal.nLarge;
        }
    }

    // Z_j, its expectation and variance on each diagonal, and their sums.
    CalendarYearTest test;
    test.dLevel = dLevel;
    for (auto& [nDiagonal, diagonal] : mapDiagonals) {
        diagonal.nDiagonal = nDiagonal;
        const int n = diagonal.nSmall + diagonal.nLarge;
        diagonal.nZ = std::min(diagonal.nSmall, diagonal.nLarge);
        if (n > 0) {
            const int m = (n - 1) / 2;
            const double dChoose = binomialOver2ToThe(n - 1, m, n);
            diagonal.dExpected = n / 2.0 - dChoose * n;
            diagonal.dVariance = n * (n - 1) / 4.0 - dChoose * n * (n - 1) + diagonal.dExpected -
                                 diagonal.dExpected * diagonal.dExpected;
        }
        test.nZ += diagonal.nZ;
        test.dExpected += diagonal.dExpected;
        test.dVariance += diagonal.dVariance;
        test.vecDiagonals.push_back(diagonal);
    }
    if (!(test.dVariance > 0.0))
        return std::nullopt;
    const double dHalfWidth = normalQuantile((1.0 + dLevel) / 2.0) * std::sqrt(test.dVariance);
    test.dLower = test.dExpected - dHalfWidth;
    test.dUpper = test.dExpected + dHalfWidth;
    test.bInside = test.dLower <= test.nZ && test.nZ <= test.dUpper;
    return test;
}

std::optional<CorrelationTest> correlationTest(const Factors& vecFactors, double dLevel) {
    CorrelationTest test;
    test.dLevel = dLevel;
    double dWeights = 0.0, dWeighted = 0.0;
    const std::size_t nAges = ageCount(vecFactors);
    std::vector<double> vecFrom, vecTo;
    for (std::size_t k = 0; k + 1 < nAges; ++k) {
        // The accident years with both factors, ranked within each age.
        vecFrom.clear();
        vecTo.clear();
        for (const auto& row : vecFactors)
            if (k + 1 < row.size() && isDefined(row[k]) && isDefined(row[k + 1])) {
                vecFrom.push_back(*row[k]);
                vecTo.push_back(*row[k + 1]);
            }
        if (vecFrom.size() < 2)
            continue;
        const std::optional<double> dSpearman = pearson(meanRanks(vecFrom), meanRanks(vecTo));
        if (!dSpearman)
            continue;
        AdjacentCorrelation age;
        age.nDevelopment = static_cast<int>(k) + 1;
        age.nPairs = static_cast<int>(vecFrom.size());
        age.dSpearman = *dSpearman;
        age.dWeight = age.nPairs - 1.0;
        dWeights += age.dWeight;
        dWeighted += age.dWeight * age.dSpearman;
        test.vecAges.push_back(age);
    }
    if (test.vecAges.empty())
        return std::nullopt;
    test.dT = dWeighted / dWeights;
    test.dVariance = 1.0 / dWeights;
    test.dUpper = normalQuantile((1.0 + dLevel) / 2.0) * std::sqrt(test.dVariance);
    test.dLower = -test.dUpper;
    test.bInside = test.dLower <= test.dT && test.dT <= test.dUpper;
    return test;
}

} // namespace development
