// Field-to-number conversions that behave exactly like extraction from a
// std::istringstream in the classic locale, at a fraction of its cost: the
// data files carry tens of millions of numeric fields.
#include "input/NumberParse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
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
//! \p bNegative tells a leading minus.
bool scanInteger(std::string_view text, std::uint64_t nLimit, std::uint64_t& nMagnitude, bool& bNegative) {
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
    std::uint64_t n = 0;
    bool bOverflow = false;
    // Every digit is consumed even after an overflow, as the stream does;
    // the outcome is then "no number".
    for (; p != pEnd && isDigit(*p); ++p) {
        if (bOverflow)
            continue;
        const auto nDigit = static_cast<std::uint64_t>(*p - '0');
        if (n > (nLimit - nDigit) / 10)
            bOverflow = true;
        else
            n = n * 10 + nDigit;
    }
    if (bOverflow)
        return false;
    nMagnitude = n;
    return true;
}

//! strtod in the "C" locale whatever the process's global locale is: the
//! conversion the stream applies to the characters it has taken.
double strtodClassic(const char* sz, char** pEnd) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(sz, pEnd, cLocale);
}

} // namespace

bool parseInt(std::string_view text, int& nValue) {
    std::uint64_t nMagnitude = 0;
    bool bNegative = false;
    // The stream reads a long and rejects values outside the int range.
    const std::uint64_t nMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const std::uint64_t nLimit = nMaxPositive + 1;
    if (!scanInteger(text, nLimit, nMagnitude, bNegative))
        return false;
    if (!bNegative && nMagnitude > nMaxPositive)
        return false;
    nValue = bNegative ? static_cast<int>(-static_cast<std::int64_t>(nMagnitude)) : static_cast<int>(nMagnitude);
    return true;
}

bool parseUnsigned(std::string_view text, unsigned& nValue) {
    std::uint64_t nMagnitude = 0;
    bool bNegative = false;
    if (!scanInteger(text, std::numeric_limits<unsigned>::max(), nMagnitude, bNegative))
        return false;
    const auto n = static_cast<unsigned>(nMagnitude);
    nValue = bNegative ? 0u - n : n;
    return true;
}

bool parseDouble(std::string_view text, double& dValue) {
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
    if (p != pEnd && (*p == 'e' || *p == 'E')) {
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
    d = strtodClassic(strNumber.c_str(), &pParsedEnd);
    if (pParsedEnd != strNumber.c_str() + strNumber.size() || std::isinf(d))
        return false;
    dValue = d;
    return true;
}

} // namespace ambest
