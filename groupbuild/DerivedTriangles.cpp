// The triangles, premiums and modelling sets that a group derives from its
// members: net sums and differences (gross ones in 10x10 builds), the
// "Ultimate Held" premiums, the incremental twins, the case-reserve links,
// the normalised modelling sets and the premiums of the modelling sets.
//
// Every derived object is looked up by name first and reused, so that a
// re-import overwrites what an earlier one made.
#include "groupbuild/GroupBuild.h"

#include "reference/Vocabulary.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace ambest {

namespace {

//! One sum or difference: result = first + dWeight x second. The names are
//! held as strings once, so that no lookup builds a temporary.
struct AggregationRule {
    std::wstring strFirst;
    std::wstring strSecond;
    double dWeight;
    std::wstring strResult;
    //! The type of the result, unless szTypeName names a custom type to ask the host for.
    int nType;
    const wchar_t* szTypeName;
    bool bIncremental;
};

//! The rules of every build, then those of 10x10 builds only (gross figures).
const AggregationRule kNetRules[] = {
    {L"Ultimate Held", L"Bulk & IBNR", -1.0, L"IL(C)", 5, nullptr, false},
    {L"IL(C)", L"PL(C)", -1.0, L"CRE(I)", 2, nullptr, true},
    {L"Prem_DAA", L"Prem_Ceded", -1.0, L"PRE", 0, L"PRE", true},
    {L"CRE(I)", L"Bulk & IBNR", 1.0, L"Reserves Held", 0, L"Reserves Held", true},
};
const AggregationRule kGrossRules[] = {
    {L"Type4", L"Type6", 1.0, L"PL(C)G", 1, nullptr, false},
    {L"Type13", L"Type17", 1.0, L"CRE(I)G", 2, nullptr, true},
    {L"Type15", L"Type19", 1.0, L"Bulk & IBNR G", 0, L"Incurred but not reported losses", true},
    {L"PL(C)G", L"CRE(I)G", 1.0, L"IL(C)G", 5, nullptr, false},
    {L"CRE(I)G", L"Bulk & IBNR G", 1.0, L"Reserves Held G", 0, L"Reserves Held", true},
    {L"IL(C)G", L"Bulk & IBNR G", 1.0, L"Ultimate Held G", 0, L"Ultimate Held", false},
};
const std::size_t kNetRuleCount = sizeof(kNetRules) / sizeof(kNetRules[0]);
const std::size_t kGrossRuleCount = sizeof(kGrossRules) / sizeof(kGrossRules[0]);

const std::wstring kUltimateHeldNames[] = {L"Ultimate Held", L"Ultimate Held G"};
const std::wstring kExpEPName = kExpEP;
const std::wstring kExpEPGName = kExpEPG;
const std::wstring kExpNCRName = kExpNCR;

//! A gross component name ("Type4" .. "Type19").
bool isComponentName(const std::wstring& strName) {
    return strName.compare(0, 4, L"Type") == 0;
}

//! (modelling set, triangle) pairs whose set gets the triangle as its linked case reserves.
const std::wstring kCaseReserveLinks[][2] = {
    {L"PL(I)", L"CRE(I)"},   {L"PL(C)", L"CRE(I)"},   {L"IL(I)", L"CRE(I)"},   {L"IL(C)", L"CRE(I)"},
    {L"PL(I)G", L"CRE(I)G"}, {L"PL(C)G", L"CRE(I)G"}, {L"IL(I)G", L"CRE(I)G"}, {L"IL(C)G", L"CRE(I)G"},
};

//! (cumulative, incremental) twins.
const std::wstring kDecumulations[][2] = {
    {L"PL(C)", L"PL(I)"}, {L"IL(C)", L"IL(I)"}, {L"PL(C)G", L"PL(I)G"}, {L"IL(C)G", L"IL(I)G"},
};

//! (source modelling set, normalised modelling set) per exposure.
const std::wstring kNormalisedByEP[][2] = {
    {L"PL(I)", L"PL(I)_EP"},
    {L"PL(C)", L"PL(C)_EP"},
    {L"IL(C)", L"IL(C)_EP"},
    {L"Ultimate Held", L"Ultimate Held_EP"},
    {L"Reserves Held", L"Reserves Held_EP"},
};
const std::wstring kNormalisedByEPG[][2] = {
    {L"PL(I)G", L"PL(I)G_EPG"},
    {L"PL(C)G", L"PL(C)G_EPG"},
    {L"IL(C)G", L"IL(C)G_EPG"},
    {L"Ultimate Held G", L"Ultimate Held G_EPG"},
    {L"Reserves Held G", L"Reserves Held G_EPG"},
};
const std::wstring kNormalisedByNCR[][2] = {
    {L"PL(I)", L"PL(I)_N"},
    {L"PL(C)", L"PL(C)_N"},
    {L"IL(C)", L"IL(C)_N"},
    {L"Ultimate Held", L"Ultimate Held_N"},
    {L"Reserves Held", L"Reserves Held_N"},
    {L"PL(I)G", L"PL(I)G_N"},
    {L"PL(C)G", L"PL(C)G_N"},
    {L"IL(C)G", L"IL(C)G_N"},
    {L"Ultimate Held G", L"Ultimate Held G_N"},
    {L"Reserves Held G", L"Reserves Held G_N"},
};

struct NormalisedSet {
    const std::wstring* pSource;
    const std::wstring* pNew;
    ExposureObjectSmPtr pExposure;
};

template <std::size_t N>
void appendNormalised(std::vector<NormalisedSet>& vecList, const std::wstring (&pairs)[N][2],
                      const ExposureObjectSmPtr& pExposure) {
    for (std::size_t k = 0; k < N; ++k)
        vecList.push_back(NormalisedSet{&pairs[k][0], &pairs[k][1], pExposure});
}

bool linkCaseReserves(ZkTriangleGroupSmPtr pGroup, const std::wstring& strSet, const std::wstring& strTriangle) {
    ModellingSetSmPtr pSet = pGroup->GetModellingSet(strSet);
    DataTriangleSmPtr pTriangle = pGroup->GetTriangle(strTriangle);
    if (!pSet || !pTriangle)
        return false;
    return pSet->SetLinkedTriangle(pTriangle);
}

ModellingSetSmPtr createNormalisedDataset(ZkTriangleGroupSmPtr pGroup, const std::wstring& strSource,
                                          const std::wstring& strNew, ExposureObjectSmPtr pExposure) {
    ModellingSetSmPtr pSource = pGroup->GetModellingSet(strSource);
    if (!pSource)
        return pSource;
    ModellingSetSmPtr pSet = CreateDatasetForTriangle(pSource->GetTriangle(), pGroup, strNew);
    if (!pSet)
        return pSet;
    pSet->SetExposure(pExposure);
    // The case-reserve link travels with the triangle, null included.
    pSet->SetLinkedTriangle(pSource->GetLinkedTriangle());
    return pSet;
}

} // namespace

bool GroupBuilder::deriveTriangles(GroupBuild& build) {
    build.bGrossData = false;
    if (!aggregate(build, !build.input.b20x10))
        return false;

    // -- prune the gross components' sets from the list (they stay in the group)
    for (std::size_t k = build.vecNewSets.size(); k-- > 0;) {
        DataTriangleSmPtr pTriangle = build.vecNewSets[k]->GetTriangle();
        if (!!pTriangle && pTriangle->GetTriangleType() == 0) {
            build.vecNewSets.erase(build.vecNewSets.begin() + static_cast<std::ptrdiff_t>(k));
            if (!build.input.b20x10)
                build.bGrossData = true;
        }
    }

    if (!addUltimateHeldPremiums(build))
        return false;

    // -- incremental twins of the cumulative losses --------------------------
    for (const auto& pair : kDecumulations) {
        if (!DecumulateTriangle(build, pair[0], pair[1]))
            return failBuild(build, L": failed in DecumulateTriangle()");
    }

    // -- case-reserve links (a missing set or triangle is passed over) ---------
    for (const auto& link : kCaseReserveLinks)
        linkCaseReserves(build.pGroup, link[0], link[1]);

    addNormalisedSets(build);
    setPremiumsOfSets(build);
    return true;
}

bool GroupBuilder::aggregate(GroupBuild& build, bool bWithGross) {
    ZkTriangleGroupSmPtr pGroup = build.pGroup;

    // -- the rule list; the custom type ids are asked once, before any rule runs
    const std::size_t nRules = kNetRuleCount + (bWithGross ? kGrossRuleCount : 0);
    auto ruleAt = [](std::size_t k) -> const AggregationRule& {
        return k < kNetRuleCount ? kNetRules[k] : kGrossRules[k - kNetRuleCount];
    };
    int vecTypes[kNetRuleCount + kGrossRuleCount];
    for (std::size_t k = 0; k < nRules; ++k) {
        const AggregationRule& rule = ruleAt(k);
        vecTypes[k] = rule.szTypeName ? m_manager.GetTriangleTypeID(rule.szTypeName) : rule.nType;
    }

    // -- sums and differences; a lone gross component stands for the sum ------
    for (std::size_t k = 0; k < nRules; ++k) {
        const AggregationRule& rule = ruleAt(k);
        const int nType = vecTypes[k];
        DataTriangleSmPtr pFirst = pGroup->GetTriangle(rule.strFirst);
        DataTriangleSmPtr pSecond = pGroup->GetTriangle(rule.strSecond);
        if (!!pFirst && !!pSecond) {
            const FilledRecord filled = m_pFilledCells == nullptr
                                            ? FilledRecord()
                                            : filledOfSum(build.filledOf(rule.strFirst), build.filledOf(rule.strSecond));
            ModellingSetSmPtr pSet = AggregateTriangles(build, pFirst, pSecond, 1.0, rule.dWeight, rule.strResult,
                                                        nType, rule.bIncremental, filled);
            if (!pSet)
                return failBuild(build, L": failed in AggregateTriangles()");
            build.vecNewSets.push_back(pSet);
            continue;
        }
        if ((!pFirst && !pSecond) || !isComponentName(rule.strFirst) || !isComponentName(rule.strSecond))
            continue;
        DataTriangleSmPtr pPresent = !!pFirst ? pFirst : pSecond;
        const std::wstring& strResult = rule.strResult;
        if (!pGroup->GetModellingSet(strResult) && !pGroup->GetTriangle(strResult)) {
            // The component itself becomes the result, with its set (and its filled cells).
            const std::wstring strOldName = pPresent->GetDataObject()->GetName();
            build.filled.set(strResult, build.filledOf(strOldName));
            pPresent->GetDataObject()->SetName(strResult);
            pPresent->SetTriangleType(nType);
            ModellingSetSmPtr pOldSet = pGroup->GetModellingSet(strOldName);
            if (!!pOldSet) {
                pOldSet->GetDataObject()->SetName(strResult);
            } else {
                ModellingSetSmPtr pSet = CreateDatasetForTriangle(pPresent, pGroup, L"");
                if (!!pSet)
                    build.vecNewSets.push_back(pSet);
            }
        } else {
            // An earlier import made the result: overwrite its data.
            DataTriangleSmPtr pResult =
                CreateTriangleWithData(build, strResult, pPresent->GetData(), nType, rule.bIncremental,
                                       build.filledOf(pPresent->GetDataObject()->GetName()));
            if (!!pResult) {
                ModellingSetSmPtr pSet = CreateDatasetForTriangle(pResult, pGroup, L"");
                if (!!pSet)
                    build.vecNewSets.push_back(pSet);
            }
        }
        build.bGrossData = true;
    }
    return true;
}

bool GroupBuilder::addUltimateHeldPremiums(GroupBuild& build) {
    // "Ultimate Held" premiums: the latest reported figure of each origin.
    const zkfoundation::DimensionSetProt& dims = build.dims();
    const int nLastOrigin = dims.GetLastOrigin();
    for (const std::wstring& strName : kUltimateHeldNames) {
        DataTriangleSmPtr pTriangle = build.pGroup->GetTriangle(strName);
        if (!pTriangle)
            continue;
        PremiumsObjectSmPtr pPremiums =
            getOrCreateMember(build.pGroup->GetPremiums(strName), build.pGroup, strName, [&] {
                return zkdata::TriangleGroupMemberFactory::CreatePremiums(build.input.pDimensionSet);
            });
        if (!pPremiums)
            return failBuild(build, L": failed in CreatePremiums()");
        pPremiums->SetMultiplier(1000.0);
        const DoubleTriangle& data = pTriangle->GetData();
        std::vector<double> vecValues;
        vecValues.reserve(static_cast<std::size_t>(nLastOrigin + 1));
        for (int i = 0; i <= nLastOrigin; ++i) {
            const int d = std::min(dims.GetLastDevelopmentOf(i), kLastDevelopment);
            vecValues.push_back(data.Cell(i, d).GetValue());
        }
        pPremiums->SetValues(vecValues, 0);
        build.vecPremiums.push_back(pPremiums);
    }
    return true;
}

void GroupBuilder::addNormalisedSets(GroupBuild& build) {
    // Normalised modelling sets for the exposures present.
    std::vector<NormalisedSet> vecNormalised;
    vecNormalised.reserve(std::size(kNormalisedByEP) + std::size(kNormalisedByEPG) + std::size(kNormalisedByNCR));
    if (ExposureObjectSmPtr pExposure = build.pGroup->GetExposure(kExpEPName); !!pExposure)
        appendNormalised(vecNormalised, kNormalisedByEP, pExposure);
    if (ExposureObjectSmPtr pExposure = build.pGroup->GetExposure(kExpEPGName); !!pExposure)
        appendNormalised(vecNormalised, kNormalisedByEPG, pExposure);
    if (ExposureObjectSmPtr pExposure = build.pGroup->GetExposure(kExpNCRName); !!pExposure)
        appendNormalised(vecNormalised, kNormalisedByNCR, pExposure);
    for (const NormalisedSet& entry : vecNormalised) {
        ModellingSetSmPtr pSet = createNormalisedDataset(build.pGroup, *entry.pSource, *entry.pNew, entry.pExposure);
        if (!!pSet)
            build.vecNewSets.push_back(pSet);
    }
}

void GroupBuilder::setPremiumsOfSets(GroupBuild& build) {
    // Premiums of the modelling sets: gross sets take "EPG", the rest "EP".
    PremiumsObjectSmPtr pEP = build.pGroup->GetPremiums(L"EP");
    PremiumsObjectSmPtr pEPG = build.pGroup->GetPremiums(L"EPG");
    if (!pEP && !pEPG)
        return;
    for (ModellingSetSmPtr& pSet : build.vecNewSets) {
        const std::wstring strName = pSet->GetDataObject()->GetName();
        const bool bGross = std::find(m_vecGrossTriangleNames.begin(), m_vecGrossTriangleNames.end(), strName) !=
                            m_vecGrossTriangleNames.end();
        // A set whose premiums are missing keeps what it had.
        const PremiumsObjectSmPtr& pPremiums = bGross ? pEPG : pEP;
        if (!!pPremiums)
            pSet->SetPremiums(pPremiums);
    }
}

ModellingSetSmPtr GroupBuilder::AggregateTriangles(GroupBuild& build, DataTriangleSmPtr pA, DataTriangleSmPtr pB,
                                                   double dWeightA, double dWeightB, const std::wstring& strName,
                                                   int nType, bool bIncremental, const FilledRecord& filled) {
    ZkTriangleGroupSmPtr pGroup = build.pGroup;
    // The operand lists are the builder's, so that they are allocated once;
    // the handles go when the call is made.
    m_vecOperands.assign({pA, pB});
    m_vecWeights.assign({dWeightA, dWeightB});
    ModellingSetSmPtr pSet = pGroup->CreateAggregateDataset(m_vecOperands, m_vecWeights, bIncremental, nType, 0);
    m_vecOperands.clear();
    if (!pSet)
        return pSet;
    if (!pGroup->GetModellingSet(strName) && !pGroup->GetTriangle(strName)) {
        pSet->GetDataObject()->SetName(strName);
        pSet->GetTriangle()->GetDataObject()->SetName(strName);
        setFilled(build, pSet->GetTriangle(), strName, filled);
        return pSet;
    }
    // The group already has the result: the new set only lends its data.
    const DoubleTriangle data = pSet->GetTriangle()->GetData();
    DataTriangleSmPtr pTriangle = CreateTriangleWithData(build, strName, data, nType, bIncremental, filled);
    if (!pTriangle)
        return ModellingSetSmPtr();
    return CreateDatasetForTriangle(pTriangle, pGroup, strName);
}

bool GroupBuilder::DecumulateTriangle(GroupBuild& build, const std::wstring& strCumulative,
                                      const std::wstring& strIncremental) {
    ZkTriangleGroupSmPtr pGroup = build.pGroup;
    DataTriangleSmPtr pCumulative = pGroup->GetTriangle(strCumulative);
    if (!pCumulative)
        return true;
    DataTriangleSmPtr pIncremental = getOrCreateMember(pGroup->GetTriangle(strIncremental), pGroup, strIncremental, [&] {
        return zkdata::TriangleGroupMemberFactory::CreateTriangle(build.input.pDimensionSet);
    });
    if (!pIncremental)
        return false;
    pIncremental->SetData(pCumulative->GetData());
    pIncremental->Decumulate();
    pIncremental->SetTriangleType(pCumulative->GetTriangleType());
    pIncremental->SetMultiplier(1000.0);
    pIncremental->SetOption(false);
    if (m_pFilledCells != nullptr)
        setFilled(build, pIncremental, strIncremental,
                  filledDecumulated(pCumulative->GetData(), build.filledOf(strCumulative)));
    ModellingSetSmPtr pSet = CreateDatasetForTriangle(pIncremental, pGroup, strIncremental);
    if (!!pSet)
        build.vecNewSets.push_back(pSet);
    return true;
}

} // namespace ambest
