// The texts of `show`: one group, one triangle, a group's premiums or exposures.
#pragma once

#include "document_store/DocumentStore.h"
#include "document_store/GroupView.h"
#include "tgimport/TableLayout.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! A group or triangle asked for is not in the document; the text names it.
class NotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! A group of the document, read with its members as a view.
struct LoadedGroup {
    docstore::GroupView group;
    unsigned nID = 0;
};

//! The group \p strGroup names, as resolveGroup finds it. \warning throws NotFoundError.
LoadedGroup loadByName(docstore::DocumentStore& store, const std::string& strGroup);

//! The triangle \p strTriangle of \p loaded: of that exact name, else the one of
//! that name in another letter case. \warning throws NotFoundError, listing the
//! group's triangles.
const docstore::TriangleView& findTriangle(const LoadedGroup& loaded, const std::string& strTriangle);

//! A cell value as a table shows it: whole numbers without decimals, others
//! with two (four significant digits below 1).
std::string displayNumber(double d);
//! displayNumber of a figure that may be missing; "-" where it is.
std::string displayValue(const std::optional<double>& d);

//! The ids of the groups that \p strQuery (UTF-8) names: the group of that
//! exact name; else the one of that name in another letter case; else, for a
//! number, the group of that ID (as `groups` shows it) or every group of that
//! company number (a number that is both is refused, listing both); else the
//! groups of a company number with a line code and shape ("1767 WC 10x10",
//! "1767 WC"); else the one group whose name starts with it; else the one
//! group whose names (its own, its company's and its group of companies')
//! hold every word of it, all in any case.
//! \warning throws NotFoundError when none or several fit, naming the nearest.
std::vector<unsigned> findGroups(docstore::DocumentStore& store, const std::string& strQuery);

//! The one group \p strQuery names, as findGroups finds it.
//! \warning throws NotFoundError when none or several fit (a company's groups listed).
unsigned resolveGroup(docstore::DocumentStore& store, const std::string& strQuery);

//! The names of the triangles of group \p nID, one a line.
std::string triangleNames(docstore::DocumentStore& store, unsigned nID);

//! The members and variables of group \p nID, the tables fitted to \p fit.
std::string groupReport(docstore::DocumentStore& store, unsigned nID, TableFit& fit);

//! The triangle \p strTriangle of group \p nID as a table of accident years by
//! development years, fitted to \p fit. \warning throws NotFoundError.
std::string triangleReport(docstore::DocumentStore& store, unsigned nID, const std::string& strTriangle, TableFit& fit);

//! The premiums (\p bPremiums) or the exposures of group \p nID, a column
//! each, by accident year, fitted to \p fit.
std::string valuesReport(docstore::DocumentStore& store, unsigned nID, bool bPremiums, TableFit& fit);

} // namespace tgimport
