// `show GROUP TRIANGLE --ratios` and `--csv`: a triangle's development
// figures as text tables, and a triangle or its factors as CSV.
#pragma once

#include "document_store/DocumentStore.h"
#include "tgimport/Development.h"
#include "tgimport/ShowTexts.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace tgimport {

//! Development figures asked of a triangle that has none (an incremental one).
class RatiosError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! Refuses \p triangle of \p loaded, named \p strGiven by the user, when it is
//! not cumulative: \p strWhat ("development figures") needs a cumulative one.
//! \warning throws RatiosError, saying whether it is incremental or a balance.
void requireCumulative(const LoadedGroup& loaded, const docstore::TriangleView& triangle, const std::string& strGiven,
                       const std::string& strWhat);

//! The development figures of the triangle \p strTriangle of \p loaded.
//! \warning throws NotFoundError, and RatiosError when it is incremental.
TriangleFigures figuresOf(const LoadedGroup& loaded, const std::string& strTriangle);

//! A factor as tables show it: four decimals; "-" when undefined.
std::string displayFactor(const std::optional<double>& d);

//! The triangle \p strTriangle of \p strGroup, then its age-to-age factors,
//! their averages (beside the industry's of the same line and shape, when the
//! document has that group) and the chain-ladder table, fitted to \p fit.
//! \warning throws NotFoundError, RatiosError.
std::string ratiosReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle,
                         TableFit& fit);

//! The triangle as CSV (accident years by developments), or with \p bRatios its
//! age-to-age factors; LF line ends, undefined and absent cells empty.
//! \warning throws NotFoundError, RatiosError.
std::string triangleCsv(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle,
                        bool bRatios);

} // namespace tgimport
