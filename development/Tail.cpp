// Tail factors fitted to a triangle's factors.
#include "development/Tail.h"

#include <cmath>

namespace development {

std::optional<Line> fitLine(const std::vector<double>& vecX, const std::vector<double>& vecY) {
    const std::size_t n = vecX.size();
    if (n < 2 || vecY.size() != n)
        return std::nullopt;
    double dMeanX = 0.0, dMeanY = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        dMeanX += vecX[k];
        dMeanY += vecY[k];
    }
    dMeanX /= static_cast<double>(n);
    dMeanY /= static_cast<double>(n);
    double dSxx = 0.0, dSxy = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        dSxx += (vecX[k] - dMeanX) * (vecX[k] - dMeanX);
        dSxy += (vecX[k] - dMeanX) * (vecY[k] - dMeanY);
    }
    if (dSxx == 0.0)
        return std::nullopt;
    Line line;
    line.dSlope = dSxy / dSxx;
    line.dIntercept = dMeanY - line.dSlope * dMeanX;
    return line;
}

std::optional<double> fitTail(const std::vector<double>& vecFactors, TailCurve eCurve) {
    // The points ln(f_j - 1) against j or ln j, over the factors above 1.
    auto x = [eCurve](double j) { return eCurve == TailCurve::Exponential ? j : std::log(j); };
    std::vector<double> vecX, vecY;
    for (std::size_t k = 0; k < vecFactors.size(); ++k) {
        if (!(vecFactors[k] > 1.0) || !std::isfinite(vecFactors[k]))
            continue;
        vecX.push_back(x(static_cast<double>(k + 1)));
        vecY.push_back(std::log(vecFactors[k] - 1.0));
    }
    const std::optional<Line> line = fitLine(vecX, vecY);
    if (!line || !(line->dSlope < 0.0))
        return std::nullopt;

    // The fitted factors of the ages after the last one, multiplied.
    const int nFirst = static_cast<int>(vecFactors.size()) + 1;
    double dTail = 1.0;
    for (int j = nFirst; j < nFirst + kTailAges; ++j)
        dTail *= 1.0 + std::exp(line->at(x(j)));
    return dTail;
}

std::optional<double> tailFactor(const TailChoice& choice, const std::vector<double>& vecFactors) {
    switch (choice.eKind) {
    case TailChoice::Kind::None:
        return 1.0;
    case TailChoice::Kind::Constant:
        return choice.dFactor;
    case TailChoice::Kind::Exponential:
        return fitTail(vecFactors, TailCurve::Exponential);
    case TailChoice::Kind::InversePower:
        return fitTail(vecFactors, TailCurve::InversePower);
    }
    return std::nullopt;
}

} // namespace development
