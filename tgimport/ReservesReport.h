// `show GROUP TRIANGLE --method ...`: a triangle's reserves by one method or
// several side by side, per accident year and in total.
#pragma once

#include "document_store/DocumentStore.h"
#include "tgimport/Reserves.h"
#include "tgimport/TableLayout.h"

#include <string>

namespace tgimport {

//! The reserves of the triangle \p strTriangle of \p strGroup by the methods of
//! \p options: what they used (factors, tail, expected loss ratio), then one
//! table for a single method, or the ultimates and the reserves of every
//! method side by side; with Mack its standard errors and coefficients of
//! variation; notes on the figures that could not be made. The tables fitted to \p fit.
//! \warning throws NotFoundError, RatiosError.
std::string reservesReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle,
                           const ReserveOptions& options, TableFit& fit);

//! A ratio as a percentage with \p nDecimals decimals ("64.21%"); "-" when undefined.
std::string displayPercent(const std::optional<double>& d, int nDecimals);

} // namespace tgimport
