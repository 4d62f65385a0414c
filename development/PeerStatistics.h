// Robust statistics of one figure over a set of peers (the companies of a line
// of business): median, median absolute deviation, quantiles, percentile
// ranks and robust z-scores; size bands; and the Kolmogorov-Smirnov test of a
// sample of probabilities against the uniform distribution.
//
// Values that are not finite (missing figures) are left out of a
// distribution; a figure that cannot be computed is an empty optional.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace development {

//! The scale that makes the median absolute deviation a consistent estimate
//! of a normal distribution's standard deviation: 1 / Phi^-1(3/4).
constexpr double kMadScale = 1.4826;

//! The standard normal distribution function Phi(x).
double normalCdf(double x);

//! The standard normal quantile Phi^-1(p).
//! \pre 0 < p < 1.
double normalQuantile(double p);

//! The distribution of one figure over a set of peers, sorted once.
class PeerDistribution {
public:
    PeerDistribution() = default;
    //! The finite values of \p vecValues; the others are left out.
    explicit PeerDistribution(std::vector<double> vecValues);

    std::size_t count() const { return m_vecSorted.size(); }
    const std::vector<double>& sorted() const { return m_vecSorted; }

    //! The median; empty without values.
    std::optional<double> median() const { return m_dMedian; }
    //! The median absolute deviation from the median (unscaled); empty without values.
    std::optional<double> mad() const { return m_dMad; }
    //! The quantile of probability \p dP in [0, 1], interpolated linearly
    //! between order statistics (x at position 1 + (n - 1) p); empty without values.
    std::optional<double> quantile(double dP) const;
    //! The share of the values below \p x, counting those equal to it half,
    //! in percent: (below + equal / 2) / n x 100. Empty without values or for
    //! an \p x that is not finite.
    std::optional<double> percentileRank(double x) const;
    //! (x - median) / (kMadScale x MAD); empty without values, when the MAD is
    //! 0 (half the peers or more share one value) or for an \p x that is not finite.
    std::optional<double> robustZ(double x) const;

private:
    std::vector<double> m_vecSorted;
    std::optional<double> m_dMedian;
    std::optional<double> m_dMad;
};

//! The limits of the four quartile bands of \p distribution: its quartiles
//! Q1, Q2 and Q3; empty without values.
std::vector<double> quartileLimits(const PeerDistribution& distribution);

//! The band of \p x among the bands that the ascending \p vecLimits bound:
//! 0 below the first limit, k for x from limit k - 1 (included) to limit k
//! (excluded), vecLimits.size() from the last limit up.
//! \return empty for an \p x that is not finite.
std::optional<int> bandOf(double x, const std::vector<double>& vecLimits);

//! The Kolmogorov-Smirnov test of probabilities against the uniform distribution on [0, 1].
struct UniformityTest {
    std::size_t nCount = 0;     //!< the sample's size n
    double dStatistic = 0.0;    //!< D_n = sup |F_n(u) - u|
    double dCritical = 0.0;     //!< the critical value of D_n at dLevel
    double dLevel = 0.05;       //!< the test's level
    double dPValue = 1.0;       //!< the probability of a D_n as large under uniformity
    bool bRejected = false;     //!< D_n above the critical value
};

//! The Kolmogorov-Smirnov test of the finite values of \p vecProbabilities
//! against the uniform distribution, at the level \p dLevel.
//!
//! The critical value and the p-value use Stephens' modification of the
//! asymptotic distribution (D_n (sqrt(n) + 0.12 + 0.11 / sqrt(n)) against
//! Kolmogorov's limit), within 0.002 of the exact critical values from n = 5.
//! \return empty for fewer than 5 values: too few for the test.
//! \pre 0 < dLevel < 1; every finite value within [0, 1].
std::optional<UniformityTest> uniformityTest(std::vector<double> vecProbabilities, double dLevel = 0.05);

} // namespace development
