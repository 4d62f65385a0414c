// The host's factories for groups and members, the stand-in's own makers for
// loading a document, and the destructors of the data-model interfaces.
#include "standin_host/FaultPlan.h"
#include "standin_host/ModelInternal.h"
#include "standin_host/StandIn.h"

namespace zkdata {

DataStoreProt::~DataStoreProt() = default;
MemberIdentityProt::~MemberIdentityProt() = default;
DataObjectProt::~DataObjectProt() = default;
ZkTriangleGroupProt::~ZkTriangleGroupProt() = default;
DataTriangleProt::~DataTriangleProt() = default;
PremiumsObjectProt::~PremiumsObjectProt() = default;
ExposureObjectProt::~ExposureObjectProt() = default;
ModellingSetProt::~ModellingSetProt() = default;
ZkTriangleGroupMgrProt::~ZkTriangleGroupMgrProt() = default;

ZkTriangleGroupSmPtr TriangleGroupFactory::CreateTriangleGroup(DimensionSetSmPtr pDims, int nCurrencyID,
                                                               int /*nReserved*/) {
    if (standin::FaultPlan::Instance().ShouldFail("CreateTriangleGroup") || !pDims)
        return ZkTriangleGroupSmPtr();
    return standin::NewGroup(pDims, nCurrencyID);
}

DataTriangleSmPtr TriangleGroupMemberFactory::CreateTriangle(DimensionSetSmPtr pDims) {
    if (standin::FaultPlan::Instance().ShouldFail("CreateTriangle") || !pDims)
        return DataTriangleSmPtr();
    return standin::NewTriangle(pDims);
}

PremiumsObjectSmPtr TriangleGroupMemberFactory::CreatePremiums(DimensionSetSmPtr pDims) {
    if (standin::FaultPlan::Instance().ShouldFail("CreatePremiums") || !pDims)
        return PremiumsObjectSmPtr();
    return standin::NewPremiums(pDims);
}

ExposureObjectSmPtr TriangleGroupMemberFactory::CreateExposure(DimensionSetSmPtr pDims) {
    if (standin::FaultPlan::Instance().ShouldFail("CreateExposure") || !pDims)
        return ExposureObjectSmPtr();
    return standin::NewExposure(pDims);
}

ModellingSetSmPtr TriangleGroupMemberFactory::CreateModellingSet() {
    if (standin::FaultPlan::Instance().ShouldFail("CreateModellingSet"))
        return ModellingSetSmPtr();
    return standin::NewModellingSet();
}

} // namespace zkdata

namespace standin {

GroupSmPtr NewGroup(zkfoundation::DimensionSetSmPtr pDims, int nCurrencyID) {
    // A group of its own memory, which its members take while it is current.
    const ArenaRef arena = ArenaRef::Adopt(Arena::Make());
    SetCurrentArena(arena.get());
    return ModelAccess::Make<Group>(pDims, nCurrencyID);
}

DataTriangleSmPtr NewTriangle(zkfoundation::DimensionSetSmPtr pDims) {
    return ModelAccess::Make<DataTriangle>(pDims);
}

PremiumsObjectSmPtr NewPremiums(zkfoundation::DimensionSetSmPtr pDims) {
    return ModelAccess::Make<PremiumsObject>(pDims);
}

ExposureObjectSmPtr NewExposure(zkfoundation::DimensionSetSmPtr pDims) {
    return ModelAccess::Make<ExposureObject>(pDims);
}

ModellingSetSmPtr NewModellingSet() {
    return ModelAccess::Make<ModellingSet>();
}

} // namespace standin
