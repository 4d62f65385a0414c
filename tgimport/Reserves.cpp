// The reserves of a triangle by the methods a user asks for.
#include "tgimport/Reserves.h"

#include "development/ExpectedLoss.h"
#include "development/Mack.h"
#include "reference/Vocabulary.h"
#include "tgimport/TextFormat.h"

#include <charconv>
#include <cmath>

namespace tgimport {

namespace {

// Computes the reserves of a triangle by several methods from one common basis. triangleReserves
// selects the development factors, fits the tail, derives the factors to ultimate and an expected
// loss ratio, and then hands them to methodReserves once for each method. When factors or tail are
// unavailable, the methods still get their entries but without ultimates, and notes say why.
// IndustrySides supplies the industry's figures, loading an industry group at the first request
// and keeping it, and groupReserves runs the whole chain for each loss triangle of a group. A name
// table and parsers translate between the user's words and the enums.
struct MethodNames {
    Method eMethod;
    const char* szName;
    const char* szTitle;
};
// Read in both directions, by namesOf from method to names and by methodNamed from name to method.
// A new method needs a row here and an entry in allMethods; without the row, namesOf would give it
// the chain ladder's names.
const MethodNames kMethods[] = {
    {Method::ChainLadder, "chain-ladder", "Chain ladder"},
    {Method::Mack, "mack", "Mack"},
    {Method::BornhuetterFerguson, "bf", "Bornhuetter-Ferguson"},
    {Method::CapeCod, "cape-cod", "Cape Cod"},
    {Method::Benktander, "benktander", "Benktander"},
};

// The reference points into the static table, so the names taken from it stay valid for the whole
// run.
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
    // Industry says whose link ratios are used, not how they are averaged, so it shares the
    // volume-weighted average with All.
    case FactorChoice::All:
    case FactorChoice::Industry:
        break;
    }
    return development::Averages::VolumeWeighted;
}

//! The figures of every year of \p vecRows without an ultimate: what a method
//! shows when it cannot develop the triangle.
development::Reserves undeveloped(const development::Rows& vecRows, const development::Premiums& premiums) {
    // Run with no factors to ultimate, just to get the rows of years and the total. The fields
    // that depend on development are then cleared, and the others stay as chainLadderReserves
    // filled them.
    development::Reserves reserves = development::chainLadderReserves(vecRows, {}, &premiums);
    for (development::ReserveFigures& year : reserves.vecYears)
        year.dToUltimate = year.dUltimate = year.dReserve = std::nullopt;
    reserves.total.dUltimate = reserves.total.dReserve = std::nullopt;
    return reserves;
}

// fitMack is not given the premiums, so they are added to its result afterwards. The loop stops at
// the shorter of the two lists, and years beyond the premiums keep what they had.
void carryPremiums(development::Reserves& reserves, const development::Premiums& premiums) {
    for (std::size_t i = 0; i < reserves.vecYears.size() && i < premiums.size(); ++i)
        reserves.vecYears[i].dPremium = premiums[i];
    // Only the premium is taken from the new sum. Assigning the whole sum would overwrite the
    // other totals that the fit produced.
    reserves.total.dPremium = development::sumOf(reserves.vecYears).dPremium;
}

//! The factors that develop the triangle: its own, or the industry's; none
//! (and a note in \p vecNotes) when the document has no industry side of its shape.
std::optional<std::vector<double>> developmentFactors(const TriangleFigures& figures, const IndustrySide* pIndustry,
                                                      const ReserveOptions& options,
                                                      std::vector<std::string>& vecNotes) {
    const development::Averages eAverages = averagesOf(options.eFactors);
    // Null both when there is no industry side and when that side has no figures, so one test
    // covers the two cases.
    const TriangleFigures* pIndustryFigures = pIndustry ? pIndustry->pFigures : nullptr;
    if (options.eFactors != FactorChoice::Industry)
        return development::selectedFactors(figures.figures.vecLinkRatios, eAverages);
    // Factors are matched to the triangle by development age, so the industry's are accepted only
    // when both have the same number of developments.
    if (pIndustryFigures && pIndustryFigures->nDevelopments == figures.nDevelopments)
        return development::selectedFactors(pIndustryFigures->figures.vecLinkRatios, eAverages);
    vecNotes.push_back("The document has no industry aggregate (99200) of this line and shape: no industry factors.");
    // An empty result, unlike an empty list of factors, tells triangleReserves to leave every
    // method undeveloped.
    return std::nullopt;
}

//! The expected loss ratio of Bornhuetter-Ferguson and Benktander: the one
//! given, else the industry's chain-ladder loss ratio, else the Cape Cod
//! ratio; \p strSource says which ("given", "industry", "Cape Cod"; empty
//! when there is none).
std::optional<double> expectedLossRatio(const TriangleFigures& figures, const development::Premiums& premiums,
                                        const IndustrySide* pIndustry, const ReserveOptions& options,
                                        const std::vector<double>& vecToUltimate, std::string& strSource) {
    const TriangleFigures* pIndustryFigures = pIndustry ? pIndustry->pFigures : nullptr;
    // The sources are tried in order and each step runs only while no ratio is known. A given
    // ratio of 0.65 therefore passes through untouched, with the source "given".
    std::optional<double> dLossRatio = options.dExpectedLossRatio;
    strSource = "given";
    if (!dLossRatio && pIndustryFigures && !pIndustry->premiums.empty()) {
        const development::Averages eAverages = averagesOf(options.eFactors);
        // The ratio is worked out wholly on the industry's side, from its own rows, factors and
        // premiums. The tail choice is the user's, but a curve is fitted to the industry's factors
        // and can differ from the triangle's tail.
        const std::vector<double> vecIndustryFactors =
            development::selectedFactors(pIndustryFigures->figures.vecLinkRatios, eAverages);
        const std::optional<double> dIndustryTail = development::tailFactor(options.tail, vecIndustryFactors);
        // When the industry's tail cannot be fitted the ratio stays empty, and the Cape Cod step
        // below gets its turn.
        if (dIndustryTail)
            dLossRatio = development::chainLadderLossRatio(development::chainLadderReserves(
                pIndustryFigures->vecRows, development::factorsToUltimate(vecIndustryFactors, *dIndustryTail),
                &pIndustry->premiums));
        strSource = "industry";
    }
    // Uses the triangle's own rows and factors to ultimate, so it needs the group's premiums.
    if (!dLossRatio && !premiums.empty()) {
        const std::vector<std::optional<double>> vecRatios =
            development::capeCodRatios(figures.vecRows, vecToUltimate, premiums);
        if (!vecRatios.empty())
            dLossRatio = vecRatios.front();
        strSource = "Cape Cod";
    }
    // The source is set before it is known whether a ratio resulted, so the last label tried is
    // removed when none did.
    if (!dLossRatio)
        strSource.clear();
    return dLossRatio;
}

//! What every method of a triangle develops from.
struct MethodInputs {
    // The reference members refer to arguments and locals of triangleReserves, so an object of
    // this type must not outlive that call.
    const TriangleFigures& figures;
    const development::Premiums& premiums;
    const ReserveOptions& options;
    double dTail;
    const std::vector<double>& vecToUltimate;
    // Empty when no source gave a ratio. Bornhuetter-Ferguson and Benktander then show no
    // ultimates.
    std::optional<double> dLossRatio;
};

//! What the methods could not do, for the notes below the tables.
struct MethodShortfalls {
    bool bNoPremiums = false;     //!< a premium method without earned premiums
    bool bMackOnIndustry = false; //!< Mack with the industry's factors: no errors of its own
    bool bMackUnfitted = false;   //!< Mack's model not fitted to every year
};

//! The reserves of \p eMethod; what it could not do in \p shortfalls.
development::Reserves methodReserves(Method eMethod, const MethodInputs& in, MethodShortfalls& shortfalls) {
    const development::Rows& vecRows = in.figures.vecRows;
    const bool bIndustryFactors = in.options.eFactors == FactorChoice::Industry;
    // Comes first so that no premium method below is called with an empty list of premiums.
    if (isPremiumMethod(eMethod) && in.premiums.empty()) {
        shortfalls.bNoPremiums = true;
        return undeveloped(vecRows, in.premiums);
    }
    // Mack with the industry's factors takes the chain-ladder path, which gives the same kind of
    // ultimates but no standard errors of Mack's model.
    if (eMethod == Method::ChainLadder || (eMethod == Method::Mack && bIndustryFactors)) {
        // Kept once set, so a chain ladder that runs after Mack does not clear it.
        shortfalls.bMackOnIndustry = shortfalls.bMackOnIndustry || eMethod == Method::Mack;
        return development::chainLadderReserves(vecRows, in.vecToUltimate, &in.premiums);
    }
    if (eMethod == Method::Mack) {
        development::MackOptions mack;
        // Mack's fit receives the kind of average and not the finished factors, because it works
        // from the rows itself.
        mack.eAverages = averagesOf(in.options.eFactors);
        mack.dTail = in.dTail;
        // A tail of exactly 1 develops nothing further, so it is left out of the errors; a tail of
        // 1.05 is included.
        mack.bTailInErrors = in.dTail != 1.0;
        development::Reserves reserves = development::fitMack(vecRows, in.figures.nDevelopments, mack).reserves;
        carryPremiums(reserves, in.premiums);
        // A total with a latest figure but no standard error shows that the fit is incomplete. A
        // triangle without any latest figure is not reported as a failed fit.
        shortfalls.bMackUnfitted = reserves.total.dLatest && !reserves.total.dStdError;
        return reserves;
    }
    // Has to stand before the test of the loss ratio, since Cape Cod takes no expected ratio from
    // outside and can run without one.
    if (eMethod == Method::CapeCod)
        return development::capeCod(vecRows, in.vecToUltimate, in.premiums);
    // Only Bornhuetter-Ferguson and Benktander get this far, and both dereference the ratio below.
    if (!in.dLossRatio)
        return undeveloped(vecRows, in.premiums);
    if (eMethod == Method::BornhuetterFerguson)
        return development::bornhuetterFerguson(vecRows, in.vecToUltimate, in.premiums, *in.dLossRatio);
    return development::benktander(vecRows, in.vecToUltimate, in.premiums, *in.dLossRatio);
}

} // namespace

const std::vector<Method>& allMethods() {
    // Built at the first call and kept, so callers may hold the reference. The order here is the
    // order of the methods in the results of allMethodsOptions.
    static const std::vector<Method> vecMethods = {Method::ChainLadder, Method::Mack, Method::BornhuetterFerguson,
                                                   Method::CapeCod, Method::Benktander};
    return vecMethods;
}

const char* methodName(Method eMethod) { return namesOf(eMethod).szName; }
const char* methodTitle(Method eMethod) { return namesOf(eMethod).szTitle; }

std::optional<Method> methodNamed(const std::string& strName) {
    // The comparison is exact and case-sensitive: "bf" is found, "BF" is not.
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
    // from_chars ignores the locale, so the decimal sign is always a point, and it accepts neither
    // leading spaces nor a plus sign.
    const auto result = std::from_chars(strName.data(), pEnd, dFactor);
    // The number must use up the whole text and be finite, since from_chars also reads "inf" and
    // "nan". So "1.05" is accepted, while "1.05x" and "0.95" are refused.
    if (strName.empty() || result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dFactor) || dFactor < 1.0)
        return std::nullopt;
    return development::TailChoice::constant(dFactor);
}

IndustrySides::IndustrySides(docstore::DocumentStore& store)
    : IndustrySides(store, store.groupSummaries(industryIndexVariables())) {}

IndustrySides::IndustrySides(docstore::DocumentStore& store, const std::vector<docstore::GroupSummary>& vecGroups)
    : m_store(store) {
    // Needed only while the map is filled. Later lookups go through m_mapIndustryOf and do not
    // search the groups again.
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
        // The entry is made before the group is read, so a group that the store reports as not
        // loadable leaves an empty entry and is not read again.
        Loaded& loaded = m_mapLoaded[itIndustry->second];
        docstore::GroupView group;
        if (m_store.loadGroupView(itIndustry->second, group)) {
            loaded.vecFigures = lossTriangleFigures(group);
            const development::Premiums premiums = earnedPremiums(group);
            // Each side points at an element of vecFigures, so that vector must be complete before
            // this loop and must not change afterwards. Entries of a std::map keep their address
            // when others are added, which keeps the pointers given to callers valid.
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

development::Premiums earnedPremiums(const docstore::GroupView& group) {
    development::Premiums premiums;
    // A NaN marks a year without a premium and becomes an empty entry instead of being dropped, so
    // positions still match the accident years: 100, NaN, 120 gives three entries. Without the
    // member the list is empty, which methodReserves takes as having no premiums.
    if (const docstore::ValuesView* pEarned = memberPremiums(group, ambest::kEarnedPremiums))
        for (double d : pEarned->vecValues)
            premiums.push_back(std::isnan(d) ? std::nullopt : std::optional<double>(d));
    return premiums;
}

// Decides which methods are left undeveloped when the group has no premiums, so a new method that
// divides by or multiplies with premiums belongs here.
bool isPremiumMethod(Method eMethod) {
    return eMethod == Method::BornhuetterFerguson || eMethod == Method::CapeCod || eMethod == Method::Benktander;
}

TriangleReserves triangleReserves(const TriangleFigures& figures, const development::Premiums& premiums,
                                  const IndustrySide* pIndustry, const ReserveOptions& options) {
    TriangleReserves result;
    const std::optional<std::vector<double>> vecFactors =
        developmentFactors(figures, pIndustry, options, result.vecNotes);
    // Without factors there is nothing to fit a tail to, so dTail stays empty and the test below
    // catches both failures.
    if (vecFactors) {
        result.dTail = development::tailFactor(options.tail, *vecFactors);
        if (!result.dTail)
            result.vecNotes.push_back("The tail curve cannot be fitted: fewer than two factors above 1, or they do "
                                      "not decay.");
    }
    if (!result.dTail) {
        // Each requested method still gets its entry, in the order asked, so tables built from the
        // result keep their shape.
        for (Method eMethod : options.vecMethods)
            result.vecMethods.push_back({eMethod, undeveloped(figures.vecRows, premiums)});
        return result;
    }
    // Both values are present here: dTail is set only when vecFactors holds a list, and an empty
    // dTail has already returned.
    const std::vector<double> vecToUltimate = development::factorsToUltimate(*vecFactors, *result.dTail);
    const std::optional<double> dLossRatio =
        expectedLossRatio(figures, premiums, pIndustry, options, vecToUltimate, result.strLossRatioSource);
    const MethodInputs in{figures, premiums, options, *result.dTail, vecToUltimate, dLossRatio};
    // Shared by all the methods and turned into notes after the loop, so three premium methods
    // without premiums add one note, not three.
    MethodShortfalls shortfalls;
    for (Method eMethod : options.vecMethods)
        result.vecMethods.push_back({eMethod, methodReserves(eMethod, in, shortfalls)});
    if (shortfalls.bNoPremiums)
        result.vecNotes.push_back("The group has no earned premiums (EP): no Bornhuetter-Ferguson, Cape Cod or "
                                  "Benktander figures.");
    if (shortfalls.bMackUnfitted)
        result.vecNotes.push_back("Mack's model cannot be fitted to every accident year (an age with fewer than two "
                                  "factors, a sigma that cannot be extrapolated, or a latest figure of 0 that still "
                                  "develops): those standard errors and the total's are left empty.");
    if (shortfalls.bMackOnIndustry)
        result.vecNotes.push_back("Mack's standard errors are those of the triangle's own factors: none with the "
                                  "industry's.");
    return result;
}

ReserveOptions allMethodsOptions() {
    ReserveOptions options;
    // The other options keep the defaults of ReserveOptions.
    options.vecMethods = allMethods();
    return options;
}

std::vector<std::pair<TriangleFigures, TriangleReserves>> groupReserves(const docstore::GroupView& group,
                                                                        IndustrySides& industry,
                                                                        const ReserveOptions& options) {
    std::vector<std::pair<TriangleFigures, TriangleReserves>> vecReserves;
    // Premiums belong to the group, so they are read once for all its triangles.
    const development::Premiums premiums = earnedPremiums(group);
    for (TriangleFigures& figures : lossTriangleFigures(group)) {
        // Must be finished before figures is moved from in the next statement, because both the
        // lookup by name and the calculation read it. The industry side may be null, which
        // triangleReserves accepts.
        TriangleReserves reserves =
            triangleReserves(figures, premiums, industry.find(group.nID, figures.strName), options);
        vecReserves.emplace_back(std::move(figures), std::move(reserves));
    }
    return vecReserves;
}

} // namespace tgimport
