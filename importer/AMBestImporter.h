// The Schedule P importer: the object that the plug-in's factory hands to
// the host, with the state that every step of a batch shares.
//
// Operations are defined by subsystem:
//   importer/AMBestImporter.cpp     construction, formatting, small queries
//   importer/ImportBatch.cpp        importBatch, reportProgress, the data-file reading
//   importer/ImportLog.cpp          the import log
//   importer/CheckBatchFiles.cpp    checkBatchFiles
//   reference/*.cpp                 lines of business, triangle types, group names
//   build/*.cpp                     buildTriangleGroup, derived triangles, variables
//   postprocess/RelativeRatios.cpp  the relative ratios
#pragma once

#include "host/DataModel.h"
#include "host/DualAborter.h"
#include "host/TGImporter.h"
#include "reference/TriangleTypes.h"

#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ambest {

struct GroupBuild;

using zkdata::DataTriangleSmPtr;
using zkdata::DoubleTriangle;
using zkdata::ExposureObjectSmPtr;
using zkdata::ModellingSetSmPtr;
using zkdata::PremiumsObjectSmPtr;
using zkdata::ZkTriangleGroupMgrSmPtr;
using zkdata::ZkTriangleGroupSmPtr;
using zkfoundation::DimensionSetSmPtr;
using zkfoundation::TGVariable;
using zkfoundation::TrGrMemberID;
using zksysbase::DualAborterSmPtr;

//! The user's default locale (made from the empty name on first use), which
//! the case-insensitive name comparisons use.
//! \warning throws std::runtime_error when the user's locale is not installed.
const std::locale& userLocale();

//! One group built by a batch, for the relative ratios.
struct ImportedGroup {
    unsigned nGroupID;
    int nLOBOrdinal;
    double dLossRatio;
    double dSurvivalRatio;
    bool b20x10;
};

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

protected:
    // The operations and state below are protected so that tests reach them
    // through a derived probe; the host only sees the virtual interface.

    // -- batch driver and progress ------------------------------------------
    //! One progress report on the first (\p bFirstLine) or second line.
    //! \return false when the user has aborted (after NotifyChange(8) and SetBatchUpdate(false)).
    bool reportProgress(int nPercent, const std::wstring& strText, DualAborterSmPtr pAborter, bool bFirstLine);

    // -- import log ---------------------------------------------------------
    //! Creates the log for \p strFirstDataFile and writes its header.
    //! \return false when the file cannot be created.
    //! \warning throws std::runtime_error when there is no temporary folder.
    bool openLog(const std::string& strFirstDataFile, const std::wstring& strFileListText);
    //! The line of a block whose company is not in the directory.
    void logMissingCompany(const std::string& strCompanyNumber);
    //! A group line: the name and " created", " updated" or " skipped".
    void logGroup(const std::wstring& strGroupName, const wchar_t* szOutcome);
    //! The summary of the four counters.
    std::wstring makeSummary();
    //! Writes the closing text and closes the log.
    void closeLog(const std::wstring& strMessage, bool bNormalEnd);

    // -- reference tables and names ------------------------------------------
    void loadLOBTables();
    bool registerTriangleTypes();
    //! \pre the suffix leaves room for the company name ("nCompNameMaxSize > 0").
    void makeTGNames(const std::string& strCompanyName, const std::string& strCompanyNumber,
                     const std::string& strLOBCode, std::string& strName20x10, std::string& strName10x10);

    // -- group building -------------------------------------------------------
    // GroupBuild (build/GroupBuild.h) is the working state of one
    // buildTriangleGroup call that its steps share.
    bool addMembers(GroupBuild& build);
    bool deriveTriangles(GroupBuild& build);
    bool buildVariables(GroupBuild& build);
    //! Sets m_strErrorMessage to the group name followed by \p szMessage; \return false.
    bool failBuild(const std::wstring& strGroupName, const wchar_t* szMessage);
    bool buildTriangleGroup(const std::wstring& strGroupName, bool bAllowUpdate, int nLOBOrdinal,
                            bool bSkipVariables, unsigned& nGroupID);
    DataTriangleSmPtr CreateTriangleWithData(ZkTriangleGroupSmPtr pGroup, const std::wstring& strName,
                                             const DoubleTriangle& data, int nType, bool bIncremental);
    ModellingSetSmPtr CreateDatasetForTriangle(DataTriangleSmPtr pTriangle, ZkTriangleGroupSmPtr pGroup,
                                               const std::wstring& strName);
    ExposureObjectSmPtr CreateExposure(ZkTriangleGroupSmPtr pGroup, const std::vector<double>& vecValues,
                                       const std::wstring& strName);
    bool checkPaidLosses(const DoubleTriangle& cumulative, const DoubleTriangle& incremental, int nStartRow,
                         double& dLatestPaidSum, int& nNonPositive);
    ModellingSetSmPtr AggregateTriangles(DataTriangleSmPtr pA, DataTriangleSmPtr pB, ZkTriangleGroupSmPtr pGroup,
                                         double dWeightA, double dWeightB, const std::wstring& strName, int nType,
                                         bool bIncremental);
    bool DecumulateTriangle(const std::wstring& strCumulative, const std::wstring& strIncremental,
                            ZkTriangleGroupSmPtr pGroup, std::vector<ModellingSetSmPtr>& vecNewSets);
    bool linkCaseReserves(ZkTriangleGroupSmPtr pGroup, const std::wstring& strSet, const std::wstring& strTriangle);
    ModellingSetSmPtr createNormalisedDataset(ZkTriangleGroupSmPtr pGroup, const std::wstring& strSource,
                                              const std::wstring& strNew, ExposureObjectSmPtr pExposure);
    std::string makeBandLabel(int nKind, double dValue);
    bool AddTGVar(const std::wstring& strName, const std::string& strValue, std::vector<TGVariable>& vecVars,
                  bool bUpdate);

    // -- relative ratios ------------------------------------------------------
    bool calcRelativeRatiosOfBatch(DualAborterSmPtr pAborter);
    bool calcRelativeRatiosByLine(DualAborterSmPtr pAborter);

    // -- state, in declaration order -------------------------------------------
    std::map<int, std::string> m_mapLOBOrdinalToLOBCode;
    std::map<int, std::string> m_mapLOBOrdinalToLOBDescription;
    DimensionSetSmPtr m_pDimensionSet;
    DimensionSetSmPtr m_pDimensionSet20x10;
    DimensionSetSmPtr m_pDimensionSet10x10;
    std::wstring m_strErrorMessage;
    int m_nSkipped = 0;
    int m_nCreated = 0;
    int m_nUpdated = 0;
    int m_nMissingInGeneralInfo = 0;
    std::map<unsigned, TrTypeDetails> m_mapTrTypeDetails;
    std::vector<TriangleAndTrTypeDetails> m_vecTriangles;
    std::vector<std::wstring> m_vecGeneralInfoHeader;
    std::vector<std::string> m_vecGeneralInfoValues;
    std::map<int, double> m_mapIndustryLossRatio;
    std::map<int, double> m_mapIndustrySurvivalRatio;
    std::vector<ImportedGroup> m_vecImportedGroups;
    double m_dLossRatio = std::numeric_limits<double>::quiet_NaN();
    double m_dSurvivalRatio = std::numeric_limits<double>::quiet_NaN();
    std::ostringstream m_ossFixed2;
    std::ostringstream m_ossFixed0;
    std::wostringstream m_wossGrouped;
    std::wofstream m_logFile;
    std::wistringstream m_wissNumber;
    std::vector<std::wstring> m_vecGrossTriangleNames;
};

} // namespace ambest
