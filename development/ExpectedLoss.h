// The methods that weigh the chain ladder against an expected loss from the
// earned premium: Bornhuetter-Ferguson, Cape Cod and Benktander.
//
// Sources: R. Bornhuetter, R. Ferguson (1972), "The actuary and IBNR", PCAS
// 59; J. Stanard (1985), "A simulation test of prediction errors of loss
// reserve estimation techniques", PCAS 72 (the Stanard-Buhlmann or Cape Cod
// ratio); S. Gluck (1997), "Balancing development and trend in loss reserve
// analyses", PCAS 84 (the decay factor); T. Mack (2000), "Credible claims
// reserves: the Benktander method", ASTIN Bulletin 30(2) (the iteration).
//
// Each takes the factors to ultimate of the latest development of each year
// (from factorsToUltimate, with any tail), so that it develops with the same
// factors as the chain ladder it is set beside.
#pragma once

#include "development/Reserving.h"

#include <optional>
#include <vector>

namespace development {

//! The Bornhuetter-Ferguson reserves of \p vecRows with the factors to
//! ultimate \p vecToUltimate, the premiums \p premiums and the expected loss
//! ratio \p dExpectedLossRatio:
//! ultimate = latest + (1 - 1 / factor to ultimate) x ratio x premium.
//!
//! A year's figures are empty where its premium is missing or negative, where
//! its premium is 0 but it has losses (no exposure to expect them from), or
//! where its factor to ultimate is 0 or less; a year whose factor is 1 has
//! nothing left to report and its latest figure as its ultimate, whatever its
//! premium. A factor below 1 (negative development) gives a negative reserve,
//! as the formula says.
Reserves bornhuetterFerguson(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                             double dExpectedLossRatio);

//! The Cape Cod (Stanard-Buhlmann) expected loss ratio of each accident year:
//! sum of latest figures / sum of (premium / factor to ultimate) over the years
//! with a premium above 0 and a factor to ultimate above 0, the years j weighed
//! by \p dDecay ^ |i - j| for year i (Gluck's decay; 1 gives every year the
//! one ratio of Stanard). Empty where the weighed used-up premium is 0 or less.
//! \pre 0 <= dDecay <= 1; \warning throws std::invalid_argument otherwise.
std::vector<std::optional<double>> capeCodRatios(const Rows& vecRows, const std::vector<double>& vecToUltimate,
                                                 const Premiums& premiums, double dDecay = 1.0);

//! The Cape Cod reserves: Bornhuetter-Ferguson with each year's capeCodRatios.
//! The total's expected loss ratio is Stanard's single ratio when \p dDecay is 1.
Reserves capeCod(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                 double dDecay = 1.0);

//! The Benktander reserves of \p nSteps Bornhuetter-Ferguson steps: the first
//! takes ratio x premium as its prior ultimate, each further step the ultimate
//! of the one before: U(k) = latest + (1 - 1 / factor to ultimate) U(k - 1).
//! One step is Bornhuetter-Ferguson, two (the default) Benktander's method;
//! more tend to the chain ladder. Empty figures as bornhuetterFerguson.
//! \pre nSteps >= 1; \warning throws std::invalid_argument otherwise.
Reserves benktander(const Rows& vecRows, const std::vector<double>& vecToUltimate, const Premiums& premiums,
                    double dExpectedLossRatio, int nSteps = 2);

} // namespace development
