// The host's data model as the plug-in sees it: abstract interfaces held in
// reference-counted handles, and the factories that make the members.
//
// Failure is a null handle, an id of -1 or false.
#pragma once

#include "host/DimensionSet.h"
#include "host/DoubleTriangle.h"
#include "host/HostApi.h"
#include "host/TGVariable.h"
#include "zksysbase/RefCounterProt.h"

#include <string>
#include <vector>

namespace zkdata {

using zkfoundation::DimensionSetSmPtr;
using zkfoundation::TGVariable;
using zkfoundation::TrGrMemberID;

class ZkTriangleGroupProt;
class DataTriangleProt;
class PremiumsObjectProt;
class ExposureObjectProt;
class ModellingSetProt;

typedef zksysbase::SmartRefCountedPtr<ZkTriangleGroupProt> ZkTriangleGroupSmPtr;
typedef zksysbase::SmartRefCountedPtr<DataTriangleProt> DataTriangleSmPtr;
typedef zksysbase::SmartRefCountedConstPtr<DataTriangleProt> DataTriangleConstSmPtr;
typedef zksysbase::SmartRefCountedPtr<PremiumsObjectProt> PremiumsObjectSmPtr;
typedef zksysbase::SmartRefCountedPtr<ExposureObjectProt> ExposureObjectSmPtr;
typedef zksysbase::SmartRefCountedPtr<ModellingSetProt> ModellingSetSmPtr;

//! Saves a group's changes.
class ZK_HOST_API DataStoreProt {
public:
    virtual ~DataStoreProt();
    virtual bool SaveChanges(int nReserved1, int nReserved2) = 0;
};

//! The identity of a member.
class ZK_HOST_API MemberIdentityProt {
public:
    virtual ~MemberIdentityProt();
    virtual TrGrMemberID GetID() const = 0;
};

//! What every group and member has: a name, a group, an identity, a store.
class ZK_HOST_API DataObjectProt {
public:
    virtual ~DataObjectProt();
    virtual bool AttachToGroup(ZkTriangleGroupSmPtr pGroup) = 0;
    //! The store that saves the object; null when there is none.
    virtual DataStoreProt* GetStore() = 0;
    virtual MemberIdentityProt* GetIdentity() = 0;
    virtual std::wstring GetName() const = 0;
    virtual bool SetName(const std::wstring& strName) = 0;
};

//! A triangle group: triangles, premiums, exposures and modelling sets kept by name.
class ZK_HOST_API ZkTriangleGroupProt {
public:
    virtual ~ZkTriangleGroupProt();
    virtual DataObjectProt* GetDataObject() = 0;
    virtual DataTriangleSmPtr GetTriangle(const std::wstring& strName) = 0;
    virtual ExposureObjectSmPtr GetExposure(const std::wstring& strName) = 0;
    virtual PremiumsObjectSmPtr GetPremiums(const std::wstring& strName) = 0;
    virtual ModellingSetSmPtr GetModellingSet(const std::wstring& strName) = 0;
    //! A new modelling set of the group whose triangle is the weighted sum of
    //! \p vecTriangles; null when they differ in shape.
    virtual ModellingSetSmPtr CreateAggregateDataset(const std::vector<DataTriangleConstSmPtr>& vecTriangles,
                                                     const std::vector<double>& vecWeights, bool bIncremental,
                                                     int nTriangleType, int nReserved) = 0;
};

//! A member triangle.
class ZK_HOST_API DataTriangleProt {
public:
    virtual ~DataTriangleProt();
    virtual DataObjectProt* GetDataObject() = 0;
    virtual const DoubleTriangle& GetData() const = 0;
    virtual int GetTriangleType() const = 0;
    virtual void SetData(const DoubleTriangle& data) = 0;
    virtual void SetTriangleType(int nType) = 0;
    virtual void SetIncremental(bool bIncremental) = 0;
    virtual void SetMultiplier(double dMultiplier) = 0;
    virtual void SetOption(bool bOption) = 0;
    //! Turns the data from cumulative into incremental.
    virtual void Decumulate() = 0;
    virtual bool IsIncremental() const = 0;
    virtual double GetMultiplier() const = 0;
    virtual bool GetOption() const = 0;
};

//! Premiums: one value per origin.
class ZK_HOST_API PremiumsObjectProt {
public:
    virtual ~PremiumsObjectProt();
    virtual DataObjectProt* GetDataObject() = 0;
    virtual std::vector<double> GetValues(int nReserved) const = 0;
    virtual void SetMultiplier(double dMultiplier) = 0;
    virtual void SetValues(const std::vector<double>& vecValues, int nReserved) = 0;
    virtual double GetMultiplier() const = 0;
};

//! An exposure: one value per origin.
class ZK_HOST_API ExposureObjectProt {
public:
    virtual ~ExposureObjectProt();
    virtual DataObjectProt* GetDataObject() = 0;
    virtual void SetValues(const std::vector<double>& vecValues, int nReserved) = 0;
    virtual std::vector<double> GetValues(int nReserved) const = 0;
};

//! A modelling set: a triangle with an optional linked triangle, exposure and premiums.
class ZK_HOST_API ModellingSetProt {
public:
    virtual ~ModellingSetProt();
    virtual DataObjectProt* GetDataObject() = 0;
    virtual DataTriangleSmPtr GetTriangle() = 0;
    virtual void SetTriangle(DataTriangleSmPtr pTriangle) = 0;
    virtual void SetExposure(ExposureObjectSmPtr pExposure) = 0;
    virtual void SetPremiums(PremiumsObjectSmPtr pPremiums) = 0;
    virtual DataTriangleSmPtr GetLinkedTriangle() = 0;
    virtual bool SetLinkedTriangle(DataTriangleSmPtr pTriangle) = 0;
    virtual ExposureObjectSmPtr GetExposure() = 0;
    virtual PremiumsObjectSmPtr GetPremiums() = 0;
};

//! The manager of the document's triangle groups, types and variables.
class ZK_HOST_API ZkTriangleGroupMgrProt {
public:
    virtual ~ZkTriangleGroupMgrProt();
    virtual bool NotifyChange(int nWhat) = 0;
    //! 1 for a document kept in a file.
    virtual int GetDocumentState() const = 0;
    virtual bool SetDocumentSource(const std::wstring& strSource) = 0;
    virtual bool IsTGExcluded(const TrGrMemberID& id) const = 0;
    virtual ZkTriangleGroupSmPtr GetTriangleGroup(const std::wstring& strName) = 0;
    virtual bool AddTriangleGroup(ZkTriangleGroupSmPtr pGroup) = 0;
    virtual bool IsCountTriangleType(int nType) const = 0;
    //! -1 when there is no type of that name.
    virtual int GetTriangleTypeID(const wchar_t* szName) const = 0;
    //! The new type's id, -1 on failure.
    virtual int CreateCustomTriangleType(const wchar_t* szName, bool bAmountType, int nReserved) = 0;
    virtual bool AddVarNode(const TGVariable& var) = 0;
    virtual bool DeleteVarNode(int nIndex) = 0;
    virtual bool SetBatchUpdate(bool bOn) = 0;
    virtual bool GetTGVars(const TrGrMemberID& id, std::vector<TGVariable>& vecVars) const = 0;
    virtual bool SetTGVars(const TrGrMemberID& id, const std::vector<TGVariable>& vecVars, int nReserved1,
                           int nReserved2) = 0;
    //! Ids of every group carrying each listed variable (names without regard to case, values equal).
    virtual bool GetTGByVar(const std::vector<TGVariable>& vecVars, std::vector<TrGrMemberID>& vecIDs) const = 0;
    //! Index of the variable node, -1 when absent.
    virtual int FindVarNode(const std::wstring& strName) const = 0;
};

typedef zksysbase::SmartRefCountedPtr<ZkTriangleGroupMgrProt> ZkTriangleGroupMgrSmPtr;

//! Makes triangle groups.
class ZK_HOST_API TriangleGroupFactory {
public:
    static ZkTriangleGroupSmPtr CreateTriangleGroup(DimensionSetSmPtr pDims, int nCurrencyID, int nReserved);
};

//! Makes group members; a member belongs to no group until AttachToGroup.
class ZK_HOST_API TriangleGroupMemberFactory {
public:
    static DataTriangleSmPtr CreateTriangle(DimensionSetSmPtr pDims);
    static PremiumsObjectSmPtr CreatePremiums(DimensionSetSmPtr pDims);
    static ExposureObjectSmPtr CreateExposure(DimensionSetSmPtr pDims);
    static ModellingSetSmPtr CreateModellingSet();
};

} // namespace zkdata

namespace zkfoundation {

//! The currencies the host knows.
class ZK_HOST_API CurrencyDefs {
public:
    virtual ~CurrencyDefs();
    //! Id of the currency with ISO code \p szCode; -1 when unknown.
    virtual int GetCurrencyID(const char* szCode) const = 0;
};

ZK_HOST_API const CurrencyDefs& GetCurrencyDefs();

} // namespace zkfoundation
