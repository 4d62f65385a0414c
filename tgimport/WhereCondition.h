// A condition of `--where` on a group variable: "Loss Ratio>90", "State of Domicile=IL".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tgimport {

//! A --where text that is no condition; the text says what one looks like.
class WhereError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

//! NAME OP VALUE: a variable by its name (any case), one of =, !=, <, <=, >, >=, and a value.
struct WhereCondition {
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    std::string strVariable; //!< as written, blanks around it removed
    Op op = Op::Equal;
    std::string strValue;         //!< as written, blanks around it removed
    std::optional<double> dValue; //!< the value when it is a number
};

//! The condition \p strText writes: the variable's name up to the first of
//! = ! < >, the operator, then the value (which may hold those characters).
//! \warning throws WhereError.
WhereCondition parseWhere(const std::string& strText);

//! Whether a group whose variable of the condition's name has the text \p
//! pText (null: the group has no such variable, which no condition selects)
//! meets \p condition. A value of the band-and-number form ("75<LR<=80\77.16")
//! is compared by its number; numbers are compared as numbers when both sides
//! are numbers (a decimal comma reads as a point), texts without letter case
//! otherwise, and = and != also compare the band ("Loss Ratio=75<LR<=80").
bool whereMatches(const WhereCondition& condition, const std::string* pText);

} // namespace tgimport
