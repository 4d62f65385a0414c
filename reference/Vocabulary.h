// The fixed words and figures of a Schedule P file set and of the groups made
// from it: the industry company, the years, the two group shapes, the fixed
// file names, the exposure names, the kinds of band label, the names of the
// group variables and the triangles that readers look for, and the forms of
// a group name and a banded variable value with their reading. Every folder
// (the importer that writes them, tgimport that reads them) takes them from here.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

namespace ambest {

//! Company number of the industry aggregate: its groups are named "Total_..."
//! and its ratios are the denominators of the relative ratios.
constexpr const char* kIndustryCompany = "99200";

//! Last development index the data files hold (and both group shapes end at).
constexpr int kLastDevelopment = 9;

//! The statement year Y of a file set (the year of the date its data files'
//! names carry, unless the host gives another) sets the years: accident
//! years Y - 19 to Y in a 20x10 group, Y - 9 to Y in a 10x10 group, and
//! evaluation years up to Y. The bundled sample's is 2013.
constexpr int kAccidentYears20x10 = 20;
constexpr int kAccidentYears10x10 = 10;
//! The statement years an import takes.
constexpr int kFirstStatementYear = 1900;
constexpr int kLastStatementYear = 9999;
//! The first accident year of a 20x10 group (and of the rows read) of statement year \p nStatementYear.
constexpr int firstYear20x10(int nStatementYear) { return nStatementYear - kAccidentYears20x10 + 1; }
//! The first accident year of a 10x10 group of statement year \p nStatementYear.
constexpr int firstYear10x10(int nStatementYear) { return nStatementYear - kAccidentYears10x10 + 1; }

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
//! Accident years Y - 19 to Y by ten developments.
constexpr GroupShape shape20x10(int nStatementYear) {
    return {0, kAccidentYears20x10 - 1, kLastDevelopment, kAccidentYears20x10 - 1, 3, firstYear20x10(nStatementYear), 0};
}
//! Accident years Y - 9 to Y by ten developments.
constexpr GroupShape shape10x10(int nStatementYear) {
    return {0, kAccidentYears10x10 - 1, kLastDevelopment, kAccidentYears10x10 - 1, 3, firstYear10x10(nStatementYear), 0};
}
//! Origin of the 20x10 shape that becomes origin 0 of the 10x10 cut (Y - 9).
constexpr int kCutFirstOrigin = kAccidentYears20x10 - kAccidentYears10x10;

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

//! The names of the group variables that readers look for. The company
//! directory's columns give "Company Number" and "Company Name"; the
//! builder writes the others, the relative ratios last.
constexpr const wchar_t* kVarCompanyNumber = L"Company Number";
constexpr const wchar_t* kVarCompanyName = L"Company Name";
//! The directory's column of the group of companies a company belongs to (not in every file set).
constexpr const wchar_t* kVarGroupName = L"Group Name";
constexpr const wchar_t* kVarLineOfBusiness = L"Line of Business";
constexpr const wchar_t* kVarDimensions = L"Dimensions";
constexpr const wchar_t* kVarType = L"Type";
constexpr const wchar_t* kVarLossRatio = L"Loss Ratio";
constexpr const wchar_t* kVarEarnedPremium = L"Total Earned Premium";
constexpr const wchar_t* kVarReservesHeld = L"Reserves Held";
constexpr const wchar_t* kVarSurvivalRatio = L"Survival Ratio";
constexpr const wchar_t* kVarIBNRShare = L"% IBNR";
constexpr const wchar_t* kVarRelativeLossRatio = L"Relative Loss Ratio";
constexpr const wchar_t* kVarRelativeSurvivalRatio = L"Relative Survival Ratio";

//! The cumulative loss triangles of a group, net and (with a G) gross: paid
//! and incurred. The development figures are made of these.
constexpr const char* kCumulativePaid = "PL(C)";
constexpr const char* kCumulativeIncurred = "IL(C)";
constexpr const char* kCumulativePaidGross = "PL(C)G";
constexpr const char* kCumulativeIncurredGross = "IL(C)G";
//! The triangle of the reserves held (case reserves and IBNR) by accident year and age.
constexpr const char* kReservesHeldTriangle = "Reserves Held";
//! The premiums object of the net earned premiums, which the premium methods
//! and the loss ratios of the readers take.
constexpr const char* kEarnedPremiums = "EP";
//! The premiums object of the held ultimate losses.
constexpr const wchar_t* kUltimateHeld = L"Ultimate Held";

//! The triangles whose cells are the balance held at each evaluation (the
//! case reserves, the bulk & IBNR, their sum, the claims outstanding), net
//! and gross. The group carries them with the incremental flag, as the host
//! knows them, but a cell is no amount of the year: a row does not add up,
//! and its latest cell is what is held now.
constexpr const char* const kBalanceTriangles[] = {"CRE(I)",        "CRE(I)G",         "Bulk & IBNR", "Bulk & IBNR G",
                                                   "Reserves Held", "Reserves Held G", "NCOS"};

//! True when \p strTriangle is one of kBalanceTriangles.
inline bool isBalanceTriangle(const std::string& strTriangle) {
    for (const char* szName : kBalanceTriangles)
        if (strTriangle == szName)
            return true;
    return false;
}

//! What the cells of the triangle \p strTriangle, stored incremental when
//! \p bIncremental, are to a reader: "balance" for a balance triangle, else
//! "incremental" or "cumulative". What the document stores is unchanged.
inline const char* cellForm(const std::string& strTriangle, bool bIncremental) {
    if (bIncremental && isBalanceTriangle(strTriangle))
        return "balance";
    return bIncremental ? "incremental" : "cumulative";
}

//! The note beside a table that shows the form "balance".
constexpr const char* kBalanceNote =
    "balance: the amount held at each evaluation, not an amount of the year";
//! The note beside the variable "Reserves Held".
constexpr const char* kReservesHeldNote =
    "Reserves Held: the case reserves and bulk & IBNR held at the latest evaluation, summed over the "
    "accident years (the latest diagonal of the triangle of that name, whose cells are balances)";

//! The shapes of a group, as its variable "Dimensions", --shape and the end
//! of its name (after a '_') give them.
constexpr const char* kShape20x10 = "20x10";
constexpr const char* kShape10x10 = "10x10";
//! How a group name ends, by shape: "COMPANY_NUMBER_CODE_20x10".
constexpr const char* kSuffix20x10 = "_20x10";
constexpr const char* kSuffix10x10 = "_10x10";

//! The name of the group of the other shape made from the same block: the
//! 10x10 name of a 20x10 group, or the other way round; empty when
//! \p strName does not end in a shape (after a part before it).
inline std::string partnerGroupName(const std::string& strName) {
    const std::string str20(kSuffix20x10), str10(kSuffix10x10);
    if (strName.size() <= str20.size())
        return std::string();
    const std::size_t nStem = strName.size() - str20.size();
    if (strName.compare(nStem, std::string::npos, str20) == 0)
        return strName.substr(0, nStem) + str10;
    if (strName.compare(nStem, std::string::npos, str10) == 0)
        return strName.substr(0, nStem) + str20;
    return std::string();
}

//! The parts of a group name "COMPANY_NUMBER_CODE_SHAPE", read from its end
//! (a company's name may hold underscores): "State Farm Mut Grp", "1767",
//! "WC", "10x10".
struct GroupNameParts {
    std::string strCompany;  //!< empty when the name has no number part
    std::string strNumber;   //!< empty when the name has no number part
    std::string strLineCode; //!< "WC"
    std::string strShape;    //!< "10x10" or "20x10"
    bool bNumber = false;    //!< the name has a number part (before the code) and a company part before that
};

//! Reads \p strName into \p parts: false when it does not end in
//! "_CODE_20x10" or "_CODE_10x10" after a part before them ("WC_20x10" is
//! not of the form). \p parts.bNumber tells whether "COMPANY_NUMBER" precede.
inline bool splitGroupName(const std::string& strName, GroupNameParts& parts) {
    parts = GroupNameParts();
    const std::size_t nShape = strName.rfind('_');
    if (nShape == std::string::npos || nShape == 0)
        return false;
    const std::string strShape = strName.substr(nShape);
    if (strShape != kSuffix20x10 && strShape != kSuffix10x10)
        return false;
    const std::size_t nCode = strName.rfind('_', nShape - 1);
    if (nCode == std::string::npos)
        return false;
    parts.strShape = strShape.substr(1);
    parts.strLineCode = strName.substr(nCode + 1, nShape - nCode - 1);
    const std::size_t nNumber = nCode == 0 ? std::string::npos : strName.rfind('_', nCode - 1);
    if (nNumber != std::string::npos) {
        parts.bNumber = true;
        parts.strCompany = strName.substr(0, nNumber);
        parts.strNumber = strName.substr(nNumber + 1, nCode - nNumber - 1);
    }
    return true;
}

//! The line code of a group name: "WC" of "..._86_WC_10x10"; empty when the
//! name does not end in "_CODE_20x10" or "_CODE_10x10".
inline std::string lineCodeOfGroupName(const std::string& strName) {
    GroupNameParts parts;
    return splitGroupName(strName, parts) ? parts.strLineCode : std::string();
}

//! A variable value of the band-and-number form, "75<LR<=80\77.16": the
//! band ("75<LR<=80") and the number ("77.16"), which follows the last
//! backslash. The number is written with the decimal character of the
//! user's locale (a comma in some).
struct BandedValue {
    std::string strBand;
    std::string strNumber; //!< with a decimal point
};

//! The number part of a variable text as it was written: what follows its
//! last backslash; the whole text when it has none.
inline std::string variableFigure(const std::string& strText) {
    const std::size_t nSlash = strText.rfind('\\');
    return nSlash == std::string::npos ? strText : strText.substr(nSlash + 1);
}

//! The band part of a variable text: what precedes its last backslash; empty when it has none.
inline std::string variableBand(const std::string& strText) {
    const std::size_t nSlash = strText.rfind('\\');
    return nSlash == std::string::npos ? std::string() : strText.substr(0, nSlash);
}

//! \p strFigure read as a number, a decimal comma as a point: false when it
//! is empty or not a number throughout.
inline bool readFigure(std::string strFigure, double& d) {
    for (char& c : strFigure)
        if (c == ',')
            c = '.';
    if (strFigure.empty())
        return false;
    char* pEnd = nullptr;
    d = std::strtod(strFigure.c_str(), &pEnd);
    return pEnd == strFigure.c_str() + strFigure.size();
}

//! Splits \p strText at its last backslash; false when it has none or what
//! follows is no number. A decimal comma becomes a point.
inline bool splitBandedValue(const std::string& strText, BandedValue& value) {
    const std::size_t nSlash = strText.rfind('\\');
    double d = 0;
    if (nSlash == std::string::npos || !readFigure(strText.substr(nSlash + 1), d))
        return false;
    value.strBand = strText.substr(0, nSlash);
    value.strNumber = strText.substr(nSlash + 1);
    for (char& c : value.strNumber)
        if (c == ',')
            c = '.';
    return true;
}

} // namespace ambest
