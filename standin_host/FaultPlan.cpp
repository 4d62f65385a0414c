#include "standin_host/FaultPlan.h"

namespace standin {

FaultPlan& FaultPlan::Instance() {
    static FaultPlan plan;
    return plan;
}

void FaultPlan::FailAt(const std::string& strOperation, int nCall) {
    m_mapFailAt[strOperation] = m_mapCalls[strOperation] + nCall;
}

void FaultPlan::Reset() {
    m_mapCalls.clear();
    m_mapFailAt.clear();
}

bool FaultPlan::ShouldFail(const std::string& strOperation) {
    const int nCall = ++m_mapCalls[strOperation];
    auto it = m_mapFailAt.find(strOperation);
    if (it == m_mapFailAt.end() || it->second != nCall)
        return false;
    m_mapFailAt.erase(it);
    return true;
}

int FaultPlan::Calls(const std::string& strOperation) const {
    auto it = m_mapCalls.find(strOperation);
    return it == m_mapCalls.end() ? 0 : it->second;
}

} // namespace standin
