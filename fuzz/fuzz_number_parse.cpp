// The number reading of input/NumberParse.h against extraction from a
// std::istringstream in the classic locale, its definition: both must take
// the same texts and give the same values (doubles bit for bit).
#include "fuzz/FuzzSupport.h"
#include "input/NumberParse.h"

#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace {

using fuzzsupport::show;

//! Extraction of a T from \p str in the classic locale; false when the stream fails.
template <class T>
bool streamRead(const std::string& str, T& value) {
    std::istringstream iss(str);
    iss.imbue(std::locale::classic());
    iss >> value;
    return !iss.fail();
}

std::uint64_t bitsOf(double d) {
    std::uint64_t n = 0;
    std::memcpy(&n, &d, sizeof n);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);

    int nStream = 0;
    int nParsed = 12345;
    const bool bIntStream = streamRead(strText, nStream);
    const bool bIntParsed = ambest::parseInt(strText, nParsed);
    FUZZ_EXPECT(bIntStream == bIntParsed, "int " + show(strText));
    FUZZ_EXPECT(!bIntParsed || nParsed == nStream,
                "int " + show(strText) + ": " + std::to_string(nParsed) + " vs " + std::to_string(nStream));
    FUZZ_EXPECT(bIntParsed || nParsed == 12345, "int left changed on " + show(strText));

    unsigned nUStream = 0;
    unsigned nUParsed = 12345;
    const bool bUStream = streamRead(strText, nUStream);
    const bool bUParsed = ambest::parseUnsigned(strText, nUParsed);
    FUZZ_EXPECT(bUStream == bUParsed, "unsigned " + show(strText));
    FUZZ_EXPECT(!bUParsed || nUParsed == nUStream,
                "unsigned " + show(strText) + ": " + std::to_string(nUParsed) + " vs " + std::to_string(nUStream));
    FUZZ_EXPECT(bUParsed || nUParsed == 12345, "unsigned left changed on " + show(strText));

    double dStream = 0.0;
    double dParsed = 12345.0;
    const bool bDStream = streamRead(strText, dStream);
    const bool bDParsed = ambest::parseDouble(strText, dParsed);
    FUZZ_EXPECT(bDStream == bDParsed, "double " + show(strText) + (bDStream ? ": the stream reads it" : ": the stream fails"));
    FUZZ_EXPECT(!bDParsed || bitsOf(dParsed) == bitsOf(dStream), "double " + show(strText));
    FUZZ_EXPECT(bDParsed || bitsOf(dParsed) == bitsOf(12345.0), "double left changed on " + show(strText));
    return 0;
}
