// screen.csv and lookback.csv of an export.
#include "tgimport/PeerExport.h"

#include "tgimport/LookBackTable.h"
#include "tgimport/OutFile.h"
#include "tgimport/ScreenTable.h"
#include "tgimport/TextFormat.h"

#include <map>
#include <set>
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

} // namespace

void exportPeerFigures(docstore::DocumentStore& store, const std::string& strDir,
                       const std::vector<GroupRecord>& vecGroups) {
    // The exported groups by line and shape.
    std::map<std::pair<std::string, std::string>, std::set<unsigned>> mapLines;
    for (const GroupRecord& record : vecGroups)
        if (!record.strLineCode.empty())
            mapLines[{record.strLineCode, record.shape()}].insert(record.nID);

    // Every group of the document once: the peers of each line.
    std::size_t nTotal = 0;
    const std::vector<GroupRecord> vecAll = mapLines.empty() ? std::vector<GroupRecord>()
                                                             : selectGroups(store, GroupFilter(), nTotal);
    const boost::filesystem::path dir(strDir);
    OutFile screen(dir / kPeerCsvFiles[0]);
    OutFile lookback(dir / kPeerCsvFiles[1]);
    bool bFirst = true;
    for (const auto& [key, setIDs] : mapLines) {
        const std::string strPrefix = csvField(key.first) + "," + csvField(key.second) + ",";
        ScreenRequest request;
        request.strLine = key.first;
        request.strShape = key.second;
        LineData data;
        try {
            data = readLine(store, vecAll, key.first, key.second, request.strTriangle);
        } catch (const LineError&) {
            continue;  // no group of this line has the triangle: nothing to set against
        }
        const ScreenResult result = screenOf(data, request);
        RecordTable screenTable = screenRecords(result, &setIDs);
        screen.write(rowsOf(screenTable, strPrefix, bFirst));

        LookBackRequest back;
        back.strLine = key.first;
        back.strShape = key.second;
        back.vecMethods.clear();
        for (const LookBackMethodName& method : lookBackMethods())
            back.vecMethods.push_back(method.szName);
        RecordTable lookTable = lookBackRecords(lookBackOf(std::move(data), back), &setIDs);
        lookback.write(rowsOf(lookTable, strPrefix, bFirst));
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
