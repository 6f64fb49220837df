// Where tessel_editor writes the edited photo, run as a person runs it: an OUT.png that is no file
// to replace or lies in a folder that takes no file is refused before the editor opens; without
// --output Done writes NAME-edited.png beside the photo; a file size limit fails the write
// cleanly; "--" ends the options.
#include "QopTestBitmap.h"
#include "support/HostileFiles.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TesselEditorOutput : public example_test::ProgramTest {
protected:
    TesselEditorOutput() : ProgramTest(TESSEL_EDITOR_PATH) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        input_ = dir_ / "input.png";
        root_ = dir_ / "root";
        ASSERT_NO_FATAL_FAILURE(writePNG(input_, photo_));
    }
    static bool haveGL() { return EGLDisplayConnection::open(nullptr) != nullptr; }

    // Runs the built-in script (Done at once) with the content root in the test's folder.
    int runHeadless(std::vector<std::string> args, const std::string& workingDirectory = "")
    {
        args.insert(args.begin(), {"--headless", "--content-root", root_.string()});
        return run(args, {}, workingDirectory);
    }
    ::testing::AssertionResult holdsThePhoto(const fs::path& path) const
    {
        TestBitmap result;
        std::string error;
        if (!qop_test::readImageFile(path.string(), &result, &error)) return ::testing::AssertionFailure() << error;
        if (!(result == photo_)) return ::testing::AssertionFailure() << path << " is another picture";
        return ::testing::AssertionSuccess();
    }

    const TestBitmap photo_ = qop_test::makePhotoLike(300, 200);
    fs::path input_, root_;
};

// A FIFO a viewer reads, a device, a socket, a folder or a link to a FIFO: refused with exit 2 and
// the reason before anything is made (the content root included), and left as it was.
TEST_F(TesselEditorOutput, AnOutputThatIsNoFileIsRefusedBeforeAnythingOpens)
{
    expectEveryHostileOutputRefused(
        [&](const std::string& output) {
            return runHeadless({"--output", output, input_.string()});
        },
        [&] { EXPECT_FALSE(fs::exists(root_)) << "made before the refusal"; });
}

// A folder that does not exist, or a path through a plain file: found at start (exit 1 with the
// reason), before the editor opens and the person edits, not after Done.
TEST_F(TesselEditorOutput, AnOutputFolderThatTakesNoFileIsRefusedBeforeTheEditorOpens)
{
    const struct {
        fs::path output;
        const char* reason;
    } cases[] = {
        {dir_ / "missing" / "out.png", "No such file or directory"},
        {input_ / "out.png", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(runHeadless({"--output", c.output.string(), input_.string()}), 1) << output();
        EXPECT_NE(output().find("cannot write \"" + c.output.string() + "\": " + c.reason), std::string::npos)
            << output();
        EXPECT_FALSE(fs::exists(root_)) << "the editor opened";
    }
    // The look leaves nothing in a folder that takes files.
    const fs::path outFile = dir_ / "out.png";
    const fs::path script = dir_ / "cancel.txt";
    std::ofstream(script) << "wait 0.5\ntap Cancel\n";
    runHeadless({"--script", script.string(), "--output", outFile.string(), input_.string()});
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".probe"), std::string::npos) << entry.path() << output();
}

// Without --output, Done writes INPUT's name with -edited beside it, numbered past names that are
// taken, and says where; with --output nothing else is written and nothing said.
TEST_F(TesselEditorOutput, WithoutOutputDoneWritesBesideThePhotoUnderAFreeName)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path taken = dir_ / "input-edited-2.png";
    std::ofstream(taken) << "taken";
    const fs::path expected[] = {dir_ / "input-edited.png", dir_ / "input-edited-3.png"};
    for (const fs::path& path : expected) {
        SCOPED_TRACE(path);
        ASSERT_EQ(runHeadless({input_.string()}), 0) << output();
        EXPECT_NE(output().find("Wrote " + path.string() + "\n"), std::string::npos) << output();
        EXPECT_TRUE(holdsThePhoto(path));
    }
    EXPECT_EQ(textOf(taken), "taken");

    const fs::path outFile = dir_ / "out.png";
    ASSERT_EQ(runHeadless({"--output", outFile.string(), input_.string()}), 0) << output();
    EXPECT_EQ(output().find("Wrote"), std::string::npos) << output();
    EXPECT_TRUE(holdsThePhoto(outFile));
    EXPECT_FALSE(fs::exists(dir_ / "input-edited-4.png"));
}

// Under a file size limit the write fails with its reason instead of the program dying of the
// signal: the partial file goes and an earlier OUT.png stays.
TEST_F(TesselEditorOutput, PastAFileSizeLimitTheWriteFailsAndTheEarlierOutputStays)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const TestBitmap noise = qop_test::makeSeededNoise(1000, 1000, 5, true);
    const fs::path big = dir_ / "big.png", output = dir_ / "out.png";
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(big.string(), noise.data(), noise.width(), noise.height(), &error)) << error;
    // The content root made first, at its full size.
    ASSERT_EQ(runHeadless({"--output", output.string(), input_.string()}), 0);
    example_test::expectAWritePastTheLimitKeepsTheEarlierOutput(
        TESSEL_EDITOR_PATH, {"--headless", "--content-root", root_.string(), "--output", output.string(), big.string()},
        1000, output, dir_);
}

// "--" ends the options: a photo whose name begins with a dash can be named.
TEST_F(TesselEditorOutput, ADashedInputIsNamedAfterTheEndOfOptions)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    fs::copy_file(input_, dir_ / "-x.png");
    const fs::path outFile = dir_ / "out.png";
    ASSERT_EQ(runHeadless({"--output", outFile.string(), "--", "-x.png"}, dir_.string()), 0) << output();
    EXPECT_TRUE(holdsThePhoto(outFile));
}

}  // namespace

}  // namespace tessel
