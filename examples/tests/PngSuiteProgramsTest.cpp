// PngSuite's corrupt files (x*) given to the programs as a person gives them: each is refused with
// exit 1 and its reason, and nothing is written.
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corruptFiles()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(PNGSUITE_DIR))
        if (entry.path().extension() == ".png" && entry.path().filename().string()[0] == 'x')
            files.push_back(entry.path());
    return files;
}

class PngSuitePrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pngsuite_programs_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    using Arguments = std::function<std::vector<std::string>(const std::string& input, const std::string& output)>;

    // Runs the program on each corrupt file: each fails with exit 1, naming the file, and leaves
    // the folder empty.
    void expectEveryCorruptFileRefused(const char* program, const Arguments& arguments)
    {
        const std::vector<fs::path> files = corruptFiles();
        ASSERT_EQ(files.size(), 14u);
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            const example_test::ProgramRun run =
                example_test::runProgram(program, arguments(file.string(), (dir_ / "out.png").string()));
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find(file.string()), std::string::npos) << run.output;
            EXPECT_TRUE(fs::is_empty(dir_)) << run.output;
        }
    }

    fs::path dir_;
};

TEST_F(PngSuitePrograms, QopApplyRefusesEveryCorruptFile)
{
    expectEveryCorruptFileRefused(QOP_APPLY_PATH, [](const std::string& input, const std::string& output) {
        return std::vector<std::string>{input, output, "sepia"};
    });
}

TEST_F(PngSuitePrograms, TesselEditorRefusesEveryCorruptFile)
{
    expectEveryCorruptFileRefused(TESSEL_EDITOR_PATH, [](const std::string& input, const std::string& output) {
        return std::vector<std::string>{"--headless", "--output", output, input};
    });
}

}  // namespace
