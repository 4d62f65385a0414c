// The stand-in host's dimension set.
#pragma once

#include "host/DimensionSet.h"
#include "host/StreamObject.h"

namespace standin {

//! A dimension set whose first calendar period is always 0.
//! Origin i covers developments 0 to min(last calendar - i, last development).
//! Saves and loads its parameters (last origin, last development, last
//! calendar, sampling period, first year) as five ints.
class StandinDimensionSet final : public zkfoundation::DimensionSetProt, public zksysbase::StreamObject {
public:
    StandinDimensionSet(int nLastOrigin, int nLastDevelopment, int nLastCalendar, int nSamplingPeriod,
                        int nFirstYear);

    zksysbase::StreamObjectProt* AsStreamObject() override { return this; }
    int GetLastDevelopment() const override { return m_nLastDevelopment; }
    int GetLastOrigin() const override { return m_nLastOrigin; }
    int GetLastDevelopmentOf(int nOrigin) const override;
    int GetFirstCalendar() const override { return 0; }
    int GetLastCalendar() const override { return m_nLastCalendar; }
    int GetFirstOriginOf(int nCalendar) const override;
    int GetOriginEndOf(int nCalendar) const override;
    bool Covers(const zkfoundation::DimensionSetProt& other, int nReserved) const override;
    bool IsValid(int nReserved) const override;
    bool LimitDevelopment(int nLastDevelopment) override;
    bool UniversalAdjust(const zkfoundation::DimensionSetProt& aNewDim) override;
    int GetSamplingPeriod() const override { return m_nSamplingPeriod; }
    int GetFirstYear() const override { return m_nFirstYear; }

    void Save(zksysbase::SaveStream& stream) const override;
    //! Takes the read parameters only when the stream is still good; it does
    //! not judge them (IsValid does).
    bool Load(zksysbase::LoadStream& stream) override;
    std::string getClassName() const override { return "DimensionSet"; }

private:
    int m_nLastOrigin;
    int m_nLastDevelopment;
    int m_nLastCalendar;
    int m_nSamplingPeriod;
    int m_nFirstYear;
};

//! True when two sets label origins and periods alike: same sampling period,
//! first year and first calendar period.
bool SamePeriods(const zkfoundation::DimensionSetProt& a, const zkfoundation::DimensionSetProt& b);

} // namespace standin
