// The stand-in host's dimension sets, their factory and the compatibility test.
#include "standin_host/DimensionSet.h"

#include "standin_host/RefCounted.h"

#include <algorithm>

namespace zkfoundation {

DimensionSetProt::~DimensionSetProt() = default;

} // namespace zkfoundation

namespace standin {

StandinDimensionSet::StandinDimensionSet(int nLastOrigin, int nLastDevelopment, int nLastCalendar,
                                         int nSamplingPeriod, int nFirstYear)
    : m_nLastOrigin(nLastOrigin),
      m_nLastDevelopment(nLastDevelopment),
      m_nLastCalendar(nLastCalendar),
      m_nSamplingPeriod(nSamplingPeriod),
      m_nFirstYear(nFirstYear) {}

int StandinDimensionSet::GetLastDevelopmentOf(int nOrigin) const {
    return std::min(m_nLastCalendar - nOrigin, m_nLastDevelopment);
}

int StandinDimensionSet::GetFirstOriginOf(int nCalendar) const {
    return std::max(0, nCalendar - m_nLastDevelopment);
}

int StandinDimensionSet::GetOriginEndOf(int nCalendar) const {
    const int nFirst = GetFirstOriginOf(nCalendar);
    if (nCalendar < GetFirstCalendar() || nCalendar > m_nLastCalendar)
        return nFirst;
    return std::max(nFirst, std::min(nCalendar, m_nLastOrigin) + 1);
}

bool StandinDimensionSet::Covers(const zkfoundation::DimensionSetProt& other, int /*nReserved*/) const {
    // With equal labels, every origin of \p other keeps at least its cells
    // when the last origin, development and calendar period are not smaller.
    return IsValid(0) && other.IsValid(0) && SamePeriods(*this, other) && m_nLastOrigin >= other.GetLastOrigin() &&
           m_nLastDevelopment >= other.GetLastDevelopment() && m_nLastCalendar >= other.GetLastCalendar();
}

bool StandinDimensionSet::IsValid(int /*nReserved*/) const {
    // Every origin must have at least development 0.
    return m_nLastOrigin >= 0 && m_nLastDevelopment >= 0 && m_nLastCalendar >= m_nLastOrigin &&
           m_nSamplingPeriod > 0;
}

bool StandinDimensionSet::LimitDevelopment(int nLastDevelopment) {
    if (nLastDevelopment < 0 || nLastDevelopment > m_nLastDevelopment)
        return false;
    m_nLastDevelopment = nLastDevelopment;
    return true;
}

bool StandinDimensionSet::UniversalAdjust(const zkfoundation::DimensionSetProt& aNewDim) {
    if (!aNewDim.IsValid(0) || !SamePeriods(*this, aNewDim))
        return false;
    m_nLastOrigin = aNewDim.GetLastOrigin();
    m_nLastDevelopment = aNewDim.GetLastDevelopment();
    m_nLastCalendar = aNewDim.GetLastCalendar();
    return true;
}

void StandinDimensionSet::Save(zksysbase::SaveStream& stream) const {
    stream << m_nLastOrigin << m_nLastDevelopment << m_nLastCalendar << m_nSamplingPeriod << m_nFirstYear;
}

bool StandinDimensionSet::Load(zksysbase::LoadStream& stream) {
    int nLastOrigin = 0, nLastDevelopment = 0, nLastCalendar = 0, nSamplingPeriod = 0, nFirstYear = 0;
    stream >> nLastOrigin >> nLastDevelopment >> nLastCalendar >> nSamplingPeriod >> nFirstYear;
    if (!stream.good())
        return false;
    m_nLastOrigin = nLastOrigin;
    m_nLastDevelopment = nLastDevelopment;
    m_nLastCalendar = nLastCalendar;
    m_nSamplingPeriod = nSamplingPeriod;
    m_nFirstYear = nFirstYear;
    return true;
}

bool SamePeriods(const zkfoundation::DimensionSetProt& a, const zkfoundation::DimensionSetProt& b) {
    return a.GetSamplingPeriod() == b.GetSamplingPeriod() && a.GetFirstYear() == b.GetFirstYear() &&
           a.GetFirstCalendar() == b.GetFirstCalendar();
}

} // namespace standin

namespace zkfoundation {

DimensionSetSmPtr DimensionFactory::CreateDimensionSet(int /*nReserved1*/, int nLastOrigin, int nLastDevelopment,
                                                       int nLastCalendar, int nSamplingPeriod, int nFirstYear,
                                                       int /*nReserved2*/) {
    return standin::MakeObject<standin::StandinDimensionSet>(nLastOrigin, nLastDevelopment, nLastCalendar,
                                                             nSamplingPeriod, nFirstYear);
}

DimensionSetSmPtr DimensionFactory::CreateDimensionSet(const DimensionSetProt& other) {
    return standin::MakeObject<standin::StandinDimensionSet>(other.GetLastOrigin(), other.GetLastDevelopment(),
                                                             other.GetLastCalendar(), other.GetSamplingPeriod(),
                                                             other.GetFirstYear());
}

namespace Compatible {

// Triangles of the two shapes differ only in how many origins they hold:
// the periods, the calendar range and the developments are the same, so the
// rows of the common origins have the same extent in both.
bool TriangleDimensions(const DimensionSetProt& a, const DimensionSetProt& b) {
    return standin::SamePeriods(a, b) && a.GetLastCalendar() == b.GetLastCalendar() &&
           a.GetLastDevelopment() == b.GetLastDevelopment();
}

} // namespace Compatible

} // namespace zkfoundation
