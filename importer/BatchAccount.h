// What a batch leaves beside its result and message, for a host that asks:
// the counts of the rows it passed over, and whether its log and its account
// of unused rows were written whole. The plug-in exports it under a second
// symbol (kBatchAccountSymbol), which a host that does not know it never
// looks up; tgimport takes the account's counts from it instead of reading
// the account's file back, and learns of a log or an account that the system
// did not let the importer write.
#pragma once

#include "input/RowAccount.h"

#include <cstdint>

namespace ambest {

//! The answer of kBatchAccountSymbol, plain data of a fixed layout.
struct BatchAccount {
    //! sizeof(BatchAccount), set by the caller: a plug-in built with another
    //! layout (another number of reasons) refuses to fill it.
    std::uint32_t nSize;
    //! The exact count of each reason (UnusedReason as the index), as
    //! RowAccount::count gives it.
    std::int64_t anCount[kUnusedReasons];
    //! The system's error number of the first write of the log that failed; 0
    //! when the log was written whole (or the batch made none).
    std::int32_t nLogError;
    //! The same for the account; 0 when it was written whole or there was
    //! nothing to write. An account that failed is not left behind.
    std::int32_t nAccountError;
};

//! The exported function: fills \p pAccount with the last batch of
//! \p pImporter (an importer that the same plug-in's factory made).
//! \return 0 when filled; -1 when the sizes differ or the importer is not this plug-in's.
typedef int (*GetBatchAccountFunction)(const void* pImporter, BatchAccount* pAccount);
constexpr const char* kBatchAccountSymbol = "GetAMBestBatchAccount";

} // namespace ambest
