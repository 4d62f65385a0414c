// The lists of a group's row as JSON text.
#include "document_store/ListCodec.h"

#include "standin_host/WideText.h"

#include <charconv>

namespace docstore {

namespace {

// Turns lists of entries into JSON text and back. ListWriter appends straight to one string and
// puts brackets and commas in as it goes: beginEntry opens an entry, separate readies the place of
// each value, and text closes the list in a way the next change can undo. parseList runs a
// recursive descent over the bytes, from list to entry to value, and stops at the first thing that
// does not fit. Both sides treat text as UTF-8, and wide text is converted while it is being
// escaped.
const char kHex[] = "0123456789abcdef";

//! Appends the ASCII character \p c, escaped as a JSON string's character with \p bJson.
template <bool bJson>
void appendAscii(std::string& str, unsigned char c) {
    if (bJson && (c == '"' || c == '\\')) {
        str += '\\';
        str += static_cast<char>(c);
    } else if (bJson && c < 0x20) {
        str += "\\u00";
        str += kHex[c >> 4];
        str += kHex[c & 15];
    } else {
        str += static_cast<char>(c);
    }
}

//! appendUtf8, with \p bJson the characters escaped as in a JSON string.
template <bool bJson>
void appendWide(std::wstring_view str, std::string& strOut) {
    strOut.reserve(strOut.size() + str.size());
    for (std::size_t i = 0; i < str.size(); ++i) {
        // The cast to an unsigned type keeps a negative wchar_t, where that type is signed, from
        // passing as ASCII.
        if (static_cast<char32_t>(str[i]) < 0x80)
            appendAscii<bJson>(strOut, static_cast<unsigned char>(str[i]));
        else
            standin::appendCodePoint(strOut, standin::characterAt(str, i));
    }
}

} // namespace

void appendUtf8(std::wstring_view str, std::string& strOut) { appendWide<false>(str, strOut); }

// --- ListWriter

void ListWriter::beginEntry() {
    // After text() the string ends in both brackets. Dropping one leaves the previous entry
    // closed: [[1]] becomes [[1] and then [[1],[ for the new entry.
    if (m_bClosed) {
        m_str.resize(m_str.size() - 1); // the list's bracket; the entry's closes it
        m_bClosed = false;
        m_str += ",[";
    } else {
        m_str += m_bFirstEntry ? "[[" : "],[";
    }
    m_bFirstEntry = false;
    m_bFirstValue = true;
}

// Must run before each value is appended, and needs an earlier beginEntry. If text() has closed
// the list, both brackets go so that the last entry continues: [[1]] becomes [[1 and then takes a
// comma. An entry still without values gets no comma.
void ListWriter::separate() {
    if (m_bClosed) {
        m_str.resize(m_str.size() - 2);
        m_bClosed = false;
    }
    if (!m_bFirstValue)
        m_str += ',';
    m_bFirstValue = false;
}

void ListWriter::addNull() {
    separate();
    m_str += "null";
}

void ListWriter::addInt(std::int64_t n) {
    separate();
    // The longest 64-bit value, the minimum with its sign, takes 20 characters, so the conversion
    // cannot run out of room.
    char szDigits[24];
    const std::to_chars_result result = std::to_chars(szDigits, szDigits + sizeof szDigits, n);
    m_str.append(szDigits, result.ptr);
}

void ListWriter::quoteText(std::string_view str, std::string& strOut) {
    strOut += '"';
    for (const char c : str)
        appendAscii<true>(strOut, static_cast<unsigned char>(c));
    strOut += '"';
}

void ListWriter::addText(std::string_view str) {
    separate();
    quoteText(str, m_str);
}

void ListWriter::addText(std::wstring_view str) {
    separate();
    m_str += '"';
    appendWide<true>(str, m_str);
    m_str += '"';
}

// The text goes in unchecked, so it must already be one complete JSON element; a text quoted once
// can serve many entries this way.
void ListWriter::addQuoted(std::string_view strQuoted) {
    separate();
    m_str += strQuoted;
}

const std::string& ListWriter::text() {
    static const std::string kEmpty = "[]";
    // m_str stays empty here, so a later beginEntry still opens the list with both brackets.
    if (m_bFirstEntry)
        return kEmpty;
    if (!m_bClosed) {
        m_str += "]]";
        m_bClosed = true;
    }
    return m_str;
}

// --- parseList

namespace {

//! A strict reader of the one shape of list the layout has.
class ListParser {
public:
    explicit ListParser(const std::string& str) : m_p(str.data()), m_pEnd(str.data() + str.size()) {}

    // On false, vecEntries may hold the entries read before the failure, the last one perhaps
    // incomplete.
    bool parse(std::vector<std::vector<ListValue>>& vecEntries) {
        vecEntries.clear();
        if (!take('['))
            return false;
        if (!take(']')) {
            do {
                vecEntries.emplace_back();
                if (!entry(vecEntries.back()))
                    return false;
            } while (take(','));
            if (!take(']'))
                return false;
        }
        // Only blanks may follow the closing bracket.
        skipBlanks();
        return m_p == m_pEnd;
    }

private:
    void skipBlanks() {
        while (m_p != m_pEnd && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    //! Takes \p c after blanks; false (nothing taken) when another character comes.
    bool take(char c) {
        skipBlanks();
        if (m_p == m_pEnd || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool entry(std::vector<ListValue>& vecValues) {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        // A comma demands another value, so [1,] fails, while [] is an entry without values.
        do {
            vecValues.emplace_back();
            if (!value(vecValues.back()))
                return false;
        } while (take(','));
        return take(']');
    }

    bool value(ListValue& value) {
        skipBlanks();
        if (m_p == m_pEnd)
            return false;
        if (*m_p == '"') {
            value.kind = ListValue::Text;
            return text(value.str);
        }
        if (m_pEnd - m_p >= 4 && std::string(m_p, 4) == "null") {
            m_p += 4;
            value.kind = ListValue::Null;
            return true;
        }
        // Whatever is neither a string nor null must be an integer, so true, false and nested
        // arrays fail there for want of a digit.
        value.kind = ListValue::Int;
        return integer(value.n);
    }

    bool integer(std::int64_t& n) {
        const bool bNegative = m_p != m_pEnd && *m_p == '-';
        if (bNegative)
            ++m_p;
        std::uint64_t u = 0;
        const char* pDigits = m_p;
        for (; m_p != m_pEnd && *m_p >= '0' && *m_p <= '9'; ++m_p) {
            // The difference is the number of digits taken so far. Eighteen nines stay below 2^63,
            // so neither the sum nor the negation can overflow.
            if (m_p - pDigits >= 18)
                return false; // beyond what the layout's ids and numbers need
            u = 10 * u + static_cast<unsigned>(*m_p - '0');
        }
        // (No leading zeros, no fraction or exponent: the lists hold integers.)
        if (m_p == pDigits || (*pDigits == '0' && m_p - pDigits > 1))
            return false;
        if (m_p != m_pEnd && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            return false;
        n = bNegative ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u);
        return true;
    }

    bool hex4(unsigned& u) {
        if (m_pEnd - m_p < 4)
            return false;
        u = 0;
        for (int k = 0; k < 4; ++k, ++m_p) {
            const char c = *m_p;
            const int nDigit = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (nDigit < 0)
                return false;
            u = 16 * u + static_cast<unsigned>(nDigit);
        }
        return true;
    }

    bool text(std::string& str) {
        ++m_p; // the opening quote
        for (;;) {
            const char* pRun = m_p;
            // Plain bytes are taken as one run. The unsigned cast keeps UTF-8 bytes from 0x80 up
            // from looking like control characters where char is signed.
            while (m_p != m_pEnd && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            str.append(pRun, m_p);
            if (m_p == m_pEnd || static_cast<unsigned char>(*m_p) < 0x20)
                return false;
            // Steps over the quote or the backslash that ended the run; after a backslash the
            // escape is decoded below.
            if (*m_p++ == '"')
                return true;
            if (m_p == m_pEnd)
                return false;
            const char c = *m_p++;
            switch (c) {
            case '"': case '\\': case '/': str += c; break;
            case 'b': str += '\b'; break;
            case 'f': str += '\f'; break;
            case 'n': str += '\n'; break;
            case 'r': str += '\r'; break;
            case 't': str += '\t'; break;
            case 'u': {
                unsigned u = 0;
                // A low surrogate may only come second in a pair.
                if (!hex4(u) || (u >= 0xDC00 && u < 0xE000))
                    return false;
                if (u >= 0xD800 && u < 0xDC00) {
                    unsigned uLow = 0;
                    if (m_pEnd - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!hex4(uLow) || uLow < 0xDC00 || uLow >= 0xE000)
                        return false;
                    u = 0x10000 + ((u - 0xD800) << 10) + (uLow - 0xDC00);
                }
                standin::appendCodePoint(str, u);
                break;
            }
            default:
                return false;
            }
        }
    }

    // The one read position all methods share. It points into the caller's string, which must
    // outlive the parser and stay unchanged.
    const char* m_p;
    const char* const m_pEnd;
};

} // namespace

bool parseList(const std::string& str, std::vector<std::vector<ListValue>>& vecEntries) {
    return ListParser(str).parse(vecEntries);
}

} // namespace docstore
