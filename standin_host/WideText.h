// Wide text to UTF-8, one character at a time: the conversion the stand-in's
// string utilities and the document store's lists share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace standin {

//! The character at \p i of \p str, \p i left on its last unit: a 16-bit
//! wchar_t (Windows) holds UTF-16, whose surrogate pair is one character.
//! U+FFFD for what is no character (a surrogate alone, a value beyond Unicode).
inline char32_t characterAt(std::wstring_view str, std::size_t& i) {
    char32_t n = static_cast<char32_t>(str[i]);
    if (sizeof(wchar_t) == 2 && n >= 0xD800 && n <= 0xDBFF && i + 1 < str.size() &&
        static_cast<char32_t>(str[i + 1]) >= 0xDC00 && static_cast<char32_t>(str[i + 1]) <= 0xDFFF) {
        n = 0x10000 + ((n - 0xD800) << 10) + (static_cast<char32_t>(str[i + 1]) - 0xDC00);
        ++i;
    }
    if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF)
        n = 0xFFFD;
    return n;
}

//! Appends the character \p u (at most 0x10FFFF) to \p str in UTF-8.
inline void appendCodePoint(std::string& str, char32_t u) {
    if (u < 0x80) {
        str += static_cast<char>(u);
    } else if (u < 0x800) {
        str += static_cast<char>(0xC0 | (u >> 6));
        str += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        str += static_cast<char>(0xE0 | (u >> 12));
        str += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        str += static_cast<char>(0xF0 | (u >> 18));
        str += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        str += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (u & 0x3F));
    }
}

} // namespace standin
