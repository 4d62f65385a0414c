// The plain split of CSVReader::readRow against the stream splitting that
// its contract describes: a line from the file, then one getline up to the
// next comma per slot. The input holds the operations and the file
// (decodeReaderInput); the operations are run in turn (counts, reuse of the
// line, rewinds) until the file has been read through and one more round has
// been made.
#include "fuzz/FuzzSupport.h"
#include "input/CSVReader.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;

//! The split as the contract words it: each slot takes everything up to the
//! next comma; a slot fails only when nothing at all is left.
int referenceSplit(const std::string& strLine, int nCount, std::vector<std::string>& row) {
    row.assign(static_cast<std::size_t>(nCount), std::string());
    std::istringstream iss(strLine);
    for (int i = 0; i < nCount; ++i) {
        if (!std::getline(iss, row[static_cast<std::size_t>(i)], ','))
            return i;
    }
    return nCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<ReaderOp> vecOps;
    std::string strContent;
    bool bPadded = false;
    if (!decodeReaderInput(pData, nSize, vecOps, strContent, bPadded))
        return 0;
    const std::size_t nOps = vecOps.size();

    static const std::string s_strPath = scratchFolder("plain") + "/data.csv";
    writeFile(s_strPath, strContent.data(), strContent.size());

    ambest::CSVReader reader(s_strPath.c_str());
    FUZZ_EXPECT(reader.open(), s_strPath);
    LineModel model(strContent);
    // Past the padding line, which a count of 0 consumes without splitting.
    // While it is the current line, reuses of it are left out.
    bool bOnPadding = false;
    auto skipPadding = [&]() {
        if (!bPadded)
            return;
        std::vector<std::string> vecNone;
        FUZZ_EXPECT(reader.readRow(vecNone, 0) == 0 && model.readLine(), "padding");
        bOnPadding = true;
    };
    skipPadding();

    std::vector<std::string> row = {"left", "over"};
    std::vector<std::string> expected;
    const std::size_t nSteps = (model.lineCount() + 2) * nOps;
    for (std::size_t nStep = 0; nStep < nSteps; ++nStep) {
        const ReaderOp& op = vecOps[nStep % nOps];
        if (op.bRewind) {
            reader.rewind();
            model.rewind();
            skipPadding();
        } else if (op.bReuseLine && bOnPadding) {
            continue;
        } else {
            const int nGot = reader.readRow(row, op.nCount, op.bReuseLine);
            int nExpected = 0;
            const bool bAdvanced = !op.bReuseLine && model.readLine();
            if (bAdvanced)
                bOnPadding = false;
            if (!op.bReuseLine && !bAdvanced)
                expected.assign(static_cast<std::size_t>(op.nCount), std::string());
            else
                nExpected = referenceSplit(model.line(), op.nCount, expected);
            FUZZ_EXPECT(nGot == nExpected, "count " + std::to_string(op.nCount) + " on " + show(model.line()) +
                                               ": got " + std::to_string(nGot) + ", expected " +
                                               std::to_string(nExpected));
            FUZZ_EXPECT(row == expected, show(row) + " expected " + show(expected));
        }
        FUZZ_EXPECT(reader.currentLine() == model.line(), show(reader.currentLine()) + " expected " + show(model.line()));
        FUZZ_EXPECT(reader.percentRead() == model.percentRead(),
                    std::to_string(reader.percentRead()) + " expected " + std::to_string(model.percentRead()));
    }
    return 0;
}
