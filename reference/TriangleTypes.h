// Catalogue entries of the data files' type codes and the triangle read for one.
#pragma once

#include "host/DoubleTriangle.h"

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

    TriangleAndTrTypeDetails() = default;
    TriangleAndTrTypeDetails(const TrTypeDetails& details, const zkdata::DoubleTriangle& data)
        : TrTypeDetails(details), triangle(data) {}
};

} // namespace ambest
