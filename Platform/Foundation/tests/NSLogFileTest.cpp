/*
 * Runs the shared log-file cases from LogFileCases.h against NSLogFile inside a per-test sandbox,
 * with the log at Library/Logs/program.log.
 */
#include "Foundation/NSLogFile.h"

#include "testing/LogFileCases.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace tessel {

namespace {

class NSLogFileTest : public ::testing::Test {
protected:
    TestSandbox sandbox_;
    // path_ is built from sandbox_, which works because sandbox_ is declared first and so
    // constructed first.
    const std::string path_ = sandbox_.path("Library/Logs/program.log");
};

// The cases the customizer's copy of this file answers alike (testing/LogFileCases.h).
TEST_F(NSLogFileTest, StaysBoundedKeepingOneOlderFile)
{
    tessel_log_file::expectItStaysBoundedKeepingOneOlderFile<NSLogFile>(path_);
}

TEST_F(NSLogFileTest, TwoWritersShareOneFileAndOneMoveAside)
{
    tessel_log_file::expectTwoWritersShareOneFileAndOneMoveAside<NSLogFile>(path_);
}

TEST_F(NSLogFileTest, APathThatIsNoFileIsRefused)
{
    // The second path is a different location in the same sandbox, passed to the shared case
    // alongside the log path.
    tessel_log_file::expectAPathThatIsNoFileIsRefused<NSLogFile>(path_, sandbox_.path("elsewhere/other.log"));
}

TEST_F(NSLogFileTest, AFullDiskRefusesTheFirstLineEvenWithRoomLeftInTheFile)
{
    tessel_log_file::expectAFullDiskRefusesTheFirstLineEvenWithRoomLeftInTheFile<NSLogFile>(path_);
}

}  // namespace

}  // namespace tessel
