// The report's chart scales: fitted axes, tick labels, thinning, outliers, dot sizes, labels, coordinates.
#include "tgimport/report/ChartScale.h"
#include "tgimport/report/Html.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace tgimport::chart;

std::string describe(const Axis& axis) {
    std::string str;
    for (double d : axis.vecTicks)
        str += (str.empty() ? "" : " ") + tickLabel(axis, d);
    return str;
}

AxisRequest ask(std::vector<double> vecValues, std::vector<double> vecAnchors = {}, std::optional<double> dLimitLow = {},
                std::optional<double> dLimitHigh = {}, double dPadding = 0) {
    AxisRequest request;
    request.vecValues = std::move(vecValues);
    request.vecAnchors = std::move(vecAnchors);
    request.dLimitLow = dLimitLow;
    request.dLimitHigh = dLimitHigh;
    request.dPadding = dPadding;
    return request;
}

TEST(ChartScale, FitsAxesToTheValuesWithEvenSteps) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* szWhat;
        AxisRequest request;
        const char* szTicks; // worked by hand: range, anchors, padding, then the step of 1, 2, 2.5 or 5 x 10^k
    };
    const Case aCases[] = {
        // -3.08..2.3, span 5.38; step >= 1.076 is 2; out to -4 and 4
        {"negative ratios inside the frame", ask({-1.91, -3.08, 0.4, 1.2, 2.3}, {0, 1}), "\u22124 \u22122 0 2 4"},
        // 0.3..1.15: 0 is 0.3 below, within half the span (0.425); step >= 0.23 is 0.25; 1.15 out to 1.25
        {"0 near the values, even last step", ask({0.3, 1.15}, {0, 1}), "0 0.25 0.50 0.75 1.00 1.25"},
        // 0.6..1.4 without 17.8 (above the limit 5); 0 is 0.6 below, beyond 0.4: not shown; step 0.2
        {"an outlier does not widen the axis", ask({0.6, 0.9, 1.1, 1.4, 17.8}, {0, 1}, {}, 5.0), "0.6 0.8 1.0 1.2 1.4"},
        // 2.0..3.0, span 1: 1 is 1 below, beyond 0.5; step 0.2
        {"an anchor far off is left out", ask({2.0, 3.0}, {1}), "2.0 2.2 2.4 2.6 2.8 3.0"},
        // 5 alone: 4.5..5.5, step 0.2, out to 4.4 and 5.6
        {"a single value", ask({5.0}), "4.4 4.6 4.8 5.0 5.2 5.4 5.6"},
        // nothing finite: 0..1 in steps of 0.2
        {"no value", ask({kNaN}), "0 0.2 0.4 0.6 0.8 1.0"},
        // 0..48,000 (0 near 120); step >= 9,600 is 10,000, labelled in thousands
        {"large figures in thousands", ask({120, 48000}, {0}), "0 10k 20k 30k 40k 50k"},
        // 0..1.5M: step 0.5M, one decimal on every label
        {"millions", ask({0, 1.5e6}), "0 0.5M 1.0M 1.5M"},
        // -50..-10 and 0 within 20 above: -50..0, step 10
        {"negative values up to 0", ask({-50, -10}, {0}), "\u221250 \u221240 \u221230 \u221220 \u221210 0"},
        // 0.2..1.0 padded by 5% of 0.8: 0.16..1.04; step 0.2 gives 0..1.2
        {"padding", ask({0.2, 1.0}, {}, {}, {}, 0.05), "0 0.2 0.4 0.6 0.8 1.0 1.2"},
        // 0..10 padded by 10%: not below 0, 11 above; step >= 2.2 is 2.5
        {"padding stops at 0", ask({0, 10}, {}, {}, {}, 0.1), "0 2.5 5.0 7.5 10.0 12.5"},
        // every value above the limit 5: the stated range 0..5
        {"only outliers", ask({9, 12}, {}, 0.0, 5.0), "0 1 2 3 4 5"},
    };
    for (const Case& c : aCases) {
        const Axis axis = fitAxis(c.request);
        EXPECT_EQ(describe(axis), c.szTicks) << c.szWhat;
        for (std::size_t k = 1; k < axis.vecTicks.size(); ++k) {
            EXPECT_NEAR(axis.vecTicks[k] - axis.vecTicks[k - 1], axis.dStep, axis.dStep * 1e-9) << c.szWhat;
        }
        EXPECT_EQ(axis.dLow, axis.vecTicks.front()) << c.szWhat;
        EXPECT_EQ(axis.dHigh, axis.vecTicks.back()) << c.szWhat;
        for (double d : c.request.vecValues) {
            const bool bInside = !std::isfinite(d) || (c.request.dLimitHigh && d > *c.request.dLimitHigh) ||
                                 (d >= axis.dLow && d <= axis.dHigh);
            EXPECT_TRUE(bInside) << c.szWhat << ": " << d;
        }
    }
}

TEST(ChartScale, HoldsValuesBeyondTheAxisAtItsEdge) {
    const Axis axis = fitAxis(ask({0.3, 1.15}, {0, 1})); // 0 to 1.25
    struct Case {
        double d;
        double dValue;
        int nBeyond;
        double dPixel; // on a vertical axis from 300 (at 0) up to 20 (at 1.25): 300 - d / 1.25 * 280
    };
    const Case aCases[] = {
        {0.625, 0.625, 0, 160}, {17.8, 1.25, 1, 20}, {-3.08, 0, -1, 300}, {1.25, 1.25, 0, 20}, {0, 0, 0, 300},
    };
    for (const Case& c : aCases) {
        const Placement placement = placeOnAxis(axis, c.d);
        EXPECT_DOUBLE_EQ(placement.dValue, c.dValue) << c.d;
        EXPECT_EQ(placement.nBeyond, c.nBeyond) << c.d;
        EXPECT_NEAR(pixelOf(axis, c.d, 300, 20), c.dPixel, 1e-9) << c.d;
    }
}

TEST(ChartScale, ThinsTickLabelsThatWouldOverlap) {
    // A label "2012" at 11 px is 4 x 0.62 x 11 = 27.3 px; with the gap 6, ticks must be 33.3 px apart.
    const double dExtent = labelWidth(4, 11);
    EXPECT_NEAR(dExtent, 27.28, 1e-9);
    struct Case {
        int nFirst, nLast;
        double dLength;
        std::vector<double> vecKept;
    };
    const Case aCases[] = {
        // 10 years on 446 px: 49.6 px apart, all kept
        {2004, 2013, 446, {2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013}},
        // 20 years: 23.5 px apart; every second (47 px), the even years
        {1994, 2013, 446, {1994, 1996, 1998, 2000, 2002, 2004, 2006, 2008, 2010, 2012}},
        // 20 years on 120 px: 6.3 px apart; every fifth (31.6) is too close, every tenth (63) fits
        {1994, 2013, 120, {2000, 2010}},
        // 3 years on 40 px: 20 px apart; every second leaves 1996 alone, every fifth none: the first stays
        {1994, 1996, 40, {1994, 1996}},
        {1994, 1995, 20, {1994}},
    };
    for (const Case& c : aCases) {
        const Axis axis = wholeNumberAxis(c.nFirst, c.nLast);
        EXPECT_EQ(thinTicks(axis, c.dLength, dExtent), c.vecKept) << c.nFirst << "-" << c.nLast << " on " << c.dLength;
    }
    // Labels stay whole numbers without a unit.
    EXPECT_EQ(tickLabel(wholeNumberAxis(2004, 2013), 2013), "2013");
}

TEST(ChartScale, SizesDotsByArea) {
    // The area stands for the value: a quarter of the largest has half its radius.
    EXPECT_DOUBLE_EQ(areaRadius(25.0, 100, 2, 10), 5);
    EXPECT_DOUBLE_EQ(areaRadius(100.0, 100, 2, 10), 10);
    EXPECT_DOUBLE_EQ(areaRadius(200.0, 100, 2, 10), 10);
    EXPECT_DOUBLE_EQ(areaRadius(1.0, 100, 2, 10), 2); // 1 would be drawn at 1 px
    EXPECT_DOUBLE_EQ(areaRadius(std::nullopt, 100, 2, 10), 2);
    EXPECT_DOUBLE_EQ(areaRadius(-5.0, 100, 2, 10), 2);
    EXPECT_DOUBLE_EQ(areaRadius(5.0, 0, 2, 10), 2);
}

TEST(ChartScale, FencesOutliersFromTheQuartiles) {
    // 1..9: quartiles 3 and 7 by the sample quantile that interpolates
    // between order statistics (Hyndman and Fan 1996, definition 7); 3 x IQR = 12.
    const auto fences = outlierFences({9, 1, 8, 2, 7, 3, 6, 4, 5});
    ASSERT_TRUE(fences);
    EXPECT_DOUBLE_EQ(fences->first, -9);
    EXPECT_DOUBLE_EQ(fences->second, 19);
    // A spread of 0 is widened to the least span around the median.
    const auto flat = outlierFences({1, 1, 1, 1, 1}, 3, 2);
    ASSERT_TRUE(flat);
    EXPECT_DOUBLE_EQ(flat->first, -1);
    EXPECT_DOUBLE_EQ(flat->second, 3);
    EXPECT_FALSE(outlierFences({1, 2, std::numeric_limits<double>::infinity(), 3}));
}

TEST(ChartScale, PlacesLabelsWithoutOverlapInsideTheFrame) {
    // Labels of points held at the top edge of a frame 0..100 across, 0..60 down, 10 px a line.
    LabelPlacer placer(Box{0, 0, 100, 60});
    const auto first = placer.place(Box{10, 2, 40, 10}, 10);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->dY, 2); // its own place is free
    const auto second = placer.place(Box{30, 2, 40, 10}, 10);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->dY, 12); // one step down (up would leave the frame)
    EXPECT_FALSE(second->overlaps(*first));
    const auto beside = placer.place(Box{55, 2, 40, 10}, 10);
    ASSERT_TRUE(beside);
    EXPECT_DOUBLE_EQ(beside->dY, 2); // clear of the first across
    // Three steps are tried each way; a fourth label at the same place finds 22 and 32, then none.
    EXPECT_DOUBLE_EQ(placer.place(Box{30, 2, 40, 10}, 10)->dY, 22);
    EXPECT_DOUBLE_EQ(placer.place(Box{30, 2, 40, 10}, 10)->dY, 32);
    EXPECT_FALSE(placer.place(Box{30, 2, 40, 10}, 10));
    // A label wider than the frame never fits.
    EXPECT_FALSE(placer.place(Box{-5, 30, 120, 10}, 10));
}

TEST(ChartScale, CoordinatesReadAsPrintfWritesThem) {
    // report::fixed is the report's "%.*f" without printf: the same digits for
    // ties (0.25 is exact, so it goes to the even 0.2), values just below a
    // tie (0.35 is 0.34999...), a negative zero, a long integer part and more
    // decimals than its buffer holds.
    const std::pair<double, int> aCases[] = {{0.25, 1},  {0.35, 1}, {-0.04, 1}, {2.5, 0},   {3.5, 0},
                                             {123.456, 2}, {1e300, 2}, {-1e-5, 4}, {1.0 / 3, 400}};
    for (const auto& [d, nDecimals] : aCases) {
        std::vector<char> vecBuffer(1024);
        std::snprintf(vecBuffer.data(), vecBuffer.size(), "%.*f", nDecimals, d);
        EXPECT_EQ(tgimport::report::fixed(d, nDecimals), vecBuffer.data()) << d << " " << nDecimals;
    }
}

} // namespace
