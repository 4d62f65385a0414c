// The plug-in's exported symbols: the factory the host looks up by name, and
// the account of the last batch for a host that asks for it (BatchAccount.h).
#include "importer/AMBestImporter.h"
#include "importer/BatchAccount.h"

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

extern "C" TG_PLUGIN_EXPORT int GetAMBestBatchAccount(const void* pImporter, ambest::BatchAccount* pAccount) {
    const auto* pOurs = dynamic_cast<const ambest::AMBestImporter*>(static_cast<const zkdata::TGImporter*>(pImporter));
    if (!pOurs || !pAccount || pAccount->nSize != sizeof(ambest::BatchAccount))
        return -1;
    for (std::size_t n = 0; n < ambest::kUnusedReasons; ++n)
        pAccount->anCount[n] = pOurs->account().count(static_cast<ambest::UnusedReason>(n));
    pAccount->nLogError = pOurs->logError();
    pAccount->nAccountError = pOurs->accountError();
    return 0;
}
