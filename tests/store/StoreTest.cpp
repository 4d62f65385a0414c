// The SQLite document: round trip of groups, members, variables, types and
// nodes; one transaction per batch; the failures a user can meet.
#include "document_store/CellCodec.h"
#include "document_store/DocumentStore.h"
#include "document_store/GroupView.h"
#include "document_store/ListCodec.h"

#include "host/DataModel.h"
#include "host/ZkStringUtil.h"
#include "standin_host/StandIn.h"
#include "tests/support/OlderLayouts.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

namespace fs = boost::filesystem;
using docstore::DocumentStore;
using docstore::StoreError;
using zkfoundation::TGVariable;
using zksysbase::DoubleCell;

//! A fresh folder per test, removed afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / fs::unique_path("store-test-%%%%-%%%%");
        fs::create_directories(m_dir);
        m_strPath = (m_dir / "doc.tgdb").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    //! Runs \p strSql on its own connection and answers the first column of the first row.
    std::string query(const std::string& strSql) const {
        sqlite3* pDb = nullptr;
        EXPECT_EQ(sqlite3_open_v2(m_strPath.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* pStmt = nullptr;
        std::string strResult = "<no row>";
        if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK && sqlite3_step(pStmt) == SQLITE_ROW)
            strResult = sqlite3_column_text(pStmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0)) : "<null>";
        sqlite3_finalize(pStmt);
        sqlite3_close(pDb);
        return strResult;
    }

    fs::path m_dir;
    std::string m_strPath;
};

//! A group of 3 accident years from 2011 by 3 development years, named \p strName,
//! added to \p manager, with one triangle "PL(C)" whose cell (i, j) is 100 i + j
//! and whose cell (1, 1) has its flag clear.
zkdata::ZkTriangleGroupSmPtr addGroup(standin::Manager& manager, const std::wstring& strName) {
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
    zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(pDims, 1, 0);
    pGroup->GetDataObject()->SetName(strName);
    EXPECT_TRUE(manager.AddTriangleGroup(pGroup));
    zkdata::DataTriangleSmPtr pTriangle = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
    pTriangle->GetDataObject()->SetName(L"PL(C)");
    pTriangle->GetDataObject()->AttachToGroup(pGroup);
    zkdata::DoubleTriangle data(*pDims);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= pDims->GetLastDevelopmentOf(i); ++j)
            data.SetCell(i, j, DoubleCell(100.0 * i + j, !(i == 1 && j == 1)));
    pTriangle->SetData(data);
    pTriangle->SetTriangleType(1);
    pTriangle->SetMultiplier(1000.0);
    return pGroup;
}

bool save(const zkdata::ZkTriangleGroupSmPtr& pGroup) {
    zkdata::DataStoreProt* pStore = pGroup->GetDataObject()->GetStore();
    return pStore && pStore->SaveChanges(0, 0);
}

unsigned idOf(const zkdata::ZkTriangleGroupSmPtr& pGroup) { return pGroup->GetDataObject()->GetIdentity()->GetID().nGroupID; }

//! Runs \p strSql on the document \p strPath. \return SQLite's message, empty when it ran.
std::string execute(const std::string& strPath, const std::string& strSql) {
    sqlite3* pDb = nullptr;
    std::string strError;
    if (sqlite3_open(strPath.c_str(), &pDb) != SQLITE_OK || sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        strError = sqlite3_errmsg(pDb);
    sqlite3_close(pDb);
    return strError;
}

TEST_F(StoreTest, ReopenedDocumentHoldsWhatWasSaved) {
    // Step 1: a document with one full group, a custom type, variables, a node and a source.
    int nCustomType = -1;
    unsigned nGroupID = 0;
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        nCustomType = pManager->CreateCustomTriangleType(L"Number of claims reported", false, 0);
        ASSERT_GE(nCustomType, 0);
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"Acme Ins Co_12345_HOFO_10x10");
        nGroupID = idOf(pGroup);
        const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
        zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
        pPremiums->GetDataObject()->SetName(L"EP");
        pPremiums->GetDataObject()->AttachToGroup(pGroup);
        pPremiums->SetMultiplier(1000.0);
        pPremiums->SetValues({5432.0, 0.1, -2.5}, 0);
        zkdata::ExposureObjectSmPtr pExposure = zkdata::TriangleGroupMemberFactory::CreateExposure(pDims);
        pExposure->GetDataObject()->SetName(L"Exp_EP");
        pExposure->GetDataObject()->AttachToGroup(pGroup);
        pExposure->SetValues({1.0, 2.0, 3.0}, 0);
        zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
        pSet->GetDataObject()->SetName(L"PL(C)_EP");
        pSet->GetDataObject()->AttachToGroup(pGroup);
        pSet->SetTriangle(pGroup->GetTriangle(L"PL(C)"));
        ASSERT_TRUE(pSet->SetLinkedTriangle(pGroup->GetTriangle(L"PL(C)")));
        pSet->SetExposure(pExposure);
        pSet->SetPremiums(pPremiums);
        ASSERT_TRUE(save(pGroup));
        ASSERT_TRUE(pManager->SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(),
                                        {TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50"), TGVariable(L"Type", L"N")}, 0, 0));
        ASSERT_TRUE(pManager->AddVarNode(TGVariable(L"Territory", L"")));
        ASSERT_TRUE(pManager->SetDocumentSource(L"20131231"));
        EXPECT_EQ(store.observerError(), "");
    }

    // Step 2: a fresh manager loaded from the file.
    DocumentStore store(m_strPath, false);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    EXPECT_EQ(pManager->GetDocumentState(), 1);
    EXPECT_EQ(pManager->DocumentSource(), L"20131231");
    EXPECT_EQ(pManager->GetTriangleTypeID(L"Number of claims reported"), nCustomType);
    EXPECT_TRUE(pManager->IsCountTriangleType(nCustomType));
    ASSERT_EQ(pManager->VarNodes().size(), 1u);
    EXPECT_EQ(pManager->VarNodes()[0].GetName(), L"Territory");

    ASSERT_EQ(pManager->Groups().size(), 1u);
    const standin::GroupSmPtr pGroup = pManager->FindGroup(nGroupID);
    ASSERT_TRUE(!!pGroup);
    EXPECT_EQ(pGroup->GetName(), L"Acme Ins Co_12345_HOFO_10x10");
    EXPECT_TRUE(pGroup->IsSaved());
    EXPECT_EQ(pGroup->GetCurrencyID(), 1);
    EXPECT_EQ(pGroup->GetDimensions()->GetFirstYear(), 2011);

    const zkdata::DataTriangleSmPtr pTriangle = pGroup->GetTriangle(L"PL(C)");
    ASSERT_TRUE(!!pTriangle);
    EXPECT_EQ(pTriangle->GetTriangleType(), 1);
    EXPECT_EQ(pTriangle->GetMultiplier(), 1000.0);
    EXPECT_FALSE(pTriangle->IsIncremental());
    const zkdata::DoubleTriangle& data = pTriangle->GetData();
    ASSERT_EQ(data.GetOriginCount(), 3);
    // origin: cells (value, flag); origin 2 has only its first development.
    EXPECT_EQ(data.Row(0).size(), 3u);
    EXPECT_EQ(data.Row(2).size(), 1u);
    EXPECT_EQ(data.Cell(0, 2), DoubleCell(2.0, true));
    EXPECT_EQ(data.Cell(1, 1), DoubleCell(101.0, false));
    EXPECT_EQ(data.Cell(2, 0), DoubleCell(200.0, true));

    const zkdata::PremiumsObjectSmPtr pPremiums = pGroup->GetPremiums(L"EP");
    ASSERT_TRUE(!!pPremiums);
    EXPECT_EQ(pPremiums->GetValues(0), (std::vector<double>{5432.0, 0.1, -2.5}));
    EXPECT_EQ(pPremiums->GetMultiplier(), 1000.0);
    const zkdata::ModellingSetSmPtr pSet = pGroup->GetModellingSet(L"PL(C)_EP");
    ASSERT_TRUE(!!pSet);
    EXPECT_EQ(pSet->GetTriangle().get(), pTriangle.get());
    EXPECT_EQ(pSet->GetLinkedTriangle().get(), pTriangle.get());
    EXPECT_EQ(pSet->GetExposure().get(), pGroup->GetExposure(L"Exp_EP").get());
    EXPECT_EQ(pSet->GetPremiums().get(), pPremiums.get());

    const std::vector<TGVariable> vecVars = pManager->Variables(nGroupID);
    ASSERT_EQ(vecVars.size(), 2u);
    EXPECT_EQ(vecVars[0], TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50"));
    EXPECT_EQ(query("SELECT value FROM group_variables WHERE name = 'Loss Ratio'"), "60<LR<=65\\62.50");
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

TEST_F(StoreTest, SavingAgainReplacesTheGroupsRows) {
    DocumentStore store(m_strPath, true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G");
    ASSERT_TRUE(save(pGroup));
    zkdata::DoubleTriangle data = pGroup->GetTriangle(L"PL(C)")->GetData();
    data.SetCell(0, 0, DoubleCell(7.5, true));
    pGroup->GetTriangle(L"PL(C)")->SetData(data);
    ASSERT_TRUE(save(pGroup));
    EXPECT_EQ(query("SELECT count(*) FROM triangles"), "1");
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "1");

    DocumentStore reopened(m_strPath, false);
    EXPECT_EQ(reopened.loadGroup(idOf(pGroup))->GetTriangle(L"PL(C)")->GetData().Cell(0, 0).GetValue(), 7.5);
}

TEST_F(StoreTest, BatchIsOneTransactionThatAFailedRunNeverCommits) {
    // A child builds two groups inside a batch and dies before its end, as a
    // crash or a second Ctrl-C would leave it.
    { DocumentStore store(m_strPath, true); }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        DocumentStore store(m_strPath, false);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        pManager->SetBatchUpdate(true);
        const bool bSaved = save(addGroup(*pManager, L"A")) && save(addGroup(*pManager, L"B"));
        _exit(bSaved ? 0 : 3);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    ASSERT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "0");
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");

    // The bracket closed: both groups at once.
    DocumentStore store(m_strPath, false);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    pManager->SetBatchUpdate(true);
    ASSERT_TRUE(save(addGroup(*pManager, L"A")));
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "0");
    ASSERT_TRUE(save(addGroup(*pManager, L"B")));
    pManager->SetBatchUpdate(false);
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "2");
}

TEST_F(StoreTest, OuterUpdateRollsBackAnInnerBatch) {
    DocumentStore store(m_strPath, true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    store.beginUpdate();
    pManager->SetBatchUpdate(true);
    ASSERT_TRUE(save(addGroup(*pManager, L"A")));
    ASSERT_TRUE(pManager->AddVarNode(TGVariable(L"Territory", L"")));
    pManager->SetBatchUpdate(false);
    EXPECT_EQ(store.updateDepth(), 1);
    store.rollback();
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "0");
    EXPECT_EQ(query("SELECT count(*) FROM var_nodes"), "0");
}

// With background writes the observer answers before the writer has written;
// the rows must still be those of the calls in their order. More groups than
// the writer's queue holds, each saved twice and given two variable lists.
TEST_F(StoreTest, BackgroundWritesFollowTheOrderOfTheCalls) {
    constexpr int kGroups = 300;
    DocumentStore store(m_strPath, true);
    store.setBackgroundWrites(true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    const std::vector<TGVariable> vecFirst = {TGVariable(L"A", L"1"), TGVariable(L"B", L"2"), TGVariable(L"C", L"3")};
    const std::vector<TGVariable> vecSecond = {TGVariable(L"A", L"1"), TGVariable(L"B", L"9")};
    std::vector<unsigned> vecIDs;
    store.beginUpdate();
    for (int k = 0; k < kGroups; ++k) {
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G" + std::to_wstring(k));
        ASSERT_TRUE(save(pGroup));
        ASSERT_TRUE(pManager->SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(), vecFirst, 0, 0));
        zkdata::DoubleTriangle data = pGroup->GetTriangle(L"PL(C)")->GetData();
        data.SetCell(0, 0, DoubleCell(k + 0.5, true));
        pGroup->GetTriangle(L"PL(C)")->SetData(data);
        ASSERT_TRUE(save(pGroup));
        ASSERT_TRUE(pManager->SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(), vecSecond, 0, 0));
        vecIDs.push_back(idOf(pGroup));
    }
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "0"); // not yet committed
    store.endUpdate();
    EXPECT_EQ(store.observerError(), "");
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "300");
    EXPECT_EQ(query("SELECT count(*) FROM triangles"), "300");
    EXPECT_EQ(query("SELECT count(*) FROM variables"), "300");
    EXPECT_EQ(query("SELECT count(*) FROM group_variables"), "600");
    for (int k : {0, 1, 255, 256, 299}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(store.loadVariables(vecIDs[k]), vecSecond);
        const standin::GroupSmPtr pLoaded = store.loadGroup(vecIDs[k]);
        ASSERT_TRUE(!!pLoaded);
        EXPECT_EQ(pLoaded->GetName(), L"G" + std::to_wstring(k));
        EXPECT_EQ(pLoaded->GetTriangle(L"PL(C)")->GetData().Cell(0, 0).GetValue(), k + 0.5);
    }
}

// The relative ratios set every group's variables one after the other: such
// lists reach the writer together, yet in their order among the other changes,
// and a rollback drops those not yet handed over.
TEST_F(StoreTest, VariableListsSetInARowKeepTheirOrder) {
    constexpr int kGroups = 300;
    DocumentStore store(m_strPath, true);
    store.setBackgroundWrites(true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    const std::vector<TGVariable> vecFirst = {TGVariable(L"A", L"1")};
    const std::vector<TGVariable> vecSecond = {TGVariable(L"A", L"1"), TGVariable(L"Relative", L"0.5")};
    const std::vector<TGVariable> vecThird = {TGVariable(L"A", L"3")};
    std::vector<zkdata::ZkTriangleGroupSmPtr> vecGroups;
    store.beginUpdate();
    for (int k = 0; k < kGroups; ++k) {
        vecGroups.push_back(addGroup(*pManager, L"G" + std::to_wstring(k)));
        ASSERT_TRUE(save(vecGroups.back()));
    }
    for (const std::vector<TGVariable>* pList : {&vecFirst, &vecSecond}) {
        for (int k = 0; k < kGroups; ++k) {
            ASSERT_TRUE(pManager->SetTGVars(vecGroups[k]->GetDataObject()->GetIdentity()->GetID(), *pList, 0, 0));
            if (pList == &vecSecond && k == 150) {
                vecGroups[k]->GetDataObject()->SetName(L"Renamed");
                ASSERT_TRUE(save(vecGroups[k]));
                ASSERT_TRUE(pManager->SetTGVars(vecGroups[k]->GetDataObject()->GetIdentity()->GetID(), vecThird, 0, 0));
            }
        }
    }
    store.endUpdate();
    EXPECT_EQ(store.observerError(), "");
    for (int k : {0, 149, 150, 151, 255, 256, 299}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(store.loadVariables(idOf(vecGroups[k])), k == 150 ? vecThird : vecSecond);
    }
    EXPECT_EQ(query("SELECT name FROM groups WHERE id = " + std::to_string(idOf(vecGroups[150]))), "Renamed");

    store.beginUpdate();
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(pManager->SetTGVars(vecGroups[k]->GetDataObject()->GetIdentity()->GetID(), vecThird, 0, 0));
    store.rollback();
    EXPECT_EQ(store.loadVariables(idOf(vecGroups[0])), vecSecond);
}

TEST_F(StoreTest, BackgroundRollbackDropsTheWritesNotYetMade) {
    DocumentStore store(m_strPath, true);
    store.setBackgroundWrites(true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    store.beginUpdate();
    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE(save(addGroup(*pManager, L"G" + std::to_wstring(k))));
    store.rollback();
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "0");
    EXPECT_EQ(query("SELECT count(*) FROM triangles"), "0");

    // The writer serves the next update.
    store.beginUpdate();
    ASSERT_TRUE(save(addGroup(*pManager, L"After")));
    store.endUpdate();
    EXPECT_EQ(query("SELECT group_concat(name) FROM groups"), "After");
    EXPECT_EQ(query("SELECT count(*) FROM triangles"), "1");
}

// A write that fails on the writer is answered as a success; it shows in
// observerError, its group is not written, the writes after it are skipped
// and ending the update rolls it all back.
TEST_F(StoreTest, AFailedBackgroundWriteIsReportedAndEndsTheWriting) {
    { DocumentStore store(m_strPath, true); }
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &pDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb,
                               "CREATE TRIGGER refuse BEFORE INSERT ON triangles WHEN (SELECT name FROM groups WHERE "
                               "id = NEW.group_id) = 'B' BEGIN SELECT RAISE(ABORT, 'no room for B'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(pDb);
    }
    DocumentStore store(m_strPath, false);
    store.setBackgroundWrites(true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    store.beginUpdate();
    ASSERT_TRUE(save(addGroup(*pManager, L"A")));
    EXPECT_TRUE(save(addGroup(*pManager, L"B")));
    save(addGroup(*pManager, L"C")); // true or false, as the writer has got on
    EXPECT_EQ(store.observerError(), "the document " + m_strPath + ": saving a group: no room for B");
    // The saves answered before B failed: ending the update rolls it all back, and says so.
    try {
        store.endUpdate();
        ADD_FAILURE() << "the update was committed";
    } catch (const StoreError& e) {
        EXPECT_EQ(std::string(e.what()), "the document " + m_strPath +
                                             ": saving a group: no room for B; every change of the update was rolled back");
    }
    EXPECT_EQ(store.updateDepth(), 0);
    EXPECT_EQ(query("SELECT count(*) FROM groups"), "0");
    EXPECT_EQ(query("SELECT count(*) FROM triangles"), "0");
}

// The writer converts each distinct member name once and keeps a few
// thousand: the names of groups saved after the cache started again are
// still their own.
TEST_F(StoreTest, MemberNamesStayRightPastTheWritersNameCache) {
    constexpr int kGroups = 4;
    constexpr int kNames = 1500; // three groups' names fill the cache
    DocumentStore store(m_strPath, true);
    store.setBackgroundWrites(true);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
    //! The names of group g: those of group 0 again for the last one, with a wide character.
    auto name = [](int g, int k) { return L"EP \u00e9" + std::to_wstring(g % (kGroups - 1)) + L"_" + std::to_wstring(k); };
    std::vector<unsigned> vecIDs;
    store.beginUpdate();
    for (int g = 0; g < kGroups; ++g) {
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G" + std::to_wstring(g));
        for (int k = 0; k < kNames; ++k) {
            zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
            pPremiums->GetDataObject()->SetName(name(g, k));
            pPremiums->GetDataObject()->AttachToGroup(pGroup);
            pPremiums->SetValues({1.0 * k, 2.0, 3.0}, 0);
        }
        ASSERT_TRUE(save(pGroup));
        vecIDs.push_back(idOf(pGroup));
    }
    store.endUpdate();
    EXPECT_EQ(store.observerError(), "");
    for (int g = 0; g < kGroups; ++g) {
        SCOPED_TRACE(g);
        std::string strExpected;
        for (int k = 0; k < kNames; ++k)
            strExpected += (k ? "," : "") + zksysbase::ZkStringUtil::ConvertWStringToString(name(g, k));
        EXPECT_EQ(query("SELECT group_concat(name) FROM (SELECT name FROM premiums WHERE group_id = " +
                        std::to_string(vecIDs[g]) + " ORDER BY id)"),
                  strExpected);
    }
}

TEST_F(StoreTest, UnusableFilesAreNamedInTheError) {
    struct Case {
        const char* szName;
        const char* szContent; // nullptr: no file; "sqlite:<sql>": a database made with that SQL
        bool bCreate;
        StoreError::Kind kind;
        const char* szMessageAfterPath;
    };
    const Case cases[] = {
        // name      content                                bCreate  kind                          message after the path
        {"text", "not a database at all\n", true, StoreError::Kind::NotADatabase,
         " is not a tgimport document (not an SQLite database)"},
        {"other", "sqlite:CREATE TABLE t (x)", true, StoreError::Kind::NotADocument,
         " is an SQLite database of another program, not a tgimport document"},
        {"newer", "sqlite:PRAGMA application_id=1413956674; PRAGMA user_version=99; CREATE TABLE t (x)", false,
         StoreError::Kind::NewerVersion, " was written by a newer tgimport (layout 99); update tgimport"},
        {"missing", nullptr, false, StoreError::Kind::Missing, " (import into it first)"},
    };
    for (const Case& c : cases) {
        const std::string strPath = (m_dir / c.szName).string();
        const std::string strContent = c.szContent ? c.szContent : "";
        if (strContent.rfind("sqlite:", 0) == 0) {
            sqlite3* pDb = nullptr;
            ASSERT_EQ(sqlite3_open(strPath.c_str(), &pDb), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(pDb, strContent.substr(7).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(pDb);
        } else if (c.szContent) {
            std::ofstream(strPath) << strContent;
        }
        try {
            DocumentStore store(strPath, c.bCreate);
            ADD_FAILURE() << c.szName << ": opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.szName;
            const std::string strWhat = e.what();
            EXPECT_NE(strWhat.find(strPath), std::string::npos) << c.szName << ": " << strWhat;
            EXPECT_TRUE(strWhat.size() >= std::strlen(c.szMessageAfterPath) &&
                        strWhat.compare(strWhat.size() - std::strlen(c.szMessageAfterPath), std::string::npos,
                                        c.szMessageAfterPath) == 0)
                << c.szName << ": " << strWhat;
        }
        if (c.szContent && strContent.rfind("sqlite:", 0) != 0) {
            std::ifstream in(strPath);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), strContent) << c.szName << ": file changed";
        }
    }
}

TEST_F(StoreTest, AWriterElsewhereMakesTheDocumentBusy) {
    { DocumentStore store(m_strPath, true); }
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &pOther), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The update waits as long as it was told, saying so once.
    int nNotices = 0;
    docstore::WriterWait wait;
    wait.nSeconds = 1;
    wait.fnWaiting = [&] { ++nNotices; };
    DocumentStore store(m_strPath, false, wait);
    const auto tStart = std::chrono::steady_clock::now();
    try {
        store.beginUpdate();
        ADD_FAILURE() << "the update began";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Busy);
        EXPECT_EQ(std::string(e.what()),
                  "another import into " + m_strPath + " has not finished within 1 s; try again when it has finished");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(1));
    EXPECT_EQ(nNotices, 1);
    // Outside an update a save is its own transaction, and fails after the usual wait.
    standin::ManagerSmPtr pManager = standin::MakeManager();
    store.attach(pManager);
    EXPECT_FALSE(save(addGroup(*pManager, L"A")));
    EXPECT_NE(store.observerError().find("is locked by another import (busy)"), std::string::npos);
    sqlite3_exec(pOther, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(pOther);
    EXPECT_EQ(nNotices, 1);
}

// A writer removes the document only when nothing of another writer is in
// it: under its write lock, with no group another writer committed (inside an
// update: none when the update took the lock; its own writes do not count),
// and the file at the path still its own. Its close then leaves the path alone.
TEST_F(StoreTest, ADocumentIsRemovedOnlyWhenNothingOfAnotherWriterIsInIt) {
    struct Case {
        const char* szName;
        bool bUpdate;       // removed inside an update that saved a group of its own
        bool bOtherCommits; // another writer commits a group before
        bool bReplaced;     // the file is moved away and another put at the path
        bool bRemoved;
    };
    // case | inside an update, another's group, replaced | removed
    const std::vector<Case> vecCases = {
        {"update, nothing of another", true, false, false, true},
        {"update, another's group", true, true, false, false},
        {"update, file replaced", true, false, true, false},
        {"no update, nothing of another", false, false, false, true},
        {"no update, another's group", false, true, false, false},
    };
    const std::vector<std::string> vecFiles = {m_strPath, m_strPath + "-wal", m_strPath + "-shm",
                                               m_strPath + "-journal"};
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.szName);
        for (const std::string& strFile : vecFiles)
            fs::remove(strFile);
        fs::remove(m_strPath + ".moved");
        DocumentStore store(m_strPath, true);
        if (c.bOtherCommits) {
            DocumentStore other(m_strPath, false);
            standin::ManagerSmPtr pOther = standin::MakeManager();
            other.attach(pOther);
            ASSERT_TRUE(save(addGroup(*pOther, L"Other")));
        }
        standin::ManagerSmPtr pManager = standin::MakeManager();
        if (c.bUpdate) {
            store.beginUpdate();
            store.attach(pManager);
            ASSERT_TRUE(save(addGroup(*pManager, L"Own")));
        }
        if (c.bReplaced) {
            fs::rename(m_strPath, m_strPath + ".moved");
            std::ofstream(m_strPath) << "another file\n";
        }
        EXPECT_EQ(store.removeIfEmpty(), c.bRemoved);
        store.rollback();
        store.close();
        // What is left: nothing, or the document alone (its close went back to
        // a rollback journal), or, replaced, the file put there and the log
        // and index of the one moved away (its close deleted nothing).
        for (const std::string& strFile : vecFiles) {
            const bool bLeft = !c.bRemoved && (strFile == m_strPath || (c.bReplaced && strFile != vecFiles.back()));
            EXPECT_EQ(fs::exists(strFile), bLeft) << strFile;
        }
        if (c.bReplaced) {
            std::ifstream in(m_strPath);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another file\n");
        } else if (!c.bRemoved) {
            EXPECT_EQ(query("SELECT group_concat(name) FROM groups"), c.bOtherCommits ? "Other" : "<null>");
        }
    }
}

//! A wait of 30 s for the write lock that sets \p bWaiting once it waits.
docstore::WriterWait noticingWait(std::atomic<bool>& bWaiting) {
    docstore::WriterWait wait;
    wait.nSeconds = 30;
    wait.fnWaiting = [&bWaiting] { bWaiting = true; };
    return wait;
}

//! Returns once \p bFlag is set, or after 30 s.
void waitUntil(const std::atomic<bool>& bFlag) {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bFlag && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A writer that waits for the write lock of a document that is removed
// meanwhile (by a writer that made it and then removed it again) opens the
// path again once it has the lock: it makes the document anew, or joins the
// one another writer made there in between, and its writes are kept.
TEST_F(StoreTest, AWriterThatWaitedForARemovedDocumentOpensThePathAgain) {
    for (const bool bMadeAgain : {false, true}) {
        SCOPED_TRACE(bMadeAgain ? "another document made at the path" : "removed");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        auto pFirst = std::make_unique<DocumentStore>(m_strPath, true);
        pFirst->beginUpdate();
        std::atomic<bool> bWaiting(false);
        const docstore::WriterWait wait = noticingWait(bWaiting);
        std::string strError;
        std::thread second([&] {
            try {
                DocumentStore store(m_strPath, true, wait);
                store.beginUpdate();
                standin::ManagerSmPtr pManager = standin::MakeManager();
                store.attach(pManager);
                if (!save(addGroup(*pManager, L"Second")))
                    strError = "not saved: " + store.observerError();
                store.endUpdate();
            } catch (const std::exception& e) {
                strError = e.what();
            }
        });
        waitUntil(bWaiting);
        EXPECT_TRUE(bWaiting);
        EXPECT_TRUE(pFirst->removeIfEmpty());
        if (bMadeAgain) {
            DocumentStore third(m_strPath, true);
            standin::ManagerSmPtr pManager = standin::MakeManager();
            third.attach(pManager);
            EXPECT_TRUE(save(addGroup(*pManager, L"Third")));
        }
        pFirst->rollback();
        pFirst.reset();
        second.join();
        EXPECT_EQ(strError, "");
        EXPECT_EQ(query("SELECT group_concat(name) FROM (SELECT name FROM groups ORDER BY name)"),
                  bMadeAgain ? "Second,Third" : "Second");
        EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
    }
}

// A document removed again and again while a writer waits for it: the writer
// opens the path again a few times, then gives up saying why.
TEST_F(StoreTest, AWriterGivesUpWhenTheDocumentKeepsBeingRemoved) {
    auto pHolder = std::make_unique<DocumentStore>(m_strPath, true);
    pHolder->beginUpdate();
    std::atomic<bool> bWaiting(false), bDone(false);
    const docstore::WriterWait wait = noticingWait(bWaiting);
    std::string strError;
    std::thread waiting([&] {
        try {
            DocumentStore store(m_strPath, true, wait);
            store.beginUpdate();
        } catch (const StoreError& e) {
            strError = e.what();
        }
        bDone = true;
    });
    waitUntil(bWaiting);
    // Each round the holder removes its document and, before it lets the
    // lock go, a new holder has made the next one and holds its lock.
    for (int nRound = 0; nRound < 50 && !bDone; ++nRound) {
        ASSERT_TRUE(pHolder->removeIfEmpty());
        auto pNext = std::make_unique<DocumentStore>(m_strPath, true);
        pNext->beginUpdate();
        pHolder->rollback();
        pHolder = std::move(pNext);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    waiting.join();
    EXPECT_EQ(strError, "the document " + m_strPath +
                            " was removed or replaced 6 times while this import waited for it; try again");
}

//! Runs \p fnRun in a child process as a user who may read the files of
//! \p dir but write neither them nor the folder (nobody, when the tests run
//! as root; else the folder and its files are made read only meanwhile), and
//! answers what it answered (at most 4 KiB).
std::string asReader(const fs::path& dir, const std::function<std::string()>& fnRun) {
    const bool bRoot = ::geteuid() == 0;
    if (!bRoot) {
        for (fs::directory_iterator it(dir); it != fs::directory_iterator(); ++it)
            fs::permissions(it->path(), fs::owner_read | fs::group_read | fs::others_read);
        fs::permissions(dir, fs::owner_read | fs::owner_exe | fs::group_read | fs::group_exe | fs::others_read | fs::others_exe);
    }
    int aPipe[2];
    EXPECT_EQ(::pipe(aPipe), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(aPipe[0]);
        if (bRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(2);
        std::string strAnswer;
        try {
            strAnswer = fnRun();
        } catch (const std::exception& e) {
            strAnswer = e.what();
        }
        const ssize_t nWritten = ::write(aPipe[1], strAnswer.data(), std::min<std::size_t>(strAnswer.size(), 4096));
        _exit(nWritten >= 0 ? 0 : 3);
    }
    ::close(aPipe[1]);
    char buffer[4096];
    std::string strAnswer;
    for (ssize_t n; (n = ::read(aPipe[0], buffer, sizeof buffer)) > 0;)
        strAnswer.append(buffer, static_cast<std::size_t>(n));
    ::close(aPipe[0]);
    int nStatus = 0;
    EXPECT_EQ(::waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    if (!bRoot) {
        fs::permissions(dir, fs::owner_all | fs::group_read | fs::group_exe | fs::others_read | fs::others_exe);
        for (fs::directory_iterator it(dir); it != fs::directory_iterator(); ++it)
            fs::permissions(it->path(), fs::owner_read | fs::owner_write | fs::group_read | fs::others_read);
    }
    return strAnswer;
}

// A writer killed within a commit leaves a hot rollback journal, which only
// a connection that may write can roll back. A reader that may write does so
// (briefly, as an import would) and reads the document as it was; one that
// may not is told in one line what happened and what to run.
TEST_F(StoreTest, AReaderRollsBackAHotJournalOrSaysWhoMay) {
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        for (int k = 0; k < 20; ++k)
            ASSERT_TRUE(save(addGroup(*pManager, L"G" + std::to_wstring(k))));
    }
    const std::string strCells = query("SELECT group_concat(hex(cells)) FROM triangles");
    // A writer whose cache spills to the file within its transaction: the
    // journal is synced, the document partly written; then it dies.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* pDb = nullptr;
        sqlite3_open(m_strPath.c_str(), &pDb);
        sqlite3_exec(pDb, "PRAGMA cache_size=2; BEGIN; UPDATE triangles SET cells = cells || zeroblob(20000)", nullptr,
                     nullptr, nullptr);
        _exit(0);
    }
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    const fs::path journal = m_strPath + "-journal";
    ASSERT_TRUE(fs::exists(journal));

    EXPECT_EQ(asReader(m_dir,
                       [&] {
                           DocumentStore store(m_strPath, docstore::kReadOnly);
                           return std::string("opened");
                       }),
              "the document " + m_strPath + " has the journal of an import that did not finish (" + m_strPath +
                  "-journal): run this command once as a user who may write the document and its folder, which "
                  "rolls the import back");
    EXPECT_TRUE(fs::exists(journal));

    DocumentStore store(m_strPath, docstore::kReadOnly);
    EXPECT_EQ(store.groupIDs().size(), 20u);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(query("SELECT group_concat(hex(cells)) FROM triangles"), strCells);
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

// An import into a document it may not write is refused at once, naming the
// reason; a new document is made only where nothing is, never through a link.
TEST_F(StoreTest, AnImportIsToldWhyItMayNotWriteTheDocument) {
    { DocumentStore store(m_strPath, true); }
    EXPECT_EQ(asReader(m_dir,
                       [&] {
                           DocumentStore store(m_strPath, true);
                           return std::string("opened");
                       }),
              "cannot import into the document " + m_strPath + ": it is read only for this user");
    // The document may be written, its folder not (the journal goes there).
    fs::permissions(m_strPath, fs::owner_read | fs::owner_write | fs::group_read | fs::group_write |
                                   fs::others_read | fs::others_write);
    if (::geteuid() == 0) {
        EXPECT_EQ(asReader(m_dir,
                           [&] {
                               DocumentStore store(m_strPath, true);
                               return std::string("opened");
                           }),
                  "cannot import into the document " + m_strPath + ": its folder " + m_dir.string() +
                      " is read only for this user (an import writes its journal there)");
    }

    const std::string strLink = (m_dir / "link.tgdb").string();
    ASSERT_EQ(::symlink((m_dir / "missing.tgdb").c_str(), strLink.c_str()), 0);
    try {
        DocumentStore store(strLink, true);
        ADD_FAILURE() << "made through the link";
    } catch (const StoreError& e) {
        EXPECT_EQ(std::string(e.what()), "the document " + strLink + " is a link to " + (m_dir / "missing.tgdb").string() +
                                             ", which does not exist; a new document is made only where nothing is");
    }
    EXPECT_FALSE(fs::exists(m_dir / "missing.tgdb"));
}

TEST_F(StoreTest, DamagedCellsAreReportedNotLoaded) {
    unsigned nID = 0;
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G");
        nID = idOf(pGroup);
        ASSERT_TRUE(save(pGroup));
    }
    ASSERT_EQ(execute(m_strPath, "UPDATE triangles SET cells = substr(cells, 1, length(cells) - 1)"), "");
    DocumentStore store(m_strPath, false);
    try {
        store.loadGroup(nID);
        ADD_FAILURE() << "loaded";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Corrupt);
        EXPECT_EQ(std::string(e.what()), "the document " + m_strPath +
                                             " is damaged: cells that do not fit the shape of the triangle PL(C) of "
                                             "the group G");
    }
}

// Every field that sizes or indexes something is checked before it does: a
// damaged document is one message naming the table, the row and the field,
// in bounded time and memory (a shape of 10^8 accident years would take
// gigabytes).
TEST_F(StoreTest, DamagedDocumentsAreRefusedNamingTheField) {
    // Step 1: a whole group: a triangle, premiums, exposures, a modelling set.
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G");
        const zkfoundation::DimensionSetSmPtr pDims =
            zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
        zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
        pPremiums->GetDataObject()->SetName(L"EP");
        pPremiums->GetDataObject()->AttachToGroup(pGroup);
        pPremiums->SetValues({1.0, 2.0, 3.0}, 0);
        zkdata::ExposureObjectSmPtr pExposure = zkdata::TriangleGroupMemberFactory::CreateExposure(pDims);
        pExposure->GetDataObject()->SetName(L"Exp_EP");
        pExposure->GetDataObject()->AttachToGroup(pGroup);
        pExposure->SetValues({1.0, 2.0, 3.0}, 0);
        zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
        pSet->GetDataObject()->SetName(L"PL(C)_EP");
        pSet->GetDataObject()->AttachToGroup(pGroup);
        pSet->SetTriangle(pGroup->GetTriangle(L"PL(C)"));
        pSet->SetPremiums(pPremiums);
        ASSERT_TRUE(save(pGroup));
        ASSERT_TRUE(pManager->SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(), {TGVariable(L"Type", L"N")}, 0, 0));
    }
    const std::string strGroup = query("SELECT id FROM groups");
    const std::string strTriangle = query("SELECT id FROM triangles");
    const std::string strPremiums = query("SELECT id FROM premiums");
    const std::string strExposures = query("SELECT id FROM exposures");
    const std::string strIntact = (m_dir / "intact.tgdb").string();
    fs::copy_file(m_strPath, strIntact);

    struct Case {
        std::string strDamage; // SQL run on the intact document
        std::string strError;  // after "the document FILE is damaged: "
    };
    const std::string strGroupRow = "groups row " + strGroup + ", field ";
    const std::string strTriangleRow = "triangles row " + strTriangle + ", field ";
    // damage                                                        | error
    const std::vector<Case> vecCases = {
        {"UPDATE groups SET last_origin = 100000000, last_calendar = 100000000",
         strGroupRow + "last_origin: 100000000 is outside 0 to 999"},
        {"UPDATE groups SET last_development = -1", strGroupRow + "last_development: -1 is outside 0 to 999"},
        {"UPDATE groups SET last_calendar = 1", strGroupRow + "last_calendar: 1 is outside 2 to 1998"},
        {"UPDATE groups SET first_year = 0", strGroupRow + "first_year: 0 is outside 1 to 9999"},
        {"UPDATE groups SET first_year = 'MMXI'", strGroupRow + "first_year: not an integer"},
        {"UPDATE groups SET sampling_period = 0", strGroupRow + "sampling_period: 0 is outside 1 to 2147483647"},
        {"UPDATE groups SET id = id + 4294967296",
         "groups row " + std::to_string(std::stoll(strGroup) + 4294967296LL) + ", field id: " +
             std::to_string(std::stoll(strGroup) + 4294967296LL) + " is outside 1 to 4294967295"},
        {"UPDATE triangles SET last_development = 100000000", strTriangleRow + "last_development: 100000000 is outside 0 to 999"},
        {"UPDATE triangles SET cell_count = 7", strTriangleRow + "cell_count: 7 is not 6"},
        {"UPDATE triangles SET cell_count = 'six'", strTriangleRow + "cell_count: not an integer"},
        {"UPDATE triangles SET member = 4294967296", strTriangleRow + "member: 4294967296 is outside 1 to 4294967295"},
        {"UPDATE triangles SET type_id = 1099511627776",
         strTriangleRow + "type_id: 1099511627776 is outside -2147483648 to 2147483647"},
        {"UPDATE triangles SET cells = substr(cells, 1, length(cells) - 1)",
         "cells that do not fit the shape of the triangle PL(C) of the group G"},
        {"UPDATE premiums SET vals = substr(vals, 1, 16)",
         "premiums row " + strPremiums + ", field vals: 16 bytes where 3 accident years take 24"},
        {"UPDATE exposures SET vals = x''", "exposures row " + strExposures + ", field vals: 0 bytes where 3 accident years take 24"},
        {"UPDATE triangles SET filled = x'0000'", strTriangleRow + "filled: 2 bytes where 6 cells take 1"},
        {"INSERT INTO premiums (id, group_id, member, name, multiplier, vals) "
         "SELECT id + 100, group_id, member + 10, name, multiplier, vals FROM premiums",
         "the member EP cannot join of the group G"},
        {"UPDATE groups SET modelling_sets = json_replace(modelling_sets, '$[0][5]', 1000)",
         "a broken reference in the modelling set PL(C)_EP of the group G"},
        {"UPDATE groups SET modelling_sets = json_replace(modelling_sets, '$[0][4]', 'one')",
         "a broken reference in the modelling set PL(C)_EP of the group G"},
        {"UPDATE groups SET modelling_sets = json_replace(modelling_sets, '$[0][0]', 0)",
         strGroupRow + "modelling_sets: member 0 is outside 1 to 4294967295"},
        {"UPDATE groups SET modelling_sets = substr(modelling_sets, 2)", strGroupRow + "modelling_sets: not a list of modelling sets"},
        {"UPDATE groups SET modelling_sets = json_remove(modelling_sets, '$[0][5]')",
         strGroupRow + "modelling_sets: not a list of modelling sets"},
        {"UPDATE groups SET modelling_sets = x'5b5d'", strGroupRow + "modelling_sets: not a list of modelling sets"},
        {"UPDATE variables SET list = '[[\"Type\"]]'", "variables row " + strGroup + ", field list: not a list of variables"},
        {"UPDATE variables SET list = '[[\"Type\",1]]'", "variables row " + strGroup + ", field list: not a list of variables"},
        {"UPDATE variables SET list = '[[\"Type\",\"N\"]] x'", "variables row " + strGroup + ", field list: not a list of variables"},
        {"UPDATE triangle_types SET id = -1 WHERE id = 1", "triangle_types row -1, field id: -1 is outside 0 to 2147483647"},
    };
    for (const Case& c : vecCases) {
        SCOPED_TRACE(c.strDamage);
        fs::remove(m_strPath);
        fs::copy_file(strIntact, m_strPath);
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &pDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb, c.strDamage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(pDb);
        sqlite3_close(pDb);
        const std::string strExpected = "the document " + m_strPath + " is damaged: " + c.strError;
        // Loading the whole document, as an import does; each reading command's way in.
        DocumentStore store(m_strPath, false);
        const std::vector<std::function<void()>> vecReads = {
            [&] { store.attach(standin::MakeManager()); },
            [&] {
                for (const unsigned nID : store.groupIDs()) {
                    store.loadGroup(nID);
                    store.loadVariables(nID);
                }
                store.loadTriangleTypes();
            },
            // The reading commands' view of a group: the same checks, the same messages.
            [&] {
                docstore::GroupView view;
                for (const unsigned nID : store.groupIDs())
                    store.loadGroupView(nID, view);
                store.loadTriangleTypes();
            },
        };
        for (const auto& fnRead : vecReads) {
            try {
                fnRead();
                ADD_FAILURE() << "read without a complaint";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.kind(), StoreError::Kind::Corrupt);
                EXPECT_EQ(std::string(e.what()), strExpected);
            }
            store.detach();
        }
        // `groups` reads the group rows only.
        try {
            store.groupSummaries();
        } catch (const StoreError& e) {
            EXPECT_EQ(std::string(e.what()), strExpected);
        }
    }
}

TEST(PackedCells, KeepValuesFlagsAndRowOrder) {
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 1, 1, 1, 3, 2000, 0);
    zkdata::DoubleTriangle data(*pDims);
    data.SetCell(0, 0, DoubleCell(1.5, true));
    data.SetCell(0, 1, DoubleCell(-0.0, false));
    data.SetCell(1, 0, DoubleCell(0.1 + 0.2, true));
    const std::vector<unsigned char> vec = docstore::packCells(data);
    // The flags of cells 0 and 2, then three doubles (none is an integer: -0.0
    // keeps its sign), each as the marker 1 and 8 bytes; 1.5 is 0x3FF8000000000000.
    ASSERT_EQ(vec.size(), 28u);
    EXPECT_EQ(vec[0], 0x05);
    EXPECT_EQ(vec[1], 0x01);
    EXPECT_EQ(vec[8], 0xF8);
    EXPECT_EQ(vec[9], 0x3F);
    EXPECT_EQ(vec[10], 0x01);
    EXPECT_EQ(vec[18], 0x80);
    zkdata::DoubleTriangle back(*pDims);
    ASSERT_TRUE(docstore::unpackCells(vec, back));
    EXPECT_EQ(back.Cell(0, 0), DoubleCell(1.5, true));
    EXPECT_EQ(back.Cell(1, 0).GetValue(), 0.1 + 0.2);
    EXPECT_FALSE(back.Cell(0, 1).GetFlag());
    EXPECT_TRUE(std::signbit(back.Cell(0, 1).GetValue()));
    std::vector<unsigned char> vecShort(vec.begin(), vec.end() - 1);
    EXPECT_FALSE(docstore::unpackCells(vecShort, back));
    std::vector<unsigned char> vecLong(vec);
    vecLong.push_back(0);
    EXPECT_FALSE(docstore::unpackCells(vecLong, back));
}

TEST(PackedCells, IntegersAsZigzagVarints) {
    const double dNaN = std::nan("");
    struct Case {
        double dValue;
        std::vector<unsigned char> vecBytes; // after the flag byte
    } const aCases[] = {
        // value             the value's bytes
        {0.0, {0x00}},
        {1.0, {0x04}},
        {-1.0, {0x02}},
        {63.0, {0xFC, 0x01}},
        {-64.0, {0xFE, 0x01}},
        {12345.0, {0xE4, 0x81, 0x03}},
        {-9007199254740991.0, {0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F}},
        {9007199254740992.0, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x43}},
        {0.5, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}},
        {dNaN, {}},
    };
    const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 0, 0, 0, 3, 2000, 0);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.dValue);
        zkdata::DoubleTriangle data(*pDims);
        data.SetCell(0, 0, DoubleCell(c.dValue, true));
        const std::vector<unsigned char> vec = docstore::packCells(data);
        ASSERT_FALSE(vec.empty());
        EXPECT_EQ(vec[0], 0x01);
        if (!c.vecBytes.empty()) {
            EXPECT_EQ(std::vector<unsigned char>(vec.begin() + 1, vec.end()), c.vecBytes);
        }
        zkdata::DoubleTriangle back(*pDims);
        ASSERT_TRUE(docstore::unpackCells(vec, back));
        if (std::isnan(c.dValue))
            EXPECT_TRUE(std::isnan(back.Cell(0, 0).GetValue()));
        else
            EXPECT_EQ(back.Cell(0, 0).GetValue(), c.dValue);
    }
    // An odd code other than 1 is no value.
    const std::vector<unsigned char> vecOdd{0x01, 0x03};
    zkdata::DoubleTriangle back(*pDims);
    EXPECT_FALSE(docstore::unpackCells(vecOdd, back));
}

TEST_F(StoreTest, CellsAreStoredCompactly) {
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        ASSERT_TRUE(save(addGroup(*pManager, L"G")));
    }
    // Flags 101111 (cell (1, 1) clear), then 0 1 2 100 101 200 as varints.
    EXPECT_EQ(query("SELECT hex(cells) FROM triangles"), "2F00040890039403A006");
    EXPECT_EQ(query("SELECT cell_count FROM group_triangles"), "6");
    EXPECT_EQ(query("PRAGMA user_version"), "3");
}


//! What a document holds, table by table, every column as text.
std::string contentOf(const StoreTest& test, const std::function<std::string(const std::string&)>& query) {
    (void)test;
    std::string str;
    for (const char* szSql :
         {"SELECT group_concat(id || '|' || name || '|' || modelling_sets, char(10)) FROM (SELECT * FROM groups ORDER BY id)",
          "SELECT group_concat(group_id || '|' || list, char(10)) FROM (SELECT * FROM variables ORDER BY group_id)",
          "SELECT group_concat(id || '|' || hex(cells) || '|' || ifnull(hex(filled), 'NULL'), char(10)) "
          "FROM (SELECT * FROM triangles ORDER BY id)",
          "SELECT group_concat(group_name || '|' || position || '|' || name || '|' || ifnull(value, 'NULL'), char(10)) "
          "FROM (SELECT * FROM group_variables ORDER BY group_name, position)"})
        str += query(szSql) + "\n";
    return str;
}

TEST_F(StoreTest, LayoutOneIsBroughtUpToDate) {
    unsigned nID = 0;
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G");
        nID = idOf(pGroup);
        ASSERT_TRUE(save(pGroup));
    }
    {
        // The document as layout 1 wrote it: 9 bytes a cell, no cell_count.
        ASSERT_EQ(execute(m_strPath, testsupport::kLayout3ToLayout2), "");
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &pDb), SQLITE_OK);
        std::vector<unsigned char> vecOld;
        for (const double d : {0.0, 1.0, 2.0, 100.0, 101.0, 200.0}) {
            std::uint64_t nBits;
            std::memcpy(&nBits, &d, sizeof nBits);
            for (int k = 0; k < 8; ++k)
                vecOld.push_back(static_cast<unsigned char>(nBits >> (8 * k)));
            vecOld.push_back(d == 101.0 ? 0 : 1);
        }
        sqlite3_stmt* pStmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(pDb, "UPDATE triangles SET cells = ?", -1, &pStmt, nullptr), SQLITE_OK);
        sqlite3_bind_blob(pStmt, 1, vecOld.data(), static_cast<int>(vecOld.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(pStmt), SQLITE_DONE);
        sqlite3_finalize(pStmt);
        ASSERT_EQ(sqlite3_exec(pDb,
                               "DROP VIEW group_triangles; ALTER TABLE triangles DROP COLUMN cell_count; "
                               "CREATE VIEW group_triangles AS SELECT length(t.cells) / 9 AS cell_count FROM triangles t; "
                               "PRAGMA user_version=1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(pDb);
    }
    {
        // Read only: the cells come up to date in memory, the file stays as it was.
        DocumentStore reader(m_strPath, docstore::kReadOnly);
        const standin::GroupSmPtr pGroup = reader.loadGroup(nID);
        ASSERT_TRUE(!!pGroup);
        EXPECT_EQ(pGroup->GetTriangle(L"PL(C)")->GetData().Cell(1, 1), DoubleCell(101.0, false));
        EXPECT_EQ(query("PRAGMA user_version"), "1");
    }
    DocumentStore store(m_strPath, false);
    const standin::GroupSmPtr pGroup = store.loadGroup(nID);
    ASSERT_TRUE(!!pGroup);
    const zkdata::DoubleTriangle& data = pGroup->GetTriangle(L"PL(C)")->GetData();
    EXPECT_EQ(data.Cell(0, 2), DoubleCell(2.0, true));
    EXPECT_EQ(data.Cell(1, 1), DoubleCell(101.0, false));
    EXPECT_EQ(data.Cell(2, 0), DoubleCell(200.0, true));
    EXPECT_EQ(query("PRAGMA user_version"), "3");
    EXPECT_EQ(query("SELECT hex(cells) FROM triangles"), "2F00040890039403A006");
    EXPECT_EQ(query("SELECT cell_count FROM group_triangles"), "6");
}

// Layout 2 kept a row for each modelling set and each variable: brought up,
// the document holds exactly what layout 3 writes for the same groups.
TEST_F(StoreTest, LayoutTwoIsBroughtUpToWhatLayoutThreeWrites) {
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        for (const wchar_t* szName : {L"A", L"B", L"C"}) {
            zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, szName);
            zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
            pSet->GetDataObject()->SetName(L"PL(C)_EP");
            pSet->GetDataObject()->AttachToGroup(pGroup);
            pSet->SetTriangle(pGroup->GetTriangle(L"PL(C)"));
            ASSERT_TRUE(pSet->SetLinkedTriangle(pGroup->GetTriangle(L"PL(C)")));
            zkdata::ModellingSetSmPtr pBare = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
            pBare->GetDataObject()->SetName(L"bare");
            pBare->GetDataObject()->AttachToGroup(pGroup);
            ASSERT_TRUE(save(pGroup));
            // C has no variables; B one without values and texts to escape.
            const std::vector<TGVariable> vecVars =
                szName[0] == L'A' ? std::vector<TGVariable>{TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50"), TGVariable(L"Type", L"N")}
                                  : std::vector<TGVariable>{TGVariable(L"Territory", std::vector<std::wstring>()),
                                                            TGVariable(L"Say \"\u00e9\"\t", L"a\nb")};
            if (szName[0] != L'C') {
                ASSERT_TRUE(pManager->SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(), vecVars, 0, 0));
            }
        }
        EXPECT_EQ(store.observerError(), "");
    }
    const std::string strLayout3 = contentOf(*this, [&](const std::string& strSql) { return query(strSql); });
    ASSERT_EQ(execute(m_strPath, testsupport::kLayout3ToLayout2), "");
    ASSERT_EQ(query("SELECT count(*) FROM modelling_sets"), "6");
    {
        // Read only: brought up in memory, the file stays as it was.
        DocumentStore reader(m_strPath, docstore::kReadOnly);
        EXPECT_EQ(reader.loadVariables(reader.findGroup("A")),
                  (std::vector<TGVariable>{TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50"), TGVariable(L"Type", L"N")}));
        const standin::GroupSmPtr pGroup = reader.loadGroup(reader.findGroup("B"));
        ASSERT_TRUE(!!pGroup);
        ASSERT_EQ(pGroup->ModellingSets().size(), 2u);
        EXPECT_EQ(pGroup->GetModellingSet(L"PL(C)_EP")->GetLinkedTriangle().get(), pGroup->GetTriangle(L"PL(C)").get());
        EXPECT_EQ(query("PRAGMA user_version"), "2");
    }
    { DocumentStore store(m_strPath, false); }
    EXPECT_EQ(query("PRAGMA user_version"), "3");
    EXPECT_EQ(contentOf(*this, [&](const std::string& strSql) { return query(strSql); }), strLayout3);
    EXPECT_EQ(query("SELECT count(*) FROM sqlite_master WHERE name IN ('modelling_sets', 'variables_of_layout2')"), "0");
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

// The record of which cells a row of the data filled: kept by the triangle
// through copies and new data, written as a bitmap beside the cells (NULL
// when every cell is filled), read back as it was.
TEST_F(StoreTest, TheRecordOfFilledCellsMakesTheRoundTrip) {
    standin::FilledCells filled(6, true);
    filled.SetFilled(1, false);
    filled.SetFilled(5, false);
    EXPECT_EQ(filled.Bits(), std::vector<unsigned char>{0x1D});
    EXPECT_FALSE(filled.IsFilled(5));
    EXPECT_TRUE(standin::FilledCells().IsFilled(5));
    const standin::FilledCells copy = filled;
    standin::FilledCells assigned;
    assigned = copy;
    EXPECT_EQ(assigned, filled);

    unsigned nID = 0;
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        const zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G");
        nID = idOf(pGroup);
        auto* pTriangle = dynamic_cast<standin::DataTriangle*>(pGroup->GetTriangle(L"PL(C)").get());
        ASSERT_NE(pTriangle, nullptr);
        EXPECT_TRUE(pTriangle->GetFilled().IsEveryCell());
        pTriangle->SetFilled(assigned);
        pTriangle->SetData(pTriangle->GetData()); // new data of the same shape keeps the record
        ASSERT_TRUE(save(pGroup));
        EXPECT_EQ(query("SELECT hex(filled) FROM triangles"), "1D");
        // Every cell filled, as a record of its own: NULL, as layouts before had it.
        pTriangle->SetFilled(standin::FilledCells(6, true));
        ASSERT_TRUE(save(pGroup));
        EXPECT_EQ(query("SELECT ifnull(filled, 'NULL') FROM triangles"), "NULL");
        pTriangle->SetFilled(filled);
        ASSERT_TRUE(save(pGroup));
        // A record that does not fit the cells is refused, the group unsaved.
        pTriangle->SetFilled(standin::FilledCells(20, false));
        EXPECT_FALSE(save(pGroup));
        EXPECT_EQ(store.observerError(), "the record of filled cells of the triangle PL(C) of the group G holds 3 bytes for 6 cells");
    }
    DocumentStore store(m_strPath, docstore::kReadOnly);
    const standin::GroupSmPtr pGroup = store.loadGroup(nID);
    ASSERT_TRUE(!!pGroup);
    auto* pTriangle = dynamic_cast<standin::DataTriangle*>(pGroup->GetTriangle(L"PL(C)").get());
    ASSERT_NE(pTriangle, nullptr);
    EXPECT_EQ(pTriangle->GetFilled(), filled);
}

// Named members of groups read as plain rows, without building the groups:
// a cell that no row of the data filled is NaN; a group or a name the
// document lacks gives no entry.
TEST_F(StoreTest, TriangleRowsAndPremiumsAreReadPlain) {
    unsigned nID = 0;
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        const zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"G");
        nID = idOf(pGroup);
        auto* pTriangle = dynamic_cast<standin::DataTriangle*>(pGroup->GetTriangle(L"PL(C)").get());
        ASSERT_NE(pTriangle, nullptr);
        standin::FilledCells filled(6, true);  // cells 0, 1, 2 | 100, 101 | 200
        filled.SetFilled(1, false);
        filled.SetFilled(5, false);
        pTriangle->SetFilled(filled);
        const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
        zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
        pPremiums->GetDataObject()->SetName(L"EP");
        pPremiums->GetDataObject()->AttachToGroup(pGroup);
        pPremiums->SetValues({5432.0, 0.1, -2.5}, 0);
        ASSERT_TRUE(save(pGroup));
    }
    DocumentStore store(m_strPath, docstore::kReadOnly);
    const std::vector<docstore::TriangleRows> vecRows =
        store.triangleRows({nID + 7, nID}, {"Reserves Held", "PL(C)"});
    ASSERT_EQ(vecRows.size(), 1u);
    const docstore::TriangleRows& rows = vecRows[0];
    EXPECT_EQ(rows.nGroupID, nID);
    EXPECT_EQ(rows.strName, "PL(C)");
    EXPECT_FALSE(rows.bIncremental);
    EXPECT_EQ(rows.nFirstYear, 2011);
    EXPECT_EQ(rows.nDevelopments, 3);
    ASSERT_EQ(rows.vecRows.size(), 3u);
    ASSERT_EQ(rows.vecRows[0].size(), 3u);
    EXPECT_EQ(rows.vecRows[0][0], 0.0);
    EXPECT_TRUE(std::isnan(rows.vecRows[0][1]));
    EXPECT_EQ(rows.vecRows[0][2], 2.0);
    EXPECT_EQ(rows.vecRows[1], (std::vector<double>{100.0, 101.0}));
    ASSERT_EQ(rows.vecRows[2].size(), 1u);
    EXPECT_TRUE(std::isnan(rows.vecRows[2][0]));
    const std::map<unsigned, std::vector<double>> mapPremiums = store.premiumValues({nID, nID + 7}, "EP");
    ASSERT_EQ(mapPremiums.size(), 1u);
    EXPECT_EQ(mapPremiums.at(nID), (std::vector<double>{5432.0, 0.1, -2.5}));
    EXPECT_TRUE(store.premiumValues({nID}, "EPG").empty());
}

// The reading commands' view of a group holds what loading the group gives,
// as plain records: members in the order they joined, the cells as arrays,
// references as indexes.
TEST_F(StoreTest, TheViewOfAGroupHoldsWhatTheGroupHolds) {
    unsigned nID = 0;
    {
        DocumentStore store(m_strPath, true);
        standin::ManagerSmPtr pManager = standin::MakeManager();
        store.attach(pManager);
        zkdata::ZkTriangleGroupSmPtr pGroup = addGroup(*pManager, L"Acme \u00c9_1_WC_10x10");
        nID = idOf(pGroup);
        const zkfoundation::DimensionSetSmPtr pDims = zkfoundation::DimensionFactory::CreateDimensionSet(0, 2, 2, 2, 3, 2011, 0);
        zkdata::DataTriangleSmPtr pSecond = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
        pSecond->GetDataObject()->SetName(L"IL(C)");
        pSecond->GetDataObject()->AttachToGroup(pGroup);
        pSecond->SetIncremental(true);
        standin::FilledCells filled(6, true);
        filled.SetFilled(4, false);
        dynamic_cast<standin::DataTriangle&>(*pSecond).SetFilled(filled);
        zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
        pPremiums->GetDataObject()->SetName(L"EP");
        pPremiums->GetDataObject()->AttachToGroup(pGroup);
        pPremiums->SetMultiplier(1000.0);
        pPremiums->SetValues({5432.0, 0.1, -2.5}, 0);
        zkdata::ModellingSetSmPtr pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
        pSet->GetDataObject()->SetName(L"IL(C)_EP");
        pSet->GetDataObject()->AttachToGroup(pGroup);
        pSet->SetTriangle(pSecond);
        ASSERT_TRUE(pSet->SetLinkedTriangle(pGroup->GetTriangle(L"PL(C)")));
        pSet->SetPremiums(pPremiums);
        ASSERT_TRUE(save(pGroup));
        ASSERT_TRUE(pManager->SetTGVars(pGroup->GetDataObject()->GetIdentity()->GetID(),
                                        {TGVariable(L"Loss Ratio", L"60<LR<=65\\62.50"),
                                         TGVariable(L"Territory", std::vector<std::wstring>())},
                                        0, 0));
    }
    DocumentStore store(m_strPath, docstore::kReadOnly);
    docstore::GroupView view;
    EXPECT_FALSE(store.loadGroupView(nID + 100, view));
    ASSERT_TRUE(store.loadGroupView(nID, view));
    EXPECT_EQ(view.strName, "Acme \xC3\x89_1_WC_10x10");
    EXPECT_EQ(view.nFirstYear, 2011);
    EXPECT_EQ(view.nLastOrigin, 2);
    ASSERT_EQ(view.vecTriangles.size(), 2u);
    const docstore::TriangleView& paid = view.vecTriangles[0];
    EXPECT_EQ(paid.strName, "PL(C)");
    EXPECT_EQ(paid.nType, 1);
    EXPECT_EQ(paid.dMultiplier, 1000.0);
    EXPECT_EQ(paid.rowLength(0), 3);
    EXPECT_EQ(paid.rowLength(2), 1);
    EXPECT_EQ(paid.vecValues, (std::vector<double>{0, 1, 2, 100, 101, 200}));
    EXPECT_EQ(paid.vecFlags, (std::vector<unsigned char>{1, 1, 1, 1, 0, 1}));
    EXPECT_TRUE(paid.vecFilled.empty());
    const docstore::TriangleView& incurred = view.vecTriangles[1];
    EXPECT_EQ(incurred.strName, "IL(C)");
    EXPECT_TRUE(incurred.bIncremental);
    EXPECT_FALSE(incurred.isFilled(4));
    EXPECT_TRUE(incurred.isFilled(3));
    ASSERT_EQ(view.vecPremiums.size(), 1u);
    EXPECT_EQ(view.vecPremiums[0].dMultiplier, 1000.0);
    EXPECT_EQ(view.vecPremiums[0].vecValues, (std::vector<double>{5432.0, 0.1, -2.5}));
    ASSERT_EQ(view.vecSets.size(), 1u);
    EXPECT_EQ(view.vecSets[0].strName, "IL(C)_EP");
    EXPECT_EQ(view.vecSets[0].nTriangle, 1);
    EXPECT_EQ(view.vecSets[0].nLinkedTriangle, 0);
    EXPECT_EQ(view.vecSets[0].nExposure, -1);
    EXPECT_EQ(view.vecSets[0].nPremiums, 0);
    ASSERT_EQ(view.vecVariables.size(), 2u);
    EXPECT_EQ(view.vecVariables[0].strText, "60<LR<=65\\62.50");
    EXPECT_FALSE(view.vecVariables[1].bHasValues);
    EXPECT_EQ(view.vecVariables[1].strText, "");
}

// The lists of a group's row are JSON that SQLite's functions read alike.
TEST(ListCodec, WritesAndReadsTheListsOfAGroupsRow) {
    docstore::ListWriter writer;
    EXPECT_EQ(writer.text(), "[]");
    writer.beginEntry();
    writer.addText("Say \"\xC3\xA9\"\\\t\x01");
    writer.addNull();
    writer.addInt(-42);
    writer.beginEntry();
    EXPECT_EQ(writer.text(), "[[\"Say \\\"\xC3\xA9\\\"\\\\\\u0009\\u0001\",null,-42],[]]");
    std::vector<std::vector<docstore::ListValue>> vecEntries;
    ASSERT_TRUE(docstore::parseList(writer.text(), vecEntries));
    ASSERT_EQ(vecEntries.size(), 2u);
    ASSERT_EQ(vecEntries[0].size(), 3u);
    EXPECT_EQ(vecEntries[0][0].str, "Say \"\xC3\xA9\"\\\t\x01");
    EXPECT_EQ(vecEntries[0][1].kind, docstore::ListValue::Null);
    EXPECT_EQ(vecEntries[0][2].n, -42);
    EXPECT_TRUE(vecEntries[1].empty());

    struct Case {
        const char* szText;
        bool bList;
        const char* szFirst; // the first entry's first text, when it is one
    } const aCases[] = {
        // text                                  a list  first text
        {" [ [ \"a\" , null ] , [ 1 ] ] ", true, "a"},
        {"[[\"\\u00e9\\ud83d\\ude00\\/\\n\"]]", true, "\xC3\xA9\xF0\x9F\x98\x80/\n"},
        {"[]", true, nullptr},
        {"", false, nullptr},
        {"[", false, nullptr},
        {"[1]", false, nullptr},
        {"[[1,]]", false, nullptr},
        {"[[1.5]]", false, nullptr},
        {"[[01]]", false, nullptr},
        {"[[1234567890123456789]]", false, nullptr},
        {"[[\"a]]", false, nullptr},
        {"[[\"\\ud83d\"]]", false, nullptr},
        {"[[\"\\x\"]]", false, nullptr},
        {"[[\"tab\there\"]]", false, nullptr},
        {"[[true]]", false, nullptr},
        {"[[{}]]", false, nullptr},
        {"[[]] []", false, nullptr},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szText);
        EXPECT_EQ(docstore::parseList(c.szText, vecEntries), c.bList);
        if (c.szFirst) {
            ASSERT_FALSE(vecEntries.empty());
            EXPECT_EQ(vecEntries[0][0].str, c.szFirst);
        }
    }
}

// The store writes wide texts into the lists and the member rows itself:
// byte for byte as the host converts them, and a list goes on after text().
TEST(ListCodec, WideTextsAreWrittenAsTheHostConvertsThem) {
    const std::wstring aTexts[] = {
        L"",
        L"PL(C)_EP",
        L"Say \"\u00e9\"\\\t\x01",
        L"\u6771\u4eac \u20ac",
        std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}, // a pair in UTF-16, two lone surrogates in UTF-32
        std::wstring{L'a', static_cast<wchar_t>(0xDC00), L'b'},                  // a lone low surrogate
        std::wstring{static_cast<wchar_t>(0xD800)},                              // a lone high surrogate at the end
    };
    for (const std::wstring& str : aTexts) {
        const std::string strHost = zksysbase::ZkStringUtil::ConvertWStringToString(str);
        std::string strOwn = "kept ";
        docstore::appendUtf8(str, strOwn);
        EXPECT_EQ(strOwn, "kept " + strHost);
        docstore::ListWriter wide, narrow;
        wide.beginEntry();
        wide.addText(std::wstring_view(str));
        narrow.beginEntry();
        narrow.addText(strHost);
        EXPECT_EQ(wide.text(), narrow.text());
    }
    if (sizeof(wchar_t) == 4) {
        std::string str;
        docstore::appendUtf8(std::wstring{static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0x110000)}, str);
        EXPECT_EQ(str, "\xF0\x9F\x98\x80\xEF\xBF\xBD"); // beyond Unicode: U+FFFD
    }

    docstore::ListWriter writer;
    writer.beginEntry();
    writer.addInt(1);
    EXPECT_EQ(writer.text(), "[[1]]");
    writer.addInt(2);
    EXPECT_EQ(writer.text(), "[[1,2]]");
    writer.beginEntry();
    writer.addQuoted("\"x\"");
    EXPECT_EQ(writer.text(), "[[1,2],[\"x\"]]");
    writer.clear();
    EXPECT_EQ(writer.text(), "[]");
}

} // namespace
