// Mack's two tests of the chain ladder's assumptions on one triangle (Mack,
// "Measuring the variability of chain ladder reserve estimates", CAS Forum
// Spring 1994, appendices G and H): that the development factors of adjacent
// ages are uncorrelated, and that no calendar year (diagonal) moves the
// factors of its accident years together.
//
// Both tests take the age-to-age factors of a triangle, as
// DevelopmentFigures::vecFactors holds them: [i][j] the factor of accident
// year i from age j + 1 to j + 2, empty where it is undefined. A factor that
// is empty or not finite (a missing cell) takes part in neither test.
#pragma once

#include "development/DevelopmentFigures.h"

#include <optional>
#include <vector>

namespace development {

//! The age-to-age factors of a triangle, accident year by age.
using Factors = std::vector<std::vector<std::optional<double>>>;

//! One diagonal of the calendar-year test: the factors that end on the same
//! calendar year (accident year + age), split at their age's median.
struct CalendarYearDiagonal {
    int nDiagonal = 0;       //!< accident-year index + factor index (0-based) of its factors
    int nSmall = 0;          //!< S_j: factors below their age's median
    int nLarge = 0;          //!< L_j: factors above it
    int nZ = 0;              //!< Z_j = min(S_j, L_j)
    double dExpected = 0.0;  //!< E[Z_j] for n = S_j + L_j
    double dVariance = 0.0;  //!< Var[Z_j]
};

//! The calendar-year effect test over all diagonals.
struct CalendarYearTest {
    std::vector<CalendarYearDiagonal> vecDiagonals;  //!< every diagonal that holds a factor, oldest first
    int nZ = 0;                //!< Z = sum of Z_j
    double dExpected = 0.0;    //!< E[Z]
    double dVariance = 0.0;    //!< Var[Z]
    double dLevel = 0.95;      //!< the probability of the interval
    double dLower = 0.0;       //!< E[Z] - q sqrt(Var[Z]), q the normal quantile of (1 + level) / 2
    double dUpper = 0.0;       //!< E[Z] + q sqrt(Var[Z])
    bool bInside = true;       //!< Z within [dLower, dUpper]: no calendar-year effect shown
};

//! Mack's calendar-year effect test (Mack 1994, appendix H).
//!
//! At each age the defined factors are split at their median into small (S)
//! and large (L) ones; a factor equal to the median is neither. On each
//! diagonal j, Z_j = min(S_j, L_j); with n = S_j + L_j and m = floor((n-1)/2),
//! E[Z_j] = n/2 - C(n-1, m) n / 2^n and
//! Var[Z_j] = n(n-1)/4 - C(n-1, m) n(n-1) / 2^n + E[Z_j] - E[Z_j]^2;
//! Z, E[Z] and Var[Z] are the sums over the diagonals (a diagonal of one
//! factor adds 0 to each).
//! \return empty when no diagonal holds two factors split at a median
//! (Var[Z] = 0): the triangle is too small or too sparse for the test.
std::optional<CalendarYearTest> calendarYearTest(const Factors& vecFactors, double dLevel = 0.95);

//! The rank correlation of the factors of two adjacent ages.
struct AdjacentCorrelation {
    int nDevelopment = 0;    //!< k: the factors from k to k + 1 against those from k + 1 to k + 2 (k from 1)
    int nPairs = 0;          //!< accident years with both factors
    double dSpearman = 0.0;  //!< T_k, Spearman's rank correlation of the pairs
    double dWeight = 0.0;    //!< nPairs - 1 = 1 / Var[T_k]
};

//! The test of correlation between adjacent development factors.
struct CorrelationTest {
    std::vector<AdjacentCorrelation> vecAges;  //!< every pair of ages that has a T_k
    double dT = 0.0;          //!< T = sum w_k T_k / sum w_k
    double dVariance = 0.0;   //!< Var[T] = 1 / sum w_k
    double dLevel = 0.5;      //!< the probability of the interval
    double dLower = 0.0;      //!< -q sqrt(Var[T]), q the normal quantile of (1 + level) / 2
    double dUpper = 0.0;      //!< +q sqrt(Var[T])
    bool bInside = true;      //!< T within [dLower, dUpper]: no correlation shown
};

//! Mack's test of correlation between adjacent development factors (Mack
//! 1994, appendix G).
//!
//! For each pair of adjacent ages, the accident years that have both factors
//! are ranked within each age (ties take their mean rank) and T_k is the
//! Pearson correlation of the ranks, which is Mack's 1 - 6 sum d^2 / (n^3 - n)
//! when no two factors tie. T weights each T_k by n_k - 1, the inverse of its
//! variance under the hypothesis; for a full triangle of I accident years
//! this is Mack's weighting by I - k - 1 and Var[T] = 1 / ((I-2)(I-3)/2).
//! A pair of ages with fewer than two such years, or whose factors of one
//! age all tie, has no T_k.
//! \return empty when no pair of ages has a T_k.
std::optional<CorrelationTest> correlationTest(const Factors& vecFactors, double dLevel = 0.5);

} // namespace development
