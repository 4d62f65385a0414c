// dlopen/dlsym of the importer plug-in.
#include "tgimport/PluginLoader.h"

#include <boost/filesystem.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace tgimport {

const char* const kFactorySymbol = "GetAMBestCSVImporter";

std::string defaultPluginPath() {
    char szExe[PATH_MAX];
    const ssize_t nLen = ::readlink("/proc/self/exe", szExe, sizeof(szExe) - 1);
    if (nLen <= 0)
        return "diDURara.so";
    szExe[nLen] = '\0';
    const boost::filesystem::path dir = boost::filesystem::path(szExe).parent_path();
    const boost::filesystem::path beside = dir / "diDURara.so";
    boost::system::error_code ec;
    if (boost::filesystem::exists(beside, ec))
        return beside.string();
    return (dir / TG_INSTALLED_PLUGIN).lexically_normal().string();
}

Plugin::Plugin(const std::string& strPath) : m_strPath(strPath) {
    boost::system::error_code ec;
    if (!boost::filesystem::exists(strPath, ec))
        throw PluginError("the plug-in " + strPath + " does not exist (name another with --plugin FILE)");
    // A path without a slash would make dlopen search the library path.
    const std::string strOpen = strPath.find('/') == std::string::npos ? "./" + strPath : strPath;
    m_pLibrary = ::dlopen(strOpen.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_pLibrary) {
        const char* szError = ::dlerror();
        throw PluginError("cannot load the plug-in " + strPath + ": " + (szError ? szError : "unknown error"));
    }
    ::dlerror();
    void* pSymbol = ::dlsym(m_pLibrary, kFactorySymbol);
    if (!pSymbol)
        throw PluginError("the plug-in " + strPath + " does not export " + kFactorySymbol +
                          " (is it an importer plug-in?)");
    m_pFactory = reinterpret_cast<Factory>(pSymbol);
    m_pBatchAccount = reinterpret_cast<ambest::GetBatchAccountFunction>(::dlsym(m_pLibrary, ambest::kBatchAccountSymbol));
}

bool Plugin::batchAccount(const zkdata::TGImporter& importer, ambest::BatchAccount& account) const {
    account = ambest::BatchAccount();
    account.nSize = sizeof account;
    return m_pBatchAccount && m_pBatchAccount(&importer, &account) == 0;
}

Plugin::~Plugin() {
    m_pImporter.reset();
    // The library is not closed; see the class comment.
}

zkdata::TGImporter& Plugin::createImporter(zkdata::ZkTriangleGroupMgrSmPtr pManager) {
    m_pImporter.reset();
    zkdata::TGImporter* pImporter = nullptr;
    try {
        pImporter = m_pFactory(pManager);
    } catch (const std::exception& e) {
        throw PluginError(std::string(kFactorySymbol) + " of the plug-in " + m_strPath + " failed: " + e.what());
    } catch (...) {
        throw PluginError(std::string(kFactorySymbol) + " of the plug-in " + m_strPath +
                          " failed with an unknown exception");
    }
    if (!pImporter)
        throw PluginError(std::string(kFactorySymbol) + " of the plug-in " + m_strPath + " made no importer");
    m_pImporter.reset(pImporter);
    return *m_pImporter;
}

} // namespace tgimport
