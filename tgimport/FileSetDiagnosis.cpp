// The diagnosis of a file set that gave no triangle group.
#include "tgimport/FileSetDiagnosis.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tgimport {

namespace {

//! Up to \p nBytes from the start of \p strPath.
std::string headOf(const std::string& strPath, std::size_t nBytes) {
    // Binary mode keeps CR and NUL bytes as they are, which likelyCauseOfNoRows depends on. A file
    // shorter than nBytes is cut to the bytes read, and one that cannot be opened gives an empty
    // string.
    std::ifstream file(strPath.c_str(), std::ios_base::binary);
    std::string strHead(nBytes, '\0');
    file.read(&strHead[0], static_cast<std::streamsize>(nBytes));
    strHead.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return strHead;
}

// An empty field passes, since all_of holds for no characters. Quotes pass too, because
// hasDataRows splits lines without removing them; a sign or a decimal point does not.
bool isNumberOrEmpty(const std::string& str) {
    return std::all_of(str.begin(), str.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '"'; });
}

} // namespace

// The tests run from the most specific to the least: UTF-16 text also holds NUL bytes, so it has
// to be recognised before the plain NUL test.
std::string likelyCauseOfNoRows(const std::string& strPath) {
    const std::string strHead = headOf(strPath, 64 * 1024);
    if (strHead.empty())
        return "the file is empty";
    // UTF-16: a byte-order mark, or text whose every other byte is NUL.
    std::size_t anNul[2] = {0, 0};
    // Counts the NUL bytes at even and at odd offsets apart, as Latin text in UTF-16 has them on
    // one side only.
    for (std::size_t i = 0; i < strHead.size(); ++i)
        if (strHead[i] == '\0')
            ++anNul[i % 2];
    const std::size_t nHalf = strHead.size() / 2;
    // Nine tenths of one side must be NUL: in 100 bytes, nHalf is 50 and 45 NULs at odd offsets
    // are enough (450 >= 450). Without nHalf > 0 a file of one byte would pass as 0 >= 0.
    if (strHead.compare(0, 2, "\xFF\xFE") == 0 || strHead.compare(0, 2, "\xFE\xFF") == 0 ||
        (nHalf > 0 && std::max(anNul[0], anNul[1]) * 10 >= nHalf * 9))
        return "it looks like UTF-16 text; save it as UTF-8";
    if (anNul[0] + anNul[1] != 0)
        return "it holds NUL bytes: it is no CSV text";
    if (strHead.find('\n') == std::string::npos && strHead.find('\r') != std::string::npos)
        return "its lines are ended by CR alone; end them by LF or CRLF";
    // With no line end in the head, find_first_of gives npos and the whole head counts as the
    // first line.
    const std::string strFirstLine = strHead.substr(0, strHead.find_first_of("\r\n"));
    if (strFirstLine.find(',') == std::string::npos) {
        for (const char c : {';', '\t', '|'})
            if (strFirstLine.find(c) != std::string::npos)
                return std::string("its fields are separated by ") + (c == '\t' ? "tabs" : std::string("'") + c + "'") +
                       ", not commas";
    }
    return std::string();
}

// One fitting row among at most 1000 after the header is enough; a file with a header alone, or
// one that cannot be read, gives false.
bool hasDataRows(const std::string& strPath) {
    std::istringstream lines(headOf(strPath, 64 * 1024));
    std::string strLine;
    std::getline(lines, strLine); // the header
    for (int n = 0; n < 1000 && std::getline(lines, strLine); ++n) {
        std::vector<std::string> vecFields;
        std::istringstream fields(strLine);
        std::string strField;
        while (std::getline(fields, strField, ','))
            vecFields.push_back(strField);
        if (vecFields.size() >= 6 && std::all_of(vecFields.begin(), vecFields.begin() + 4, isNumberOrEmpty))
            return true;
    }
    return false;
}

// Rows of the right form mean the file was readable, so the message points to the lookups;
// otherwise it adds the likely cause, if one is found. The messages keep the order of the files.
std::vector<std::string> noGroupMessages(const std::vector<std::string>& vecDataFiles) {
    std::vector<std::string> vecMessages;
    for (const std::string& strPath : vecDataFiles) {
        std::string strMessage = "no triangle group from these files: ";
        if (hasDataRows(strPath)) {
            strMessage += "the rows of " + strPath +
                          " make none (their companies missing in General Info.csv, or their lines of business or "
                          "type codes not modelled: see the account)";
        } else {
            strMessage += "no row of the form company,line,year,... in " + strPath;
            const std::string strCause = likelyCauseOfNoRows(strPath);
            if (!strCause.empty())
                strMessage += " (" + strCause + ")";
        }
        vecMessages.push_back(strMessage);
    }
    return vecMessages;
}

} // namespace tgimport
