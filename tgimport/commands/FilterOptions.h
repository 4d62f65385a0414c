// The options that select groups of the document (groups, export).
#pragma once

#include "tgimport/CommandTable.h"
#include "tgimport/GroupList.h"

#include <vector>

namespace tgimport {

//! --company, --name, --line, --shape, --where and --nonempty, in the order the help lists them.
std::vector<Option> filterOptions();

//! The filter that the options of filterOptions() in \p args make.
GroupFilter groupFilter(const Arguments& args);

} // namespace tgimport
