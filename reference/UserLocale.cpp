// The user's locale and the number punctuation of the formatting streams.
#include "reference/UserLocale.h"

#include "host/ZkStringUtil.h"
#include "platform/Platform.h"
#include "reference/TorvaNumpunct.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ios>

namespace ambest {

const std::locale& userLocale() {
    // Made on first use rather than at load time, so that a user locale that
    // is not installed raises inside the importer's construction, where the
    // host sees it, and not while the library is being loaded.
    static const std::locale s_userLocale(platform::kUserLocaleName);
    return s_userLocale;
}

std::string groupingText(const std::string& strStdGrouping) {
    if (strStdGrouping.empty())
        return "0;0";
    if (strStdGrouping == "\3")
        return "3;0";
    if (strStdGrouping == "\3\2")
        return "3;2;0";
    return strStdGrouping;
}

std::string groupingFromText(const std::string& strGroupingText) {
    if (strGroupingText == "3;0")
        return "\3";
    if (strGroupingText == "3;2;0")
        return "\3\2";
    if (strGroupingText == "0;0")
        return std::string();
    return "\3";
}

template <class StreamT>
void ImbueUserNumpunct(StreamT& stream, bool bUseGrouping) {
    typedef typename StreamT::char_type CharT;

    // One locale per instance, kept for the life of the process.
    static const std::locale s_locale(platform::kUserLocaleName);

    // The locale's punctuation, unless the system keeps the user's apart (Windows).
    const std::numpunct<char>& narrowPunct = std::use_facet<std::numpunct<char>>(s_locale);
    const std::ctype<CharT>& ctype = std::use_facet<std::ctype<CharT>>(stream.getloc());
    platform::NumberSettings<CharT> settings = {ctype.widen(narrowPunct.decimal_point()),
                                                ctype.widen(narrowPunct.thousands_sep()),
                                                groupingText(narrowPunct.grouping())};
    platform::userNumberSettings(settings);

    const std::string strGrouping = bUseGrouping ? groupingFromText(settings.strGroupingText) : std::string();
    const CharT cThousandsSep = bUseGrouping ? settings.cThousandsSep : CharT();
    stream.imbue(std::locale(s_locale, new zksysbase::TorvaNumpunct_byname<CharT>(
                                           platform::kUserLocaleName, settings.cDecimalPoint, cThousandsSep, strGrouping)));
}

template void ImbueUserNumpunct<std::ostream>(std::ostream&, bool);
template void ImbueUserNumpunct<std::wistream>(std::wistream&, bool);
template void ImbueUserNumpunct<std::wostream>(std::wostream&, bool);

NumberStreams::NumberStreams() {
    // The case-insensitive comparisons need the user's locale; make it now so
    // that a locale that is not installed fails the construction.
    userLocale();

    ImbueUserNumpunct<std::ostream>(m_ossFixed2, false);
    m_ossFixed2.setf(std::ios_base::fixed, std::ios_base::floatfield);
    m_ossFixed2.precision(2);

    ImbueUserNumpunct<std::wistream>(m_wissNumber, false);

    ImbueUserNumpunct<std::ostream>(m_ossFixed0, false);
    m_ossFixed0.setf(std::ios_base::fixed, std::ios_base::floatfield);
    m_ossFixed0.precision(0);

    ImbueUserNumpunct<std::wostream>(m_wossGrouped, true);

    m_cDecimalPoint = std::use_facet<std::numpunct<char>>(m_ossFixed2.getloc()).decimal_point();

    // The fixed streams are narrow and m_wissNumber is wide: their decimal
    // characters differ when the user's is outside ASCII (on Windows the
    // narrow streams write '.'; on POSIX the first byte of its UTF-8 form,
    // which widens to no character at all). m_wissNumber reads the fixed
    // streams' as the host holds it; readNumber turns its own into that one.
    m_cWideDecimalPoint = std::use_facet<std::numpunct<wchar_t>>(m_wissNumber.getloc()).decimal_point();
    const std::wstring strWritten = zksysbase::ZkStringUtil::ConvertStringToWString(std::string(1, m_cDecimalPoint));
    m_cReadDecimalPoint = strWritten.size() == 1 ? strWritten[0] : m_cWideDecimalPoint;
    if (m_cReadDecimalPoint != m_cWideDecimalPoint)
        m_wissNumber.imbue(std::locale(m_wissNumber.getloc(),
                                       new zksysbase::TorvaNumpunct_byname<wchar_t>(
                                           platform::kUserLocaleName, m_cReadDecimalPoint, L'\0', std::string())));
}

bool NumberStreams::readNumber(const std::wstring& strText, double& dValue) {
    typedef std::char_traits<wchar_t> Traits;
    const bool bWideIsCharacter = !Traits::eq_int_type(Traits::to_int_type(m_cWideDecimalPoint), Traits::eof());
    m_wissNumber.clear();
    if (m_cWideDecimalPoint == m_cReadDecimalPoint || !bWideIsCharacter ||
        strText.find(m_cWideDecimalPoint) == std::wstring::npos) {
        m_wissNumber.str(strText);
    } else {
        // A text with the user's wide decimal character reads as it did when
        // m_wissNumber read that one.
        std::wstring strRead(strText);
        std::replace(strRead.begin(), strRead.end(), m_cWideDecimalPoint, m_cReadDecimalPoint);
        m_wissNumber.str(strRead);
    }
    double dRead = 0.0;
    if (!(m_wissNumber >> dRead))
        return false;
    dValue = dRead;
    return true;
}

void appendFixed(std::string& str, double dValue, int nDecimals, char cDecimalPoint) {
    // 309 digits before the full stop at most, a sign, the decimals.
    char szText[400];
    const std::size_t nStart = str.size();
    if (std::isnan(dValue)) {
        // A NaN as printf writes it, as the streams do: whether it shows a sign
        // differs between C libraries.
        const int nLength = std::snprintf(szText, sizeof szText, "%.*f", nDecimals, dValue);
        str.append(szText, static_cast<std::size_t>(nLength > 0 ? nLength : 0));
        return;
    }
    const std::to_chars_result result =
        std::to_chars(szText, szText + sizeof szText, dValue, std::chars_format::fixed, nDecimals);
    str.append(szText, result.ptr);
    if (cDecimalPoint != '.') {
        const std::size_t nPoint = str.find('.', nStart);
        if (nPoint != std::string::npos)
            str[nPoint] = cDecimalPoint;
    }
}

} // namespace ambest
