// Why a file set gave no triangle group, as far as its data files show.
#pragma once

#include <string>
#include <vector>

namespace tgimport {

//! The likely reason why \p strPath holds no row of the form
//! company,line,year,...: "UTF-16 text", "lines ended by CR alone", "fields
//! separated by ';'" (or a tab, or '|'), an empty file, NUL bytes; empty
//! when none is seen. Looks at the file's first 64 KiB.
std::string likelyCauseOfNoRows(const std::string& strPath);

//! True when one of the first lines of \p strPath after the header has six
//! comma-separated fields, the first four numbers or empty.
bool hasDataRows(const std::string& strPath);

//! The messages for a file set whose data files \p vecDataFiles gave no
//! group: one a file, naming it and what was read.
std::vector<std::string> noGroupMessages(const std::vector<std::string>& vecDataFiles);

} // namespace tgimport
