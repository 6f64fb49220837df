// qz_present, run as a person runs it: the quadrant image comes out of the GL view as it went in,
// and every failure says why, exits 1 (2 for a malformed command line) and writes nothing.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "GLES/EGLHeadlessContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

// Opaque, four differently coloured quadrants: no flip or turn maps it onto itself.
TestBitmap makeQuadrants(size_t width, size_t height)
{
    // Indexed 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; any mirror or rotation puts
    // some colour where a different one was.
    const QopColor_t colours[4] = {{230, 20, 30, 255}, {20, 200, 40, 255}, {30, 40, 220, 255}, {240, 220, 20, 255}};
    TestBitmap bitmap(width, height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            bitmap.at(x, y) = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
    return bitmap;
}

class QzPresentProgram : public example_test::ProgramTest {
protected:
    QzPresentProgram() : ProgramTest(QZ_PRESENT_PATH) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        // output_ is only a path; no file is made there, so one existing after a run came from the
        // program.
        input_ = dir_ / "input.png";
        output_ = dir_ / "output.png";
        ASSERT_NO_FATAL_FAILURE(writePNG(input_, fixture_));
    }

    // Nothing but the inputs is in the folder.
    bool nothingWritten() const
    {
        // Only the top level of dir_ is listed; notes.txt is allowed because the failure test
        // creates it.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "input.png" && name != "notes.txt") return false;
        }
        return true;
    }

    // Odd sides make the quadrants unequal, so an off-by-one split or a flip changes pixels.
    const TestBitmap fixture_ = makeQuadrants(37, 23);
    fs::path input_, output_;
};

TEST_F(QzPresentProgram, WritesWhatTheViewShowsAndThatIsTheInput)
{
    std::string why;
    {
        // The probe opens an EGL display in the test process and closes it at the end of the
        // block; with no display the test is skipped, not failed.
        EGLHeadlessContext probe;
        if (!probe.open(&why)) GTEST_SKIP() << "no EGL display: " << why;
    }
    ASSERT_EQ(run({input_.string(), output_.string()}), 0) << output();
    TestBitmap result;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(output_.string(), &result, &error)) << error;
    // Exact equality: any flip, turn, scaling or colour change fails.
    EXPECT_TRUE(result == fixture_) << "the presented image differs from the input";
}

TEST_F(QzPresentProgram, FailuresSayWhyAndWriteNothing)
{
    const fs::path text = dir_ / "notes.txt";
    // A text file that is not an image, for the decode failure case.
    std::ofstream(text) << "not an image";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        int status;
        const char* messagePart;
    };
    // The cases cover no arguments, one, three, a missing file, a non-image and a GL route turned
    // off.
    const Case cases[] = {
        {{}, {}, 2, "usage: qz_present INPUT OUTPUT.png"},
        {{input_.string()}, {}, 2, "usage:"},
        {{input_.string(), output_.string(), "extra"}, {}, 2, "usage:"},
        {{(dir_ / "missing.png").string(), output_.string()}, {}, 1, "cannot read"},
        {{text.string(), output_.string()}, {}, 1, "not a PNG or JPEG image"},
        {{input_.string(), output_.string()}, {{"TESSEL_EGL_PLATFORM", "none"}}, 1, "no GL context: "},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's expected message, so the failing case can be told
        // apart.
        SCOPED_TRACE(c.messagePart);
        EXPECT_EQ(run(c.args, c.env), c.status) << output();
        EXPECT_NE(output().find(c.messagePart), std::string::npos) << output();
        // After each case the folder still holds only input.png and notes.txt.
        EXPECT_TRUE(nothingWritten());
    }
    // The EGL route that was refused is named in the message.
    run({input_.string(), output_.string()}, {{"TESSEL_EGL_PLATFORM", "none"}});
    EXPECT_NE(output().find("TESSEL_EGL_PLATFORM"), std::string::npos) << output();
}

TEST_F(QzPresentProgram, AFailedWriteLeavesNoFile)
{
    std::string why;
    {
        EGLHeadlessContext probe;
        if (!probe.open(&why)) GTEST_SKIP() << "no EGL display: " << why;
    }
    // The parent folder does not exist, so the program gets as far as writing; it needs a GL
    // display, hence the skip above.
    const fs::path folder = dir_ / "no-such-folder" / "output.png";
    EXPECT_EQ(run({input_.string(), folder.string()}), 1) << output();
    EXPECT_NE(output().find("cannot write"), std::string::npos) << output();
    EXPECT_TRUE(nothingWritten());
}

}  // namespace

}  // namespace tessel
