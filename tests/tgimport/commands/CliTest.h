// What the end-to-end tests of tgimport's commands share: the sample file
// set, a fixture that runs tgimport in a folder of its own, and one that
// imports the sample first.
#pragma once

#include "tests/support/Documents.h"
#include "tests/support/Files.h"
#include "tests/support/Tgimport.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace clitest {

using testsupport::Sql;

inline const std::string kSample = std::string(TG_SAMPLES_DIR) + "/small";

class CliTest : public ::testing::Test {
protected:
    Outcome run(const std::vector<std::string>& vecArgs,
                const std::vector<std::pair<std::string, std::string>>& vecEnv = {}) const {
        return Tgimport(m_dir, vecArgs, vecEnv).wait();
    }
    //! A copy of the sample set in \p strName, for tests that change it.
    fs::path copySample(const std::string& strName) const {
        const fs::path dir = m_dir / strName;
        fs::create_directories(dir);
        for (fs::directory_iterator it(kSample); it != fs::directory_iterator(); ++it)
            fs::copy_file(it->path(), dir / it->path().filename());
        return dir;
    }
    //! A copy of the sample set with ';' for ',' in its data files: its
    //! import gives no group and is refused.
    fs::path semicolonSample(const std::string& strName) const {
        const fs::path dir = copySample(strName);
        for (const char* szFile : {"CAS Schedule1 20131231.csv", "CAS Schedule2 20131231.csv"}) {
            std::string strText = ReadAll(dir / szFile);
            std::replace(strText.begin(), strText.end(), ',', ';');
            std::ofstream((dir / szFile).string(), std::ios::binary | std::ios::trunc) << strText;
        }
        return dir;
    }
    testsupport::TempFolder m_temp;
    //! The test's folder: where tgimport runs and writes its log.
    fs::path m_dir = m_temp.path();
};

inline bool contains(const std::string& str, const std::string& strPart) { return str.find(strPart) != std::string::npos; }

//! The sample imported once into sample.tgdb of the test's folder.
class ReadCommandsTest : public CliTest {
protected:
    void SetUp() override {
        const Outcome r = run({"import", kSample, "--db", "sample.tgdb", "--quiet"});
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
    }
    //! The groups `groups ARGS --format json` lists, by name.
    std::vector<std::string> listed(std::vector<std::string> vecArgs) const {
        vecArgs.insert(vecArgs.begin(), "groups");
        for (const char* sz : {"--db", "sample.tgdb", "--format", "json"})
            vecArgs.push_back(sz);
        const Outcome r = run(vecArgs);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        std::vector<std::string> vecNames;
        for (const nlohmann::json& group : nlohmann::json::parse(r.strOut))
            vecNames.push_back(group.at("group").get<std::string>());
        return vecNames;
    }
};

} // namespace clitest
