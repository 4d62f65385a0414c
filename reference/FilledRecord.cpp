// The record of filled cells and how it follows the triangles derived from them.
#include "reference/FilledRecord.h"

#include <algorithm>

namespace ambest {

namespace {

//! The index of the first cell of row \p nOrigin of \p data: the rows lie one
//! after the other in one block of cells.
//! \warning throws std::out_of_range for an origin the triangle does not have.
std::size_t rowStart(const zkdata::DoubleTriangle& data, int nOrigin) {
    return static_cast<std::size_t>(data.Row(nOrigin).begin() - data.Row(0).begin());
}

//! Runs \p step over each row of \p data: its first index in the record and its length.
template <class Step>
void forEachRow(const zkdata::DoubleTriangle& data, Step&& step) {
    std::size_t nStart = 0;
    for (int i = 0; i < data.GetOriginCount(); ++i) {
        const std::size_t nCells = data.Row(i).size();
        step(i, nStart, nCells);
        nStart += nCells;
    }
}

std::size_t cellCount(const zkdata::DoubleTriangle& data) {
    const int nRows = data.GetOriginCount();
    return nRows == 0 ? 0 : static_cast<std::size_t>(data.Row(nRows - 1).end() - data.Row(0).begin());
}

} // namespace

FilledRecord FilledRecord::noCellOf(const zkdata::DoubleTriangle& data) {
    FilledRecord record;
    record.vecCells.assign(cellCount(data), 0);
    return record;
}

void FilledRecord::fill(const zkdata::DoubleTriangle& data, int nOrigin, int nDevelopment) {
    const std::size_t nCell =
        rowStart(data, nOrigin) + static_cast<std::size_t>(nDevelopment) - data.Row(nOrigin).lowerBound();
    if (nCell < vecCells.size())
        vecCells[nCell] = 1;
}

bool FilledRecord::isFilled(const zkdata::DoubleTriangle& data, int nOrigin, int nDevelopment) const {
    if (everyCell())
        return true;
    const std::size_t nCell =
        rowStart(data, nOrigin) + static_cast<std::size_t>(nDevelopment) - data.Row(nOrigin).lowerBound();
    return nCell >= vecCells.size() || vecCells[nCell] != 0;
}

void FilledRecord::compact() {
    if (std::all_of(vecCells.begin(), vecCells.end(), [](unsigned char c) { return c != 0; }))
        vecCells.clear();
}

FilledRecord filledOfSum(const FilledRecord& a, const FilledRecord& b) {
    if (a.everyCell() || b.everyCell() || a.vecCells.size() != b.vecCells.size())
        return FilledRecord();
    FilledRecord sum = a;
    for (std::size_t n = 0; n < sum.vecCells.size(); ++n)
        sum.vecCells[n] = static_cast<unsigned char>(a.vecCells[n] != 0 || b.vecCells[n] != 0);
    sum.compact();
    return sum;
}

FilledRecord filledDecumulated(const zkdata::DoubleTriangle& data, const FilledRecord& cumulative) {
    if (cumulative.everyCell())
        return cumulative;
    FilledRecord incremental = cumulative;
    forEachRow(data, [&](int, std::size_t nStart, std::size_t nCells) {
        for (std::size_t k = 1; k < nCells && nStart + k < incremental.vecCells.size(); ++k)
            incremental.vecCells[nStart + k] =
                static_cast<unsigned char>(cumulative.vecCells[nStart + k] != 0 && cumulative.vecCells[nStart + k - 1] != 0);
    });
    incremental.compact();
    return incremental;
}

FilledRecord filledCumulated(const zkdata::DoubleTriangle& data, const FilledRecord& incremental) {
    if (incremental.everyCell())
        return incremental;
    FilledRecord cumulative = incremental;
    forEachRow(data, [&](int, std::size_t nStart, std::size_t nCells) {
        for (std::size_t k = 1; k < nCells && nStart + k < cumulative.vecCells.size(); ++k)
            cumulative.vecCells[nStart + k] =
                static_cast<unsigned char>(incremental.vecCells[nStart + k] != 0 && cumulative.vecCells[nStart + k - 1] != 0);
    });
    cumulative.compact();
    return cumulative;
}

FilledRecord filledCut(const zkdata::DoubleTriangle& from, const FilledRecord& record, int nFirstOrigin,
                       const zkdata::DoubleTriangle& to) {
    if (record.everyCell())
        return record;
    FilledRecord cut = FilledRecord::noCellOf(to);
    forEachRow(to, [&](int i, std::size_t nStart, std::size_t nCells) {
        const int nFromOrigin = i + nFirstOrigin;
        if (nFromOrigin >= from.GetOriginCount())
            return;
        const int nLow = static_cast<int>(to.Row(i).lowerBound());
        for (std::size_t k = 0; k < nCells; ++k)
            cut.vecCells[nStart + k] = record.isFilled(from, nFromOrigin, nLow + static_cast<int>(k)) ? 1 : 0;
    });
    cut.compact();
    return cut;
}

} // namespace ambest
