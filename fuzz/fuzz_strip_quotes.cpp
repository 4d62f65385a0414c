// stripQuotes: one double quote goes from the end, then one from the start,
// and nothing else changes.
#include "fuzz/FuzzSupport.h"
#include "input/CSVReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    std::string str = strInput;
    ambest::stripQuotes(str);

    std::size_t nBegin = 0;
    std::size_t nEnd = strInput.size();
    if (nEnd > 0 && strInput[nEnd - 1] == '"')
        --nEnd;
    if (nBegin < nEnd && strInput[nBegin] == '"')
        ++nBegin;
    const std::string strExpected = strInput.substr(nBegin, nEnd - nBegin);
    FUZZ_EXPECT(str == strExpected, fuzzsupport::show(str) + " expected " + fuzzsupport::show(strExpected));

    // A second call takes the next pair, if any: the result only ever shrinks by at most two.
    ambest::stripQuotes(str);
    FUZZ_EXPECT(str.size() + 2 >= strExpected.size(), fuzzsupport::show(str));
    return 0;
}
