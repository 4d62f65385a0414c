// The progress reports of a batch.
#include "postprocess/BatchProgress.h"

namespace ambest {

// Sends the percentage and text to the chosen line of the host's progress object, then polls for
// the user's abort, which announces the changed groups before batch-update mode ends and returns
// false.
bool BatchProgress::reportProgress(int nPercent, const std::wstring& strText, bool bFirstLine) {
    if (!m_pAborter)
        return true;
    if (bFirstLine) {
        m_pAborter->ReportProgress1(nPercent);
        m_pAborter->ChangeText1(strText);
    } else {
        m_pAborter->ReportProgress2(nPercent);
        m_pAborter->ChangeText2(strText);
    }
    m_pAborter->CheckForUserAbort();
    if (!m_pAborter->IsAborted())
        return true;
    m_manager.NotifyChange(kGroupsChanged);
    m_manager.SetBatchUpdate(false);
    return false;
}

} // namespace ambest
