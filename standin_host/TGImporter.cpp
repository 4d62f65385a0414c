// The importer base class: what every importer inherits unchanged.
#include "host/TGImporter.h"

namespace zkdata {

TGImporter::TGImporter(ZkTriangleGroupMgrSmPtr pManager) : m_pTGManager(pManager) {}

TGImporter::~TGImporter() = default;

bool TGImporter::importTriGroup(const std::string& /*strFile*/, const std::string& /*strGroupName*/,
                                ZkTriangleGroupSmPtr /*pGroup*/, std::string& strMessage, bool /*bFlag1*/,
                                bool /*bFlag2*/, bool /*bFlag3*/) {
    strMessage = "This importer does not support importing a single triangle group; import the files as a batch.";
    return false;
}

void TGImporter::setBatchFiles(const std::vector<std::string>& vecFiles) {
    m_vecBatchFiles = vecFiles;
}

std::wstring TGImporter::getLogFile() const {
    return m_strLogFile;
}

} // namespace zkdata
