// bench_reserving: every reserving method on every paid and incurred triangle
// of a document, against the floor of reading those triangles' cells.
//
//   bench_reserving --db FILE [--repeat N]
//
// The floor loads every group of the document with its members and turns its
// paid (PL(C)) and incurred (IL(C)) triangles and its earned premiums (EP)
// into plain rows: what any reader of the same figures pays. The methods then
// run on those rows in memory: the development figures, and the chain ladder,
// Mack, Bornhuetter-Ferguson, Cape Cod and Benktander (each alone, then all
// five together, with the industry's loss ratio as the expected one), and all
// five again with an exponential tail. Each is timed on one thread; with
// --repeat N the best of N runs is kept. The table gives seconds and the
// ratio of each to the floor.
#include "benchmarks/BestOf.h"
#include "document_store/DocumentStore.h"
#include "tgimport/Development.h"
#include "tgimport/Reserves.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::bestOf;

//! One triangle read from the document, with what its methods need.
struct Loaded {
    tgimport::TriangleFigures figures;
    development::Premiums premiums;
    unsigned nIndustry = 0;   //!< the industry group of its line and shape (0: none)
};

struct Document {
    std::vector<Loaded> vecTriangles;
    std::map<std::pair<unsigned, std::string>, std::size_t> mapByGroup;   //!< (group, triangle) -> index
    std::size_t nGroups = 0;
};

//! The floor: every group read as a view, its paid and incurred cells and premiums as rows.
Document readDocument(docstore::DocumentStore& store) {
    Document document;
    const std::vector<docstore::GroupSummary> vecGroups = store.groupSummaries();
    const tgimport::IndustryIndex index(vecGroups);
    for (const docstore::GroupSummary& summary : vecGroups) {
        docstore::GroupView group;
        if (!store.loadGroupView(summary.nID, group))
            continue;
        ++document.nGroups;
        const development::Premiums premiums = tgimport::earnedPremiums(group);
        for (const char* szName : {"PL(C)", "IL(C)"}) {
            const docstore::TriangleView* pTriangle = tgimport::memberTriangle(group, szName);
            if (!pTriangle || pTriangle->bIncremental)
                continue;
            Loaded loaded;
            loaded.figures.strName = szName;
            loaded.figures.nFirstYear = summary.nFirstYear;
            loaded.figures.nDevelopments = summary.nDevelopments;
            loaded.figures.vecRows = tgimport::developmentRows(*pTriangle);
            loaded.premiums = premiums;
            loaded.nIndustry = index.find(summary);
            document.mapByGroup[{summary.nID, szName}] = document.vecTriangles.size();
            document.vecTriangles.push_back(std::move(loaded));
        }
    }
    return document;
}

//! The development figures of every triangle (what the methods start from).
void developAll(Document& document) {
    for (Loaded& loaded : document.vecTriangles)
        loaded.figures.figures =
            development::computeDevelopment(loaded.figures.vecRows, loaded.figures.nDevelopments);
}

//! \p options on every triangle; the sum of the total reserves (so that nothing is optimised away).
double reserveAll(const Document& document, const tgimport::ReserveOptions& options) {
    double dSum = 0.0;
    for (const Loaded& loaded : document.vecTriangles) {
        tgimport::IndustrySide industry;
        const tgimport::IndustrySide* pIndustry = nullptr;
        const auto it = document.mapByGroup.find({loaded.nIndustry, loaded.figures.strName});
        if (it != document.mapByGroup.end()) {
            industry.pFigures = &document.vecTriangles[it->second].figures;
            industry.premiums = document.vecTriangles[it->second].premiums;
            pIndustry = &industry;
        }
        const tgimport::TriangleReserves reserves =
            tgimport::triangleReserves(loaded.figures, loaded.premiums, pIndustry, options);
        for (const tgimport::MethodReserves& method : reserves.vecMethods)
            dSum += method.reserves.total.dReserve.value_or(0.0) + method.reserves.total.dStdError.value_or(0.0);
    }
    return dSum;
}

[[noreturn]] void usage(const char* szError) {
    if (szError)
        std::fprintf(stderr, "bench_reserving: %s\n", szError);
    std::fprintf(stderr, "usage: bench_reserving --db FILE [--repeat N]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string strDocument;
    int nRepeat = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == "-h" || strArg == "--help")
            usage(nullptr);
        if (i + 1 >= argc)
            usage(("missing value after " + strArg).c_str());
        const std::string strValue = argv[++i];
        if (strArg == "--db")
            strDocument = strValue;
        else if (strArg == "--repeat")
            nRepeat = std::max(1, std::atoi(strValue.c_str()));
        else
            usage(("unknown option " + strArg).c_str());
    }
    if (strDocument.empty())
        usage("--db is required");

    docstore::DocumentStore store(strDocument, docstore::kReadOnly);
    Document document;
    const double dRead = bestOf(nRepeat, [&] {
        const docstore::ReadSnapshot snapshot(store);
        document = readDocument(store);
    });
    const double dDevelop = bestOf(nRepeat, [&] { developAll(document); });

    struct Measure {
        std::string strName;
        tgimport::ReserveOptions options;
    };
    std::vector<Measure> vecMeasures;
    for (tgimport::Method eMethod : tgimport::allMethods()) {
        Measure measure{tgimport::methodName(eMethod), {}};
        measure.options.vecMethods = {eMethod};
        vecMeasures.push_back(measure);
    }
    Measure all{"all five", {}};
    all.options.vecMethods = tgimport::allMethods();
    vecMeasures.push_back(all);
    all.strName = "all five, exponential tail";
    all.options.tail = development::TailChoice::curve(development::TailCurve::Exponential);
    vecMeasures.push_back(all);

    std::printf("%zu groups, %zu paid and incurred triangles; best of %d runs, one thread\n\n", document.nGroups,
                document.vecTriangles.size(), nRepeat);
    std::printf("| Measurement | Seconds | Ratio to reading the cells |\n|---|---:|---:|\n");
    std::printf("| reading the cells (floor) | %.3f | 1.00 |\n", dRead);
    std::printf("| development figures | %.3f | %.2f |\n", dDevelop, dDevelop / dRead);
    double dCheck = 0.0;
    for (const Measure& measure : vecMeasures) {
        const double dSeconds = bestOf(nRepeat, [&] { dCheck += reserveAll(document, measure.options); });
        std::printf("| %s | %.3f | %.2f |\n", measure.strName.c_str(), dSeconds, dSeconds / dRead);
    }
    std::fprintf(stderr, "bench_reserving: check sum %g\n", dCheck);
    return 0;
}
