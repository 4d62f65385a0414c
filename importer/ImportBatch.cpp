// The batch import: the file-name pre-scan, the reading of the data files
// block by block, the selection of groups, the 10x10 cut, the industry
// ratios and every way a batch ends; and the progress routine.
#include "importer/AMBestImporter.h"

#include "host/ZkStringUtil.h"
#include "input/CSVReader.h"
#include "input/NumberParse.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/filesystem/path.hpp>

#include <cmath>
#include <sstream>

namespace ambest {

namespace {

using zksysbase::ZkStringUtil;

//! Company number of the industry aggregate.
const char* const kIndustryCompany = "99200";
//! Accident and evaluation years of the data; the first is origin 0 of a 20x10 group.
const int kFirstYear = 1994;
const int kLastYear = 2013;
//! Last development index of both group sizes.
const int kLastDevelopment = 9;
//! Origin of the 20x10 layout that becomes origin 0 of the 10x10 cut (2004).
const int kCutFirstOrigin = 10;
//! Longest header name of the company directory that the variables keep.
const std::size_t kMaxHeaderName = 30;
//! Columns of the company directory and fields of a data row.
const int kDirectoryColumns = 19;
const int kDataFields = 6;
//! The NotifyChange code of a changed set of groups.
const int kGroupsChanged = 8;

std::wstring wide(const std::string& str) {
    return ZkStringUtil::ConvertStringToWString(str);
}

//! The file name less its last extension (everything before the last full stop).
std::string stemOf(const std::string& strFileName) {
    const std::string::size_type nDot = strFileName.find_last_of('.');
    return nDot == std::string::npos ? strFileName : strFileName.substr(0, nDot);
}

//! The third of the words of \p strBase that run up to the next blank (two
//! blanks in a row give an empty word). \return false when there are fewer than three.
bool thirdWord(const std::string& strBase, std::string& strWord) {
    std::istringstream iss(strBase);
    for (int i = 0; i < 3; ++i)
        if (!std::getline(iss, strWord, ' '))
            return false;
    return true;
}

//! The date written as eight digits (year, month, day) at the start of \p strWord.
//! \return false when the eight digits are not there or name no calendar date.
bool readFileDate(const std::string& strWord, boost::gregorian::date& date) {
    // Boost's undelimited parser takes a short text too ("2013123" is 3 December
    // 2013), so the eight digits are checked before it is asked.
    if (strWord.size() < 8)
        return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (strWord[i] < '0' || strWord[i] > '9')
            return false;
    try {
        date = boost::gregorian::from_undelimited_string(strWord.substr(0, 8));
    } catch (const std::exception&) {
        return false;
    }
    return !date.is_special();
}

//! Where a block's handing over to the builder left the batch.
enum class BlockEnd { Done, Aborted, Failed };

//! The current block of a data file and what the driver decided for it.
struct Block {
    bool bOpen = false;
    std::string strCompany;
    int nLOBOrdinal = -1;
    bool bIgnored = false;
    bool bHasData = false;
    bool bIndustry = false;
    std::wstring strName20x10;
    std::wstring strName10x10;
    bool bWant20x10 = false;
    bool bWant10x10 = false;
    std::size_t nIndex20x10 = 0;
    std::size_t nIndex10x10 = 0;
};

//! The current run of a block. A run of a recognised type keeps its triangle
//! as the last entry of m_vecTriangles while it is read (bPending); the entry
//! is dropped again when the run ends without data.
struct Run {
    std::string strTypeText;
    bool bRecognised = false;
    bool bHasData = false;
    bool bPending = false;
};

} // namespace

bool AMBestImporter::reportProgress(int nPercent, const std::wstring& strText, DualAborterSmPtr pAborter,
                                    bool bFirstLine) {
    if (!pAborter)
        return true;
    if (bFirstLine) {
        pAborter->ReportProgress1(nPercent);
        pAborter->ChangeText1(strText);
    } else {
        pAborter->ReportProgress2(nPercent);
        pAborter->ChangeText2(strText);
    }
    pAborter->CheckForUserAbort();
    if (!pAborter->IsAborted())
        return true;
    m_pTGManager->NotifyChange(kGroupsChanged);
    m_pTGManager->SetBatchUpdate(false);
    return false;
}

bool AMBestImporter::importBatch(const std::vector<std::wstring>& vecRequestedNames,
                                 const std::vector<std::wstring>& vecTargetNames, std::vector<bool>& vecImported,
                                 std::vector<unsigned>& vecImportedIDs, DualAborterSmPtr pAborter,
                                 std::wstring& strMessage, bool bSkipVariables, bool /*bReserved1*/,
                                 bool /*bReserved2*/, bool bAllowUpdate) {
    // -- 1. Reset ---------------------------------------------------------------
    m_strErrorMessage.clear();
    strMessage.clear();
    m_nSkipped = 0;
    m_nCreated = 0;
    m_nUpdated = 0;
    m_nMissingInGeneralInfo = 0;
    m_strLogFile.clear();
    vecImported.assign(vecRequestedNames.size(), false);
    vecImportedIDs.clear();

    // -- 2. Nothing to import ---------------------------------------------------
    if (m_vecBatchFiles.empty()) {
        strMessage = L"There is no CSV files to import";
        return false;
    }

    // -- 3. The folder of the set and its company directory ----------------------
    // A first path without a folder names a file of the current folder; the
    // directory is then looked for there too, not at the root.
    const boost::filesystem::path folder = boost::filesystem::path(m_vecBatchFiles.front()).parent_path();
    const std::string strGeneralInfo =
        folder.empty() ? std::string("General Info.csv") : folder.string() + "/General Info.csv";

    // -- 4., 5. Reference tables -------------------------------------------------
    loadLOBTables();
    if (!registerTriangleTypes()) {
        strMessage = m_strErrorMessage;
        return false;
    }

    // -- 6. The manager's "Territory" node goes ------------------------------------
    const int nTerritory = m_pTGManager->FindVarNode(L"Territory");
    if (nTerritory != -1)
        m_pTGManager->DeleteVarNode(nTerritory);

    // -- 7. Results of an earlier batch ------------------------------------------
    m_mapIndustryLossRatio.clear();
    m_mapIndustrySurvivalRatio.clear();
    m_vecImportedGroups.clear();

    // -- 8. Dimension sets and template triangles ---------------------------------
    m_pDimensionSet20x10 = zkfoundation::DimensionFactory::CreateDimensionSet(0, 19, 9, 19, 3, 1994, 0);
    const DataTriangleSmPtr pHostTemplate20x10 = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDimensionSet20x10);
    const DoubleTriangle template20x10 = pHostTemplate20x10->GetData();
    m_pDimensionSet10x10 = zkfoundation::DimensionFactory::CreateDimensionSet(0, 9, 9, 9, 3, 2004, 0);
    const DataTriangleSmPtr pHostTemplate10x10 = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDimensionSet10x10);
    DoubleTriangle template10x10 = pHostTemplate10x10->GetData();

    // -- 9., 10. File-name pre-scan, from the last entry to the first ---------------
    std::wstring strFileList;
    bool bFirstListed = true;
    bool bHaveNewest = false;
    boost::gregorian::date newestDate;
    std::string strNewestWord;
    for (std::size_t n = m_vecBatchFiles.size(); n-- > 0;) {
        const std::string strPath = m_vecBatchFiles[n];
        const std::string strName = boost::filesystem::path(strPath).filename().string();
        if (ZkStringUtil::CaseInsensitiveEquality(strName, std::string("line lookup.csv"), -1, userLocale()) ||
            ZkStringUtil::CaseInsensitiveEquality(strName, std::string("General Info.csv"), -1, userLocale())) {
            m_vecBatchFiles.erase(m_vecBatchFiles.begin() + static_cast<std::ptrdiff_t>(n));
            continue;
        }
        std::string strWord;
        boost::gregorian::date date;
        if (!thirdWord(stemOf(strName), strWord) || !readFileDate(strWord, date)) {
            strMessage = L"Invalid file name " + wide(strPath);
            return false;
        }
        if (!bHaveNewest || date > newestDate) {
            bHaveNewest = true;
            newestDate = date;
            strNewestWord = strWord;
        }
        if (!bFirstListed)
            strFileList += L", ";
        bFirstListed = false;
        strFileList += L"'" + wide(strPath) + L"'";
    }
    if (m_vecBatchFiles.empty()) {
        strMessage = L"There are no data files present";
        return false;
    }

    // -- 11., 12. The log and the batch-update bracket ------------------------------
    if (!openLog(m_vecBatchFiles.front(), strFileList)) {
        strMessage = L"Failed to create a log file";
        return false;
    }
    m_pTGManager->SetBatchUpdate(true);

    // A file that cannot be opened once the log runs (17).
    auto earlyEnd = [&](bool bFirstFile) {
        if (!bFirstFile)
            m_pTGManager->NotifyChange(kGroupsChanged);
        m_pTGManager->SetBatchUpdate(false);
        closeLog(strMessage, false);
        return false;
    };

    // Rows are read into these two vectors, reused for every row; a data
    // row's fields are views of the reader's current line.
    std::vector<std::string_view> vecRow;
    std::vector<std::string> vecDirectoryRow;
    m_vecTriangles.reserve(32);

    // -- 13. The data files ---------------------------------------------------
    for (std::size_t nFile = 0; nFile < m_vecBatchFiles.size(); ++nFile) {
        const std::string strPath = m_vecBatchFiles[nFile];

        // 13.1 The company directory and its header.
        CSVReader directory(strGeneralInfo.c_str());
        if (!directory.open()) {
            strMessage = L"Failed to open General Info.csv";
            return earlyEnd(nFile == 0);
        }
        directory.readQuotedRow(vecDirectoryRow, kDirectoryColumns);
        m_vecGeneralInfoHeader.clear();
        for (std::string& strCell : vecDirectoryRow) {
            stripQuotes(strCell);
            std::wstring strHeader = wide(strCell);
            if (strHeader.size() > kMaxHeaderName)
                strHeader.resize(kMaxHeaderName);
            m_vecGeneralInfoHeader.push_back(strHeader);
        }

        // 13.2 The data file, less its header.
        CSVReader data(strPath.c_str());
        if (!data.open()) {
            strMessage = L"Failed to open " + wide(strPath);
            return earlyEnd(nFile == 0);
        }
        data.readRowViews(vecRow, 0);

        // 13.3 Block by block.
        Block block;
        Run run;
        bool bCompanyFound = false;
        std::string strLastCompany;
        std::string strCompanyName;

        // Searches the directory forward from its current position; a miss
        // counts, logs and rewinds.
        auto findCompany = [&](const std::string& strCompany) {
            for (;;) {
                if (directory.readQuotedRow(vecDirectoryRow, 2) < 2) {
                    ++m_nMissingInGeneralInfo;
                    logMissingCompany(strCompany);
                    directory.rewind();
                    directory.readQuotedRow(vecDirectoryRow, 1);
                    return false;
                }
                if (vecDirectoryRow[0] == strCompany)
                    break;
            }
            strCompanyName = vecDirectoryRow[1];
            stripQuotes(strCompanyName);
            strLastCompany = strCompany;
            bCompanyFound = true;
            if (!bSkipVariables) {
                directory.readQuotedRow(m_vecGeneralInfoValues, kDirectoryColumns, true);
                for (std::string& strValue : m_vecGeneralInfoValues)
                    stripQuotes(strValue);
            }
            return true;
        };

        // Ends the current run: a pending triangle without data goes again.
        auto finishRun = [&]() {
            if (run.bPending && !run.bHasData)
                m_vecTriangles.pop_back();
            run.bPending = false;
        };

        // 5. and 14. A new block of the key (strCompany, nLOBOrdinal).
        auto startBlock = [&](std::string_view company, int nLOBOrdinal) {
            block.bOpen = true;
            block.strCompany.assign(company.data(), company.size());
            const std::string& strCompany = block.strCompany;
            block.nLOBOrdinal = nLOBOrdinal;
            block.bIgnored = false;
            block.bHasData = false;
            block.bIndustry = false;
            m_vecTriangles.clear();
            run.strTypeText.clear();
            run.bRecognised = false;
            run.bHasData = false;
            run.bPending = false;

            const auto itCode = m_mapLOBOrdinalToLOBCode.find(nLOBOrdinal);
            if (itCode == m_mapLOBOrdinalToLOBCode.end()) {
                block.bIgnored = true;
                return;
            }
            if ((!bCompanyFound || strCompany != strLastCompany) && !findCompany(strCompany)) {
                block.bIgnored = true;
                return;
            }
            block.bIndustry = strLastCompany == kIndustryCompany;

            std::string strName20x10;
            std::string strName10x10;
            makeTGNames(strCompanyName, strCompany, itCode->second, strName20x10, strName10x10);
            block.strName20x10 = wide(strName20x10);
            block.strName10x10 = wide(strName10x10);

            // The selection: a requested name is built under the target name
            // at its index; with no requested names every group is built.
            auto select = [&](std::wstring& strName, std::size_t& nIndex) {
                for (std::size_t i = 0; i < vecRequestedNames.size(); ++i) {
                    if (vecRequestedNames[i] == strName) {
                        nIndex = i;
                        strName = vecTargetNames.at(i);
                        return true;
                    }
                }
                return vecRequestedNames.empty();
            };
            block.bWant20x10 = select(block.strName20x10, block.nIndex20x10);
            block.bWant10x10 = select(block.strName10x10, block.nIndex10x10);
            if (!block.bWant20x10 && !block.bWant10x10)
                block.bIgnored = true;
        };

        // 7. One row of a block that is not ignored.
        auto treatRow = [&]() {
            const std::string_view strType = vecRow[4];
            if (strType != run.strTypeText) {
                finishRun();
                run.strTypeText.assign(strType.data(), strType.size());
                run.bHasData = false;
                run.bRecognised = false;
                unsigned nCode = 0;
                if (parseUnsigned(strType, nCode)) {
                    const auto itType = m_mapTrTypeDetails.find(nCode);
                    if (itType != m_mapTrTypeDetails.end()) {
                        m_vecTriangles.emplace_back(itType->second, template20x10);
                        run.bRecognised = true;
                        run.bPending = true;
                    }
                }
            }
            if (!run.bRecognised || vecRow[2].empty())
                return;
            TriangleAndTrTypeDetails& entry = m_vecTriangles.back();
            const bool bSingleValued = entry.nTypeID == -1;
            if (bSingleValued != vecRow[3].empty() || vecRow[5].empty())
                return;
            int nAccidentYear = 0;
            int nEvaluationYear = 0;
            if (!parseInt(vecRow[2], nAccidentYear))
                return;
            if (bSingleValued)
                nEvaluationYear = nAccidentYear;
            else if (!parseInt(vecRow[3], nEvaluationYear))
                return;
            if (nAccidentYear < kFirstYear || nAccidentYear > kLastYear || nEvaluationYear < kFirstYear ||
                nEvaluationYear > kLastYear)
                return;
            run.bHasData = true;
            block.bHasData = true;
            const int nDevelopment = nEvaluationYear - nAccidentYear;
            if (nDevelopment < 0 || nDevelopment > kLastDevelopment)
                return;
            double dValue = 0.0;
            if (!parseDouble(vecRow[5], dValue))
                return;
            entry.triangle.SetCell(nAccidentYear - kFirstYear, nDevelopment, zksysbase::DoubleCell(dValue));
        };

        // The percentage of a progress report (15.1).
        auto percent = [&]() {
            if (!vecRequestedNames.empty())
                return static_cast<int>(vecImportedIDs.size() * 100 / vecRequestedNames.size());
            return static_cast<int>(data.percentRead());
        };

        // The industry's ratios of a line; the first value of a line stays.
        auto keepIndustryRatios = [&](int nLOBOrdinal) {
            if (!std::isnan(m_dLossRatio) && m_dLossRatio != 0.0)
                m_mapIndustryLossRatio.insert(std::make_pair(nLOBOrdinal, m_dLossRatio));
            if (!std::isnan(m_dSurvivalRatio) && m_dSurvivalRatio != 0.0)
                m_mapIndustrySurvivalRatio.insert(std::make_pair(nLOBOrdinal, m_dSurvivalRatio));
        };

        auto recordGroup = [&](unsigned nGroupID, bool b20x10, std::size_t nIndex) {
            if (nGroupID != 0)
                m_vecImportedGroups.push_back(
                    ImportedGroup{nGroupID, block.nLOBOrdinal, m_dLossRatio, m_dSurvivalRatio, b20x10});
            if (!vecImported.empty())
                vecImported.at(nIndex) = nGroupID != 0;
            if (nGroupID != 0)
                vecImportedIDs.push_back(nGroupID);
        };

        // 16. The triangles cut to accident years 2004 to 2013.
        auto cutTo10x10 = [&]() {
            const int nLastOrigin = m_pDimensionSet10x10->GetLastOrigin();
            for (TriangleAndTrTypeDetails& entry : m_vecTriangles) {
                for (int i = 0; i <= nLastOrigin; ++i) {
                    const int nLastDev = m_pDimensionSet10x10->GetLastDevelopmentOf(i);
                    for (int j = 0; j <= nLastDev; ++j)
                        template10x10.SetCell(i, j, entry.triangle.Cell(i + kCutFirstOrigin, j));
                }
                template10x10.SetIncremental(entry.triangle.IsIncremental());
                entry.triangle = template10x10;
            }
        };

        // 6. and 15. The end of a block: a block with data goes to the builder.
        auto endBlock = [&]() {
            if (!block.bOpen || block.bIgnored || !block.bHasData)
                return BlockEnd::Done;

            // 15.1, 15.2
            if (!reportProgress(percent(), block.strName20x10, pAborter, true))
                return BlockEnd::Aborted;
            finishRun();
            const std::size_t nTriangles = m_vecTriangles.size();

            // 15.3 The 20x10 group.
            if (block.bWant20x10) {
                m_pDimensionSet = m_pDimensionSet20x10;
                unsigned nGroupID = 0;
                if (!buildTriangleGroup(block.strName20x10, bAllowUpdate, block.nLOBOrdinal, bSkipVariables,
                                        nGroupID))
                    return BlockEnd::Failed;
                if (block.bIndustry)
                    keepIndustryRatios(block.nLOBOrdinal);
                recordGroup(nGroupID, true, block.nIndex20x10);
            }

            // 15.4 The 10x10 group, cut from the triangles as the 20x10 build left them.
            if (block.bWant10x10) {
                if (!reportProgress(percent(), block.strName10x10, pAborter, true))
                    return BlockEnd::Aborted;
                if (m_vecTriangles.size() > nTriangles)
                    m_vecTriangles.erase(m_vecTriangles.begin() + static_cast<std::ptrdiff_t>(nTriangles),
                                         m_vecTriangles.end());
                cutTo10x10();
                m_pDimensionSet = m_pDimensionSet10x10;
                unsigned nGroupID = 0;
                if (!buildTriangleGroup(block.strName10x10, bAllowUpdate, block.nLOBOrdinal, bSkipVariables,
                                        nGroupID))
                    return BlockEnd::Failed;
                if (block.bIndustry && !block.bWant20x10)
                    keepIndustryRatios(block.nLOBOrdinal);
                recordGroup(nGroupID, false, block.nIndex10x10);
            }
            return BlockEnd::Done;
        };

        // 4. The rows.
        BlockEnd outcome = BlockEnd::Done;
        for (;;) {
            const int nFields = data.readRowViews(vecRow, kDataFields);
            if (nFields == 0) {
                outcome = endBlock();
                break;
            }
            if (nFields < kDataFields)
                continue;
            int nLOBOrdinal = -1;
            if (!parseInt(vecRow[1], nLOBOrdinal))
                nLOBOrdinal = -1;
            if (!block.bOpen || vecRow[0] != block.strCompany || nLOBOrdinal != block.nLOBOrdinal) {
                outcome = endBlock();
                if (outcome != BlockEnd::Done)
                    break;
                startBlock(vecRow[0], nLOBOrdinal);
            }
            if (!block.bIgnored)
                treatRow();
        }

        // 18. The user aborted; reportProgress has left the batch-update mode.
        if (outcome == BlockEnd::Aborted) {
            strMessage = L"Importing aborted";
            closeLog(strMessage, false);
            return false;
        }
        // 19. The builder failed.
        if (outcome == BlockEnd::Failed) {
            strMessage = m_strErrorMessage;
            m_pTGManager->NotifyChange(kGroupsChanged);
            m_pTGManager->SetBatchUpdate(false);
            closeLog(strMessage, false);
            return false;
        }
    }

    // -- 20. End of the batch -------------------------------------------------
    m_pTGManager->NotifyChange(kGroupsChanged);
    bool bResult = reportProgress(100, L"Importing is completed", pAborter, true);
    if (bResult) {
        bResult = reportProgress(0, L"Preparing to calculate relative ratios", pAborter, false);
        if (bResult && (!m_mapIndustryLossRatio.empty() || !m_mapIndustrySurvivalRatio.empty()))
            bResult = bAllowUpdate ? calcRelativeRatiosByLine(pAborter) : calcRelativeRatiosOfBatch(pAborter);
    }
    m_pTGManager->NotifyChange(kGroupsChanged);
    m_pTGManager->SetBatchUpdate(false);
    if (m_pTGManager->GetDocumentState() == 1 && bResult)
        m_pTGManager->SetDocumentSource(wide(strNewestWord));
    strMessage = m_strErrorMessage + makeSummary();
    closeLog(strMessage, true);
    return bResult;
}

} // namespace ambest
