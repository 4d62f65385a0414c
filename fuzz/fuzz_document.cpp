// The reading commands over a damaged document: a small whole document (two
// groups with a triangle, premiums, exposures, a modelling set and
// variables) has fields of its rows changed as the input says, then is read
// as `groups`, `show` and `export` read it (also through the reading
// commands' view of a group). Every way in must end in the
// document's rows or in a StoreError; nothing may crash, read out of bounds
// or allocate by a damaged size.
//
// The input is a list of changes of 10 bytes each:
//   byte 0: the field (an index into kFields), byte 1: the row (modulo the
//   table's rows), byte 2: the kind of the new value (modulo 7), bytes 3-9:
//   the value (an integer, a text, the length of a blob cut or grown, or an
//   element of a list and its new value).
#include "document_store/DocumentStore.h"
#include "document_store/GroupView.h"
#include "fuzz/FuzzSupport.h"
#include "host/DataModel.h"
#include "standin_host/StandIn.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Field {
    const char* szTable;
    const char* szColumn;
};

const Field kFields[] = {
    {"groups", "id"}, {"groups", "name"}, {"groups", "currency_id"}, {"groups", "first_year"},
    {"groups", "sampling_period"}, {"groups", "last_origin"}, {"groups", "last_development"},
    {"groups", "last_calendar"}, {"triangles", "id"}, {"triangles", "group_id"}, {"triangles", "member"},
    {"triangles", "name"}, {"triangles", "type_id"}, {"triangles", "multiplier"}, {"triangles", "first_year"},
    {"triangles", "sampling_period"}, {"triangles", "last_origin"}, {"triangles", "last_development"},
    {"triangles", "last_calendar"}, {"triangles", "cell_count"}, {"triangles", "cells"}, {"premiums", "id"},
    {"premiums", "group_id"}, {"premiums", "member"}, {"premiums", "vals"}, {"exposures", "id"},
    {"exposures", "member"}, {"exposures", "vals"}, {"groups", "modelling_sets"}, {"triangles", "filled"},
    {"groups", "modelling_sets"}, {"groups", "modelling_sets"}, {"groups", "modelling_sets"},
    {"triangle_types", "id"}, {"triangle_types", "name"}, {"variables", "group_id"}, {"variables", "list"},
    {"variables", "list"}, {"var_nodes", "position"}, {"document_info", "value"},
};

//! A group of 3 accident years by 3 developments with one member of each kind.
void addGroup(standin::Manager& manager, const std::wstring& strName) {
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
    zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(pDims, 1, 0);
    pGroup->GetDataObject()->SetName(strName);
    manager.AddTriangleGroup(pGroup);
    zkdata::DataTriangleSmPtr pTriangle = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
    pTriangle->GetDataObject()->SetName(L"PL(C)");
    pTriangle->GetDataObject()->AttachToGroup(pGroup);
    zkdata::DoubleTriangle data(*pDims);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= pDims->GetLastDevelopmentOf(i); ++j)
            data.SetCell(i, j, zksysbase::DoubleCell(100.0 * i + j + 0.5 * (j == 1), i != 1));
    pTriangle->SetData(data);
    pTriangle->SetTriangleType(1);
    zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
    pPremiums->GetDataObject()->SetName(L"EP");
    pPremiums->GetDataObject()->AttachToGroup(pGroup);
    pPremiums->SetValues({1.0, 2.0, 3.0}, 0);
    zkdata::ExposureObjectSmPtr pExposure = zkdata::TriangleGroupMemberFactory::CreateExposure(pDims);
    pExposure->GetDataObject()->SetName(L"Exp_EP");
    pExposure->GetDataObject()->AttachToGroup(pGroup);
    pExposure->SetValues({4.0, 5.0, 6.0}, 0);
    zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
    pSet->GetDataObject()->SetName(L"PL(C)_EP");
    pSet->GetDataObject()->AttachToGroup(pGroup);
    pSet->SetTriangle(pTriangle);
    pSet->SetExposure(pExposure);
    pSet->SetPremiums(pPremiums);
    pGroup->GetDataObject()->GetStore()->SaveChanges(0, 0);
    manager.SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(),
                      {zkfoundation::TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50"), zkfoundation::TGVariable(L"Type", L"N")},
                      0, 0);
}

//! The intact document's bytes, made once.
const std::string& intactDocument(const std::string& strFolder) {
    static const std::string s_strBytes = [&] {
        const std::string strPath = strFolder + "/intact.tgdb";
        {
            docstore::DocumentStore store(strPath, true);
            standin::ManagerSmPtr pManager = standin::MakeManager();
            store.attach(pManager);
            addGroup(*pManager, L"A");
            addGroup(*pManager, L"B");
            pManager->AddVarNode(zkfoundation::TGVariable(L"Territory", L"NY"));
            pManager->SetDocumentSource(L"20131231");
        }
        std::ifstream in(strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return s_strBytes;
}

//! Applies the change at \p p (10 bytes) to \p pDb; a change the table refuses is passed over.
void applyChange(sqlite3* pDb, const std::uint8_t* p) {
    const Field& field = kFields[p[0] % (sizeof kFields / sizeof kFields[0])];
    std::int64_t nValue = 0;
    std::memcpy(&nValue, p + 3, 7);
    nValue = (nValue << 8) >> 8; // 56 bits, with their sign
    const std::string strColumn = field.szColumn;
    std::string strValue;
    switch (p[2] % 7) {
    case 0: strValue = std::to_string(nValue); break;                  // any integer
    case 1: strValue = std::to_string(static_cast<std::int8_t>(p[3])); break; // a small one
    case 2: strValue = "NULL"; break;
    case 3: strValue = "x'" + std::to_string(p[3] % 100) + "'"; break;  // a short blob
    case 4: strValue = "substr(" + strColumn + ", 1, " + std::to_string(p[3]) + ")"; break;
    case 5: strValue = strColumn + " || zeroblob(" + std::to_string(p[3] % 64) + ")"; break;
    default: // an element of a list: an integer, null or a text
        strValue = "json_replace(" + strColumn + ", '$[" + std::to_string(p[3] % 24) + "][" + std::to_string(p[4] % 7) +
                   "]', " + (p[5] % 3 == 0 ? std::to_string(static_cast<std::int8_t>(p[6])) : p[5] % 3 == 1 ? "NULL" : "'x'") +
                   ")";
        break;
    }
    const std::string strSql = std::string("UPDATE ") + field.szTable + " SET " + strColumn + " = " + strValue +
                               " WHERE rowid = (SELECT rowid FROM " + field.szTable + " ORDER BY rowid LIMIT 1 OFFSET " +
                               std::to_string(p[1] % 4) + ")";
    sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, nullptr);
}

//! Everything the reading commands read.
void readAll(const std::string& strPath) {
    docstore::DocumentStore store(strPath, docstore::kReadOnly);
    const docstore::ReadSnapshot snapshot(store);
    store.groupSummaries();
    store.documentSource();
    store.loadTriangleTypes();
    docstore::GroupView view;
    for (const unsigned nID : store.groupIDs()) {
        store.loadGroup(nID);
        store.loadVariables(nID);
        store.loadGroupView(nID, view);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string& strFolder = fuzzsupport::scratchFolder("document");
    const std::string& strIntact = intactDocument(strFolder);
    const std::string strPath = strFolder + "/doc.tgdb";
    fuzzsupport::writeFile(strPath, strIntact.data(), strIntact.size());
    sqlite3* pDb = nullptr;
    if (sqlite3_open(strPath.c_str(), &pDb) != SQLITE_OK)
        fuzzsupport::fail("the intact document does not open");
    for (std::size_t nAt = 0; nAt + 10 <= nSize && nAt < 160; nAt += 10)
        applyChange(pDb, pData + nAt);
    sqlite3_close(pDb);
    try {
        readAll(strPath);
    } catch (const docstore::StoreError&) {
        // A damaged document refused: what it must be.
    }
    return 0;
}
