// The file-set check: which triangle groups a chosen set of Schedule P files
// would give, each with the data file it comes from.
#include "importer/AMBestImporter.h"

#include "host/ZkStringUtil.h"
#include "input/BlockReader.h"
#include "input/NumberParse.h"
#include "platform/Platform.h"
#include "reference/GroupNames.h"
#include "reference/Vocabulary.h"

#include <map>
#include <string>
#include <vector>

namespace ambest {

namespace {

//! True for the two files of the set that are not data files.
bool isFixedFile(const std::string& strPath) {
    const std::string strFileName = platform::fileNameOf(strPath);
    return zksysbase::ZkStringUtil::CaseInsensitiveEquality(strFileName, kLineLookupName, -1, userLocale()) ||
           zksysbase::ZkStringUtil::CaseInsensitiveEquality(strFileName, kCompanyDirectoryName, -1, userLocale());
}

//! The company directory next to the first file of the list.
std::string companyDirectoryPath(const std::string& strFirstPath) {
    const std::string strFolder = platform::folderOf(strFirstPath);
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
    m_lines.loadLOBTables();

    // -- the names of the data files and their one date, as the import checks them
    // before it reads anything
    std::vector<DataFileDate> vecDates;
    for (const std::string& strPath : vecFiles) {
        if (isFixedFile(strPath))
            continue;
        std::string strWord;
        boost::gregorian::date date;
        if (!readDataFileDate(platform::fileNameOf(strPath), strWord, date)) {
            strMessage = "Invalid file name " + strPath + ": " + kDataFileNameRule;
            return m_setTGDescriptors;
        }
        vecDates.push_back(DataFileDate{strPath, date});
    }
    bool bYearFromNames = true;
    if (!vecDates.empty() && statementYearOf(vecDates, bYearFromNames, strMessage) == 0)
        return m_setTGDescriptors;

    // -- the company directory: number to name -----------------------------------
    // The numbers are matched as text, as the import matches them, so that the
    // check lists what the import makes ("0655" is not company 655).
    std::map<std::string, std::string> mapCompanyNames;
    {
        CSVReader directoryFile(strDirectoryPath.c_str());
        if (!directoryFile.open()) {
            strMessage = "Failed to open " + strDirectoryPath;
            return m_setTGDescriptors;
        }
        CompanyDirectory directory(directoryFile);
        directory.skipHeader();
        mapCompanyNames = directory.readNames();
    }

    // -- the data files: the first two fields of each row, one look-up a block ------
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
        BlockReader reader(data, 2);
        reader.skipHeader();
        while (reader.nextRow()) {
            if (!reader.startsBlock())
                continue;
            const int nLOBOrdinal = reader.lobOrdinal();
            const auto itCompany = mapCompanyNames.find(std::string(reader.company()));
            const std::string* pLOBCode = m_lines.code(nLOBOrdinal);
            if (itCompany == mapCompanyNames.end() || pLOBCode == nullptr)
                continue;
            makeTGNames(itCompany->second, std::string(reader.company()), *pLOBCode, strName20x10, strName10x10);
            // A name already in the set keeps the file that yielded it first.
            m_setTGDescriptors.insert(TGDescriptor(strName20x10, strPath));
            m_setTGDescriptors.insert(TGDescriptor(strName10x10, strPath));
        }
    }
    return m_setTGDescriptors;
}

} // namespace ambest
