// The reserves of a triangle by the methods a user asks for.
#include "tgimport/Reserves.h"

#include "development/ExpectedLoss.h"
#include "development/Mack.h"
#include "tgimport/TextFormat.h"

#include <charconv>
#include <cmath>

namespace tgimport {

namespace {

struct MethodNames {
    Method eMethod;
    const char* szName;
    const char* szTitle;
};
const MethodNames kMethods[] = {
    {Method::ChainLadder, "chain-ladder", "Chain ladder"},
    {Method::Mack, "mack", "Mack"},
    {Method::BornhuetterFerguson, "bf", "Bornhuetter-Ferguson"},
    {Method::CapeCod, "cape-cod", "Cape Cod"},
    {Method::Benktander, "benktander", "Benktander"},
};

const MethodNames& namesOf(Method eMethod) {
    for (const MethodNames& names : kMethods)
        if (names.eMethod == eMethod)
            return names;
    return kMethods[0];
}

development::Averages averagesOf(FactorChoice eFactors) {
    switch (eFactors) {
    case FactorChoice::Latest3:
        return development::Averages::Latest3;
    case FactorChoice::Latest5:
        return development::Averages::Latest5;
    case FactorChoice::All:
    case FactorChoice::Industry:
        break;
    }
    return development::Averages::VolumeWeighted;
}

//! The figures of every year of \p vecRows without an ultimate: what a method
//! shows when it cannot develop the triangle.
development::Reserves undeveloped(const development::Rows& vecRows, const development::Premiums& premiums) {
    development::Reserves reserves = development::chainLadderReserves(vecRows, {}, &premiums);
    for (development::ReserveFigures& year : reserves.vecYears)
        year.dToUltimate = year.dUltimate = year.dReserve = std::nullopt;
    reserves.total.dUltimate = reserves.total.dReserve = std::nullopt;
    return reserves;
}

void carryPremiums(development::Reserves& reserves, const development::Premiums& premiums) {
    for (std::size_t i = 0; i < reserves.vecYears.size() && i < premiums.size(); ++i)
        reserves.vecYears[i].dPremium = premiums[i];
    reserves.total.dPremium = development::sumOf(reserves.vecYears).dPremium;
}

} // namespace

const std::vector<Method>& allMethods() {
    static const std::vector<Method> vecMethods = {Method::ChainLadder, Method::Mack, Method::BornhuetterFerguson,
                                                   Method::CapeCod, Method::Benktander};
    return vecMethods;
}

const char* methodName(Method eMethod) { return namesOf(eMethod).szName; }
const char* methodTitle(Method eMethod) { return namesOf(eMethod).szTitle; }

std::optional<Method> methodNamed(const std::string& strName) {
    for (const MethodNames& names : kMethods)
        if (strName == names.szName)
            return names.eMethod;
    return std::nullopt;
}

std::optional<FactorChoice> factorChoiceNamed(const std::string& strName) {
    if (strName == "all")
        return FactorChoice::All;
    if (strName == "latest-3")
        return FactorChoice::Latest3;
    if (strName == "latest-5")
        return FactorChoice::Latest5;
    if (strName == "industry")
        return FactorChoice::Industry;
    return std::nullopt;
}

std::optional<development::TailChoice> tailNamed(const std::string& strName) {
    if (strName == "exponential")
        return development::TailChoice::curve(development::TailCurve::Exponential);
    if (strName == "inverse-power")
        return development::TailChoice::curve(development::TailCurve::InversePower);
    double dFactor = 0.0;
    const char* pEnd = strName.data() + strName.size();
    const auto result = std::from_chars(strName.data(), pEnd, dFactor);
    if (strName.empty() || result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dFactor) || dFactor < 1.0)
        return std::nullopt;
    return development::TailChoice::constant(dFactor);
}

IndustrySides::IndustrySides(docstore::DocumentStore& store) : IndustrySides(store, store.groupSummaries()) {}

IndustrySides::IndustrySides(docstore::DocumentStore& store, const std::vector<docstore::GroupSummary>& vecGroups)
    : m_store(store) {
    const IndustryIndex index(vecGroups);
    for (const docstore::GroupSummary& group : vecGroups)
        if (const unsigned nIndustry = index.find(group))
            m_mapIndustryOf[group.nID] = nIndustry;
}

const IndustrySide* IndustrySides::find(unsigned nID, const std::string& strTriangle) {
    const auto itIndustry = m_mapIndustryOf.find(nID);
    if (itIndustry == m_mapIndustryOf.end())
        return nullptr;
    auto it = m_mapLoaded.find(itIndustry->second);
    if (it == m_mapLoaded.end()) {
        Loaded& loaded = m_mapLoaded[itIndustry->second];
        docstore::GroupView group;
        if (m_store.loadGroupView(itIndustry->second, group)) {
            loaded.vecFigures = lossTriangleFigures(group);
            const development::Premiums premiums = earnedPremiums(group);
            for (const TriangleFigures& figures : loaded.vecFigures)
                loaded.vecSides.push_back({&figures, premiums, group.strName});
        }
        it = m_mapLoaded.find(itIndustry->second);
    }
    for (const IndustrySide& side : it->second.vecSides)
        if (side.pFigures->strName == strTriangle)
            return &side;
    return nullptr;
}

development::Premiums earnedPremiums(standin::Group& group) {
    development::Premiums premiums;
    const zkdata::PremiumsObjectSmPtr pEarned = group.GetPremiums(L"EP");
    if (!pEarned)
        return premiums;
    for (double d : pEarned->GetValues(0))
        premiums.push_back(std::isnan(d) ? std::nullopt : std::optional<double>(d));
    return premiums;
}

development::Premiums earnedPremiums(const docstore::GroupView& group) {
    development::Premiums premiums;
    if (const docstore::ValuesView* pEarned = memberPremiums(group, "EP"))
        for (double d : pEarned->vecValues)
            premiums.push_back(std::isnan(d) ? std::nullopt : std::optional<double>(d));
    return premiums;
}

TriangleReserves triangleReserves(const TriangleFigures& figures, const development::Premiums& premiums,
                                  const IndustrySide* pIndustry, const ReserveOptions& options) {
    TriangleReserves result;
    const development::Rows& vecRows = figures.vecRows;
    const development::Averages eAverages = averagesOf(options.eFactors);
    const bool bIndustryFactors = options.eFactors == FactorChoice::Industry;
    const TriangleFigures* pIndustryFigures = pIndustry ? pIndustry->pFigures : nullptr;

    // The factors and the tail.
    std::optional<std::vector<double>> vecFactors;
    if (!bIndustryFactors)
        vecFactors = development::selectedFactors(figures.figures.vecLinkRatios, eAverages);
    else if (pIndustryFigures && pIndustryFigures->nDevelopments == figures.nDevelopments)
        vecFactors = development::selectedFactors(pIndustryFigures->figures.vecLinkRatios, eAverages);
    else
        result.vecNotes.push_back("The document has no industry aggregate (99200) of this line and shape: no "
                                  "industry factors.");
    if (vecFactors) {
        result.dTail = development::tailFactor(options.tail, *vecFactors);
        if (!result.dTail)
            result.vecNotes.push_back("The tail curve cannot be fitted: fewer than two factors above 1, or they do "
                                      "not decay.");
    }
    if (!result.dTail) {
        for (Method eMethod : options.vecMethods)
            result.vecMethods.push_back({eMethod, undeveloped(vecRows, premiums)});
        return result;
    }
    const std::vector<double> vecToUltimate = development::factorsToUltimate(*vecFactors, *result.dTail);

    // The expected loss ratio of Bornhuetter-Ferguson and Benktander.
    std::optional<double> dLossRatio = options.dExpectedLossRatio;
    result.strLossRatioSource = "given";
    if (!dLossRatio && pIndustryFigures && !pIndustry->premiums.empty()) {
        const std::vector<double> vecIndustryFactors =
            development::selectedFactors(pIndustryFigures->figures.vecLinkRatios, eAverages);
        const std::optional<double> dIndustryTail = development::tailFactor(options.tail, vecIndustryFactors);
        if (dIndustryTail)
            dLossRatio = development::chainLadderLossRatio(development::chainLadderReserves(
                pIndustryFigures->vecRows, development::factorsToUltimate(vecIndustryFactors, *dIndustryTail),
                &pIndustry->premiums));
        result.strLossRatioSource = "industry";
    }
    if (!dLossRatio && !premiums.empty()) {
        const std::vector<std::optional<double>> vecRatios = development::capeCodRatios(vecRows, vecToUltimate, premiums);
        if (!vecRatios.empty())
            dLossRatio = vecRatios.front();
        result.strLossRatioSource = "Cape Cod";
    }
    if (!dLossRatio)
        result.strLossRatioSource.clear();

    // Each method.
    bool bPremiumNote = false, bMackNote = false, bMackUnfitted = false;
    for (Method eMethod : options.vecMethods) {
        MethodReserves method{eMethod, {}};
        const bool bPremiumMethod = eMethod == Method::BornhuetterFerguson || eMethod == Method::CapeCod ||
                                    eMethod == Method::Benktander;
        if (bPremiumMethod && premiums.empty()) {
            method.reserves = undeveloped(vecRows, premiums);
            bPremiumNote = true;
        } else if (eMethod == Method::ChainLadder || (eMethod == Method::Mack && bIndustryFactors)) {
            method.reserves = development::chainLadderReserves(vecRows, vecToUltimate, &premiums);
            bMackNote = bMackNote || eMethod == Method::Mack;
        } else if (eMethod == Method::Mack) {
            development::MackOptions mack;
            mack.eAverages = eAverages;
            mack.dTail = *result.dTail;
            mack.bTailInErrors = *result.dTail != 1.0;
            method.reserves = development::fitMack(vecRows, figures.nDevelopments, mack).reserves;
            carryPremiums(method.reserves, premiums);
            bMackUnfitted = method.reserves.total.dLatest && !method.reserves.total.dStdError;
        } else if (eMethod == Method::CapeCod) {
            method.reserves = development::capeCod(vecRows, vecToUltimate, premiums);
        } else if (!dLossRatio) {
            method.reserves = undeveloped(vecRows, premiums);
        } else if (eMethod == Method::BornhuetterFerguson) {
            method.reserves = development::bornhuetterFerguson(vecRows, vecToUltimate, premiums, *dLossRatio);
        } else {
            method.reserves = development::benktander(vecRows, vecToUltimate, premiums, *dLossRatio);
        }
        result.vecMethods.push_back(std::move(method));
    }
    if (bPremiumNote)
        result.vecNotes.push_back("The group has no earned premiums (EP): no Bornhuetter-Ferguson, Cape Cod or "
                                  "Benktander figures.");
    if (bMackUnfitted)
        result.vecNotes.push_back("Mack's model cannot be fitted to every accident year (an age with fewer than two "
                                  "factors, a sigma that cannot be extrapolated, or a latest figure of 0 that still "
                                  "develops): those standard errors and the total's are left empty.");
    if (bMackNote)
        result.vecNotes.push_back("Mack's standard errors are those of the triangle's own factors: none with the "
                                  "industry's.");
    return result;
}

ReserveOptions allMethodsOptions() {
    ReserveOptions options;
    options.vecMethods = allMethods();
    return options;
}

namespace {

//! groupReserves of a loaded group or of a view.
template <class GroupType>
std::vector<std::pair<TriangleFigures, TriangleReserves>> reservesOf(GroupType& group, unsigned nID,
                                                                     IndustrySides& industry,
                                                                     const ReserveOptions& options) {
    std::vector<std::pair<TriangleFigures, TriangleReserves>> vecReserves;
    const development::Premiums premiums = earnedPremiums(group);
    for (TriangleFigures& figures : lossTriangleFigures(group)) {
        TriangleReserves reserves =
            triangleReserves(figures, premiums, industry.find(nID, figures.strName), options);
        vecReserves.emplace_back(std::move(figures), std::move(reserves));
    }
    return vecReserves;
}

} // namespace

std::vector<std::pair<TriangleFigures, TriangleReserves>> groupReserves(standin::Group& group, unsigned nID,
                                                                        IndustrySides& industry,
                                                                        const ReserveOptions& options) {
    return reservesOf(group, nID, industry, options);
}

std::vector<std::pair<TriangleFigures, TriangleReserves>> groupReserves(const docstore::GroupView& group,
                                                                        IndustrySides& industry,
                                                                        const ReserveOptions& options) {
    return reservesOf(group, group.nID, industry, options);
}

} // namespace tgimport
