// Selecting, ordering and writing the list of a document's groups.
#include "tgimport/GroupList.h"

#include "reference/LinesOfBusiness.h"
#include "reference/Vocabulary.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace tgimport {

namespace {

//! The variables a record is made of: the texts, then the figures in the order of strFigures.
const std::vector<std::string> kRecordVariables = [] {
    // The order is a contract. makeRecord turns a name's position into a field: positions 0 to 3
    // are the four texts, and 4 to 10 fill strFigures[0] to strFigures[6]. selectGroups also takes
    // position 0 as the variable the store matches company numbers against. A name inserted in the
    // middle shifts every figure after it.
    std::vector<std::string> vec;
    for (const wchar_t* szName :
         {ambest::kVarCompanyNumber, ambest::kVarCompanyName, ambest::kVarLineOfBusiness, ambest::kVarGroupName,
          ambest::kVarLossRatio, ambest::kVarEarnedPremium, ambest::kVarReservesHeld, ambest::kVarSurvivalRatio,
          ambest::kVarIBNRShare, ambest::kVarRelativeLossRatio, ambest::kVarRelativeSurvivalRatio})
        vec.push_back(utf8(szName));
    return vec;
}();
// The position of the loss ratio in kRecordVariables. The IBNR share at position 8, for example,
// lands in strFigures[8 - 4], the entry that the column ibnr_share reads.
constexpr std::size_t kFirstFigure = 4;

//! The ordinal of the built-in line whose description is \p strText or starts
//! with it (the variable holds at most 30 characters of it); -1 when there is none.
int findLine(const ambest::LinesOfBusiness& lines, const std::string& strText) {
    // An empty text is a prefix of every description, so without this test a group with no line
    // would be given the first line of the map.
    if (strText.empty())
        return -1;
    // rfind with position 0 can match at the start only, which makes it a prefix test. When
    // several descriptions begin with the same text, the first in the map's order wins.
    for (const auto& line : lines.m_mapLOBOrdinalToLOBDescription)
        if (line.second.rfind(strText, 0) == 0)
            return line.first;
    return -1;
}

// Fields whose variable the group lacks keep their defaults, so an empty string means "none" to
// the filters, the sort and the output. Names are matched exactly here, with case, unlike those of
// a --where condition.
GroupRecord makeRecord(const docstore::GroupSummary& summary, const ambest::LinesOfBusiness& lines) {
    GroupRecord record;
    record.nID = summary.nID;
    record.strName = summary.strName;
    record.nFirstYear = summary.nFirstYear;
    record.nOrigins = summary.nOrigins;
    record.nDevelopments = summary.nDevelopments;
    for (const zkfoundation::TGVariable& var : summary.vecVariables) {
        const std::string strName = utf8(var.GetName());
        const std::string strText = utf8(var.GetText());
        // A name that is not in the list gives the position kRecordVariables.size(), which no
        // branch below accepts. That is how the other variables, present when a --where made the
        // store read them all, are passed over.
        const std::size_t nField =
            static_cast<std::size_t>(std::find(kRecordVariables.begin(), kRecordVariables.end(), strName) -
                                     kRecordVariables.begin());
        if (nField == 0) {
            record.strCompanyNumber = strText;
        } else if (nField == 1) {
            record.strCompanyName = strText;
        } else if (nField == 2) {
            const int nLine = findLine(lines, strText);
            // A line that is not built in keeps its text as it stands and gets an empty code, so a
            // filter on a line code can't select such a group.
            record.strLine = nLine < 0 ? strText : lines.m_mapLOBOrdinalToLOBDescription.at(nLine);
            record.strLineCode = nLine < 0 ? std::string() : *lines.code(nLine);
        } else if (nField == 3) {
            record.strParent = strText;
        } else if (nField < kRecordVariables.size()) {
            ambest::BandedValue value;
            // For a value made of a band and a number only the number is kept, so that the column
            // sorts and prints as a figure. A text that doesn't split is kept whole; if it isn't a
            // number either, it sorts last and becomes null in JSON.
            record.strFigures[nField - kFirstFigure] = ambest::splitBandedValue(strText, value) ? value.strNumber : strText;
        }
    }
    return record;
}

//! The text of variable \p strName (matched without case) of \p summary; null when it has none.
const std::string* variableText(const docstore::GroupSummary& summary, const std::string& strLowerName,
                                std::string& strText) {
    // Only the variable's name is lowered here; strLowerName must come in lower case already or
    // nothing matches.
    for (const zkfoundation::TGVariable& var : summary.vecVariables)
        if (lowerAscii(utf8(var.GetName())) == strLowerName) {
            // The result points into the caller's buffer and lives as long as that does. A
            // variable with an empty text thus gives a pointer to an empty string, which
            // whereMatches can tell from the null of a missing variable.
            strText = utf8(var.GetText());
            return &strText;
        }
    return nullptr;
}

// The filters are joined by "and", and an empty one is skipped. strNameLower must be
// lowerAscii(filter.strName); the caller works it out once for all groups. The record serves the
// fixed filters, the summary the --where conditions, which may name variables the record doesn't
// hold.
bool matches(const GroupRecord& record, const docstore::GroupSummary& summary, const GroupFilter& filter,
             const std::string& strNameLower) {
    // Company numbers are compared as text, so "0123" and "123" are different companies. With a
    // --where the store has read every group, and this test and the one on name ends are then the
    // only ones that apply those two filters.
    if (!filter.vecCompanies.empty() && std::find(filter.vecCompanies.begin(), filter.vecCompanies.end(),
                                                  record.strCompanyNumber) == filter.vecCompanies.end())
        return false;
    if (!filter.strName.empty() && lowerAscii(record.strCompanyName).find(strNameLower) == std::string::npos &&
        lowerAscii(record.strParent).find(strNameLower) == std::string::npos)
        return false;
    if (!filter.strLine.empty() && lowerAscii(record.strLineCode) != lowerAscii(filter.strLine))
        return false;
    // The shape is compared as exact text, with a lower-case x and no blanks: "20X10" selects
    // nothing.
    if (!filter.strShape.empty() && record.shape() != filter.strShape)
        return false;
    if (!filter.vecNameEnds.empty() &&
        std::none_of(filter.vecNameEnds.begin(), filter.vecNameEnds.end(), [&](const std::string& strEnd) {
            return boost::algorithm::ends_with(record.strName, strEnd);
        }))
        return false;
    for (const WhereCondition& condition : filter.vecWhere) {
        std::string strText;
        if (!whereMatches(condition, variableText(summary, lowerAscii(condition.strVariable), strText)))
            return false;
    }
    return true;
}

//! One column of the list: its name, its table header (empty: not in the
//! table), whether it holds numbers, and its text for a record.
struct Column {
    const char* szName;
    const char* szHeader;
    bool bNumber;
    std::function<std::string(const GroupRecord&)> text;
};

// The one definition of the list's columns. Its order is the field order of csv, tsv and json, its
// names are the ones --sort takes, and the columns with a header make up the table. A column added
// here appears in all of them.
const std::vector<Column>& columnList() {
    static const std::vector<Column> vec = {
        {"id", "ID", true, [](const GroupRecord& r) { return std::to_string(r.nID); }},
        {"group", "Group", false, [](const GroupRecord& r) { return r.strName; }},
        {"company_number", "", true, [](const GroupRecord& r) { return r.strCompanyNumber; }},
        {"company_name", "", false, [](const GroupRecord& r) { return r.strCompanyName; }},
        {"line", "Line", false, [](const GroupRecord& r) { return r.strLineCode; }},
        {"line_of_business", "", false, [](const GroupRecord& r) { return r.strLine; }},
        {"shape", "Shape", false, [](const GroupRecord& r) { return r.shape(); }},
        {"first_year", "", true, [](const GroupRecord& r) { return std::to_string(r.nFirstYear); }},
        {"accident_years", "", true, [](const GroupRecord& r) { return std::to_string(r.nOrigins); }},
        {"development_years", "", true, [](const GroupRecord& r) { return std::to_string(r.nDevelopments); }},
        {"loss_ratio", "Loss ratio", true, [](const GroupRecord& r) { return r.strFigures[0]; }},
        {"earned_premium", "Earned premium", true, [](const GroupRecord& r) { return r.strFigures[1]; }},
        {"reserves_held", "Reserves held", true, [](const GroupRecord& r) { return r.strFigures[2]; }},
        {"survival_ratio", "Survival ratio", true, [](const GroupRecord& r) { return r.strFigures[3]; }},
        {"ibnr_share", "% IBNR", true, [](const GroupRecord& r) { return r.strFigures[4]; }},
        {"relative_loss_ratio", "", true, [](const GroupRecord& r) { return r.strFigures[5]; }},
        {"relative_survival_ratio", "", true, [](const GroupRecord& r) { return r.strFigures[6]; }},
        {"parent_group", "", false, [](const GroupRecord& r) { return r.strParent; }},
    };
    return vec;
}

//! The number of a numeric cell; false when it is empty or no number.
bool numberOf(const std::string& str, double& d) {
    // strtod on an empty string stops at the terminating null at once, which the test below would
    // take for a number read in full, namely 0.
    if (str.empty())
        return false;
    char* pEnd = nullptr;
    d = std::strtod(str.c_str(), &pEnd);
    // The whole text has to be consumed: "77.16" is a number, "77.16%" is not.
    return *pEnd == '\0';
}

std::string formatJson(const std::vector<GroupRecord>& vecGroups) {
    std::string strOut = "[";
    for (std::size_t k = 0; k < vecGroups.size(); ++k) {
        strOut += k ? ",\n  {" : "\n  {";
        bool bFirst = true;
        for (const Column& column : columnList()) {
            const std::string strText = column.text(vecGroups[k]);
            double d = 0;
            // Texts are quoted. Numeric cells are written as bare numbers, and one that is empty
            // or not a number becomes null, so a reader never meets a string in a numeric field.
            strOut += std::string(bFirst ? "" : ", ") + jsonString(column.szName) + ": " +
                      (!column.bNumber ? jsonString(strText) : numberOf(strText, d) ? formatNumber(d) : "null");
            bFirst = false;
        }
        strOut += "}";
    }
    return strOut + (vecGroups.empty() ? "]\n" : "\n]\n");
}

} // namespace

std::string lowerAscii(std::string str) {
    // The bytes of a multi-byte UTF-8 character all lie outside A to Z, so names with accents pass
    // through intact and the result doesn't depend on the locale.
    for (char& c : str)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return str;
}

std::string GroupRecord::shape() const { return std::to_string(nOrigins) + "x" + std::to_string(nDevelopments); }



std::string lineCodeList() {
    ambest::LinesOfBusiness lines;
    lines.loadLOBTables();
    std::string str;
    for (const auto& line : lines.m_mapLOBOrdinalToLOBCode) {
        // "D-Workers Compensation": the description without its letter.
        const std::string& strDescription = lines.m_mapLOBOrdinalToLOBDescription.at(line.first);
        // Only a dash among the first three characters counts as the end of the letter. "D-Workers
        // Compensation" has it at 1 and gives "Workers Compensation"; a description whose first
        // dash comes later is kept whole.
        const std::size_t nDash = strDescription.find('-');
        str += (str.empty() ? "" : ", ") + line.second + " (" +
               (nDash != std::string::npos && nDash < 3 ? strDescription.substr(nDash + 1) : strDescription) + ")";
    }
    return str;
}

std::vector<VariableUse> documentVariables(docstore::DocumentStore& store) {
    std::vector<VariableUse> vecUses;
    // Maps a name to its index in vecUses. An index stays valid when push_back moves the elements,
    // where a pointer would not. Names that differ in case are listed separately here, although
    // --where treats them as the same.
    std::map<std::string, std::size_t> mapAt;
    for (const docstore::GroupSummary& summary : store.groupSummaries()) {
        for (const zkfoundation::TGVariable& var : summary.vecVariables) {
            const std::string strName = utf8(var.GetName());
            auto it = mapAt.find(strName);
            if (it == mapAt.end()) {
                it = mapAt.emplace(strName, vecUses.size()).first;
                // The counts start at 0 because the lines below count this first group too.
                vecUses.push_back(VariableUse{strName, 0, 0, utf8(var.GetText())});
            }
            VariableUse& use = vecUses[it->second];
            ++use.nGroups;
            const std::string strText = utf8(var.GetText());
            ambest::BandedValue value;
            double d = 0;
            use.nNumbers += ambest::splitBandedValue(strText, value) || numberOf(strText, d);
        }
    }
    return vecUses;
}

std::vector<GroupRecord> selectGroups(docstore::DocumentStore& store, const GroupFilter& filter, std::size_t& nTotal) {
    ambest::LinesOfBusiness lines;
    lines.loadLOBTables();
    // Checked before the document is read, so a mistyped code gives an error and not an empty
    // list. The HTML report's findLine calls selectGroups just for this exception and ignores the
    // result.
    if (!filter.strLine.empty()) {
        bool bKnown = false;
        for (const auto& line : lines.m_mapLOBOrdinalToLOBCode)
            bKnown = bKnown || lowerAscii(line.second) == lowerAscii(filter.strLine);
        if (!bKnown)
            throw SelectionError("'" + filter.strLine + "' is not a line of business; the lines are " + lineCodeList());
    }
    const std::string strNameLower = lowerAscii(filter.strName);
    // A --where reads every variable; without, the store reads the few of the list.
    std::vector<docstore::GroupSummary> vecSummaries;
    if (!filter.vecWhere.empty()) {
        vecSummaries = store.groupSummaries();
        std::set<std::string> setNames;
        for (const docstore::GroupSummary& summary : vecSummaries)
            for (const zkfoundation::TGVariable& var : summary.vecVariables)
                setNames.insert(lowerAscii(utf8(var.GetName())));
        // A condition on a name that no group has is an error, not an empty selection. In a
        // document without groups every condition therefore throws.
        for (const WhereCondition& condition : filter.vecWhere)
            if (!setNames.count(lowerAscii(condition.strVariable)))
                throw SelectionError("no group of the document " + store.path() + " has a variable '" +
                                     condition.strVariable + "'; 'tgimport variables' lists them");
        nTotal = vecSummaries.size();
    } else {
        // The companies are looked up by the store, so that a few of them read little.
        const docstore::VariableMatch companies{kRecordVariables[0], filter.vecCompanies};
        vecSummaries = store.groupSummaries(kRecordVariables, filter.vecCompanies.empty() ? nullptr : &companies,
                                            filter.vecNameEnds.empty() ? nullptr : &filter.vecNameEnds);
        // When the store has narrowed the summaries, their count is not the document's total, so
        // the IDs are counted instead. Otherwise the summaries are all the groups and the second
        // query is spared.
        nTotal = filter.vecCompanies.empty() && filter.vecNameEnds.empty() ? vecSummaries.size()
                                                                           : store.groupIDs().size();
    }
    std::vector<unsigned> vecFilled;
    if (filter.bNonEmpty)
        vecFilled = store.filledGroupIDs();
    std::vector<GroupRecord> vec;
    for (const docstore::GroupSummary& summary : vecSummaries) {
        // binary_search relies on filledGroupIDs giving the IDs in ascending order.
        if (filter.bNonEmpty && !std::binary_search(vecFilled.begin(), vecFilled.end(), summary.nID))
            continue;
        GroupRecord record = makeRecord(summary, lines);
        if (matches(record, summary, filter, strNameLower))
            vec.push_back(std::move(record));
    }
    return vec;
}

const std::vector<std::string>& sortColumns() {
    static const std::vector<std::string> vec = [] {
        std::vector<std::string> vecNames;
        for (const Column& column : columnList())
            vecNames.push_back(column.szName);
        return vecNames;
    }();
    return vec;
}

void sortGroups(std::vector<GroupRecord>& vecGroups, const std::string& strSort) {
    if (strSort.empty())
        return;
    // "-loss_ratio" sorts by loss_ratio, descending. An empty or unknown name, such as a lone "-",
    // leaves the order as it is without an error; callers can check a name against sortColumns
    // first.
    const bool bDescending = strSort[0] == '-';
    const std::string strName = bDescending ? strSort.substr(1) : strSort;
    const auto itColumn = std::find_if(columnList().begin(), columnList().end(),
                                       [&](const Column& column) { return strName == column.szName; });
    if (itColumn == columnList().end())
        return;
    const Column& column = *itColumn;
    // Descending order swaps the operands instead of reversing the sorted list, so ties keep their
    // order both ways and groups without a number stay at the end. Sorted by "-loss_ratio", the
    // cells 77.16, empty and 80 come out as 80, 77.16, empty.
    std::stable_sort(vecGroups.begin(), vecGroups.end(), [&](const GroupRecord& a, const GroupRecord& b) {
        const std::string strA = column.text(a), strB = column.text(b);
        if (!column.bNumber)
            return bDescending ? strB < strA : strA < strB;
        double dA = 0, dB = 0;
        const bool bA = numberOf(strA, dA), bB = numberOf(strB, dB);
        if (bA != bB)
            return bA; // groups without a number last, either way
        // Here both have a number or neither has. Two without one compare as equal, since bA is
        // false whichever comes first.
        return bA && (bDescending ? dB < dA : dA < dB);
    });
}

// A format other than json, csv and tsv falls through to the table, the only one that uses nWidth.
std::string formatGroups(const std::vector<GroupRecord>& vecGroups, const std::string& strFormat, std::size_t nWidth) {
    if (strFormat == "json")
        return formatJson(vecGroups);
    if (strFormat == "csv" || strFormat == "tsv") {
        const bool bCsv = strFormat == "csv";
        auto line = [&](const std::vector<std::string>& vecFields) {
            std::string str;
            for (std::size_t k = 0; k < vecFields.size(); ++k)
                str += (k ? (bCsv ? "," : "\t") : "") + (bCsv ? csvField(vecFields[k]) : tsvField(vecFields[k]));
            return str + (bCsv ? "\r\n" : "\n");
        };
        std::string strOut = line(sortColumns());
        for (const GroupRecord& record : vecGroups) {
            std::vector<std::string> vecFields;
            for (const Column& column : columnList())
                vecFields.push_back(column.text(record));
            strOut += line(vecFields);
        }
        return strOut;
    }
    std::vector<std::string> vecHeader;
    std::vector<bool> vecRight;
    for (const Column& column : columnList()) {
        if (*column.szHeader) {
            vecHeader.push_back(column.szHeader);
            vecRight.push_back(column.bNumber);
        }
    }
    TextTable table(vecHeader, vecRight);
    for (const GroupRecord& record : vecGroups) {
        std::vector<std::string> vecRow;
        for (const Column& column : columnList()) {
            // The same test as for the header above; if the two differed, the cells would stand
            // under the wrong headers.
            if (*column.szHeader) {
                const std::string strText = column.text(record);
                vecRow.push_back(strText.empty() ? "-" : strText);
            }
        }
        table.add(vecRow);
    }
    // Fitted: the group names shortened (their line and shape have columns), every figure kept.
    TableFit fit;
    fit.nWidth = nWidth;
    FitRule rule;
    // The position of "Group" among the columns that have a header, counted from 0 after "ID". It
    // has to follow when a headed column is put before it.
    rule.nShrink = 1;
    rule.nMinShrink = 8;
    rule.bGroupNames = true;
    rule.nLabels = 2;
    const std::string strTable = table.str("  ", fit, rule);
    // Asked for after table.str, which is handed the same fit object; when there is nothing to
    // tell, no line is added below the table.
    const std::string strNote = fit.note("--format tsv gives them in full");
    return strTable + (strNote.empty() ? std::string() : "  " + strNote);
}

} // namespace tgimport
