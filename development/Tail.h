// Tail factors: the development beyond a triangle's last age, given as a
// constant or fitted to the triangle's factors as a decaying curve.
#pragma once

#include <optional>
#include <vector>

namespace development {

//! The curve a tail is fitted with.
enum class TailCurve {
    Exponential,    //!< f_j - 1 = e^(a + b j)
    InversePower,   //!< f_j - 1 = e^a j^b
};

//! How many ages past the last factor the fitted curve is extrapolated.
inline constexpr int kTailAges = 100;

//! The tail factor of the curve \p eCurve fitted to \p vecFactors, the
//! factors of developments 1 to n - 1 (at index j - 1).
//!
//! The fit is the least squares line of ln(f_j - 1) on j (exponential) or on
//! ln j (inverse power) over the factors greater than 1; the tail is the
//! product of the fitted 1 + (f_j - 1) over the ages j = n to n + 99 that
//! follow the last factor. It is empty when fewer than two factors are greater
//! than 1, or when the fitted curve does not decay (slope 0 or more), since its
//! product would grow without bound.
std::optional<double> fitTail(const std::vector<double>& vecFactors, TailCurve eCurve);

//! A tail to apply: none (1), a given factor, or a fitted curve.
struct TailChoice {
    enum class Kind { None, Constant, Exponential, InversePower };
    Kind eKind = Kind::None;
    double dFactor = 1.0;   //!< the factor of Kind::Constant

    static TailChoice constant(double dFactor) { return {Kind::Constant, dFactor}; }
    static TailChoice curve(TailCurve eCurve) {
        return {eCurve == TailCurve::Exponential ? Kind::Exponential : Kind::InversePower, 1.0};
    }
};

//! The tail factor \p choice gives for \p vecFactors: 1 for none, the constant,
//! or fitTail's; empty where a curve cannot be fitted.
std::optional<double> tailFactor(const TailChoice& choice, const std::vector<double>& vecFactors);

//! The least squares line y = a + b x through the points (\p vecX, \p vecY);
//! empty for fewer than two points or when every x is the same.
struct Line {
    double dIntercept = 0.0;
    double dSlope = 0.0;
    double at(double x) const { return dIntercept + dSlope * x; }
};
std::optional<Line> fitLine(const std::vector<double>& vecX, const std::vector<double>& vecY);

} // namespace development
