// The importer object: construction and the small queries of the host's
// importer interface.
#include "importer/AMBestImporter.h"

#include <cstring>

namespace ambest {

// Sets up the importer's stages around the host's triangle-group manager and answers the host's
// small queries: the file filter, the extension check and two queries that give 0 for every
// argument.
AMBestImporter::AMBestImporter(ZkTriangleGroupMgrSmPtr pManager)
    : zkdata::TGImporter(pManager), m_builder(*m_pTGManager, m_lines), m_relativeRatios(*m_pTGManager, m_lines) {}

AMBestImporter::~AMBestImporter() = default;

std::string AMBestImporter::getFileFilter() const {
    return "CSV from A.M.Best (*.csv)|*.csv";
}

bool AMBestImporter::isValidExtension(const char* szExtension) const {
    // The extension comes without its dot: "csv" and "CSV" pass, ".csv" has four characters and
    // fails, as does null.
    if (!szExtension || std::strlen(szExtension) != 3)
        return false;
    static const char s_szCsv[] = "csv";
    for (int i = 0; i < 3; ++i) {
        char c = szExtension[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != s_szCsv[i])
            return false;
    }
    return true;
}

int AMBestImporter::defaultQueryA(int /*nQuery*/) const {
    return 0;
}

int AMBestImporter::defaultQueryB(int /*nQuery*/) const {
    return 0;
}

} // namespace ambest
