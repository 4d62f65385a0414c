// The importer object: construction, the formatting streams and the small
// queries of the host's importer interface.
#include "importer/AMBestImporter.h"

#include "importer/TorvaNumpunct.h"

#include <cstring>
#include <ios>

namespace ambest {

const std::locale& userLocale() {
    // Made on first use rather than at load time, so that a user locale that
    // is not installed raises inside the importer's construction, where the
    // host sees it, and not while the library is being loaded.
    static const std::locale s_userLocale("");
    return s_userLocale;
}

// -- number punctuation -------------------------------------------------------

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
    static const std::locale s_locale("");

    const std::numpunct<char>& narrowPunct = std::use_facet<std::numpunct<char>>(s_locale);
    const std::string strGrouping =
        bUseGrouping ? groupingFromText(groupingText(narrowPunct.grouping())) : std::string();

    const std::ctype<CharT>& ctype = std::use_facet<std::ctype<CharT>>(stream.getloc());
    const CharT cDecimalPoint = ctype.widen(narrowPunct.decimal_point());
    const CharT cThousandsSep = bUseGrouping ? ctype.widen(narrowPunct.thousands_sep()) : CharT();

    stream.imbue(std::locale(
        s_locale, new zksysbase::TorvaNumpunct_byname<CharT>("", cDecimalPoint, cThousandsSep, strGrouping)));
}

template void ImbueUserNumpunct<std::ostream>(std::ostream&, bool);
template void ImbueUserNumpunct<std::wistream>(std::wistream&, bool);
template void ImbueUserNumpunct<std::wostream>(std::wostream&, bool);

// -- the object -----------------------------------------------------------------

AMBestImporter::AMBestImporter(ZkTriangleGroupMgrSmPtr pManager) : zkdata::TGImporter(pManager) {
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

    static const wchar_t* const s_aszGrossNames[] = {
        L"PL(C)G",         L"CRE(I)G",          L"Bulk & IBNR G",       L"IL(C)G",
        L"Reserves Held G", L"Ultimate Held G", L"PL(I)G",              L"IL(I)G",
        L"PL(I)G_EPG",     L"PL(C)G_EPG",       L"IL(C)G_EPG",          L"Ultimate Held G_EPG",
        L"Reserves Held G_EPG", L"PL(I)G_N",    L"PL(C)G_N",            L"IL(C)G_N",
        L"Ultimate Held G_N",   L"Reserves Held G_N"};
    m_vecGrossTriangleNames.assign(std::begin(s_aszGrossNames), std::end(s_aszGrossNames));
}

AMBestImporter::~AMBestImporter() = default;

std::string AMBestImporter::getFileFilter() const {
    return "CSV from A.M.Best (*.csv)|*.csv";
}

bool AMBestImporter::isValidExtension(const char* szExtension) const {
    if (!szExtension || std::strlen(szExtension) != 3)
        return false;
    static const char s_szCsv[] = "csv";
    for (int i = 0; i < 3; ++i) {
        char c = szExtension[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != s_szCsv[i])
            return false;
    }
    return true;
}

int AMBestImporter::defaultQueryA(int /*nQuery*/) const {
    return 0;
}

int AMBestImporter::defaultQueryB(int /*nQuery*/) const {
    return 0;
}

} // namespace ambest
