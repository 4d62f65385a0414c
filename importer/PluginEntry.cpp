// The plug-in's one exported symbol: the factory the host looks up by name.
#include "importer/AMBestImporter.h"

#include <new>

extern "C" __attribute__((visibility("default"))) zkdata::TGImporter*
GetAMBestCSVImporter(zkdata::ZkTriangleGroupMgrSmPtr pManager) {
    return new (std::nothrow) ambest::AMBestImporter(pManager);
}
