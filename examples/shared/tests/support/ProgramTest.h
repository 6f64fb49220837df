#pragma once
// The fixture of the examples' program tests: a fresh folder under the system's temporary
// directory for each test, removed with its contents at the end, and runs of built programs
// whose output the test then reads.

#include "RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qop_test {
class TestBitmap;
}

namespace tessel {

namespace example_test {

using Environment = std::vector<std::pair<std::string, std::string>>;

class ProgramTest : public ::testing::Test {
protected:
    // `program` is the one run() runs; a suite that runs only others leaves it empty.
    explicit ProgramTest(std::string program = "") : program_(std::move(program)) {}

    void SetUp() override;
    void TearDown() override;

    // Runs the program under test with `args` (and the environment variables given, in the working
    // directory given); returns its exit status and leaves stdout + stderr in output().
    int run(const std::vector<std::string>& args, const Environment& environment = {},
            const std::string& workingDirectory = "");
    // The same for any other program.
    int runProgram(const std::string& program, const std::vector<std::string>& args,
                   const Environment& environment = {}, const std::string& workingDirectory = "");
    const std::string& output() const { return output_; }

    // Writes `text` as the file `name` in the folder (a script for the editor, mostly); its path.
    std::filesystem::path script(const std::string& name, const std::string& text) const;
    // Writes `photo` as a PNG file at `path` (fatal on failure: call under ASSERT_NO_FATAL_FAILURE).
    static void writePNG(const std::filesystem::path& path, const qop_test::TestBitmap& photo);

    // Runs `runNaming` with each of hostileOutputs(dir_) as the output it names: each must be refused
    // with exit 2 and its reason, stay what it was and leave no partial file behind; `alsoCheck`
    // adds the suite's own checks after each.
    void expectEveryHostileOutputRefused(const std::function<int(const std::string& output)>& runNaming,
                                         const std::function<void()>& alsoCheck = {});

    std::filesystem::path dir_;

private:
    std::string program_;
    std::string output_;
};

// Runs `program` under a file size limit of `blocks` blocks (see runProgramWithFileSizeLimit) over
// an `output` that holds "earlier": the write must fail with its reason, exit 1, and leave `output`
// as it was and no partial file in `folder`.
void expectAWritePastTheLimitKeepsTheEarlierOutput(const std::string& program, const std::vector<std::string>& args,
                                                   int blocks, const std::filesystem::path& output,
                                                   const std::filesystem::path& folder);

}  // namespace example_test

}  // namespace tessel
