// Every program as a newcomer first meets it: `--help` prints the usage on stdout and exits 0
// having made nothing, a malformed command line names its fault on the first line of stderr, then
// the usage, and exits 2; the customizer's window without a display says it needs one.
#include "testing/ProgramSpawn.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace tessel {

namespace {

namespace fs = std::filesystem;

// Status stays -1 when the program could not be started, when waitpid fails for a reason other
// than EINTR, or when it ended by a signal instead of exiting, so a test expecting 0, 1 or 2 fails
// in each of these cases.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, since the
// stream iterator starts at its end.
std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// With no newline, find returns npos and substr keeps the whole text; empty text gives "".
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

class ProgramCommandLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep parallel runs and the tests of one run from
        // sharing a folder; remove_all then clears a folder of the same name left by a run that
        // did not reach TearDown.
        base_ = fs::temp_directory_path() / ("tessel-command-lines-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        work_ = base_ / "work";
        // The captured streams live beside work_, not in it, so their files never show up in
        // made().
        streams_ = base_ / "streams";
        fs::create_directories(work_);
        fs::create_directories(streams_);
    }
    void TearDown() override { fs::remove_all(base_); }

    // Runs the program in an empty folder that is also its home and its XDG folders, so that
    // anything it makes shows there.
    Outcome runProgram(const std::string& path, const std::vector<std::string>& args,
            std::vector<std::pair<std::string, std::string>> environment = {})
    {
        const std::string home = work_.string();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.emplace_back(name, home);
        tessel_testing::ProgramSpawn spawn(path, args, environment, home);
        spawn.stdoutFile = streams_ / "out";
        spawn.stderrFile = streams_ / "err";
        Outcome run;
        const pid_t pid = tessel_testing::spawnProgram(spawn);
        if (pid < 0) {
            run.err = path + " could not be started";
            return run;
        }
        int status = 0;
        // Waits again when a signal interrupts the wait; any other failure returns with status -1
        // and empty out and err.
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = textOf(spawn.stdoutFile);
        run.err = textOf(spawn.stderrFile);
        return run;
    }

    // Lists every entry under work_, recursively and relative to it, so a file the program makes
    // inside a folder it made appears as "folder/file" next to "folder"; order follows the
    // iterator, so callers compare only with an empty list.
    std::vector<std::string> made() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work_))
            names.push_back(fs::relative(entry.path(), work_).string());
        return names;
    }

    fs::path base_;
    fs::path work_, streams_;
};

struct Program {
    const char* name;
    const char* path;
};

// Built once on first call and reused by each test that walks the list.
const std::vector<Program>& programs()
{
    static const std::vector<Program> all = {
        {"tessel_editor", TESSEL_EDITOR_PATH},
        {"qop_apply", QOP_APPLY_PATH},
        {"qop_brush", QOP_BRUSH_PATH},
        {"qz_present", QZ_PRESENT_PATH},
        {"qz_replay", QZ_REPLAY_PATH},
        {"tessel_content", TESSEL_CONTENT_PATH},
        {"tessel_fixture_server", TESSEL_FIXTURE_SERVER_PATH},
        {"view_gallery", VIEW_GALLERY_PATH},
        {"tessel-customizer-export", TESSEL_CUSTOMIZER_EXPORT},
        {"tessel-customizer", TESSEL_CUSTOMIZER_PROGRAM},
    };
    return all;
}

TEST_F(ProgramCommandLinesTest, HelpPrintsTheUsageOnStandardOutputAndMakesNothing)
{
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        // Without a display too: the usage never needs one.
        const Outcome run = runProgram(program.path, {"--help"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(run.status, 0) << run.err;
        // rfind from position 0 returning 0 means stdout begins with "usage: " followed by the
        // program's name.
        EXPECT_EQ(run.out.rfind(std::string("usage: ") + program.name, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(made(), std::vector<std::string>{});
    }
}

TEST_F(ProgramCommandLinesTest, AMalformedLineNamesItsFaultFirstThenTheUsage)
{
    struct Case {
        const char* name;
        const char* path;
        std::vector<std::string> args;
        const char* fault;
    };
    // Each case breaks one rule of one program's command line; fault is a fragment the first
    // stderr line must contain after the "NAME: " prefix, for example "unknown option" for
    // qz_replay given --frobnicate.
    const std::vector<Case> cases = {
        {"tessel_editor", TESSEL_EDITOR_PATH, {"--scale", "5", "photo.png"}, "--scale 5"},
        {"tessel_editor", TESSEL_EDITOR_PATH, {"--server", "ftp://x", "photo.png"}, "--server ftp://x"},
        {"tessel_editor",
         TESSEL_EDITOR_PATH,
         {"--tool", "crop", "--pack", "classic_effects", "photo.png"},
         "--tool and --pack"},
        {"tessel_editor", TESSEL_EDITOR_PATH, {"--headless"}, "no INPUT"},
        {"qop_apply", QOP_APPLY_PATH, {"in.png", "out.png"}, "expected INPUT OUT OPERATION"},
        {"qop_brush", QOP_BRUSH_PATH, {"in.png", "cpu.png"}, "expected an input and two outputs"},
        {"qz_present", QZ_PRESENT_PATH, {"in.png"}, "expected INPUT and OUTPUT.png"},
        {"qz_replay", QZ_REPLAY_PATH, {"--frobnicate", "in.png", "out.png", "rotate=1"}, "unknown option"},
        {"tessel_content", TESSEL_CONTENT_PATH, {"--server", "ftp://x", "update"}, "--server ftp://x"},
        {"tessel_content", TESSEL_CONTENT_PATH, {"frobnicate"}, "unknown command frobnicate"},
        {"tessel_fixture_server", TESSEL_FIXTURE_SERVER_PATH, {"--port", "70000", "."}, "--port 70000"},
        {"view_gallery", VIEW_GALLERY_PATH, {"one", "two"}, "expected one output folder"},
        {"tessel-customizer-export", TESSEL_CUSTOMIZER_EXPORT, {"--no-compress"}, "--out DIR is missing"},
        {"tessel-customizer", TESSEL_CUSTOMIZER_PROGRAM, {"--frobnicate"}, "unexpected argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + testing::PrintToString(c.args));
        const Outcome run = runProgram(c.path, c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        const std::string first = firstLine(run.err);
        // The first line must begin with the program's own name and a colon, so the fault is
        // reported before anything else is printed.
        EXPECT_EQ(first.rfind(std::string(c.name) + ": ", 0), 0u) << run.err;
        EXPECT_NE(first.find(c.fault), std::string::npos) << run.err;
        // Searching for a newline followed by the usage requires the usage to start on a later
        // line than the fault.
        EXPECT_NE(run.err.find("\nusage: " + std::string(c.name)), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // A refused command line must leave the home and XDG folders exactly as empty as they
        // began.
        EXPECT_EQ(made(), std::vector<std::string>{});
    }
}

TEST_F(ProgramCommandLinesTest, TheCustomizerWindowWithoutADisplaySaysItNeedsOne)
{
    // With no arguments and both display variables empty, the customizer must exit 1, start stderr
    // with its no-display message and mention running it under xvfb-run -a.
    const Outcome run = runProgram(TESSEL_CUSTOMIZER_PROGRAM, {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(firstLine(run.err).rfind("tessel-customizer: no display", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("xvfb-run -a"), std::string::npos) << run.err;
}

}  // namespace

}  // namespace tessel
