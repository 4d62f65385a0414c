// The lists a document keeps as one value of a group's row: its variables
// and its modelling sets, each a JSON array of entries, each entry an array
// of null, integers and texts (UTF-8), so that SQLite's json functions (and
// the views) read them. See the README's description of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace docstore {

//! One element of a list entry.
struct ListValue {
    enum Kind : unsigned char { Null, Int, Text } kind = Null;
    std::int64_t n = 0;
    std::string str; //!< Text: the UTF-8 bytes
};

//! Writes a list: begin, then each entry's elements between beginEntry and
//! the next beginEntry or text().
class ListWriter {
public:
    void clear() { m_str.clear(); m_bFirstEntry = m_bFirstValue = true; }
    void beginEntry();
    void addNull();
    void addInt(std::int64_t n);
    //! \p str as a JSON string: the bytes as they are, but for the quote, the
    //! backslash and the control characters, which are escaped.
    void addText(const std::string& str);
    //! The list so far, closed.
    std::string text() const;

private:
    void separate();

    std::string m_str;
    bool m_bFirstEntry = true;
    bool m_bFirstValue = true;
};

//! Parses the list \p str into \p vecEntries; false when it is not a JSON
//! array of arrays of null, integers (of 64 bits) and strings. Whitespace
//! between tokens is allowed, as JSON allows it; a string's escapes become
//! UTF-8 (a lone surrogate is refused).
bool parseList(const std::string& str, std::vector<std::vector<ListValue>>& vecEntries);

} // namespace docstore
