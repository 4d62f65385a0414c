// makeTGNames: the input is company name, company number and line code,
// separated by line feeds. Expected: the industry's own form for "99200";
// otherwise the assertion "nCompNameMaxSize > 0" with both names untouched
// when the suffix leaves no room, or names of at most 48 characters made of
// the shortened (hand-replaced here) and cut company name and the suffix.
#include "fuzz/FuzzSupport.h"
#include "host/TorvaException.h"
#include "reference/GroupNames.h"

#include <cstdint>
#include <string>

namespace {

using fuzzsupport::show;

//! Every non-overlapping \p strFrom, scanned once from the left, becomes \p strTo.
std::string replaceEvery(const std::string& str, const std::string& strFrom, const std::string& strTo) {
    std::string strOut;
    std::size_t nPos = 0;
    for (;;) {
        const std::size_t nHit = str.find(strFrom, nPos);
        if (nHit == std::string::npos)
            break;
        strOut.append(str, nPos, nHit - nPos);
        strOut += strTo;
        nPos = nHit + strFrom.size();
    }
    strOut.append(str, nPos, std::string::npos);
    return strOut;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    const std::size_t nFirst = strInput.find('\n');
    if (nFirst == std::string::npos)
        return 0;
    const std::size_t nSecond = strInput.find('\n', nFirst + 1);
    if (nSecond == std::string::npos)
        return 0;
    const std::string strCompany = strInput.substr(0, nFirst);
    const std::string strNumber = strInput.substr(nFirst + 1, nSecond - nFirst - 1);
    const std::string strCode = strInput.substr(nSecond + 1);

    std::string strName20x10 = "untouched 20";
    std::string strName10x10 = "untouched 10";
    const std::string strSuffix = "_" + strNumber + "_" + strCode;
    const std::string strWhere = show(strCompany) + " " + show(strNumber) + " " + show(strCode);

    if (strNumber == "99200") {
        ambest::makeTGNames(strCompany, strNumber, strCode, strName20x10, strName10x10);
        FUZZ_EXPECT(strName20x10 == "Total" + strSuffix + "_20x10", strWhere + ": " + show(strName20x10));
        FUZZ_EXPECT(strName10x10 == "Total" + strSuffix + "_10x10", strWhere + ": " + show(strName10x10));
        return 0;
    }

    const long nRoom = 48 - static_cast<long>(strSuffix.size() + 6);
    bool bAsserted = false;
    try {
        ambest::makeTGNames(strCompany, strNumber, strCode, strName20x10, strName10x10);
    } catch (const zksysbase::AssertionException& error) {
        FUZZ_EXPECT(error.getMessage() == "nCompNameMaxSize > 0", strWhere + ": " + error.getMessage());
        bAsserted = true;
    }
    FUZZ_EXPECT(bAsserted == (nRoom <= 0), strWhere);
    if (bAsserted) {
        FUZZ_EXPECT(strName20x10 == "untouched 20" && strName10x10 == "untouched 10", strWhere);
        return 0;
    }

    std::string strShort = strCompany;
    strShort = replaceEvery(strShort, "Insurance", "Ins");
    strShort = replaceEvery(strShort, "insurance", "ins");
    strShort = replaceEvery(strShort, "Company", "Co");
    strShort = replaceEvery(strShort, "company", "co");
    strShort = replaceEvery(strShort, "Companies", "Co-s");
    strShort = replaceEvery(strShort, "companies", "co-s");
    if (strShort.size() > static_cast<std::size_t>(nRoom))
        strShort.resize(static_cast<std::size_t>(nRoom));
    FUZZ_EXPECT(strName20x10 == strShort + strSuffix + "_20x10", strWhere + ": " + show(strName20x10));
    FUZZ_EXPECT(strName10x10 == strShort + strSuffix + "_10x10", strWhere + ": " + show(strName10x10));
    FUZZ_EXPECT(strName20x10.size() <= 48 && strName10x10.size() <= 48, strWhere);
    return 0;
}
