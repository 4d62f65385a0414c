// The fixed words and figures of a Schedule P file set and of the groups made
// from it: the industry company, the years, the two group shapes, the fixed
// file names, the exposure names and the kinds of band label. Every folder
// takes them from here.
#pragma once

#include <cstddef>

namespace ambest {

//! Company number of the industry aggregate: its groups are named "Total_..."
//! and its ratios are the denominators of the relative ratios.
constexpr const char* kIndustryCompany = "99200";

//! Accident and evaluation years of the data; the first is origin 0 of a 20x10 group.
constexpr int kFirstYear = 1994;
constexpr int kLastYear = 2013;
//! Last development index the data files hold (and both group shapes end at).
constexpr int kLastDevelopment = 9;

//! The two group shapes, as the arguments of DimensionFactory::CreateDimensionSet:
//! first origin, last origin, last development, last calendar period,
//! sampling period (3: years), first year, option.
struct GroupShape {
    int nFirstOrigin;
    int nLastOrigin;
    int nLastDevelopment;
    int nLastCalendar;
    int nSamplingPeriod;
    int nFirstYear;
    int nOption;
};
//! Accident years 1994 to 2013 by ten developments.
constexpr GroupShape kShape20x10 = {0, 19, kLastDevelopment, 19, 3, kFirstYear, 0};
//! Accident years 2004 to 2013 by ten developments.
constexpr GroupShape kShape10x10 = {0, 9, kLastDevelopment, 9, 3, 2004, 0};
//! Origin of the 20x10 shape that becomes origin 0 of the 10x10 cut (2004).
constexpr int kCutFirstOrigin = 10;

//! The two files of a set that are not data files (names compared without case).
constexpr const char* kCompanyDirectoryName = "General Info.csv";
constexpr const char* kLineLookupName = "line lookup.csv";
//! Longest name or value text of a triangle-group variable the host keeps
//! (directory header names and values are cut to it).
constexpr std::size_t kMaxVariableText = 30;
//! Columns of the company directory and fields of a data row.
constexpr int kDirectoryColumns = 19;
constexpr int kDataFields = 6;

//! The exposures a group gets from its earned premiums ("EP", "EPG") and its
//! reported claim counts ("NCR").
constexpr const wchar_t* kExpEP = L"Exp_EP";
constexpr const wchar_t* kExpEPG = L"Exp_EPG";
constexpr const wchar_t* kExpNCR = L"Exp_NCR";

//! The kinds of band label of the computed variables; the number is the
//! index of the kind's band table.
enum class BandKind {
    LossRatio = 0,       //!< "LR"
    SurvivalRatio,       //!< "SR"
    IBNRShare,           //!< "%IBNR"
    EarnedPremium,       //!< "TEP"
    ReservesHeld,        //!< "RH"
    RelativeLossRatio,   //!< "RelLR"
    RelativeSurvivalRatio //!< "RelSR"
};

} // namespace ambest
