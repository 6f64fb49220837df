/*
 * A gtest fixture base that gives each test a fresh temporary folder, runs a program (program_
 * unless another is named) and keeps its output, and writes test bitmaps as PNG files. SetUp makes
 * the folder and TearDown removes it with everything a test put there.
 */
#include "ProgramTest.h"

#include "QopTestBitmap.h"

#include "ImageIO/ImageIOCodec.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace example_test {

void ProgramTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "tessel_program_test.XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place, so pattern then holds the folder's name;
    // when it fails the assertion ends SetUp before dir_ is set, and TearDown skips removal while
    // dir_ is empty.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    dir_ = pattern;
}

void ProgramTest::TearDown()
{
    if (dir_.empty()) return;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

int ProgramTest::run(const std::vector<std::string>& args, const Environment& environment,
                     const std::string& workingDirectory)
{
    return runProgram(program_, args, environment, workingDirectory);
}

int ProgramTest::runProgram(const std::string& program, const std::vector<std::string>& args,
                            const Environment& environment, const std::string& workingDirectory)
{
    // Each run replaces output_ with this run's output; only the status is returned.
    ProgramRun ran = example_test::runProgram(program, args, environment, workingDirectory);
    output_ = std::move(ran.output);
    return ran.status;
}

void ProgramTest::writePNG(const fs::path& path, const qop_test::TestBitmap& photo)
{
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(path.string(), photo.data(), photo.width(), photo.height(), &error)) << error;
}

}  // namespace example_test
