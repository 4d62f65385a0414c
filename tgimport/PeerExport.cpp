// screen.csv and lookback.csv of an export.
#include "tgimport/PeerExport.h"

#include "tgimport/LookBackTable.h"
#include "tgimport/OutFile.h"
#include "tgimport/ScreenTable.h"
#include "tgimport/TextFormat.h"

#include "tgimport/ExportPipeline.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace tgimport {

const char* const kPeerCsvFiles[2] = {"screen.csv", "lookback.csv"};

namespace {

//! The records of \p table as CSV lines after "LINE,SHAPE,"; with \p bHeader
//! the header line first.
std::string rowsOf(const RecordTable& table, const std::string& strPrefix, bool bHeader) {
    const std::string strCsv = table.format("csv");
    std::string strOut;
    std::size_t nAt = 0;
    for (bool bFirst = true; nAt < strCsv.size(); bFirst = false) {
        const std::size_t nEnd = strCsv.find("\r\n", nAt);
        if (!bFirst)
            strOut += strPrefix + strCsv.substr(nAt, nEnd - nAt) + "\r\n";
        else if (bHeader)
            strOut += "line,shape," + strCsv.substr(nAt, nEnd - nAt) + "\r\n";
        nAt = nEnd + 2;
    }
    return strOut;
}

//! The rows of the exported groups of one line and shape in the screen and the look back.
struct LineRows {
    //! Both empty when no group of the line has the triangle: nothing to set against.
    std::optional<RecordTable> screen;
    std::optional<RecordTable> lookback;
};

//! The screen and the look back of the line \p strLine and shape \p strShape
//! (every group of them a peer), the rows of \p setIDs.
LineRows lineRows(docstore::DocumentStore& store, const std::string& strLine, const std::string& strShape,
                  const std::set<unsigned>& setIDs) {
    LineRows rows;
    ScreenRequest request;
    request.strLine = strLine;
    request.strShape = strShape;
    // The line's groups, picked by the end of their names as the importer
    // gives them ("_WC_10x10"): the store parses the variables of those alone.
    GroupFilter peers;
    peers.vecNameEnds.push_back("_" + strLine + "_" + strShape);
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecPeers = selectGroups(store, peers, nTotal);
    LineData data;
    try {
        data = readLine(store, vecPeers, strLine, strShape, request.strTriangle, &setIDs);
    } catch (const LineError&) {
        return rows;
    }
    // The screen sets the group against every peer; the look back of a group
    // takes its own triangle alone, so only the exported groups are looked back on.
    ScreenResult screen = screenOf(std::move(data), request);
    rows.screen = screenRecords(screen, &setIDs);
    LookBackRequest back;
    back.strLine = strLine;
    back.strShape = strShape;
    back.vecMethods.clear();
    for (const LookBackMethodName& method : lookBackMethods())
        back.vecMethods.push_back(method.szName);
    rows.lookback = lookBackRecords(lookBackOf(std::move(screen.data), back, &setIDs), &setIDs);
    return rows;
}

//! lineRows of every line and shape of \p vecKeys, in their order: a few at a
//! time on threads of their own, each reading through a read-only connection
//! of its own (opened while \p store's read transaction holds the document's
//! state, as ExportPipeline.h says).
std::vector<LineRows> everyLineRows(docstore::DocumentStore& store,
                                    const std::vector<std::pair<std::pair<std::string, std::string>, std::set<unsigned>>>& vecKeys) {
    std::vector<LineRows> vecRows(vecKeys.size());
    std::atomic<std::size_t> nNext{0};
    std::mutex mutexFailure;
    std::exception_ptr pFailure;
    auto work = [&](docstore::DocumentStore& own) {
        for (std::size_t k = nNext++; k < vecKeys.size(); k = nNext++) {
            {
                const std::lock_guard<std::mutex> lock(mutexFailure);
                if (pFailure)
                    return;
            }
            try {
                vecRows[k] = lineRows(own, vecKeys[k].first.first, vecKeys[k].first.second, vecKeys[k].second);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutexFailure);
                if (!pFailure)
                    pFailure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> vecThreads;
    // Half the export's threads: the groups' files are formatted meanwhile.
    const std::size_t nThreads = std::min<std::size_t>(
        {kExportThreads / 2, std::max(1u, std::thread::hardware_concurrency()), vecKeys.size()});
    for (std::size_t k = 1; k < nThreads; ++k)
        vecThreads.emplace_back([&] {
            try {
                docstore::DocumentStore own(store.path(), docstore::kReadOnly);
                const docstore::ReadSnapshot snapshot(own);
                work(own);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutexFailure);
                if (!pFailure)
                    pFailure = std::current_exception();
            }
        });
    work(store);
    for (std::thread& thread : vecThreads)
        thread.join();
    if (pFailure)
        std::rethrow_exception(pFailure);
    return vecRows;
}

} // namespace

void exportPeerFigures(docstore::DocumentStore& store, const std::string& strDir,
                       const std::vector<GroupRecord>& vecGroups) {
    // The exported groups by line and shape.
    std::map<std::pair<std::string, std::string>, std::set<unsigned>> mapLines;
    for (const GroupRecord& record : vecGroups)
        if (!record.strLineCode.empty())
            mapLines[{record.strLineCode, record.shape()}].insert(record.nID);

    const std::vector<std::pair<std::pair<std::string, std::string>, std::set<unsigned>>> vecKeys(mapLines.begin(),
                                                                                               mapLines.end());
    const std::vector<LineRows> vecRows = everyLineRows(store, vecKeys);
    const boost::filesystem::path dir(strDir);
    OutFile screen(dir / kPeerCsvFiles[0]);
    OutFile lookback(dir / kPeerCsvFiles[1]);
    bool bFirst = true;
    for (std::size_t k = 0; k < vecKeys.size(); ++k) {
        if (!vecRows[k].screen)
            continue;
        const std::string strPrefix = csvField(vecKeys[k].first.first) + "," + csvField(vecKeys[k].first.second) + ",";
        screen.write(rowsOf(*vecRows[k].screen, strPrefix, bFirst));
        lookback.write(rowsOf(*vecRows[k].lookback, strPrefix, bFirst));
        bFirst = false;
    }
    if (bFirst) {
        // No exported group belongs to a line: the headers alone.
        screen.write("line,shape," + [] {
            std::string str;
            for (const std::string& strName : screenColumns(10))
                str += (str.empty() ? "" : ",") + strName;
            return str;
        }() + "\r\n");
        lookback.write("line,shape," + [] {
            std::string str;
            for (const std::string& strName : lookBackColumns())
                str += (str.empty() ? "" : ",") + strName;
            return str;
        }() + "\r\n");
    }
    screen.close();
    lookback.close();
}

} // namespace tgimport
