// Runs examples/tessel_fixture_server as people do: on port 0 with a temporary directory.

#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "testing/ProgramSpawn.h"
#include "testing/TesselFixtureServer.h"
#include "testing/TestSandbox.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessel {

namespace {

// One spawned server. When the pipe cannot be made, pid and out stay -1.
struct Running {
    pid_t pid = -1;
    int out = -1;         // the program's stdout
    std::string pending;  // read from it, not yet taken as a line
};

Running launch(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    tessel_testing::ProgramSpawn spawn{TESSEL_FIXTURE_SERVER_PATH, arguments};
    spawn.stdoutDescriptor = pipeEnds[1];
    spawn.descriptorsToClose = {pipeEnds[0], pipeEnds[1]};
    const pid_t pid = tessel_testing::spawnProgram(spawn);
    // The parent drops its copy of the write end, so a read returns 0 once the child closes its
    // stdout or exits. With that copy still open, firstLine could only time out.
    close(pipeEnds[1]);
    return {pid, pipeEnds[0], {}};
}

// The next line the program prints, or "" once it has closed its stdout. A line that never comes
// fails the test after a while rather than hanging it.
std::string firstLine(Running& running)
{
    for (;;) {
        // One read can bring several lines, so they are taken from pending one at a time before
        // any new read.
        if (auto end = running.pending.find('\n'); end != std::string::npos) {
            std::string line = running.pending.substr(0, end);
            running.pending.erase(0, end + 1);
            return line;
        }
        pollfd readable{running.out, POLLIN, 0};
        // Both a timeout (0) and a poll error (-1) fail the test and give back an empty line.
        if (poll(&readable, 1, 10'000) != 1) {
            ADD_FAILURE() << "no line within 10 s; read so far: " << running.pending;
            return {};
        }
        char chunk[256];
        const ssize_t count = read(running.out, chunk, sizeof chunk);
        // At end of file the unterminated rest is returned and pending is emptied. If nothing
        // remains, that rest is "".
        if (count <= 0) return std::exchange(running.pending, {});
        running.pending.append(chunk, static_cast<size_t>(count));
    }
}

int exitStatus(Running& running)
{
    int status = 0;
    waitpid(running.pid, &status, 0);
    if (running.out >= 0) close(running.out);
    // A child ended by a signal maps to 128 plus its number, for example 143 for SIGTERM. Such a
    // status never equals the expected 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::pair<int, std::string> get(const std::string& url)
{
    // The status stays 0 when no HTTP response arrives, and the body stays empty when none comes
    // back.
    std::pair<int, std::string> answer{0, ""};
    std::thread([&] {
        std::shared_ptr<NSURLResponse> response;
        auto body = NSURLConnection::sendSynchronousRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)),
                                                            &response, nullptr);
        if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response)) answer.first = http->statusCode();
        if (body) answer.second.assign(body->begin(), body->end());
    }).join();
    return answer;
}

TEST(TesselFixtureServerExampleTest, ServesTheDirectoryAndLogsEachRequestUntilASignalEndsIt)
{
    TestSandbox sandbox;
    std::filesystem::create_directories(sandbox.path("content/a"));
    std::ofstream(sandbox.path("content/a/b.json")) << "{\"url\": \"@BASE@/a/b.json\"}";
    for (int stopSignal : {SIGTERM, SIGINT}) {
        Running running = launch({"--port", "0", sandbox.path("content")});
        std::string base = firstLine(running);
        ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
        // The served body has "@BASE@" replaced by the base URL printed on the first line.
        EXPECT_EQ(get(base + "/a/b.json"), std::make_pair(200, "{\"url\": \"" + base + "/a/b.json\"}"));
        EXPECT_EQ(get(base + "/a").first, 404);
        // A path that climbs out of DIR is answered 404, like a directory.
        EXPECT_EQ(get(base + "/../content/a/b.json").first, 404);
        // One line per request, in order.
        EXPECT_EQ(firstLine(running), "GET /a/b.json");
        EXPECT_EQ(firstLine(running), "GET /a");
        // Only the prefix of the third logged request is checked.
        EXPECT_TRUE(firstLine(running).starts_with("GET /"));
        kill(running.pid, stopSignal);
        EXPECT_EQ(exitStatus(running), 0);
    }
}

TEST(TesselFixtureServerExampleTest, BadArgumentsAndUnusableDirectoriesOrPorts)
{
    TestSandbox sandbox;
    std::ofstream(sandbox.path("file.txt")) << "x";
    // This server holds a bound port, so the last case's bind fails and that run exits 1.
    TesselFixtureServer occupying;
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{}, 2},
        {{sandbox.root()}, 2},
        {{"--port", "x", sandbox.root()}, 2},
        {{"--port", "70000", sandbox.root()}, 2},
        {{"--port", "0", sandbox.root(), "extra"}, 2},
        {{"--port", "0", sandbox.path("file.txt")}, 1},
        {{"--port", "0", sandbox.path("missing")}, 1},
        {{"--port", std::to_string(occupying.port()), sandbox.root()}, 1},
    };
    for (const auto& [arguments, expected] : cases) {
        Running running = launch(arguments);
        // No failing case prints on stdout, so the pipe closes with no line and firstLine returns
        // "".
        EXPECT_EQ(firstLine(running), "");
        EXPECT_EQ(exitStatus(running), expected) << ::testing::PrintToString(arguments);
    }
}

}  // namespace

}  // namespace tessel
