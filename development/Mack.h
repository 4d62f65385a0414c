// Mack's distribution-free chain-ladder model: the variance parameters of
// each development and the standard errors of the chain-ladder ultimates.
//
// Sources: T. Mack (1993), "Distribution-free calculation of the standard
// error of chain ladder reserve estimates", ASTIN Bulletin 23(2): the
// estimators of f_j and sigma^2_j, the mean squared error of an accident
// year's ultimate and of the total with its covariance terms; T. Mack (1994),
// "Measuring the variability of chain ladder reserve estimates", CAS Forum:
// the extrapolation of the last sigma^2; T. Mack (1999), "The standard error
// of chain ladder reserve estimates: recursive calculation and inclusion of a
// tail factor", ASTIN Bulletin 29(2): the recursion used here (the same
// figures as the 1993 formula, and defined where a factor is 0) and the tail.
#pragma once

#include "development/Reserving.h"
#include "development/Tail.h"

#include <optional>
#include <vector>

namespace development {

//! How the variance parameter of a development with a single factor (the
//! triangle's last) is estimated.
enum class SigmaExtrapolation {
    //! Mack (1994): sigma^2_{n-1} = min(sigma^4_{n-2} / sigma^2_{n-3}, sigma^2_{n-3}, sigma^2_{n-2}),
    //! 0 where sigma^2_{n-3} is 0.
    Mack,
    //! A least squares line through ln sigma^2_j on j over the developments
    //! with sigma^2_j > 0, evaluated at the development to be estimated.
    LogLinear,
};

//! What a Mack fit uses.
struct MackOptions {
    //! The factors and the accident years sigma^2_j is taken over: every year,
    //! or the 3 (5) latest with both cells, as the averages of computeDevelopment.
    Averages eAverages = Averages::VolumeWeighted;
    SigmaExtrapolation eExtrapolation = SigmaExtrapolation::Mack;
    //! The tail factor beyond the last development (1: none).
    double dTail = 1.0;
    //! Whether the tail's own uncertainty goes into the standard errors (Mack
    //! 1999): sigma and the standard error of the tail factor by log-linear
    //! extrapolation of ln sigma_j and ln se(f_j) on j to the age after the
    //! last. Without it a tail scales the errors but adds none of its own.
    bool bTailInErrors = false;
};

//! The parameters of one development step j -> j + 1 (the tail is development n).
struct MackDevelopment {
    int nDevelopment = 0;              //!< j, from 1
    int nFactors = 0;                  //!< the accident years the estimates are taken over
    double dFactor = 1.0;              //!< f_j; 1 where no year has a factor
    std::optional<double> dSigma2;     //!< sigma^2_j
    std::optional<double> dFactorSe;   //!< the standard error of f_j: sqrt(sigma^2_j / sum C(i, j))
    bool bExtrapolated = false;        //!< sigma^2_j (and for the tail se(f_j)) extrapolated, not estimated
};

//! A Mack fit: its developments (with the tail as the last step when it is
//! not 1) and the chain-ladder reserves with their standard errors.
struct MackFit {
    std::vector<MackDevelopment> vecDevelopments;
    Reserves reserves;
};

//! Mack's model fitted to \p vecRows, a triangle of \p nDevelopments developments.
//!
//! f_j is the volume-weighted average over the chosen years whose C(i, j) is
//! filled and not 0 and whose C(i, j + 1) is filled; sigma^2_j = 1 / (n_j - 1)
//! sum C(i, j) (F(i, j) - f_j)^2 over the same n_j years. Developments past the
//! last one with a factor count as 1 with no variance (no year reached them;
//! the chain ladder counts them so). The last development with a factor is
//! extrapolated when it has a single one; any other development with fewer
//! than two factors cannot be estimated. Where a figure the standard error of
//! a year needs is undefined, or the year's latest figure is 0 or less while
//! the triangle has ages ahead of it, that year's errors are empty, and so are
//! the total's (a year at the last age with 0 has 0 to develop by a tail).
//! The coefficient of variation is the standard error over the reserve.
//! \pre as computeDevelopment; \warning throws std::invalid_argument otherwise.
MackFit fitMack(const Rows& vecRows, int nDevelopments, const MackOptions& options = {});

} // namespace development
