// The figures every reserving method shares: which averages develop the
// triangle, the factors to ultimate they give (with a tail), and the reserves
// of one method per accident year and in total.
//
// Ages are counted from 1 as in DevelopmentFigures.h. A cell that no row
// filled is NaN: it is missing, it gives no factor and is never a latest
// figure. A figure that cannot be computed is an empty optional, never NaN.
#pragma once

#include "development/DevelopmentFigures.h"

#include <optional>
#include <vector>

namespace development {

//! Which average of the factors develops a triangle.
enum class Averages {
    VolumeWeighted,   //!< over every accident year
    Latest3,          //!< volume-weighted over the 3 latest years with both cells
    Latest5,          //!< the same over the 5 latest
};

//! The average \p eAverages of \p link.
std::optional<double> selectedAverage(const LinkRatio& link, Averages eAverages);

//! The factor of each development 1 to n - 1 (at index j - 1) chosen by
//! \p eAverages from \p vecLinkRatios (a triangle's own or the industry's); an
//! undefined average counts as 1, as in the factors to ultimate of the chain
//! ladder.
std::vector<double> selectedFactors(const std::vector<LinkRatio>& vecLinkRatios, Averages eAverages);

//! The factors to ultimate from each development 1 to n (at index j - 1) of
//! the age-to-age factors \p vecFactors of developments 1 to n - 1 and the
//! tail factor \p dTail beyond development n: the factor from development n is
//! the tail itself.
std::vector<double> factorsToUltimate(const std::vector<double>& vecFactors, double dTail = 1.0);

//! The latest figure of a row: its last cell that is not NaN.
struct LatestCell {
    int nDevelopment = 0;   //!< its age, from 1; 0 for a row without a filled cell
    double dValue = 0.0;
};
LatestCell latestCell(const std::vector<double>& row);

//! The earned premium of each accident year, in the order of the rows; empty
//! where the year has none.
using Premiums = std::vector<std::optional<double>>;

//! The figures of one accident year, or of the total over the years, by one method.
struct ReserveFigures {
    int nLatestDevelopment = 0;                 //!< the age of the latest cell; 0 for none (and for the total)
    std::optional<double> dLatest;              //!< the latest figure
    std::optional<double> dPremium;             //!< the earned premium, where the method was given premiums
    std::optional<double> dToUltimate;          //!< the factor to ultimate from the latest development
    std::optional<double> dExpectedLossRatio;   //!< the prior loss ratio of the premium methods
    std::optional<double> dUltimate;
    std::optional<double> dReserve;             //!< ultimate - latest
    std::optional<double> dProcessError;        //!< Mack: the process standard error of the ultimate
    std::optional<double> dParameterError;      //!< Mack: the parameter (estimation) standard error
    std::optional<double> dStdError;            //!< Mack: the root of the mean squared error of prediction
    std::optional<double> dCv;                  //!< Mack: standard error / reserve; empty where the reserve is 0
};

//! One method's figures of every accident year and their total.
//!
//! The total of a figure is the sum over the years that have one; it is empty
//! when a year that has a latest figure lacks it (a total that leaves out a
//! year would look real and be wrong). The total's standard error is not a sum.
struct Reserves {
    std::vector<ReserveFigures> vecYears;
    ReserveFigures total;
};

//! The chain-ladder reserves of \p vecRows with the factors to ultimate
//! \p vecToUltimate (from factorsToUltimate); a row whose latest development is
//! past the last factor has the factor 1. \p pPremiums, when given, are carried
//! into the figures (for the loss ratio of chainLadderLossRatio).
Reserves chainLadderReserves(const Rows& vecRows, const std::vector<double>& vecToUltimate,
                             const Premiums* pPremiums = nullptr);

//! The chain-ladder loss ratio of \p reserves: total ultimate / total premium
//! over the years that have both; empty when the premiums sum to 0 or less or
//! no year has both. Used as the expected loss ratio taken from the industry.
std::optional<double> chainLadderLossRatio(const Reserves& reserves);

//! The total of \p vecYears (see Reserves) without the error figures.
ReserveFigures sumOf(const std::vector<ReserveFigures>& vecYears);

} // namespace development
