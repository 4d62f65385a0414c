// The Schedule P importer: the object that the plug-in's factory hands to
// the host. It composes the stages, each in a folder of its own:
//   input/        the CSV reader, the block reader, the company directory
//   reference/    lines of business, triangle types, group names, the vocabulary
//   groupbuild/   the group builder
//   postprocess/  the relative ratios and the batch's progress reports
// and defines, by file:
//   importer/AMBestImporter.cpp     construction and the small queries
//   importer/ImportBatch.cpp        importBatch: the batch driver
//   importer/CheckBatchFiles.cpp    checkBatchFiles
//   importer/ImportLog.cpp          the import log (a class of its own)
#pragma once

#include "groupbuild/GroupBuilder.h"
#include "host/DataModel.h"
#include "host/DualAborter.h"
#include "host/TGImporter.h"
#include "importer/ImportLog.h"
#include "input/DataFileName.h"
#include "input/RowAccount.h"
#include "postprocess/RelativeRatios.h"
#include "reference/LinesOfBusiness.h"
#include "reference/TriangleTypes.h"
#include "reference/UserLocale.h"

#include <string>
#include <vector>

namespace ambest {

using zksysbase::DualAborterSmPtr;

class AMBestImporter : public zkdata::TGImporter {
public:
    explicit AMBestImporter(ZkTriangleGroupMgrSmPtr pManager);
    ~AMBestImporter() override;

    std::string getFileFilter() const override;
    bool isValidExtension(const char* szExtension) const override;
    const TGDescriptorSet& checkBatchFiles(const std::vector<std::string>& vecFiles,
                                           std::string& strMessage) override;
    int defaultQueryA(int nQuery) const override;
    bool importBatch(const std::vector<std::wstring>& vecRequestedNames,
                     const std::vector<std::wstring>& vecTargetNames, std::vector<bool>& vecImported,
                     std::vector<unsigned>& vecImportedIDs, DualAborterSmPtr pAborter, std::wstring& strMessage,
                     bool bSkipVariables, bool bReserved1, bool bReserved2, bool bAllowUpdate) override;
    int defaultQueryB(int nQuery) const override;

    //! The rows the last batch read but did not use (written beside its log).
    const RowAccount& account() const { return m_account; }
    //! The last batch's log: the system's error number of its first write
    //! that failed, 0 when it was written whole or the batch made no log.
    int logError() const { return m_strLogFile.empty() ? 0 : m_log.logError(); }
    //! The same of the account beside the log (0 also when it had nothing to write).
    int accountError() const { return m_strLogFile.empty() ? 0 : m_log.accountError(); }

protected:
    // The stages and the state of a batch are protected so that tests reach
    // them through a derived probe; the host only sees the virtual interface.
    struct Batch;
    struct Block;
    //! Where a block's handing over to the builder (or a file) left the batch:
    //! on, aborted by the user, the builder failed, a file could not be opened.
    enum class BlockEnd { Done, Aborted, Failed, Unopened };

    //! The file-name pre-scan, from the last entry to the first: drops the
    //! fixed files, lists the data files and finds the newest date word.
    bool scanFileNames(Batch& batch);
    //! The statement year of the data files \p vecDates: the host's when it
    //! gives one (\p bFromNames false), else the year of the one date every
    //! file names. \return 0 with \p strMessage when the dates differ or
    //! the year is outside the years an import takes.
    int statementYearOf(const std::vector<DataFileDate>& vecDates, bool& bFromNames, std::string& strMessage) const;
    //! Reads one data file block by block; \return where its last block left the batch.
    BlockEnd importFile(Batch& batch, class BlockReadAhead& readAhead, const std::string& strPath,
                        const std::string& strGeneralInfo);
    //! Decides for a new block: known line, company in the directory, names wanted.
    void startBlock(Batch& batch, Block& block, class CompanyDirectory& directory, std::string_view company,
                    int nLOBOrdinal);
    //! Puts what the block \p read leaves unused into the batch's account, as
    //! startBlock decided for it: its own account when the block is used, its
    //! rows as a count when its line is not modelled, its first row when its
    //! company is missing, nothing when it is not selected.
    //! A used block's out-of-range years and whether it had data go into \p batch.
    void accountForBlock(Batch& batch, const Block& block, const struct ReadBlock& read, const std::string& strPath);
    //! The end of a block: a block with data goes to the builder, 20x10 then 10x10.
    BlockEnd endBlock(Batch& batch, Block& block);
    //! Builds one group of the block; \return false when the build failed.
    bool buildGroup(Batch& batch, Block& block, bool b20x10);
    //! The end of the batch: the relative ratios, the document's source, the summary.
    bool finishBatch(Batch& batch);
    //! A line for the summary when no block had data and rows were out of
    //! range: the window, and the years the rows have; else empty.
    std::wstring everyRowOutsideLine(const Batch& batch) const;

    LinesOfBusiness m_lines;
    TriangleTypeCatalogue m_catalogue;
    GroupBuilder m_builder;
    RelativeRatios m_relativeRatios;
    DimensionSetSmPtr m_pDimensionSet20x10;
    DimensionSetSmPtr m_pDimensionSet10x10;
    std::wstring m_strErrorMessage;
    ImportCounters m_counters;
    RowAccount m_account;
    //! The current company's directory record, for the variables.
    DirectoryRecord m_record;
    //! The triangles of the current block, one for each run of a known type.
    std::vector<TriangleAndTrTypeDetails> m_vecTriangles;
    IndustryRatios m_industry;
    std::vector<ImportedGroup> m_vecImportedGroups;
    ImportLog m_log;
};

} // namespace ambest
