// The catalogue of the data files' type codes: what each code stands for,
// registered with the host's triangle types; and the triangle read for one.
#pragma once

#include "host/DataModel.h"
#include "host/DoubleTriangle.h"
#include "reference/FilledRecord.h"

#include <map>
#include <string>

namespace ambest {

//! What a type code of the data files stands for.
struct TrTypeDetails {
    //! Host triangle type id; -1 for the single-valued premium codes; the
    //! negated code for the gross component codes.
    int nTypeID = -1;
    //! Name of the triangle inside its group.
    std::wstring strName;
    //! The group keeps the triangle incremental (true) or cumulative (false).
    bool bStoreIncremental = true;
    //! The values as read are incremental (true) or cumulative (false).
    bool bDataIncremental = true;

    TrTypeDetails() = default;
    TrTypeDetails(int nID, const std::wstring& name, bool bDataIncr, bool bStoreIncr)
        : nTypeID(nID), strName(name), bStoreIncremental(bStoreIncr), bDataIncremental(bDataIncr) {}
};

//! A triangle of one run of rows with the details of its type.
struct TriangleAndTrTypeDetails : public TrTypeDetails {
    zkdata::DoubleTriangle triangle;
    //! The cells of the triangle that a row filled (kept only for a host
    //! that records them; every cell otherwise).
    FilledRecord filled;

    TriangleAndTrTypeDetails() = default;
    TriangleAndTrTypeDetails(const TrTypeDetails& details, const zkdata::DoubleTriangle& data)
        : TrTypeDetails(details), triangle(data) {}
};

//! The type codes of the data files, their host type ids asked of (or
//! created in) the host by registerTriangleTypes.
class TriangleTypeCatalogue {
public:
    //! Asks the host for the id of every host-backed type, creating the
    //! custom ones it lacks, and fills the catalogue anew; also makes sure of
    //! the host types of the derived triangles.
    //! \return false, with the text in \p strErrorMessage, when the host
    //! refuses a type; the catalogue then holds the codes entered before it.
    bool registerTriangleTypes(zkdata::ZkTriangleGroupMgrProt& manager, std::wstring& strErrorMessage);
    //! The details of \p nCode; null for a code that is not in the catalogue.
    const TrTypeDetails* find(unsigned nCode) const;

    const std::map<unsigned, TrTypeDetails>& details() const { return m_mapTrTypeDetails; }

private:
    std::map<unsigned, TrTypeDetails> m_mapTrTypeDetails;
};

} // namespace ambest
