// Writing a whole document as CSV files or as one JSON document.
#pragma once

#include "document_store/DocumentStore.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tgimport {

//! An export file cannot be written; the text names it.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The shortest text that reads back as exactly \p d ("nan", "inf", "-inf" for those).
std::string formatNumber(double d);

//! \p str as one CSV field (RFC 4180): quoted when it holds a comma, a quote,
//! CR or LF, or begins or ends with a blank, with quotes doubled.
std::string csvField(std::string_view str);

//! \p str as a JSON string literal, quotes included.
std::string jsonString(std::string_view str);

//! What an export wrote.
struct ExportCounts {
    std::size_t nGroups = 0;
    std::size_t nTriangles = 0;
    std::size_t nCells = 0;
};

//! The files of a CSV export.
extern const char* const kCsvFiles[5];
//! Version of the JSON layout (its "format_version").
constexpr int kJsonFormatVersion = 1;

//! Writes triangles.csv, variables.csv, premiums.csv, exposures.csv and
//! modelling_sets.csv into \p strDir (made when missing).
//! \warning throws ExportError, docstore::StoreError.
ExportCounts exportCsv(docstore::DocumentStore& store, const std::string& strDir);

//! Writes document.json into \p strDir (made when missing).
//! \warning throws ExportError, docstore::StoreError.
ExportCounts exportJson(docstore::DocumentStore& store, const std::string& strDir);

} // namespace tgimport
