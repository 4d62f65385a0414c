// Small helpers of the report's HTML text.
#pragma once

#include "tgimport/TextFormat.h"

#include <optional>
#include <string>

namespace tgimport::report {

//! \p str (UTF-8) with the characters that HTML gives a meaning escaped (& < > " ').
std::string html(const std::string& str);

using tgimport::fixed;

} // namespace tgimport::report
