// The lists of a group's row as JSON text.
#include "document_store/ListCodec.h"

namespace docstore {

// --- ListWriter

void ListWriter::beginEntry() {
    m_str += m_bFirstEntry ? "[[" : "],[";
    m_bFirstEntry = false;
    m_bFirstValue = true;
}

void ListWriter::separate() {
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
    m_str += std::to_string(n);
}

void ListWriter::addText(const std::string& str) {
    separate();
    static const char kHex[] = "0123456789abcdef";
    m_str += '"';
    for (const char c : str) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            m_str += '\\';
            m_str += c;
        } else if (u < 0x20) {
            m_str += "\\u00";
            m_str += kHex[u >> 4];
            m_str += kHex[u & 15];
        } else {
            m_str += c;
        }
    }
    m_str += '"';
}

std::string ListWriter::text() const { return m_bFirstEntry ? std::string("[]") : m_str + "]]"; }

// --- parseList

namespace {

//! A strict reader of the one shape of list the layout has.
class ListParser {
public:
    explicit ListParser(const std::string& str) : m_p(str.data()), m_pEnd(str.data() + str.size()) {}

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

    static void appendUtf8(std::string& str, unsigned u) {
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

    bool text(std::string& str) {
        ++m_p; // the opening quote
        for (;;) {
            const char* pRun = m_p;
            while (m_p != m_pEnd && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            str.append(pRun, m_p);
            if (m_p == m_pEnd || static_cast<unsigned char>(*m_p) < 0x20)
                return false;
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
                appendUtf8(str, u);
                break;
            }
            default:
                return false;
            }
        }
    }

    const char* m_p;
    const char* const m_pEnd;
};

} // namespace

bool parseList(const std::string& str, std::vector<std::vector<ListValue>>& vecEntries) {
    return ListParser(str).parse(vecEntries);
}

} // namespace docstore
