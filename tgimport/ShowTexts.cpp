// The texts of `show`: a group's members and variables, a triangle, its premiums or exposures.
#include "tgimport/Development.h"
#include "tgimport/ShowTexts.h"

#include "reference/Vocabulary.h"
#include "tgimport/Export.h"
#include "tgimport/GroupList.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace tgimport {

namespace {

std::string years(int nFirst, int nCount) { return std::to_string(nFirst) + "-" + std::to_string(nFirst + nCount - 1); }

//! The name of entry \p nIndex of \p vecList; "-" for none (-1).
template <class View>
std::string memberName(const std::vector<View>& vecList, int nIndex) {
    return nIndex < 0 ? std::string("-") : vecList[static_cast<std::size_t>(nIndex)].strName;
}

//! The named members of \p vecList, in the order they joined.
template <class View>
std::vector<const View*> namedMembers(const std::vector<View>& vecList) {
    std::vector<const View*> vec;
    for (const View& item : vecList)
        if (item.isNamedMember())
            vec.push_back(&item);
    return vec;
}

//! Group \p nID, which resolveGroup found.
LoadedGroup loadGroup(docstore::DocumentStore& store, unsigned nID) {
    LoadedGroup loaded;
    loaded.nID = nID;
    if (!store.loadGroupView(nID, loaded.group))
        throw NotFoundError("the document " + store.path() + " has no group of ID " + std::to_string(nID));
    return loaded;
}

//! Edit distance (insertions, deletions, replacements of bytes) of \p a and \p b.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> vecRow(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        vecRow[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t nDiagonal = vecRow[0];
        vecRow[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nAbove = vecRow[j];
            vecRow[j] = std::min({vecRow[j] + 1, vecRow[j - 1] + 1, nDiagonal + (a[i - 1] != b[j - 1])});
            nDiagonal = nAbove;
        }
    }
    return vecRow[b.size()];
}

//! A, B or C (and N more).
std::string nameList(const std::vector<std::string>& vecNames, std::size_t nMore) {
    std::string str;
    for (std::size_t k = 0; k < vecNames.size(); ++k)
        str += (k == 0 ? "" : k + 1 == vecNames.size() && !nMore ? " or " : ", ") + vecNames[k];
    return nMore ? str + " (and " + std::to_string(nMore) + " more)" : str;
}

constexpr std::size_t kCandidates = 5;

std::string valueRow(const std::vector<double>& vecValues, double& dTotal) {
    dTotal = 0;
    std::string strValues;
    for (double d : vecValues) {
        dTotal += d;
        strValues += (strValues.empty() ? "" : " ") + displayNumber(d);
    }
    return strValues;
}

} // namespace

namespace {

using GroupList = std::vector<const GroupRecord*>;

//! The search of the groups a query names, one step a way of naming them:
//! each step answers the ids it finds, nothing to go on to the next, or
//! throws NotFoundError when the query names several groups that way.
class GroupSearch {
public:
    GroupSearch(docstore::DocumentStore& store, const std::string& strQuery)
        : m_store(store), m_strQuery(strQuery), m_strLower(lowerAscii(strQuery)), m_vecWords(wordsOf(strQuery)) {
        std::size_t nTotal = 0;
        m_vecGroups = selectGroups(store, GroupFilter(), nTotal);
    }

    //! The name in another letter case.
    std::optional<std::vector<unsigned>> inAnotherCase() const {
        return oneOrRefused(fitting([&](const GroupRecord& g) { return lowerAscii(g.strName) == m_strLower; }), "names");
    }

    //! A number alone: the ID that groups shows, or a company number (all of the company's groups).
    std::optional<std::vector<unsigned>> byNumber() const {
        if (!startsWithNumber() || m_vecWords.size() != 1)
            return std::nullopt;
        const unsigned long nID = std::stoul(m_vecWords[0]);
        const GroupList vecID = fitting([&](const GroupRecord& g) { return g.nID == nID; });
        const GroupList vecCompany = fitting([&](const GroupRecord& g) { return g.strCompanyNumber == m_vecWords[0]; });
        if (vecCompany.empty() && !vecID.empty())
            return ids(vecID);
        if (vecID.empty() && !vecCompany.empty())
            return ids(vecCompany);
        if (!vecID.empty())
            throw NotFoundError("'" + m_strQuery + "' is the ID of '" + vecID[0]->strName +
                                "' and the company number of " + listed(vecCompany) +
                                "; give the whole name, or the company number with the line and shape ('" +
                                m_strQuery + " " + vecCompany[0]->strLineCode + " " + vecCompany[0]->shape() + "')");
        return std::nullopt;
    }

    //! A company number with a line code and a shape: "1767 WC 10x10", "1767_WC".
    std::optional<std::vector<unsigned>> byCompanyLineShape() const {
        if (!startsWithNumber() || m_vecWords.size() < 2 || m_vecWords.size() > 3)
            return std::nullopt;
        const GroupList vecCompany = fitting([&](const GroupRecord& g) {
            return g.strCompanyNumber == m_vecWords[0] && lowerAscii(g.strLineCode) == m_vecWords[1] &&
                   (m_vecWords.size() < 3 || g.shape() == m_vecWords[2]);
        });
        return vecCompany.empty() ? std::nullopt : std::optional<std::vector<unsigned>>(ids(vecCompany));
    }

    //! The start of one name.
    std::optional<std::vector<unsigned>> byStart() const {
        return oneOrRefused(fitting([&](const GroupRecord& g) { return lowerAscii(g.strName).rfind(m_strLower, 0) == 0; }),
                            "starts the names of");
    }

    //! Every word of it in the names of the one group, its company and its group of companies.
    std::optional<std::vector<unsigned>> byWords() const {
        const GroupList vecAllWords = withEveryWord();
        if (!m_vecWords.empty() && vecAllWords.size() == 1)
            return ids(vecAllWords);
        return std::nullopt;
    }

    //! None fits: the nearest names, those that hold every word first, then by edit distance without case.
    NotFoundError nearest() const {
        const GroupList vecAllWords = withEveryWord();
        std::vector<std::pair<std::size_t, const GroupRecord*>> vecNearest;
        for (const GroupRecord& group : m_vecGroups) {
            const bool bWords = std::find(vecAllWords.begin(), vecAllWords.end(), &group) != vecAllWords.end();
            vecNearest.emplace_back(bWords ? 0 : 1 + editDistance(m_strLower, lowerAscii(group.strName)), &group);
        }
        const std::size_t nShown = std::min(kCandidates, vecAllWords.empty() ? vecNearest.size() : vecAllWords.size());
        std::partial_sort(vecNearest.begin(), vecNearest.begin() + static_cast<std::ptrdiff_t>(nShown), vecNearest.end(),
                          [](const auto& a, const auto& b) {
                              return a.first < b.first || (a.first == b.first && a.second->nID < b.second->nID);
                          });
        std::vector<std::string> vecNames;
        for (std::size_t k = 0; k < nShown; ++k)
            vecNames.push_back("'" + vecNearest[k].second->strName + "'");
        std::string strText = "the document " + m_store.path() + " has no group '" + m_strQuery + "'";
        const std::size_t nMore = vecAllWords.size() > nShown ? vecAllWords.size() - nShown : 0;
        strText += vecNames.empty() ? std::string(" (it has no groups)") : "; the nearest: " + nameList(vecNames, nMore);
        return NotFoundError(strText);
    }

private:
    //! The words of \p strQuery, split at blanks and underscores, in lower case.
    static std::vector<std::string> wordsOf(const std::string& strQuery) {
        std::vector<std::string> vecWords;
        std::string strWord;
        for (char c : strQuery + " ") {
            if (c == ' ' || c == '_') {
                if (!strWord.empty())
                    vecWords.push_back(lowerAscii(strWord));
                strWord.clear();
            } else {
                strWord += c;
            }
        }
        return vecWords;
    }

    bool startsWithNumber() const {
        return !m_vecWords.empty() && m_vecWords[0].size() < 10 &&
               m_vecWords[0].find_first_not_of("0123456789") == std::string::npos;
    }

    template <class Fits>
    GroupList fitting(Fits fits) const {
        GroupList vec;
        for (const GroupRecord& group : m_vecGroups)
            if (fits(group))
                vec.push_back(&group);
        return vec;
    }

    GroupList withEveryWord() const {
        return fitting([&](const GroupRecord& g) {
            const std::string strNames = lowerAscii(g.strName + " " + g.strCompanyName + " " + g.strParent);
            return std::all_of(m_vecWords.begin(), m_vecWords.end(),
                               [&](const std::string& strWord) { return strNames.find(strWord) != std::string::npos; });
        });
    }

    static std::vector<unsigned> ids(const GroupList& vec) {
        std::vector<unsigned> vecIDs;
        for (const GroupRecord* pGroup : vec)
            vecIDs.push_back(pGroup->nID);
        return vecIDs;
    }

    static std::string listed(const GroupList& vec) {
        std::vector<std::string> vecNames;
        for (std::size_t k = 0; k < vec.size() && k < kCandidates; ++k)
            vecNames.push_back("'" + vec[k]->strName + "' (ID " + std::to_string(vec[k]->nID) + ")");
        return nameList(vecNames, vec.size() - vecNames.size());
    }

    //! The one group of \p vec; nothing when it is empty; refused, listing them, when there are several.
    std::optional<std::vector<unsigned>> oneOrRefused(const GroupList& vec, const std::string& strHow) const {
        if (vec.size() > 1)
            throw NotFoundError("'" + m_strQuery + "' " + strHow + " " + std::to_string(vec.size()) +
                                " groups of the document " + m_store.path() + ": " + listed(vec) +
                                "; give the whole name or the ID");
        return vec.empty() ? std::nullopt : std::optional<std::vector<unsigned>>(ids(vec));
    }

    docstore::DocumentStore& m_store;
    std::string m_strQuery;
    std::string m_strLower;
    std::vector<std::string> m_vecWords;
    std::vector<GroupRecord> m_vecGroups;
};

} // namespace

std::vector<unsigned> findGroups(docstore::DocumentStore& store, const std::string& strQuery) {
    if (const unsigned nID = store.findGroup(strQuery))
        return {nID};
    const GroupSearch search(store, strQuery);
    using Step = std::optional<std::vector<unsigned>> (GroupSearch::*)() const;
    for (const Step step : {&GroupSearch::inAnotherCase, &GroupSearch::byNumber, &GroupSearch::byCompanyLineShape,
                            &GroupSearch::byStart, &GroupSearch::byWords})
        if (const std::optional<std::vector<unsigned>> vecIDs = (search.*step)())
            return *vecIDs;
    throw search.nearest();
}

unsigned resolveGroup(docstore::DocumentStore& store, const std::string& strQuery) {
    const std::vector<unsigned> vecIDs = findGroups(store, strQuery);
    if (vecIDs.size() == 1)
        return vecIDs[0];
    // Several groups of one company.
    std::vector<std::string> vecNames;
    std::size_t nTotal = 0;
    GroupFilter filter;
    const std::vector<GroupRecord> vecGroups = selectGroups(store, filter, nTotal);
    for (const GroupRecord& group : vecGroups)
        if (std::find(vecIDs.begin(), vecIDs.end(), group.nID) != vecIDs.end() && vecNames.size() < 12)
            vecNames.push_back("'" + group.strName + "' (ID " + std::to_string(group.nID) + ")");
    throw NotFoundError("'" + strQuery + "' names " + std::to_string(vecIDs.size()) + " groups of the document " +
                        store.path() + ": " + nameList(vecNames, vecIDs.size() - vecNames.size()) +
                        "; give the whole name or the ID");
}

LoadedGroup loadByName(docstore::DocumentStore& store, const std::string& strGroup) {
    return loadGroup(store, resolveGroup(store, strGroup));
}

const docstore::TriangleView& findTriangle(const LoadedGroup& loaded, const std::string& strTriangle) {
    if (const docstore::TriangleView* pExact = memberTriangle(loaded.group, strTriangle))
        return *pExact;
    // Else the one triangle of that name in another letter case.
    const docstore::TriangleView* pFound = nullptr;
    std::size_t nFound = 0;
    std::string strNames;
    for (const docstore::TriangleView* pTriangle : namedMembers(loaded.group.vecTriangles)) {
        strNames += (strNames.empty() ? "" : ", ") + pTriangle->strName;
        if (lowerAscii(pTriangle->strName) == lowerAscii(strTriangle) && nFound++ == 0)
            pFound = pTriangle;
    }
    if (nFound != 1)
        throw NotFoundError("the group '" + loaded.group.strName + "' has no triangle '" + strTriangle +
                            "'; its triangles: " + strNames);
    return *pFound;
}

std::string displayValue(const std::optional<double>& d) { return d ? displayNumber(*d) : std::string("-"); }

std::string displayNumber(double d) {
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return fixed(d, 0);
    if (std::fabs(d) >= 1 && std::isfinite(d))
        return fixed(d, 2);
    // Below 1 (and nan, inf): four significant digits, as "%.4g" writes them.
    char szBuffer[64];
    std::snprintf(szBuffer, sizeof szBuffer, "%.4g", d);
    return szBuffer;
}

std::string triangleNames(docstore::DocumentStore& store, unsigned nID) {
    std::string str;
    const LoadedGroup loaded = loadGroup(store, nID);
    for (const auto* pTriangle : namedMembers(loaded.group.vecTriangles))
        str += pTriangle->strName + "\n";
    return str;
}

std::string groupReport(docstore::DocumentStore& store, unsigned nID, TableFit& fit) {
    const LoadedGroup loaded = loadGroup(store, nID);
    const docstore::GroupView& group = loaded.group;
    const std::map<int, std::string> mapTypes = triangleTypeNames(store);

    std::ostringstream oss;
    oss << "Group " << group.strName << " (id " << nID << ")\n"
        << "Accident years " << years(group.nFirstYear, group.nLastOrigin + 1) << " (" << group.nLastOrigin + 1
        << "), development years 1-" << group.nLastDevelopment + 1 << ", currency " << group.nCurrencyID << "\n";

    const auto vecTriangles = namedMembers(group.vecTriangles);
    oss << "\nTriangles (" << vecTriangles.size() << "):\n";
    if (!vecTriangles.empty()) {
        TextTable table({"Name", "Type", "Form", "Multiplier", "Cells"}, {false, false, false, true, true});
        bool bAnyBalance = false;
        for (const docstore::TriangleView* pTriangle : vecTriangles) {
            const std::string strForm = ambest::cellForm(pTriangle->strName, pTriangle->bIncremental);
            bAnyBalance = bAnyBalance || strForm == "balance";
            table.add({pTriangle->strName, typeName(mapTypes, pTriangle->nType), strForm,
                       displayNumber(pTriangle->dMultiplier), std::to_string(pTriangle->vecValues.size())});
        }
        FitRule rule;
        rule.nShrink = 1; // the type's name
        oss << table.str("  ", fit, rule);
        if (bAnyBalance)
            oss << "\n  " << ambest::kBalanceNote << "\n";
    }
    const auto vecPremiums = namedMembers(group.vecPremiums);
    oss << "\nPremiums (" << vecPremiums.size() << "):\n";
    if (!vecPremiums.empty()) {
        TextTable table({"Name", "Multiplier", "Total", "Values by accident year"}, {false, true, true, false});
        for (const docstore::ValuesView* pPremiums : vecPremiums) {
            double dTotal = 0;
            const std::string strValues = valueRow(pPremiums->vecValues, dTotal);
            table.add({pPremiums->strName, displayNumber(pPremiums->dMultiplier), displayNumber(dTotal), strValues});
        }
        FitRule rule;
        rule.nWrap = 3;
        oss << table.str("  ", fit, rule);
    }
    const auto vecExposures = namedMembers(group.vecExposures);
    oss << "\nExposures (" << vecExposures.size() << "):\n";
    if (!vecExposures.empty()) {
        TextTable table({"Name", "Total", "Values by accident year"}, {false, true, false});
        for (const docstore::ValuesView* pExposure : vecExposures) {
            double dTotal = 0;
            const std::string strValues = valueRow(pExposure->vecValues, dTotal);
            table.add({pExposure->strName, displayNumber(dTotal), strValues});
        }
        FitRule rule;
        rule.nWrap = 2;
        oss << table.str("  ", fit, rule);
    }
    const auto vecSets = namedMembers(group.vecSets);
    oss << "\nModelling sets (" << vecSets.size() << "):\n";
    if (!vecSets.empty()) {
        TextTable table({"Name", "Triangle", "Linked triangle", "Exposure", "Premiums"});
        for (const docstore::SetView* pSet : vecSets)
            table.add({pSet->strName, memberName(group.vecTriangles, pSet->nTriangle),
                       memberName(group.vecTriangles, pSet->nLinkedTriangle),
                       memberName(group.vecExposures, pSet->nExposure), memberName(group.vecPremiums, pSet->nPremiums)});
        oss << table.str("  ", fit);
    }
    const std::vector<docstore::VariableView>& vecVars = group.vecVariables;
    oss << "\nVariables (" << vecVars.size() << "):\n";
    if (!vecVars.empty()) {
        TextTable table({"#", "Name", "Value"}, {true, false, false});
        for (std::size_t k = 0; k < vecVars.size(); ++k)
            table.add({std::to_string(k + 1), vecVars[k].strName, vecVars[k].strText});
        oss << table.str("  ", fit);
    }
    return oss.str();
}

std::string triangleReport(docstore::DocumentStore& store, unsigned nID, const std::string& strTriangle, TableFit& fit) {
    const LoadedGroup loaded = loadGroup(store, nID);
    const docstore::TriangleView& triangle = findTriangle(loaded, strTriangle);
    const std::string strType = typeName(triangleTypeNames(store), triangle.nType);

    std::ostringstream oss;
    const std::string strForm = ambest::cellForm(triangle.strName, triangle.bIncremental);
    oss << loaded.group.strName << " / " << triangle.strName << " (" << strType << ", " << strForm << ", multiplier "
        << displayNumber(triangle.dMultiplier) << ")\n\n";

    // Columns: development years 1 .. last development + 1; a cell outside
    // the triangle stays blank, a cell that no row filled is '.', a cell
    // with its flag clear is marked '*'.
    const int nDevelopments = triangle.nLastDevelopment + 1;
    std::vector<std::string> vecHeader{"Accident year"};
    for (int j = 0; j < nDevelopments; ++j)
        vecHeader.push_back(std::to_string(j + 1));
    TextTable table(vecHeader, std::vector<bool>(static_cast<std::size_t>(nDevelopments) + 1, true));
    bool bAnyClear = false;
    bool bAnyEmpty = false;
    std::size_t nCell = 0;
    for (int i = 0; i < triangle.originCount(); ++i) {
        std::vector<std::string> vecRow{std::to_string(triangle.nFirstYear + i)};
        for (int j = 0; j < nDevelopments; ++j) {
            if (j >= triangle.rowLength(i)) {
                vecRow.push_back("");
                continue;
            }
            const std::size_t nAt = nCell++;
            if (!triangle.isFilled(nAt)) {
                vecRow.push_back(".");
                bAnyEmpty = true;
                continue;
            }
            const bool bFlag = triangle.vecFlags[nAt] != 0;
            vecRow.push_back(displayNumber(triangle.vecValues[nAt]) + (bFlag ? "" : "*"));
            bAnyClear = bAnyClear || !bFlag;
        }
        table.add(vecRow);
    }
    oss << table.str("", fit);
    if (bAnyEmpty)
        oss << "\n. cell that no row of the data filled (empty, not 0)\n";
    if (bAnyClear)
        oss << "\n* cell with its flag clear (derived beyond the last reported development)\n";
    if (strForm == "balance")
        oss << "\n" << ambest::kBalanceNote << "\n";
    return oss.str();
}

std::string valuesReport(docstore::DocumentStore& store, unsigned nID, bool bPremiums, TableFit& fit) {
    const LoadedGroup loaded = loadGroup(store, nID);
    std::vector<std::string> vecHeader{"Accident year"};
    std::vector<std::vector<double>> vecColumns;
    std::string strMultipliers;
    for (const docstore::ValuesView* pValues :
         namedMembers(bPremiums ? loaded.group.vecPremiums : loaded.group.vecExposures)) {
        vecHeader.push_back(pValues->strName);
        vecColumns.push_back(pValues->vecValues);
        if (bPremiums)
            strMultipliers +=
                (strMultipliers.empty() ? "" : ", ") + vecHeader.back() + " " + displayNumber(pValues->dMultiplier);
    }
    std::ostringstream oss;
    oss << loaded.group.strName << " / " << (bPremiums ? "premiums" : "exposures") << " (" << vecColumns.size()
        << (strMultipliers.empty() ? std::string() : "; multiplier " + strMultipliers) << ")\n";
    if (vecColumns.empty())
        return oss.str();
    std::size_t nRows = 0;
    for (const std::vector<double>& vec : vecColumns)
        nRows = std::max(nRows, vec.size());
    TextTable table(vecHeader, std::vector<bool>(vecHeader.size(), true));
    std::vector<double> vecTotals(vecColumns.size(), 0.0);
    for (std::size_t i = 0; i < nRows; ++i) {
        std::vector<std::string> vecRow{std::to_string(loaded.group.nFirstYear + static_cast<int>(i))};
        for (std::size_t c = 0; c < vecColumns.size(); ++c) {
            vecRow.push_back(i < vecColumns[c].size() ? displayNumber(vecColumns[c][i]) : std::string());
            vecTotals[c] += i < vecColumns[c].size() ? vecColumns[c][i] : 0.0;
        }
        table.add(vecRow);
    }
    std::vector<std::string> vecTotalRow{"Total"};
    for (double d : vecTotals)
        vecTotalRow.push_back(displayNumber(d));
    table.add(vecTotalRow);
    oss << "\n" << table.str("", fit);
    return oss.str();
}

} // namespace tgimport
