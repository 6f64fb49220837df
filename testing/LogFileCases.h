#pragma once
// The cases every log file answers alike: the tree's (Platform/Foundation/NSLogFile.h) and the
// customizer's copy of it (SDK-Customizer's Render/NSLogFile.h, a copy because the customizer links
// nothing of the tree). A header, so that both test programs compile these cases and hold the two
// copies to the same answers; each passes its class and a log path in a folder of the test's own.

#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessel_log_file {

namespace fs = std::filesystem;

inline std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder is made; past the limit the file is moved aside and begun again, one older file kept.
template <class Log>
void expectItStaysBoundedKeepingOneOlderFile(const std::string& path)
{
    Log log(20);
    ASSERT_TRUE(log.append(path, "first line\n"));
    ASSERT_TRUE(log.append(path, "second\n"));
    EXPECT_EQ(contents(path), "first line\nsecond\n");
    EXPECT_FALSE(fs::exists(path + ".1"));

    ASSERT_TRUE(log.append(path, "third\n"));
    EXPECT_EQ(contents(path), "third\n");
    EXPECT_EQ(contents(path + ".1"), "first line\nsecond\n");

    ASSERT_TRUE(log.append(path, "a line longer than the limit\n"));
    ASSERT_TRUE(log.append(path, "fifth\n"));
    EXPECT_EQ(contents(path), "fifth\n");
    EXPECT_EQ(contents(path + ".1"), "a line longer than the limit\n");
    EXPECT_FALSE(fs::exists(path + ".2"));
}

// Two processes logging to one file: the second, finding the file it had open moved aside by the
// first, writes into the new one rather than moving that aside over the full one.
template <class Log>
void expectTwoWritersShareOneFileAndOneMoveAside(const std::string& path)
{
    Log first(20), second(20);
    ASSERT_TRUE(first.append(path, "first: 1\n"));
    ASSERT_TRUE(second.append(path, "second: 1\n"));
    ASSERT_TRUE(first.append(path, "first: 2\n"));
    ASSERT_TRUE(second.append(path, "second: 2\n"));
    EXPECT_EQ(contents(path + ".1"), "first: 1\nsecond: 1\n");
    EXPECT_EQ(contents(path), "first: 2\nsecond: 2\n");

    fs::remove(path);
    ASSERT_TRUE(first.append(path, "after removal\n"));
    EXPECT_EQ(contents(path), "after removal\n");
}

// A log that cannot be a file says so, and the next path (`other`) is opened afresh.
template <class Log>
void expectAPathThatIsNoFileIsRefused(const std::string& path, const std::string& other)
{
    Log log;
    fs::create_directories(path);
    EXPECT_FALSE(log.append(path, "line\n"));
    ASSERT_TRUE(log.append(other, "line\n"));
    EXPECT_EQ(contents(other), "line\n");
}

// A full disk is met at the first line: the file's last block still has room for a few lines,
// and taking them would only put the failure off to some later line. With room again it writes.
// The disk is a small tmpfs mounted over the log's folder (root only: skipped elsewhere).
template <class Log>
void expectAFullDiskRefusesTheFirstLineEvenWithRoomLeftInTheFile(const std::string& path)
{
    tessel::SmallFileSystem disk(fs::path(path).parent_path(), 1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.reason();
    {
        Log earlier;
        ASSERT_TRUE(earlier.append(path, "earlier run\n"));
    }
    const fs::path filler = disk.fill();
    Log log;
    errno = 0;
    EXPECT_FALSE(log.append(path, "line\n"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(contents(path), "earlier run\n");

    fs::remove(filler);
    ASSERT_TRUE(log.append(path, "line\n"));
    EXPECT_EQ(contents(path), "earlier run\nline\n");
}

}  // namespace tessel_log_file
