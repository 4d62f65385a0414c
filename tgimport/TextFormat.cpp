// Numbers and texts of the machine formats.
#include "tgimport/TextFormat.h"

#include "host/ZkStringUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tgimport {

std::string formatNumber(double d) {
    char szBuffer[64];
    const std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, d);
    return std::string(szBuffer, result.ptr);
}

void appendNumber(std::string& str, double d) {
    char szBuffer[64];
    const std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, d);
    str.append(szBuffer, result.ptr);
}

void appendInteger(std::string& str, long long n) {
    char szBuffer[24];
    const std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, n);
    str.append(szBuffer, result.ptr);
}

namespace {

//! True when csvField gives \p field as it is (no formula guard, no quotes).
bool isPlainField(std::string_view field) {
    if (field.empty())
        return true;
    const char cFirst = field.front();
    if (cFirst == '=' || cFirst == '+' || cFirst == '-' || cFirst == '@' || cFirst == '\t' || cFirst == '\r' ||
        cFirst == ' ' || field.back() == ' ')
        return false;
    for (const char c : field)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return false;
    return true;
}

} // namespace

void appendCsvField(std::string& str, std::string_view field) {
    if (isPlainField(field))
        str.append(field.data(), field.size());
    else
        str += csvField(field);
}

void appendCsvRow(std::string& str, std::initializer_list<std::string_view> vecFields) {
    bool bFirst = true;
    for (std::string_view field : vecFields) {
        if (!bFirst)
            str += ',';
        bFirst = false;
        appendCsvField(str, field);
    }
    str += "\r\n";
}

std::string formulaGuard(std::string_view str) {
    if (str.empty() || std::string_view("=+-@\t\r").find(str.front()) == std::string_view::npos)
        return std::string(str);
    // A number, negative or with its sign, is read as a number, never as a formula.
    std::string_view number = str.front() == '+' ? str.substr(1) : str;
    double d = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), d);
    if (!number.empty() && number.front() != '+' && result.ec == std::errc() &&
        result.ptr == number.data() + number.size())
        return std::string(str);
    return "'" + std::string(str);
}

std::string csvField(std::string_view input) {
    const std::string strGuarded = formulaGuard(input);
    const std::string_view str = strGuarded;
    const bool bQuote = str.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!str.empty() && (str.front() == ' ' || str.back() == ' '));
    if (!bQuote)
        return std::string(str);
    std::string strOut = "\"";
    for (char c : str) {
        if (c == '"')
            strOut += '"';
        strOut += c;
    }
    return strOut + '"';
}

std::string tsvField(std::string_view input) {
    std::string str = formulaGuard(input);
    std::replace_if(str.begin(), str.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return str;
}

std::string jsonString(std::string_view str) {
    std::string strOut = "\"";
    for (char c : str) {
        switch (c) {
        case '"': strOut += "\\\""; break;
        case '\\': strOut += "\\\\"; break;
        case '\n': strOut += "\\n"; break;
        case '\r': strOut += "\\r"; break;
        case '\t': strOut += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                strOut += szEscape;
            } else {
                strOut += c;
            }
        }
    }
    return strOut + '"';
}

std::string trimmed(const std::string& str) {
    const std::size_t nFirst = str.find_first_not_of(" \t");
    return nFirst == std::string::npos ? std::string() : str.substr(nFirst, str.find_last_not_of(" \t") - nFirst + 1);
}

std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }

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

std::string ageToAge(int j) { return std::to_string(j) + "-" + std::to_string(j + 1); }

} // namespace tgimport
