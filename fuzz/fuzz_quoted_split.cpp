// The quoted split of CSVReader::readQuotedRow against the escaped-list
// rules written out by hand: quotes switch the quoted state, backslash
// escapes n, quote, comma and backslash, anything else after a backslash is
// "unknown escape sequence", a backslash at the end "cannot end with escape".
// Tokens are made one at a time, so an error is raised only when it lies in
// one of the first count + 1 tokens; the slots taken before it keep their
// fields. The input holds the operations and the file (decodeReaderInput).
#include "fuzz/FuzzSupport.h"
#include "input/CSVReader.h"

#include <boost/token_functions.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;

//! The tokens of one line; when a token holds a malformed escape, the tokens
//! before it and the error.
struct Tokens {
    std::vector<std::string> vecTokens;
    bool bError = false;
    std::string strError;
};

Tokens referenceTokens(const std::string& strLine) {
    Tokens result;
    if (strLine.empty())
        return result;
    std::string strToken;
    bool bQuoted = false;
    for (std::size_t i = 0; i < strLine.size(); ++i) {
        const char c = strLine[i];
        if (c == '\\') {
            if (i + 1 == strLine.size()) {
                result.bError = true;
                result.strError = "cannot end with escape";
                return result;
            }
            const char cNext = strLine[++i];
            if (cNext == 'n') {
                strToken += '\n';
            } else if (cNext == '"' || cNext == ',' || cNext == '\\') {
                strToken += cNext;
            } else {
                result.bError = true;
                result.strError = "unknown escape sequence";
                return result;
            }
        } else if (c == '"') {
            bQuoted = !bQuoted;
        } else if (c == ',' && !bQuoted) {
            result.vecTokens.push_back(strToken);
            strToken.clear();
        } else {
            strToken += c;
        }
    }
    // The last field; after a final comma outside quotes it is empty.
    result.vecTokens.push_back(strToken);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> row = {"left", "over"};
    std::vector<std::string> expected;
    return runReaderSession<ambest::CSVReader>(
        pData, nSize, "quoted", "General Info.csv",
        [&](ambest::CSVReader& reader, const ReaderOp& op, const std::string& strLine, bool bAdvanced) {
            // What the contract asks for.
            expected.assign(static_cast<std::size_t>(op.nCount), std::string());
            int nExpected = 0;
            bool bExpectError = false;
            std::string strExpectedError;
            if (op.bReuseLine || bAdvanced) {
                const Tokens tokens = referenceTokens(strLine);
                const std::size_t nTokens = tokens.vecTokens.size();
                const auto nCount = static_cast<std::size_t>(op.nCount);
                // The error lies in token nTokens, which is made when it is one of the first count + 1.
                bExpectError = tokens.bError && nTokens <= nCount;
                strExpectedError = tokens.strError;
                const std::size_t nFilled = std::min(nTokens, nCount);
                for (std::size_t i = 0; i < nFilled; ++i)
                    expected[i] = tokens.vecTokens[i];
                nExpected = static_cast<int>(nFilled);
            }

            // What the reader does.
            int nGot = -1;
            bool bError = false;
            std::string strError;
            try {
                nGot = reader.readQuotedRow(row, op.nCount, op.bReuseLine);
            } catch (const boost::escaped_list_error& error) {
                bError = true;
                strError = error.what();
            }
            const std::string strWhere = "count " + std::to_string(op.nCount) + " on " + show(strLine);
            FUZZ_EXPECT(bError == bExpectError, strWhere + (bError ? ": raised " + strError : ": raised nothing"));
            if (bError)
                FUZZ_EXPECT(strError == strExpectedError, strWhere + ": " + strError);
            else
                FUZZ_EXPECT(nGot == nExpected, strWhere + ": got " + std::to_string(nGot) + ", expected " +
                                                   std::to_string(nExpected));
            FUZZ_EXPECT(row == expected, strWhere + ": " + show(row) + " expected " + show(expected));
        });
}
