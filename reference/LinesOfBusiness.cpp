// The built-in table of Schedule P lines of business.
#include "reference/LinesOfBusiness.h"

namespace ambest {

namespace {

struct LineOfBusiness {
    int nOrdinal;
    const char* szCode;
    const char* szDescription;
};

//! Ordinal as the data files carry it, the code that goes into group names
//! (at most five characters, which bounds their length) and the description
//! that becomes the "Line of Business" variable. Ordinals 11 to 14, 21 and
//! 22 are no line.
const LineOfBusiness kLinesOfBusiness[] = {
    {1, "HOFO", "A-Homeowners / Farmowners"},
    {2, "PPA", "B-Private Passenger Auto Liability/Medical"},
    {3, "CAL", "C-Commercial Auto/Truck Liability/Medical"},
    {4, "WC", "D-Workers Compensation"},
    {5, "CMP", "E-Commercial Multi-Peril"},
    {6, "MMOcc", "F1-Medical Malpractice -- Occurrence"},
    {7, "MMCm", "F2-Medical Malpractice -- Claims Made"},
    {8, "SL", "G-Special Liability"},
    {9, "OLOcc", "H1-Other Liability -- Occurrence"},
    {10, "OLCm", "H2-Other Liability -- Claims Made"},
    {15, "Intl", "M-International"},
    {16, "ReA", "N-Reinsurance A"},
    {17, "ReB", "O-Reinsurance B"},
    {18, "ReC", "P-Reinsurance C"},
    {19, "PLOcc", "R1-Products Liability -- Occurrence"},
    {20, "PLCm", "R2-Products Liability -- Claims Made"},
    {23, "All", "Z-All LOBs Combined"},
};

} // namespace

void LinesOfBusiness::loadLOBTables() {
    // Both maps come from the one table, so they always hold the same keys.
    m_mapLOBOrdinalToLOBCode.clear();
    m_mapLOBOrdinalToLOBDescription.clear();
    for (const LineOfBusiness& line : kLinesOfBusiness) {
        m_mapLOBOrdinalToLOBCode.emplace(line.nOrdinal, line.szCode);
        m_mapLOBOrdinalToLOBDescription.emplace(line.nOrdinal, line.szDescription);
    }
}

const std::string* LinesOfBusiness::code(int nLOBOrdinal) const {
    const auto it = m_mapLOBOrdinalToLOBCode.find(nLOBOrdinal);
    return it == m_mapLOBOrdinalToLOBCode.end() ? nullptr : &it->second;
}

} // namespace ambest
