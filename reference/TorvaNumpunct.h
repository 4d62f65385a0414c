// Number punctuation for the importer's formatting streams: the user's
// decimal character everywhere, the user's thousands separator and grouping
// only where a stream asks for them.
#pragma once

#include <cstddef>
#include <locale>
#include <string>

namespace zksysbase {

//! The by-name numeric punctuation of a locale with the decimal point, the
//! thousands separator and the grouping replaced by fixed values. The true
//! and false names stay those of the named locale.
//! \warning the constructor throws std::runtime_error when \p szName names no
//! installed locale (the empty name is the user's locale from the environment).
template <class CharT>
class TorvaNumpunct_byname : public std::numpunct_byname<CharT> {
public:
    //! \p strGrouping is in the standard library's form (one char per group size).
    TorvaNumpunct_byname(const char* szName, CharT cDecimalPoint, CharT cThousandsSep,
                         const std::string& strGrouping, std::size_t nRefs = 0)
        : std::numpunct_byname<CharT>(szName, nRefs), m_cDecimalPoint(cDecimalPoint),
          m_cThousandsSep(cThousandsSep), m_strGrouping(strGrouping) {}

protected:
    CharT do_decimal_point() const override { return m_cDecimalPoint; }
    CharT do_thousands_sep() const override { return m_cThousandsSep; }
    std::string do_grouping() const override { return m_strGrouping; }

private:
    CharT m_cDecimalPoint;
    CharT m_cThousandsSep;
    std::string m_strGrouping;
};

} // namespace zksysbase

namespace ambest {

//! The grouping text of a locale ("3;0", "3;2;0", "0;0", ...) made from the
//! standard library's grouping string. Groups of three become "3;0", three
//! then two "3;2;0", no grouping "0;0"; any other string is returned as it is.
std::string groupingText(const std::string& strStdGrouping);

//! The grouping the formatting streams use for a grouping text: "3;0" groups
//! by threes, "3;2;0" by three then twos, "0;0" not at all, anything else by
//! threes. The result is in the standard library's form.
std::string groupingFromText(const std::string& strGroupingText);

//! Gives \p stream the user's locale with the user's decimal character; with
//! \p bUseGrouping also the user's thousands separator and grouping, without
//! it no separator. Instances exist for std::ostream, std::wistream and
//! std::wostream; each keeps its own copy of the user's locale, made from the
//! empty name on its first call and held until the process ends.
//! \warning throws std::runtime_error when the user's locale is not installed.
//! Not thread-safe on the first call of an instance.
template <class StreamT>
void ImbueUserNumpunct(StreamT& stream, bool bUseGrouping);

} // namespace ambest
