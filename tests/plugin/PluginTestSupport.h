// The plug-in as the host sees it: loaded as a library, its one factory
// looked up by name, importers made and deleted through the base class.
#pragma once

#include "tests/importer/BatchTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plugintest {

using namespace importertest;

typedef zkdata::TGImporter* (*ImporterFactory)(zkdata::ZkTriangleGroupMgrSmPtr);

//! The plug-in, loaded once for the test process and never unloaded.
inline ImporterFactory PluginFactory() {
    static ImporterFactory s_pFactory = []() -> ImporterFactory {
        void* pLibrary = portable::OpenLibrary(TG_PLUGIN_PATH);
        if (!pLibrary)
            throw std::runtime_error(std::string("cannot load ") + TG_PLUGIN_PATH + ": " + portable::LibraryError());
        void* pSymbol = portable::FindSymbol(pLibrary, "GetAMBestCSVImporter");
        if (!pSymbol)
            throw std::runtime_error(std::string("no GetAMBestCSVImporter in ") + TG_PLUGIN_PATH);
        return reinterpret_cast<ImporterFactory>(pSymbol);
    }();
    return s_pFactory;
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
