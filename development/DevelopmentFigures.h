// Development figures of one cumulative triangle: the age-to-age factors, their
// averages per development, the factors to ultimate and the chain-ladder
// ultimates and reserves per accident year.
//
// Ages are counted from 1 (development 1 is the accident year itself); the
// factor "of development j" is the one from j to j + 1. A figure that cannot
// be computed is an empty optional, never NaN.
#pragma once

#include <optional>
#include <vector>

namespace development {

//! A cumulative triangle: one row per accident year, oldest first, each row
//! from development 1 to its latest cell. Rows may be of any length up to the
//! triangle's number of developments (a row of length 0 has no cell yet). A
//! cell that no row of the data filled is NaN: it is missing, not 0, so that
//! no factor is made from or to it and a year's latest figure is its last
//! filled cell.
using Rows = std::vector<std::vector<double>>;

//! The averages of the factors from development j to j + 1.
struct LinkRatio {
    int nDevelopment = 0;                     //!< j, from 1
    std::optional<double> dVolumeWeighted;    //!< sum C(i, j+1) / sum C(i, j) over the years with a factor
    std::optional<double> dSimpleAverage;     //!< mean of the defined factors
    std::optional<double> dVolumeWeighted3;   //!< volume-weighted over the 3 latest years that have j and j + 1
    std::optional<double> dVolumeWeighted5;   //!< the same over the 5 latest
    double dToUltimate = 1.0;                 //!< product of the volume-weighted averages from j to the last
};

//! The chain-ladder figures of one accident year.
struct AccidentYear {
    int nLatestDevelopment = 0;          //!< the age of the latest filled cell; 0 for a row without one
    std::optional<double> dLatest;       //!< the latest cell
    std::optional<double> dToUltimate;   //!< the factor to ultimate from the latest development
    std::optional<double> dUltimate;     //!< latest x factor to ultimate
    std::optional<double> dReserve;      //!< ultimate - latest
};

//! The accident years of a chain ladder and their sums.
struct ChainLadder {
    std::vector<AccidentYear> vecYears;
    double dTotalLatest = 0.0;
    double dTotalUltimate = 0.0;
    double dTotalReserve = 0.0;
};

//! Every development figure of one triangle.
struct DevelopmentFigures {
    //! The age-to-age factor of accident year i from development j + 1 to j + 2 at
    //! [i][j]: C(i, j+2) / C(i, j+1), empty where C(i, j+1) is 0 or either cell
    //! is missing. A row has one factor fewer than cells.
    std::vector<std::vector<std::optional<double>>> vecFactors;
    //! Developments 1 to the triangle's last but one.
    std::vector<LinkRatio> vecLinkRatios;
    ChainLadder chainLadder;

    //! The factor to ultimate from development \p nDevelopment (1 for the last and beyond).
    double toUltimateFrom(int nDevelopment) const;
};

//! The development figures of \p vecRows, a triangle of \p nDevelopments developments.
//!
//! A volume-weighted average takes the accident years whose factor is defined
//! (C(i, j) not 0, neither cell missing); it is empty when there is none or
//! their C(i, j) sum to 0. A year with a missing cell at j or j + 1 lacks the
//! cells of j, as a year that has not reached j + 1 does.
//! A 0 at j + 1 is a value like any other: its factor 0 counts. The latest-3
//! and latest-5 averages take the 3 (5) most recent accident years that have
//! both cells and leave out an undefined factor among them without reaching
//! back to an older year. The factor to ultimate counts an empty
//! volume-weighted average as 1 and has no tail beyond the last development.
//! \pre every row has at most \p nDevelopments cells and \p nDevelopments >= 1;
//! \warning throws std::invalid_argument otherwise.
DevelopmentFigures computeDevelopment(const Rows& vecRows, int nDevelopments);

//! The chain ladder of \p vecRows with the factors to ultimate of \p vecLinkRatios
//! (the triangle's own, or those of another triangle of the same developments,
//! such as the industry's); a row whose latest development is past the last link
//! ratio has the factor 1.
ChainLadder chainLadder(const Rows& vecRows, const std::vector<LinkRatio>& vecLinkRatios);

} // namespace development
