// Loading an importer plug-in the way a host does: by file, then by the one
// exported factory symbol.
#pragma once

#include "host/DataModel.h"
#include "host/TGImporter.h"
#include "importer/BatchAccount.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace tgimport {

//! The plug-in cannot be used: its file, its symbol or its factory failed.
//! The text names the file and the symbol.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The factory every importer plug-in exports.
extern const char* const kFactorySymbol;

//! The plug-in file beside the running program (found through /proc/self/exe),
//! else where an installation puts it: PREFIX/lib/tgimport/ for PREFIX/bin/tgimport.
std::string defaultPluginPath();

//! A loaded plug-in library and the importer made by its factory.
//!
//! The library stays loaded for the life of the process: objects the host
//! keeps may carry code of the plug-in (its instances of the triangle
//! template), so unloading it before the host is gone would leave them
//! pointing at nothing.
class Plugin {
public:
    //! Loads \p strPath and looks up kFactorySymbol.
    //! \warning throws PluginError naming the file (and the symbol) on failure.
    explicit Plugin(const std::string& strPath);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    //! Calls the factory with \p pManager. The importer is deleted through its
    //! virtual destructor when the Plugin object goes.
    //! \warning throws PluginError when the factory throws or answers null.
    zkdata::TGImporter& createImporter(zkdata::ZkTriangleGroupMgrSmPtr pManager);
    const std::string& path() const { return m_strPath; }
    //! The account of the last batch of \p importer (one of this plug-in's),
    //! through the plug-in's optional symbol ambest::kBatchAccountSymbol.
    //! \return false when the plug-in has none or refuses.
    bool batchAccount(const zkdata::TGImporter& importer, ambest::BatchAccount& account) const;

private:
    typedef zkdata::TGImporter* (*Factory)(zkdata::ZkTriangleGroupMgrSmPtr);

    std::string m_strPath;
    void* m_pLibrary = nullptr;
    Factory m_pFactory = nullptr;
    ambest::GetBatchAccountFunction m_pBatchAccount = nullptr;
    std::unique_ptr<zkdata::TGImporter> m_pImporter;
};

} // namespace tgimport
