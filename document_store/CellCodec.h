// The packed forms of a document's blobs: a triangle's cells and a list of
// values (premiums, exposures). See the README's description of the document.
#pragma once

#include "standin_host/StandIn.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace docstore {

//! The cells of \p data: the sum of its rows' lengths.
std::size_t cellCount(const zkdata::DoubleTriangle& data);

//! Every cell row by row, each row from its first development: first the
//! flags, one bit a cell (bit k % 8 of byte k / 8, set for true), then the
//! values, each an unsigned LEB128 varint u: an even u is an integral value
//! n (|n| < 2^53, not -0.0) as u = 2 * zigzag(n), zigzag(n) = 2n for n >= 0
//! and -2n - 1 below; u = 1 is followed by the value as a little-endian
//! IEEE 754 double (8 bytes).
std::vector<unsigned char> packCells(const zkdata::DoubleTriangle& data);
//! packCells into \p vec (reusing its memory).
void packCellsInto(const zkdata::DoubleTriangle& data, std::vector<unsigned char>& vec);
//! Packs \p nCells cells that \p forEach hands, in order, to its callback
//! (value, flag), into \p vec, as packCells does.
template <class ForEach>
void packCellSequence(std::size_t nCells, ForEach forEach, std::vector<unsigned char>& vec);
//! The most bytes that \p nCells packed cells take.
constexpr std::size_t maxPackedSize(std::size_t nCells) { return (nCells + 7) / 8 + 9 * nCells; }
//! Packs the \p nCells cells at \p pCells as packCells does, at \p pOut,
//! which has room for maxPackedSize(nCells) bytes; answers the end.
unsigned char* packCellsAt(const zksysbase::DoubleCell* pCells, std::size_t nCells, unsigned char* pOut);

//! The inverse of packCells into \p data, which has the stored shape; false when
//! the blob does not hold exactly that many cells.
bool unpackCells(const std::vector<unsigned char>& vecBlob, zkdata::DoubleTriangle& data);
bool unpackCells(const unsigned char* pBlob, std::size_t nBytes, zkdata::DoubleTriangle& data);
//! The inverse of packCells into arrays of \p nCells values and flags (0 or
//! 1), in the blob's order; false when the blob does not hold exactly that many cells.
bool unpackCellArrays(const unsigned char* pBlob, std::size_t nBytes, std::size_t nCells, double* pValues,
                      unsigned char* pFlags);

//! Values as little-endian IEEE 754 doubles, 8 bytes each.
std::vector<unsigned char> packValues(const std::vector<double>& vecValues);
//! packValues appended to \p vec.
void appendValues(const std::vector<double>& vecValues, std::vector<unsigned char>& vec);
//! The \p nCount values at \p pValues, packed and appended to \p vec.
void appendValues(const double* pValues, std::size_t nCount, std::vector<unsigned char>& vec);
//! The \p nCount values at \p pValues packed at \p pOut (8 bytes each); answers the end.
unsigned char* packValuesAt(const double* pValues, std::size_t nCount, unsigned char* pOut);
//! The values of \p vecBlob (a last partial value is left out).
std::vector<double> unpackValues(const std::vector<unsigned char>& vecBlob);
//! The little-endian double at \p p.
double readDouble(const unsigned char* p);

// --- definitions

namespace codec {
//! 2^53: integral doubles below it in magnitude are exact as integers.
constexpr double kExactIntegers = 9007199254740992.0;

//! The value's varint u (see packCells), or 1 when the value goes as a double.
inline std::uint64_t valueCode(double d) {
    if (!(std::fabs(d) < kExactIntegers))
        return 1; // also NaN
    const std::int64_t n = static_cast<std::int64_t>(d);
    if (static_cast<double>(n) != d || (n == 0 && std::signbit(d)))
        return 1;
    const std::uint64_t nZigzag = (static_cast<std::uint64_t>(n) << 1) ^ (n < 0 ? ~std::uint64_t(0) : 0);
    return nZigzag << 1;
}

//! Writes \p u as a varint at \p p; answers the end.
inline unsigned char* putVarint(unsigned char* p, std::uint64_t u) {
    while (u >= 0x80) {
        *p++ = static_cast<unsigned char>(u | 0x80);
        u >>= 7;
    }
    *p++ = static_cast<unsigned char>(u);
    return p;
}
//! Writes the cell \p k (\p d, \p bFlag): its flag bit in \p pFlags (zeroed
//! before), its value at \p p; answers the end of the value.
inline unsigned char* putCell(unsigned char* pFlags, std::size_t k, double d, bool bFlag, unsigned char* p) {
    if (bFlag)
        pFlags[k >> 3] = static_cast<unsigned char>(pFlags[k >> 3] | (1u << (k & 7)));
    const std::uint64_t u = valueCode(d);
    p = putVarint(p, u);
    if (u == 1) {
        std::uint64_t nBits;
        std::memcpy(&nBits, &d, sizeof nBits);
        for (int b = 0; b < 8; ++b)
            *p++ = static_cast<unsigned char>(nBits >> (8 * b));
    }
    return p;
}
} // namespace codec

template <class ForEach>
void packCellSequence(std::size_t nCells, ForEach forEach, std::vector<unsigned char>& vec) {
    const std::size_t nFlagBytes = (nCells + 7) / 8;
    // At most 9 bytes a value (the largest varint of an integral value is 8).
    vec.assign(maxPackedSize(nCells), 0);
    unsigned char* pFlags = vec.data();
    unsigned char* p = pFlags + nFlagBytes;
    std::size_t k = 0;
    forEach([&](double d, bool bFlag) { p = codec::putCell(pFlags, k++, d, bFlag, p); });
    vec.resize(static_cast<std::size_t>(p - vec.data()));
}

} // namespace docstore
