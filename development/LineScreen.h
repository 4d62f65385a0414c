// The screen of a line of business: each company's development set against
// its peers' (percentile rank and robust z-score of its factor at each age,
// overall and within its size band), its held reserves against what its own
// triangle indicates (chain ladder with Mack's standard error,
// Bornhuetter-Ferguson with the industry's loss ratio), and Mack's two tests
// of the chain ladder's assumptions.
//
// The rows of every triangle are an upper triangle at the latest evaluation,
// as in LookBack.h: of n rows, row i is at age n - i.
#pragma once

#include "development/ModelTests.h"
#include "development/PeerStatistics.h"
#include "development/Reserving.h"

#include <optional>
#include <string>
#include <vector>

namespace development {

//! What the screen reads of one company (or of the industry aggregate).
struct ScreenCompany {
    Rows vecRows;        //!< the triangle screened (cumulative paid or incurred)
    Rows vecPaidRows;    //!< cumulative paid, for the paid to date; empty when vecRows is paid
    Rows vecHeldRows;    //!< the reserves held by accident year and age
    Premiums premiums;   //!< the earned premium of each row
    //! A peer whose own row is not wanted: only its factors and size are
    //! figured (what the others are set against), its reserve picture and
    //! tests left empty; vecPaidRows and vecHeldRows need not be read.
    bool bPeerOnly = false;
};

//! What the screen uses.
struct ScreenOptions {
    double dThreshold = 3.0;             //!< a factor is flagged where |robust z| > this
    std::vector<double> vecBandLimits;   //!< ascending limits of the size bands; empty: the quartiles of the line
    std::optional<double> dExpectedLossRatio;  //!< Bornhuetter-Ferguson's prior (the industry's chain-ladder loss ratio)
};

//! One company's factor of one age against the line's.
struct ScreenFactor {
    std::optional<double> dFactor;          //!< Mack's f_j (the volume-weighted factor of the years with both cells)
    std::optional<double> dPercentile;      //!< its percentile rank among the line's companies
    std::optional<double> dRobustZ;         //!< (factor - median) / (1.4826 MAD) over the line's companies
    std::optional<double> dBandPercentile;  //!< its percentile rank within its size band
    bool bFlagged = false;                  //!< |robust z| above the threshold
};

//! The screen of one company.
struct ScreenRow {
    std::vector<ScreenFactor> vecFactors;   //!< ages 1 to n - 1 (the factor from j to j + 1 at j - 1)
    int nFlags = 0;                         //!< the flagged factors
    std::optional<double> dMaxAbsZ;         //!< the largest |robust z| of its factors
    int nMaxAbsZAge = 0;                    //!< the age j of that factor (from j to j + 1)
    std::optional<double> dSize;            //!< the earned premium of the latest accident year
    std::optional<int> nBand;               //!< its size band, from 0 (smallest)
    // The reserve picture, over the accident years of the latest diagonal.
    std::optional<double> dHeld;            //!< the reserves held
    std::optional<double> dPaid;            //!< paid to date
    std::optional<double> dChainLadder;     //!< the chain-ladder ultimate less paid to date
    std::optional<double> dBornhuetterFerguson;  //!< the Bornhuetter-Ferguson ultimate less paid to date
    std::optional<double> dStdError;        //!< Mack's standard error of the chain-ladder total
    std::optional<double> dHeldDistance;    //!< (held - chain ladder) / standard error
    std::optional<CalendarYearTest> calendarYear;
    std::optional<CorrelationTest> correlation;
    std::vector<std::string> vecNotes;      //!< why a field is empty, one note each
};

//! The screen of a line.
struct LineScreen {
    std::vector<ScreenRow> vecCompanies;      //!< in the order given
    std::optional<ScreenRow> reference;       //!< the industry aggregate, set against the companies
    std::vector<double> vecBandLimits;        //!< the limits of the size bands used
    std::vector<PeerDistribution> vecAges;    //!< the companies' factors of each age
};

//! The screen of the companies \p vecCompanies of a line, their triangles of
//! \p nDevelopments developments, with the industry aggregate \p pIndustry
//! (null when there is none) as the reference row.
//!
//! The peers of every comparison are the companies, never the aggregate. A
//! factor is empty where no accident year has both cells of its age; a robust
//! z is empty where half the line's factors of the age or more are equal (MAD
//! 0). The reserve picture takes the rows of the latest diagonal (age n - i at
//! most the last development): held, paid and the indications less paid over
//! the same rows; the distance is empty where Mack's standard error is
//! undefined or 0. Each empty company figure has a note saying why.
//! \pre every row has at most \p nDevelopments cells; \warning throws std::invalid_argument otherwise.
LineScreen screenLine(const std::vector<ScreenCompany>& vecCompanies, const ScreenCompany* pIndustry,
                      int nDevelopments, const ScreenOptions& options);

} // namespace development
