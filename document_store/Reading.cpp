// Reading a document.
#include "document_store/Reading.h"

#include "document_store/CellCodec.h"
#include "document_store/DocumentStore.h"
#include "document_store/GroupView.h"
#include "document_store/ListCodec.h"
#include "document_store/Schema.h"
#include "host/ZkStringUtil.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>

namespace docstore {

namespace {

// Texts pass through Statement and ListValue as std::string, while the host's objects take
// std::wstring, so these two helpers stand at each crossing. A name that is only compared or put
// into a message can stay unconverted.
std::string utf8(const std::wstring& str) { return zksysbase::ZkStringUtil::ConvertWStringToString(str); }
std::wstring wide(const std::string& str) { return zksysbase::ZkStringUtil::ConvertStringToWString(str); }

// The value is expected in the column right after the name, so a query must select the two side by
// side. A NULL value gives a variable with an empty list of values, which is not the same as a
// variable with an empty text.
zkfoundation::TGVariable readVariable(const Statement& stmt, int nNameColumn) {
    const std::wstring strName = wide(stmt.getText(nNameColumn));
    if (stmt.isNull(nNameColumn + 1))
        return zkfoundation::TGVariable(strName, std::vector<std::wstring>());
    return zkfoundation::TGVariable(strName, wide(stmt.getText(nNameColumn + 1)));
}

//! The row a checked value comes from, for the message of a damaged document.
struct Row {
    // Only the pointer is kept, so the name has to outlive the Row. The callers here pass string
    // literals.
    const char* szTable;
    std::int64_t nID; //!< the row's id (for `variables`, its group's)
};

// Builds messages such as "triangles row 7, field filled: 1 bytes where 10 cells take 2". It
// always throws, so the code after a call may rely on the condition that was tested.
[[noreturn]] void damagedField(const Row& row, const char* szField, const std::string& strWhat) {
    throw Damage(std::string(row.szTable) + " row " + std::to_string(row.nID) + ", field " + szField + ": " + strWhat);
}

//! \p entry of the modelling sets of the group of \p row as the layout has
//! it: six values, the member null or an id, the name null or a text.
//! \warning throws Damage otherwise.
void checkModellingSet(const Row& row, const std::vector<ListValue>& entry) {
    // The size is tested first because the other tests index into the entry. The four references
    // in entries 2 to 5 are not looked at here. They are checked when reference() resolves them,
    // which needs the rows of the group.
    if (entry.size() != 6 || entry[0].kind == ListValue::Text || entry[1].kind == ListValue::Int)
        damagedField(row, "modelling_sets", "not a list of modelling sets");
    // The range matters because the number is later cast to unsigned: 4294967297 would turn into 1
    // and take another member's place. A stored 0 is refused as well, since 0 stands for "no
    // member" in memory.
    const ListValue& member = entry[0];
    if (member.kind == ListValue::Int && (member.n < 1 || member.n > kMaxID))
        damagedField(row, "modelling_sets",
                     "member " + std::to_string(member.n) + " is outside 1 to " + std::to_string(kMaxID));
}

//! The list of column \p nColumn (NULL: no entry). \warning throws Damage.
std::vector<std::vector<ListValue>> checkedList(const Statement& stmt, int nColumn, const char* szField,
                                                const Row& row, const char* szOfWhat) {
    // A NULL column skips both checks and leaves the list empty. A value that is not text is
    // refused before it reaches parseList, so a number or a blob in this column counts as damage.
    std::vector<std::vector<ListValue>> vecEntries;
    if (!stmt.isNull(nColumn) && (!stmt.isText(nColumn) || !parseList(stmt.getText(nColumn), vecEntries)))
        damagedField(row, szField, std::string("not a list of ") + szOfWhat);
    return vecEntries;
}

//! The entries of the list in column \p nColumn of a `variables` row (NULL:
//! none), each checked to be a variable: [name, text] or [name, null] (no values).
std::vector<std::vector<ListValue>> checkedVariableEntries(const Statement& stmt, int nColumn, const Row& row) {
    // An entry must have exactly two values. Later code reads entry[0].str and entry[1] without
    // testing again, so a list that goes to variableOf has to come through here.
    std::vector<std::vector<ListValue>> vecEntries = checkedList(stmt, nColumn, "list", row, "variables");
    for (const std::vector<ListValue>& entry : vecEntries)
        if (entry.size() != 2 || entry[0].kind != ListValue::Text || entry[1].kind == ListValue::Int)
            damagedField(row, "list", "not a list of variables");
    return vecEntries;
}

//! The variable of a checked entry of a variable list.
zkfoundation::TGVariable variableOf(const std::vector<ListValue>& entry) {
    // Expects an entry that checkedVariableEntries has passed. It makes the same distinction as
    // readVariable: null means no values, while a text, even an empty one, is handed on as the
    // value.
    const std::wstring strName = wide(entry[0].str);
    return entry[1].kind == ListValue::Null ? zkfoundation::TGVariable(strName, std::vector<std::wstring>())
                                            : zkfoundation::TGVariable(strName, wide(entry[1].str));
}

//! The variables of the list in column \p nColumn of a `variables` row (NULL: none).
std::vector<zkfoundation::TGVariable> checkedVariables(const Statement& stmt, int nColumn, const Row& row) {
    // The variables keep the order of the stored list, and entries with the same name are kept
    // side by side.
    std::vector<zkfoundation::TGVariable> vec;
    for (const std::vector<ListValue>& entry : checkedVariableEntries(stmt, nColumn, row))
        vec.push_back(variableOf(entry));
    return vec;
}

//! Column \p nColumn, an integer from \p nMin to \p nMax. \warning throws Damage.
std::int64_t checkedInt(const Statement& stmt, int nColumn, const char* szField, const Row& row, std::int64_t nMin,
                        std::int64_t nMax) {
    // The prefix is built before the checks because both messages need it, for example "triangles
    // row 7, field cell_count: ".
    const std::string strWhere =
        std::string(row.szTable) + " row " + std::to_string(row.nID) + ", field " + szField + ": ";
    // The type is tested before the value is fetched, so a text or a NULL is reported as such and
    // does not pass as a converted number.
    if (!stmt.isInteger(nColumn))
        throw Damage(strWhere + (stmt.isNull(nColumn) ? "empty" : "not an integer"));
    // Both bounds are included. Equal bounds ask for one exact value, as the cell count does: with
    // 10 expected and 9 stored the message ends in "9 is not 10". The value is compared in 64
    // bits, so callers can narrow the result to the range they asked for.
    const std::int64_t n = stmt.getInt64(nColumn);
    if (n < nMin || n > nMax)
        throw Damage(strWhere + std::to_string(n) +
                     (nMin == nMax ? " is not " + std::to_string(nMin)
                                   : " is outside " + std::to_string(nMin) + " to " + std::to_string(nMax)));
    return n;
}

//! The id of a row (column 0 unless said), from 1 to 2^32 - 1 (the ids of the data model).
unsigned checkedID(const Statement& stmt, const char* szTable, int nColumn = 0) {
    // The id is fetched once unchecked, only to name the row in a message, and then checked. The
    // upper bound makes the cast to unsigned lossless.
    return static_cast<unsigned>(
        checkedInt(stmt, nColumn, "id", Row{szTable, stmt.getInt64(nColumn)}, 1, kMaxID));
}

//! The dimension set of columns \p nFirst .. \p nFirst + 4 (first year, sampling
//! period, last origin, last development, last calendar) as the format allows
//! them (see kMaxLastIndex); null when they are NULL.
zkfoundation::DimensionSetSmPtr readDimensions(const Statement& stmt, int nFirst, const Row& row) {
    // Only the first of the five columns decides whether there is a shape. When first_year is set
    // and one of the other four is NULL, checkedInt reports that column as empty.
    if (stmt.isNull(nFirst))
        return zkfoundation::DimensionSetSmPtr();
    // The years and indexes are checked before the host builds the set from them.
    // GroupViewReader::checkedShape repeats these limits, so a change here has to be made there
    // too, or the two readers will accept different documents.
    const int nFirstYear = static_cast<int>(checkedInt(stmt, nFirst, "first_year", row, kMinYear, kMaxYear));
    const int nSampling =
        static_cast<int>(checkedInt(stmt, nFirst + 1, "sampling_period", row, 1, std::numeric_limits<int>::max()));
    const int nLastOrigin = static_cast<int>(checkedInt(stmt, nFirst + 2, "last_origin", row, 0, kMaxLastIndex));
    const int nLastDevelopment =
        static_cast<int>(checkedInt(stmt, nFirst + 3, "last_development", row, 0, kMaxLastIndex));
    // The lower bound depends on the row: with a last_origin of 9, a last_calendar of 8 is refused
    // and 9 is accepted. This is why last_origin must be read first.
    const int nLastCalendar =
        static_cast<int>(checkedInt(stmt, nFirst + 4, "last_calendar", row, nLastOrigin, 2 * kMaxLastIndex));
    return zkfoundation::DimensionFactory::CreateDimensionSet(0, nLastOrigin, nLastDevelopment, nLastCalendar,
                                                              nSampling, nFirstYear, 0);
}

//! A member's number: NULL (0) or from 1 to 2^32 - 1.
unsigned checkedMember(const Statement& stmt, int nColumn, const Row& row) {
    // A stored 0 is refused, so a result of 0 means that the column is NULL and the row is not a
    // member.
    return stmt.isNull(nColumn) ? 0u : static_cast<unsigned>(checkedInt(stmt, nColumn, "member", row, 1, kMaxID));
}

//! A `vals` blob of one value per accident year of \p dims. \warning throws Damage.
std::vector<double> checkedValues(const Statement& stmt, int nColumn, const zkfoundation::DimensionSetProt& dims,
                                  const Row& row) {
    // The blob carries no count of its own, so its length is checked against the dimensions before
    // it is unpacked.
    const std::vector<unsigned char> vecBlob = stmt.getBlob(nColumn);
    // The last origin is an index from 0, so one is added to get the number of years. A last
    // origin of 9 means 10 years of 8 bytes each, or 80 bytes.
    const std::size_t nExpected = 8 * static_cast<std::size_t>(dims.GetLastOrigin() + 1);
    if (vecBlob.size() != nExpected)
        throw Damage(std::string(row.szTable) + " row " + std::to_string(row.nID) + ", field vals: " +
                     std::to_string(vecBlob.size()) + " bytes where " + std::to_string(dims.GetLastOrigin() + 1) +
                     " accident years take " + std::to_string(nExpected));
    return unpackValues(vecBlob);
}

//! Reads one group and its members: the rows of the four member tables,
//! checked, then the members joined in the order they once joined.
class GroupReader {
public:
    // A reader serves one group and one call of read(), because the maps and lists it fills are
    // not cleared between calls.
    GroupReader(Database& db, unsigned nID) : m_db(db), m_nID(nID) {}

    //! The group; null when there is none. \warning throws Damage and SqliteError.
    standin::GroupSmPtr read() {
        // The order of the steps matters. The group's row gives the dimensions and the name that
        // the later steps use, the modelling sets look up rows in the maps that the three reads
        // before them fill, and joining comes last because it needs the complete list of members.
        if (!readGroupRow())
            return standin::GroupSmPtr();
        readTriangles();
        readValueRows(true);
        readValueRows(false);
        readModellingSets();
        joinMembers();
        return m_pGroup;
    }

private:
    //! A member waiting to join, with its member number.
    struct Joining {
        // Above 0, because noteMember leaves out the rows without a number.
        unsigned nMember;
        // Not owned. The maps of rows and m_vecSets keep the object alive until joinMembers has
        // run.
        zkdata::DataObjectProt* pObject;
    };

    // Names the group from m_strName, so it is of use only once readGroupRow has set the name.
    [[noreturn]] void damage(const std::string& strWhat) const {
        throw Damage(strWhat + " of the group " + utf8(m_strName));
    }

    // Returns false only when the id has no row. A row that is there but damaged throws, so a
    // caller can tell a missing group from a broken one.
    bool readGroupRow() {
        Statement& stmt = m_db.cached("SELECT name, currency_id, first_year, sampling_period, last_origin, "
                                      "last_development, last_calendar, modelling_sets FROM groups WHERE id = ?");
        stmt.bind(1, m_nID);
        if (!stmt.step())
            return false;
        const Row row{"groups", m_nID};
        m_strName = wide(stmt.getText(0));
        // A triangle may lack a shape of its own, but a group may not: its dimensions are handed
        // to the objects created for its rows and set the length of the premiums and exposures. A
        // null result is therefore damage here.
        m_pDims = readDimensions(stmt, 2, row);
        if (!m_pDims)
            throw Damage("groups row " + std::to_string(m_nID) + ", field first_year: empty");
        // The bounds are those of int itself, so this refuses only empty values, other types and
        // numbers that the cast would cut off.
        const int nCurrency = static_cast<int>(checkedInt(stmt, 1, "currency_id", row,
                                                          std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
        // The entries are only parsed at this point. They refer to triangles, exposures and
        // premiums by row id, and those rows have not been read yet.
        m_vecSetEntries = checkedList(stmt, 7, "modelling_sets", row, "modelling sets");
        stmt.reset();
        // The group is created empty, from its dimensions and currency. Its members are added in
        // joinMembers.
        m_pGroup = standin::NewGroup(m_pDims, nCurrency);
        m_pGroup->SetName(m_strName);
        return true;
    }

    //! Notes the member number (0: none) and the name of a member.
    void noteMember(unsigned nMember, const std::string* pName, zkdata::DataObjectProt* pObject) {
        // An object without a number is not queued for joining, but a modelling set may still
        // refer to it through the maps.
        if (nMember)
            m_vecJoining.push_back({nMember, pObject});
        // A null pointer leaves the object's name as it was created, whereas an empty text is set
        // as a name.
        if (pName)
            pObject->SetName(wide(*pName));
    }

    //! noteMember with the member number (column 1) and the name (column 2) of a member row.
    void noteMember(const Statement& stmt, const Row& row, zkdata::DataObjectProt* pObject) {
        // The fixed columns 1 and 2 work because the queries for triangles, premiums and exposures
        // each begin with id, member, name. A change to the start of one of them has to keep that
        // order.
        const unsigned nMember = checkedMember(stmt, 1, row);
        if (stmt.isNull(2)) {
            noteMember(nMember, nullptr, pObject);
        } else {
            // The copy keeps the text alive while its address is passed on.
            const std::string strName = stmt.getText(2);
            noteMember(nMember, &strName, pObject);
        }
    }

    // Each row is checked for shape, then cell count, then cells, so that nothing is unpacked into
    // a triangle of the wrong size.
    void readTriangles() {
        Statement& stmt = m_db.cached(
            "SELECT id, member, name, type_id, incremental, multiplier, option_flag, first_year, sampling_period, "
            "last_origin, last_development, last_calendar, cell_count, cells, filled FROM triangles WHERE group_id = ?");
        stmt.bind(1, m_nID);
        while (stmt.step()) {
            const Row row{"triangles", stmt.getInt64(0)};
            // The data takes the triangle's own shape if the row has one and is
            // default-constructed otherwise. The triangle object around it is created with the
            // group's dimensions in either case.
            const zkfoundation::DimensionSetSmPtr pOwn = readDimensions(stmt, 7, row);
            zkdata::DoubleTriangle data = !!pOwn ? zkdata::DoubleTriangle(*pOwn) : zkdata::DoubleTriangle();
            // The number of cells follows from the shape. Passing it as both bounds makes
            // checkedInt demand that the stored cell_count is equal to it.
            const std::int64_t nCells = static_cast<std::int64_t>(cellCount(data));
            checkedInt(stmt, 12, "cell_count", row, nCells, nCells);
            if (!unpackCells(stmt.getBlob(13), data))
                damage("cells that do not fit the shape of the triangle " + stmt.getText(2));
            data.SetIncremental(stmt.getInt(4) != 0);
            const standin::DataTriangleSmPtr pTriangle = standin::NewTriangle(m_pDims);
            pTriangle->SetData(data);
            pTriangle->SetTriangleType(static_cast<int>(checkedInt(
                stmt, 3, "type_id", row, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
            pTriangle->SetMultiplier(stmt.getDouble(5));
            pTriangle->SetOption(stmt.getInt(6) != 0);
            // NULL means that there is no record of filled cells, and SetFilled is then not
            // called. That differs from a record whose bits are all 0.
            if (!stmt.isNull(14)) {
                std::vector<unsigned char> vecBits = stmt.getBlob(14);
                // One bit per cell, rounded up to whole bytes: 10 cells give (10 + 7) / 8 = 2
                // bytes, 16 cells give 2 and 17 give 3.
                const std::size_t nBytes = (static_cast<std::size_t>(nCells) + 7) / 8;
                if (vecBits.size() != nBytes)
                    damagedField(row, "filled", std::to_string(vecBits.size()) + " bytes where " +
                                                    std::to_string(nCells) + " cells take " + std::to_string(nBytes));
                pTriangle->SetFilled(standin::FilledCells::FromBits(std::move(vecBits)));
            }
            noteMember(stmt, row, pTriangle.get());
            // Stored under the row id, which is what a modelling set refers to, and not under the
            // member number. The map also keeps the object alive for the raw pointer that
            // noteMember has just taken.
            m_mapTriangles[row.nID] = pTriangle;
        }
    }

    //! The premiums (with a multiplier) or the exposures.
    void readValueRows(bool bPremiums) {
        // The two queries agree in their first four columns, so one loop serves both. Column 4,
        // the multiplier, exists only in the query for premiums and must not be read for
        // exposures.
        Statement& stmt =
            bPremiums ? m_db.cached("SELECT id, member, name, vals, multiplier FROM premiums WHERE group_id = ?")
                      : m_db.cached("SELECT id, member, name, vals FROM exposures WHERE group_id = ?");
        stmt.bind(1, m_nID);
        while (stmt.step()) {
            const Row row{bPremiums ? "premiums" : "exposures", stmt.getInt64(0)};
            // Unlike triangles, these rows have no shape of their own, so their length is checked
            // against the group's dimensions.
            const std::vector<double> vecValues = checkedValues(stmt, 3, *m_pDims, row);
            if (bPremiums) {
                const standin::PremiumsObjectSmPtr pPremiums = standin::NewPremiums(m_pDims);
                pPremiums->SetMultiplier(stmt.getDouble(4));
                pPremiums->SetValues(vecValues, 0);
                noteMember(stmt, row, pPremiums.get());
                m_mapPremiums[row.nID] = pPremiums;
            } else {
                const standin::ExposureObjectSmPtr pExposure = standin::NewExposure(m_pDims);
                pExposure->SetValues(vecValues, 0);
                noteMember(stmt, row, pExposure.get());
                m_mapExposures[row.nID] = pExposure;
            }
        }
    }

    //! The row of \p map that \p value refers to; null for null.
    template <class Map>
    typename Map::mapped_type reference(const ListValue& value, const Map& map, const std::string& strSet) const {
        // Null is a valid answer, "refers to nothing", and gives an empty pointer.
        if (value.kind == ListValue::Null)
            return typename Map::mapped_type();
        // A text takes the same way as an unknown id and ends in damage. The maps hold only rows
        // of this group, so the id of another group's row is a broken reference too.
        const auto it = value.kind == ListValue::Int ? map.find(value.n) : map.end();
        if (it == map.end())
            damage("a broken reference in the modelling set " + strSet);
        return it->second;
    }

    //! The modelling sets of the group's row: (member, name, triangle, linked
    //! triangle, exposure, premiums), each null or as the layout says.
    void readModellingSets() {
        // The sets are a list within the group's row and have no rows of their own, so messages
        // about them name the groups table and the group's id.
        const Row row{"groups", m_nID};
        for (const std::vector<ListValue>& entry : m_vecSetEntries) {
            checkModellingSet(row, entry);
            const ListValue& member = entry[0];
            const std::string* pName = entry[1].kind == ListValue::Text ? &entry[1].str : nullptr;
            // Used only for messages. A set without a name appears in them with an empty one.
            const std::string strSet = pName ? *pName : std::string();
            const standin::ModellingSetSmPtr pSet = standin::NewModellingSet();
            // Both triangles are looked up in the same map, so a set may link to the triangle that
            // it also uses as its own.
            const standin::DataTriangleSmPtr pTriangle = reference(entry[2], m_mapTriangles, strSet);
            const standin::DataTriangleSmPtr pLinked = reference(entry[3], m_mapTriangles, strSet);
            const standin::ExposureObjectSmPtr pExposure = reference(entry[4], m_mapExposures, strSet);
            const standin::PremiumsObjectSmPtr pPremiums = reference(entry[5], m_mapPremiums, strSet);
            if (!!pTriangle)
                pSet->SetTriangle(pTriangle);
            if (!!pExposure)
                pSet->SetExposure(pExposure);
            if (!!pPremiums)
                pSet->SetPremiums(pPremiums);
            // Called for a null link as well, unlike the three setters above, which run only when
            // there is something to set.
            pSet->RestoreLinkedTriangle(pLinked);
            // A null member is cast as well, so this relies on a null ListValue having 0 in n, the
            // number that noteMember takes as "no member".
            noteMember(static_cast<unsigned>(member.n), pName, pSet.get());
            // Without this the set could be destroyed at the end of the loop pass while
            // m_vecJoining still holds its raw pointer.
            m_vecSets.push_back(pSet);
        }
    }

    void joinMembers() {
        // Members were noted table by table, and their numbers restore the order across the
        // tables: a triangle numbered 3, premiums numbered 1 and an exposure numbered 2 join as
        // premiums, exposure, triangle. The stable sort keeps equal numbers in the order they were
        // noted.
        std::stable_sort(m_vecJoining.begin(), m_vecJoining.end(),
                         [](const Joining& a, const Joining& b) { return a.nMember < b.nMember; });
        for (const Joining& joining : m_vecJoining) {
            // When the host refuses a member, the whole group fails to load; no group with part of
            // its members is returned.
            if (!joining.pObject->AttachToGroup(m_pGroup))
                damage("the member " + utf8(joining.pObject->GetName()) + " cannot join");
        }
    }

    // Has to outlive the reader, which runs its queries through it.
    Database& m_db;
    const unsigned m_nID;
    std::wstring m_strName;
    // Set by readGroupRow and then shared by the group, the triangles, the premiums and the
    // exposures.
    zkfoundation::DimensionSetSmPtr m_pDims;
    standin::GroupSmPtr m_pGroup;
    // Holds raw pointers into the objects owned by the three maps and m_vecSets below.
    std::vector<Joining> m_vecJoining;
    std::map<std::int64_t, standin::DataTriangleSmPtr> m_mapTriangles;
    std::map<std::int64_t, standin::PremiumsObjectSmPtr> m_mapPremiums;
    std::map<std::int64_t, standin::ExposureObjectSmPtr> m_mapExposures;
    std::vector<std::vector<ListValue>> m_vecSetEntries; //!< the modelling sets of the group's row
    std::vector<standin::ModellingSetSmPtr> m_vecSets;   //!< held until the group holds them
};

} // namespace

namespace {

//! Reads one group into a GroupView: the same rows and checks as GroupReader,
//! without the host's objects.
class GroupViewReader {
public:
    // The view belongs to the caller and is filled in place. When Damage is thrown on the way, it
    // holds whatever had been read by then and should not be used.
    GroupViewReader(Database& db, unsigned nID, GroupView& view) : m_db(db), m_nID(nID), m_view(view) {}

    // The view is cleared first, so nothing of an earlier group remains, even when this id has no
    // row. The steps follow the order of GroupReader::read, with checkNames in place of the
    // joining. The variables are added at the end, which GroupReader leaves to readVariables.
    bool read() {
        m_view.clear();
        if (!readGroupRow())
            return false;
        readTriangles();
        readValueRows(true);
        readValueRows(false);
        readModellingSets();
        // Needs the four lists in their final state, since it takes pointers to the names inside
        // them.
        checkNames();
        Statement& stmt = m_db.cached("SELECT list FROM variables WHERE group_id = ?");
        stmt.bind(1, m_nID);
        if (stmt.step()) {
            for (const zkfoundation::TGVariable& var : checkedVariables(stmt, 0, Row{"variables", m_nID})) {
                VariableView variable;
                variable.strName = utf8(var.GetName());
                // Keeps an entry without values apart from one that has a text, a difference that
                // strText alone would not show if both came out empty.
                variable.bHasValues = !var.GetValues().empty();
                variable.strText = utf8(var.GetText());
                m_view.vecVariables.push_back(std::move(variable));
            }
        }
        // The statement was stepped once and may still stand on its row. SQLite keeps such a
        // statement active, and its read open, until it is reset.
        stmt.reset();
        return true;
    }

private:
    // The name is already in the form the message needs, so there is no conversion. readGroupRow
    // must have set it before.
    [[noreturn]] void damage(const std::string& strWhat) const {
        throw Damage(strWhat + " of the group " + m_view.strName);
    }

    //! The shape of columns \p nFirst .. \p nFirst + 4, checked as readDimensions checks it.
    struct Shape {
        int nFirstYear, nSampling, nLastOrigin, nLastDevelopment, nLastCalendar;
    };
    // Has no case for NULL: the callers test the first column themselves, because an absent shape
    // is damage for a group but allowed for a triangle. The limits have to stay the same as those
    // in readDimensions.
    static Shape checkedShape(const Statement& stmt, int nFirst, const Row& row) {
        Shape shape;
        shape.nFirstYear = static_cast<int>(checkedInt(stmt, nFirst, "first_year", row, kMinYear, kMaxYear));
        shape.nSampling =
            static_cast<int>(checkedInt(stmt, nFirst + 1, "sampling_period", row, 1, std::numeric_limits<int>::max()));
        shape.nLastOrigin = static_cast<int>(checkedInt(stmt, nFirst + 2, "last_origin", row, 0, kMaxLastIndex));
        shape.nLastDevelopment =
            static_cast<int>(checkedInt(stmt, nFirst + 3, "last_development", row, 0, kMaxLastIndex));
        shape.nLastCalendar = static_cast<int>(
            checkedInt(stmt, nFirst + 4, "last_calendar", row, shape.nLastOrigin, 2 * kMaxLastIndex));
        return shape;
    }

    bool readGroupRow() {
        Statement& stmt = m_db.cached("SELECT name, currency_id, first_year, sampling_period, last_origin, "
                                      "last_development, last_calendar, modelling_sets FROM groups WHERE id = ?");
        stmt.bind(1, m_nID);
        if (!stmt.step()) {
            stmt.reset();
            return false;
        }
        const Row row{"groups", m_nID};
        m_view.nID = m_nID;
        // Set before the checks that follow, so that later calls of damage() can name the group.
        m_view.strName = stmt.getText(0);
        if (stmt.isNull(2))
            throw Damage("groups row " + std::to_string(m_nID) + ", field first_year: empty");
        const Shape shape = checkedShape(stmt, 2, row);
        m_view.nFirstYear = shape.nFirstYear;
        m_view.nSamplingPeriod = shape.nSampling;
        m_view.nLastOrigin = shape.nLastOrigin;
        m_view.nLastDevelopment = shape.nLastDevelopment;
        m_view.nLastCalendar = shape.nLastCalendar;
        m_view.nCurrencyID = static_cast<int>(checkedInt(stmt, 1, "currency_id", row, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
        // Parsed now and resolved in readModellingSets, once the lists that the entries refer to
        // are read and in their final order.
        m_vecSetEntries = checkedList(stmt, 7, "modelling_sets", row, "modelling sets");
        stmt.reset();
        return true;
    }

    void readTriangles() {
        Statement& stmt = m_db.cached(
            "SELECT id, member, name, type_id, incremental, multiplier, option_flag, first_year, sampling_period, "
            "last_origin, last_development, last_calendar, cell_count, cells, filled FROM triangles WHERE group_id = ?");
        stmt.bind(1, m_nID);
        while (stmt.step()) {
            const Row row{"triangles", stmt.getInt64(0)};
            // The row is built in place at the end of the list. The reference stays valid only
            // until the next emplace_back, so it must not be kept beyond this pass.
            m_view.vecTriangles.emplace_back();
            TriangleView& triangle = m_view.vecTriangles.back();
            if (stmt.isNull(7)) {
                // (A triangle without a shape of its own has no cells.)
                triangle.nFirstYear = m_view.nFirstYear;
                // With a last origin of -1 the loop that counts cells does not run. The count is
                // then 0, and the stored cell_count must be 0 as well.
                triangle.nLastOrigin = -1;
                triangle.nLastDevelopment = m_view.nLastDevelopment;
                triangle.nLastCalendar = -1;
            } else {
                // The sampling period is checked here along with the rest but is not copied into
                // the triangle's view.
                const Shape shape = checkedShape(stmt, 7, row);
                triangle.nFirstYear = shape.nFirstYear;
                triangle.nLastOrigin = shape.nLastOrigin;
                triangle.nLastDevelopment = shape.nLastDevelopment;
                triangle.nLastCalendar = shape.nLastCalendar;
            }
            // Here the count comes from the view's own row lengths: rows of 3, 2 and 1 cells make
            // 6, and cell_count must then say 6.
            std::int64_t nCells = 0;
            for (int i = 0; i <= triangle.nLastOrigin; ++i)
                nCells += triangle.rowLength(i);
            checkedInt(stmt, 12, "cell_count", row, nCells, nCells);
            // Both arrays must have their full size before unpackCellArrays gets their raw
            // pointers, and nCells must be the number they were sized with.
            triangle.vecValues.resize(static_cast<std::size_t>(nCells));
            triangle.vecFlags.resize(static_cast<std::size_t>(nCells));
            std::size_t nBytes = 0;
            // The pointer is used at once and not kept, since memory that SQLite hands out for a
            // column is good only until the statement moves on.
            const unsigned char* pCells = stmt.blobData(13, nBytes);
            if (!unpackCellArrays(pCells, nBytes, static_cast<std::size_t>(nCells), triangle.vecValues.data(),
                                  triangle.vecFlags.data()))
                damage("cells that do not fit the shape of the triangle " + stmt.getText(2));
            if (!stmt.isNull(14)) {
                triangle.vecFilled = stmt.getBlob(14);
                // One bit per cell, rounded up to whole bytes, as in GroupReader::readTriangles.
                const std::size_t nFilledBytes = (static_cast<std::size_t>(nCells) + 7) / 8;
                if (triangle.vecFilled.size() != nFilledBytes)
                    damagedField(row, "filled", std::to_string(triangle.vecFilled.size()) + " bytes where " +
                                                    std::to_string(nCells) + " cells take " + std::to_string(nFilledBytes));
            }
            triangle.bIncremental = stmt.getInt(4) != 0;
            triangle.nType = static_cast<int>(
                checkedInt(stmt, 3, "type_id", row, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            triangle.dMultiplier = stmt.getDouble(5);
            triangle.bOption = stmt.getInt(6) != 0;
            triangle.nMember = checkedMember(stmt, 1, row);
            if (!stmt.isNull(2))
                triangle.strName = stmt.getText(2);
            // Runs parallel to vecTriangles: position k holds the row id of triangle k. It is
            // pushed last, after the checks of the row have passed.
            m_vecTriangleRows.push_back(row.nID);
        }
        stmt.reset();
        // Must happen before readModellingSets, which stores positions in this list. Sorting later
        // would leave those positions pointing at other triangles.
        order(m_view.vecTriangles, m_vecTriangleRows);
    }

    void readValueRows(bool bPremiums) {
        Statement& stmt =
            bPremiums ? m_db.cached("SELECT id, member, name, vals, multiplier FROM premiums WHERE group_id = ?")
                      : m_db.cached("SELECT id, member, name, vals FROM exposures WHERE group_id = ?");
        // The list and its row ids are chosen together, so that the two stay parallel for either
        // kind.
        std::vector<ValuesView>& vecList = bPremiums ? m_view.vecPremiums : m_view.vecExposures;
        std::vector<std::int64_t>& vecRows = bPremiums ? m_vecPremiumRows : m_vecExposureRows;
        stmt.bind(1, m_nID);
        // Taken from the group's shape, so readGroupRow must have run. A last origin of 9 gives 10
        // years.
        const std::size_t nYears = static_cast<std::size_t>(m_view.nLastOrigin + 1);
        while (stmt.step()) {
            const Row row{bPremiums ? "premiums" : "exposures", stmt.getInt64(0)};
            std::size_t nBytes = 0;
            const unsigned char* pValues = stmt.blobData(3, nBytes);
            // Checked before the loop below reads 8 bytes for each year straight from the blob.
            if (nBytes != 8 * nYears)
                damagedField(row, "vals", std::to_string(nBytes) + " bytes where " + std::to_string(nYears) +
                                              " accident years take " + std::to_string(8 * nYears));
            vecList.emplace_back();
            ValuesView& values = vecList.back();
            values.vecValues.resize(nYears);
            // Value k starts at byte 8 * k, so the third year is read from byte 16.
            for (std::size_t k = 0; k < nYears; ++k)
                values.vecValues[k] = readDouble(pValues + 8 * k);
            if (bPremiums)
                values.dMultiplier = stmt.getDouble(4);
            values.nMember = checkedMember(stmt, 1, row);
            if (!stmt.isNull(2))
                values.strName = stmt.getText(2);
            vecRows.push_back(row.nID);
        }
        stmt.reset();
        order(vecList, vecRows);
    }

    //! Members first, in their order, then the other rows; \p vecRows (the
    //! row ids) in the same order.
    template <class View>
    static void order(std::vector<View>& vecList, std::vector<std::int64_t>& vecRows) {
        // Positions are sorted instead of the rows themselves, so that the same order can be
        // applied to both vectors.
        std::vector<std::size_t> vecOrder(vecList.size());
        for (std::size_t k = 0; k < vecOrder.size(); ++k)
            vecOrder[k] = k;
        // Rows without a member number get the largest unsigned value as their key and so go to
        // the end. Member numbers 2, 0, 1 give the order of positions 2, 0, 1: the row numbered 1,
        // the row numbered 2, then the one without a number. The stable sort keeps rows with equal
        // keys as they were read.
        std::stable_sort(vecOrder.begin(), vecOrder.end(), [&](std::size_t a, std::size_t b) {
            const unsigned nA = vecList[a].nMember ? vecList[a].nMember : ~0u;
            const unsigned nB = vecList[b].nMember ? vecList[b].nMember : ~0u;
            return nA < nB;
        });
        std::vector<View> vecSorted;
        std::vector<std::int64_t> vecSortedRows;
        vecSorted.reserve(vecList.size());
        // Each position occurs once in vecOrder, so moving a row out of the old list does not take
        // it twice.
        for (const std::size_t k : vecOrder) {
            vecSorted.push_back(std::move(vecList[k]));
            vecSortedRows.push_back(vecRows[k]);
        }
        vecList.swap(vecSorted);
        vecRows.swap(vecSortedRows);
    }

    //! The index of the row that \p value refers to in \p vecRows; -1 for null.
    int reference(const ListValue& value, const std::vector<std::int64_t>& vecRows, const std::string& strSet) const {
        // The result is a position in the sorted list, not a row id, and -1 is free to mean "none"
        // because positions start at 0.
        if (value.kind == ListValue::Null)
            return -1;
        // A text, or an id that is not among this group's rows, falls through to the damage below.
        // With row ids 12, 5, 9 the value 9 gives 2.
        if (value.kind == ListValue::Int)
            for (std::size_t k = 0; k < vecRows.size(); ++k)
                if (vecRows[k] == value.n)
                    return static_cast<int>(k);
        damage("a broken reference in the modelling set " + strSet);
    }

    void readModellingSets() {
        const Row row{"groups", m_nID};
        // Follows GroupReader::readModellingSets, but stores positions where that one stores
        // pointers.
        for (const std::vector<ListValue>& entry : m_vecSetEntries) {
            checkModellingSet(row, entry);
            const ListValue& member = entry[0];
            SetView set;
            // As in GroupReader, this relies on a null ListValue having 0 in n.
            set.nMember = static_cast<unsigned>(member.n);
            if (entry[1].kind == ListValue::Text)
                set.strName = entry[1].str;
            set.nTriangle = reference(entry[2], m_vecTriangleRows, set.strName);
            set.nLinkedTriangle = reference(entry[3], m_vecTriangleRows, set.strName);
            set.nExposure = reference(entry[4], m_vecExposureRows, set.strName);
            set.nPremiums = reference(entry[5], m_vecPremiumRows, set.strName);
            m_view.vecSets.push_back(std::move(set));
        }
        // The sets can be sorted after their references are resolved, because those point into the
        // other lists and not into this one. Sets without a member number go last.
        std::stable_sort(m_view.vecSets.begin(), m_view.vecSets.end(), [](const SetView& a, const SetView& b) {
            return (a.nMember ? a.nMember : ~0u) < (b.nMember ? b.nMember : ~0u);
        });
    }

    //! Refuses two members of one kind with one name, as the loading of a
    //! group does when the second would join (in the order they joined).
    void checkNames() const {
        // Points at names inside the view, so the lists must not change while checkNames runs.
        struct Joining {
            unsigned nMember;
            int nKind;
            const std::string* pName;
        };
        std::vector<Joining> vecJoining;
        // Takes each list in turn and keeps only the items that count as named members. The kind
        // is a number that has a meaning only within this function.
        auto note = [&](int nKind, const auto& vecList) {
            for (const auto& item : vecList)
                if (item.isNamedMember())
                    vecJoining.push_back({item.nMember, nKind, &item.strName});
        };
        note(0, m_view.vecTriangles);
        note(1, m_view.vecPremiums);
        note(2, m_view.vecExposures);
        note(3, m_view.vecSets);
        // Sorted by member number so that, with several clashes, the one reported is the first
        // that would have come up while joining.
        std::stable_sort(vecJoining.begin(), vecJoining.end(),
                         [](const Joining& a, const Joining& b) { return a.nMember < b.nMember; });
        // The kind is part of the key: a triangle and an exposure may both be called "A", but a
        // second triangle "A" makes emplace fail. The string_views refer to the names in the view
        // and copy nothing.
        std::set<std::pair<int, std::string_view>> setNames;
        for (const Joining& joining : vecJoining)
            if (!setNames.emplace(joining.nKind, *joining.pName).second)
                damage("the member " + *joining.pName + " cannot join");
    }

    Database& m_db;
    const unsigned m_nID;
    GroupView& m_view;
    std::vector<std::vector<ListValue>> m_vecSetEntries;
    std::vector<std::int64_t> m_vecTriangleRows, m_vecPremiumRows, m_vecExposureRows;
};

} // namespace

// Returns false, with the view cleared, when there is no group of this id.
bool readGroupView(Database& db, unsigned nID, GroupView& view) { return GroupViewReader(db, nID, view).read(); }

// In ascending order. An id outside the allowed range throws, so the list is either complete or
// not returned.
std::vector<unsigned> readGroupIDs(Database& db) {
    std::vector<unsigned> vec;
    Statement& stmt = db.cached("SELECT id FROM groups ORDER BY id");
    while (stmt.step())
        vec.push_back(checkedID(stmt, "groups"));
    stmt.reset();
    return vec;
}

// The test for NULL is needed because in SQL a comparison with NULL is not true, and such
// triangles would drop out. A record of two zero bytes equals zeroblob(2), so it does not select
// its group. One triangle that passes is enough for the group to be listed.
std::vector<unsigned> readFilledGroupIDs(Database& db) {
    std::vector<unsigned> vec;
    // A record of filled cells all of whose bytes are 0 says that no cell was filled.
    Statement& stmt = db.cached("SELECT DISTINCT group_id FROM triangles"
                                " WHERE filled IS NULL OR filled <> zeroblob(length(filled)) ORDER BY group_id");
    while (stmt.step())
        vec.push_back(checkedID(stmt, "triangles"));
    // The ids are those of groups, though a message about a bad one would name the triangles
    // table, where the column was read.
    stmt.reset();
    return vec;
}

// Returns 0 when no group has this name. That cannot be mistaken for an id, because checkedID
// accepts only ids from 1.
unsigned readGroupID(Database& db, const std::string& strName) {
    Statement& stmt = db.cached("SELECT id FROM groups WHERE name = ?");
    stmt.bind(1, strName);
    const unsigned nID = stmt.step() ? checkedID(stmt, "groups") : 0;
    stmt.reset();
    return nID;
}

// Null when the group does not exist. The reader is a temporary, so its maps and lists go away
// with it, and what the caller receives is the group.
standin::GroupSmPtr readGroup(Database& db, unsigned nID) { return GroupReader(db, nID).read(); }

// A missing entry and an entry with an empty value both give an empty string.
std::wstring readSource(Database& db) {
    Statement& stmt = db.cached("SELECT value FROM document_info WHERE key = 'source'");
    const std::wstring str = stmt.step() ? wide(stmt.getText(0)) : std::wstring();
    stmt.reset();
    return str;
}

// Ids may be 0 here, unlike those of groups and triangles, and must fit an int. For the two flags,
// each value other than 0 counts as true.
std::vector<standin::TriangleTypeInfo> readTriangleTypes(Database& db) {
    std::vector<standin::TriangleTypeInfo> vec;
    Statement& stmt = db.cached("SELECT id, name, amount, custom FROM triangle_types ORDER BY id");
    while (stmt.step()) {
        standin::TriangleTypeInfo type;
        type.nID = static_cast<int>(checkedInt(stmt, 0, "id", Row{"triangle_types", stmt.getInt64(0)}, 0,
                                               std::numeric_limits<int>::max()));
        type.strName = wide(stmt.getText(1));
        type.bAmount = stmt.getInt(2) != 0;
        type.bCustom = stmt.getInt(3) != 0;
        vec.push_back(type);
    }
    stmt.reset();
    return vec;
}

// A group without a row in the table gives an empty list, the same as a row whose list is NULL, so
// the caller cannot tell the two apart.
std::vector<zkfoundation::TGVariable> readVariables(Database& db, unsigned nID) {
    Statement& stmt = db.cached("SELECT list FROM variables WHERE group_id = ?");
    stmt.bind(1, nID);
    std::vector<zkfoundation::TGVariable> vec;
    if (stmt.step())
        vec = checkedVariables(stmt, 0, Row{"variables", nID});
    stmt.reset();
    return vec;
}

// The order comes from the position column, which is used only for sorting and not returned. The
// name and value stand in columns 0 and 1, as readVariable expects them.
std::vector<zkfoundation::TGVariable> readVarNodes(Database& db) {
    std::vector<zkfoundation::TGVariable> vec;
    Statement& stmt = db.cached("SELECT name, value FROM var_nodes ORDER BY position");
    while (stmt.step())
        vec.push_back(readVariable(stmt, 0));
    stmt.reset();
    return vec;
}

// A null pointer switches its filter off, but an empty list does not: empty pNameEnds pass over
// every group, and empty pVariableNames keep the groups but leave them without variables.
// pNameEnds and pMatch choose groups, while pVariableNames only trims what is returned for each.
std::vector<GroupSummary> readGroupSummaries(Database& db, const std::vector<std::string>* pVariableNames,
                                             const VariableMatch* pMatch, const std::vector<std::string>* pNameEnds) {
    std::vector<GroupSummary> vec;
    // The LEFT JOIN keeps groups that have no row of variables; their list column is NULL and
    // reads as no entries. The statement is a local one, not a cached one, so it ends with this
    // function and needs no reset.
    Statement stmt(db.handle(), "SELECT g.id, g.name, g.first_year, g.sampling_period, g.last_origin, "
                                "g.last_development, g.last_calendar, v.list FROM groups g "
                                "LEFT JOIN variables v ON v.group_id = g.id ORDER BY g.id");
    while (stmt.step()) {
        GroupSummary summary;
        // The id is checked before the filters, so a bad id throws even for a group that would be
        // passed over. The shape and the variables are checked only for groups whose name fits.
        summary.nID = checkedID(stmt, "groups");
        std::string strName = stmt.getText(1);
        // The groups of other names are passed over before their variables are parsed.
        if (pNameEnds && std::none_of(pNameEnds->begin(), pNameEnds->end(), [&](const std::string& strEnd) {
                // The length is compared first, since the subtraction below is unsigned and would
                // wrap around for a name shorter than the ending. For "Motor gross" and "gross"
                // the comparison starts at 11 - 5 = 6.
                return strName.size() >= strEnd.size() &&
                       strName.compare(strName.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
            }))
            continue;
        // Read before the match on variables, so a damaged shape is reported even if pMatch would
        // then leave the group out.
        const zkfoundation::DimensionSetSmPtr pDims = readDimensions(stmt, 2, Row{"groups", summary.nID});
        if (!pDims)
            throw Damage("groups row " + std::to_string(summary.nID) + ", field first_year: empty");
        // The entries compared and picked in UTF-8; only those kept become variables.
        const std::vector<std::vector<ListValue>> vecEntries =
            checkedVariableEntries(stmt, 7, Row{"variables", summary.nID});
        // The groups pMatch matches: a variable of its name whose text is one of its values.
        if (pMatch && std::none_of(vecEntries.begin(), vecEntries.end(), [&](const std::vector<ListValue>& entry) {
                // An entry without values does not match, whatever pMatch asks for. If a name
                // occurs more than once in the list, one matching entry is enough.
                return entry[0].str == pMatch->strName && entry[1].kind == ListValue::Text &&
                       std::find(pMatch->vecValues.begin(), pMatch->vecValues.end(), entry[1].str) !=
                           pMatch->vecValues.end();
            }))
            continue;
        // Moved only now, after the name filter has finished with it.
        summary.strName = std::move(strName);
        summary.nFirstYear = pDims->GetFirstYear();
        // Counts made from last indexes: a last origin of 9 gives 10 origins.
        summary.nOrigins = pDims->GetLastOrigin() + 1;
        summary.nDevelopments = pDims->GetLastDevelopment() + 1;
        // Only the variables pVariableNames names.
        std::vector<zkfoundation::TGVariable> vecVars;
        // Keeps the order of the stored list, not that of pVariableNames. A requested name that
        // the group lacks is simply absent from the result.
        for (const std::vector<ListValue>& entry : vecEntries)
            if (!pVariableNames ||
                std::find(pVariableNames->begin(), pVariableNames->end(), entry[0].str) != pVariableNames->end())
                vecVars.push_back(variableOf(entry));
        summary.vecVariables = std::move(vecVars);
        vec.push_back(std::move(summary));
    }
    return vec;
}

} // namespace docstore
