// Parsing and testing the conditions of --where.
#include "tgimport/WhereCondition.h"

#include "reference/Vocabulary.h"
#include "tgimport/GroupList.h"
#include "tgimport/TextFormat.h"

#include <cmath>
#include <cstdlib>

namespace tgimport {

namespace {

//! \p str as a number (a decimal comma read as a point); empty when it is none.
std::optional<double> numberIn(std::string str) {
    str = trimmed(str);
    if (str.empty())
        return std::nullopt;
    for (char& c : str)
        if (c == ',')
            c = '.';
    char* pEnd = nullptr;
    const double d = std::strtod(str.c_str(), &pEnd);
    if (*pEnd != '\0' || !std::isfinite(d))
        return std::nullopt;
    return d;
}

template <typename T>
bool compare(const T& a, WhereCondition::Op op, const T& b) {
    switch (op) {
    case WhereCondition::Op::Equal: return a == b;
    case WhereCondition::Op::NotEqual: return !(a == b);
    case WhereCondition::Op::Less: return a < b;
    case WhereCondition::Op::LessEqual: return a <= b;
    case WhereCondition::Op::Greater: return a > b;
    case WhereCondition::Op::GreaterEqual: return a >= b;
    }
    return false;
}

} // namespace

WhereCondition parseWhere(const std::string& strText) {
    const std::string strForm = "--where needs NAME OP VALUE with OP one of =, !=, <, <=, >, >= "
                                "(as in \"Loss Ratio>90\"), not '" + strText + "'";
    const std::size_t nOp = strText.find_first_of("=!<>");
    if (nOp == std::string::npos)
        throw WhereError(strForm);
    WhereCondition condition;
    condition.strVariable = trimmed(strText.substr(0, nOp));
    const char c = strText[nOp];
    const bool bTwo = nOp + 1 < strText.size() && strText[nOp + 1] == '=' && c != '=';
    if (c == '!' && !bTwo)
        throw WhereError(strForm);
    condition.op = c == '=' ? WhereCondition::Op::Equal
                 : c == '!' ? WhereCondition::Op::NotEqual
                 : c == '<' ? (bTwo ? WhereCondition::Op::LessEqual : WhereCondition::Op::Less)
                            : (bTwo ? WhereCondition::Op::GreaterEqual : WhereCondition::Op::Greater);
    condition.strValue = trimmed(strText.substr(nOp + (bTwo ? 2 : 1)));
    if (condition.strVariable.empty() || condition.strValue.empty())
        throw WhereError(strForm);
    condition.dValue = numberIn(condition.strValue);
    return condition;
}

bool whereMatches(const WhereCondition& condition, const std::string* pText) {
    if (!pText)
        return false;
    ambest::BandedValue banded;
    const bool bBanded = ambest::splitBandedValue(*pText, banded);
    const std::string strFigure = bBanded ? banded.strNumber : *pText;
    if (condition.dValue) {
        if (const std::optional<double> d = numberIn(strFigure))
            return compare(*d, condition.op, *condition.dValue);
    }
    const std::string strValue = lowerAscii(condition.strValue);
    if (bBanded && (condition.op == WhereCondition::Op::Equal || condition.op == WhereCondition::Op::NotEqual)) {
        const bool bSame = lowerAscii(banded.strBand) == strValue || lowerAscii(strFigure) == strValue ||
                           lowerAscii(*pText) == strValue;
        return condition.op == WhereCondition::Op::Equal ? bSame : !bSame;
    }
    return compare(lowerAscii(trimmed(strFigure)), condition.op, strValue);
}

} // namespace tgimport
