// The group builder: one block of Schedule P triangles becomes one triangle
// group of the host, with its member triangles, premiums and exposures; the
// derived triangles and the variables follow in DerivedTriangles.cpp and
// Variables.cpp.
#include "build/GroupBuild.h"

#include "host/TorvaException.h"

#include <algorithm>
#include <limits>
#include <string>

namespace ambest {

namespace {

const int kLastStoredDevelopment = 9;

//! Member names looked up for every group, held as strings once.
const std::wstring kPaidIncremental = L"PL(I)";
const std::wstring kPaidCumulative = L"PL(C)";
const std::wstring kExpEP = L"Exp_EP";
const std::wstring kExpEPG = L"Exp_EPG";
const std::wstring kExpNCR = L"Exp_NCR";

//! Values at development 0 of every origin of \p data: the single-valued rows.
std::vector<double> firstDevelopmentValues(const DoubleTriangle& data, int nLastOrigin) {
    std::vector<double> vecValues;
    vecValues.reserve(static_cast<std::size_t>(nLastOrigin + 1));
    for (int i = 0; i <= nLastOrigin; ++i)
        vecValues.push_back(data.Cell(i, 0).GetValue());
    return vecValues;
}

} // namespace

bool AMBestImporter::failBuild(const std::wstring& strGroupName, const wchar_t* szMessage) {
    m_strErrorMessage = strGroupName + szMessage;
    return false;
}

bool AMBestImporter::buildTriangleGroup(const std::wstring& strGroupName, bool bAllowUpdate, int nLOBOrdinal,
                                        bool bSkipVariables, unsigned& nGroupID) {
    m_dLossRatio = std::numeric_limits<double>::quiet_NaN();
    m_dSurvivalRatio = std::numeric_limits<double>::quiet_NaN();

    // A block without paid losses is skipped before any host object is touched.
    const bool bHasPaid = std::any_of(m_vecTriangles.begin(), m_vecTriangles.end(),
                                      [](const TriangleAndTrTypeDetails& entry) { return entry.nTypeID == 1; });
    if (!bHasPaid) {
        nGroupID = 0;
        ++m_nSkipped;
        logGroup(strGroupName, L" skipped");
        return true;
    }

    GroupBuild build;
    build.strGroupName = strGroupName;
    build.nLOBOrdinal = nLOBOrdinal;
    build.b20x10 = m_pDimensionSet == m_pDimensionSet20x10;
    build.nStartRow = build.b20x10 ? 10 : 0;

    // -- get or create the group ---------------------------------------------
    build.pGroup = m_pTGManager->GetTriangleGroup(strGroupName);
    if (!!build.pGroup && !bAllowUpdate)
        return failBuild(strGroupName, L" already exists and cannot be imported");
    if (!build.pGroup) {
        const int nCurrencyID = zkfoundation::GetCurrencyDefs().GetCurrencyID("USD");
        build.pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(m_pDimensionSet, nCurrencyID, 0);
        if (!build.pGroup)
            return failBuild(strGroupName, L": failed in CreateTriangleGroup()");
        build.pGroup->GetDataObject()->SetName(strGroupName);
        if (!m_pTGManager->AddTriangleGroup(build.pGroup))
            return failBuild(strGroupName, L": failed in AddTriangleGroup()");
    } else {
        build.bUpdate = true;
        const TrGrMemberID id = build.pGroup->GetDataObject()->GetIdentity()->GetID();
        if (!m_pTGManager->GetTGVars(id, build.vecVars))
            return failBuild(strGroupName, L": failed in GetTGVars()");
    }

    // -- members, then what is derived from them ---------------------------------
    if (!addMembers(build))
        return false;
    if (!deriveTriangles(build))
        return false;

    // -- the paid losses decide whether the group is kept -------------------------
    DataTriangleSmPtr pPLI = build.pGroup->GetTriangle(kPaidIncremental);
    DataTriangleSmPtr pPLC = build.pGroup->GetTriangle(kPaidCumulative);
    ZK_ASSERT_AT(!!pPLI && !!pPLC, "ambestImporter", 1678);
    if (!checkPaidLosses(pPLC->GetData(), pPLI->GetData(), build.nStartRow, build.dLatestPaidSum,
                         build.nNonPositivePaid)) {
        nGroupID = 0;
        ++m_nSkipped;
        logGroup(strGroupName, L" skipped");
        return true;
    }

    // -- save ----------------------------------------------------------------------
    zkdata::DataStoreProt* pStore = build.pGroup->GetDataObject()->GetStore();
    if (pStore == nullptr || !pStore->SaveChanges(0, 0))
        return failBuild(strGroupName, L": failed in SaveChanges()");
    build.id = build.pGroup->GetDataObject()->GetIdentity()->GetID();

    if (!bSkipVariables && !buildVariables(build))
        return false;

    nGroupID = build.id.nGroupID;
    if (build.bUpdate) {
        ++m_nUpdated;
        logGroup(strGroupName, L" updated");
    } else {
        ++m_nCreated;
        logGroup(strGroupName, L" created");
    }
    return true;
}

bool AMBestImporter::addMembers(GroupBuild& build) {
    const int nLastOrigin = m_pDimensionSet->GetLastOrigin();
    for (TriangleAndTrTypeDetails& entry : m_vecTriangles) {
        if (entry.nTypeID == -1) {
            // -- a premiums entry: one value per origin at development 0 ----------
            if (build.b20x10 && entry.strName == L"EPG")
                continue;
            PremiumsObjectSmPtr pPremiums = build.pGroup->GetPremiums(entry.strName);
            if (!pPremiums) {
                pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(m_pDimensionSet);
                if (!pPremiums)
                    return failBuild(build.strGroupName, L": failed in CreatePremiums()");
                pPremiums->GetDataObject()->SetName(entry.strName);
                pPremiums->GetDataObject()->AttachToGroup(build.pGroup);
            }
            pPremiums->SetMultiplier(1000.0);
            const std::vector<double> vecValues = firstDevelopmentValues(entry.triangle, nLastOrigin);
            pPremiums->SetValues(vecValues, 0);
            build.vecPremiums.push_back(pPremiums);

            const std::wstring* pExposureName = entry.strName == L"EP" ? &kExpEP
                                                : entry.strName == L"EPG" ? &kExpEPG
                                                                          : nullptr;
            if (pExposureName != nullptr) {
                ExposureObjectSmPtr pExposure = CreateExposure(build.pGroup, vecValues, *pExposureName);
                if (!pExposure)
                    return failBuild(build.strGroupName, L": failed in CreateExposure()");
                build.vecExposures.push_back(pExposure);
            }
            continue;
        }

        // -- a triangle entry ---------------------------------------------------------
        // Tail fill beyond development 9 (a no-op for sets that end at 9).
        if (m_pDimensionSet->GetLastDevelopment() != kLastStoredDevelopment) {
            for (int i = 0; i <= nLastOrigin; ++i) {
                const int nLastDev = m_pDimensionSet->GetLastDevelopmentOf(i);
                if (nLastDev <= kLastStoredDevelopment)
                    continue;
                const double dFill =
                    entry.bDataIncremental ? 0.0 : entry.triangle.Cell(i, kLastStoredDevelopment).GetValue();
                for (int j = kLastStoredDevelopment + 1; j <= nLastDev; ++j)
                    entry.triangle.SetCell(i, j, zksysbase::DoubleCell(dFill, false));
            }
        }
        // Bring the data into the form the group keeps.
        if (entry.bStoreIncremental != entry.bDataIncremental) {
            if (entry.bStoreIncremental)
                entry.triangle.Decumulate();
            else
                entry.triangle.Cumulate();
            entry.bDataIncremental = entry.bStoreIncremental;
        }
        std::wstring strName = entry.strName;
        if (entry.nTypeID == 1)
            strName += entry.bStoreIncremental ? L"(I)" : L"(C)";
        const int nHostType = entry.nTypeID >= 0 ? entry.nTypeID : 0;

        DataTriangleSmPtr pTriangle =
            CreateTriangleWithData(build.pGroup, strName, entry.triangle, nHostType, entry.bStoreIncremental);
        if (!pTriangle)
            return failBuild(build.strGroupName, L": failed in CreateTriangleWithData()");
        ModellingSetSmPtr pSet = CreateDatasetForTriangle(pTriangle, build.pGroup, L"");
        if (!pSet)
            return failBuild(build.strGroupName, L": failed in CreateDatasetForTriangle()");
        build.vecNewSets.push_back(pSet);

        if (strName == L"NCR") {
            ExposureObjectSmPtr pExposure =
                CreateExposure(build.pGroup, firstDevelopmentValues(entry.triangle, nLastOrigin), kExpNCR);
            if (!pExposure)
                return failBuild(build.strGroupName, L": failed in CreateExposure()");
            build.vecExposures.push_back(pExposure);
        }
    }
    return true;
}

DataTriangleSmPtr AMBestImporter::CreateTriangleWithData(ZkTriangleGroupSmPtr pGroup, const std::wstring& strName,
                                                         const DoubleTriangle& data, int nType, bool bIncremental) {
    DataTriangleSmPtr pTriangle = pGroup->GetTriangle(strName);
    if (!pTriangle) {
        pTriangle = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDimensionSet);
        if (!pTriangle)
            return pTriangle;
        pTriangle->GetDataObject()->SetName(strName);
        pTriangle->GetDataObject()->AttachToGroup(pGroup);
    }
    pTriangle->SetTriangleType(nType);
    // Money figures are in thousands; a count type keeps the multiplier it has.
    if (nType == 0 || !m_pTGManager->IsCountTriangleType(nType))
        pTriangle->SetMultiplier(1000.0);
    pTriangle->SetOption(false);
    pTriangle->SetData(data);
    pTriangle->SetIncremental(bIncremental);
    return pTriangle;
}

ModellingSetSmPtr AMBestImporter::CreateDatasetForTriangle(DataTriangleSmPtr pTriangle, ZkTriangleGroupSmPtr pGroup,
                                                           const std::wstring& strName) {
    const std::wstring strSetName = strName.empty() ? pTriangle->GetDataObject()->GetName() : strName;
    ModellingSetSmPtr pSet = pGroup->GetModellingSet(strSetName);
    if (!pSet) {
        pSet = zkdata::TriangleGroupMemberFactory::CreateModellingSet();
        if (!pSet)
            return pSet;
        pSet->GetDataObject()->SetName(strSetName);
        pSet->GetDataObject()->AttachToGroup(pGroup);
    }
    pSet->SetTriangle(pTriangle);
    return pSet;
}

ExposureObjectSmPtr AMBestImporter::CreateExposure(ZkTriangleGroupSmPtr pGroup, const std::vector<double>& vecValues,
                                                   const std::wstring& strName) {
    ExposureObjectSmPtr pExposure = pGroup->GetExposure(strName);
    if (!pExposure) {
        pExposure = zkdata::TriangleGroupMemberFactory::CreateExposure(m_pDimensionSet);
        if (!pExposure)
            return pExposure;
        pExposure->GetDataObject()->SetName(strName);
        pExposure->GetDataObject()->AttachToGroup(pGroup);
    }
    // An exposure divides: a value of 0 or less would make it meaningless.
    std::vector<double> vecExposure(vecValues);
    for (double& dValue : vecExposure) {
        if (dValue <= 0.0)
            dValue = 1.0;
    }
    pExposure->SetValues(vecExposure, 0);
    return pExposure;
}

bool AMBestImporter::checkPaidLosses(const DoubleTriangle& cumulative, const DoubleTriangle& incremental,
                                     int nStartRow, double& dLatestPaidSum, int& nNonPositive) {
    dLatestPaidSum = 0.0;
    nNonPositive = 0;
    bool bAnyPositive = false;
    const int nLastOrigin = m_pDimensionSet->GetLastOrigin();
    for (int i = 0; i <= nLastOrigin; ++i) {
        const int nLastDev = std::min(m_pDimensionSet->GetLastDevelopmentOf(i), kLastStoredDevelopment);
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
