// The report's pieces of a line's peers and of a triangle's tests: the screen
// table, a box plot of each age's factors with the chosen companies marked,
// the look back's histogram of distances, and Mack's two tests of a triangle.
#pragma once

#include "tgimport/Development.h"
#include "tgimport/LookBackTable.h"
#include "tgimport/ScreenTable.h"

#include <functional>
#include <set>
#include <string>

namespace tgimport::report {

//! The most companies the screen table of a line page lists (the most unusual
//! first); the marked ones are listed whatever their place.
constexpr std::size_t kScreenRows = 100;

//! The most companies drawn as a dot each in an age's box plot; beyond it only
//! those outside the whiskers (and the marked ones) are drawn.
constexpr std::size_t kStripDots = 200;

//! The screen of a line as HTML: its table and the box plot of each age's
//! factors. The companies of \p setMarked (company numbers) are marked in the
//! chart; \p fnLink gives the anchor of a company's section ("" for none).
std::string screenSection(const ScreenResult& result, const std::set<std::string>& setMarked,
                          const std::function<std::string(const std::string& strNumber)>& fnLink);

//! The chain ladder's look back of a line as HTML: the summary (inside one and
//! two standard errors, the Kolmogorov-Smirnov test) and the histogram of the
//! companies' distances beside the counts a normal distribution expects.
std::string lookBackSection(const LookBackResult& result);

//! Mack's two tests of \p figures as HTML tables with their conclusions.
std::string modelTestsHtml(const TriangleFigures& figures);

} // namespace tgimport::report
