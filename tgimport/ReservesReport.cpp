// A triangle's reserves by method as `show --method` prints them.
#include "tgimport/ReservesReport.h"

#include "tgimport/Ratios.h"
#include "tgimport/ShowTexts.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <cstdio>

namespace tgimport {

namespace {

std::string displayValue(const std::optional<double>& d) { return d ? displayNumber(*d) : std::string("-"); }

bool isPremiumMethod(Method eMethod) {
    return eMethod == Method::BornhuetterFerguson || eMethod == Method::CapeCod || eMethod == Method::Benktander;
}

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

} // namespace

std::string displayPercent(const std::optional<double>& d, int nDecimals) {
    if (!d)
        return "-";
    char szBuffer[64];
    std::snprintf(szBuffer, sizeof szBuffer, "%.*f%%", nDecimals, *d * 100);
    return szBuffer;
}

std::string reservesReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle,
                           const ReserveOptions& options) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    const TriangleFigures figures = figuresOf(loaded, strTriangle);
    IndustrySides industry(store);
    const IndustrySide* pIndustry = industry.find(loaded.nID, figures.strName);
    const development::Premiums premiums = earnedPremiums(*loaded.pGroup);
    const TriangleReserves reserves = triangleReserves(figures, premiums, pIndustry, options);

    // What the methods used.
    bool bPremiumMethods = false, bLossRatio = false;
    for (Method eMethod : options.vecMethods) {
        bPremiumMethods = bPremiumMethods || isPremiumMethod(eMethod);
        bLossRatio = bLossRatio || eMethod == Method::BornhuetterFerguson || eMethod == Method::Benktander;
    }
    const MethodReserves* pMack = methodOf(reserves, Method::Mack);
    const MethodReserves* pCapeCod = methodOf(reserves, Method::CapeCod);
    std::string strOut = utf8(loaded.pGroup->GetName()) + " / " +
                         figures.strName + ": reserves\n\n";
    strOut += "  Factors:              " + factorsText(options.eFactors, pIndustry) + "\n";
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
    if (pMack)
        strOut += "  Standard errors:      Mack's" +
                  std::string(reserves.dTail && *reserves.dTail != 1.0 ? ", the tail's own included" : "") +
                  "; CV = std error / reserve\n";
    strOut += "\n";

    // The rows: every accident year, then the total.
    const std::vector<development::ReserveFigures>& vecFirst = reserves.vecMethods.front().reserves.vecYears;
    const std::size_t nRows = vecFirst.size() + 1;
    auto figuresAt = [&](const MethodReserves& method, std::size_t i) -> const development::ReserveFigures& {
        return i < method.reserves.vecYears.size() ? method.reserves.vecYears[i] : method.reserves.total;
    };
    auto yearLabel = [&](std::size_t i) {
        return i < vecFirst.size() ? std::to_string(figures.nFirstYear + static_cast<int>(i)) : std::string("Total");
    };
    auto age = [&](std::size_t i) {
        return i < vecFirst.size() && vecFirst[i].nLatestDevelopment ? std::to_string(vecFirst[i].nLatestDevelopment)
                                                                     : std::string();
    };

    if (reserves.vecMethods.size() == 1) {
        // One method: its figures in full.
        const MethodReserves& method = reserves.vecMethods.front();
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
        strOut += std::string(methodTitle(method.eMethod)) + "\n\n";
        TextTable table(vecHeader, std::vector<bool>(vecHeader.size(), true));
        for (std::size_t i = 0; i < nRows; ++i) {
            const development::ReserveFigures& year = figuresAt(method, i);
            std::vector<std::string> vecRow{yearLabel(i), age(i), displayValue(year.dLatest)};
            if (bPremium)
                vecRow.push_back(displayValue(year.dPremium));
            vecRow.push_back(i < vecFirst.size() ? displayFactor(year.dToUltimate) : std::string());
            if (bPremium)
                vecRow.push_back(displayPercent(year.dExpectedLossRatio, 2));
            vecRow.insert(vecRow.end(), {displayValue(year.dUltimate), displayValue(year.dReserve)});
            if (bMack)
                vecRow.insert(vecRow.end(), {displayValue(year.dStdError), displayPercent(year.dCv, 1)});
            table.add(vecRow);
        }
        strOut += table.str("");
    } else {
        // Several: the ultimates side by side, then the reserves (with Mack's errors).
        std::vector<std::string> vecHeader{"Accident year", "Dev.", "Latest"};
        if (bPremiumMethods)
            vecHeader.push_back("Premium");
        for (const MethodReserves& method : reserves.vecMethods)
            vecHeader.push_back(methodTitle(method.eMethod));
        strOut += "Ultimates\n\n";
        TextTable ultimates(vecHeader, std::vector<bool>(vecHeader.size(), true));
        for (std::size_t i = 0; i < nRows; ++i) {
            const development::ReserveFigures& first = figuresAt(reserves.vecMethods.front(), i);
            std::vector<std::string> vecRow{yearLabel(i), age(i), displayValue(first.dLatest)};
            if (bPremiumMethods)
                vecRow.push_back(displayValue(first.dPremium));
            for (const MethodReserves& method : reserves.vecMethods)
                vecRow.push_back(displayValue(figuresAt(method, i).dUltimate));
            ultimates.add(vecRow);
        }
        strOut += ultimates.str("");

        std::vector<std::string> vecReserveHeader{"Accident year"};
        for (const MethodReserves& method : reserves.vecMethods)
            vecReserveHeader.push_back(methodTitle(method.eMethod));
        if (pMack)
            vecReserveHeader.insert(vecReserveHeader.end(), {"Mack std error", "Mack CV"});
        strOut += "\nReserves\n\n";
        TextTable table(vecReserveHeader, std::vector<bool>(vecReserveHeader.size(), true));
        for (std::size_t i = 0; i < nRows; ++i) {
            std::vector<std::string> vecRow{yearLabel(i)};
            for (const MethodReserves& method : reserves.vecMethods)
                vecRow.push_back(displayValue(figuresAt(method, i).dReserve));
            if (pMack)
                vecRow.insert(vecRow.end(), {displayValue(figuresAt(*pMack, i).dStdError),
                                             displayPercent(figuresAt(*pMack, i).dCv, 1)});
            table.add(vecRow);
        }
        strOut += table.str("");
    }

    // Why figures are missing.
    if (!reserves.vecNotes.empty())
        strOut += "\n";
    for (const std::string& strNote : reserves.vecNotes)
        strOut += "Note: " + strNote + "\n";
    return strOut;
}

} // namespace tgimport
