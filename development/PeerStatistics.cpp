// Robust statistics over peers and the uniformity test.
#include "development/PeerStatistics.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace development {

namespace {

//! The median of the sorted \p vecSorted.
double sortedMedian(const std::vector<double>& vecSorted) {
    const std::size_t n = vecSorted.size();
    return n % 2 == 1 ? vecSorted[n / 2] : (vecSorted[n / 2 - 1] + vecSorted[n / 2]) / 2.0;
}

//! Kolmogorov's limiting distribution: P(sqrt(n) D_n > x) as n grows.
double kolmogorovSurvival(double x) {
    constexpr double kPi = 3.14159265358979323846;
    if (x <= 0.0)
        return 1.0;
    if (x < 1.18) {
        // The series in exp(-(2k-1)^2 pi^2 / (8 x^2)) converges fast for small x.
        double dSum = 0.0;
        for (int k = 1; k <= 8; ++k)
            dSum += std::exp(-(2.0 * k - 1) * (2.0 * k - 1) * kPi * kPi / (8.0 * x * x));
        return std::clamp(1.0 - std::sqrt(2.0 * kPi) / x * dSum, 0.0, 1.0);
    }
    double dSum = 0.0;
    for (int k = 1; k <= 8; ++k)
        dSum += (k % 2 == 1 ? 2.0 : -2.0) * std::exp(-2.0 * k * k * x * x);
    return std::clamp(dSum, 0.0, 1.0);
}

//! The x with kolmogorovSurvival(x) = dLevel.
double kolmogorovCritical(double dLevel) {
    double dLow = 0.0, dHigh = 10.0;
    for (int i = 0; i < 100; ++i) {
        const double dMid = (dLow + dHigh) / 2.0;
        (kolmogorovSurvival(dMid) > dLevel ? dLow : dHigh) = dMid;
    }
    return (dLow + dHigh) / 2.0;
}

} // namespace

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double normalQuantile(double p) {
    if (!(p > 0.0 && p < 1.0))
        throw std::invalid_argument("a normal quantile needs a probability strictly between 0 and 1, not " +
                                    std::to_string(p));
    return boost::math::quantile(boost::math::normal_distribution<double>(), p);
}

PeerDistribution::PeerDistribution(std::vector<double> vecValues) : m_vecSorted(std::move(vecValues)) {
    m_vecSorted.erase(std::remove_if(m_vecSorted.begin(), m_vecSorted.end(), [](double d) { return !std::isfinite(d); }),
                      m_vecSorted.end());
    if (m_vecSorted.empty())
        return;
    std::sort(m_vecSorted.begin(), m_vecSorted.end());
    m_dMedian = sortedMedian(m_vecSorted);
    std::vector<double> vecDeviations;
    vecDeviations.reserve(m_vecSorted.size());
    for (double d : m_vecSorted)
        vecDeviations.push_back(std::abs(d - *m_dMedian));
    std::sort(vecDeviations.begin(), vecDeviations.end());
    m_dMad = sortedMedian(vecDeviations);
}

std::optional<double> PeerDistribution::quantile(double dP) const {
    if (m_vecSorted.empty())
        return std::nullopt;
    const double dPosition = std::clamp(dP, 0.0, 1.0) * static_cast<double>(m_vecSorted.size() - 1);
    const std::size_t k = static_cast<std::size_t>(dPosition);
    if (k + 1 >= m_vecSorted.size())
        return m_vecSorted.back();
    return m_vecSorted[k] + (dPosition - static_cast<double>(k)) * (m_vecSorted[k + 1] - m_vecSorted[k]);
}

std::optional<double> PeerDistribution::percentileRank(double x) const {
    if (m_vecSorted.empty() || !std::isfinite(x))
        return std::nullopt;
    const auto itLow = std::lower_bound(m_vecSorted.begin(), m_vecSorted.end(), x);
    const auto itHigh = std::upper_bound(itLow, m_vecSorted.end(), x);
    const double dBelow = static_cast<double>(itLow - m_vecSorted.begin());
    const double dEqual = static_cast<double>(itHigh - itLow);
    return (dBelow + dEqual / 2.0) / static_cast<double>(m_vecSorted.size()) * 100.0;
}

std::optional<double> PeerDistribution::robustZ(double x) const {
    if (!m_dMad || *m_dMad == 0.0 || !std::isfinite(x))
        return std::nullopt;
    return (x - *m_dMedian) / (kMadScale * *m_dMad);
}

std::vector<double> quartileLimits(const PeerDistribution& distribution) {
    if (distribution.count() == 0)
        return {};
    return {*distribution.quantile(0.25), *distribution.quantile(0.5), *distribution.quantile(0.75)};
}

std::optional<int> bandOf(double x, const std::vector<double>& vecLimits) {
    if (!std::isfinite(x))
        return std::nullopt;
    return static_cast<int>(std::upper_bound(vecLimits.begin(), vecLimits.end(), x) - vecLimits.begin());
}

std::optional<UniformityTest> uniformityTest(std::vector<double> vecProbabilities, double dLevel) {
    vecProbabilities.erase(std::remove_if(vecProbabilities.begin(), vecProbabilities.end(),
                                          [](double d) { return !std::isfinite(d); }),
                           vecProbabilities.end());
    if (vecProbabilities.size() < 5)
        return std::nullopt;
    std::sort(vecProbabilities.begin(), vecProbabilities.end());
    UniformityTest test;
    test.nCount = vecProbabilities.size();
    test.dLevel = dLevel;
    const double n = static_cast<double>(test.nCount);
    for (std::size_t i = 0; i < test.nCount; ++i) {
        const double u = vecProbabilities[i];
        test.dStatistic = std::max({test.dStatistic, (static_cast<double>(i) + 1.0) / n - u, u - static_cast<double>(i) / n});
    }
    const double dScale = std::sqrt(n) + 0.12 + 0.11 / std::sqrt(n);
    test.dCritical = kolmogorovCritical(dLevel) / dScale;
    test.dPValue = kolmogorovSurvival(test.dStatistic * dScale);
    test.bRejected = test.dStatistic > test.dCritical;
    return test;
}

} // namespace development
