#include "standin_host/FaultPlan.h"

namespace standin {

FaultPlan& FaultPlan::Instance() {
    static FaultPlan plan;
    return plan;
}

int& FaultPlan::callCount(std::string_view strOperation) {
    auto it = m_mapCalls.find(strOperation);
    if (it == m_mapCalls.end())
        it = m_mapCalls.emplace(std::string(strOperation), 0).first;
    return it->second;
}

void FaultPlan::FailAt(std::string_view strOperation, int nCall) {
    const int nAt = callCount(strOperation) + nCall;
    auto it = m_mapFailAt.find(strOperation);
    if (it == m_mapFailAt.end())
        m_mapFailAt.emplace(std::string(strOperation), nAt);
    else
        it->second = nAt;
}

void FaultPlan::Reset() {
    m_mapCalls.clear();
    m_mapFailAt.clear();
}

bool FaultPlan::ShouldFail(std::string_view strOperation) {
    const int nCall = ++callCount(strOperation);
    if (m_mapFailAt.empty())
        return false;
    auto it = m_mapFailAt.find(strOperation);
    if (it == m_mapFailAt.end() || it->second != nCall)
        return false;
    m_mapFailAt.erase(it);
    return true;
}

int FaultPlan::Calls(std::string_view strOperation) const {
    auto it = m_mapCalls.find(strOperation);
    return it == m_mapCalls.end() ? 0 : it->second;
}

} // namespace standin
