// Expansion of the paths given to list and import.
#include "tgimport/InputPaths.h"

#include <boost/filesystem.hpp>

#include "host/ZkStringUtil.h"
#include "input/DataFileName.h"
#include "reference/Vocabulary.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace tgimport {

std::vector<std::string> expandInputPaths(const std::vector<std::string>& vecPaths,
                                          const std::function<bool(const std::string&)>& isValidExtension) {
    std::vector<std::string> vecFiles;
    // A file given twice (the same path, a folder and a file in it, two names
    // of one file) is read once, where it first comes: read twice, its groups
    // would be made twice, and the second would refuse the import midway.
    std::set<std::pair<dev_t, ino_t>> setTaken;
    const auto add = [&](const std::string& strFile) {
        struct stat info;
        if (::stat(strFile.c_str(), &info) != 0 || setTaken.insert({info.st_dev, info.st_ino}).second)
            vecFiles.push_back(strFile);
    };
    for (const std::string& strPath : vecPaths) {
        boost::system::error_code ec;
        const fs::file_status status = fs::status(strPath, ec);
        if (!fs::exists(status))
            throw InputError("no such file or folder: " + strPath);
        if (!fs::is_directory(status)) {
            add(strPath);
            continue;
        }
        std::vector<std::string> vecInFolder;
        fs::directory_iterator it(strPath, ec);
        if (ec)
            throw InputError("cannot read the folder " + strPath + ": " + ec.message());
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                throw InputError("cannot read the folder " + strPath + ": " + ec.message());
            const fs::path& entry = it->path();
            if (!fs::is_regular_file(it->status()))
                continue;
            const std::string strExt = entry.extension().string();
            if (strExt.size() > 1 && isValidExtension(strExt.substr(1)))
                vecInFolder.push_back(entry.filename().string());
        }
        if (vecInFolder.empty())
            throw InputError("the folder " + strPath + " holds no .csv file");
        std::sort(vecInFolder.begin(), vecInFolder.end());
        for (const std::string& strName : vecInFolder)
            add((fs::path(strPath) / strName).string());
    }
    return vecFiles;
}

std::string companyDirectoryOf(const std::string& strFirstFile) {
    const std::string strFolder = fs::path(strFirstFile).parent_path().string();
    return strFolder.empty() ? std::string(ambest::kCompanyDirectoryName) : strFolder + "/" + ambest::kCompanyDirectoryName;
}

std::vector<std::string> dataFilesOf(const std::vector<std::string>& vecFiles, const std::locale& loc) {
    using zksysbase::ZkStringUtil;
    std::vector<std::string> vecData;
    for (const std::string& strPath : vecFiles) {
        const std::string strName = fs::path(strPath).filename().string();
        if (!ZkStringUtil::CaseInsensitiveEquality(strName, ambest::kLineLookupName, -1, loc) &&
            !ZkStringUtil::CaseInsensitiveEquality(strName, ambest::kCompanyDirectoryName, -1, loc))
            vecData.push_back(strPath);
    }
    return vecData;
}

std::string firstUnopenableDataFile(const std::vector<std::string>& vecFiles, const std::locale& loc) {
    for (const std::string& strPath : dataFilesOf(vecFiles, loc)) {
        // The size first: it fails for a folder or a pipe, which opening
        // would accept (and, for a pipe, wait on).
        boost::system::error_code ec;
        fs::file_size(strPath, ec);
        if (ec)
            return strPath;
        std::FILE* pFile = std::fopen(strPath.c_str(), "r");
        if (!pFile)
            return strPath;
        std::fclose(pFile);
    }
    return std::string();
}

std::string invalidFileNameMessage(const std::vector<std::string>& vecDataFiles) {
    for (const std::string& strPath : vecDataFiles) {
        std::string strWord;
        boost::gregorian::date date;
        if (!ambest::readDataFileDate(fs::path(strPath).filename().string(), strWord, date))
            return "Invalid file name " + strPath + ": " + ambest::kDataFileNameRule;
    }
    return std::string();
}

} // namespace tgimport
