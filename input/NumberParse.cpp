// Field-to-number conversions that behave exactly like extraction from a
// std::istringstream in the classic locale, at a fraction of its cost: the
// data files carry tens of millions of numeric fields.
#include "input/NumberParse.h"

#include "platform/Platform.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace ambest {

namespace {

//! The classic locale's blanks, which stream extraction skips.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

//! Skips the blanks, reads the sign and the digits of an integer.
//! \return false when there is no digit or the magnitude exceeds \p nLimit;
//! \p bNegative tells a leading minus, \p pNumberEnd where the digits end.
bool scanInteger(std::string_view text, std::uint64_t nLimit, std::uint64_t& nMagnitude, bool& bNegative,
                 const char*& pNumberEnd) {
    const char* p = text.data();
    const char* const pEnd = p + text.size();
    while (p != pEnd && isBlank(*p))
        ++p;
    bNegative = false;
    if (p != pEnd && (*p == '-' || *p == '+')) {
        bNegative = *p == '-';
        ++p;
    }
    if (p == pEnd || !isDigit(*p))
        return false;
    // Every digit is consumed, as the stream does; too many of them (after
    // the leading zeros) is an overflow and the outcome is "no number". Up
    // to 19 significant digits fit the 64-bit accumulator.
    while (p != pEnd && *p == '0')
        ++p;
    const char* const pSignificant = p;
    std::uint64_t n = 0;
    for (; p != pEnd && isDigit(*p); ++p)
        n = n * 10 + static_cast<std::uint64_t>(*p - '0');
    if (p - pSignificant > 19 || n > nLimit)
        return false;
    nMagnitude = n;
    pNumberEnd = p;
    return true;
}

//! Only blanks from \p p to the end of \p text.
bool onlyBlanksAfter(std::string_view text, const char* p) {
    const char* const pEnd = text.data() + text.size();
    while (p != pEnd && isBlank(*p))
        ++p;
    return p == pEnd;
}

//! The value of [p, pEnd): an optional minus, digits with at most one full
//! stop and at least one digit, no exponent. \return false when it has more
//! than 15 significant digits or more than 22 fraction digits (the caller
//! then converts in full).
bool fastDecimal(const char* p, const char* pEnd, double& dValue) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool bNegative = false;
    if (p != pEnd && *p == '-') {
        bNegative = true;
        ++p;
    }
    std::uint64_t n = 0;
    int nSignificant = 0;
    int nFraction = 0;
    bool bPoint = false;
    for (; p != pEnd; ++p) {
        if (*p == '.') {
            bPoint = true;
            continue;
        }
        if (bPoint)
            ++nFraction;
        if (n == 0 && *p == '0')
            continue;
        if (++nSignificant > 15)
            return false;
        n = n * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (nFraction > 22)
        return false;
    double d = static_cast<double>(n);
    if (nFraction != 0)
        d /= kPowers[nFraction];
    dValue = bNegative ? -d : d;
    return true;
}

//! The parse functions of the header, each also giving where the number ends.
bool parseIntTo(std::string_view text, int& nValue, const char*& pNumberEnd) {
    std::uint64_t nMagnitude = 0;
    bool bNegative = false;
    // The stream reads a long and rejects values outside the int range.
    const std::uint64_t nMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const std::uint64_t nLimit = nMaxPositive + 1;
    if (!scanInteger(text, nLimit, nMagnitude, bNegative, pNumberEnd))
        return false;
    if (!bNegative && nMagnitude > nMaxPositive)
        return false;
    nValue = bNegative ? static_cast<int>(-static_cast<std::int64_t>(nMagnitude)) : static_cast<int>(nMagnitude);
    return true;
}

bool parseUnsignedTo(std::string_view text, unsigned& nValue, const char*& pNumberEnd) {
    std::uint64_t nMagnitude = 0;
    bool bNegative = false;
    if (!scanInteger(text, std::numeric_limits<unsigned>::max(), nMagnitude, bNegative, pNumberEnd))
        return false;
    const auto n = static_cast<unsigned>(nMagnitude);
    nValue = bNegative ? 0u - n : n;
    return true;
}

bool parseDoubleTo(std::string_view text, double& dValue, const char*& pNumberEndOut) {
    const char* p = text.data();
    const char* const pEnd = p + text.size();
    while (p != pEnd && isBlank(*p))
        ++p;

    // Find the characters the stream would take: sign, mantissa digits with
    // at most one full stop, then 'e' or 'E' (only after a digit) with an
    // optional sign and digits.
    const char* pNumber = p;
    if (p != pEnd && (*p == '+' || *p == '-'))
        ++p;
    const char* pConvertFrom = (pNumber != p && *pNumber == '+') ? p : pNumber;
    bool bMantissa = false;
    bool bPoint = false;
    while (p != pEnd) {
        if (isDigit(*p))
            bMantissa = true;
        else if (*p == '.' && !bPoint)
            bPoint = true;
        else
            break;
        ++p;
    }
    if (!bMantissa)
        return false;
    bool bHasExponent = false;
    if (p != pEnd && (*p == 'e' || *p == 'E')) {
        bHasExponent = true;
        ++p;
        if (p != pEnd && (*p == '+' || *p == '-'))
            ++p;
        bool bExponent = false;
        while (p != pEnd && isDigit(*p)) {
            bExponent = true;
            ++p;
        }
        // The stream hands "1e" or "1e+" to strtod, which cannot take it all.
        if (!bExponent)
            return false;
    }
    const char* const pNumberEnd = p;
    pNumberEndOut = pNumberEnd;

    // Plain digits with an optional fraction, of at most 15 significant
    // digits and 22 fraction digits: both the digits and the power of ten
    // are exact doubles, so one correctly rounded division gives the value
    // a full conversion gives.
    if (!bHasExponent) {
        double dFast = 0.0;
        if (fastDecimal(pConvertFrom, pNumberEnd, dFast)) {
            dValue = dFast;
            return true;
        }
    }

    double d = 0.0;
    const std::from_chars_result result = std::from_chars(pConvertFrom, pNumberEnd, d, std::chars_format::general);
    if (result.ec == std::errc() && result.ptr == pNumberEnd) {
        dValue = d;
        return true;
    }

    // Out of range (rare): let strtod decide between overflow, which the
    // stream rejects, and underflow, which it accepts with strtod's value.
    const std::string strNumber(pConvertFrom, pNumberEnd);
    char* pParsedEnd = nullptr;
    // strtod in the "C" locale: the conversion the stream applies to the
    // characters it has taken.
    d = platform::strtodClassic(strNumber.c_str(), &pParsedEnd);
    if (pParsedEnd != strNumber.c_str() + strNumber.size() || std::isinf(d))
        return false;
    dValue = d;
    return true;
}

//! Reads with \p parse, then looks at what follows the number.
template <class T, class Parse>
FieldNumber readWhole(std::string_view text, T& value, Parse parse) {
    T parsed{};
    const char* pNumberEnd = nullptr;
    if (!parse(text, parsed, pNumberEnd))
        return FieldNumber::None;
    if (!onlyBlanksAfter(text, pNumberEnd))
        return FieldNumber::Trailing;
    value = parsed;
    return FieldNumber::Whole;
}

} // namespace

bool parseInt(std::string_view text, int& nValue) {
    const char* pNumberEnd = nullptr;
    return parseIntTo(text, nValue, pNumberEnd);
}

bool parseUnsigned(std::string_view text, unsigned& nValue) {
    const char* pNumberEnd = nullptr;
    return parseUnsignedTo(text, nValue, pNumberEnd);
}

bool parseDouble(std::string_view text, double& dValue) {
    const char* pNumberEnd = nullptr;
    return parseDoubleTo(text, dValue, pNumberEnd);
}

FieldNumber readWholeInt(std::string_view text, int& nValue) {
    return readWhole(text, nValue, parseIntTo);
}

FieldNumber readWholeUnsigned(std::string_view text, unsigned& nValue) {
    return readWhole(text, nValue, parseUnsignedTo);
}

FieldNumber readWholeDouble(std::string_view text, double& dValue) {
    return readWhole(text, dValue, parseDoubleTo);
}

} // namespace ambest
