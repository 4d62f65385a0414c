// Triangle-group variables and member identities.
#pragma once

#include "host/HostApi.h"

#include <string>
#include <vector>

namespace zkfoundation {

//! Identity of a group member; the first number is the group's id.
struct TrGrMemberID {
    unsigned nGroupID = 0;
    unsigned nMemberID = 0;
    TrGrMemberID() = default;
    TrGrMemberID(unsigned nGroup, unsigned nMember) : nGroupID(nGroup), nMemberID(nMember) {}
    bool operator==(const TrGrMemberID& o) const { return nGroupID == o.nGroupID && nMemberID == o.nMemberID; }
    bool operator!=(const TrGrMemberID& o) const { return !(*this == o); }
    bool operator<(const TrGrMemberID& o) const {
        return nGroupID != o.nGroupID ? nGroupID < o.nGroupID : nMemberID < o.nMemberID;
    }
};

//! A named variable of a triangle group with a list of values.
class ZK_HOST_API TGVariable {
public:
    TGVariable() = default;
    //! Splits \p strText at every backslash into the value list ("a\b" gives a, b).
    TGVariable(const std::wstring& strName, const std::wstring& strText);
    TGVariable(const std::wstring& strName, const std::vector<std::wstring>& vecValues);

    const std::wstring& GetName() const { return m_strName; }
    const std::vector<std::wstring>& GetValues() const { return m_vecValues; }
    //! The values joined by backslashes: the text the variable was made from.
    std::wstring GetText() const;
    bool operator==(const TGVariable& o) const { return m_strName == o.m_strName && m_vecValues == o.m_vecValues; }

private:
    std::wstring m_strName;
    std::vector<std::wstring> m_vecValues;
};

} // namespace zkfoundation
