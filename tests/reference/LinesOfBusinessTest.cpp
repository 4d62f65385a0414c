// The built-in lines of business.
#include "reference/LinesOfBusiness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<int> keysOf(const std::map<int, std::string>& map) {
    std::vector<int> vecKeys;
    for (const auto& entry : map)
        vecKeys.push_back(entry.first);
    return vecKeys;
}

TEST(LinesOfBusinessTest, SeventeenLinesWithTheirCodesAndDescriptions) {
    ambest::LinesOfBusiness table;
    table.loadLOBTables();
    table.loadLOBTables(); // a second load replaces, never adds

    // Ordinals 11 to 14, 21 and 22 are no line.
    const std::vector<int> vecOrdinals = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 19, 20, 23};
    EXPECT_EQ(keysOf(table.m_mapLOBOrdinalToLOBCode), vecOrdinals);
    EXPECT_EQ(keysOf(table.m_mapLOBOrdinalToLOBDescription), vecOrdinals);

    struct Line {
        int nOrdinal;
        const char* szCode;
        const char* szDescription;
    };
    const Line lines[] = {
        // ordinal  code     description
        {1, "HOFO", "A-Homeowners / Farmowners"},
        {2, "PPA", "B-Private Passenger Auto Liability/Medical"},
        {4, "WC", "D-Workers Compensation"},
        {6, "MMOcc", "F1-Medical Malpractice -- Occurrence"},
        {10, "OLCm", "H2-Other Liability -- Claims Made"},
        {15, "Intl", "M-International"},
        {20, "PLCm", "R2-Products Liability -- Claims Made"},
        {23, "All", "Z-All LOBs Combined"},
    };
    for (const Line& line : lines) {
        EXPECT_EQ(table.m_mapLOBOrdinalToLOBCode.at(line.nOrdinal), line.szCode) << line.nOrdinal;
        EXPECT_EQ(table.m_mapLOBOrdinalToLOBDescription.at(line.nOrdinal), line.szDescription) << line.nOrdinal;
    }
    // Codes stay within five characters: the group names count on it.
    for (const auto& entry : table.m_mapLOBOrdinalToLOBCode)
        EXPECT_LE(entry.second.size(), 5u) << entry.first;
}

} // namespace
