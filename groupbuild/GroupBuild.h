// The working state of one GroupBuilder::buildTriangleGroup call, shared by
// its steps (members, derived triangles, variables). It lives for one call;
// every handle in it is released when the call ends.
#pragma once

#include "groupbuild/GroupBuilder.h"

#include <string>
#include <vector>

namespace ambest {

struct GroupBuilder::GroupBuild {
    // -- the caller's input ----------------------------------------------------
    const GroupBuildInput& input;
    //! What the call hands back; filled as the steps go.
    GroupBuildResult result;

    // -- the group ---------------------------------------------------------------
    ZkTriangleGroupSmPtr pGroup;
    //! The group's identity after the save.
    TrGrMemberID id;
    //! Empty for a new group; the stored variables of an updated one.
    std::vector<TGVariable> vecVars;
    //! An existing group is being updated.
    bool bUpdate = false;
    //! First origin that the sums and the paid-loss test look at: 10 in a 20x10 build, else 0.
    int nStartRow = 0;

    // -- members made by the call --------------------------------------------------
    //! Modelling sets created or updated by the call, in the order made; the
    //! derivation prunes and extends it and gives its sets their premiums.
    std::vector<ModellingSetSmPtr> vecNewSets;
    std::vector<PremiumsObjectSmPtr> vecPremiums;
    std::vector<ExposureObjectSmPtr> vecExposures;
    //! The block carried gross figures (10x10 builds only); read by the variable "Type".
    bool bGrossData = false;
    //! The filled cells of the triangles the call wrote, by name (kept only
    //! for a host that records them); the builder's, emptied for each call.
    FilledByName& filled;
    const FilledRecord& filledOf(const std::wstring& strName) const { return filled.of(strName); }

    // -- outputs of checkPaidLosses ----------------------------------------------
    //! Incremental paid amounts of the latest calendar year, origins from the
    //! start row up to, not including, the last origin.
    double dLatestPaidSum = 0.0;
    //! Cells of "PL(I)" up to development 9, over every origin, that are 0 or less.
    int nNonPositivePaid = 0;

    GroupBuild(const GroupBuildInput& buildInput, FilledByName& filledByName) : input(buildInput), filled(filledByName) {
        filled.clear();
    }
    const zkfoundation::DimensionSetProt& dims() const { return *input.pDimensionSet; }
};

} // namespace ambest
