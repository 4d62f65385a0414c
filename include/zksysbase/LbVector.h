// A vector indexed from a lower bound, and the matrix of such rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <stdexcept>
#include <vector>

namespace zksysbase {

//! Memory that a Matrix may keep its cells in instead of the free store (a
//! host keeps the cells of many triangles in a few large blocks). It must
//! outlive every matrix that uses it.
class CellSource {
public:
    //! \p nBytes aligned for any cell type; throws std::bad_alloc when it cannot.
    virtual void* allocateCells(std::size_t nBytes) = 0;
    //! Gives back what allocateCells gave (the same size).
    virtual void freeCells(void* p, std::size_t nBytes) = 0;

protected:
    ~CellSource() = default;
};

//! The allocator of a Matrix's cells: the free store, or a CellSource. A copy
//! or an assignment of a matrix keeps the target's source (a copy made from
//! a matrix uses the free store); a swap exchanges them with the cells.
template <class T>
class CellAllocator {
public:
    typedef T value_type;
    typedef std::false_type propagate_on_container_copy_assignment;
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::true_type propagate_on_container_swap;

    CellAllocator() = default;
    explicit CellAllocator(CellSource* pSource) : m_pSource(pSource) {}
    template <class U>
    CellAllocator(const CellAllocator<U>& other) : m_pSource(other.source()) {} // NOLINT: rebinding

    T* allocate(std::size_t n) {
        if (!m_pSource)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(m_pSource->allocateCells(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (!m_pSource)
            ::operator delete(p);
        else
            m_pSource->freeCells(p, n * sizeof(T));
    }
    CellAllocator select_on_container_copy_construction() const { return CellAllocator(); }
    CellSource* source() const { return m_pSource; }
    template <class U>
    bool operator==(const CellAllocator<U>& other) const { return m_pSource == other.source(); }
    template <class U>
    bool operator!=(const CellAllocator<U>& other) const { return m_pSource != other.source(); }

private:
    CellSource* m_pSource = nullptr;
};

//! Vector whose valid indexes run from lowerBound() to lowerBound() + size() - 1.
template <class T>
class LbVector {
public:
    LbVector() = default;
    //! \p nCount copies of \p fill, the first at index \p nLowerBound.
    LbVector(std::size_t nCount, const T& fill, unsigned nLowerBound)
        : m_vec(nCount, fill), m_nLowerBound(nLowerBound) {}

    unsigned lowerBound() const { return m_nLowerBound; }
    void setLowerBound(unsigned nLowerBound) { m_nLowerBound = nLowerBound; }
    std::size_t size() const { return m_vec.size(); }
    bool empty() const { return m_vec.empty(); }
    //! Index one past the last valid index.
    long upperEnd() const { return static_cast<long>(m_nLowerBound) + static_cast<long>(m_vec.size()); }

    //! \warning throws std::out_of_range outside the valid indexes.
    T& operator[](long nIndex) { return m_vec[offset(nIndex)]; }
    const T& operator[](long nIndex) const { return m_vec[offset(nIndex)]; }

    void resize(std::size_t nCount) { m_vec.resize(nCount); }
    void resize(std::size_t nCount, const T& fill) { m_vec.resize(nCount, fill); }
    void push_back(const T& value) { m_vec.push_back(value); }

    typename std::vector<T>::iterator begin() { return m_vec.begin(); }
    typename std::vector<T>::iterator end() { return m_vec.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_vec.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_vec.end(); }

private:
    std::size_t offset(long nIndex) const {
        if (nIndex < static_cast<long>(m_nLowerBound))
            throw std::out_of_range("index below low boundary");
        if (nIndex >= upperEnd())
            throw std::out_of_range("index above upper boundary");
        return static_cast<std::size_t>(nIndex - static_cast<long>(m_nLowerBound));
    }

    std::vector<T> m_vec;
    unsigned m_nLowerBound = 0;
};

//! A row of a Matrix seen in place: the bounds and the cells of one origin.
//! Valid until the matrix changes shape (a row resized, added or removed).
template <class T>
class LbRowView {
public:
    LbRowView(T* pCells, unsigned nLowerBound, std::size_t nSize)
        : m_pCells(pCells), m_nLowerBound(nLowerBound), m_nSize(nSize) {}

    unsigned lowerBound() const { return m_nLowerBound; }
    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    //! Index one past the last valid index.
    long upperEnd() const { return static_cast<long>(m_nLowerBound) + static_cast<long>(m_nSize); }

    //! \warning throws std::out_of_range outside the valid indexes (LbVector's texts).
    T& operator[](long nIndex) const {
        if (nIndex < static_cast<long>(m_nLowerBound))
            throw std::out_of_range("index below low boundary");
        if (nIndex >= upperEnd())
            throw std::out_of_range("index above upper boundary");
        return m_pCells[nIndex - static_cast<long>(m_nLowerBound)];
    }

    T* begin() const { return m_pCells; }
    T* end() const { return m_pCells + m_nSize; }

private:
    T* m_pCells;
    unsigned m_nLowerBound;
    std::size_t m_nSize;
};

//! Rows of bounded vectors: row i is origin period i, its indexes development periods.
//!
//! The cells of all rows lie in one buffer, row after row, so that a triangle
//! costs two allocations and copies as two blocks. Rows are reached as views
//! (row()); their shape changes through the matrix (resizeRow, assignRow, ...).
//! The buffer comes from the free store unless placeCellsIn names a CellSource.
template <class T>
class Matrix {
public:
    //! A row as a value of its own, for appendRow and assignRow.
    typedef LbVector<T> Row;
    typedef LbRowView<T> RowRef;
    typedef LbRowView<const T> ConstRowRef;

    std::size_t rows() const { return m_vecRows.size(); }
    //! Number of cells of all rows.
    std::size_t cells() const { return m_vecCells.size(); }

    //! \warning throws std::out_of_range ("vector subscript out of range, at ...") beyond the last row.
    RowRef row(long nOrigin) {
        const RowInfo& info = m_vecRows[check(nOrigin)];
        return RowRef(m_vecCells.data() + info.nOffset, info.nLowerBound, info.nSize);
    }
    ConstRowRef row(long nOrigin) const {
        const RowInfo& info = m_vecRows[check(nOrigin)];
        return ConstRowRef(m_vecCells.data() + info.nOffset, info.nLowerBound, info.nSize);
    }

    //! Room for \p nRows rows of \p nCells cells in all, without changing the shape.
    void reserve(std::size_t nRows, std::size_t nCells) {
        m_vecRows.reserve(nRows);
        m_vecCells.reserve(nCells);
    }
    void appendRow(const Row& row) {
        m_vecRows.push_back(RowInfo{cellIndex(m_vecCells.size()), cellIndex(row.size()), row.lowerBound()});
        m_vecCells.insert(m_vecCells.end(), row.begin(), row.end());
    }
    //! Appends a row of \p nCount copies of \p fill, the first at index \p nLowerBound.
    void appendRow(std::size_t nCount, const T& fill, unsigned nLowerBound) {
        m_vecRows.push_back(RowInfo{cellIndex(m_vecCells.size()), cellIndex(nCount), nLowerBound});
        // One by one: cheaper than a fill insert for the short rows of a triangle.
        for (std::size_t k = 0; k < nCount; ++k)
            m_vecCells.push_back(fill);
    }
    //! Row \p nOrigin becomes a copy of \p row (bounds and cells).
    void assignRow(long nOrigin, const Row& row) {
        const std::size_t i = check(nOrigin);
        resizeRow(nOrigin, row.size());
        m_vecRows[i].nLowerBound = row.lowerBound();
        std::copy(row.begin(), row.end(), m_vecCells.begin() + static_cast<std::ptrdiff_t>(m_vecRows[i].nOffset));
    }
    //! Resizes row \p nOrigin, keeping its lower bound; new cells are default.
    void resizeRow(long nOrigin, std::size_t nCount) { resizeRow(nOrigin, nCount, T()); }
    //! Resizes row \p nOrigin, keeping its lower bound; new cells are copies of \p fill.
    void resizeRow(long nOrigin, std::size_t nCount, const T& fill) {
        const std::size_t i = check(nOrigin);
        RowInfo& info = m_vecRows[i];
        if (nCount == info.nSize)
            return;
        const auto itEnd = m_vecCells.begin() + static_cast<std::ptrdiff_t>(info.nOffset + info.nSize);
        if (nCount > info.nSize)
            m_vecCells.insert(itEnd, nCount - info.nSize, fill);
        else
            m_vecCells.erase(itEnd - static_cast<std::ptrdiff_t>(info.nSize - nCount), itEnd);
        const std::ptrdiff_t nDelta = static_cast<std::ptrdiff_t>(nCount) - static_cast<std::ptrdiff_t>(info.nSize);
        info.nSize = cellIndex(nCount);
        for (std::size_t k = i + 1; k < m_vecRows.size(); ++k)
            m_vecRows[k].nOffset = static_cast<unsigned>(static_cast<std::ptrdiff_t>(m_vecRows[k].nOffset) + nDelta);
    }
    //! Removes rows from the end, or appends empty rows (lower bound 0).
    void resizeRows(std::size_t nRows) {
        if (nRows < m_vecRows.size()) {
            m_vecCells.resize(m_vecRows[nRows].nOffset);
            m_vecRows.resize(nRows);
        } else {
            m_vecRows.resize(nRows, RowInfo{cellIndex(m_vecCells.size()), 0, 0});
        }
    }
    void clear() {
        m_vecRows.clear();
        m_vecCells.clear();
    }
    void swap(Matrix& other) noexcept {
        m_vecRows.swap(other.m_vecRows);
        m_vecCells.swap(other.m_vecCells);
    }
    //! The cells from now on come from \p pSource (null: the free store); the
    //! cells held move there.
    void placeCellsIn(CellSource* pSource) {
        if (pSource == m_vecCells.get_allocator().source())
            return;
        std::vector<T, CellAllocator<T>> vecMoved{CellAllocator<T>(pSource)};
        vecMoved.reserve(m_vecCells.size());
        vecMoved.insert(vecMoved.end(), m_vecCells.begin(), m_vecCells.end());
        m_vecCells.swap(vecMoved);
    }

private:
    struct RowInfo {
        unsigned nOffset; //!< first cell in m_vecCells
        unsigned nSize;
        unsigned nLowerBound;
    };

    //! Cell counts and offsets are kept in 32 bits (a row view has the full width).
    static unsigned cellIndex(std::size_t n) {
        if (n > static_cast<std::size_t>(~0u))
            throw std::length_error("Matrix: too many cells");
        return static_cast<unsigned>(n);
    }
    std::size_t check(long nOrigin) const {
        if (nOrigin < 0 || static_cast<std::size_t>(nOrigin) >= m_vecRows.size())
            throw std::out_of_range("vector subscript out of range, at Matrix::row");
        return static_cast<std::size_t>(nOrigin);
    }

    std::vector<RowInfo> m_vecRows;
    std::vector<T, CellAllocator<T>> m_vecCells;
};

} // namespace zksysbase
