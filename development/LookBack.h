// A look back (a retrospective test) of a reserving method: the triangle is cut
// at an earlier evaluation, each accident year is projected from the cut with
// what the cut triangle alone holds, and the projection is set against what the
// later diagonals show.
//
// The rows are an upper triangle at the latest evaluation: of n rows, row i is
// at age n - i (the last row is the accident year of the latest evaluation, at
// age 1), its cells from age 1 to at most the triangle's last development. A
// NaN cell is missing (DevelopmentFigures.h).
#pragma once

#include "development/PeerStatistics.h"
#include "development/Reserving.h"

#include <optional>
#include <string>
#include <vector>

namespace development {

//! The method a look back projects with.
enum class LookBackMethod {
    ChainLadder,           //!< the cut triangle's volume-weighted factors, with Mack's standard error
    BornhuetterFerguson,   //!< the cut triangle's factors and a given expected loss ratio
    CapeCod,               //!< the cut triangle's factors and its own Cape Cod (Stanard) ratio
};

//! The rows of \p vecRows, a triangle of \p nDevelopments developments, as they
//! stood \p nYearsBack evaluations before the latest: row i at age n - i - k,
//! the rows not yet begun left out.
//! \pre nYearsBack >= 0; \warning throws std::invalid_argument otherwise.
Rows cutTriangle(const Rows& vecRows, int nDevelopments, int nYearsBack);

//! The last age with a filled cell in \p vecRows; 0 when no cell is filled.
int lastFilledAge(const Rows& vecRows);

//! What a look back compares for one accident year or for the total of a triangle.
struct LookBackFigures {
    std::optional<double> dExpected;     //!< the projection from the cut
    std::optional<double> dActual;       //!< the figure the later diagonals show
    std::optional<double> dStdError;     //!< Mack's standard error of the chain ladder's projection
    std::optional<double> dRatio;        //!< actual / expected; empty when expected is 0
    std::optional<double> dDistance;     //!< (actual - expected) / standard error; empty when that is 0
    std::optional<double> dPercentile;   //!< Phi(distance): where the actual lies in a normal band
};

//! The look back of one accident year.
struct LookBackYear {
    int nRow = 0;                //!< the row (accident-year index)
    int nCutDevelopment = 0;     //!< the age of its latest filled cell at the cut
    int nTargetDevelopment = 0;  //!< the age it is projected to and compared at
    double dLatestAtCut = 0.0;   //!< that cell
    LookBackFigures figures;
};

//! The look back of one triangle.
struct LookBack {
    int nYearsBack = 0;
    int nCutLastDevelopment = 0;       //!< the last age the cut triangle holds a cell of
    std::vector<LookBackYear> vecYears;  //!< the years projected, oldest first
    LookBackFigures total;             //!< over the years that have both expected and actual
    std::string strReason;             //!< why the total has no distance, when it has none
};

//! What a look back uses.
struct LookBackOptions {
    int nYearsBack = 5;
    LookBackMethod eMethod = LookBackMethod::ChainLadder;
    //! Bornhuetter-Ferguson's expected loss ratio, of the figure at the cut
    //! triangle's last age over the earned premium (cutLossRatio of the industry).
    std::optional<double> dExpectedLossRatio;
};

//! The look back of \p vecRows, a triangle of \p nDevelopments developments,
//! with the earned premiums \p premiums (one per row; the premium methods only).
//!
//! Each row of the cut triangle whose latest filled cell at the cut is at age
//! a is projected to T = min(its age at the cut + k, the cut's last age), when
//! a < T, with the cut triangle's own factors (Mack's f_j; no tail): the chain
//! ladder to C(a) f_a ... f_(T-1); Bornhuetter-Ferguson and Cape Cod to
//! C(a) + ratio x premium x (1 / F(T) - 1 / F(a)), F(j) the factor from age j
//! to the cut's last age. The actual is the row's cell at T. The standard error
//! is Mack's of the chain ladder's projection, for every method: the premium
//! methods move the centre, not the variability of what develops. The total's
//! standard error adds the covariance of the years that share factors (Mack's
//! total where every year reaches the same age). A figure is empty, and the
//! reason says why, where the cut triangle cannot give it.
//! \pre nYearsBack >= 1; \warning throws std::invalid_argument otherwise.
LookBack lookBack(const Rows& vecRows, int nDevelopments, const Premiums& premiums, const LookBackOptions& options);

//! The chain-ladder loss ratio of the triangle cut \p nYearsBack back: its
//! ultimates at the cut's last age over the premiums (chainLadderLossRatio);
//! the expected loss ratio that Bornhuetter-Ferguson takes from the industry
//! in a look back, known at the cut.
std::optional<double> cutLossRatio(const Rows& vecRows, int nDevelopments, const Premiums& premiums, int nYearsBack);

//! The look backs of a line's companies taken together: how many totals fell
//! inside one and two standard errors, and whether their percentiles are uniform.
struct LookBackSummary {
    int nCompanies = 0;                   //!< the look backs with a distance
    int nInsideOne = 0;                   //!< |distance| <= 1
    int nInsideTwo = 0;                   //!< |distance| <= 2
    std::vector<double> vecDistances;     //!< the distances, ascending
    std::optional<UniformityTest> uniformity;  //!< of the percentiles; empty for fewer than 5
};

//! The summary of the totals of \p vecLookBacks.
LookBackSummary summarise(const std::vector<LookBack>& vecLookBacks);

} // namespace development
