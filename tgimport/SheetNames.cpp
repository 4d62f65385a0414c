// Short, unique sheet names.
#include "tgimport/SheetNames.h"

#include <set>

namespace tgimport {

namespace {

//! The length of a UTF-8 character that starts with \p c (1 for a stray byte).
std::size_t sequenceLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

//! \p str cut to at most \p nUnits UTF-16 units, never inside a character.
std::string cutToUnits(const std::string& str, std::size_t nUnits) {
    std::size_t nUsed = 0, k = 0;
    while (k < str.size()) {
        const std::size_t nLength = std::min(sequenceLength(static_cast<unsigned char>(str[k])), str.size() - k);
        const std::size_t nCost = nLength == 4 ? 2 : 1; // beyond the basic plane: a surrogate pair
        if (nUsed + nCost > nUnits)
            break;
        nUsed += nCost;
        k += nLength;
    }
    return str.substr(0, k);
}

//! \p str with the letters of ASCII and Latin-1 in lower case: the comparison of sheet names.
std::string folded(const std::string& str) {
    std::string strOut;
    for (std::size_t k = 0; k < str.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(str[k]);
        if (c >= 'A' && c <= 'Z') {
            strOut += static_cast<char>(c + 32);
        } else if (c == 0xC3 && k + 1 < str.size()) {
            // U+00C0 to U+00DE (but U+00D7, the multiplication sign) are capitals of U+00E0 to U+00FE.
            const unsigned char d = static_cast<unsigned char>(str[k + 1]);
            strOut += static_cast<char>(c);
            strOut += static_cast<char>(d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 0x20 : d);
            ++k;
        } else {
            strOut += static_cast<char>(c);
        }
    }
    return strOut;
}

//! \p str as a valid sheet name of at most \p nUnits units (the empty name becomes "Sheet").
std::string validName(const std::string& str, std::size_t nUnits) {
    std::string strOut;
    for (char c : str) {
        const unsigned char u = static_cast<unsigned char>(c);
        strOut += u < 0x20 || std::string("[]:*?/\\").find(c) != std::string::npos ? '_' : c;
    }
    while (!strOut.empty() && strOut.front() == '\'')
        strOut.erase(0, 1);
    strOut = cutToUnits(strOut, nUnits);
    while (!strOut.empty() && (strOut.back() == '\'' || strOut.back() == ' '))
        strOut.pop_back();
    return strOut.empty() ? std::string("Sheet") : strOut;
}

} // namespace

std::vector<std::string> sheetNames(const std::vector<SheetSubject>& vecSubjects, const std::vector<std::string>& vecTaken) {
    std::set<std::string> setTaken = {"history"};
    for (const std::string& str : vecTaken)
        setTaken.insert(folded(str));
    std::vector<std::string> vecNames;
    vecNames.reserve(vecSubjects.size());
    for (const SheetSubject& subject : vecSubjects) {
        const bool bShort = !subject.strCompanyNumber.empty() && !subject.strLineCode.empty() && !subject.strShape.empty();
        const std::string strBase =
            bShort ? subject.strCompanyNumber + " " + subject.strLineCode + " " + subject.strShape : subject.strName;
        std::string strName = validName(strBase, kMaxSheetName);
        for (int n = 2; setTaken.count(folded(strName)); ++n) {
            const std::string strSuffix = " (" + std::to_string(n) + ")";
            strName = validName(strBase, kMaxSheetName - strSuffix.size()) + strSuffix;
        }
        setTaken.insert(folded(strName));
        vecNames.push_back(strName);
    }
    return vecNames;
}

} // namespace tgimport
