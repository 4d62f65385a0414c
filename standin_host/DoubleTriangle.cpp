// The host's triangle of double cells: conversion between cumulative and
// incremental values.
#include "host/DoubleTriangle.h"

namespace zkdata {

void DoubleTriangle::Decumulate() {
    for (std::size_t i = 0; i < m_matrix.rows(); ++i) {
        const MatrixType::RowRef row = m_matrix.row(static_cast<long>(i));
        // From the end backwards, so that each difference uses the old
        // cumulative value of its left neighbour.
        for (std::size_t k = row.size(); k-- > 1;) {
            zksysbase::DoubleCell& cell = *(row.begin() + static_cast<long>(k));
            const zksysbase::DoubleCell& left = *(row.begin() + static_cast<long>(k - 1));
            cell.SetValue(cell.GetValue() - left.GetValue());
        }
    }
    m_bIncremental = true;
}

void DoubleTriangle::Cumulate() {
    for (std::size_t i = 0; i < m_matrix.rows(); ++i) {
        const MatrixType::RowRef row = m_matrix.row(static_cast<long>(i));
        double dSum = 0.0;
        for (zksysbase::DoubleCell& cell : row) {
            dSum += cell.GetValue();
            cell.SetValue(dSum);
        }
    }
    m_bIncremental = false;
}

} // namespace zkdata
