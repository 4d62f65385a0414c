// Tail factors: curves fitted to factors that lie on them exactly, the factors
// a fit leaves out, and the curves that cannot be fitted.
#include "development/Tail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using development::fitTail;
using development::TailChoice;
using development::TailCurve;

TEST(TailTest, CurvesThroughFactorsOnThem) {
    // f_j - 1 = 0.5^j (a = 0, b = ln 0.5) and f_j - 1 = 0.4 j^-2: the fit
    // finds the curve, the tail is its product over ages 4 to 103 after three
    // factors. The 0.98 of age 2 in the third case is left out (not above 1).
    auto exponential = [](int j) { return std::pow(0.5, j); };
    auto inversePower = [](int j) { return 0.4 * std::pow(j, -2.0); };
    struct Case {
        const char* szWhat;
        std::vector<double> vecFactors;
        TailCurve eCurve;
        double (*pCurve)(int);
    };
    const Case aCases[] = {
        {"exponential", {1.5, 1.25, 1.125}, TailCurve::Exponential, +exponential},
        {"inverse power", {1.4, 1.1, 1.0 + 0.4 / 9}, TailCurve::InversePower, +inversePower},
        {"exponential past a factor below 1", {1.5, 0.98, 1.125}, TailCurve::Exponential, +exponential},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        double dExpected = 1.0;
        for (int j = 4; j <= 103; ++j)
            dExpected *= 1.0 + c.pCurve(j);
        const std::optional<double> dTail = fitTail(c.vecFactors, c.eCurve);
        ASSERT_TRUE(dTail);
        EXPECT_NEAR(*dTail, dExpected, 1e-12);
    }
}

TEST(TailTest, CurvesThatCannotBeFitted) {
    struct Case {
        const char* szWhat;
        std::vector<double> vecFactors;
    };
    const Case aCases[] = {
        {"one factor above 1", {1.5, 1.0, 0.99}},
        {"no factor", {}},
        {"factors that grow", {1.1, 1.2, 1.4}},
        {"factors that stay", {1.1, 1.1}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        EXPECT_FALSE(fitTail(c.vecFactors, TailCurve::Exponential));
        EXPECT_FALSE(fitTail(c.vecFactors, TailCurve::InversePower));
    }
}

TEST(TailTest, Choices) {
    const std::vector<double> vecFactors = {1.5, 1.25, 1.125};
    EXPECT_EQ(development::tailFactor({}, vecFactors), 1.0);
    EXPECT_EQ(development::tailFactor(TailChoice::constant(1.07), vecFactors), 1.07);
    EXPECT_EQ(development::tailFactor(TailChoice::curve(TailCurve::Exponential), vecFactors),
              fitTail(vecFactors, TailCurve::Exponential));
    EXPECT_FALSE(development::tailFactor(TailChoice::curve(TailCurve::InversePower), {1.0}));
}

} // namespace
