// Blocks and runs of a data file, the fields of a row that count, and the
// company directory.
#include "input/BlockReader.h"

#include "input/NumberParse.h"

namespace ambest {

BlockReader::BlockReader(CSVReader& data, int nFields) : m_data(data), m_nFields(nFields) {}

void BlockReader::skipHeader() {
    m_data.readRowViews(m_vecRow, 0);
}

bool BlockReader::nextRow() {
    for (;;) {
        const int nRead = m_data.readRowViews(m_vecRow, m_nFields);
        if (nRead == 0)
            return false;
        if (nRead < m_nFields)
            continue;
        if (!parseInt(m_vecRow[1], m_nLOBOrdinal))
            m_nLOBOrdinal = -1;
        m_bStartsBlock =
            !m_bInBlock || m_vecRow[0] != m_strBlockCompany || m_nLOBOrdinal != m_nBlockLOBOrdinal;
        if (m_bStartsBlock) {
            m_bInBlock = true;
            m_strBlockCompany.assign(m_vecRow[0].data(), m_vecRow[0].size());
            m_nBlockLOBOrdinal = m_nLOBOrdinal;
        }
        m_bStartsRun = m_bStartsBlock;
        if (m_nFields > 4 && (m_bStartsRun || m_vecRow[4] != m_strRunCode)) {
            m_bStartsRun = true;
            m_strRunCode.assign(m_vecRow[4].data(), m_vecRow[4].size());
        }
        return true;
    }
}

RowFigure BlockReader::readFigure(bool bSingleValued, const YearRange& years, int& nOrigin, int& nDevelopment,
                                  double& dValue) const {
    const std::string_view accidentYear = m_vecRow[2];
    const std::string_view evaluationYear = m_vecRow[3];
    const std::string_view value = m_vecRow[5];
    if (accidentYear.empty() || bSingleValued != evaluationYear.empty() || value.empty())
        return RowFigure::None;
    int nAccidentYear = 0;
    int nEvaluationYear = 0;
    if (!parseInt(accidentYear, nAccidentYear))
        return RowFigure::None;
    if (bSingleValued)
        nEvaluationYear = nAccidentYear;
    else if (!parseInt(evaluationYear, nEvaluationYear))
        return RowFigure::None;
    if (nAccidentYear < years.nFirstYear || nAccidentYear > years.nLastYear || nEvaluationYear < years.nFirstYear ||
        nEvaluationYear > years.nLastYear)
        return RowFigure::None;
    nOrigin = nAccidentYear - years.nFirstYear;
    nDevelopment = nEvaluationYear - nAccidentYear;
    if (nDevelopment < 0 || nDevelopment > years.nLastDevelopment)
        return RowFigure::OutOfShape;
    if (!parseDouble(value, dValue))
        return RowFigure::OutOfShape;
    return RowFigure::Cell;
}

void CompanyDirectory::readHeader(std::vector<std::string>& vecNames, int nColumns) {
    m_directory.readQuotedRow(vecNames, nColumns);
    for (std::string& strName : vecNames)
        stripQuotes(strName);
}

bool CompanyDirectory::findForward(const std::string& strCompany, std::string& strName) {
    for (;;) {
        if (m_directory.readQuotedRow(m_vecRow, 2) < 2) {
            m_directory.rewind();
            m_directory.readQuotedRow(m_vecRow, 1);
            return false;
        }
        if (m_vecRow[0] == strCompany)
            break;
    }
    strName = m_vecRow[1];
    stripQuotes(strName);
    return true;
}

void CompanyDirectory::readRecord(std::vector<std::string>& vecValues, int nColumns) {
    m_directory.readQuotedRow(vecValues, nColumns, true);
    for (std::string& strValue : vecValues)
        stripQuotes(strValue);
}

std::map<std::string, std::string> CompanyDirectory::readNames() {
    std::map<std::string, std::string> mapNames;
    int nFields = 0;
    while ((nFields = m_directory.readQuotedRow(m_vecRow, 2)) != 0) {
        if (nFields < 2)
            continue;
        stripQuotes(m_vecRow[1]);
        mapNames.emplace(m_vecRow[0], m_vecRow[1]);
    }
    return mapNames;
}

} // namespace ambest
