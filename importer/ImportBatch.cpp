// The batch driver: the file-name pre-scan, the reading of the data files
// block by block, the selection of groups, the 10x10 cut, the industry
// ratios and every way a batch ends.
#include "importer/AMBestImporter.h"

#include "importer/BlockReadAhead.h"
#include "host/ImportServices.h"
#include "host/ZkStringUtil.h"
#include "input/BlockReader.h"
#include "platform/Platform.h"
#include "reference/GroupNames.h"
#include "reference/Vocabulary.h"

#include <boost/date_time/gregorian/gregorian.hpp>

namespace ambest {

namespace {

using zksysbase::ZkStringUtil;

std::wstring wide(const std::string& str) {
    return ZkStringUtil::ConvertStringToWString(str);
}

zkfoundation::DimensionSetSmPtr makeShape(const GroupShape& shape) {
    return zkfoundation::DimensionFactory::CreateDimensionSet(shape.nFirstOrigin, shape.nLastOrigin,
                                                              shape.nLastDevelopment, shape.nLastCalendar,
                                                              shape.nSamplingPeriod, shape.nFirstYear, shape.nOption);
}

} // namespace

//! The arguments and running state of one importBatch call.
struct AMBestImporter::Batch {
    const std::vector<std::wstring>& vecRequestedNames;
    const std::vector<std::wstring>& vecTargetNames;
    std::vector<bool>& vecImported;
    std::vector<unsigned>& vecImportedIDs;
    BatchProgress progress;
    std::wstring& strMessage;
    bool bSkipVariables;
    bool bAllowUpdate;

    //! The triangles of a run start as a copy of the 20x10 template; the
    //! 10x10 cut is written into the 10x10 template.
    DoubleTriangle template20x10{};
    DoubleTriangle template10x10{};
    //! "'path', 'path'": the data files, for the log's header.
    std::wstring strFileList{};
    //! The date word of the newest data file, the document's source.
    std::string strNewestWord{};
    //! The statement year, and whether the data files' names gave it (else the host did).
    int nStatementYear = 0;
    bool bYearFromNames = true;
    //! The years of the rows passed over as out of range, and whether any
    //! block used had data: for a set whose every row lies outside.
    YearsFound outOfRange{};
    bool bAnyData = false;
    //! The percentage read of the current data file when the current block
    //! ended, for the progress.
    double dPercentRead = 0.0;
};

//! The current block of a data file and what the driver decided for it.
struct AMBestImporter::Block {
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
    //! Why startBlock passes the block over (neither: used, or not selected).
    bool bLineNotModelled = false;
    bool bCompanyMissing = false;
    //! The company of the directory record read last, and its name.
    bool bCompanyFound = false;
    std::string strLastCompany;
    std::string strCompanyName;
};

bool AMBestImporter::importBatch(const std::vector<std::wstring>& vecRequestedNames,
                                 const std::vector<std::wstring>& vecTargetNames, std::vector<bool>& vecImported,
                                 std::vector<unsigned>& vecImportedIDs, DualAborterSmPtr pAborter,
                                 std::wstring& strMessage, bool bSkipVariables, bool /*bReserved1*/,
                                 bool /*bReserved2*/, bool bAllowUpdate) {
    // -- reset the results of an earlier batch ------------------------------------
    m_strErrorMessage.clear();
    strMessage.clear();
    m_counters = ImportCounters();
    m_account.clear();
    m_strLogFile.clear();
    vecImported.assign(vecRequestedNames.size(), false);
    vecImportedIDs.clear();

    if (m_vecBatchFiles.empty()) {
        strMessage = L"There is no CSV files to import";
        return false;
    }

    // -- the company directory lies in the folder of the first file ----------------
    // A first path without a folder names a file of the current folder; the
    // directory is then looked for there too, not at the root.
    const std::string strFolder = platform::folderOf(m_vecBatchFiles.front());
    const std::string strGeneralInfo =
        strFolder.empty() ? std::string(kCompanyDirectoryName) : strFolder + "/" + kCompanyDirectoryName;

    // -- the lines of business and the triangle types ---------------------------------
    m_lines.loadLOBTables();
    if (!m_catalogue.registerTriangleTypes(*m_pTGManager, m_strErrorMessage)) {
        strMessage = m_strErrorMessage;
        return false;
    }

    // -- the manager's "Territory" node goes ------------------------------------
    const int nTerritory = m_pTGManager->FindVarNode(L"Territory");
    if (nTerritory != -1)
        m_pTGManager->DeleteVarNode(nTerritory);

    m_industry.clear();
    m_vecImportedGroups.clear();

    // -- the two shapes and their template triangles ---------------------------------
    Batch batch{vecRequestedNames, vecTargetNames, vecImported, vecImportedIDs, BatchProgress(*m_pTGManager, pAborter),
                strMessage, bSkipVariables, bAllowUpdate};
    if (!scanFileNames(batch))
        return false;
    m_pDimensionSet20x10 = makeShape(shape20x10(batch.nStatementYear));
    batch.template20x10 = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDimensionSet20x10)->GetData();
    m_pDimensionSet10x10 = makeShape(shape10x10(batch.nStatementYear));
    batch.template10x10 = zkdata::TriangleGroupMemberFactory::CreateTriangle(m_pDimensionSet10x10)->GetData();

    // -- the log and the batch-update bracket ------------------------------
    if (!m_log.openLog(m_vecBatchFiles.front(), batch.strFileList)) {
        strMessage = L"Failed to create a log file";
        return false;
    }
    m_strLogFile = m_log.path();
    m_pTGManager->SetBatchUpdate(true);

    // -- the directory's lines that its readings cannot take whole, once ----------
    {
        CSVReader directoryFile(strGeneralInfo.c_str());
        if (directoryFile.open())
            CompanyDirectory(directoryFile).accountLines(m_account);
    }

    // -- the data files, read and parsed ahead on a thread of their own -------------
    m_vecTriangles.reserve(32);
    const YearRange years = {firstYear20x10(batch.nStatementYear), batch.nStatementYear, kLastDevelopment};
    BlockReadAhead readAhead(m_vecBatchFiles, m_catalogue, years);
    for (std::size_t nFile = 0; nFile < m_vecBatchFiles.size(); ++nFile) {
        const std::string strPath = m_vecBatchFiles[nFile];
        const BlockEnd outcome = importFile(batch, readAhead, strPath, strGeneralInfo);
        if (outcome == BlockEnd::Done)
            continue;
        if (outcome == BlockEnd::Aborted) {
            // The user aborted; reportProgress has left the batch-update mode.
            strMessage = L"Importing aborted";
        } else {
            // The builder failed, or a file could not be opened (its message
            // is set; before the first file nothing has changed).
            if (outcome == BlockEnd::Failed)
                strMessage = m_strErrorMessage;
            if (outcome == BlockEnd::Failed || nFile != 0)
                m_pTGManager->NotifyChange(kGroupsChanged);
            m_pTGManager->SetBatchUpdate(false);
        }
        m_log.writeAccount(m_account);
        m_log.closeLog(strMessage, false);
        return false;
    }
    return finishBatch(batch);
}

bool AMBestImporter::scanFileNames(Batch& batch) {
    bool bHaveNewest = false;
    boost::gregorian::date newestDate;
    std::vector<DataFileDate> vecDates;
    for (std::size_t n = m_vecBatchFiles.size(); n-- > 0;) {
        const std::string strPath = m_vecBatchFiles[n];
        const std::string strName = platform::fileNameOf(strPath);
        if (ZkStringUtil::CaseInsensitiveEquality(strName, std::string(kLineLookupName), -1, userLocale()) ||
            ZkStringUtil::CaseInsensitiveEquality(strName, std::string(kCompanyDirectoryName), -1, userLocale())) {
            m_vecBatchFiles.erase(m_vecBatchFiles.begin() + static_cast<std::ptrdiff_t>(n));
            continue;
        }
        std::string strWord;
        boost::gregorian::date date;
        if (!readDataFileDate(strName, strWord, date)) {
            batch.strMessage = L"Invalid file name " + wide(strPath) + L": " + wide(kDataFileNameRule);
            return false;
        }
        if (!bHaveNewest || date > newestDate) {
            bHaveNewest = true;
            newestDate = date;
            batch.strNewestWord = strWord;
        }
        vecDates.insert(vecDates.begin(), DataFileDate{strPath, date});
        if (!batch.strFileList.empty())
            batch.strFileList += L", ";
        batch.strFileList += L"'" + wide(strPath) + L"'";
    }
    if (m_vecBatchFiles.empty()) {
        batch.strMessage = L"There are no data files present";
        return false;
    }
    std::string strYearMessage;
    batch.nStatementYear = statementYearOf(vecDates, batch.bYearFromNames, strYearMessage);
    if (batch.nStatementYear == 0) {
        batch.strMessage = wide(strYearMessage);
        return false;
    }
    return true;
}

int AMBestImporter::statementYearOf(const std::vector<DataFileDate>& vecDates, bool& bFromNames,
                                    std::string& strMessage) const {
    // A host that offers the import's settings may give the year; the names'
    // dates then need not agree.
    const auto* pSettings = dynamic_cast<const zkdata::ImportSettingsProt*>(m_pTGManager.get());
    int nYear = pSettings != nullptr ? pSettings->GetStatementYear() : 0;
    bFromNames = nYear == 0;
    if (bFromNames) {
        strMessage = differentDatesMessage(vecDates);
        if (!strMessage.empty())
            return 0;
        nYear = vecDates.empty() ? 0 : static_cast<int>(vecDates.front().date.year());
    }
    if (nYear < kFirstStatementYear || nYear > kLastStatementYear) {
        strMessage = "The statement year " + std::to_string(nYear) + " is outside " +
                     std::to_string(kFirstStatementYear) + " to " + std::to_string(kLastStatementYear);
        return 0;
    }
    return nYear;
}

AMBestImporter::BlockEnd AMBestImporter::importFile(Batch& batch, BlockReadAhead& readAhead,
                                                    const std::string& strPath, const std::string& strGeneralInfo) {
    // -- the company directory and its header, read anew for every file -------------
    CSVReader directoryFile(strGeneralInfo.c_str());
    if (!directoryFile.open()) {
        batch.strMessage = L"Failed to open General Info.csv";
        return BlockEnd::Unopened;
    }
    CompanyDirectory directory(directoryFile);
    std::vector<std::string> vecHeader;
    directory.readHeader(vecHeader, kDirectoryColumns);
    m_record.m_vecGeneralInfoHeader.clear();
    for (const std::string& strCell : vecHeader) {
        std::wstring strHeader = wide(strCell);
        if (strHeader.size() > kMaxVariableText)
            strHeader.resize(kMaxVariableText);
        m_record.m_vecGeneralInfoHeader.push_back(strHeader);
    }

    // -- the data file, as the reading thread opened it -----------------------------
    if (!readAhead.openNextFile()) {
        batch.strMessage = L"Failed to open " + wide(strPath);
        return BlockEnd::Unopened;
    }

    // -- block by block: a block ends the one before ---------------------------------
    Block block;
    BlockEnd outcome = BlockEnd::Done;
    while (const ReadBlock* pRead = readAhead.nextBlock()) {
        outcome = endBlock(batch, block);
        if (outcome != BlockEnd::Done)
            break;
        batch.dPercentRead = pRead->dPercentAtEnd;
        startBlock(batch, block, directory, pRead->strCompany, pRead->nLOBOrdinal);
        accountForBlock(batch, block, *pRead, strPath);
        if (block.bIgnored)
            continue;
        // A run of a known type with data gives a triangle; its cells are set in file order.
        const bool bKeepFilled = m_builder.keepsFilledCells();
        for (const ReadRun& run : pRead->vecRuns) {
            m_vecTriangles.emplace_back(*run.pType, batch.template20x10);
            TriangleAndTrTypeDetails& entry = m_vecTriangles.back();
            if (bKeepFilled)
                entry.filled = FilledRecord::noCellOf(entry.triangle);
            const zksysbase::DoubleCell* pFirst =
                entry.triangle.GetOriginCount() > 0 ? entry.triangle.Row(0).begin() : nullptr;
            for (std::size_t n = run.nFirstCell; n < run.nFirstCell + run.nCells; ++n) {
                const ReadCell& cell = pRead->vecCells[n];
                zksysbase::DoubleCell& target = entry.triangle.Cell(cell.nOrigin, cell.nDevelopment);
                target = zksysbase::DoubleCell(cell.dValue);
                if (bKeepFilled)
                    entry.filled.fillAt(static_cast<std::size_t>(&target - pFirst));
            }
            entry.filled.compact();
        }
        block.bHasData = !pRead->vecRuns.empty();
    }
    if (outcome == BlockEnd::Done) {
        m_account.merge(readAhead.fileAccount());
        outcome = endBlock(batch, block);
    }
    return outcome;
}

void AMBestImporter::accountForBlock(Batch& batch, const Block& block, const ReadBlock& read,
                                     const std::string& strPath) {
    if (block.bLineNotModelled && read.bLOBUnreadable) {
        m_account.merge(read.account);
    } else if (block.bLineNotModelled) {
        m_account.designCount(UnusedReason::LineNotModelled, strPath, read.strLOBText) += read.nRows;
    } else if (block.bCompanyMissing) {
        m_account.addRow(UnusedReason::CompanyMissing, strPath, read.nFirstLine, read.strCompany, read.strLOBText,
                         read.strFirstRow);
    } else if (!block.bIgnored) {
        m_account.merge(read.account);
        batch.outOfRange.add(read.outOfRange);
        batch.bAnyData = batch.bAnyData || !read.vecRuns.empty();
    }
}

void AMBestImporter::startBlock(Batch& batch, Block& block, CompanyDirectory& directory, std::string_view company,
                                int nLOBOrdinal) {
    block.bOpen = true;
    block.strCompany.assign(company.data(), company.size());
    block.nLOBOrdinal = nLOBOrdinal;
    block.bIgnored = true;
    block.bHasData = false;
    block.bIndustry = false;
    block.bLineNotModelled = false;
    block.bCompanyMissing = false;
    m_vecTriangles.clear();

    // -- a known line and a company of the directory ---------------------------------
    const std::string* pCode = m_lines.code(nLOBOrdinal);
    if (pCode == nullptr) {
        block.bLineNotModelled = true;
        return;
    }
    if (!block.bCompanyFound || block.strCompany != block.strLastCompany) {
        // The directory is searched forward from where it is; a miss counts,
        // is logged and rewinds it.
        if (!directory.findForward(block.strCompany, block.strCompanyName)) {
            ++m_counters.m_nMissingInGeneralInfo;
            m_log.logMissingCompany(block.strCompany);
            block.bCompanyMissing = true;
            return;
        }
        block.strLastCompany = block.strCompany;
        block.bCompanyFound = true;
        if (!batch.bSkipVariables)
            directory.readRecord(m_record.m_vecGeneralInfoValues, kDirectoryColumns);
    }
    block.bIndustry = block.strLastCompany == kIndustryCompany;

    // -- the names, and whether they are wanted ----------------------------------------
    std::string strName20x10;
    std::string strName10x10;
    makeTGNames(block.strCompanyName, block.strCompany, *pCode, strName20x10, strName10x10);
    block.strName20x10 = wide(strName20x10);
    block.strName10x10 = wide(strName10x10);

    // A requested name is built under the target name at its index; with no
    // requested names every group is built.
    auto select = [&](std::wstring& strName, std::size_t& nIndex) {
        for (std::size_t i = 0; i < batch.vecRequestedNames.size(); ++i) {
            if (batch.vecRequestedNames[i] == strName) {
                nIndex = i;
                strName = batch.vecTargetNames.at(i);
                return true;
            }
        }
        return batch.vecRequestedNames.empty();
    };
    block.bWant20x10 = select(block.strName20x10, block.nIndex20x10);
    block.bWant10x10 = select(block.strName10x10, block.nIndex10x10);
    block.bIgnored = !block.bWant20x10 && !block.bWant10x10;
}

AMBestImporter::BlockEnd AMBestImporter::endBlock(Batch& batch, Block& block) {
    if (!block.bOpen || block.bIgnored || !block.bHasData)
        return BlockEnd::Done;

    auto percent = [&]() {
        if (!batch.vecRequestedNames.empty())
            return static_cast<int>(batch.vecImportedIDs.size() * 100 / batch.vecRequestedNames.size());
        return static_cast<int>(batch.dPercentRead);
    };
    if (!batch.progress.reportProgress(percent(), block.strName20x10, true))
        return BlockEnd::Aborted;
    const std::size_t nTriangles = m_vecTriangles.size();

    if (block.bWant20x10 && !buildGroup(batch, block, true))
        return BlockEnd::Failed;

    // -- the 10x10 group, cut from the triangles as the 20x10 build left them -------
    if (!block.bWant10x10)
        return BlockEnd::Done;
    if (!batch.progress.reportProgress(percent(), block.strName10x10, true))
        return BlockEnd::Aborted;
    if (m_vecTriangles.size() > nTriangles)
        m_vecTriangles.erase(m_vecTriangles.begin() + static_cast<std::ptrdiff_t>(nTriangles), m_vecTriangles.end());
    const int nLastOrigin = m_pDimensionSet10x10->GetLastOrigin();
    for (TriangleAndTrTypeDetails& entry : m_vecTriangles) {
        for (int i = 0; i <= nLastOrigin; ++i) {
            const int nLastDev = m_pDimensionSet10x10->GetLastDevelopmentOf(i);
            for (int j = 0; j <= nLastDev; ++j)
                batch.template10x10.SetCell(i, j, entry.triangle.Cell(i + kCutFirstOrigin, j));
        }
        batch.template10x10.SetIncremental(entry.triangle.IsIncremental());
        entry.filled = filledCut(entry.triangle, entry.filled, kCutFirstOrigin, batch.template10x10);
        entry.triangle = batch.template10x10;
    }
    return buildGroup(batch, block, false) ? BlockEnd::Done : BlockEnd::Failed;
}

bool AMBestImporter::buildGroup(Batch& batch, Block& block, bool b20x10) {
    GroupBuildInput input;
    input.strGroupName = b20x10 ? block.strName20x10 : block.strName10x10;
    input.nLOBOrdinal = block.nLOBOrdinal;
    input.pDimensionSet = b20x10 ? m_pDimensionSet20x10 : m_pDimensionSet10x10;
    input.b20x10 = b20x10;
    input.bAllowUpdate = batch.bAllowUpdate;
    input.bSkipVariables = batch.bSkipVariables;
    const GroupBuildResult result = m_builder.buildTriangleGroup(input, m_vecTriangles, m_record);
    switch (result.eOutcome) {
    case BuildOutcome::Failed:
        m_strErrorMessage = result.strErrorMessage;
        return false;
    case BuildOutcome::Created:
        ++m_counters.m_nCreated;
        break;
    case BuildOutcome::Updated:
        ++m_counters.m_nUpdated;
        break;
    case BuildOutcome::Skipped:
        ++m_counters.m_nSkipped;
        break;
    }
    m_log.logGroup(input.strGroupName, outcomeText(result.eOutcome));

    // The industry's ratios of a line come from its 20x10 group when that is built.
    if (block.bIndustry && (b20x10 || !block.bWant20x10))
        m_industry.keepIndustryRatios(block.nLOBOrdinal, result.dLossRatio, result.dSurvivalRatio);
    const std::size_t nIndex = b20x10 ? block.nIndex20x10 : block.nIndex10x10;
    if (result.nGroupID != 0)
        m_vecImportedGroups.push_back(
            ImportedGroup{result.nGroupID, block.nLOBOrdinal, result.dLossRatio, result.dSurvivalRatio, b20x10});
    if (!batch.vecImported.empty())
        batch.vecImported.at(nIndex) = result.nGroupID != 0;
    if (result.nGroupID != 0)
        batch.vecImportedIDs.push_back(result.nGroupID);
    return true;
}

std::wstring AMBestImporter::everyRowOutsideLine(const Batch& batch) const {
    if (batch.bAnyData || batch.outOfRange.empty())
        return std::wstring();
    const int nYear = batch.nStatementYear;
    const YearsFound& found = batch.outOfRange;
    std::string strLine = "\nevery row is outside accident years " + std::to_string(firstYear20x10(nYear)) + "-" +
                          std::to_string(nYear) + " of the statement year " + std::to_string(nYear) +
                          (batch.bYearFromNames ? " named in the file names" : " given for the import") +
                          "; the rows have accident years " + std::to_string(found.nFirstAccident) + "-" +
                          std::to_string(found.nLastAccident);
    if (found.nLastAccident <= nYear && found.nFirstAccident >= firstYear20x10(nYear))
        strLine += " and evaluation years up to " + std::to_string(found.nLastEvaluation);
    return wide(strLine);
}

bool AMBestImporter::finishBatch(Batch& batch) {
    m_pTGManager->NotifyChange(kGroupsChanged);
    bool bResult = batch.progress.reportProgress(100, L"Importing is completed", true);
    if (bResult) {
        bResult = batch.progress.reportProgress(0, L"Preparing to calculate relative ratios", false);
        if (bResult && !m_industry.empty())
            bResult = batch.bAllowUpdate
                          ? m_relativeRatios.calcRelativeRatiosByLine(m_vecImportedGroups, m_industry, batch.progress,
                                                                      m_strErrorMessage)
                          : m_relativeRatios.calcRelativeRatiosOfBatch(m_vecImportedGroups, m_industry,
                                                                       batch.progress, m_strErrorMessage);
    }
    m_pTGManager->NotifyChange(kGroupsChanged);
    m_pTGManager->SetBatchUpdate(false);
    if (m_pTGManager->GetDocumentState() == 1 && bResult)
        m_pTGManager->SetDocumentSource(wide(batch.strNewestWord));
    batch.strMessage = m_strErrorMessage + m_log.makeSummary(m_counters) + everyRowOutsideLine(batch);
    m_log.writeAccount(m_account);
    m_log.closeLog(batch.strMessage, true);
    return bResult;
}

} // namespace ambest
