/*
 * Implements the program-test fixture: SetUp gives each test a fresh folder from mkdtemp, and
 * TearDown removes it. Each run replaces the captured output that the following checks read. The
 * hostile-output and file-size-limit checks combine the runner with HostileFiles' paths and its
 * scan for partial files.
 */
#include "ProgramTest.h"

#include "HostileFiles.h"
#include "QopTestBitmap.h"

#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tessel {

namespace fs = std::filesystem;

namespace example_test {

void ProgramTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "tessel_program_test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder. If it fails, ASSERT ends SetUp
    // and dir_ stays empty, which TearDown checks for.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    dir_ = pattern;
}

void ProgramTest::TearDown()
{
    if (dir_.empty()) return;
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of TearDown.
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
    // The name is qualified so that the free function runs, not this member of the same name.
    ProgramRun ran = example_test::runProgram(program, args, environment, workingDirectory);
    output_ = std::move(ran.output);
    return ran.status;
}

fs::path ProgramTest::script(const std::string& name, const std::string& text) const
{
    const fs::path path = dir_ / name;
    std::ofstream(path) << text;
    return path;
}

void ProgramTest::expectEveryHostileOutputRefused(const std::function<int(const std::string& output)>& runNaming,
                                                  const std::function<void()>& alsoCheck)
{
    for (const HostileFile& file : hostileOutputs(dir_)) {
        SCOPED_TRACE(file.path);
        // symlink_status is used instead of status so that the link itself is compared, not the
        // FIFO it points at.
        const fs::file_type before = fs::symlink_status(file.path).type();
        EXPECT_EQ(runNaming(file.path), 2) << output();
        EXPECT_NE(output().find(ImageIOQuotedName(file.path) + ": " + file.reason), std::string::npos) << output();
        EXPECT_EQ(fs::symlink_status(file.path).type(), before);
        if (alsoCheck) alsoCheck();
        // This is checked after each path in turn, while SCOPED_TRACE still names the path being
        // tested.
        EXPECT_EQ(partialFilesIn(dir_), std::vector<std::string>{});
    }
}

void ProgramTest::writePNG(const fs::path& path, const qop_test::TestBitmap& photo)
{
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(path.string(), photo.data(), photo.width(), photo.height(), &error)) << error;
}

void expectAWritePastTheLimitKeepsTheEarlierOutput(const std::string& program, const std::vector<std::string>& args,
                                                   int blocks, const fs::path& output, const fs::path& folder)
{
    // The earlier contents are written first, so the comparison afterwards shows whether the
    // failed write replaced them.
    std::ofstream(output) << "earlier";
    const ProgramRun ran = runProgramWithFileSizeLimit(program, args, blocks);
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find("File too large"), std::string::npos) << ran.output;
    std::ifstream kept(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
    EXPECT_EQ(partialFilesIn(folder), std::vector<std::string>{});
}

}  // namespace example_test

}  // namespace tessel
