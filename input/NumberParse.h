// Reading numbers out of CSV fields with the stream rules of the classic
// locale, without building a stream per field.
#pragma once

#include <string_view>

namespace ambest {

//! Reads an int the way `std::istringstream(text) >> nValue` does in the
//! classic locale: leading blanks (space, \t, \n, \v, \f, \r) are skipped,
//! then an optional sign and decimal digits; reading stops at the first
//! character that cannot continue the number and the rest is ignored.
//! \return false when no number can be read (no digit, or the value does not
//! fit an int); \p nValue is then left unchanged.
bool parseInt(std::string_view text, int& nValue);

//! Reads an unsigned int as `std::istringstream(text) >> nValue` does.
//! \warning like the stream, a leading minus is accepted and the magnitude is
//! negated modulo 2^32: "-1" gives 4294967295. A magnitude above 4294967295
//! is no number.
bool parseUnsigned(std::string_view text, unsigned& nValue);

//! Reads a double as `std::istringstream(text) >> dValue` does in the classic
//! locale: blanks, optional sign, digits with an optional full stop and
//! fraction, an optional exponent (e or E, optional sign, digits). No
//! thousands separators, no "inf", "nan" or hexadecimal forms.
//! \return false when no number can be read, when the text the stream would
//! take is not a complete number ("1e", "1e+", ".", "-"), or when the value
//! overflows; an underflow gives the rounded (possibly zero) value.
bool parseDouble(std::string_view text, double& dValue);

} // namespace ambest
