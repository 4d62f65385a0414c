// Triangle-group variables: a name with a list of values.
#include "host/TGVariable.h"

#include <algorithm>

namespace zkfoundation {

TGVariable::TGVariable(const std::wstring& strName, const std::wstring& strText) : m_strName(strName) {
    // n backslashes give n + 1 values; an empty text gives one empty value.
    m_vecValues.reserve(static_cast<std::size_t>(std::count(strText.begin(), strText.end(), L'\\')) + 1);
    std::wstring::size_type nStart = 0;
    for (;;) {
        const std::wstring::size_type nSlash = strText.find(L'\\', nStart);
        m_vecValues.push_back(strText.substr(nStart, nSlash == std::wstring::npos ? nSlash : nSlash - nStart));
        if (nSlash == std::wstring::npos)
            break;
        nStart = nSlash + 1;
    }
}

TGVariable::TGVariable(const std::wstring& strName, const std::vector<std::wstring>& vecValues)
    : m_strName(strName), m_vecValues(vecValues) {}

std::wstring TGVariable::GetText() const {
    std::wstring strText;
    for (std::size_t k = 0; k < m_vecValues.size(); ++k) {
        if (k)
            strText += L'\\';
        strText += m_vecValues[k];
    }
    return strText;
}

} // namespace zkfoundation
