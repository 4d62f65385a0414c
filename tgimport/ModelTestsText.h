// `show GROUP TRIANGLE --tests`: Mack's two tests of the chain ladder's
// assumptions on one triangle, as text.
#pragma once

#include "document_store/DocumentStore.h"
#include "tgimport/Development.h"

#include <string>

namespace tgimport {

//! The tests of \p figures: the calendar-year effect by diagonal with Z, E[Z],
//! Var[Z] and the 95% interval; the correlation of adjacent factors by pair of
//! ages with T, Var[T] and the 50% interval; or why a test cannot be made.
std::string modelTestsText(const TriangleFigures& figures);

//! The tests of the triangle \p strTriangle of \p strGroup (found as show finds it).
//! \warning throws NotFoundError, RatiosError (an incremental triangle).
std::string modelTestsReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle);

} // namespace tgimport
