// The cumulative paid triangles the reserving literature states its results
// on, read from tests/fixtures/published-triangles/ (their sources are in the
// README there): rows "development,origin,values", development a calendar
// year, one row per cell.
#pragma once

#include "development/DevelopmentFigures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace published {

//! The triangle of \p szFile in the fixtures' published-triangles folder, its
//! accident years oldest first, each row from age 1 to its latest.
inline development::Rows readTriangle(const std::string& strFile) {
    std::ifstream in(TG_FIXTURES_DIR "/published-triangles/" + strFile);
    EXPECT_TRUE(in) << strFile << " is missing";
    std::string strLine;
    std::getline(in, strLine);
    std::map<int, std::map<int, double>> mapCells;
    while (std::getline(in, strLine)) {
        std::istringstream iss(strLine);
        int nCalendar = 0, nOrigin = 0;
        double dValue = 0;
        char c1 = 0, c2 = 0;
        if (iss >> nCalendar >> c1 >> nOrigin >> c2 >> dValue)
            mapCells[nOrigin][nCalendar - nOrigin] = dValue;
    }
    development::Rows vecRows;
    for (const auto& [nOrigin, mapAges] : mapCells) {
        vecRows.emplace_back();
        for (const auto& [nAge, dValue] : mapAges)
            vecRows.back().push_back(dValue);
    }
    return vecRows;
}

//! Reinsurance Association of America, automatic facultative general
//! liability, accident years 1981 to 1990 (Mack 1994, table 1).
inline development::Rows raa() { return readTriangle("raa.csv"); }

//! Taylor and Ashe (1983), accident years 1 to 10 labelled 2001 to 2010 (Mack 1993, table 1).
inline development::Rows taylorAshe() { return readTriangle("taylor-ashe.csv"); }

} // namespace published
