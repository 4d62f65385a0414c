// The plug-in's one exported symbol: the factory the host looks up by name.
#include "importer/AMBestImporter.h"

#include <new>

#ifdef _WIN32
#define TG_PLUGIN_EXPORT __declspec(dllexport)
#else
#define TG_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TG_PLUGIN_EXPORT zkdata::TGImporter*
GetAMBestCSVImporter(zkdata::ZkTriangleGroupMgrSmPtr pManager) {
    return new (std::nothrow) ambest::AMBestImporter(pManager);
}
