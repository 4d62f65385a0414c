// Blocks and runs of a data file, the fields of a row that count, and the
// company directory.
#include "input/BlockReader.h"

namespace ambest {


BlockReader::BlockReader(CSVReader& data, int nFields) : m_data(data), m_nFields(nFields) {}

void BlockReader::skipHeader() {
    m_data.readRowViews(m_vecRow, 0);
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
