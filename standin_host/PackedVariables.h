// A group's variables as the manager keeps them: two blocks instead of a
// string for every name and value. Private to the stand-in model.
#pragma once

#include "host/HostApi.h"
#include "host/TGVariable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class ZK_HOST_API PackedVariables {
public:
    PackedVariables() = default;
    explicit PackedVariables(const std::vector<zkfoundation::TGVariable>& vecVars);

    std::vector<zkfoundation::TGVariable> Unpack() const;
    //! Appends the variables to \p vecVars, with no more allocations than copies of them would take.
    void AppendTo(std::vector<zkfoundation::TGVariable>& vecVars) const;
    std::size_t size() const { return m_nCount; }
    //! Calls \p f(name, values, k) for every variable in order, the texts as views
    //! into the block; stops when \p f answers true. \return whether one did.
    template <class F>
    bool findIf(F&& f) const {
        std::vector<std::wstring_view> vecValues;
        std::size_t nChar = 0, nLength = 0;
        for (std::size_t k = 0; k < m_nCount; ++k) {
            const std::wstring_view strName(m_strChars.data() + nChar, m_vecLengths[nLength]);
            nChar += m_vecLengths[nLength++];
            const std::uint32_t nValues = m_vecLengths[nLength++];
            vecValues.clear();
            for (std::uint32_t v = 0; v < nValues; ++v) {
                vecValues.emplace_back(m_strChars.data() + nChar, m_vecLengths[nLength]);
                nChar += m_vecLengths[nLength++];
            }
            if (f(strName, vecValues, k))
                return true;
        }
        return false;
    }

private:
    std::wstring m_strChars;                 //!< every name and value, one after the other
    std::vector<std::uint32_t> m_vecLengths; //!< per variable: name length, number of values, each value's length
    std::size_t m_nCount = 0;
    bool m_bBackslash = false; //!< some value holds a backslash (its text would not split back into it)
};

//! True when \p vecValues (views) and \p vecOther hold the same texts.
bool SameValues(const std::vector<std::wstring_view>& vecValues, const std::vector<std::wstring>& vecOther);

} // namespace standin
