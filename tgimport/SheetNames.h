// The names of a workbook's sheets: short, unique and valid in every
// spreadsheet program that reads xlsx.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tgimport {

//! The longest sheet name a workbook holds, in UTF-16 units (as spreadsheet programs count).
constexpr std::size_t kMaxSheetName = 31;

//! What a group's sheet is named after.
struct SheetSubject {
    std::string strCompanyNumber; //!< "1767"
    std::string strLineCode;      //!< "WC"
    std::string strShape;         //!< "10x10"
    std::string strName;          //!< the group's name, used when one of the three is missing
};

//! A sheet name for each of \p vecSubjects, in order: "1767 WC 10x10"
//! (company number, line code, shape), else the group's name. Each is a valid
//! name: the characters [ ] : * ? / \ become '_', no apostrophe at either end,
//! no control character, at most kMaxSheetName long (a longer name is cut).
//! The names differ from each other and from \p vecTaken ("Index",
//! "Variables") without regard to letter case, as spreadsheet programs compare
//! them: a name taken already gets " (2)", " (3)", ..., its start cut to make room.
//! "History", which spreadsheet programs keep for themselves, is taken too.
std::vector<std::string> sheetNames(const std::vector<SheetSubject>& vecSubjects, const std::vector<std::string>& vecTaken);

} // namespace tgimport
