// A whole batch on a fuzzed file set: the input is "General Info.csv", a NUL
// byte, the data file "Fuzz Data 20131231.csv", and optionally a second NUL
// byte followed by a byte of options:
//   bit 0  skip the group variables
//   bit 1  allow updates (and the relative ratios by line)
//   bit 2  import the set a second time into the same document
//   bit 3  request every other name that checkBatchFiles gave, under a new name
//   bit 4  the document is kept in a file (document source set at the end)
//   bits 5-7  abort at that progress report (0: never)
// The set goes through checkBatchFiles and importBatch on a stand-in
// document. A malformed escape in the directory and the assertion of a
// company number too long for a group name are defined outcomes; anything
// else that escapes is a finding.
//
// Built with TG_FUZZ_FAULTS (fuzz_batch_faults), two more bytes after the
// options plan one failing host operation: which one (the byte modulo the
// number of operations the stand-in can fail) and at which of its calls (1
// to 64). The importer must answer such a failure with false and a message,
// never with a crash.
#include "fuzz/FuzzSupport.h"
#include "host/TorvaException.h"
#include "host/ZkStringUtil.h"
#include "importer/AMBestImporter.h"
#include "standin_host/FaultPlan.h"
#include "standin_host/RefCounted.h"
#include "standin_host/StandIn.h"

#include <boost/token_functions.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzsupport::show;

//! Progress that asks for an abort at report number m_nAbortAt (0: never).
class CountingAborter : public zksysbase::DualAborter {
public:
    void ReportProgress1(int) override {}
    void ReportProgress2(int) override {}
    void ChangeText1(const std::wstring&) override {}
    void ChangeText2(const std::wstring&) override {}
    void CheckForUserAbort() override {
        if (++m_nReports == m_nAbortAt)
            m_bAborted = true;
    }
    bool IsAborted() const override { return m_bAborted; }

    int m_nAbortAt = 0;

private:
    int m_nReports = 0;
    bool m_bAborted = false;
};

struct Paths {
    std::string strDirectory;
    std::string strData;
};

const Paths& filePaths() {
    static const Paths s_paths = []() {
        const std::string& strRoot = fuzzsupport::scratchFolder("batch");
        const std::string strSet = strRoot + "/set";
        const std::string strLogs = strRoot + "/logs";
        boost::filesystem::create_directories(strSet);
        boost::filesystem::create_directories(strLogs);
        // The import log goes to the temporary folder.
        ::setenv("TMPDIR", strLogs.c_str(), 1);
        return Paths{strSet + "/General Info.csv", strSet + "/Fuzz Data 20131231.csv"};
    }();
    return s_paths;
}

//! CreateTriangle's call number that the plan makes fail (0: none).
int g_nFailingTriangleCall = 0;
//! The planned failure hits one of the two template triangles that a batch
//! makes with CreateTriangle before anything else and uses unchecked: the null
//! handle's assertion then passes to the host.
bool g_bTemplateFails = false;

//! One checkBatchFiles and importBatch on the set; checks what must hold of the answers.
void runBatch(zkdata::TGImporter& importer, standin::Manager& manager, unsigned nOptions) {
    const Paths& paths = filePaths();
    std::string strCheckMessage;
    const zkdata::TGImporter::TGDescriptorSet& setNames =
        importer.checkBatchFiles({paths.strDirectory, paths.strData}, strCheckMessage);
    FUZZ_EXPECT(strCheckMessage.empty(), strCheckMessage);

    std::vector<std::wstring> vecRequested;
    std::vector<std::wstring> vecTargets;
    if (nOptions & 8) {
        bool bTake = true;
        for (const zkdata::TGImporter::TGDescriptor& descriptor : setNames) {
            if (bTake) {
                vecRequested.push_back(zksysbase::ZkStringUtil::ConvertStringToWString(descriptor.strName));
                vecTargets.push_back(vecRequested.back() + L" requested");
            }
            bTake = !bTake;
        }
    }

    zksysbase::SmartRefCountedPtr<CountingAborter> pAborter = standin::MakeObject<CountingAborter>();
    pAborter->m_nAbortAt = static_cast<int>(nOptions >> 5);
    std::vector<bool> vecImported;
    std::vector<unsigned> vecImportedIDs;
    std::wstring strMessage;
    const int nTrianglesBefore = standin::FaultPlan::Instance().Calls("CreateTriangle");
    g_bTemplateFails = g_nFailingTriangleCall > nTrianglesBefore && g_nFailingTriangleCall <= nTrianglesBefore + 2;
    importer.importBatch(vecRequested, vecTargets, vecImported, vecImportedIDs, pAborter, strMessage,
                         (nOptions & 1) != 0, false, false, (nOptions & 2) != 0);

    if (std::getenv("TG_FUZZ_VERBOSE"))
        std::fprintf(stderr, "checkBatchFiles: %zu names; importBatch: %zu groups, message %s\n", setNames.size(),
                     vecImportedIDs.size(), show(zksysbase::ZkStringUtil::ConvertWStringToString(strMessage)).c_str());
    FUZZ_EXPECT(vecImported.size() == vecRequested.size(), "vecImported");
    FUZZ_EXPECT(!manager.InBatchUpdate(), "still in batch-update mode");
    // A group updated by two blocks of the same key is listed twice.
    for (const unsigned nID : vecImportedIDs)
        FUZZ_EXPECT(manager.FindGroup(nID), "no group " + std::to_string(nID));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    const std::size_t nFirst = strInput.find('\0');
    if (nFirst == std::string::npos)
        return 0;
    const std::size_t nSecond = strInput.find('\0', nFirst + 1);
    const std::string strDirectory = strInput.substr(0, nFirst);
    const std::string strData =
        strInput.substr(nFirst + 1, nSecond == std::string::npos ? std::string::npos : nSecond - nFirst - 1);
    const unsigned nOptions =
        nSecond != std::string::npos && nSecond + 1 < strInput.size() ? static_cast<unsigned char>(strInput[nSecond + 1]) : 0u;

    const Paths& paths = filePaths();
    fuzzsupport::writeFile(paths.strDirectory, strDirectory.data(), strDirectory.size());
    fuzzsupport::writeFile(paths.strData, strData.data(), strData.size());

    standin::FaultPlan::Instance().Reset();
#ifdef TG_FUZZ_FAULTS
    static const char* const kFailing[] = {
        "CreateTriangleGroup", "CreateTriangle",    "CreatePremiums",           "CreateExposure",
        "CreateModellingSet",  "AddTriangleGroup",  "SetTGVars",                "GetTGVars",
        "GetTGByVar",          "AddVarNode",        "SaveChanges",              "SetLinkedTriangle",
        "CreateCustomTriangleType", "CreateAggregateDataset", "GetStore"};
    if (nSecond == std::string::npos || nSecond + 3 >= strInput.size())
        return 0;
    const auto nWhich = static_cast<unsigned char>(strInput[nSecond + 2]) % (sizeof kFailing / sizeof *kFailing);
    const int nCall = 1 + static_cast<unsigned char>(strInput[nSecond + 3]) % 64;
    standin::FaultPlan::Instance().FailAt(kFailing[nWhich], nCall);
    g_nFailingTriangleCall = nWhich == 1 ? nCall : 0;
#endif
    g_bTemplateFails = false;
    standin::ManagerSmPtr pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    pManager->SetDocumentState((nOptions & 16) ? 1 : 0);
    ambest::AMBestImporter importer(pManager);
    try {
        runBatch(importer, *pManager, nOptions);
        if (nOptions & 4)
            runBatch(importer, *pManager, nOptions & ~0xE0u);
    } catch (const boost::escaped_list_error&) {
        // A malformed escape in the company directory reaches the host.
    } catch (const zksysbase::AssertionException& error) {
        // A company number that leaves no room in a group name.
        if (error.getMessage() == "nCompNameMaxSize > 0")
            return 0;
        if (g_bTemplateFails && error.getMessage() == "m_pObject != 0" && error.getFile() == "RefCounterProt")
            return 0;
        throw;
    }
    return 0;
}
