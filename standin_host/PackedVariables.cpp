// A group's variables in two blocks.
#include "standin_host/PackedVariables.h"

namespace standin {

PackedVariables::PackedVariables(const std::vector<zkfoundation::TGVariable>& vecVars) : m_nCount(vecVars.size()) {
    std::size_t nChars = 0, nLengths = 0;
    for (const zkfoundation::TGVariable& var : vecVars) {
        nChars += var.GetName().size();
        nLengths += 2 + var.GetValues().size();
        for (const std::wstring& strValue : var.GetValues())
            nChars += strValue.size();
    }
    m_strChars.reserve(nChars);
    m_vecLengths.reserve(nLengths);
    for (const zkfoundation::TGVariable& var : vecVars) {
        m_strChars += var.GetName();
        m_vecLengths.push_back(static_cast<std::uint32_t>(var.GetName().size()));
        m_vecLengths.push_back(static_cast<std::uint32_t>(var.GetValues().size()));
        for (const std::wstring& strValue : var.GetValues()) {
            m_strChars += strValue;
            m_vecLengths.push_back(static_cast<std::uint32_t>(strValue.size()));
        }
    }
}

std::vector<zkfoundation::TGVariable> PackedVariables::Unpack() const {
    std::vector<zkfoundation::TGVariable> vecVars;
    vecVars.reserve(m_nCount);
    std::vector<std::wstring> vecTexts;
    findIf([&](std::wstring_view strName, const std::vector<std::wstring_view>& vecValues, std::size_t) {
        vecTexts.assign(vecValues.begin(), vecValues.end());
        vecVars.emplace_back(std::wstring(strName), vecTexts);
        return false;
    });
    return vecVars;
}

bool SameValues(const std::vector<std::wstring_view>& vecValues, const std::vector<std::wstring>& vecOther) {
    if (vecValues.size() != vecOther.size())
        return false;
    for (std::size_t v = 0; v < vecValues.size(); ++v)
        if (vecValues[v] != vecOther[v])
            return false;
    return true;
}

} // namespace standin
