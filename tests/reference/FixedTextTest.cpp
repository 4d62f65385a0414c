// The fixed number texts written without a stream are the texts the fixed
// streams write.
#include "reference/UserLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

//! A decimal character of its own, as the user's locale gives the streams.
class CommaPunct : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

//! What a fixed stream with \p nDecimals decimals and \p cDecimalPoint writes.
std::string StreamText(double dValue, int nDecimals, char cDecimalPoint) {
    std::ostringstream oss;
    if (cDecimalPoint != '.')
        oss.imbue(std::locale(std::locale::classic(), new CommaPunct));
    oss.setf(std::ios_base::fixed, std::ios_base::floatfield);
    oss.precision(nDecimals);
    oss << dValue;
    return oss.str();
}

TEST(FixedTextTest, EveryValueIsWrittenAsTheFixedStreamWritesIt) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    // Ties in decimal (0.125, 2.5) are not ties in binary but for the exact
    // ones; both round the exact binary value.
    const double aValues[] = {0.0,    -0.0,   62.5,     0.125,    0.375, 2.5,      3.5,       -1.005,
                              1e-320, 1e300,  -1e300,   123456.789, 99.995, 1.0 / 3, -2.0 / 3, kNaN,
                              -kNaN,  kInf,   -kInf,    std::numeric_limits<double>::max()};
    for (const int nDecimals : {0, 2})
        for (const char cDecimalPoint : {'.', ','})
            for (const double dValue : aValues) {
                std::string strText = "label\\";
                ambest::appendFixed(strText, dValue, nDecimals, cDecimalPoint);
                EXPECT_EQ(strText, "label\\" + StreamText(dValue, nDecimals, cDecimalPoint))
                    << "value " << dValue << ", " << nDecimals << " decimals, '" << cDecimalPoint << "'";
            }
}

} // namespace
