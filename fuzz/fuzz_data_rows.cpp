// The rows of a data file as the block reader reads them, three ways that
// must agree: the usual row is read in one pass from the reader's buffer
// (the default block size), or first as a line when the buffer ends inside
// it (a block size of 1 to 64 bytes, from the input's first byte); and a row
// whose every field is quoted goes through the general split and the number
// parsers. The input after its first byte is the file's text after a header.
#include "fuzz/FuzzSupport.h"
#include "input/BlockReader.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

const ambest::YearRange kYears = {1994, 2013, 9};

//! One row as the reader read it: its line, what depends on the row alone
//! (company, line, type code, figure, the block account's entries but a
//! cell given again), and all of it with what depends on the rows before.
struct Row {
    std::string strLine;
    std::string strOwn;
    std::string strWhole;
};

std::vector<Row> readRows(const std::string& strText, std::size_t nBlockSize, std::string& strAccount) {
    ambest::CSVReader data = ambest::CSVReader::overText(strText);
    if (nBlockSize != 0)
        data.setBlockSize(nBlockSize);
    FUZZ_EXPECT(data.open(), "open");
    ambest::BlockReader reader(data, ambest::kDataFields);
    reader.skipHeader();
    std::vector<Row> vecRows;
    ambest::RowAccount all;
    long long anFileBefore[ambest::kUnusedReasons] = {};
    while (reader.nextRow()) {
        Row row;
        row.strLine = std::string(reader.lineText());
        std::ostringstream osOwn;
        osOwn << fuzzsupport::show(std::string(reader.company())) << " " << reader.lobOrdinal()
              << (reader.lobUnreadable() ? "x " : " ") << fuzzsupport::show(std::string(reader.typeCode()));
        int nOrigin = 0;
        int nDevelopment = 0;
        double dValue = 0.0;
        const bool bSingleValued = reader.typeCode().size() % 2 == 1;
        const ambest::RowFigure eFigure = reader.readFigure(bSingleValued, kYears, nOrigin, nDevelopment, dValue);
        osOwn << " figure " << static_cast<int>(eFigure);
        if (eFigure != ambest::RowFigure::None)
            osOwn << " " << nOrigin << "/" << nDevelopment;
        if (eFigure == ambest::RowFigure::Cell)
            osOwn << "=" << dValue << (dValue == 0.0 && std::signbit(dValue) ? " minus" : "");
        // The block's account taken after each row, and what the file's
        // account gained since the row before (the rows passed over).
        std::ostringstream osBefore;
        ambest::RowAccount block;
        ambest::YearsFound years;
        reader.takeBlockAccount(block, years);
        for (std::size_t n = 0; n < ambest::kUnusedReasons; ++n) {
            const auto eReason = static_cast<ambest::UnusedReason>(n);
            const long long nFile = reader.fileAccount().count(eReason);
            if (nFile != anFileBefore[n])
                osBefore << ", " << nFile - anFileBefore[n] << " " << ambest::reasonName(eReason) << " before";
            anFileBefore[n] = nFile;
            if (const long long nCount = block.count(eReason))
                (eReason == ambest::UnusedReason::DuplicateCell ? osBefore : osOwn)
                    << ", " << nCount << " " << ambest::reasonName(eReason);
        }
        row.strOwn = osOwn.str();
        row.strWhole = std::to_string(reader.lineNumber()) + " " + fuzzsupport::show(row.strLine) +
                       (reader.startsBlock() ? " B " : " ") + (reader.startsRun() ? "R " : "") + row.strOwn +
                       osBefore.str() + " " + std::to_string(reader.percentRead());
        all.merge(block);
        vecRows.push_back(row);
    }
    all.merge(reader.fileAccount());
    std::ostringstream osAccount;
    all.writeCsv(osAccount);
    strAccount = osAccount.str();
    return vecRows;
}

std::vector<std::string> wholeRows(const std::vector<Row>& vecRows) {
    std::vector<std::string> vecWhole;
    for (const Row& row : vecRows)
        vecWhole.push_back(row.strWhole);
    return vecWhole;
}

//! \p strLine with each of its fields in double quotes.
std::string quoteEveryField(const std::string& strLine) {
    std::string strQuoted = "\"";
    for (const char c : strLine)
        strQuoted += c == ',' ? std::string("\",\"") : std::string(1, c);
    return strQuoted + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize < 1 || nSize > 4096)
        return 0;
    const std::size_t nSmallBlock = 1 + pData[0] % 64;
    const std::string strBody(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    const std::string strText = "Company,Line,AY,EY,Type,Value\n" + strBody;

    // -- the buffer's one pass against the lines first -------------------------------
    std::string strAccount;
    std::string strSmallAccount;
    const std::vector<Row> vecRows = readRows(strText, 0, strAccount);
    const std::vector<std::string> vecWhole = wholeRows(vecRows);
    const std::vector<std::string> vecSmall = wholeRows(readRows(strText, nSmallBlock, strSmallAccount));
    FUZZ_EXPECT(vecWhole == vecSmall, "block size " + std::to_string(nSmallBlock) + ": " + fuzzsupport::show(vecWhole) +
                                          " against " + fuzzsupport::show(vecSmall));
    FUZZ_EXPECT(strAccount == strSmallAccount, strAccount + " against " + strSmallAccount);

    // -- each row without quotes against its fields quoted -----------------------------
    for (const Row& row : vecRows) {
        // A comma at the end gives no field in the plain split, "" does.
        if (row.strLine.find('"') != std::string::npos || row.strLine.back() == ',')
            continue;
        std::string strQuotedAccount;
        const std::vector<Row> vecQuoted = readRows("h\n" + quoteEveryField(row.strLine) + "\n", 0, strQuotedAccount);
        FUZZ_EXPECT(vecQuoted.size() == 1, fuzzsupport::show(row.strLine) + " quoted gave " +
                                               fuzzsupport::show(wholeRows(vecQuoted)));
        FUZZ_EXPECT(row.strOwn == vecQuoted[0].strOwn,
                    fuzzsupport::show(row.strLine) + ": " + row.strOwn + " against, quoted, " + vecQuoted[0].strOwn);
    }
    return 0;
}
