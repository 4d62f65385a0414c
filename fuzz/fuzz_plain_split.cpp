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
    std::vector<std::string> row = {"left", "over"};
    std::vector<std::string> expected;
    return runReaderSession<ambest::CSVReader>(
        pData, nSize, "plain", "data.csv",
        [&](ambest::CSVReader& reader, const ReaderOp& op, const std::string& strLine, bool bAdvanced) {
            const int nGot = reader.readRow(row, op.nCount, op.bReuseLine);
            int nExpected = 0;
            if (!op.bReuseLine && !bAdvanced)
                expected.assign(static_cast<std::size_t>(op.nCount), std::string());
            else
                nExpected = referenceSplit(strLine, op.nCount, expected);
            FUZZ_EXPECT(nGot == nExpected, "count " + std::to_string(op.nCount) + " on " + show(strLine) +
                                               ": got " + std::to_string(nGot) + ", expected " +
                                               std::to_string(nExpected));
            FUZZ_EXPECT(row == expected, show(row) + " expected " + show(expected));
        });
}
