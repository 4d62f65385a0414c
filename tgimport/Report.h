// The texts of `groups` and `show`: a document's groups, one group, one triangle.
#pragma once

#include "document_store/DocumentStore.h"

#include <stdexcept>
#include <string>

namespace tgimport {

//! A group or triangle asked for is not in the document; the text names it.
class NotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! A group of the document, loaded with its members.
struct LoadedGroup {
    standin::GroupSmPtr pGroup;
    unsigned nID = 0;
};

//! The group named \p strGroup (UTF-8). \warning throws NotFoundError.
LoadedGroup loadByName(docstore::DocumentStore& store, const std::string& strGroup);

//! The triangle \p strTriangle of \p loaded, the group the user named \p strGroup.
//! \warning throws NotFoundError.
zkdata::DataTriangleSmPtr findTriangle(const LoadedGroup& loaded, const std::string& strGroup,
                                       const std::string& strTriangle);

//! The number part of a variable text: what follows its last backslash
//! ("60<LR<=65\62.50" gives "62.50"); the whole text when it has none.
std::string variableFigure(const std::string& strText);

//! A cell value as a table shows it: whole numbers without decimals, others
//! with two (four significant digits below 1).
std::string displayNumber(double d);

//! Every group with its line, dimensions and key variables, and the document's source.
std::string groupsReport(docstore::DocumentStore& store);

//! The members and variables of the group named \p strGroup (UTF-8).
//! \warning throws NotFoundError.
std::string groupReport(docstore::DocumentStore& store, const std::string& strGroup);

//! The triangle \p strTriangle of the group \p strGroup as a table of accident
//! years by development years. \warning throws NotFoundError.
std::string triangleReport(docstore::DocumentStore& store, const std::string& strGroup,
                           const std::string& strTriangle);

} // namespace tgimport
