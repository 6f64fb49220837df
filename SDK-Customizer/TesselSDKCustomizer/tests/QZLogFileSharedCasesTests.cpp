// The customizer's log file against the cases the tree's log file answers alike
// (testing/LogFileCases.h, compiled here as a header: the customizer links nothing of the tree).
#include "Render/NSLogFile.h"

#include "LogFileCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace customizer {

namespace {

class QZLogFileSharedCasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qz_log_file_shared_cases.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string path() const { return (dir_ / "Logs/program.log").string(); }
};

TEST_F(QZLogFileSharedCasesTest, StaysBoundedKeepingOneOlderFile)
{
    tessel_log_file::expectItStaysBoundedKeepingOneOlderFile<NSLogFile>(path());
}

TEST_F(QZLogFileSharedCasesTest, TwoWritersShareOneFileAndOneMoveAside)
{
    tessel_log_file::expectTwoWritersShareOneFileAndOneMoveAside<NSLogFile>(path());
}

TEST_F(QZLogFileSharedCasesTest, APathThatIsNoFileIsRefused)
{
    tessel_log_file::expectAPathThatIsNoFileIsRefused<NSLogFile>(path(), (dir_ / "elsewhere/other.log").string());
}

TEST_F(QZLogFileSharedCasesTest, AFullDiskRefusesTheFirstLineEvenWithRoomLeftInTheFile)
{
    tessel_log_file::expectAFullDiskRefusesTheFirstLineEvenWithRoomLeftInTheFile<NSLogFile>(path());
}

}  // namespace

}  // namespace customizer
