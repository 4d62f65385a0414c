// The lists a document keeps as one value of a group's row: its variables
// and its modelling sets, each a JSON array of entries, each entry an array
// of null, integers and texts (UTF-8), so that SQLite's json functions (and
// the views) read them. See the README's description of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docstore {

//! One element of a list entry.
struct ListValue {
    enum Kind : unsigned char { Null, Int, Text } kind = Null;
    std::int64_t n = 0;
    std::string str; //!< Text: the UTF-8 bytes
};

//! Appends the wide text \p str to \p strOut in UTF-8, as
//! ZkStringUtil::ConvertWStringToString converts it: where wchar_t has 16
//! bits a surrogate pair is one character; a lone surrogate or a value beyond
//! Unicode becomes U+FFFD.
void appendUtf8(std::wstring_view str, std::string& strOut);

//! Writes a list: begin, then each entry's elements between beginEntry and
//! the next beginEntry or text(). Its memory is kept across clear, so that
//! one writer serves list after list without allocating.
class ListWriter {
public:
    void clear() {
        m_str.clear();
        m_bFirstEntry = m_bFirstValue = true;
        m_bClosed = false;
    }
    void beginEntry();
    void addNull();
    void addInt(std::int64_t n);
    //! \p str as a JSON string: the bytes as they are, but for the quote, the
    //! backslash and the control characters, which are escaped.
    void addText(std::string_view str);
    //! The wide \p str as addText writes its UTF-8 (appendUtf8), in one pass.
    void addText(std::wstring_view str);
    //! An element that quoteText wrote, as it is.
    void addQuoted(std::string_view strQuoted);
    //! The list so far, closed; valid until the writer is next changed (which
    //! goes on with the list as if text() had not been asked).
    const std::string& text();
    //! Appends \p str to \p strOut as addText writes it.
    static void quoteText(std::string_view str, std::string& strOut);

private:
    void separate();

    std::string m_str;
    bool m_bFirstEntry = true;
    bool m_bFirstValue = true;
    bool m_bClosed = false; //!< m_str ends with the closing brackets text() added
};

//! Parses the list \p str into \p vecEntries; false when it is not a JSON
//! array of arrays of null, integers (of 64 bits) and strings. Whitespace
//! between tokens is allowed, as JSON allows it; a string's escapes become
//! UTF-8 (a lone surrogate is refused).
bool parseList(const std::string& str, std::vector<std::vector<ListValue>>& vecEntries);

} // namespace docstore
