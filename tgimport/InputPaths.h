// The file list of an import: files given one by one and folders expanded.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! A path on the command line that cannot be used; the text names it.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The files to hand to the importer, in order: each file as given, each
//! folder replaced by the files in it whose extension \p isValidExtension
//! accepts (the extension without its dot), sorted by name.
//! \warning throws InputError for a path that does not exist and for a
//! folder that holds no such file.
std::vector<std::string> expandInputPaths(const std::vector<std::string>& vecPaths,
                                          const std::function<bool(const std::string&)>& isValidExtension);

} // namespace tgimport
