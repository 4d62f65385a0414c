// Checks that a call fails with the host's assertion for one expression.
#pragma once

#include "host/TorvaException.h"

#include <gtest/gtest.h>

#include <string>

namespace templates_test {

//! Runs \p fn and checks that it throws AssertionException(0, strExpression,
//! strFile, line, "$Revision: #1 $", "11.03").
template <class F>
void expectAssertion(F fn, const std::string& strExpression, const std::string& strFile) {
    try {
        fn();
        ADD_FAILURE() << "no assertion for " << strExpression;
    } catch (const zksysbase::AssertionException& e) {
        EXPECT_EQ(e.getMessage(), strExpression);
        EXPECT_EQ(std::string(e.what()), strExpression);
        EXPECT_EQ(e.getFile(), strFile);
        EXPECT_EQ(e.getAssertionType(), 0);
        EXPECT_GT(e.getLineNumber(), 0);
        EXPECT_EQ(e.getFileRevision(), "$Revision: #1 $");
        EXPECT_EQ(e.getTorvaVersion(), "11.03");
    }
}

} // namespace templates_test
