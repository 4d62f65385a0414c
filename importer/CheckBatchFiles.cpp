// The file-set check: which triangle groups a chosen set of Schedule P files
// would give, each with the data file it comes from.
#include "importer/AMBestImporter.h"

#include "host/ZkStringUtil.h"
#include "input/CSVReader.h"
#include "input/NumberParse.h"

#include <boost/filesystem/path.hpp>

#include <map>
#include <string>
#include <vector>

namespace ambest {

namespace {

const char* const kCompanyDirectoryName = "General Info.csv";
const char* const kLineLookupName = "line lookup.csv";

//! True for the two files of the set that are not data files.
bool isFixedFile(const std::string& strPath) {
    const std::string strFileName = boost::filesystem::path(strPath).filename().string();
    return zksysbase::ZkStringUtil::CaseInsensitiveEquality(strFileName, kLineLookupName, -1, userLocale()) ||
           zksysbase::ZkStringUtil::CaseInsensitiveEquality(strFileName, kCompanyDirectoryName, -1, userLocale());
}

//! The company directory next to the first file of the list.
std::string companyDirectoryPath(const std::string& strFirstPath) {
    const std::string strFolder = boost::filesystem::path(strFirstPath).parent_path().string();
    // A bare file name lies in the working folder, not in the root folder.
    if (strFolder.empty())
        return kCompanyDirectoryName;
    return strFolder + "/" + kCompanyDirectoryName;
}

} // namespace

const AMBestImporter::TGDescriptorSet& AMBestImporter::checkBatchFiles(const std::vector<std::string>& vecFiles,
                                                                       std::string& strMessage) {
    strMessage.clear();
    m_setTGDescriptors.clear();
    m_vecBatchFiles = vecFiles;
    if (vecFiles.empty()) {
        strMessage = "CSV files list is empty";
        return m_setTGDescriptors;
    }

    const std::string strDirectoryPath = companyDirectoryPath(vecFiles.front());
    loadLOBTables();

    // Company directory: number to name; the first line of a number wins.
    // Lines of one field and lines without a number are passed over.
    std::map<int, std::string> mapCompanyNames;
    {
        CSVReader directory(strDirectoryPath.c_str());
        if (!directory.open()) {
            strMessage = "Failed to open " + strDirectoryPath;
            return m_setTGDescriptors;
        }
        std::vector<std::string> vecRow;
        directory.readRow(vecRow, 0);
        int nFields = 0;
        while ((nFields = directory.readQuotedRow(vecRow, 2)) != 0) {
            int nCompany = 0;
            if (nFields < 2 || !parseInt(vecRow[0], nCompany))
                continue;
            stripQuotes(vecRow[1]);
            mapCompanyNames.emplace(nCompany, vecRow[1]);
        }
    }

    // Data files: only the first two fields of each row, and only rows that
    // change the company or the line are looked up.
    std::vector<std::string> vecRow;
    std::string strName20x10;
    std::string strName10x10;
    for (const std::string& strPath : vecFiles) {
        if (isFixedFile(strPath))
            continue;
        CSVReader data(strPath.c_str());
        if (!data.open()) {
            strMessage = "Failed to open " + strPath;
            return m_setTGDescriptors;
        }
        data.readRow(vecRow, 0);
        std::string strLastCompany;
        std::string strLastLine;
        int nFields = 0;
        while ((nFields = data.readRow(vecRow, 2)) != 0) {
            if (nFields < 2)
                continue;
            if (vecRow[0] == strLastCompany && vecRow[1] == strLastLine)
                continue;
            strLastCompany = vecRow[0];
            strLastLine = vecRow[1];

            int nCompany = 0;
            int nLOBOrdinal = 0;
            if (!parseInt(vecRow[0], nCompany) || !parseInt(vecRow[1], nLOBOrdinal))
                continue;
            const auto itCompany = mapCompanyNames.find(nCompany);
            const auto itLOBCode = m_mapLOBOrdinalToLOBCode.find(nLOBOrdinal);
            if (itCompany == mapCompanyNames.end() || itLOBCode == m_mapLOBOrdinalToLOBCode.end())
                continue;
            makeTGNames(itCompany->second, vecRow[0], itLOBCode->second, strName20x10, strName10x10);
            // A name already in the set keeps the file that yielded it first.
            m_setTGDescriptors.insert(TGDescriptor(strName20x10, strPath));
            m_setTGDescriptors.insert(TGDescriptor(strName10x10, strPath));
        }
    }
    return m_setTGDescriptors;
}

} // namespace ambest
