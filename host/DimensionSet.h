// Dimension sets: the shape of a triangle (origins, developments, calendar
// periods), the factory that makes them and the compatibility test.
#pragma once

#include "host/HostApi.h"
#include "host/StreamObject.h"
#include "zksysbase/RefCounterProt.h"

namespace zkfoundation {

//! The shape of a triangle. Every query answers an index; loops run up to it inclusive.
class ZK_HOST_API DimensionSetProt {
public:
    virtual ~DimensionSetProt();
    //! The set as a stream object, for saving and loading.
    virtual zksysbase::StreamObjectProt* AsStreamObject() = 0;
    virtual int GetLastDevelopment() const = 0;
    virtual int GetLastOrigin() const = 0;
    //! Last development index of \p nOrigin: min(last calendar - origin, last development).
    virtual int GetLastDevelopmentOf(int nOrigin) const = 0;
    virtual int GetFirstCalendar() const = 0;
    virtual int GetLastCalendar() const = 0;
    //! First origin that has a cell in calendar period \p nCalendar.
    virtual int GetFirstOriginOf(int nCalendar) const = 0;
    //! One past the last origin that has a cell in calendar period \p nCalendar.
    virtual int GetOriginEndOf(int nCalendar) const = 0;
    //! True when this set holds every cell of \p other.
    virtual bool Covers(const DimensionSetProt& other, int nReserved) const = 0;
    virtual bool IsValid(int nReserved) const = 0;
    //! Cuts the set to end at development \p nLastDevelopment; false when it cannot.
    virtual bool LimitDevelopment(int nLastDevelopment) = 0;
    //! Takes on the shape of \p aNewDim; false when the two are not compatible.
    virtual bool UniversalAdjust(const DimensionSetProt& aNewDim) = 0;
    virtual int GetSamplingPeriod() const = 0;
    virtual int GetFirstYear() const = 0;
};

typedef zksysbase::SmartRefCountedPtr<DimensionSetProt> DimensionSetSmPtr;
typedef zksysbase::SmartRefCountedConstPtr<DimensionSetProt> DimensionSetConstSmPtr;

//! Makes dimension sets.
class ZK_HOST_API DimensionFactory {
public:
    //! A set with first calendar period 0 and the given last indexes.
    //! \p nSamplingPeriod 3 means yearly periods; \p nFirstYear labels origin 0.
    static DimensionSetSmPtr CreateDimensionSet(int nReserved1, int nLastOrigin, int nLastDevelopment,
                                                int nLastCalendar, int nSamplingPeriod, int nFirstYear,
                                                int nReserved2);
    //! A private copy of \p other.
    static DimensionSetSmPtr CreateDimensionSet(const DimensionSetProt& other);
};

namespace Compatible {
//! True when triangles of the two shapes may be converted into each other
//! (same periods and developments; origins may differ).
ZK_HOST_API bool TriangleDimensions(const DimensionSetProt& a, const DimensionSetProt& b);
} // namespace Compatible

} // namespace zkfoundation
