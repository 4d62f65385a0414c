// Small helpers of the report's HTML text.
#pragma once

#include <optional>
#include <string>

namespace tgimport::report {

//! \p str (UTF-8) with the characters that HTML gives a meaning escaped (& < > " ').
std::string html(const std::string& str);

//! \p d with \p nDecimals decimals ("%.*f").
std::string fixed(double d, int nDecimals);

} // namespace tgimport::report
