// The progress of a batch as the host shows it: two lines of percentage and
// text, and the user's abort, which ends the batch-update mode.
#pragma once

#include "host/DataModel.h"
#include "host/DualAborter.h"

#include <string>

namespace ambest {

//! Reports progress to the host's progress object of one batch.
class BatchProgress {
public:
    //! \p manager must outlive the object; \p pAborter may be null: every
    //! report then answers true.
    BatchProgress(zkdata::ZkTriangleGroupMgrProt& manager, zksysbase::DualAborterSmPtr pAborter)
        : m_manager(manager), m_pAborter(pAborter) {}

    //! One progress report on the first (\p bFirstLine) or second line.
    //! \return false when the user has aborted (after NotifyChange(8) and SetBatchUpdate(false)).
    bool reportProgress(int nPercent, const std::wstring& strText, bool bFirstLine);

private:
    zkdata::ZkTriangleGroupMgrProt& m_manager;
    zksysbase::DualAborterSmPtr m_pAborter;
};

//! The NotifyChange code of a changed set of groups.
constexpr int kGroupsChanged = 8;

} // namespace ambest
