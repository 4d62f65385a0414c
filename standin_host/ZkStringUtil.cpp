// The host's string services: narrow-wide conversion and comparison without
// regard to case; and the stand-in's own text helpers built on them.
#include "host/ZkStringUtil.h"
#include "standin_host/ModelInternal.h"
#include "standin_host/WideText.h"

namespace zksysbase {

namespace {

//! Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves
//! undefined (81, 8D, 8F, 90, 9D) stand for the control character of the same number.
const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178}; // 98-9F

// Bytes outside 0x80 to 0x9F keep their own number: 0xE9 gives U+00E9, while 0x80 goes through the
// table and gives U+20AC.
wchar_t FromCp1252(unsigned char c) {
    return c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : static_cast<wchar_t>(c);
}

bool IsTrail(unsigned char c, unsigned char nLow = 0x80, unsigned char nHigh = 0xBF) {
    return c >= nLow && c <= nHigh;
}

//! Length of the well-formed UTF-8 sequence at \p i (shortest form, no surrogates,
//! at most U+10FFFF); 0 when there is none.
std::size_t SequenceAt(const std::string& str, std::size_t i) {
    const auto byte = [&str](std::size_t k) { return static_cast<unsigned char>(str[k]); };
    // The caller must keep i below str.size(), since this unsigned difference would wrap beyond
    // it. Each branch tests nLeft before it reads a trail byte, so a sequence cut off by the end
    // of the text yields 0.
    const std::size_t nLeft = str.size() - i;
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin a two-byte form of a value below
    // 0x80.
    if (c >= 0xC2 && c <= 0xDF)
        return nLeft >= 2 && IsTrail(byte(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // The second byte's range is narrowed here: E0 9F BF would be 0x7FF, which fits in two
        // bytes, and ED A0 80 would be the surrogate 0xD800.
        const unsigned char nLow = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char nHigh = c == 0xED ? 0x9F : 0xBF;
        return nLeft >= 3 && IsTrail(byte(i + 1), nLow, nHigh) && IsTrail(byte(i + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F0 8F BF BF would be 0xFFFF, which fits in three bytes, and F4 90 80 80 would be
        // 0x110000, past the last character.
        const unsigned char nLow = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char nHigh = c == 0xF4 ? 0x8F : 0xBF;
        return nLeft >= 4 && IsTrail(byte(i + 1), nLow, nHigh) && IsTrail(byte(i + 2)) && IsTrail(byte(i + 3)) ? 4
                                                                                                             : 0;
    }
    return 0;
}

// A negative nLength compares the whole strings, otherwise at most the first nLength units count.
// "abc" and "abcd" are equal for 3 but not for 4, where the clamped lengths are 3 and 4. With 0
// any two strings are equal.
template <class Char>
bool SameIgnoringCase(const std::basic_string<Char>& a, const std::basic_string<Char>& b, int nLength,
                      const std::locale& loc) {
    std::size_t nA = a.size();
    std::size_t nB = b.size();
    if (nLength >= 0) {
        nA = std::min(nA, static_cast<std::size_t>(nLength));
        nB = std::min(nB, static_cast<std::size_t>(nLength));
    }
    if (nA != nB)
        return false;
    const std::ctype<Char>& ctype = std::use_facet<std::ctype<Char>>(loc);
    for (std::size_t k = 0; k < nA; ++k) {
        const Char x = a[k];
        const Char y = b[k];
        // Agreement in either case is enough, as some letters share only one of the two forms.
        // Units are compared one to one, so a letter never matches a pair of letters.
        if (x != y && ctype.tolower(x) != ctype.tolower(y) && ctype.toupper(x) != ctype.toupper(y))
            return false;
    }
    return true;
}

} // namespace

// Each byte that starts no well-formed UTF-8 sequence is read as Windows-1252, so no input is
// rejected and both encodings may be mixed. C3 A9 and a lone E9 at the end both give U+00E9.
std::wstring ZkStringUtil::ConvertStringToWString(const std::string& str) {
    std::wstring strWide;
    strWide.reserve(str.size());
    for (std::size_t i = 0; i < str.size();) {
        const std::size_t nLength = SequenceAt(str, i);
        const unsigned char c = static_cast<unsigned char>(str[i]);
        if (nLength == 0) {
            strWide += FromCp1252(c);
            // Only one byte is consumed, so a valid sequence starting at the next byte is still
            // recognised.
            ++i;
            continue;
        }
        // The lead byte's payload bits, then six bits per trail byte.
        static const unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        // For E2 82 AC the lead leaves 2, then 0x82, then 0x20AC.
        char32_t nCode = c & kLeadMask[nLength];
        for (std::size_t k = 1; k < nLength; ++k)
            nCode = (nCode << 6) | (static_cast<unsigned char>(str[i + k]) & 0x3F);
        // A 16-bit wchar_t (Windows) holds UTF-16: beyond the first plane, a surrogate pair.
        if (sizeof(wchar_t) == 2 && nCode > 0xFFFF) {
            // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
            strWide += static_cast<wchar_t>(0xD800 + ((nCode - 0x10000) >> 10));
            strWide += static_cast<wchar_t>(0xDC00 + ((nCode - 0x10000) & 0x3FF));
        } else {
            strWide += static_cast<wchar_t>(nCode);
        }
        i += nLength;
    }
    return strWide;
}

std::string ZkStringUtil::ConvertWStringToString(const std::wstring& str) {
    std::string strNarrow;
    strNarrow.reserve(str.size());
    // characterAt may move i onto the second half of a surrogate pair; the loop's own increment
    // then steps past it.
    for (std::size_t i = 0; i < str.size(); ++i)
        standin::appendCodePoint(strNarrow, standin::characterAt(str, i));
    return strNarrow;
}

bool ZkStringUtil::CaseInsensitiveEquality(const std::wstring& a, const std::wstring& b, int nLength,
                                           const std::locale& loc) {
    return SameIgnoringCase(a, b, nLength, loc);
}

bool ZkStringUtil::CaseInsensitiveEquality(const std::string& a, const std::string& b, int nLength,
                                           const std::locale& loc) {
    return SameIgnoringCase(a, b, nLength, loc);
}

} // namespace zksysbase

namespace standin {

std::string Utf8(const std::wstring& str) {
    return zksysbase::ZkStringUtil::ConvertWStringToString(str);
}

// The locale is built on the first call and kept, so later changes to the environment's settings
// have no effect. std::locale("") throws when the environment names an unknown locale, hence the
// fallback to the classic one.
const std::locale& UserLocale() {
    static const std::locale loc = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return loc;
}

// Lowers each unit in place, so the length is unchanged. Characters that agree only in upper case
// stay different here, though CaseInsensitiveEquality matches them.
std::wstring FoldCase(const std::wstring& str) {
    const std::ctype<wchar_t>& ctype = std::use_facet<std::ctype<wchar_t>>(UserLocale());
    std::wstring strFolded(str);
    ctype.tolower(&strFolded[0], &strFolded[0] + strFolded.size());
    return strFolded;
}

} // namespace standin
