// bench_industry: the screen and the look back of a line of business, against
// the floor of reading the line's groups from the document.
//
//   bench_industry --db FILE --line CODE [--shape 10x10|20x10] [--repeat N]
//
// The floor (read) reads the paid (PL(C)) and "Reserves Held" cells and the
// earned premiums (EP) of the line's groups from the document's rows into
// plain rows: what `tgimport screen` and `lookback` read before they compute.
// Beside it (list), the list of every group of the document with its key
// variables, which the commands read first to find the line's groups. Then, on those rows in memory: the screen (every company's
// factors against the line's, the reserve picture with Mack's standard error
// and Bornhuetter-Ferguson, Mack's two tests), the chain ladder's look back,
// and the look back of all three methods. Each is timed on one thread; with
// --repeat N the best of N runs is kept. The table gives seconds and the
// ratio of each to the floor.
#include "benchmarks/BestOf.h"
#include "document_store/DocumentStore.h"
#include "tgimport/LookBackTable.h"
#include "tgimport/ScreenTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using bench::bestOf;

[[noreturn]] void usage(const char* szError) {
    if (szError)
        std::fprintf(stderr, "bench_industry: %s\n", szError);
    std::fprintf(stderr, "usage: bench_industry --db FILE --line CODE [--shape 10x10|20x10] [--repeat N]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string strDb, strLine, strShape = "10x10";
    int nRepeat = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (i + 1 >= argc)
            usage(("a value is missing after " + strArg).c_str());
        if (strArg == "--db")
            strDb = argv[++i];
        else if (strArg == "--line")
            strLine = argv[++i];
        else if (strArg == "--shape")
            strShape = argv[++i];
        else if (strArg == "--repeat")
            nRepeat = std::max(1, std::atoi(argv[++i]));
        else
            usage(("unknown argument " + strArg).c_str());
    }
    if (strDb.empty() || strLine.empty())
        usage("--db and --line are needed");

    docstore::DocumentStore store(strDb, docstore::kReadOnly);
    std::vector<tgimport::GroupRecord> vecAll;
    const double dList = bestOf(nRepeat, [&] {
        std::size_t nTotal = 0;
        vecAll = tgimport::selectGroups(store, tgimport::GroupFilter(), nTotal);
    });
    tgimport::LineData data;
    const double dRead = bestOf(nRepeat, [&] { data = tgimport::readLine(store, vecAll, strLine, strShape, "PL(C)"); });
    std::size_t nCells = 0;
    for (const tgimport::LineGroup& group : data.vecCompanies)
        for (const auto& row : group.data.vecRows)
            nCells += row.size();

    tgimport::ScreenRequest screen;
    screen.strLine = strLine;
    screen.strShape = strShape;
    std::size_t nFlags = 0;
    const double dScreen = bestOf(nRepeat, [&] {
        const tgimport::ScreenResult result = tgimport::screenOf(data, screen);
        nFlags = 0;
        for (const auto& row : result.screen.vecCompanies)
            nFlags += static_cast<std::size_t>(row.nFlags);
    });
    auto lookBack = [&](const std::vector<std::string>& vecMethods, int& nInside) {
        tgimport::LookBackRequest request;
        request.strLine = strLine;
        request.strShape = strShape;
        request.vecMethods = vecMethods;
        return bestOf(nRepeat, [&] {
            const tgimport::LookBackResult result = tgimport::lookBackOf(data, request);
            nInside = result.vecMethods.front().summary.nInsideTwo;
        });
    };
    int nInside = 0, nInsideAll = 0;
    const double dLookBack = lookBack({"chain-ladder"}, nInside);
    const double dLookBackAll = lookBack({"chain-ladder", "bf", "cape-cod"}, nInsideAll);

    std::printf("Line %s (%s): %zu companies, %zu cells of PL(C); best of %d runs, one thread\n\n", strLine.c_str(),
                strShape.c_str(), data.vecCompanies.size(), nCells, nRepeat);
    std::printf("| Measurement | Time (s) | Time / read | Notes |\n|---|---:|---:|---|\n");
    std::printf("| list | %.4f | %.3f | every group of the document with its key variables (%zu groups) |\n", dList,
                dList / dRead, vecAll.size());
    std::printf("| read | %.4f | 1.00 | the line's PL(C), Reserves Held and EP cells as rows |\n", dRead);
    std::printf("| screen | %.4f | %.3f | %zu flagged factors |\n", dScreen, dScreen / dRead, nFlags);
    std::printf("| lookback, chain ladder | %.4f | %.3f | %d companies inside two standard errors |\n", dLookBack,
                dLookBack / dRead, nInside);
    std::printf("| lookback, three methods | %.4f | %.3f | chain ladder, Bornhuetter-Ferguson, Cape Cod |\n",
                dLookBackAll, dLookBackAll / dRead);
    return 0;
}
