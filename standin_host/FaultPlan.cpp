#include "standin_host/FaultPlan.h"

namespace standin {

FaultPlan& FaultPlan::Instance() {
    static FaultPlan plan;
    return plan;
}

int& FaultPlan::callCount(std::string_view strOperation) {
    for (Count& count : m_vecCalls)
        if (count.strOperation == strOperation)
            return count.nCalls;
    m_vecCalls.push_back(Count{std::string(strOperation), 0});
    return m_vecCalls.back().nCalls;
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
    m_vecCalls.clear();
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
    for (const Count& count : m_vecCalls)
        if (count.strOperation == strOperation)
            return count.nCalls;
    return 0;
}

} // namespace standin
