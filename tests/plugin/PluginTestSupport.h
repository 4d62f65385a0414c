// The plug-in as the host sees it: loaded as a library, its one factory
// looked up by name, importers made and deleted through the base class.
#pragma once

#include "importer/BatchAccount.h"
#include "tests/importer/BatchTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plugintest {

using namespace importertest;

typedef zkdata::TGImporter* (*ImporterFactory)(zkdata::ZkTriangleGroupMgrSmPtr);

//! The plug-in library, loaded once for the test process and never unloaded.
inline void* PluginLibrary() {
    static void* s_pLibrary = []() {
        void* pLibrary = portable::OpenLibrary(TG_PLUGIN_PATH);
        if (!pLibrary)
            throw std::runtime_error(std::string("cannot load ") + TG_PLUGIN_PATH + ": " + portable::LibraryError());
        return pLibrary;
    }();
    return s_pLibrary;
}

//! The symbol \p szName of the plug-in. \warning throws when it has none.
inline void* PluginSymbol(const char* szName) {
    void* pSymbol = portable::FindSymbol(PluginLibrary(), szName);
    if (!pSymbol)
        throw std::runtime_error(std::string("no ") + szName + " in " + TG_PLUGIN_PATH);
    return pSymbol;
}

inline ImporterFactory PluginFactory() {
    static ImporterFactory s_pFactory = reinterpret_cast<ImporterFactory>(PluginSymbol("GetAMBestCSVImporter"));
    return s_pFactory;
}

//! The account of the last batch of \p importer, as the plug-in's second symbol gives it.
inline ambest::BatchAccount PluginBatchAccount(const zkdata::TGImporter& importer) {
    static const auto s_pGet = reinterpret_cast<ambest::GetBatchAccountFunction>(
        PluginSymbol(ambest::kBatchAccountSymbol));
    ambest::BatchAccount account{};
    account.nSize = sizeof account;
    if (s_pGet(&importer, &account) != 0)
        throw std::runtime_error("the plug-in refused the account");
    return account;
}

//! A new importer of the plug-in on \p pManager; deleted through its virtual destructor.
inline std::unique_ptr<zkdata::TGImporter> MakePluginImporter(const standin::ManagerSmPtr& pManager) {
    return std::unique_ptr<zkdata::TGImporter>(PluginFactory()(pManager));
}

//! A fixture folder of tests/fixtures/batch.
inline std::string FixtureFolder(const std::string& strName) {
    return std::string(TG_FIXTURES_DIR) + "/batch/" + strName;
}

//! The calls of the batch-update bracket and the document state in the manager's log.
inline std::vector<std::string> BracketCalls(const standin::Manager& manager) {
    return CallsOf(manager, {"NotifyChange", "SetBatchUpdate", "GetDocumentState", "SetDocumentSource"});
}

} // namespace plugintest
