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

//! Extraction of a T from \p str in the classic locale; false when the stream
//! fails. \p bWhole: nothing but blanks follows the number.
template <class T>
bool streamRead(const std::string& str, T& value, bool* pbWhole = nullptr) {
    std::istringstream iss(str);
    iss.imbue(std::locale::classic());
    iss >> value;
    const bool bRead = !iss.fail();
    if (pbWhole != nullptr) {
        iss >> std::ws;
        *pbWhole = bRead && iss.peek() == std::char_traits<char>::eof();
    }
    return bRead;
}

//! The whole reading of a field agrees with the stream: a number when the
//! stream reads one and only blanks follow, followed by more when it reads
//! one and more follows, none when it reads none.
template <class T, class ReadWhole>
void expectWhole(const std::string& strText, const char* szKind, ReadWhole&& readWhole) {
    T streamValue{};
    bool bWhole = false;
    const bool bRead = streamRead(strText, streamValue, &bWhole);
    T value{};
    const ambest::FieldNumber eField = readWhole(strText, value);
    const ambest::FieldNumber eExpected =
        !bRead ? ambest::FieldNumber::None : (bWhole ? ambest::FieldNumber::Whole : ambest::FieldNumber::Trailing);
    FUZZ_EXPECT(eField == eExpected, std::string("whole ") + szKind + " " + show(strText));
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

    expectWhole<int>(strText, "int", [](const std::string& str, int& n) { return ambest::readWholeInt(str, n); });
    expectWhole<unsigned>(strText, "unsigned",
                          [](const std::string& str, unsigned& n) { return ambest::readWholeUnsigned(str, n); });
    expectWhole<double>(strText, "double",
                        [](const std::string& str, double& d) { return ambest::readWholeDouble(str, d); });
    return 0;
}
