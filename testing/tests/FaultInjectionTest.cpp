#include "testing/FaultInjection.h"

#include "Dispatch/Dispatch.h"
#include "Network/NSURLConnection.h"
#include "testing/TesselFixtureServer.h"
#include "testing/CurrentTestName.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel {

namespace {

// Writes 1 MiB; answers 0 when every byte was written, else the errno of the failing write.
int writeOneMebibyte(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return errno;
    std::vector<char> block(64 << 10, 'x');
    int result = 0;
    for (int i = 0; i < 16 && result == 0; ++i)
        if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) result = errno;
    close(fd);
    return result;
}

using tessel_testing::currentTestName;
using tessel_testing::faultInjectionRole;
using tessel_testing::faultInjectionValue;
using tessel_testing::ProgramSpawn;
using tessel_testing::runCaseWithFileSizeLimit;
using tessel_testing::runWithFileSizeLimit;

TEST(FaultInjectionTest, AChildWithAFileSizeLimitFailsWithEFBIGWhileTheParentWritesFreely)
{
    if (faultInjectionRole() == "writer") {
        EXPECT_EQ(writeOneMebibyte(faultInjectionValue("TESSEL_TEST_WRITE_PATH")), EFBIG);
        return;
    }
    TestSandbox sandbox;
    const std::string written = sandbox.path("child.bin");
    EXPECT_EQ(runCaseWithFileSizeLimit(64 << 10, currentTestName(), "writer", {{"TESSEL_TEST_WRITE_PATH", written}}),
              0);
    EXPECT_EQ(std::filesystem::file_size(written), 64u << 10) << "the child wrote up to its limit";
    EXPECT_EQ(writeOneMebibyte(sandbox.path("parent.bin")), 0);
}

TEST(FaultInjectionTest, AnyProgramRunsUnderTheLimitAndItsEndIsAnswered)
{
    TestSandbox sandbox;
    const std::string written = sandbox.path("shell.bin");
    struct Case {
        const char* name;
        ProgramSpawn program;
        int status;
    } cases[] = {
        {"exit status", ProgramSpawn("/bin/sh", {"-c", "exit 7"}), 7},
        {"a write past the limit fails, not kills",
         ProgramSpawn("/bin/sh", {"-c", "head -c 1048576 /dev/zero > " + written + " || exit 9; exit 0"}), 9},
        {"ended by a signal", ProgramSpawn("/bin/sh", {"-c", "kill -TERM $$"}), 128 + SIGTERM},
        {"no such program", ProgramSpawn(sandbox.path("missing")), 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runWithFileSizeLimit(64 << 10, c.program), c.status);
    }
    EXPECT_EQ(std::filesystem::file_size(written), 64u << 10);
}

TEST(FaultInjectionTest, TheChildHasWorkingDispatchPoolsAndNetworkThread)
{
    auto get = [](const std::string& url) {
        auto body = NSURLConnection::sendSynchronousRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)),
                                                            nullptr, nullptr);
        return body && std::string(body->begin(), body->end()) == "pong";
    };
    if (faultInjectionRole() == "network") {
        auto childGroup = dispatch_group_create();
        std::atomic<int> ran{0};
        std::atomic<bool> childGot{false};
        const std::string url = faultInjectionValue("TESSEL_TEST_URL");
        for (long priority :
             {DISPATCH_QUEUE_PRIORITY_HIGH, DISPATCH_QUEUE_PRIORITY_DEFAULT, DISPATCH_QUEUE_PRIORITY_BACKGROUND})
            dispatch_group_async(childGroup, dispatch_get_global_queue(priority, 0), [&] { ++ran; });
        dispatch_group_async(childGroup, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                             [&] { childGot = get(url); });
        ASSERT_EQ(dispatch_group_wait(childGroup, dispatch_time(DISPATCH_TIME_NOW, 20 * NSEC_PER_SEC)), 0);
        EXPECT_EQ(ran, 3);
        EXPECT_TRUE(childGot);
        return;
    }
    TesselFixtureServer server;
    server.setRoute("/ping", TesselFixtureServer::Response::text("pong"));
    // The parent's pools and network thread run while the child starts.
    auto group = dispatch_group_create();
    std::atomic<bool> parentGot{false};
    dispatch_group_async(group, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                         [&] { parentGot = get(server.url("/ping")); });
    dispatch_group_wait(group, DISPATCH_TIME_FOREVER);
    ASSERT_TRUE(parentGot);
    EXPECT_EQ(
        runCaseWithFileSizeLimit(1 << 20, currentTestName(), "network", {{"TESSEL_TEST_URL", server.url("/ping")}}), 0);
}

}  // namespace

}  // namespace tessel
