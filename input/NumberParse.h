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

//! How a field of a data row reads as a number.
enum class FieldNumber {
    Whole,   //!< a number, followed by nothing but blanks
    None,    //!< no number at all (the parse functions above answer false)
    Trailing //!< a number followed by other characters ("25I595", "274156 USD"): no number
};

//! The fields of a data row are numbers in whole or not at all: these read
//! the number as the functions above do and answer Trailing when anything
//! but blanks follows it; \p nValue (\p dValue) is then left unchanged.
FieldNumber readWholeInt(std::string_view text, int& nValue);
FieldNumber readWholeUnsigned(std::string_view text, unsigned& nValue);
FieldNumber readWholeDouble(std::string_view text, double& dValue);

} // namespace ambest
