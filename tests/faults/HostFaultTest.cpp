// Faults of the host: every operation of the stand-in host that can fail is
// made to fail once, at each of several of the calls a batch makes of it, on
// a stand-in document kept in SQLite by the document store. Each batch must
// end with the text the importer defines (or go on where the importer passes
// over the failure), leave the batch-update mode off and the log closed with
// the message, and leave a document of whole groups only: every group it holds
// has the members that a clean import gives that group.
#include "tests/support/Tgimport.h"
#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace faulttest {
namespace {

using namespace plugintest;
using clitest::GroupMembers;
using clitest::GroupVariables;
namespace fs = boost::filesystem;

const std::string kSummaryOfTen = "\n10 triangle groups were created.";
const std::string kSummaryOfTenUpdated = "\n10 triangle groups were updated.";

//! What one batch on a document left.
struct BatchRun {
    bool bThrew = false;
    std::string strException;
    BatchResult batch;
    bool bInBatchUpdate = false;
    int nStoreDepth = 0;
    std::string strLogPath;
    std::string strLog;
    std::map<std::string, std::string> mapMembers;   //!< by group, from the reopened document
    std::map<std::string, std::string> mapVariables; //!< by group, from the reopened document
    std::string strIntegrity;
};

//! The operations of the stand-in host that can fail, with the builder's
//! texts a failure of each may lead to and whether the importer may pass over it.
struct Operation {
    const char* szName;
    //! "X" stands for "<group>: failed in X()"; "=T" for the whole text T, alone or followed by the summary.
    std::vector<std::string> vecTexts;
    bool bMayPassOver;
    //! The first this many calls come before the log, where a null handle is
    //! dereferenced: the handle's assertion passes to the host.
    int nRaisingCalls = 0;
};

// operation                 texts that may follow                                  passed over
const std::vector<Operation> kOperations = {
    {"CreateTriangleGroup", {"CreateTriangleGroup"}, false},
    {"AddTriangleGroup", {"AddTriangleGroup"}, false},
    {"GetTGVars",
     {"GetTGVars", "= Failed to access TG variables in postprocessing that calculates relative ratios.",
      "= GetTGVars() failed."},
     false},
    {"CreatePremiums", {"CreatePremiums"}, false},
    {"CreateExposure", {"CreateExposure"}, false},
    // Members, and the targets of decumulations and substitutions (a substitution is passed over).
    // The first two calls make the batch's template triangles.
    {"CreateTriangle", {"CreateTriangleWithData", "DecumulateTriangle"}, true, 2},
    // Every triangle's own set, and the sets of substitutions and normalisations (passed over).
    {"CreateModellingSet", {"CreateDatasetForTriangle", "AggregateTriangles"}, true},
    {"SaveChanges", {"SaveChanges"}, false},
    {"GetStore", {"SaveChanges"}, false},
    {"CreateAggregateDataset", {"AggregateTriangles"}, true},
    {"AddVarNode",
     {"AddVarNode", "= Failed to add TG variables in postprocessing that calculates relative ratios.",
      "= AddTGVar() failed to save TG variables in postprocessing that calculates relative ratios."},
     false},
    {"SetTGVars", {"SetTGVars", "= Failed to save TG variables in postprocessing that calculates relative ratios."},
     false},
    {"GetTGByVar", {"= GetTGByVar() failed."}, false},
    // Case-reserve links are passed over.
    {"SetLinkedTriangle", {}, true},
    {"CreateCustomTriangleType", {"=CreateCustomTriangleType() failed"}, true},
};

//! Whether \p strMessage is one of the texts \p op allows; "<group>: failed in X()"
//! may name any group of \p mapGroups.
bool IsDefinedText(const Operation& op, const std::string& strMessage, const std::string& strSummary,
                   const std::map<std::string, std::string>& mapGroups) {
    for (const std::string& strText : op.vecTexts) {
        if (strText[0] == '=') {
            // The relative-ratio pass's text comes before the summary.
            const std::string strWhole = strText.substr(1);
            if (strMessage == strWhole || strMessage == strWhole + strSummary)
                return true;
            continue;
        }
        for (const auto& group : mapGroups)
            if (strMessage == group.first + ": failed in " + strText + "()")
                return true;
    }
    return false;
}

//! The calls of \p nCalls to fail: the first five and the last.
std::vector<int> CallsToFail(int nCalls) {
    std::set<int> setCalls;
    for (int n = 1; n <= std::min(nCalls, 5); ++n)
        setCalls.insert(n);
    if (nCalls > 0)
        setCalls.insert(nCalls);
    return std::vector<int>(setCalls.begin(), setCalls.end());
}

class HostFaultTest : public FileSetTest {
protected:
    //! Runs a batch failing each operation at each chosen call, every run on a
    //! document that \p freshDoc makes, and checks what each left.
    //! \p mapVarsBefore: the variables the document held before the batch.
    void CheckFaultRuns(const std::function<fs::path()>& freshDoc, bool bAllowUpdate, const std::string& strSummary,
                        const std::map<std::string, std::string>& mapVarsBefore);

    std::vector<std::string> Files() const {
        const std::string strDir = FixtureFolder("two_lines");
        return {strDir + "/Fixture Sched1 20131231.csv", strDir + "/Fixture Sched2 20131231.csv"};
    }

    //! One batch on the document \p doc (created when missing), the fault plan
    //! set by \p plan after the document was loaded.
    BatchRun RunOn(const fs::path& doc, bool bAllowUpdate, const std::function<void()>& plan) const {
        BatchRun run;
        {
            standin::ManagerSmPtr pManager = standin::MakeManager();
            pManager->SetCallLogEnabled(false);
            docstore::DocumentStore store(doc.string(), true);
            store.attach(pManager);
            std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
            standin::FaultPlan::Instance().Reset();
            plan();
            try {
                run.batch = RunBatch(*pImporter, Files(), zksysbase::DualAborterSmPtr(), bAllowUpdate);
            } catch (const std::exception& e) {
                run.bThrew = true;
                run.strException = e.what();
            }
            run.bInBatchUpdate = pManager->InBatchUpdate();
            run.nStoreDepth = store.updateDepth();
            run.strLogPath = Narrow(pImporter->getLogFile());
            if (!run.strLogPath.empty())
                run.strLog = ReadFile(run.strLogPath);
            // As a host does after an error out of the importer: the document as it was.
            if (run.bThrew)
                store.rollback();
            pImporter.reset();
            store.detach();
        }
        standin::FaultPlan::Instance().Reset();
        run.mapMembers = GroupMembers(doc);
        run.mapVariables = GroupVariables(doc);
        run.strIntegrity = clitest::Sql(doc).value("PRAGMA integrity_check");
        return run;
    }

    fs::path Doc(const std::string& strName) const { return m_logs.path() / (strName + ".tgdb"); }
};

TEST_F(HostFaultTest, EveryOperationFailingOnceInAFirstImport) {
    int nDoc = 0;
    CheckFaultRuns([&] { return Doc("first-" + std::to_string(++nDoc)); }, false, kSummaryOfTen, {});
}

TEST_F(HostFaultTest, EveryOperationFailingOnceInAnUpdate) {
    // The document every run starts from: a clean first import.
    const fs::path seed = Doc("seed");
    const BatchRun first = RunOn(seed, false, [] {});
    ASSERT_TRUE(first.batch.bResult) << Narrow(first.batch.strMessage);
    int nDoc = 0;
    CheckFaultRuns(
        [&] {
            const fs::path doc = Doc("update-" + std::to_string(++nDoc));
            fs::copy_file(seed, doc, fs::copy_option::overwrite_if_exists);
            return doc;
        },
        true, kSummaryOfTenUpdated, first.mapVariables);
}

void HostFaultTest::CheckFaultRuns(const std::function<fs::path()>& freshDoc, bool bAllowUpdate,
                                   const std::string& strSummary,
                                   const std::map<std::string, std::string>& mapVarsBefore) {
    // Step 1: a clean run counts every operation's calls and gives the whole groups.
    std::map<std::string, int> mapCalls;
    const BatchRun clean = RunOn(freshDoc(), bAllowUpdate, [] {});
    ASSERT_FALSE(clean.bThrew) << clean.strException;
    ASSERT_TRUE(clean.batch.bResult) << Narrow(clean.batch.strMessage);
    ASSERT_EQ(strSummary, Narrow(clean.batch.strMessage));
    ASSERT_EQ(10u, clean.mapMembers.size());

    {
        // The counts of the clean run, taken again with a plan that fails nothing.
        standin::ManagerSmPtr pManager = standin::MakeManager();
        pManager->SetCallLogEnabled(false);
        const fs::path doc = freshDoc();
        docstore::DocumentStore store(doc.string(), true);
        store.attach(pManager);
        std::unique_ptr<zkdata::TGImporter> pImporter = MakePluginImporter(pManager);
        standin::FaultPlan::Instance().Reset();
        RunBatch(*pImporter, Files(), zksysbase::DualAborterSmPtr(), bAllowUpdate);
        for (const Operation& op : kOperations)
            mapCalls[op.szName] = standin::FaultPlan::Instance().Calls(op.szName);
        standin::FaultPlan::Instance().Reset();
        pImporter.reset();
        store.detach();
    }

    // Step 2: each operation failing at each chosen call.
    int nRuns = 0;
    for (const Operation& op : kOperations) {
        for (const int nCall : CallsToFail(mapCalls[op.szName])) {
            const std::string strWhat = std::string(op.szName) + " failing at call " + std::to_string(nCall) + " of " +
                                        std::to_string(mapCalls[op.szName]);
            SCOPED_TRACE(strWhat);
            ++nRuns;
            const std::string strOp = op.szName;
            const BatchRun run = RunOn(freshDoc(), bAllowUpdate,
                                         [&] { standin::FaultPlan::Instance().FailAt(strOp, nCall); });
            if (nCall <= op.nRaisingCalls) {
                // Before the log and the bracket: nothing to close, the document as it was.
                EXPECT_TRUE(run.bThrew);
                EXPECT_EQ("m_pObject != 0", run.strException);
                EXPECT_FALSE(run.bInBatchUpdate);
                EXPECT_TRUE(run.strLogPath.empty());
                EXPECT_EQ(bAllowUpdate ? clean.mapMembers.size() : 0u, run.mapMembers.size());
                continue;
            }
            EXPECT_FALSE(run.bThrew) << run.strException;
            const std::string strMessage = Narrow(run.batch.strMessage);

            // The batch ends with a defined text, or goes on when the failure is passed over.
            if (run.batch.bResult) {
                EXPECT_TRUE(op.bMayPassOver) << strMessage;
                EXPECT_EQ(strSummary, strMessage);
            } else {
                EXPECT_TRUE(IsDefinedText(op, strMessage, strSummary, clean.mapMembers)) << strMessage;
            }
            // The bracket is closed, in the host and in the document.
            EXPECT_FALSE(run.bInBatchUpdate);
            EXPECT_EQ(0, run.nStoreDepth);
            // The log, when one was opened, ends with the message.
            if (!run.strLogPath.empty()) {
                ASSERT_GE(run.strLog.size(), strMessage.size());
                EXPECT_EQ(strMessage, run.strLog.substr(run.strLog.size() - strMessage.size()));
            } else {
                EXPECT_FALSE(run.batch.bResult);
            }

            // Whole groups only: every group of the document as a clean import made it; a
            // passed-over failure may leave one group without the member it could not make.
            EXPECT_EQ("ok", run.strIntegrity);
            int nShort = 0;
            for (const auto& group : run.mapMembers) {
                const auto itClean = clean.mapMembers.find(group.first);
                ASSERT_NE(clean.mapMembers.end(), itClean) << group.first;
                if (group.second == itClean->second)
                    continue;
                ++nShort;
                EXPECT_TRUE(run.batch.bResult && op.bMayPassOver) << group.first << ": " << group.second;
            }
            EXPECT_LE(nShort, 1);
            // Groups built before a failure stay; an update leaves every group in the document.
            if (bAllowUpdate || run.batch.bResult) {
                EXPECT_EQ(clean.mapMembers.size(), run.mapMembers.size());
            }
            for (const unsigned nID : run.batch.vecImportedIDs)
                EXPECT_LE(nID, 10u);
            EXPECT_GE(run.mapMembers.size(), run.batch.vecImportedIDs.size());

            // Variables: those of a clean run, less the relative ratios when the pass did
            // not reach the group; those the document held before; or, for the group of a
            // first import that failed in them, none.
            for (const auto& group : run.mapVariables) {
                const std::string& strClean = clean.mapVariables.at(group.first);
                std::string strWithout;
                for (std::size_t nAt = 0, nEnd; nAt < strClean.size(); nAt = nEnd + 1) {
                    nEnd = strClean.find(';', nAt);
                    const std::string strVar = strClean.substr(nAt, nEnd - nAt + 1);
                    if (strVar.compare(0, 9, "Relative ") != 0)
                        strWithout += strVar;
                }
                const auto itBefore = mapVarsBefore.find(group.first);
                EXPECT_TRUE(group.second == strClean || group.second == strWithout ||
                            (itBefore != mapVarsBefore.end() && group.second == itBefore->second) ||
                            (!bAllowUpdate && group.second.empty()))
                    << group.first << ": " << group.second;
            }
        }
    }
    EXPECT_GT(nRuns, 40);
}

} // namespace
} // namespace faulttest
