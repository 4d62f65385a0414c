// The host's two-line progress display with its abort request.
#pragma once

#include "host/HostApi.h"
#include "zksysbase/RefCounterProt.h"

#include <string>

namespace zksysbase {

//! Progress of long work on two lines and the user's request to stop it.
//! A report makes the calls in this order: progress, text, CheckForUserAbort, IsAborted.
class ZK_HOST_API DualAborter {
public:
    virtual ~DualAborter();
    virtual void ReportProgress1(int nPercent) = 0;
    virtual void ReportProgress2(int nPercent) = 0;
    virtual void ChangeText1(const std::wstring& strText) = 0;
    virtual void ChangeText2(const std::wstring& strText) = 0;
    //! Gives the user the chance to ask for an abort.
    virtual void CheckForUserAbort() = 0;
    //! True once the user has cancelled.
    virtual bool IsAborted() const = 0;
};

typedef SmartRefCountedPtr<DualAborter> DualAborterSmPtr;

} // namespace zksysbase
