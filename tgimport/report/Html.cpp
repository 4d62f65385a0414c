// Escaping and number texts of the report's HTML.
#include "tgimport/report/Html.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace tgimport::report {

std::string html(const std::string& str) {
    std::string strOut;
    strOut.reserve(str.size());
    for (char c : str) {
        switch (c) {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        case '\'': strOut += "&#39;"; break;
        default: strOut += c;
        }
    }
    return strOut;
}

std::string fixed(double d, int nDecimals) {
    // The same digits as "%.*f" (both round the exact binary value, ties to
    // even), without printf's cost: the coordinates of a page's charts are
    // most of its numbers. 400 characters hold any double with a few decimals; more go through printf.
    char szBuffer[400];
    const std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, d, std::chars_format::fixed, nDecimals);
    if (result.ec == std::errc())
        return std::string(szBuffer, result.ptr);
    std::vector<char> vecBuffer(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", nDecimals, d)) + 1);
    std::snprintf(vecBuffer.data(), vecBuffer.size(), "%.*f", nDecimals, d);
    return vecBuffer.data();
}

} // namespace tgimport::report
