// A vector indexed from a lower bound, and the matrix of such rows.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace zksysbase {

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

//! Rows of bounded vectors: row i is origin period i, its indexes development periods.
template <class T>
class Matrix {
public:
    typedef LbVector<T> Row;

    std::size_t rows() const { return m_rows.size(); }
    //! \warning throws std::out_of_range ("vector subscript out of range, at ...") beyond the last row.
    Row& row(long nOrigin) { return m_rows[check(nOrigin)]; }
    const Row& row(long nOrigin) const { return m_rows[check(nOrigin)]; }
    void appendRow(const Row& row) { m_rows.push_back(row); }
    void resizeRows(std::size_t nRows) { m_rows.resize(nRows); }
    void clear() { m_rows.clear(); }

private:
    std::size_t check(long nOrigin) const {
        if (nOrigin < 0 || static_cast<std::size_t>(nOrigin) >= m_rows.size())
            throw std::out_of_range("vector subscript out of range, at Matrix::row");
        return static_cast<std::size_t>(nOrigin);
    }

    std::vector<Row> m_rows;
};

} // namespace zksysbase
