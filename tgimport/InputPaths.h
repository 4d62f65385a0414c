// The file list of an import: files given one by one and folders expanded.
#pragma once

#include <functional>
#include <locale>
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
//! accepts (the extension without its dot), sorted by name. A file that
//! comes again (by any of its names) is left out: it is read once.
//! \warning throws InputError for a path that does not exist and for a
//! folder that holds no such file.
std::vector<std::string> expandInputPaths(const std::vector<std::string>& vecPaths,
                                          const std::function<bool(const std::string&)>& isValidExtension);

//! The company directory the importer reads for a file list whose first
//! file is \p strFirstFile: "General Info.csv" in that file's folder (in the
//! working folder for a bare file name), spelt as the importer spells it.
std::string companyDirectoryOf(const std::string& strFirstFile);

//! The data files of \p vecFiles, in order: all but the company directory and
//! the line lookup ("General Info.csv", "line lookup.csv", names compared
//! without case under \p loc), which the importer passes over.
std::vector<std::string> dataFilesOf(const std::vector<std::string>& vecFiles, const std::locale& loc);

//! "Invalid file name PATH: " and the rule, for the first of \p vecDataFiles
//! whose name does not follow the importer's rule of data-file names; empty
//! when every one does.
std::string invalidFileNameMessage(const std::vector<std::string>& vecDataFiles);

//! The first data file of \p vecFiles that the importer could not open (its
//! size unknown, or no opening for reading), in list order; empty when every
//! one opens (see dataFilesOf).
std::string firstUnopenableDataFile(const std::vector<std::string>& vecFiles, const std::locale& loc);

} // namespace tgimport
