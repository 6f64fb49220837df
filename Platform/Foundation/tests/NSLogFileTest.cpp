#include "Foundation/NSLogFile.h"

#include "testing/SmallFileSystem.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessel {

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NSLogFileTest : public ::testing::Test {
protected:
    TestSandbox sandbox_;
    const std::string path_ = sandbox_.path("Library/Logs/program.log");
};

// The folder is made; past the limit the file is moved aside and begun again, one older file kept.
TEST_F(NSLogFileTest, StaysBoundedKeepingOneOlderFile)
{
    NSLogFile log(20);
    ASSERT_TRUE(log.append(path_, "first line\n"));
    ASSERT_TRUE(log.append(path_, "second\n"));
    EXPECT_EQ(contents(path_), "first line\nsecond\n");
    EXPECT_FALSE(fs::exists(path_ + ".1"));

    ASSERT_TRUE(log.append(path_, "third\n"));
    EXPECT_EQ(contents(path_), "third\n");
    EXPECT_EQ(contents(path_ + ".1"), "first line\nsecond\n");

    ASSERT_TRUE(log.append(path_, "a line longer than the limit\n"));
    ASSERT_TRUE(log.append(path_, "fifth\n"));
    EXPECT_EQ(contents(path_), "fifth\n");
    EXPECT_EQ(contents(path_ + ".1"), "a line longer than the limit\n");
    EXPECT_FALSE(fs::exists(path_ + ".2"));
}

// Two processes logging to one file: the second, finding the file it had open moved aside by the
// first, writes into the new one rather than moving that aside over the full one.
TEST_F(NSLogFileTest, TwoWritersShareOneFileAndOneMoveAside)
{
    NSLogFile first(20), second(20);
    ASSERT_TRUE(first.append(path_, "first: 1\n"));
    ASSERT_TRUE(second.append(path_, "second: 1\n"));
    ASSERT_TRUE(first.append(path_, "first: 2\n"));
    ASSERT_TRUE(second.append(path_, "second: 2\n"));
    EXPECT_EQ(contents(path_ + ".1"), "first: 1\nsecond: 1\n");
    EXPECT_EQ(contents(path_), "first: 2\nsecond: 2\n");

    fs::remove(path_);
    ASSERT_TRUE(first.append(path_, "after removal\n"));
    EXPECT_EQ(contents(path_), "after removal\n");
}

// A log that cannot be a file says so, and the next path is opened afresh.
TEST_F(NSLogFileTest, APathThatIsNoFileIsRefused)
{
    NSLogFile log;
    fs::create_directories(path_);
    EXPECT_FALSE(log.append(path_, "line\n"));
    const std::string other = sandbox_.path("elsewhere/other.log");
    ASSERT_TRUE(log.append(other, "line\n"));
    EXPECT_EQ(contents(other), "line\n");
}

// A full disk is met at the first line: the file's last block still has room for a few lines,
// and taking them would only put the failure off to some later line. With room again it writes.
TEST_F(NSLogFileTest, AFullDiskRefusesTheFirstLineEvenWithRoomLeftInTheFile)
{
    SmallFileSystem disk(fs::path(path_).parent_path(), 1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason();
    {
        NSLogFile earlier;
        ASSERT_TRUE(earlier.append(path_, "earlier run\n"));
    }
    const fs::path filler = disk.fill();
    NSLogFile log;
    errno = 0;
    EXPECT_FALSE(log.append(path_, "line\n"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(contents(path_), "earlier run\n");

    fs::remove(filler);
    ASSERT_TRUE(log.append(path_, "line\n"));
    EXPECT_EQ(contents(path_), "earlier run\nline\n");
}

}  // namespace

}  // namespace tessel
