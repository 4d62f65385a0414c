// The host's importer base class, through whose virtual operations the host
// drives an importer plug-in.
#pragma once

#include "host/DataModel.h"
#include "host/DualAborter.h"
#include "host/HostApi.h"

#include <set>
#include <string>
#include <vector>

namespace zkdata {

class ZK_HOST_API TGImporter {
public:
    //! A group that a file set holds: its name and its data file. Ordered by name alone.
    struct TGDescriptor {
        std::string strName;
        std::string strFile;
        TGDescriptor(const std::string& name, const std::string& file) : strName(name), strFile(file) {}
        bool operator<(const TGDescriptor& o) const { return strName < o.strName; }
    };
    typedef std::set<TGDescriptor> TGDescriptorSet;

    explicit TGImporter(ZkTriangleGroupMgrSmPtr pManager);
    virtual ~TGImporter();

    //! The file-dialog filter: description, '|', wildcard.
    virtual std::string getFileFilter() const = 0;
    virtual bool isValidExtension(const char* szExtension) const = 0;
    //! Stores \p vecFiles as the batch file list and answers the groups they
    //! hold; a non-empty \p strMessage tells a failure.
    virtual const TGDescriptorSet& checkBatchFiles(const std::vector<std::string>& vecFiles,
                                                   std::string& strMessage) = 0;
    virtual int defaultQueryA(int nQuery) const = 0;
    //! Imports one group from one file; importers that only import batches answer false.
    virtual bool importTriGroup(const std::string& strFile, const std::string& strGroupName,
                                ZkTriangleGroupSmPtr pGroup, std::string& strMessage, bool bFlag1, bool bFlag2,
                                bool bFlag3);
    virtual void setBatchFiles(const std::vector<std::string>& vecFiles);
    virtual bool importBatch(const std::vector<std::wstring>& vecRequestedNames,
                             const std::vector<std::wstring>& vecTargetNames, std::vector<bool>& vecImported,
                             std::vector<unsigned>& vecImportedIDs, zksysbase::DualAborterSmPtr pAborter,
                             std::wstring& strMessage, bool bSkipVariables, bool bReserved1, bool bReserved2,
                             bool bAllowUpdate) = 0;
    //! The path of the log the last batch wrote; empty when it wrote none.
    virtual std::wstring getLogFile() const;
    virtual int defaultQueryB(int nQuery) const = 0;

protected:
    TGDescriptorSet m_setTGDescriptors;
    ZkTriangleGroupMgrSmPtr m_pTGManager;
    std::vector<std::string> m_vecBatchFiles;
    std::wstring m_strLogFile;
};

} // namespace zkdata
