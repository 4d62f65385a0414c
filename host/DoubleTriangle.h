// The host's concrete triangle of double cells.
#pragma once

#include "host/HostApi.h"
#include "zkdata/triangle.h"
#include "zksysbase/CellValue.h"

namespace zkdata {

//! A triangle of DoubleCell with a marker telling whether its values are incremental.
class ZK_HOST_API DoubleTriangle : public Triangle<zksysbase::DoubleCell> {
public:
    DoubleTriangle() = default;
    explicit DoubleTriangle(const zkfoundation::DimensionSetProt& dims) : Triangle(dims) {}

    //! Turns each row's cumulative values into the differences of neighbouring
    //! cells (the first cell stays) and marks the triangle incremental.
    void Decumulate();
    //! Inverse of Decumulate: running sums along each row; marks it cumulative.
    void Cumulate();
    bool IsIncremental() const { return m_bIncremental; }
    void SetIncremental(bool bIncremental) { m_bIncremental = bIncremental; }
    std::string getClassName() const override { return "DoubleTriangle"; }

private:
    bool m_bIncremental = false;
};

} // namespace zkdata
