// Writing a document's groups as CSV files, one JSON document or an xlsx workbook.
#pragma once

#include "document_store/DocumentStore.h"
#include "tgimport/GroupList.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tgimport {

//! An export file cannot be written; the text names it.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The names of the document's triangle types (UTF-8), by id.
std::map<int, std::string> triangleTypeNames(docstore::DocumentStore& store);
//! The name of type \p nType in \p mapNames; its number when it has none.
std::string typeName(const std::map<int, std::string>& mapNames, int nType);

//! What an export wrote.
struct ExportCounts {
    std::size_t nGroups = 0;
    std::size_t nTriangles = 0;
    std::size_t nCells = 0;
};

//! The files of a CSV export.
extern const char* const kCsvFiles[5];
//! The file of a JSON export.
extern const char* const kJsonFile;
//! The workbook of an xlsx export.
extern const char* const kXlsxFile;
//! Version of the JSON layout (its "format_version").
constexpr int kJsonFormatVersion = 1;
//! The most groups an xlsx export writes without --force (a sheet each).
constexpr std::size_t kXlsxMaxGroups = 500;

//! Writes triangles.csv, variables.csv, premiums.csv, exposures.csv and
//! modelling_sets.csv of the groups \p vecGroups into the folder \p strDir.
//! \warning throws ExportError, docstore::StoreError.
ExportCounts exportCsv(docstore::DocumentStore& store, const std::string& strDir,
                       const std::vector<GroupRecord>& vecGroups);

//! Writes document.json of the groups \p vecGroups into the folder \p strDir.
//! \warning throws ExportError, docstore::StoreError.
ExportCounts exportJson(docstore::DocumentStore& store, const std::string& strDir,
                        const std::vector<GroupRecord>& vecGroups);

//! Writes triangles.xlsx of the groups \p vecGroups into the folder \p strDir:
//! first a sheet "Index" (a row per group: its name as a link to its sheet,
//! company, line, shape and key figures, numbers as numbers), then a sheet
//! "Variables" (group, position, name, value, band, number), then a sheet per
//! group, named by company number, line and shape ("1767 WC 10x10", see
//! sheetNames), with the group's full name in its first cell, its premiums and
//! each triangle as a block: its name, type, form and multiplier above a
//! table of accident years by developments (a cell whose flag is clear in
//! italics, a cell no row filled blank); beside each cumulative loss triangle
//! its earned premiums, chain ladder, age-to-age factors with their averages
//! and the reserves by method, as the CSV export's development files have them.
//! \warning throws ExportError, docstore::StoreError.
ExportCounts exportXlsx(docstore::DocumentStore& store, const std::string& strDir,
                        const std::vector<GroupRecord>& vecGroups);

//! Refuses a workbook of more than kXlsxMaxGroups groups unless \p bForce;
//! raises the process's soft limit of open files to what the workbook's
//! sheets need, and refuses when its hard limit is lower.
//! \warning throws ExportError.
void checkWorkbookSize(std::size_t nGroups, bool bForce);

} // namespace tgimport
