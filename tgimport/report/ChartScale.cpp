// Axes, ticks and dot sizes of the report's charts.
#include "tgimport/report/ChartScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tgimport::chart {

namespace {

//! A step of 1, 2, 2.5 or 5 times a power of ten, the smallest not below \p dRaw.
double niceStep(double dRaw) {
    const double dMagnitude = std::pow(10.0, std::floor(std::log10(dRaw)));
    for (double dFactor : {1.0, 2.0, 2.5, 5.0})
        if (dMagnitude * dFactor >= dRaw * (1 - 1e-9))
            return dMagnitude * dFactor;
    return dMagnitude * 10;
}

//! The decimals that show every multiple of \p dStep exactly (at most 6).
int decimalsOf(double dStep) {
    int nDecimals = 0;
    double dScaled = dStep;
    while (nDecimals < 6 && std::fabs(dScaled - std::round(dScaled)) > 1e-6 * std::max(1.0, std::fabs(dScaled))) {
        ++nDecimals;
        dScaled *= 10;
    }
    return nDecimals;
}

//! \p axis with its ticks, unit and decimals made from its ends and step.
Axis withTicks(double dLow, double dHigh, double dStep) {
    Axis axis;
    axis.dStep = dStep;
    const long long nFirst = std::llround(dLow / dStep);
    const long long nCount = std::max<long long>(1, std::llround((dHigh - dLow) / dStep));
    // Each tick the double nearest its decimal value (3 x 0.2 is 0.6000000000000001, above a value 0.6).
    const double dScale = std::pow(10.0, decimalsOf(dStep));
    for (long long k = 0; k <= nCount; ++k) {
        const double d = std::round(static_cast<double>(nFirst + k) * dStep * dScale) / dScale;
        axis.vecTicks.push_back(d == 0 ? 0.0 : d);
    }
    axis.dLow = axis.vecTicks.front();
    axis.dHigh = axis.vecTicks.back();
    const double dLargest = std::max(std::fabs(axis.dLow), std::fabs(axis.dHigh));
    axis.dUnit = dLargest >= 1e6 ? 1e6 : dLargest >= 1e4 ? 1e3 : 1;
    axis.nDecimals = decimalsOf(dStep / axis.dUnit);
    return axis;
}

} // namespace

Axis fitAxis(const AxisRequest& request) {
    // The values within the stated range; the outliers do not widen the axis.
    double dLow = 0, dHigh = 0;
    bool bAny = false, bAnyFinite = false;
    for (double d : request.vecValues) {
        if (!std::isfinite(d))
            continue;
        bAnyFinite = true;
        if ((request.dLimitLow && d < *request.dLimitLow) || (request.dLimitHigh && d > *request.dLimitHigh))
            continue;
        dLow = bAny ? std::min(dLow, d) : d;
        dHigh = bAny ? std::max(dHigh, d) : d;
        bAny = true;
    }
    if (!bAny && bAnyFinite) { // every value an outlier: the stated range itself
        dLow = request.dLimitLow ? *request.dLimitLow : *request.dLimitHigh - 1;
        dHigh = request.dLimitHigh ? *request.dLimitHigh : dLow + 1;
    } else if (!bAny) {
        dLow = 0;
        dHigh = 1;
    }
    // A single value: a span around it (a tenth of it each side keeps its sign).
    if (dHigh - dLow <= 1e-12 * std::max(1.0, std::fabs(dLow))) {
        const double dSpread = dLow != 0 ? std::fabs(dLow) * 0.1 : 1;
        dLow -= dSpread;
        dHigh += dSpread;
    }
    // The anchors inside or near the range; the span is the values' own, so the order of anchors does not matter.
    const double dSpan = dHigh - dLow;
    bool bAnchoredLow = false, bAnchoredHigh = false;
    double dAnchoredLow = dLow, dAnchoredHigh = dHigh;
    for (double dAnchor : request.vecAnchors) {
        if (dAnchor <= dLow && dLow - dAnchor <= dSpan / 2 && dAnchor <= dAnchoredLow) {
            dAnchoredLow = dAnchor;
            bAnchoredLow = true;
        }
        if (dAnchor >= dHigh && dAnchor - dHigh <= dSpan / 2 && dAnchor >= dAnchoredHigh) {
            dAnchoredHigh = dAnchor;
            bAnchoredHigh = true;
        }
    }
    // The padding, at a side no anchor set, never across 0.
    const double dPad = dSpan * std::max(0.0, request.dPadding);
    if (!bAnchoredLow && dPad > 0)
        dAnchoredLow = dLow >= 0 ? std::max(0.0, dLow - dPad) : dLow - dPad;
    if (!bAnchoredHigh && dPad > 0)
        dAnchoredHigh = dHigh <= 0 ? std::min(0.0, dHigh + dPad) : dHigh + dPad;
    // Out to whole steps.
    const double dStep = niceStep((dAnchoredHigh - dAnchoredLow) / std::max(1, request.nSteps));
    const double dFirst = std::floor(dAnchoredLow / dStep + 1e-9) * dStep;
    const double dLast = std::ceil(dAnchoredHigh / dStep - 1e-9) * dStep;
    return withTicks(dFirst, std::max(dLast, dFirst + dStep), dStep);
}

Axis wholeNumberAxis(int nFirst, int nLast) {
    Axis axis = withTicks(nFirst, std::max(nLast, nFirst + 1), 1);
    axis.dUnit = 1; // years are never "2k"
    axis.nDecimals = 0;
    return axis;
}

std::string tickLabel(const Axis& axis, double d) {
    char szBuffer[64];
    double dShown = d / axis.dUnit;
    if (std::fabs(dShown) < 0.5 * std::pow(10.0, -axis.nDecimals))
        dShown = 0; // never "-0"
    if (dShown == 0)
        return "0";
    std::snprintf(szBuffer, sizeof szBuffer, "%.*f", axis.nDecimals, std::fabs(dShown));
    return (dShown < 0 ? "\u2212" : "") + std::string(szBuffer) +
           (axis.dUnit == 1e6 ? "M" : axis.dUnit == 1e3 ? "k" : "");
}

std::vector<double> thinTicks(const Axis& axis, double dLength, double dLabelExtent, double dGap) {
    const std::size_t nTicks = axis.vecTicks.size();
    if (nTicks < 2 || dLength <= 0)
        return axis.vecTicks;
    const double dSpacing = dLength / static_cast<double>(nTicks - 1);
    // k from 1, 2, 5, 10, 20, 50, ... until the kept labels are apart.
    long long k = 1;
    for (int n = 0; dSpacing * static_cast<double>(k) < dLabelExtent + dGap && k < static_cast<long long>(nTicks); ++n)
        k = (n % 3 == 0 ? 2 : n % 3 == 1 ? 5 : 10) * static_cast<long long>(std::pow(10.0, n / 3));
    if (k == 1)
        return axis.vecTicks;
    std::vector<double> vecKept;
    for (double d : axis.vecTicks) {
        const long long nIndex = std::llround(d / axis.dStep);
        if (nIndex % k == 0)
            vecKept.push_back(d);
    }
    if (vecKept.empty())
        vecKept.push_back(axis.vecTicks.front());
    return vecKept;
}

double labelWidth(std::size_t nCharacters, double dFontSize) { return static_cast<double>(nCharacters) * 0.62 * dFontSize; }

Placement placeOnAxis(const Axis& axis, double d) {
    Placement placement;
    placement.dValue = d;
    if (d < axis.dLow) {
        placement.dValue = axis.dLow;
        placement.nBeyond = -1;
    } else if (d > axis.dHigh) {
        placement.dValue = axis.dHigh;
        placement.nBeyond = 1;
    }
    return placement;
}

double pixelOf(const Axis& axis, double d, double dFrom, double dTo) {
    const double dHeld = placeOnAxis(axis, d).dValue;
    return dFrom + (dHeld - axis.dLow) / (axis.dHigh - axis.dLow) * (dTo - dFrom);
}

double areaRadius(std::optional<double> dValue, double dLargest, double dMinRadius, double dMaxRadius) {
    if (!dValue || !(*dValue > 0) || !(dLargest > 0) || !std::isfinite(*dValue))
        return dMinRadius;
    return std::clamp(dMaxRadius * std::sqrt(std::min(1.0, *dValue / dLargest)), dMinRadius, dMaxRadius);
}

std::optional<std::pair<double, double>> outlierFences(std::vector<double> vecValues, double dFactor, double dMinSpan) {
    vecValues.erase(std::remove_if(vecValues.begin(), vecValues.end(), [](double d) { return !std::isfinite(d); }),
                    vecValues.end());
    if (vecValues.size() < 4)
        return std::nullopt;
    std::sort(vecValues.begin(), vecValues.end());
    // Quantiles interpolated between order statistics (the usual sample definition).
    auto quantile = [&](double p) {
        const double dAt = p * static_cast<double>(vecValues.size() - 1);
        const std::size_t nBelow = static_cast<std::size_t>(std::floor(dAt));
        const std::size_t nAbove = std::min(nBelow + 1, vecValues.size() - 1);
        return vecValues[nBelow] + (dAt - static_cast<double>(nBelow)) * (vecValues[nAbove] - vecValues[nBelow]);
    };
    const double dQ1 = quantile(0.25), dMedian = quantile(0.5), dQ3 = quantile(0.75);
    const double dRange = dQ3 - dQ1;
    return std::make_pair(std::min(dQ1 - dFactor * dRange, dMedian - dMinSpan),
                          std::max(dQ3 + dFactor * dRange, dMedian + dMinSpan));
}

std::optional<Box> LabelPlacer::place(const Box& wanted, double dStep, int nSteps) {
    for (int k = 0; k <= 2 * nSteps; ++k) {
        // 0, +1, -1, +2, -2, ... steps
        Box box = wanted;
        box.dY += dStep * ((k + 1) / 2) * (k % 2 == 1 ? 1 : -1);
        if (!box.inside(m_frame))
            continue;
        bool bFree = true;
        for (const Box& placed : m_vecPlaced)
            bFree = bFree && !box.overlaps(placed);
        if (bFree) {
            m_vecPlaced.push_back(box);
            return box;
        }
    }
    return std::nullopt;
}

} // namespace tgimport::chart
