// What a successful tessel_editor run shows a person: the main example's run (adjust.txt on a
// phone, screenshots, the content store under a root of its own) leaves stderr all but empty; the
// SDK's log is in the log file under the content root, and on stderr only when TESSEL_LOG asks.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "testing/ProgramSpawn.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUnconfiguredServiceLine = "No content service root or API key is configured";

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TesselEditorQuiet : public example_test::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        TestBitmap photo(600, 400);
        for (size_t y = 0; y < photo.height(); ++y)
            for (size_t x = 0; x < photo.width(); ++x) photo.at(x, y) = {90, std::uint8_t(y / 2), 120, 255};
        input_ = dir_ / "photo.png";
        ASSERT_NO_FATAL_FAILURE(writePNG(input_, photo));
    }

    // Runs tessel_editor as scripts/run-example.sh does, in `folder`, with TESSEL_LOG set to
    // `log`; its exit status, its stderr in `err`.
    int runTheExample(const fs::path& folder, const std::string& log, std::string* err)
    {
        fs::create_directories(folder / "out");
        tessel_testing::ProgramSpawn spawn(TESSEL_EDITOR_PATH,
                                           {"--headless", "--device", "phone", "--script",
                                            (fs::path(TESSEL_SOURCE_DIR) / "examples/scripts/adjust.txt").string(),
                                            "--content-root", (folder / "out/content").string(), "--screenshots",
                                            (folder / "out").string(), "--output",
                                            (folder / "out/photo-edited.png").string(), input_.string()},
                                           {{"TESSEL_LOG", log}});
        spawn.stdoutFile = (folder / "stdout").string();
        spawn.stderrFile = (folder / "stderr").string();
        const pid_t pid = tessel_testing::spawnProgram(spawn);
        if (pid < 0) return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        *err = textOf(folder / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path input_;
};

TEST_F(TesselEditorQuiet, ASuccessfulRunKeepsTheLogInItsFileUnlessAskedForOnStderr)
{
    if (!EGLDisplayConnection::open(nullptr)) GTEST_SKIP() << "no GL context here";
    struct Case {
        const char* log;  // TESSEL_LOG
        bool logOnStderr;
    } cases[] = {{"", false}, {"stderr", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TESSEL_LOG=") + c.log);
        const fs::path folder = dir_ / (c.logOnStderr ? "asked" : "default");
        std::string err;
        ASSERT_EQ(runTheExample(folder, c.log, &err), 0) << err;
        ASSERT_TRUE(fs::exists(folder / "out/photo-edited.png"));
        const fs::path logFile = folder / "out/content/Library/Logs/tessel_editor.log";
        EXPECT_EQ(err.find(kUnconfiguredServiceLine) != std::string::npos, c.logOnStderr) << err;
        if (c.logOnStderr) {
            EXPECT_FALSE(fs::exists(logFile));
        } else {
            EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 3) << err;
            EXPECT_NE(textOf(logFile).find(kUnconfiguredServiceLine), std::string::npos) << textOf(logFile);
        }
    }
}

}  // namespace

}  // namespace tessel
