// A view of the importer's reference-table operations and state for tests.
#pragma once

#include "importer/AMBestImporter.h"
#include "standin_host/StandIn.h"

namespace reference_test {

class ImporterProbe : public ambest::AMBestImporter {
public:
    explicit ImporterProbe(standin::ManagerSmPtr pManager) : AMBestImporter(pManager) {}

    using AMBestImporter::loadLOBTables;
    using AMBestImporter::makeTGNames;
    using AMBestImporter::registerTriangleTypes;

    using AMBestImporter::m_mapLOBOrdinalToLOBCode;
    using AMBestImporter::m_mapLOBOrdinalToLOBDescription;
    using AMBestImporter::m_mapTrTypeDetails;
    using AMBestImporter::m_strErrorMessage;
};

} // namespace reference_test
