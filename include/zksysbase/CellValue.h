// The cell of a triangle: a value and a flag.
#pragma once

namespace zksysbase {

//! A triangle cell. The flag is true in a default cell and in a cell built
//! from a value alone; the plug-in marks cells it derives beyond the last
//! reported development with the flag false.
//!
//! The cell is packed (no padding after the flag): triangles hold many
//! cells, and their memory is most of a group's. Its members are only
//! reached by value, so no misaligned pointer to them is ever formed.
#pragma pack(push, 1)
template <class T>
class CellValue {
public:
    CellValue() = default;
    CellValue(T value) : m_value(value) {} // NOLINT: a value converts to a cell
    CellValue(T value, bool bFlag) : m_value(value), m_bFlag(bFlag) {}

    T GetValue() const { return m_value; }
    bool GetFlag() const { return m_bFlag; }
    void SetValue(T value) { m_value = value; }
    void SetFlag(bool bFlag) { m_bFlag = bFlag; }

    //! Adds the values and ANDs the flags.
    CellValue& operator+=(const CellValue& other) {
        m_value += other.m_value;
        m_bFlag = m_bFlag && other.m_bFlag;
        return *this;
    }
    friend CellValue operator+(CellValue a, const CellValue& b) { return a += b; }
    bool operator==(const CellValue& other) const { return m_value == other.m_value && m_bFlag == other.m_bFlag; }
    bool operator!=(const CellValue& other) const { return !(*this == other); }

private:
    T m_value = T();
    bool m_bFlag = true;
};
#pragma pack(pop)

typedef CellValue<double> DoubleCell;

} // namespace zksysbase
