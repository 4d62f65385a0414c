// The Schedule P lines of business: the ordinal of the data files, the code
// that goes into group names and the description of the "Line of Business"
// variable.
#pragma once

#include <map>
#include <string>

namespace ambest {

//! The table of lines of business, as two maps of the same keys.
struct LinesOfBusiness {
    //! Fills both maps from the built-in table (17 lines; ordinals 11 to 14,
    //! 21 and 22 are no line), dropping what they held.
    void loadLOBTables();
    //! The code of \p nLOBOrdinal; null when it is no line.
    const std::string* code(int nLOBOrdinal) const;

    std::map<int, std::string> m_mapLOBOrdinalToLOBCode;
    std::map<int, std::string> m_mapLOBOrdinalToLOBDescription;
};

} // namespace ambest
