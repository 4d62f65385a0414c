// The scales of the report's charts: axes fitted to the values they carry,
// even round tick steps, values beyond a stated range held at the frame's edge,
// tick labels thinned so that they never overlap, and point sizes by area.
// Pure functions of numbers: no drawing here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tgimport::chart {

//! What an axis is fitted to.
struct AxisRequest {
    //! The values drawn along the axis; values that are not finite are ignored.
    std::vector<double> vecValues;
    //! Values the axis shows when they lie inside the values' range or near it
    //! (within half the range's span of it): 0, and 1 for ratios to a reference.
    std::vector<double> vecAnchors;
    //! The stated range: a value below dLimitLow or above dLimitHigh is an
    //! outlier, which the axis is not widened for (placeOnAxis holds it at the edge).
    std::optional<double> dLimitLow, dLimitHigh;
    //! About this many steps between the first and the last tick.
    int nSteps = 5;
    //! A share of the span added beyond the values at each side (for dots that
    //! must not sit on the frame); it never takes the axis across 0.
    double dPadding = 0;
};

//! An axis: its ends are its first and last tick, the ticks an even step apart.
struct Axis {
    double dLow = 0;
    double dHigh = 1;
    double dStep = 1;
    std::vector<double> vecTicks; //!< dLow, dLow + dStep, ..., dHigh
    int nDecimals = 0;            //!< the decimals every tick label has
    double dUnit = 1;             //!< 1, 1e3 ("k") or 1e6 ("M"): what the labels count in
};

//! The axis for \p request: the values' range (outliers left out), widened to
//! the anchors near it, padded, then out to whole steps of 1, 2, 2.5 or 5
//! times a power of ten. A single value, or none, still gives an axis of some span.
Axis fitAxis(const AxisRequest& request);

//! An axis of the whole numbers \p nFirst to \p nLast (years, developments),
//! a tick at each; thinTicks leaves out what does not fit.
Axis wholeNumberAxis(int nFirst, int nLast);

//! The label of tick \p d of \p axis: the axis's decimals, in its unit
//! ("250k", "1.5M"), a minus sign for negative values; 0 is "0".
std::string tickLabel(const Axis& axis, double d);

//! The ticks of \p axis whose labels can be drawn along \p dLength pixels
//! without overlapping: every k-th tick (k = 1, 2, 5, 10, 20, ...), those at
//! multiples of k steps, where a label takes \p dLabelExtent pixels along the
//! axis and labels keep \p dGap pixels apart. At least the first tick is kept.
std::vector<double> thinTicks(const Axis& axis, double dLength, double dLabelExtent, double dGap = 6);

//! The pixels a label of \p nCharacters takes across at \p dFontSize (the
//! report's sans-serif font: digits are about 0.62 em wide).
double labelWidth(std::size_t nCharacters, double dFontSize);

//! Where a value lands on an axis.
struct Placement {
    double dValue = 0; //!< the value drawn: the value itself, or the axis end it is beyond
    int nBeyond = 0;   //!< -1 below the axis, +1 above it, 0 inside (ends included)
};

//! \p d on \p axis: held at its end when beyond it.
Placement placeOnAxis(const Axis& axis, double d);

//! The pixel of \p d on \p axis drawn from \p dFrom (at dLow) to \p dTo (at
//! dHigh); \p d beyond the axis is held at its end. Either direction works:
//! a vertical axis goes from the bottom pixel up.
double pixelOf(const Axis& axis, double d, double dFrom, double dTo);

//! The radius of a dot whose area stands for \p dValue, \p dLargest drawn
//! with \p dMaxRadius; never below \p dMinRadius (a value of 0, none or a
//! negative one is drawn at that size).
double areaRadius(std::optional<double> dValue, double dLargest, double dMinRadius, double dMaxRadius);

//! The fences beyond which a value counts as an outlier: the quartiles
//! widened by \p dFactor times the interquartile range (3: far out), never
//! closer than \p dMinSpan to the median. Empty when there are fewer than 4 values.
std::optional<std::pair<double, double>> outlierFences(std::vector<double> vecValues, double dFactor = 3,
                                                       double dMinSpan = 0);

//! A rectangle of a chart in pixels: its left, top, width and height.
struct Box {
    double dX = 0, dY = 0, dWidth = 0, dHeight = 0;
    bool overlaps(const Box& other) const {
        return dX < other.dX + other.dWidth && other.dX < dX + dWidth && dY < other.dY + other.dHeight &&
               other.dY < dY + dHeight;
    }
    bool inside(const Box& other) const {
        return dX >= other.dX && dY >= other.dY && dX + dWidth <= other.dX + other.dWidth &&
               dY + dHeight <= other.dY + other.dHeight;
    }
};

//! Places the labels of a chart so that none overlaps another or leaves the
//! frame: a label takes its own place when that is free, else the nearest
//! free one a whole step up or down (\p dStep, at most \p nSteps away); one
//! that finds none is left out. The first placed keep their places.
class LabelPlacer {
public:
    explicit LabelPlacer(const Box& frame) : m_frame(frame) {}
    //! Where \p wanted goes; empty when there is no room for it.
    std::optional<Box> place(const Box& wanted, double dStep, int nSteps = 3);

private:
    Box m_frame;
    std::vector<Box> m_vecPlaced;
};

} // namespace tgimport::chart
