// Reading a document: every field that sizes or indexes something is checked
// against what the layout allows (Schema.h) before it does. Private to the
// store, whose facade drains the writer before it calls these.
#pragma once

#include "document_store/Sqlite.h"
#include "standin_host/StandIn.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace docstore {

struct GroupSummary;
struct GroupView;
struct VariableMatch;

//! A value read from a document that the layout does not allow; the text
//! names the table, the row and the field.
class Damage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each of these throws Damage and SqliteError.

//! Ids of every group, in id order.
std::vector<unsigned> readGroupIDs(Database& db);
//! The ids of the groups with a triangle of which a row of the data filled a
//! cell, in id order (a triangle without a record of filled cells counts as filled).
std::vector<unsigned> readFilledGroupIDs(Database& db);
//! The id of the group named \p strName (UTF-8); 0 when there is none.
unsigned readGroupID(Database& db, const std::string& strName);
//! Group \p nID with its members, as a free group (in no manager); null when absent.
standin::GroupSmPtr readGroup(Database& db, unsigned nID);
//! Group \p nID with its members and variables into \p view, checked as
//! readGroup checks it; false when absent.
bool readGroupView(Database& db, unsigned nID, GroupView& view);
//! The groups in id order with their variables, without their members: with
//! \p pVariableNames only the variables it names, with \p pMatch only the
//! groups it matches, with \p pNameEnds only the groups whose name ends with
//! one of its texts (null: all).
std::vector<GroupSummary> readGroupSummaries(Database& db, const std::vector<std::string>* pVariableNames,
                                             const VariableMatch* pMatch, const std::vector<std::string>* pNameEnds);
std::vector<zkfoundation::TGVariable> readVariables(Database& db, unsigned nID);
std::vector<zkfoundation::TGVariable> readVarNodes(Database& db);
std::vector<standin::TriangleTypeInfo> readTriangleTypes(Database& db);
std::wstring readSource(Database& db);

} // namespace docstore
