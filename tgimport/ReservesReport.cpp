// A triangle's reserves by method as `show --method` prints them.
#include "tgimport/ReservesReport.h"

#include "tgimport/Ratios.h"
#include "tgimport/ShowTexts.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <cstdio>

namespace tgimport {

namespace {

std::string factorsText(FactorChoice eFactors, const IndustrySide* pIndustry) {
    switch (eFactors) {
    case FactorChoice::Latest3:
        return "volume-weighted averages of the latest 3 years";
    case FactorChoice::Latest5:
        return "volume-weighted averages of the latest 5 years";
    case FactorChoice::Industry:
        return "the industry's volume-weighted averages" + (pIndustry ? ", " + pIndustry->strGroup : std::string());
    case FactorChoice::All:
        break;
    }
    return "volume-weighted averages of all years";
}

std::string tailText(const development::TailChoice& tail, const std::optional<double>& dTail) {
    using Kind = development::TailChoice::Kind;
    if (tail.eKind == Kind::None)
        return "none";
    const std::string strHow = tail.eKind == Kind::Constant      ? "given"
                               : tail.eKind == Kind::Exponential ? "exponential decay fitted to the factors"
                                                                 : "inverse power curve fitted to the factors";
    if (!dTail)
        return strHow.substr(0, strHow.find(" fitted")) + ", which cannot be fitted to these factors";
    return displayFactor(dTail) + " (" + strHow + ")";
}

std::string lossRatioText(const std::string& strSource, const IndustrySide* pIndustry) {
    if (strSource == "industry")
        return "the industry's chain-ladder loss ratio" + (pIndustry ? ", " + pIndustry->strGroup : std::string());
    if (strSource == "Cape Cod")
        return "the Cape Cod ratio; the document has no industry loss ratio for this line and shape";
    return strSource;
}

const MethodReserves* methodOf(const TriangleReserves& reserves, Method eMethod) {
    for (const MethodReserves& method : reserves.vecMethods)
        if (method.eMethod == eMethod)
            return &method;
    return nullptr;
}

//! The lines above the tables: the factors, the tail, the expected loss
//! ratio and the Cape Cod ratio where a method used them, and Mack's errors.
std::string basisText(const TriangleReserves& reserves, const ReserveOptions& options,
                      const development::Premiums& premiums, const IndustrySide* pIndustry) {
    bool bLossRatio = false;
    for (Method eMethod : options.vecMethods)
        bLossRatio = bLossRatio || eMethod == Method::BornhuetterFerguson || eMethod == Method::Benktander;
    const MethodReserves* pCapeCod = methodOf(reserves, Method::CapeCod);
    std::string strOut = "  Factors:              " + factorsText(options.eFactors, pIndustry) + "\n";
    strOut += "  Tail:                 " + tailText(options.tail, reserves.dTail) + "\n";
    if (bLossRatio && !premiums.empty()) {
        const MethodReserves* pBf = methodOf(reserves, Method::BornhuetterFerguson);
        const MethodReserves* pWith = pBf ? pBf : methodOf(reserves, Method::Benktander);
        strOut += "  Expected loss ratio:  " + displayPercent(pWith->reserves.total.dExpectedLossRatio, 2) +
                  (reserves.strLossRatioSource.empty()
                       ? std::string()
                       : " (" + lossRatioText(reserves.strLossRatioSource, pIndustry) + ")") +
                  "\n";
    }
    if (pCapeCod && !premiums.empty())
        strOut += "  Cape Cod ratio:       " + displayPercent(pCapeCod->reserves.total.dExpectedLossRatio, 2) + "\n";
    if (methodOf(reserves, Method::Mack))
        strOut += "  Standard errors:      Mack's" +
                  std::string(reserves.dTail && *reserves.dTail != 1.0 ? ", the tail's own included" : "") +
                  "; CV = std error / reserve\n";
    return strOut + "\n";
}

//! The rows of the tables: every accident year of the triangle, then the total.
class ReserveRows {
public:
    ReserveRows(const TriangleReserves& reserves, int nFirstYear)
        : m_vecYears(reserves.vecMethods.front().reserves.vecYears), m_nFirstYear(nFirstYear) {}
    std::size_t size() const { return m_vecYears.size() + 1; }
    bool isTotal(std::size_t i) const { return i >= m_vecYears.size(); }
    //! The figures of \p method in row \p i.
    static const development::ReserveFigures& of(const MethodReserves& method, std::size_t i) {
        return i < method.reserves.vecYears.size() ? method.reserves.vecYears[i] : method.reserves.total;
    }
    //! The accident year of row \p i, or "Total".
    std::string label(std::size_t i) const {
        return isTotal(i) ? std::string("Total") : std::to_string(m_nFirstYear + static_cast<int>(i));
    }
    //! The latest age of row \p i; empty for the total.
    std::string age(std::size_t i) const {
        return !isTotal(i) && m_vecYears[i].nLatestDevelopment ? std::to_string(m_vecYears[i].nLatestDevelopment)
                                                                : std::string();
    }

private:
    const std::vector<development::ReserveFigures>& m_vecYears;
    int m_nFirstYear;
};

//! One method's figures in full: latest, premium and expected loss ratio
//! (premium methods), factor to ultimate, ultimate, reserve, Mack's errors.
std::string methodTable(const MethodReserves& method, const ReserveRows& rows, TableFit& fit) {
    const bool bPremium = isPremiumMethod(method.eMethod);
    const bool bMack = method.eMethod == Method::Mack;
    std::vector<std::string> vecHeader{"Accident year", "Dev.", "Latest"};
    if (bPremium)
        vecHeader.push_back("Premium");
    vecHeader.push_back("To ultimate");
    if (bPremium)
        vecHeader.push_back("Expected LR");
    vecHeader.insert(vecHeader.end(), {"Ultimate", "Reserve"});
    if (bMack)
        vecHeader.insert(vecHeader.end(), {"Std error", "CV"});
    TextTable table(vecHeader, std::vector<bool>(vecHeader.size(), true));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const development::ReserveFigures& year = ReserveRows::of(method, i);
        std::vector<std::string> vecRow{rows.label(i), rows.age(i), displayValue(year.dLatest)};
        if (bPremium)
            vecRow.push_back(displayValue(year.dPremium));
        vecRow.push_back(rows.isTotal(i) ? std::string() : displayFactor(year.dToUltimate));
        if (bPremium)
            vecRow.push_back(displayPercent(year.dExpectedLossRatio, 2));
        vecRow.insert(vecRow.end(), {displayValue(year.dUltimate), displayValue(year.dReserve)});
        if (bMack)
            vecRow.insert(vecRow.end(), {displayValue(year.dStdError), displayPercent(year.dCv, 1)});
        table.add(vecRow);
    }
    return std::string(methodTitle(method.eMethod)) + "\n\n" + table.str("", fit);
}

//! The ultimates of several methods side by side (with the premium when one is a premium method).
std::string ultimatesTable(const TriangleReserves& reserves, const ReserveRows& rows, TableFit& fit) {
    bool bPremiumMethods = false;
    for (const MethodReserves& method : reserves.vecMethods)
        bPremiumMethods = bPremiumMethods || isPremiumMethod(method.eMethod);
    std::vector<std::string> vecHeader{"Accident year", "Dev.", "Latest"};
    if (bPremiumMethods)
        vecHeader.push_back("Premium");
    for (const MethodReserves& method : reserves.vecMethods)
        vecHeader.push_back(methodTitle(method.eMethod));
    TextTable table(vecHeader, std::vector<bool>(vecHeader.size(), true));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const development::ReserveFigures& first = ReserveRows::of(reserves.vecMethods.front(), i);
        std::vector<std::string> vecRow{rows.label(i), rows.age(i), displayValue(first.dLatest)};
        if (bPremiumMethods)
            vecRow.push_back(displayValue(first.dPremium));
        for (const MethodReserves& method : reserves.vecMethods)
            vecRow.push_back(displayValue(ReserveRows::of(method, i).dUltimate));
        table.add(vecRow);
    }
    return "Ultimates\n\n" + table.str("", fit);
}

//! The reserves of several methods side by side, with Mack's errors when Mack is one of them.
std::string reservesTable(const TriangleReserves& reserves, const ReserveRows& rows, TableFit& fit) {
    const MethodReserves* pMack = methodOf(reserves, Method::Mack);
    std::vector<std::string> vecHeader{"Accident year"};
    for (const MethodReserves& method : reserves.vecMethods)
        vecHeader.push_back(methodTitle(method.eMethod));
    if (pMack)
        vecHeader.insert(vecHeader.end(), {"Mack std error", "Mack CV"});
    TextTable table(vecHeader, std::vector<bool>(vecHeader.size(), true));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> vecRow{rows.label(i)};
        for (const MethodReserves& method : reserves.vecMethods)
            vecRow.push_back(displayValue(ReserveRows::of(method, i).dReserve));
        if (pMack)
            vecRow.insert(vecRow.end(), {displayValue(ReserveRows::of(*pMack, i).dStdError),
                                         displayPercent(ReserveRows::of(*pMack, i).dCv, 1)});
        table.add(vecRow);
    }
    return "Reserves\n\n" + table.str("", fit);
}

} // namespace

std::string displayPercent(const std::optional<double>& d, int nDecimals) {
    if (!d)
        return "-";
    char szBuffer[64];
    std::snprintf(szBuffer, sizeof szBuffer, "%.*f%%", nDecimals, *d * 100);
    return szBuffer;
}

std::string reservesReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle,
                           const ReserveOptions& options, TableFit& fit) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    const TriangleFigures figures = figuresOf(loaded, strTriangle);
    IndustrySides industry(store);
    const IndustrySide* pIndustry = industry.find(loaded.nID, figures.strName);
    const development::Premiums premiums = earnedPremiums(loaded.group);
    const TriangleReserves reserves = triangleReserves(figures, premiums, pIndustry, options);

    std::string strOut = loaded.group.strName + " / " + figures.strName + ": reserves\n\n" +
                         basisText(reserves, options, premiums, pIndustry);
    const ReserveRows rows(reserves, figures.nFirstYear);
    if (reserves.vecMethods.size() == 1)
        strOut += methodTable(reserves.vecMethods.front(), rows, fit);
    else
        strOut += ultimatesTable(reserves, rows, fit) + "\n" + reservesTable(reserves, rows, fit);

    // Why figures are missing.
    if (!reserves.vecNotes.empty())
        strOut += "\n";
    for (const std::string& strNote : reserves.vecNotes)
        strOut += "Note: " + strNote + "\n";
    return strOut;
}

} // namespace tgimport
