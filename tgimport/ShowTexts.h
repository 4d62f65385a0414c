// The texts of `show`: one group, one triangle, a group's premiums or exposures.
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

//! The group \p strGroup names, as resolveGroup finds it. \warning throws NotFoundError.
LoadedGroup loadByName(docstore::DocumentStore& store, const std::string& strGroup);

//! The triangle \p strTriangle of \p loaded: of that exact name, else the one of
//! that name in another letter case. \warning throws NotFoundError, listing the
//! group's triangles.
zkdata::DataTriangleSmPtr findTriangle(const LoadedGroup& loaded, const std::string& strTriangle);

//! A cell value as a table shows it: whole numbers without decimals, others
//! with two (four significant digits below 1).
std::string displayNumber(double d);

//! The id of the group that \p strQuery (UTF-8) names: the group of that
//! exact name; else the one of that name in another letter case; else the
//! group of that ID (as `groups` shows it); else the one group whose name
//! starts with it, in any case.
//! \warning throws NotFoundError when none or several fit, naming the nearest.
unsigned resolveGroup(docstore::DocumentStore& store, const std::string& strQuery);

//! The members and variables of group \p nID.
std::string groupReport(docstore::DocumentStore& store, unsigned nID);

//! The triangle \p strTriangle of group \p nID as a table of accident years by
//! development years. \warning throws NotFoundError.
std::string triangleReport(docstore::DocumentStore& store, unsigned nID, const std::string& strTriangle);

//! The premiums (\p bPremiums) or the exposures of group \p nID, a column
//! each, by accident year.
std::string valuesReport(docstore::DocumentStore& store, unsigned nID, bool bPremiums);

} // namespace tgimport
