// The documents of the tests read back: through the SQLite API (every row
// of a table, a whole snapshot) and through the document store (each group's
// members and variables).
#pragma once

#include "document_store/DocumentStore.h"
#include "host/ZkStringUtil.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = boost::filesystem;

//! A document opened through the SQLite API (read and write, so that a hot
//! journal left by a killed writer is rolled back, as the next program that
//! opens the document would).
class Sql {
public:
    explicit Sql(const fs::path& path) {
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READWRITE, nullptr)) << path;
    }
    ~Sql() { sqlite3_close(m_pDb); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    //! Every row of \p strSql, its columns as text (blobs in hex) joined by '|'.
    std::vector<std::string> rows(const std::string& strSql) const {
        std::vector<std::string> vecRows;
        sqlite3_stmt* pStmt = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, nullptr))
            << strSql << ": " << sqlite3_errmsg(m_pDb);
        while (pStmt && sqlite3_step(pStmt) == SQLITE_ROW) {
            std::string strRow;
            for (int k = 0; k < sqlite3_column_count(pStmt); ++k) {
                if (k)
                    strRow += '|';
                if (sqlite3_column_type(pStmt, k) == SQLITE_BLOB) {
                    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(pStmt, k));
                    static const char kHex[] = "0123456789abcdef";
                    for (int n = 0; n < sqlite3_column_bytes(pStmt, k); ++n) {
                        strRow += kHex[p[n] >> 4];
                        strRow += kHex[p[n] & 15];
                    }
                } else {
                    const unsigned char* sz = sqlite3_column_text(pStmt, k);
                    strRow += sz ? std::string(reinterpret_cast<const char*>(sz),
                                               static_cast<std::size_t>(sqlite3_column_bytes(pStmt, k)))
                                 : "<null>";
                }
            }
            vecRows.push_back(strRow);
        }
        sqlite3_finalize(pStmt);
        return vecRows;
    }
    std::string value(const std::string& strSql) const {
        const std::vector<std::string> vec = rows(strSql);
        return vec.empty() ? "<no row>" : vec[0];
    }

private:
    sqlite3* m_pDb = nullptr;
};

//! The whole content of a document: every row of every table, table by table.
inline std::vector<std::string> Snapshot(const fs::path& path) {
    Sql sql(path);
    std::vector<std::string> vecAll;
    for (const std::string& strTable :
         sql.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        vecAll.push_back("table " + strTable);
        std::vector<std::string> vecRows = sql.rows("SELECT * FROM \"" + strTable + "\"");
        std::sort(vecRows.begin(), vecRows.end());
        vecAll.insert(vecAll.end(), vecRows.begin(), vecRows.end());
    }
    return vecAll;
}

//! The groups of a document as "name: member, member, ..." (members of every
//! kind, by name, sorted), read back through the document store.
inline std::map<std::string, std::string> GroupMembers(const fs::path& path) {
    std::map<std::string, std::string> mapGroups;
    docstore::DocumentStore store(path.string(), false);
    for (const unsigned nID : store.groupIDs()) {
        const standin::GroupSmPtr pGroup = store.loadGroup(nID);
        if (!pGroup) {
            ADD_FAILURE() << "group " << nID << " cannot be loaded";
            continue;
        }
        std::vector<std::string> vecNames;
        auto add = [&](const char* szKind, const std::wstring& strName) {
            vecNames.push_back(std::string(szKind) + ":" + zksysbase::ZkStringUtil::ConvertWStringToString(strName));
        };
        for (const auto& p : pGroup->Triangles())
            add("T", p->GetDataObject()->GetName());
        for (const auto& p : pGroup->PremiumsList())
            add("P", p->GetDataObject()->GetName());
        for (const auto& p : pGroup->Exposures())
            add("E", p->GetDataObject()->GetName());
        for (const auto& p : pGroup->ModellingSets())
            add("M", p->GetDataObject()->GetName());
        std::sort(vecNames.begin(), vecNames.end());
        std::string strMembers;
        for (const std::string& str : vecNames)
            strMembers += (strMembers.empty() ? "" : ", ") + str;
        mapGroups[zksysbase::ZkStringUtil::ConvertWStringToString(pGroup->GetName())] = strMembers;
    }
    return mapGroups;
}

//! The variables of every group of a document as "name=text;..." by group name.
inline std::map<std::string, std::string> GroupVariables(const fs::path& path) {
    std::map<std::string, std::string> mapVars;
    docstore::DocumentStore store(path.string(), false);
    for (const docstore::GroupSummary& group : store.groupSummaries()) {
        std::string strVars;
        for (const zkfoundation::TGVariable& var : group.vecVariables)
            strVars += zksysbase::ZkStringUtil::ConvertWStringToString(var.GetName()) + "=" +
                       zksysbase::ZkStringUtil::ConvertWStringToString(var.GetText()) + ";";
        mapVars[group.strName] = strVars;
    }
    return mapVars;
}

} // namespace testsupport
