// The group builder: one block of Schedule P triangles becomes one triangle
// group of the host, with its member triangles, premiums and exposures; the
// derived triangles and the variables follow in DerivedTriangles.cpp and
// Variables.cpp.
#include "groupbuild/GroupBuild.h"

#include "host/TorvaException.h"
#include "reference/Vocabulary.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace ambest {

namespace {

//! Member names looked up for every group, held as strings once.
const std::wstring kPaidIncremental = L"PL(I)";
const std::wstring kPaidCumulative = L"PL(C)";
const std::wstring kExpEPName = kExpEP;
const std::wstring kExpEPGName = kExpEPG;
const std::wstring kExpNCRName = kExpNCR;

//! Values at development 0 of every origin of \p data: the single-valued rows.
std::vector<double> firstDevelopmentValues(const DoubleTriangle& data, int nLastOrigin) {
    std::vector<double> vecValues;
    vecValues.reserve(static_cast<std::size_t>(nLastOrigin + 1));
    for (int i = 0; i <= nLastOrigin; ++i)
        vecValues.push_back(data.Cell(i, 0).GetValue());
    return vecValues;
}

//! Fills the developments beyond 9 (a no-op for shapes that end at 9): a
//! cumulative triangle repeats its development-9 value, an incremental one has 0.
void fillTail(TriangleAndTrTypeDetails& entry, const zkfoundation::DimensionSetProt& dims) {
    if (dims.GetLastDevelopment() == kLastDevelopment)
        return;
    for (int i = 0; i <= dims.GetLastOrigin(); ++i) {
        const int nLastDev = dims.GetLastDevelopmentOf(i);
        if (nLastDev <= kLastDevelopment)
            continue;
        const double dFill = entry.bDataIncremental ? 0.0 : entry.triangle.Cell(i, kLastDevelopment).GetValue();
        for (int j = kLastDevelopment + 1; j <= nLastDev; ++j)
            entry.triangle.SetCell(i, j, zksysbase::DoubleCell(dFill, false));
    }
}

//! Brings the data, and the record of its filled cells, into the form the group keeps.
void toStoredForm(TriangleAndTrTypeDetails& entry) {
    if (entry.bStoreIncremental == entry.bDataIncremental)
        return;
    if (entry.bStoreIncremental) {
        entry.triangle.Decumulate();
        entry.filled = filledDecumulated(entry.triangle, entry.filled);
    } else {
        entry.triangle.Cumulate();
        entry.filled = filledCumulated(entry.triangle, entry.filled);
    }
    entry.bDataIncremental = entry.bStoreIncremental;
}

} // namespace

const wchar_t* outcomeText(BuildOutcome eOutcome) {
    switch (eOutcome) {
    case BuildOutcome::Created:
        return L" created";
    case BuildOutcome::Updated:
        return L" updated";
    case BuildOutcome::Skipped:
        return L" skipped";
    case BuildOutcome::Failed:
        break;
    }
    return nullptr;
}

GroupBuilder::GroupBuilder(zkdata::ZkTriangleGroupMgrProt& manager, const LinesOfBusiness& lines)
    : m_manager(manager), m_pFilledCells(dynamic_cast<zkdata::FilledCellsProt*>(&manager)), m_lines(lines),
      m_variables(manager) {
    static const wchar_t* const s_aszGrossNames[] = {
        L"PL(C)G",         L"CRE(I)G",          L"Bulk & IBNR G",       L"IL(C)G",
        L"Reserves Held G", L"Ultimate Held G", L"PL(I)G",              L"IL(I)G",
        L"PL(I)G_EPG",     L"PL(C)G_EPG",       L"IL(C)G_EPG",          L"Ultimate Held G_EPG",
        L"Reserves Held G_EPG", L"PL(I)G_N",    L"PL(C)G_N",            L"IL(C)G_N",
        L"Ultimate Held G_N",   L"Reserves Held G_N"};
    m_vecGrossTriangleNames.assign(std::begin(s_aszGrossNames), std::end(s_aszGrossNames));
}

bool GroupBuilder::failBuild(GroupBuild& build, const wchar_t* szMessage) {
    build.result.eOutcome = BuildOutcome::Failed;
    build.result.strErrorMessage = build.input.strGroupName + szMessage;
    return false;
}

GroupBuildResult GroupBuilder::buildTriangleGroup(const GroupBuildInput& input,
                                                  std::vector<TriangleAndTrTypeDetails>& vecTriangles,
                                                  const DirectoryRecord& record) {
    GroupBuild build(input, m_filledByName);
    build.nStartRow = input.b20x10 ? kCutFirstOrigin : 0;

    // -- a block without paid losses is skipped before any host object is touched
    const bool bHasPaid = std::any_of(vecTriangles.begin(), vecTriangles.end(),
                                      [](const TriangleAndTrTypeDetails& entry) { return entry.nTypeID == 1; });
    if (!bHasPaid) {
        build.result.eOutcome = BuildOutcome::Skipped;
        return build.result;
    }

    // -- the group, its members, then what is derived from them ------------------
    if (!getOrCreateGroup(build) || !addMembers(build, vecTriangles) || !deriveTriangles(build))
        return build.result;

    // -- the paid losses decide whether the group is kept -------------------------
    DataTriangleSmPtr pPLI = build.pGroup->GetTriangle(kPaidIncremental);
    DataTriangleSmPtr pPLC = build.pGroup->GetTriangle(kPaidCumulative);
    ZK_ASSERT_AT(!!pPLI && !!pPLC, "ambestImporter", 1678);
    if (!checkPaidLosses(build.dims(), pPLC->GetData(), pPLI->GetData(), build.nStartRow, build.dLatestPaidSum,
                         build.nNonPositivePaid)) {
        build.result.eOutcome = BuildOutcome::Skipped;
        return build.result;
    }

    // -- save, then the variables ---------------------------------------------------
    zkdata::DataStoreProt* pStore = build.pGroup->GetDataObject()->GetStore();
    if (pStore == nullptr || !pStore->SaveChanges(0, 0)) {
        failBuild(build, L": failed in SaveChanges()");
        return build.result;
    }
    build.id = build.pGroup->GetDataObject()->GetIdentity()->GetID();
    if (!input.bSkipVariables && !buildVariables(build, record))
        return build.result;

    build.result.nGroupID = build.id.nGroupID;
    build.result.eOutcome = build.bUpdate ? BuildOutcome::Updated : BuildOutcome::Created;
    return build.result;
}

bool GroupBuilder::getOrCreateGroup(GroupBuild& build) {
    const std::wstring& strGroupName = build.input.strGroupName;
    build.pGroup = m_manager.GetTriangleGroup(strGroupName);
    if (!!build.pGroup && !build.input.bAllowUpdate)
        return failBuild(build, L" already exists and cannot be imported");
    if (!!build.pGroup) {
        build.bUpdate = true;
        const TrGrMemberID id = build.pGroup->GetDataObject()->GetIdentity()->GetID();
        if (!m_manager.GetTGVars(id, build.vecVars))
            return failBuild(build, L": failed in GetTGVars()");
        return true;
    }
    const int nCurrencyID = zkfoundation::GetCurrencyDefs().GetCurrencyID("USD");
    build.pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(build.input.pDimensionSet, nCurrencyID, 0);
    if (!build.pGroup)
        return failBuild(build, L": failed in CreateTriangleGroup()");
    build.pGroup->GetDataObject()->SetName(strGroupName);
    if (!m_manager.AddTriangleGroup(build.pGroup))
        return failBuild(build, L": failed in AddTriangleGroup()");
    return true;
}

bool GroupBuilder::addPremiums(GroupBuild& build, const TriangleAndTrTypeDetails& entry) {
    // One value per origin at development 0; the 20x10 groups keep no gross premiums.
    if (build.input.b20x10 && entry.strName == L"EPG")
        return true;
    PremiumsObjectSmPtr pPremiums =
        getOrCreateMember(build.pGroup->GetPremiums(entry.strName), build.pGroup, entry.strName, [&] {
            return zkdata::TriangleGroupMemberFactory::CreatePremiums(build.input.pDimensionSet);
        });
    if (!pPremiums)
        return failBuild(build, L": failed in CreatePremiums()");
    pPremiums->SetMultiplier(1000.0);
    const std::vector<double> vecValues = firstDevelopmentValues(entry.triangle, build.dims().GetLastOrigin());
    pPremiums->SetValues(vecValues, 0);
    build.vecPremiums.push_back(pPremiums);

    const std::wstring* pExposureName = entry.strName == L"EP"    ? &kExpEPName
                                        : entry.strName == L"EPG" ? &kExpEPGName
                                                                  : nullptr;
    if (pExposureName == nullptr)
        return true;
    ExposureObjectSmPtr pExposure = CreateExposure(build.input.pDimensionSet, build.pGroup, vecValues, *pExposureName);
    if (!pExposure)
        return failBuild(build, L": failed in CreateExposure()");
    build.vecExposures.push_back(pExposure);
    return true;
}

bool GroupBuilder::addMembers(GroupBuild& build, std::vector<TriangleAndTrTypeDetails>& vecTriangles) {
    for (TriangleAndTrTypeDetails& entry : vecTriangles) {
        if (entry.nTypeID == -1) {
            if (!addPremiums(build, entry))
                return false;
            continue;
        }

        fillTail(entry, build.dims());
        toStoredForm(entry);
        // The entry's name, but for the paid losses, which take their form's.
        if (entry.nTypeID == 1) {
            m_strPaidName.assign(entry.strName);
            m_strPaidName += entry.bStoreIncremental ? L"(I)" : L"(C)";
        }
        const std::wstring& strName = entry.nTypeID == 1 ? m_strPaidName : entry.strName;
        const int nHostType = entry.nTypeID >= 0 ? entry.nTypeID : 0;

        DataTriangleSmPtr pTriangle =
            CreateTriangleWithData(build, strName, entry.triangle, nHostType, entry.bStoreIncremental, entry.filled);
        if (!pTriangle)
            return failBuild(build, L": failed in CreateTriangleWithData()");
        // The triangle bears strName: its set's name, given so that it is not asked for.
        ModellingSetSmPtr pSet = CreateDatasetForTriangle(pTriangle, build.pGroup, strName);
        if (!pSet)
            return failBuild(build, L": failed in CreateDatasetForTriangle()");
        build.vecNewSets.push_back(pSet);

        if (strName == L"NCR") {
            ExposureObjectSmPtr pExposure =
                CreateExposure(build.input.pDimensionSet, build.pGroup,
                               firstDevelopmentValues(entry.triangle, build.dims().GetLastOrigin()), kExpNCRName);
            if (!pExposure)
                return failBuild(build, L": failed in CreateExposure()");
            build.vecExposures.push_back(pExposure);
        }
    }
    return true;
}

void GroupBuilder::setFilled(GroupBuild& build, const DataTriangleSmPtr& pTriangle, const std::wstring& strName,
                             const FilledRecord& filled) {
    if (m_pFilledCells == nullptr)
        return;
    m_pFilledCells->SetFilledCells(*pTriangle, filled.vecCells);
    build.filled.set(strName, filled);
}

const FilledRecord& FilledByName::of(const std::wstring& strName) const {
    static const FilledRecord s_everyCell;
    for (std::size_t k = 0; k < m_nUsed; ++k)
        if (m_vecEntries[k].first == strName)
            return m_vecEntries[k].second;
    return s_everyCell;
}

void FilledByName::set(const std::wstring& strName, const FilledRecord& filled) {
    for (std::size_t k = 0; k < m_nUsed; ++k) {
        if (m_vecEntries[k].first == strName) {
            m_vecEntries[k].second = filled;
            return;
        }
    }
    if (m_nUsed == m_vecEntries.size()) {
        // \p filled may be an entry that growing the table moves.
        FilledRecord copy = filled;
        m_vecEntries.emplace_back(strName, std::move(copy));
    } else {
        m_vecEntries[m_nUsed].first = strName;
        m_vecEntries[m_nUsed].second = filled;
    }
    ++m_nUsed;
}

DataTriangleSmPtr GroupBuilder::CreateTriangleWithData(GroupBuild& build, const std::wstring& strName,
                                                       const DoubleTriangle& data, int nType, bool bIncremental,
                                                       const FilledRecord& filled) {
    DataTriangleSmPtr pTriangle = getOrCreateMember(build.pGroup->GetTriangle(strName), build.pGroup, strName, [&] {
        return zkdata::TriangleGroupMemberFactory::CreateTriangle(build.input.pDimensionSet);
    });
    if (!pTriangle)
        return pTriangle;
    pTriangle->SetTriangleType(nType);
    // Money figures are in thousands; a count type keeps the multiplier it has.
    if (nType == 0 || !m_manager.IsCountTriangleType(nType))
        pTriangle->SetMultiplier(1000.0);
    pTriangle->SetOption(false);
    pTriangle->SetData(data);
    pTriangle->SetIncremental(bIncremental);
    setFilled(build, pTriangle, strName, filled);
    return pTriangle;
}

ModellingSetSmPtr CreateDatasetForTriangle(DataTriangleSmPtr pTriangle, ZkTriangleGroupSmPtr pGroup,
                                           const std::wstring& strName) {
    std::wstring strOwnName;
    if (strName.empty())
        strOwnName = pTriangle->GetDataObject()->GetName();
    const std::wstring& strSetName = strName.empty() ? strOwnName : strName;
    ModellingSetSmPtr pSet = getOrCreateMember(pGroup->GetModellingSet(strSetName), pGroup, strSetName,
                                               [] { return zkdata::TriangleGroupMemberFactory::CreateModellingSet(); });
    if (!!pSet)
        pSet->SetTriangle(pTriangle);
    return pSet;
}

ExposureObjectSmPtr CreateExposure(const DimensionSetSmPtr& pDimensionSet, ZkTriangleGroupSmPtr pGroup,
                                   const std::vector<double>& vecValues, const std::wstring& strName) {
    ExposureObjectSmPtr pExposure = getOrCreateMember(pGroup->GetExposure(strName), pGroup, strName, [&] {
        return zkdata::TriangleGroupMemberFactory::CreateExposure(pDimensionSet);
    });
    if (!pExposure)
        return pExposure;
    // An exposure divides: a value of 0 or less would make it meaningless.
    std::vector<double> vecExposure(vecValues);
    for (double& dValue : vecExposure) {
        if (dValue <= 0.0)
            dValue = 1.0;
    }
    pExposure->SetValues(vecExposure, 0);
    return pExposure;
}

bool checkPaidLosses(const zkfoundation::DimensionSetProt& dims, const DoubleTriangle& cumulative,
                     const DoubleTriangle& incremental, int nStartRow, double& dLatestPaidSum, int& nNonPositive) {
    dLatestPaidSum = 0.0;
    nNonPositive = 0;
    bool bAnyPositive = false;
    const int nLastOrigin = dims.GetLastOrigin();
    for (int i = 0; i <= nLastOrigin; ++i) {
        const int nLastDev = std::min(dims.GetLastDevelopmentOf(i), kLastDevelopment);
        for (int j = 0; j <= nLastDev; ++j) {
            // A NaN cell is neither counted nor positive.
            if (incremental.Cell(i, j).GetValue() <= 0.0)
                ++nNonPositive;
            if (!bAnyPositive && i >= nStartRow && cumulative.Cell(i, j).GetValue() > 0.0)
                bAnyPositive = true;
        }
        if (i >= nStartRow && i < nLastOrigin)
            dLatestPaidSum += incremental.Cell(i, nLastDev).GetValue();
    }
    return bAnyPositive;
}

} // namespace ambest
