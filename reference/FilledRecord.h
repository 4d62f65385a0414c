// Which cells of a triangle a row of the data filled, kept beside the cells
// (a cell's own flag tells reported from derived figures, and a cell no row
// filled holds 0 like a real 0).
#pragma once

#include "host/DoubleTriangle.h"

#include <cstddef>
#include <vector>

namespace ambest {

//! One entry per cell of a triangle, row by row (origin 0 first), each row
//! from its first development to its last, as the triangle's rows hold them:
//! nonzero where a row of the data filled the cell. No entries: every cell
//! filled (a triangle that has no record, or one whose every cell was filled).
struct FilledRecord {
    std::vector<unsigned char> vecCells;

    bool everyCell() const { return vecCells.empty(); }
    //! A record of \p data's cells, none filled.
    static FilledRecord noCellOf(const zkdata::DoubleTriangle& data);
    //! Cell (\p nOrigin, \p nDevelopment) of \p data, which the record is of, is filled.
    void fill(const zkdata::DoubleTriangle& data, int nOrigin, int nDevelopment);
    //! The cell \p nCell of the record's order (the triangle's cells lie so in
    //! one block: the cell's offset from the first) is filled.
    void fillAt(std::size_t nCell) {
        if (nCell < vecCells.size())
            vecCells[nCell] = 1;
    }
    bool isFilled(const zkdata::DoubleTriangle& data, int nOrigin, int nDevelopment) const;
    //! No entries when every cell is filled.
    void compact();
};

//! The records of what is derived from triangles, each of the shape of
//! \p data (the triangle they are records of). A derived cell is filled where
//! the figures it is made of were filled:
//! - a weighted sum of two triangles: where either is (a missing part counts as 0);
//! - the incremental form of a cumulative triangle: where the cell and, after
//!   the first development, the cell before it are (the difference of the two);
//! - the cumulative form of an incremental triangle: where the cell and every
//!   cell before it in its row are (the running sum).
FilledRecord filledOfSum(const FilledRecord& a, const FilledRecord& b);
FilledRecord filledDecumulated(const zkdata::DoubleTriangle& data, const FilledRecord& cumulative);
FilledRecord filledCumulated(const zkdata::DoubleTriangle& data, const FilledRecord& incremental);
//! The record of \p to whose row i is row i + \p nFirstOrigin of \p from
//! (the 10x10 cut of a 20x10 triangle).
FilledRecord filledCut(const zkdata::DoubleTriangle& from, const FilledRecord& record, int nFirstOrigin,
                       const zkdata::DoubleTriangle& to);

} // namespace ambest
