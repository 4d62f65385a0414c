// The catalogue of the data files' type codes: the host-backed triangle
// types, looked up or created in the host, and the codes used only inside
// the importer.
#include "reference/TriangleTypes.h"

#include <string>
#include <vector>

namespace ambest {

namespace {

//! A type code backed by a triangle type of the host.
struct HostBackedType {
    unsigned nCode;
    std::wstring strName;     //!< name of the triangle inside its group
    std::wstring strHostName; //!< name of the host's triangle type
    bool bAmount;             //!< money figure (true) or claim count (false)
    bool bStoreIncremental;
    bool bDataIncremental;
};

//! Built on first use and kept for the life of the library; the host ids
//! are not part of it but asked of the host on every registration.
const std::vector<HostBackedType>& hostBackedTypes() {
    static const std::vector<HostBackedType> vecTypes = {
        // code, name in the group, host type name, amount, store incr., data incr.
        {38, L"PL", L"Paid losses", true, false, false},
        {42, L"NCR", L"Number of claims reported", false, true, false},
        {37, L"Ultimate Held", L"Ultimate Held", true, false, false},
        {39, L"Bulk & IBNR", L"Incurred but not reported losses", true, true, true},
        {40, L"NCC_LP", L"Number of claims closed with loss paym-s", false, true, false},
        {41, L"NCOS", L"Number of claims outstanding", false, true, true},
        {43, L"Prem_DAA", L"Premium earned direct and assumed", true, true, false},
        {44, L"Prem_Ceded", L"Premium earned ceded", true, true, false},
    };
    return vecTypes;
}

//! A code with no host type: -1 marks the single-valued premiums, the
//! negated code the gross components that the group builder combines in pairs.
struct InternalType {
    unsigned nCode;
    int nTypeID;
    const wchar_t* szName;
    bool bStoreIncremental;
    bool bDataIncremental;
};

const InternalType kInternalTypes[] = {
    // code, type id, name, store incr., data incr.
    {3, -1, L"EP", true, true},
    {1, -1, L"EPG", true, true},
    {4, -4, L"Type4", false, false},
    {6, -6, L"Type6", false, false},
    {13, -13, L"Type13", true, true},
    {17, -17, L"Type17", true, true},
    {15, -15, L"Type15", true, true},
    {19, -19, L"Type19", true, true},
};

//! Host types of the derived triangles; they have no type code.
const wchar_t* const kDerivedHostTypes[] = {L"PRE", L"Reserves Held"};

} // namespace

bool TriangleTypeCatalogue::registerTriangleTypes(zkdata::ZkTriangleGroupMgrProt& manager,
                                                  std::wstring& strErrorMessage) {
    m_mapTrTypeDetails.clear();

    // Host-backed codes, in table order; the first refusal ends the
    // registration with the codes entered so far.
    for (const HostBackedType& type : hostBackedTypes()) {
        int nTypeID = manager.GetTriangleTypeID(type.strHostName.c_str());
        if (nTypeID == -1)
            nTypeID = manager.CreateCustomTriangleType(type.strHostName.c_str(), type.bAmount, 0);
        if (nTypeID == -1) {
            strErrorMessage = L"CreateCustomTriangleType() failed";
            return false;
        }
        m_mapTrTypeDetails.emplace(
            type.nCode, TrTypeDetails(nTypeID, type.strName, type.bDataIncremental, type.bStoreIncremental));
    }

    for (const InternalType& type : kInternalTypes)
        m_mapTrTypeDetails.emplace(
            type.nCode, TrTypeDetails(type.nTypeID, type.szName, type.bDataIncremental, type.bStoreIncremental));

    // Made sure of for the derived triangles, which report their own
    // failures; the results are not examined here.
    for (const wchar_t* szName : kDerivedHostTypes) {
        if (manager.GetTriangleTypeID(szName) == -1)
            manager.CreateCustomTriangleType(szName, true, 0);
    }
    return true;
}

const TrTypeDetails* TriangleTypeCatalogue::find(unsigned nCode) const {
    const auto it = m_mapTrTypeDetails.find(nCode);
    return it == m_mapTrTypeDetails.end() ? nullptr : &it->second;
}

} // namespace ambest
