// The user's locale and the formatting streams that write the importer's
// figures in it: the user's decimal character everywhere, the thousands
// separator only where a stream asks for it.
#pragma once

#include <locale>
#include <sstream>

namespace ambest {

//! The user's default locale (made from the empty name on first use), which
//! the case-insensitive name comparisons use.
//! \warning throws std::runtime_error when the user's locale is not installed.
const std::locale& userLocale();

//! Gives \p stream the user's number punctuation, with the thousands separator
//! and grouping only when \p bUseGrouping.
template <class StreamT>
void ImbueUserNumpunct(StreamT& stream, bool bUseGrouping);

//! The formatting streams of one stage, each set up once and reset before use.
//! \warning the constructor throws std::runtime_error when the user's locale
//! is not installed.
struct NumberStreams {
    NumberStreams();

    //! Fixed, two decimals ("62.50").
    std::ostringstream m_ossFixed2;
    //! Fixed, no decimals ("15000").
    std::ostringstream m_ossFixed0;
    //! Whole numbers with the user's grouping ("1,234").
    std::wostringstream m_wossGrouped;
    //! Reads a number written by the streams above (through readNumber).
    std::wistringstream m_wissNumber;
    //! The decimal character of the streams above.
    char m_cDecimalPoint = '.';

    //! Reads with m_wissNumber the number at the start of \p strText, a text
    //! the fixed streams wrote as the host holds it (converted to a wide
    //! string), or one with the user's decimal character of wide streams.
    //! \return false, \p dValue untouched, when no number can be read.
    bool readNumber(const std::wstring& strText, double& dValue);

private:
    //! The user's decimal character of wide streams (m_wossGrouped's).
    wchar_t m_cWideDecimalPoint = L'.';
    //! The decimal character m_wissNumber reads: m_cDecimalPoint in a wide
    //! text, as the host's conversion makes it.
    wchar_t m_cReadDecimalPoint = L'.';
};

//! Appends \p dValue as the fixed streams write it: \p nDecimals decimals
//! (exactly rounded, as printf's "%.*f"), \p cDecimalPoint for the full stop,
//! no grouping; "nan", "-nan", "inf" and "-inf" as printf writes them. The
//! same text as `stream << dValue` with std::fixed and that precision,
//! without a stream.
void appendFixed(std::string& str, double dValue, int nDecimals, char cDecimalPoint);

//! Empties \p stream and clears its state.
template <class StreamT>
void resetStream(StreamT& stream) {
    stream.str({});
    stream.clear();
}

} // namespace ambest
