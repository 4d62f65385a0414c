// Loading the plug-in: its exported factory, an importer's life on a
// manager, and a user locale that is not installed.
#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace plugintest {
namespace {

TEST(PluginLoad, FactoryMakesAnImporterThatReleasesTheManager) {
    void* pLibrary = portable::OpenLibrary(TG_PLUGIN_PATH);
    ASSERT_NE(nullptr, pLibrary) << portable::LibraryError();
    void* pSymbol = portable::FindSymbol(pLibrary, "GetAMBestCSVImporter");
    ASSERT_NE(nullptr, pSymbol) << "the plug-in does not export GetAMBestCSVImporter";
    // Nothing else is exported.
    EXPECT_EQ(nullptr, portable::FindSymbol(pLibrary, "_ZN6ambest14AMBestImporterC1EN9zksysbase18SmartRefCountedPtrIN6zkdata22ZkTriangleGroupMgrProtEEE"));
    const ImporterFactory pFactory = reinterpret_cast<ImporterFactory>(pSymbol);

    {
        standin::ManagerSmPtr pManager = standin::MakeManager();
        const long nBefore = pManager.getRefCounter()->GetRefCount();
        zkdata::TGImporter* pImporter = pFactory(pManager);
        ASSERT_NE(nullptr, pImporter);
        EXPECT_EQ(nBefore + 1, pManager.getRefCounter()->GetRefCount());
        EXPECT_EQ("CSV from A.M.Best (*.csv)|*.csv", pImporter->getFileFilter());
        EXPECT_TRUE(pImporter->isValidExtension("CSV"));
        EXPECT_FALSE(pImporter->isValidExtension(".csv"));
        EXPECT_EQ(0, pImporter->defaultQueryA(0));
        EXPECT_EQ(0, pImporter->defaultQueryB(0));
        EXPECT_TRUE(pImporter->getLogFile().empty());
        delete pImporter;
        EXPECT_EQ(nBefore, pManager.getRefCounter()->GetRefCount());
    }
    EXPECT_TRUE(portable::CloseLibrary(pLibrary));
}

// On Windows the user's locale is the classic one and cannot be missing.
#ifndef _WIN32
TEST(PluginChild, DISABLED_LocaleNotInstalled) {
    // Loading succeeds; the user's locale is made, and fails, in the factory.
    void* pLibrary = portable::OpenLibrary(TG_PLUGIN_PATH);
    ASSERT_NE(nullptr, pLibrary) << portable::LibraryError();
    const ImporterFactory pFactory =
        reinterpret_cast<ImporterFactory>(portable::FindSymbol(pLibrary, "GetAMBestCSVImporter"));
    ASSERT_NE(nullptr, pFactory);
    standin::ManagerSmPtr pManager = standin::MakeManager();
    const long nBefore = pManager.getRefCounter()->GetRefCount();
    EXPECT_THROW(pFactory(pManager), std::runtime_error);
    EXPECT_EQ(nBefore, pManager.getRefCounter()->GetRefCount());
}

TEST(PluginLoad, LocaleThatIsNotInstalledFailsTheFactoryNotTheLoading) {
    const ChildResult result = RunChildTest("PluginChild.DISABLED_LocaleNotInstalled", {{"LC_ALL", "xx_NOWHERE.UTF-8"}});
    EXPECT_EQ(0, result.nExitCode) << result.strOutput;
}
#endif

} // namespace
} // namespace plugintest
