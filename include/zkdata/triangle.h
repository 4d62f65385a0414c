// The triangle template: a matrix of bounded rows (origins by developments)
// shaped by a dimension set.
//
// Row i of a freshly shaped triangle covers developments
// max(0, first calendar - i) to min(last calendar - i, last development),
// every cell default.
#pragma once

#include "host/DimensionSet.h"
#include "host/StreamObject.h"
#include "host/TorvaException.h"
#include "zksysbase/CellValue.h"
#include "zksysbase/LbVector.h"

#include <algorithm>
#include <memory>

namespace zkdata {

//! Sums that Total and SumLine fold over.
enum class TriangleLine { Origin, Development, Calendar };

template <class T>
class Triangle : public zksysbase::StreamObject {
public:
    typedef T CellType;
    typedef zksysbase::Matrix<T> MatrixType;

    //! An empty triangle without a shape.
    Triangle();
    //! A freshly shaped triangle on a private copy of \p dims.
    explicit Triangle(const zkfoundation::DimensionSetProt& dims);
    Triangle(const Triangle& other);
    Triangle& operator=(const Triangle& other);
    ~Triangle() override;

    //! Writes the dimension set, then every cell row by row (value, flag).
    //! \pre the triangle is shaped (an unshaped one fails the handle's assertion).
    void Save(zksysbase::SaveStream& stream) const override;
    //! Reads what Save wrote; \return the stream is good. On a bad stream or
    //! an invalid stored set, or a stream that ends within the cells, the
    //! triangle is unchanged and the answer false. An unshaped triangle can load.
    bool Load(zksysbase::LoadStream& stream) override;
    std::string getClassName() const override { return "Triangle"; }

    //! Extends every row to the new set with copies of its last cell and adds
    //! rows for new origins; false unless \p newDim covers the current set.
    virtual bool ExtendTo(const zkfoundation::DimensionSetProt& newDim);
    //! Cuts every row at development \p nLastDevelopment; \p nMode 0 and 1 fold
    //! the cut cells in (flag false or true), 2 copies the last development.
    virtual bool LimitDevelopment(int nLastDevelopment, int nMode);
    //! Reshapes to \p aNewDim; false (nothing changed) when the set refuses.
    //! Rows of origins beyond the new last origin are dropped.
    virtual bool AdjustDimensions(const zkfoundation::DimensionSetProt& aNewDim, bool bReset);
    //! Adds or removes origins to match \p aNewDim.
    //! \pre Compatible::TriangleDimensions(current set, aNewDim).
    virtual bool SetOriginDimensions(const zkfoundation::DimensionSetProt& aNewDim);
    //! \warning throws std::out_of_range outside the triangle's shape.
    virtual T& Cell(int nOrigin, int nDevelopment);
    virtual const T& Cell(int nOrigin, int nDevelopment) const;
    virtual void SetCell(int nOrigin, int nDevelopment, const T& cell);
    //! Folds the cells of row \p nOrigin from \p nDevelopment on into that cell; its flag becomes \p bFlag.
    virtual void SumRowInto(int nOrigin, int nDevelopment, bool bFlag);
    //! Copies the cell at the origin's last development into \p nDevelopment.
    virtual void CopyLastDevelopment(int nOrigin, int nDevelopment);
    //! Cumulates every cell of calendar period \p nCalendar; false outside the calendar range.
    virtual bool CumulateDiagonal(int nCalendar);
    //! The cell's value becomes the sum of the row's values from its lower bound through it.
    virtual void CumulateCell(int nOrigin, int nDevelopment);
    //! Sum of every cell.
    virtual T Total() const;
    //! Sum of line \p nIndex of the given kind (an origin, a development or a calendar period).
    virtual T SumLine(TriangleLine line, int nIndex) const;
    virtual T CellValueAt(int nOrigin, int nDevelopment) const;

    //! The triangle's own dimension set; null for an unshaped triangle.
    //! What is done to the set through the handle is done to this triangle's
    //! set only.
    const zkfoundation::DimensionSetSmPtr& GetDimensions() const {
        exposeDimensions();
        return Dimensions;
    }
    //! Number of rows (origins) held.
    int GetOriginCount() const { return static_cast<int>(m_matrix.rows()); }
    //! Row \p nOrigin in place; valid until the triangle changes shape.
    typename MatrixType::ConstRowRef Row(int nOrigin) const {
        return static_cast<const MatrixType&>(m_matrix).row(nOrigin);
    }

protected:
    //! Rebuilds the matrix in the fresh shape of \p dims, every cell default.
    void Shape(const zkfoundation::DimensionSetProt& dims);
    //! Makes Dimensions this triangle's alone before it is changed in place.
    void ownDimensions();

    MatrixType m_matrix;
    //! Copies of a triangle share one set until one of them changes it or
    //! hands it out (copy on write): a set seen through GetDimensions() is
    //! never shared again, so that its holder changes only this triangle's.
    mutable zkfoundation::DimensionSetSmPtr Dimensions;

private:
    //! A set for a copy of \p other: its own while it is private to it, else a copy.
    static zkfoundation::DimensionSetSmPtr sharedDimensions(const Triangle& other);
    void exposeDimensions() const;

    mutable bool m_bDimensionsExposed = false;
};

// ---------------------------------------------------------------------------

template <class T>
Triangle<T>::Triangle() = default;

template <class T>
Triangle<T>::Triangle(const zkfoundation::DimensionSetProt& dims) {
    Shape(dims);
    Dimensions = zkfoundation::DimensionFactory::CreateDimensionSet(dims);
}

template <class T>
Triangle<T>::Triangle(const Triangle& other)
    : zksysbase::StreamObject(other), m_matrix(other.m_matrix),
      Dimensions(sharedDimensions(other)) {}

template <class T>
Triangle<T>& Triangle<T>::operator=(const Triangle& other) {
    if (this == &other)
        return *this;
    zksysbase::StreamObject::operator=(other);
    m_matrix = other.m_matrix;
    Dimensions = sharedDimensions(other);
    m_bDimensionsExposed = false;
    return *this;
}

template <class T>
zkfoundation::DimensionSetSmPtr Triangle<T>::sharedDimensions(const Triangle& other) {
    if (!other.Dimensions)
        return zkfoundation::DimensionSetSmPtr();
    if (!other.m_bDimensionsExposed)
        return other.Dimensions;
    return zkfoundation::DimensionFactory::CreateDimensionSet(*other.Dimensions);
}

template <class T>
void Triangle<T>::ownDimensions() {
    if (!m_bDimensionsExposed && !!Dimensions && Dimensions.getRefCounter()->GetRefCount() > 1)
        Dimensions = zkfoundation::DimensionFactory::CreateDimensionSet(*Dimensions);
}

template <class T>
void Triangle<T>::exposeDimensions() const {
    if (m_bDimensionsExposed)
        return;
    if (!!Dimensions && Dimensions.getRefCounter()->GetRefCount() > 1)
        Dimensions = zkfoundation::DimensionFactory::CreateDimensionSet(*Dimensions);
    m_bDimensionsExposed = true;
}

template <class T>
Triangle<T>::~Triangle() = default;

template <class T>
void Triangle<T>::Shape(const zkfoundation::DimensionSetProt& dims) {
    m_matrix.clear();
    const int nFirstCalendar = dims.GetFirstCalendar();
    const int nLastOrigin = dims.GetLastOrigin();
    // Bounds first, so that the cells are allocated once.
    std::size_t nCells = 0;
    for (int i = 0; i <= nLastOrigin; ++i) {
        const int nLow = std::max(0, nFirstCalendar - i);
        const int nHigh = dims.GetLastDevelopmentOf(i);
        nCells += nHigh >= nLow ? static_cast<std::size_t>(nHigh - nLow + 1) : 0;
    }
    m_matrix.reserve(nLastOrigin >= 0 ? static_cast<std::size_t>(nLastOrigin) + 1 : 0, nCells);
    for (int i = 0; i <= nLastOrigin; ++i) {
        const int nLow = std::max(0, nFirstCalendar - i);
        const int nHigh = dims.GetLastDevelopmentOf(i);
        const std::size_t nCount = nHigh >= nLow ? static_cast<std::size_t>(nHigh - nLow + 1) : 0;
        m_matrix.appendRow(nCount, T(), static_cast<unsigned>(nLow));
    }
}

template <class T>
T& Triangle<T>::Cell(int nOrigin, int nDevelopment) {
    return m_matrix.row(nOrigin)[nDevelopment];
}

template <class T>
const T& Triangle<T>::Cell(int nOrigin, int nDevelopment) const {
    return m_matrix.row(nOrigin)[nDevelopment];
}

template <class T>
void Triangle<T>::SetCell(int nOrigin, int nDevelopment, const T& cell) {
    m_matrix.row(nOrigin)[nDevelopment] = cell;
}

template <class T>
T Triangle<T>::CellValueAt(int nOrigin, int nDevelopment) const {
    return Cell(nOrigin, nDevelopment);
}

template <class T>
void Triangle<T>::CumulateCell(int nOrigin, int nDevelopment) {
    const typename MatrixType::RowRef row = m_matrix.row(nOrigin);
    T& cell = row[nDevelopment];
    auto sum = cell.GetValue();
    for (long j = row.lowerBound(); j < nDevelopment; ++j)
        sum += row[j].GetValue();
    cell.SetValue(sum);
}

template <class T>
void Triangle<T>::CopyLastDevelopment(int nOrigin, int nDevelopment) {
    const typename MatrixType::RowRef row = m_matrix.row(nOrigin);
    const T last = row[row.upperEnd() - 1];
    row[nDevelopment] = last;
}

template <class T>
bool Triangle<T>::CumulateDiagonal(int nCalendar) {
    if (nCalendar < Dimensions->GetFirstCalendar() || nCalendar > Dimensions->GetLastCalendar())
        return false;
    for (int i = Dimensions->GetFirstOriginOf(nCalendar); i < Dimensions->GetOriginEndOf(nCalendar); ++i)
        CumulateCell(i, nCalendar - i);
    return true;
}


template <class T>
void Triangle<T>::Save(zksysbase::SaveStream& stream) const {
    stream << *Dimensions->AsStreamObject();
    for (std::size_t i = 0; i < m_matrix.rows(); ++i) {
        for (const T& cell : m_matrix.row(static_cast<long>(i)))
            stream << static_cast<double>(cell.GetValue()) << cell.GetFlag();
    }
}

template <class T>
bool Triangle<T>::Load(zksysbase::LoadStream& stream) {
    // An unshaped triangle has no set to copy; any set will do, the stream overwrites it.
    zkfoundation::DimensionSetSmPtr pFresh = !Dimensions
        ? zkfoundation::DimensionFactory::CreateDimensionSet(0, 0, 0, 0, 3, 0, 0)
        : zkfoundation::DimensionFactory::CreateDimensionSet(*Dimensions);
    stream >> *pFresh->AsStreamObject();
    if (!stream.good() || !pFresh->IsValid(0))
        return false;

    // The cells are read into a matrix of their own: a stream that ends
    // before the last cell leaves the triangle as it was.
    Triangle loaded(*pFresh);
    for (std::size_t i = 0; i < loaded.m_matrix.rows(); ++i) {
        for (T& cell : loaded.m_matrix.row(static_cast<long>(i))) {
            double dValue = 0.0;
            bool bFlag = false;
            stream >> dValue >> bFlag;
            cell = T(dValue, bFlag);
        }
    }
    if (!stream.good())
        return false;
    m_matrix.swap(loaded.m_matrix);
    Dimensions = loaded.Dimensions;
    m_bDimensionsExposed = false;
    return true;
}

template <class T>
bool Triangle<T>::ExtendTo(const zkfoundation::DimensionSetProt& newDim) {
    if (!newDim.Covers(*Dimensions, 0))
        return false;
    const int nFirstCalendar = newDim.GetFirstCalendar();
    const int nOldRows = static_cast<int>(m_matrix.rows());
    for (int i = 0; i <= newDim.GetLastOrigin(); ++i) {
        const long nLow = std::max(0, nFirstCalendar - i);
        const long nHigh = newDim.GetLastDevelopmentOf(i);
        const std::size_t nCount = nHigh >= nLow ? static_cast<std::size_t>(nHigh - nLow + 1) : 0;
        typename MatrixType::Row row(nCount, T(), static_cast<unsigned>(nLow));
        if (i < nOldRows) {
            const typename MatrixType::ConstRowRef old = static_cast<const MatrixType&>(m_matrix).row(i);
            if (!old.empty()) {
                const T& last = old[old.upperEnd() - 1];
                for (long j = nLow; j <= nHigh; ++j) {
                    if (j >= static_cast<long>(old.lowerBound()))
                        row[j] = j < old.upperEnd() ? old[j] : last;
                }
            }
            m_matrix.assignRow(i, row);
        } else {
            m_matrix.appendRow(row);
        }
    }
    Dimensions = zkfoundation::DimensionFactory::CreateDimensionSet(newDim);
    m_bDimensionsExposed = false;
    return true;
}

template <class T>
bool Triangle<T>::LimitDevelopment(int nLastDevelopment, int nMode) {
    zkfoundation::DimensionSetSmPtr pCopy = zkfoundation::DimensionFactory::CreateDimensionSet(*Dimensions);
    if (!pCopy->LimitDevelopment(nLastDevelopment))
        return false;
    const int nLastOrigin = Dimensions->GetLastOrigin();
    // Fold (or copy) the cut part into the new last development ...
    for (int i = 0; i <= nLastOrigin && Dimensions->GetLastDevelopmentOf(i) >= nLastDevelopment; ++i) {
        if (nMode == 2)
            CopyLastDevelopment(i, nLastDevelopment);
        else
            SumRowInto(i, nLastDevelopment, nMode == 1);
    }
    // ... then cut the rows that reach beyond it.
    for (int i = 0; i <= nLastOrigin && Dimensions->GetLastDevelopmentOf(i) > nLastDevelopment; ++i) {
        const long nLow = static_cast<long>(m_matrix.row(i).lowerBound());
        m_matrix.resizeRow(i, static_cast<std::size_t>(std::max(0L, nLastDevelopment - nLow + 1)));
    }
    ownDimensions();
    Dimensions->LimitDevelopment(nLastDevelopment);
    return true;
}

template <class T>
bool Triangle<T>::AdjustDimensions(const zkfoundation::DimensionSetProt& aNewDim, bool bReset) {
    // The set must accept the new shape; a copy is asked so that a refusal changes nothing.
    zkfoundation::DimensionSetSmPtr pCopy = zkfoundation::DimensionFactory::CreateDimensionSet(*Dimensions);
    if (!pCopy->UniversalAdjust(aNewDim))
        return false;

    // Origins in both shapes: each row now ends at the origin's new last development.
    const int nOldLastOrigin = Dimensions->GetLastOrigin();
    const int nNewLastOrigin = aNewDim.GetLastOrigin();
    for (int i = 0; i <= std::min(nOldLastOrigin, nNewLastOrigin); ++i) {
        const typename MatrixType::RowRef row = m_matrix.row(i);
        const long nEnd = static_cast<long>(aNewDim.GetLastDevelopmentOf(i)) + 1;
        const long nCount = std::max(0L, nEnd - static_cast<long>(row.lowerBound()));
        if (bReset || row.empty()) {
            m_matrix.resizeRow(i, static_cast<std::size_t>(nCount));
        } else {
            const T last = row[row.upperEnd() - 1];
            m_matrix.resizeRow(i, static_cast<std::size_t>(nCount), last);
        }
    }

    // Origins only in the new shape get rows of zeros; origins only in the
    // old one are dropped, so that rows and set keep describing one shape.
    for (int i = nOldLastOrigin + 1; i <= nNewLastOrigin; ++i) {
        const std::size_t nCount = static_cast<std::size_t>(aNewDim.GetLastDevelopmentOf(i) + 1);
        m_matrix.appendRow(nCount, T(0.0), 0);
    }
    if (nNewLastOrigin < nOldLastOrigin)
        m_matrix.resizeRows(static_cast<std::size_t>(nNewLastOrigin + 1));

    // The set itself follows.
    ownDimensions();
    ZK_ASSERT(Dimensions->UniversalAdjust(aNewDim), "triangle");
    return true;
}

template <class T>
bool Triangle<T>::SetOriginDimensions(const zkfoundation::DimensionSetProt& aNewDim) {
    namespace Compatible = zkfoundation::Compatible;
    ZK_ASSERT(Compatible::TriangleDimensions(*Dimensions, aNewDim), "triangle");
    const int nOldLastOrigin = Dimensions->GetLastOrigin();
    const int nNewLastOrigin = aNewDim.GetLastOrigin();
    if (nOldLastOrigin == nNewLastOrigin)
        return true;
    for (int i = nOldLastOrigin + 1; i <= nNewLastOrigin; ++i) {
        const std::size_t nCount = static_cast<std::size_t>(aNewDim.GetLastDevelopmentOf(i) + 1);
        m_matrix.appendRow(nCount, T(0.0), 0);
    }
    if (nNewLastOrigin < nOldLastOrigin)
        m_matrix.resizeRows(static_cast<std::size_t>(nNewLastOrigin + 1));
    Dimensions = zkfoundation::DimensionFactory::CreateDimensionSet(aNewDim);
    m_bDimensionsExposed = false;
    return true;
}

template <class T>
void Triangle<T>::SumRowInto(int nOrigin, int nDevelopment, bool bFlag) {
    const typename MatrixType::RowRef row = m_matrix.row(nOrigin);
    T sum = row[nDevelopment];
    for (long j = nDevelopment + 1; j < row.upperEnd(); ++j)
        sum += row[j];
    sum.SetFlag(bFlag);
    row[nDevelopment] = sum;
}

template <class T>
T Triangle<T>::Total() const {
    T sum;
    for (std::size_t i = 0; i < m_matrix.rows(); ++i) {
        for (const T& cell : m_matrix.row(static_cast<long>(i)))
            sum += cell;
    }
    return sum;
}

template <class T>
T Triangle<T>::SumLine(TriangleLine line, int nIndex) const {
    T sum;
    const long nRows = static_cast<long>(m_matrix.rows());
    for (long i = 0; i < nRows; ++i) {
        const typename MatrixType::ConstRowRef row = static_cast<const MatrixType&>(m_matrix).row(i);
        if (line == TriangleLine::Origin) {
            if (i != nIndex)
                continue;
            for (const T& cell : row)
                sum += cell;
        } else {
            // A development or calendar line meets each row in at most one cell.
            const long j = line == TriangleLine::Development ? nIndex : nIndex - i;
            if (j >= static_cast<long>(row.lowerBound()) && j < row.upperEnd())
                sum += row[j];
        }
    }
    return sum;
}

} // namespace zkdata
