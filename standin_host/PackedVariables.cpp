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
            m_bBackslash = m_bBackslash || strValue.find(L'\\') != std::wstring::npos;
        }
    }
}

std::vector<zkfoundation::TGVariable> PackedVariables::Unpack() const {
    std::vector<zkfoundation::TGVariable> vecVars;
    AppendTo(vecVars);
    return vecVars;
}

void PackedVariables::AppendTo(std::vector<zkfoundation::TGVariable>& vecVars) const {
    vecVars.reserve(vecVars.size() + m_nCount);
    static const std::vector<std::wstring> vecNone;
    // Scratch texts that the variables copy from: only the copies allocate.
    std::wstring strName, strText;
    std::vector<std::wstring> vecTexts;
    findIf([&](std::wstring_view strNameView, const std::vector<std::wstring_view>& vecValues, std::size_t) {
        strName.assign(strNameView);
        if (vecValues.empty()) {
            vecVars.emplace_back(strName, vecNone);
        } else if (!m_bBackslash) {
            // The values' text splits back into them.
            strText.clear();
            for (std::size_t v = 0; v < vecValues.size(); ++v) {
                if (v)
                    strText += L'\\';
                strText += vecValues[v];
            }
            vecVars.emplace_back(strName, strText);
        } else {
            vecTexts.assign(vecValues.begin(), vecValues.end());
            vecVars.emplace_back(strName, vecTexts);
        }
        return false;
    });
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
