// The stand-in host's in-memory data model: the concrete classes behind the
// host's data-model interfaces (host/DataModel.h), with what a document store
// needs to save and load a document and what tests need to inspect it.
//
// Ownership: every object lives in a reference-counted handle (MakeObject).
// The manager holds its groups, a group holds its members; a member knows its
// group and a group its manager only by plain pointer, cleared when the owner
// goes, so handles never form a cycle.
//
// Memory (Arena.h): a new group gets an arena of its own and makes it the
// thread's current arena, and so does a group that a member joins; the
// objects made meanwhile (the group, its members, their cells and values)
// come from that arena, which lives while any of them does. An object made
// while no arena is current, or constructed directly (arena null), uses the
// free store.
//
// Fault plan: every operation that can fail first asks
// standin::FaultPlan::Instance().ShouldFail(name) and, when told, answers its
// failure value. The names asked:
//   "CreateTriangleGroup", "CreateTriangle", "CreatePremiums", "CreateExposure",
//   "CreateModellingSet" (the factories: null),
//   "AddTriangleGroup", "SetTGVars", "GetTGVars", "GetTGByVar", "AddVarNode",
//   "SaveChanges", "SetLinkedTriangle" (false),
//   "CreateCustomTriangleType" (-1), "CreateAggregateDataset" (null),
//   "GetStore" (a null store; asked by groups and by attached members).
// The New* functions and the Restore* operations never ask the plan.
//
// The host's factories (TriangleGroupFactory, TriangleGroupMemberFactory) make
// free stand-in objects; given a null dimension set they answer null.
#pragma once

#include "host/DataModel.h"
#include "host/HostApi.h"
#include "host/ImportServices.h"
#include "host/TGVariable.h"
#include "standin_host/Arena.h"
#include "zksysbase/RefCounterProt.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class Group;
class Manager;
class DataTriangle;
class PremiumsObject;
class ExposureObject;
class ModellingSet;

typedef zksysbase::SmartRefCountedPtr<Manager> ManagerSmPtr; //!< converts to ZkTriangleGroupMgrSmPtr
typedef zksysbase::SmartRefCountedPtr<Group> GroupSmPtr;     //!< converts to ZkTriangleGroupSmPtr
typedef zksysbase::SmartRefCountedPtr<DataTriangle> DataTriangleSmPtr;
typedef zksysbase::SmartRefCountedPtr<PremiumsObject> PremiumsObjectSmPtr;
typedef zksysbase::SmartRefCountedPtr<ExposureObject> ExposureObjectSmPtr;
typedef zksysbase::SmartRefCountedPtr<ModellingSet> ModellingSetSmPtr;

//! A new, empty document: the built-in triangle types, no groups, no variable nodes.
ZK_HOST_API ManagerSmPtr MakeManager();

//! Free objects made without asking the fault plan (for a store loading a document).
//! A null \p pDims gives a member with empty data or values.
ZK_HOST_API GroupSmPtr NewGroup(zkfoundation::DimensionSetSmPtr pDims, int nCurrencyID);
ZK_HOST_API DataTriangleSmPtr NewTriangle(zkfoundation::DimensionSetSmPtr pDims);
ZK_HOST_API PremiumsObjectSmPtr NewPremiums(zkfoundation::DimensionSetSmPtr pDims);
ZK_HOST_API ExposureObjectSmPtr NewExposure(zkfoundation::DimensionSetSmPtr pDims);
ZK_HOST_API ModellingSetSmPtr NewModellingSet();

//! A triangle type of the document. Built-in: 1 "Paid losses", 2 "Case reserves",
//! 5 "Incurred losses" (amounts, not custom). Custom types get ids from 100 up.
struct TriangleTypeInfo {
    int nID = -1;
    std::wstring strName;
    bool bAmount = true;  //!< false: a count type (IsCountTriangleType answers true)
    bool bCustom = false; //!< made by CreateCustomTriangleType
};

//! Persistence hook: the document store implements it; the manager calls it.
//! None of the Restore* operations calls it.
class ZK_HOST_API DocumentObserver {
public:
    virtual ~DocumentObserver();
    //! After the group was marked saved; false: SaveChanges fails and the group stays unsaved.
    virtual bool OnGroupSaved(const Group& group) = 0;
    //! Before the variables are taken; false: SetTGVars fails and the group keeps its old list.
    virtual bool OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) = 0;
    //! On every change of the batch-update mode (not on a repeat of the current mode).
    virtual void OnBatchUpdate(bool bOn) = 0;
    virtual void OnTriangleTypeCreated(const TriangleTypeInfo& type) = 0;
    virtual void OnDocumentSource(const std::wstring& strSource) = 0;
    //! The complete list of variable nodes after a node was added or deleted.
    virtual void OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) = 0;
};

//! What groups and members share: a name, an identity, a store, a place in a group.
class ZK_HOST_API ModelObject : public zkdata::DataObjectProt {
public:
    enum class Kind { Group, Triangle, Premiums, Exposure, ModellingSet };

    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;
    ~ModelObject() override;

    //! A member joins \p pGroup (leaving any group it was in); false for a null or
    //! foreign group, and always false for a group.
    bool AttachToGroup(zkdata::ZkTriangleGroupSmPtr pGroup) override;
    //! A member's store is its group's; null for a free member.
    zkdata::DataStoreProt* GetStore() override;
    zkdata::MemberIdentityProt* GetIdentity() override { return &m_identity; }
    std::wstring GetName() const override { return std::wstring(m_strName.data(), m_strName.size()); }
    //! The name without a copy; valid until the object is renamed or goes.
    std::wstring_view Name() const { return m_strName; }
    //! Renames and re-keys the object in its group (a group: in its manager).
    //! False, name unchanged, when another object of the same kind there has the name.
    bool SetName(const std::wstring& strName) override;

    Kind GetKind() const { return m_kind; }
    //! (group id, member number); (group id, 0) for a group; the group id is 0
    //! until the group is in a manager, the number 0 while the member is free.
    zkfoundation::TrGrMemberID GetMemberID() const;
    //! The group the member belongs to; null when free (and for a group).
    Group* GetGroup() const { return m_pGroup; }
    //! The arena the object was made in; null: the free store.
    Arena* GetArena() const { return m_pArena; }

protected:
    ModelObject(Kind kind, Arena* pArena)
        : m_identity(*this), m_kind(kind), m_pArena(pArena), m_strName(zksysbase::CellAllocator<wchar_t>(pArena)) {}
    //! Marks the owning group changed (not saved).
    void Touch();

private:
    friend class Group;
    friend struct ModelAccess;

    class Identity final : public zkdata::MemberIdentityProt {
    public:
        explicit Identity(const ModelObject& owner) : m_owner(owner) {}
        zkfoundation::TrGrMemberID GetID() const override { return m_owner.GetMemberID(); }

    private:
        const ModelObject& m_owner;
    };

    Identity m_identity;
    Kind m_kind;
    Arena* m_pArena; //!< kept alive by the object's counter
    //! In the object's arena, as its other memory.
    std::basic_string<wchar_t, std::char_traits<wchar_t>, zksysbase::CellAllocator<wchar_t>> m_strName;
    Group* m_pGroup = nullptr;
    unsigned m_nMemberNumber = 0;
    zksysbase::RefCounterProt* m_pSelfCounter = nullptr; //!< the counter of the handle made with the object
};

//! Which cells of a triangle a row of the data filled (the others stand empty,
//! whatever value they hold), in the order of the document's cells: row by row,
//! each row from its first development. Cell k is bit k % 8 of byte k / 8, set
//! for filled. Every cell is filled until the record is given its cells; a copy
//! or an assignment keeps every bit.
class ZK_HOST_API FilledCells {
public:
    //! Every cell filled.
    FilledCells() = default;
    //! A record of \p nCells cells, each filled as \p bFilled says.
    FilledCells(std::size_t nCells, bool bFilled);
    //! The record of \p vecBits (as Bits answers); empty: every cell filled.
    static FilledCells FromBits(std::vector<unsigned char> vecBits);

    //! True when every cell is filled without a record of its own.
    bool IsEveryCell() const { return m_vecBits.empty(); }
    //! Whether cell \p nCell is filled; true for every cell of IsEveryCell and
    //! for a cell past the record's end.
    bool IsFilled(std::size_t nCell) const;
    //! Marks cell \p nCell. \pre !IsEveryCell() and the cell lies within the record.
    void SetFilled(std::size_t nCell, bool bFilled);
    //! The bits, ceil(cells / 8) bytes; empty for IsEveryCell.
    const std::vector<unsigned char>& Bits() const { return m_vecBits; }
    bool operator==(const FilledCells& other) const { return m_vecBits == other.m_vecBits; }
    bool operator!=(const FilledCells& other) const { return !(*this == other); }

private:
    std::vector<unsigned char> m_vecBits;
};

//! A triangle of double cells that keeps its cells in a given CellSource;
//! copies of it do not (see zksysbase::CellAllocator).
class StoredTriangle final : public zkdata::DoubleTriangle {
public:
    //! Freshly shaped by \p pDims (unshaped for null), its cells in \p pSource (null: the free store).
    //! The shape of a stand-in set is copied from a triangle shaped once for
    //! sets of its parameters, with which the triangle shares its dimension
    //! set until either would change it or hand it out.
    StoredTriangle(const zkfoundation::DimensionSetSmPtr& pDims, zksysbase::CellSource* pSource);
    StoredTriangle(const StoredTriangle&) = delete;
    using DoubleTriangle::operator=;
    //! The triangle's dimension set, read without handing it out (GetDimensions
    //! makes the set the triangle's own first); null for an unshaped triangle.
    const zkfoundation::DimensionSetProt* PeekDimensions() const { return Dimensions.get(); }
};

//! A member triangle: data, type, multiplier, option, and the record of its
//! filled cells. The incremental marker is the data's
//! (DoubleTriangle::IsIncremental): SetData takes the marker of the data,
//! Decumulate sets it, SetIncremental changes it. SetData keeps the record of
//! filled cells; whoever gives the triangle data of another shape gives it the
//! record that fits (the store refuses a record of another size).
class ZK_HOST_API DataTriangle final : public zkdata::DataTriangleProt, public ModelObject {
public:
    //! \p pArena: where its cells live (null: the free store).
    explicit DataTriangle(zkfoundation::DimensionSetSmPtr pDims, Arena* pArena = nullptr);
    zkdata::DataObjectProt* GetDataObject() override { return this; }
    const zkdata::DoubleTriangle& GetData() const override { return m_data; }
    int GetTriangleType() const override { return m_nType; }
    void SetData(const zkdata::DoubleTriangle& data) override;
    void SetTriangleType(int nType) override;
    void SetIncremental(bool bIncremental) override;
    void SetMultiplier(double dMultiplier) override;
    void SetOption(bool bOption) override;
    void Decumulate() override;
    bool IsIncremental() const override { return m_data.IsIncremental(); }
    double GetMultiplier() const override { return m_dMultiplier; }
    bool GetOption() const override { return m_bOption; }
    //! Which cells a row of the data filled (every cell until set).
    const FilledCells& GetFilled() const { return m_filled; }
    void SetFilled(FilledCells filled);
    //! The data's dimension set without a copy (StoredTriangle::PeekDimensions).
    const zkfoundation::DimensionSetProt* PeekDimensions() const { return m_data.PeekDimensions(); }

private:
    friend class Group; // the weighted sum is made in place

    StoredTriangle m_data;
    FilledCells m_filled;
    int m_nType = 0;
    double m_dMultiplier = 1.0;
    bool m_bOption = false;
};

//! Premiums: one value per origin (0.0 each when made), multiplier 1.0 when made.
class ZK_HOST_API PremiumsObject final : public zkdata::PremiumsObjectProt, public ModelObject {
public:
    explicit PremiumsObject(zkfoundation::DimensionSetSmPtr pDims, Arena* pArena = nullptr);
    zkdata::DataObjectProt* GetDataObject() override { return this; }
    std::vector<double> GetValues(int nReserved) const override;
    void SetMultiplier(double dMultiplier) override;
    void SetValues(const std::vector<double>& vecValues, int nReserved) override;
    double GetMultiplier() const override { return m_dMultiplier; }
    //! The values in place, without the copy GetValues makes.
    const std::vector<double, zksysbase::CellAllocator<double>>& Values() const { return m_vecValues; }

private:
    std::vector<double, zksysbase::CellAllocator<double>> m_vecValues;
    double m_dMultiplier = 1.0;
};

//! An exposure: one value per origin (0.0 each when made).
class ZK_HOST_API ExposureObject final : public zkdata::ExposureObjectProt, public ModelObject {
public:
    explicit ExposureObject(zkfoundation::DimensionSetSmPtr pDims, Arena* pArena = nullptr);
    zkdata::DataObjectProt* GetDataObject() override { return this; }
    void SetValues(const std::vector<double>& vecValues, int nReserved) override;
    std::vector<double> GetValues(int nReserved) const override;
    //! The values in place, without the copy GetValues makes.
    const std::vector<double, zksysbase::CellAllocator<double>>& Values() const { return m_vecValues; }

private:
    std::vector<double, zksysbase::CellAllocator<double>> m_vecValues;
};

//! A modelling set: handles on a triangle, a linked triangle, an exposure and
//! premiums (each may be null; they need not be members of the set's group).
class ZK_HOST_API ModellingSet final : public zkdata::ModellingSetProt, public ModelObject {
public:
    explicit ModellingSet(Arena* pArena = nullptr);
    zkdata::DataObjectProt* GetDataObject() override { return this; }
    zkdata::DataTriangleSmPtr GetTriangle() override { return m_pTriangle; }
    void SetTriangle(zkdata::DataTriangleSmPtr pTriangle) override;
    void SetExposure(zkdata::ExposureObjectSmPtr pExposure) override;
    void SetPremiums(zkdata::PremiumsObjectSmPtr pPremiums) override;
    zkdata::DataTriangleSmPtr GetLinkedTriangle() override { return m_pLinked; }
    //! Null allowed (clears the link).
    bool SetLinkedTriangle(zkdata::DataTriangleSmPtr pTriangle) override;
    zkdata::ExposureObjectSmPtr GetExposure() override { return m_pExposure; }
    zkdata::PremiumsObjectSmPtr GetPremiums() override { return m_pPremiums; }
    //! SetLinkedTriangle without the fault plan, for a store loading a document.
    void RestoreLinkedTriangle(zkdata::DataTriangleSmPtr pTriangle) { m_pLinked = pTriangle; }
    //! The four handles in place (the Get* operations answer copies).
    const zkdata::DataTriangleSmPtr& TriangleHandle() const { return m_pTriangle; }
    const zkdata::DataTriangleSmPtr& LinkedHandle() const { return m_pLinked; }
    const zkdata::ExposureObjectSmPtr& ExposureHandle() const { return m_pExposure; }
    const zkdata::PremiumsObjectSmPtr& PremiumsHandle() const { return m_pPremiums; }

private:
    zkdata::DataTriangleSmPtr m_pTriangle;
    zkdata::DataTriangleSmPtr m_pLinked;
    zkdata::ExposureObjectSmPtr m_pExposure;
    zkdata::PremiumsObjectSmPtr m_pPremiums;
};

//! What Group::VisitNamed tells of a group's named members, one call per member.
class ZK_HOST_API GroupVisitor {
public:
    virtual ~GroupVisitor();
    virtual void VisitTriangle(const DataTriangle& triangle) = 0;
    virtual void VisitPremiums(const PremiumsObject& premiums) = 0;
    virtual void VisitExposure(const ExposureObject& exposure) = 0;
    virtual void VisitModellingSet(const ModellingSet& set) = 0;
};

//! A triangle group: members of four kinds, each kind kept by name.
//!
//! Members join with AttachToGroup and get member numbers 1, 2, ... in the order
//! they join. A member without a name belongs to the group but cannot be found
//! by name, and SaveChanges drops it (it becomes free again).
class ZK_HOST_API Group final : public zkdata::ZkTriangleGroupProt, public ModelObject, public zkdata::DataStoreProt {
public:
    Group(zkfoundation::DimensionSetSmPtr pDims, int nCurrencyID, Arena* pArena = nullptr);
    ~Group() override;

    // --- ZkTriangleGroupProt
    zkdata::DataObjectProt* GetDataObject() override { return this; }
    zkdata::DataTriangleSmPtr GetTriangle(const std::wstring& strName) override;
    zkdata::ExposureObjectSmPtr GetExposure(const std::wstring& strName) override;
    zkdata::PremiumsObjectSmPtr GetPremiums(const std::wstring& strName) override;
    zkdata::ModellingSetSmPtr GetModellingSet(const std::wstring& strName) override;
    //! Cell-wise weighted sum, flags ANDed; null when the lists are empty or differ in
    //! length, a triangle is null or the triangles differ in shape. The new set and its
    //! triangle (type \p nTriangleType, marker \p bIncremental, multiplier of the first
    //! triangle) join the group unnamed.
    zkdata::ModellingSetSmPtr CreateAggregateDataset(const std::vector<zkdata::DataTriangleConstSmPtr>& vecTriangles,
                                                     const std::vector<double>& vecWeights, bool bIncremental,
                                                     int nTriangleType, int nReserved) override;
    // --- DataObjectProt (the group's own)
    //! The group itself; null only when the fault plan says so.
    zkdata::DataStoreProt* GetStore() override;
    // --- DataStoreProt
    //! Drops the unnamed members, marks the group saved and tells the observer.
    //! False for a group in no manager, or when the observer refuses.
    bool SaveChanges(int nReserved1, int nReserved2) override;

    // --- inspection
    //! The id the manager gave; 0 while the group is in no manager.
    unsigned GetID() const { return m_nID; }
    std::wstring GetName() const override { return ModelObject::GetName(); }
    zkfoundation::DimensionSetSmPtr GetDimensions() const { return m_pDims; }
    int GetCurrencyID() const { return m_nCurrencyID; }
    //! Named members only, in the order they joined.
    std::vector<zkdata::DataTriangleSmPtr> Triangles() const;
    std::vector<zkdata::PremiumsObjectSmPtr> PremiumsList() const;
    std::vector<zkdata::ExposureObjectSmPtr> Exposures() const;
    std::vector<zkdata::ModellingSetSmPtr> ModellingSets() const;
    //! The named members as Triangles(), PremiumsList(), Exposures() and
    //! ModellingSets() list them, kind after kind, without handles or copies.
    //! \warning the visitor must not change the group.
    void VisitNamed(GroupVisitor& visitor) const;
    //! Number of members of every kind that joined and have no name yet.
    std::size_t UnnamedCount() const;
    //! True when SaveChanges succeeded (or the group was restored) and nothing changed since.
    bool IsSaved() const { return m_bSaved; }
    Manager* GetManager() const { return m_pManager; }

private:
    friend class ModelObject;
    friend class Manager;
    struct Members;

    bool canAdopt(const ModelObject& member) const;
    bool AdoptMember(ModelObject& member);
    void DropMember(ModelObject& member);
    bool RenameMember(ModelObject& member, const std::wstring& strName);

    std::unique_ptr<Members> m_pMembers;
    zkfoundation::DimensionSetSmPtr m_pDims;
    int m_nCurrencyID;
    unsigned m_nID = 0;
    unsigned m_nNextMember = 1;
    bool m_bSaved = false;
    Manager* m_pManager = nullptr;
};

//! The manager of one document: groups by name and id, triangle types, the
//! variables of each group, the variable nodes, the document's state and source.
//!
//! Call log: every ZkTriangleGroupMgrProt operation appends one text in call order:
//! "NotifyChange(8)", "GetDocumentState()", "SetDocumentSource(<text>)",
//! "IsTGExcluded(<id>)", "GetTriangleGroup(<name>)", "AddTriangleGroup(<name>)"
//! ("AddTriangleGroup()" for a null group), "IsCountTriangleType(<id>)",
//! "GetTriangleTypeID(<name>)", "CreateCustomTriangleType(<name>)",
//! "AddVarNode(<name>)", "DeleteVarNode(<index>)", "SetBatchUpdate(true|false)",
//! "GetTGVars(<id>)", "SetTGVars(<id>)", "GetTGByVar(<name>[,<name>...])",
//! "FindVarNode(<name>)". Texts are UTF-8; <id> is the group id.
//!
//! Beside the data model it offers the importer the settings of an import
//! (zkdata::ImportSettingsProt) and the record of a triangle's filled cells
//! (zkdata::FilledCellsProt, kept by the triangle), neither of them logged.
class ZK_HOST_API Manager final : public zkdata::ZkTriangleGroupMgrProt,
                                  public zkdata::ImportSettingsProt,
                                  public zkdata::FilledCellsProt {
public:
    Manager();
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // --- ZkTriangleGroupMgrProt
    bool NotifyChange(int nWhat) override;
    int GetDocumentState() const override;
    bool SetDocumentSource(const std::wstring& strSource) override;
    bool IsTGExcluded(const zkfoundation::TrGrMemberID& id) const override;
    //! Exact name; null when absent.
    zkdata::ZkTriangleGroupSmPtr GetTriangleGroup(const std::wstring& strName) override;
    //! Takes a stand-in group that is in no manager and whose name no group has;
    //! gives it the next id. False otherwise.
    bool AddTriangleGroup(zkdata::ZkTriangleGroupSmPtr pGroup) override;
    //! True for a custom type made with the amount flag false.
    bool IsCountTriangleType(int nType) const override;
    //! Exact name; -1 when absent.
    int GetTriangleTypeID(const wchar_t* szName) const override;
    //! -1 for a null or empty name or a name some type has.
    int CreateCustomTriangleType(const wchar_t* szName, bool bAmountType, int nReserved) override;
    //! Adds a node unless one of that name (without regard to case) exists; true either way.
    bool AddVarNode(const zkfoundation::TGVariable& var) override;
    //! False for an index out of range.
    bool DeleteVarNode(int nIndex) override;
    bool SetBatchUpdate(bool bOn) override;
    //! False for an id of no group; a group without variables gives an empty list.
    bool GetTGVars(const zkfoundation::TrGrMemberID& id, std::vector<zkfoundation::TGVariable>& vecVars) const override;
    //! False for an id of no group or when the observer refuses.
    bool SetTGVars(const zkfoundation::TrGrMemberID& id, const std::vector<zkfoundation::TGVariable>& vecVars,
                   int nReserved1, int nReserved2) override;
    //! Replaces \p vecIDs by the ids (group id, 0), in id order, of every group that
    //! carries every listed variable (name without regard to case, value list equal).
    bool GetTGByVar(const std::vector<zkfoundation::TGVariable>& vecVars,
                    std::vector<zkfoundation::TrGrMemberID>& vecIDs) const override;
    //! Name without regard to case; -1 when absent.
    int FindVarNode(const std::wstring& strName) const override;

    // --- ImportSettingsProt
    int GetStatementYear() const override { return m_nStatementYear; }
    //! The statement year the next imports take; 0 (the default): the file names' year.
    void SetStatementYear(int nYear) { m_nStatementYear = nYear; }

    // --- FilledCellsProt
    //! The record of a stand-in triangle (SetFilled); another triangle is passed over.
    void SetFilledCells(zkdata::DataTriangleProt& triangle, const std::vector<unsigned char>& vecFilled) override;

    // --- inspection
    //! Every group added or restored, in id order.
    std::vector<GroupSmPtr> Groups() const;
    //! Null when no group has the id.
    GroupSmPtr FindGroup(unsigned nID) const;
    //! The stored variables of group \p nID (empty when none or no such group).
    std::vector<zkfoundation::TGVariable> Variables(unsigned nID) const;
    const std::vector<std::string>& CallLog() const { return m_vecCallLog; }
    void ClearCallLog() { m_vecCallLog.clear(); }
    //! Default on. Off, nothing is logged (a full import makes millions of calls).
    void SetCallLogEnabled(bool bOn) { m_bCallLog = bOn; }
    const std::vector<zkfoundation::TGVariable>& VarNodes() const { return m_vecVarNodes; }
    //! Every type, built-in and custom, in id order.
    std::vector<TriangleTypeInfo> TriangleTypes() const;
    //! Empty for an unknown id.
    std::wstring TriangleTypeName(int nType) const;
    //! 0 (default): not kept in a file; 1: kept in a file.
    void SetDocumentState(int nState) { m_nDocumentState = nState; }
    const std::wstring& DocumentSource() const { return m_strDocumentSource; }
    bool InBatchUpdate() const { return m_bBatchUpdate; }
    void SetExcluded(unsigned nID, bool bExcluded);
    //! Not owned; null for none.
    void SetObserver(DocumentObserver* pObserver) { m_pObserver = pObserver; }
    DocumentObserver* GetObserver() const { return m_pObserver; }

    // --- loading a document (no observer, no fault plan, no call log)
    //! Adds or replaces the type of that id; later custom ids continue above it.
    void RestoreTriangleType(const TriangleTypeInfo& type);
    //! Takes \p pGroup under \p nID (not 0) as a saved group; later ids continue above
    //! the largest. False when the group is null or in a manager, or the id or name is taken.
    bool RestoreGroup(GroupSmPtr pGroup, unsigned nID);
    //! False for an id of no group.
    bool RestoreVariables(unsigned nID, const std::vector<zkfoundation::TGVariable>& vecVars);
    void RestoreVarNodes(const std::vector<zkfoundation::TGVariable>& vecNodes);
    void RestoreDocumentSource(const std::wstring& strSource) { m_strDocumentSource = strSource; }

private:
    friend class Group;
    friend class ModelObject;
    struct Tables;

    void log(const std::string& strText) const;
    bool renameGroup(Group& group, const std::wstring& strName);
    bool takeGroup(const GroupSmPtr& pGroup, unsigned nID);
    void reindexVarNodes();

    std::unique_ptr<Tables> m_pTables;
    std::vector<zkfoundation::TGVariable> m_vecVarNodes;
    mutable std::vector<std::string> m_vecCallLog;
    std::wstring m_strDocumentSource;
    DocumentObserver* m_pObserver = nullptr;
    unsigned m_nNextGroupID = 1;
    int m_nNextCustomType = 100;
    int m_nDocumentState = 0;
    int m_nStatementYear = 0;
    bool m_bBatchUpdate = false;
    bool m_bCallLog = true;
};

} // namespace standin
