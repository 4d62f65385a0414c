// Inputs that are wrong in every way a file can be, run through the loaded
// plug-in on a stand-in document: file-set helpers and the checks that hold
// after every batch, whatever the input.
#pragma once

#include "tests/plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace badinput {

using namespace plugintest;

//! The company directory of one company, 100 "Alpha Insurance Company" in "NY".
const char* const kAlphaLine = "100,\"Alpha Insurance Company\",\"NY\"\n";
const char* const kAlpha20 = "Alpha Ins Co_100_WC_20x10";
const char* const kAlpha10 = "Alpha Ins Co_100_WC_10x10";

//! The rows of one well-formed block of company \p strCompany in line
//! \p nLine (4: workers' compensation): earned premiums 1000 for 2012 and
//! 2013, paid losses 2012@2012 100, 2012@2013 300, 2013@2013 200.
inline std::string BlockRows(const std::string& strCompany, int nLine = 4) {
    const std::string strKey = strCompany + "," + std::to_string(nLine) + ",";
    return strKey + "2012,,3,1000\n" + strKey + "2013,,3,1000\n" + strKey + "2012,2012,38,100\n" + strKey +
           "2012,2013,38,300\n" + strKey + "2013,2013,38,200\n";
}

//! The summary of \p nCreated created groups (and nothing else).
inline std::string CreatedSummary(int nCreated) {
    return "\n" + std::to_string(nCreated) + " triangle group" + (nCreated == 1 ? " was" : "s were") + " created.";
}

//! The checks that every batch must pass, whatever it was given: the
//! batch-update mode is off, the log (when one was opened) is closed and
//! ends with the message, and every group that carries variables was saved.
inline void ExpectBatchLeftCleanly(const standin::Manager& manager, const zkdata::TGImporter& importer,
                                   const std::wstring& strMessage, const std::string& strWhat) {
    EXPECT_FALSE(manager.InBatchUpdate()) << strWhat;
    const std::string strLogPath = Narrow(importer.getLogFile());
    if (!strLogPath.empty()) {
        const std::string strLog = ReadTextFile(strLogPath);
        const std::string strTail = Narrow(strMessage);
        EXPECT_GE(strLog.size(), strTail.size()) << strWhat;
        if (strLog.size() >= strTail.size()) {
            EXPECT_EQ(strTail, strLog.substr(strLog.size() - strTail.size())) << strWhat;
        }
    }
    for (const standin::GroupSmPtr& pGroup : manager.Groups())
        if (!manager.Variables(pGroup->GetID()).empty()) {
            EXPECT_TRUE(pGroup->IsSaved()) << strWhat << ": " << Narrow(pGroup->GetName());
        }
}

} // namespace badinput
