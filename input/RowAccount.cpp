// The account of unused rows: counting, merging and the CSV form.
#include "input/RowAccount.h"

#include <algorithm>

namespace ambest {

namespace {

//! \p str as a CSV field: quoted, with its quotes doubled, when it holds a
//! comma, a quote or a line break.
void writeField(std::ostream& os, std::string_view str) {
    if (str.find_first_of(",\"\r\n") == std::string_view::npos) {
        os << str;
        return;
    }
    os << '"';
    for (const char c : str) {
        if (c == '"')
            os << '"';
        os << c;
    }
    os << '"';
}

void writeRow(std::ostream& os, const std::string& strFile, long long nLine, UnusedReason eReason,
              std::string_view company, std::string_view lineOfBusiness, std::string_view text) {
    writeField(os, strFile);
    os << ',';
    if (nLine > 0)
        os << nLine;
    os << ',' << reasonName(eReason) << ',';
    writeField(os, company);
    os << ',';
    writeField(os, lineOfBusiness);
    os << ',';
    writeField(os, text);
    os << '\n';
}

} // namespace

const char* reasonName(UnusedReason eReason) {
    switch (eReason) {
    case UnusedReason::UnreadableNumber:
        return "unreadable-number";
    case UnusedReason::ShortRow:
        return "short-row";
    case UnusedReason::LongRow:
        return "long-row";
    case UnusedReason::AfterEmptyLine:
        return "after-empty-line";
    case UnusedReason::DuplicateCell:
        return "duplicate-cell";
    case UnusedReason::OutOfRange:
        return "out-of-range";
    case UnusedReason::EvaluationYearMisuse:
        return "evaluation-year-misuse";
    case UnusedReason::CompanyMissing:
        return "company-missing";
    case UnusedReason::LineTooLong:
        return "line-too-long";
    case UnusedReason::UnclosedQuote:
        return "unclosed-quote";
    case UnusedReason::LineNotModelled:
        return "line-not-modelled";
    case UnusedReason::TypeNotUsed:
        return "type-not-used";
    }
    return "?";
}

void RowAccount::addRow(UnusedReason eReason, const std::string& strFile, long long nLine, std::string_view company,
                        std::string_view lineOfBusiness, std::string_view text) {
    const auto nReason = static_cast<std::size_t>(eReason);
    ++m_anCount[nReason];
    if (m_anListed[nReason] >= kListedRows)
        return;
    ++m_anListed[nReason];
    m_vecRows.push_back(UnusedRow{strFile, nLine, eReason, std::string(company), std::string(lineOfBusiness),
                                  std::string(text)});
}

long long& RowAccount::designCount(UnusedReason eReason, const std::string& strFile, std::string_view key) {
    return m_mapDesign[std::make_tuple(eReason, strFile, std::string(key))];
}

void RowAccount::merge(const RowAccount& other) {
    for (std::size_t n = 0; n < kUnusedReasons; ++n)
        m_anCount[n] += other.m_anCount[n];
    for (const UnusedRow& row : other.m_vecRows) {
        std::size_t& nListed = m_anListed[static_cast<std::size_t>(row.eReason)];
        if (nListed >= kListedRows)
            continue;
        ++nListed;
        m_vecRows.push_back(row);
    }
    for (const auto& entry : other.m_mapDesign)
        m_mapDesign[entry.first] += entry.second;
}

long long RowAccount::count(UnusedReason eReason) const {
    if (isBrokenInput(eReason))
        return m_anCount[static_cast<std::size_t>(eReason)];
    long long nCount = 0;
    for (const auto& entry : m_mapDesign)
        if (std::get<0>(entry.first) == eReason)
            nCount += entry.second;
    return nCount;
}

void RowAccount::clear() {
    m_anCount.fill(0);
    m_anListed.fill(0);
    m_vecRows.clear();
    m_mapDesign.clear();
}

bool RowAccount::empty() const {
    if (hasBrokenInput())
        return false;
    for (const auto& entry : m_mapDesign)
        if (entry.second != 0)
            return false;
    return true;
}

bool RowAccount::hasBrokenInput() const {
    for (std::size_t n = 0; n < kUnusedReasons; ++n)
        if (m_anCount[n] != 0)
            return true;
    return false;
}

void RowAccount::writeCsv(std::ostream& os) const {
    os << "file,line,reason,company,line_of_business,text\n";
    // The rows of a file in line order, the files in the order first met (a
    // file's short rows are merged after its blocks' rows).
    std::map<std::string, std::size_t> mapFileOrder;
    for (const UnusedRow& row : m_vecRows)
        mapFileOrder.emplace(row.strFile, mapFileOrder.size());
    std::vector<const UnusedRow*> vecRows;
    vecRows.reserve(m_vecRows.size());
    for (const UnusedRow& row : m_vecRows)
        vecRows.push_back(&row);
    std::stable_sort(vecRows.begin(), vecRows.end(), [&](const UnusedRow* pA, const UnusedRow* pB) {
        const std::size_t nA = mapFileOrder[pA->strFile];
        const std::size_t nB = mapFileOrder[pB->strFile];
        return nA != nB ? nA < nB : pA->nLine < pB->nLine;
    });
    for (const UnusedRow* pRow : vecRows)
        writeRow(os, pRow->strFile, pRow->nLine, pRow->eReason, pRow->strCompany, pRow->strLineOfBusiness,
                 pRow->strText);
    for (std::size_t n = 0; n < kUnusedReasons; ++n) {
        if (m_anCount[n] <= static_cast<long long>(m_anListed[n]))
            continue;
        const long long nMore = m_anCount[n] - static_cast<long long>(m_anListed[n]);
        writeRow(os, std::string(), 0, static_cast<UnusedReason>(n), {}, {},
                 std::to_string(nMore) + " more rows not listed (the account lists the first " +
                     std::to_string(kListedRows) + " rows of a reason)");
    }
    for (const auto& entry : m_mapDesign) {
        if (entry.second == 0)
            continue;
        const UnusedReason eReason = std::get<0>(entry.first);
        const std::string& strKey = std::get<2>(entry.first);
        const std::string strRows = std::to_string(entry.second) + (entry.second == 1 ? " row" : " rows");
        if (eReason == UnusedReason::LineNotModelled)
            writeRow(os, std::get<1>(entry.first), 0, eReason, {}, strKey, strRows);
        else
            writeRow(os, std::get<1>(entry.first), 0, eReason, {}, {}, strRows + " of type code " + strKey);
    }
}

std::string accountPathOf(const std::string& strLogPath) {
    static const std::string kLogEnd = ".txt";
    std::string strPath = strLogPath;
    if (strPath.size() >= kLogEnd.size() && strPath.compare(strPath.size() - kLogEnd.size(), kLogEnd.size(), kLogEnd) == 0)
        strPath.erase(strPath.size() - kLogEnd.size());
    return strPath + " unused rows.csv";
}

} // namespace ambest
