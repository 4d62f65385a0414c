// The conditions of --where: their form, and which variable values meet them.
#include "tgimport/WhereCondition.h"

#include <gtest/gtest.h>

namespace {

using namespace tgimport;

TEST(WhereCondition, ReadsNameOperatorAndValue) {
    using Op = WhereCondition::Op;
    struct Case {
        const char* szText;
        const char* szVariable;
        Op op;
        const char* szValue;
        bool bNumber;
    };
    const Case aCases[] = {
        {"Loss Ratio>90", "Loss Ratio", Op::Greater, "90", true},
        {"  Loss Ratio  >=  90.5 ", "Loss Ratio", Op::GreaterEqual, "90.5", true},
        {"State of Domicile=IL", "State of Domicile", Op::Equal, "IL", false},
        {"% IBNR<=40", "% IBNR", Op::LessEqual, "40", true},
        {"Size Class!=Small", "Size Class", Op::NotEqual, "Small", false},
        {"Survival Ratio<-1,5", "Survival Ratio", Op::Less, "-1,5", true}, // a decimal comma
        {"Loss Ratio=75<LR<=80", "Loss Ratio", Op::Equal, "75<LR<=80", false}, // the value may hold operators
    };
    for (const Case& c : aCases) {
        const WhereCondition condition = parseWhere(c.szText);
        EXPECT_EQ(condition.strVariable, c.szVariable) << c.szText;
        EXPECT_EQ(condition.op, c.op) << c.szText;
        EXPECT_EQ(condition.strValue, c.szValue) << c.szText;
        EXPECT_EQ(condition.dValue.has_value(), c.bNumber) << c.szText;
    }
    for (const char* szText : {"Loss Ratio", "Loss Ratio>", ">90", "Loss Ratio!90", " = x", ""}) {
        try {
            parseWhere(szText);
            ADD_FAILURE() << szText;
        } catch (const WhereError& e) {
            EXPECT_EQ(e.what(), "--where needs NAME OP VALUE with OP one of =, !=, <, <=, >, >= (as in \"Loss "
                                "Ratio>90\"), not '" + std::string(szText) + "'");
        }
    }
}

TEST(WhereCondition, ComparesNumbersAsNumbersAndTextsWithoutCase) {
    struct Case {
        const char* szCondition;
        const char* szText; // the group's variable; null: it has none
        bool bMatches;
    };
    const Case aCases[] = {
        {"Loss Ratio>90", "90<LR<=95\\92.10", true},  // the number of a banded value
        {"Loss Ratio>90", "85<LR<=90\\90.00", false},
        {"Loss Ratio>=90", "85<LR<=90\\90.00", true},
        {"Loss Ratio>90", "100<LR\\100.5", true},       // 100.5 > 90 as numbers ("100.5" < "90" as texts)
        {"Loss Ratio<90", "75<LR<=80\\77,16", true},   // written in a locale with a decimal comma
        {"Loss Ratio>90", nullptr, false},             // a group without the variable
        {"Loss Ratio!=90", nullptr, false},
        {"Loss Ratio=75<LR<=80", "75<LR<=80\\77.16", true}, // = compares the band too
        {"Loss Ratio!=75<LR<=80", "75<LR<=80\\77.16", false},
        {"Loss Ratio=77.16", "75<LR<=80\\77.16", true},
        {"State of Domicile=il", "IL", true},
        {"State of Domicile!=IL", "NC", true},
        {"State of Domicile=IL", "ILL", false},
        {"Size Class>Medium", "Small", true},           // texts in alphabetical order
        {"Company Number=86", "86", true},
        {"Company Number=086", "86", true},             // numbers by value
        {"Year Established<1950", "1923", true},
        {"Group Name=Southern Grp", "southern grp", true},
        {"Reinsurance Ceded Share>5", "5.7%", true},    // "5.7%" is no number: "5.7%" > "5" as texts
    };
    for (const Case& c : aCases) {
        const WhereCondition condition = parseWhere(c.szCondition);
        const std::string strText = c.szText ? c.szText : "";
        EXPECT_EQ(whereMatches(condition, c.szText ? &strText : nullptr), c.bMatches)
            << c.szCondition << " on " << (c.szText ? c.szText : "(none)");
    }
}

} // namespace
