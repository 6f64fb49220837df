// The project's scripts run from a checkout whose path holds spaces, with a temporary folder whose
// path holds one too: bench.sh's smallest table (one megapixel; the sessions whose vips commands
// name the input and the output, and the work folder's files; this build's qz_replay against vips),
// and fuzz.sh building and running a libFuzzer target with clang. The
// checkout holds what each script reads of it; fuzz.sh's is a small project of one target in the
// tree's layout (the tree's own fuzz build takes minutes, the suite's fuzz-build phase makes it).
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessel {

namespace fs = std::filesystem;

namespace {

class SpacedCheckout : public example_test::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        checkout_ = dir_ / "a checkout with spaces";
        temporary_ = dir_ / "temporary files";
        fs::create_directories(checkout_ / "scripts");
        fs::create_directories(temporary_);
    }
    // The script copied from this checkout into the spaced one.
    void copyScript(const std::string& name)
    {
        fs::copy_file(fs::path(TESSEL_SOURCE_DIR) / "scripts" / name, checkout_ / "scripts" / name);
    }
    static bool onPath(const std::string& program)
    {
        return example_test::runProgram("/bin/sh", {"-c", "command -v " + program}).status == 0;
    }

    fs::path checkout_, temporary_;
};

TEST_F(SpacedCheckout, BenchPrintsItsSmallestTable)
{
    if (!onPath("vips")) GTEST_SKIP() << "no vips command (scripts/install-deps.sh installs it)";
    const fs::path photo = fs::path(qop_test::photoDirectory()) / "chelsea.png";
    if (!fs::exists(photo)) GTEST_SKIP() << photo << " is missing (run scripts/fetch-photos.sh)";
    copyScript("bench.sh");
    fs::create_directories(checkout_ / "examples");
    fs::copy(fs::path(TESSEL_SOURCE_DIR) / "examples/scripts", checkout_ / "examples/scripts",
             fs::copy_options::recursive);
    fs::create_directories(checkout_ / ".cache/photos");
    fs::copy_file(photo, checkout_ / ".cache/photos/chelsea.png");
    // This build, reached through a name with a space (the slash after it lets find walk into it).
    fs::create_directory_symlink(TESSEL_BUILD_DIR, checkout_ / "build tree");

    ASSERT_EQ(runProgram("/bin/bash",
                         {(checkout_ / "scripts/bench.sh").string(), "--sizes", "1", "--sessions", "tiny,three", "--runs",
                          "1", "--editor-sizes", "", "--build", (checkout_ / "build tree").string() + "/"},
                         {{"TMPDIR", temporary_.string()}, {"TESSEL_PHOTO_DIR", ""}}, dir_.string()),
              0)
        << output();
    for (const char* session : {"tiny", "three"})
        EXPECT_NE(output().find("\n1    " + std::string(session) + " "), std::string::npos) << session << output();
    EXPECT_TRUE(fs::exists(checkout_ / ".cache/bench/photo-1mp.png"));
    EXPECT_TRUE(fs::is_empty(temporary_)) << "the script left its work folder behind";
}

TEST_F(SpacedCheckout, FuzzBuildsAndRunsItsTargets)
{
    if (!onPath("clang++")) GTEST_SKIP() << "no clang++ (scripts/install-deps.sh installs it)";
    copyScript("fuzz.sh");
    std::ofstream(checkout_ / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.20)\nproject(SpacedFuzz CXX)\n"
           "add_executable(TinyFuzzer Tiny/fuzz/TinyFuzzer.cpp)\n"
           "target_compile_options(TinyFuzzer PRIVATE -fsanitize=fuzzer,address)\n"
           "target_link_options(TinyFuzzer PRIVATE -fsanitize=fuzzer,address)\n";
    fs::create_directories(checkout_ / "Tiny/fuzz/corpus");
    std::ofstream(checkout_ / "Tiny/fuzz/TinyFuzzer.cpp")
        << "#include <cstddef>\n#include <cstdint>\n"
           "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n";
    std::ofstream(checkout_ / "Tiny/fuzz/corpus/seed") << "seed";
    const example_test::Environment environment = {{"TMPDIR", temporary_.string()}, {"FUZZ_JOBS", "2"}};
    const std::string fuzz = (checkout_ / "scripts/fuzz.sh").string();

    ASSERT_EQ(runProgram("/bin/bash", {fuzz, "--build-only"}, environment, dir_.string()), 0) << output();
    EXPECT_TRUE(fs::exists(checkout_ / "build/fuzz/TinyFuzzer")) << output();
    ASSERT_EQ(runProgram("/bin/bash", {fuzz, "1"}, environment, dir_.string()), 0) << output();
    EXPECT_NE(output().find("TinyFuzzer"), std::string::npos) << output();
    EXPECT_NE(output().find("clean"), std::string::npos) << output();
    EXPECT_TRUE(fs::exists(checkout_ / ".cache/fuzz/TinyFuzzer/log"));
}

}  // namespace

}  // namespace tessel
