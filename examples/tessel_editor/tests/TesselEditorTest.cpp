// tessel_editor, run as a person runs it, for each outcome of its contract: Done without edits gives
// the input back, Cancel writes nothing and says so, a script that fails names its line and exits
// 3, a script that ends before Done or Cancel, an unreadable photo and an editor without a GL
// context exit 1, a malformed command line 2.
#include "QopTestBitmap.h"
#include "support/HostileFiles.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "ImageIOFixtures.h"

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

// Larger than the editing size, so the editor works on a scaled copy while the output is full size.
TestBitmap makePhoto(size_t width, size_t height)
{
    TestBitmap bitmap(width, height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            bitmap.at(x, y) = {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                               std::uint8_t((x * 7 + y * 3) % 256), 255};
    return bitmap;
}

constexpr const char* kNoGLMessage = "Photo editing needs OpenGL ES, which is not available here.";

class TesselEditorProgram : public example_test::ProgramTest {
protected:
    TesselEditorProgram() : ProgramTest(TESSEL_EDITOR_PATH) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        input_ = dir_ / "input.png";
        output_ = dir_ / "out.png";
        ASSERT_NO_FATAL_FAILURE(writePNG(input_, photo_));
    }
    // The editor edits only on a GL context: the tests of its edits skip where none can be made.
    static bool haveGL() { return EGLDisplayConnection::open(nullptr) != nullptr; }

    const TestBitmap photo_ = makePhoto(1500, 1000);
    fs::path input_, output_;
};

TEST_F(TesselEditorProgram, DoneWithoutEditsGivesTheInputBack)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path done = script("done.txt", "# Done at once.\n\nexpect Photo Editor\ntap Done\ntap Cancel\n");
    ASSERT_EQ(run({"--script", done.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_EQ(output().find("cancelled"), std::string::npos) << "a line after Done ran: " << output();
    TestBitmap result;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(output_.string(), &result, &error)) << error;
    EXPECT_TRUE(result == photo_) << "the output differs from the input";
}

// Text typed in the Text tool is written in the photo as drawn: emoji in their own colours (a face,
// a thumb with a skin tone, a flag) on a grey photo where nothing else has colour, and Hindi's
// Devanagari in letters, where the install script's fonts are there.
TEST_F(TesselEditorProgram, EmojiAreWrittenInColourAndDevanagariInLetters)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TestBitmap grey(1200, 800);
    for (size_t y = 0; y < grey.height(); ++y)
        for (size_t x = 0; x < grey.width(); ++x) {
            const auto v = std::uint8_t(90 + (x / 40 + y / 40) % 2 * 30);
            grey.at(x, y) = {v, v, v, 255};
        }
    const fs::path greyInput = dir_ / "grey.png";
    ASSERT_NO_FATAL_FAILURE(writePNG(greyInput, grey));
    struct Case {
        const char* name;
        const char* text;
        bool colour;
    } cases[] = {
        {"emoji", "\U0001F600\U0001F44D\U0001F3FD\U0001F1EF\U0001F1F5", true},
        {"Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path typed =
            script(std::string(c.name) + ".txt",
                   std::string("wait 1\ntype ") + c.text + "\nwait 1\ntap Done\nwait 1\nexpect Done\ntap Done\n");
        fs::remove(output_);
        ASSERT_EQ(run({"--tool", "text", "--script", typed.string(), "--output", output_.string(), greyInput.string()}),
                  0)
            << output();
        TestBitmap written;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile(output_.string(), &written, &error)) << error;
        long colourful = 0, white = 0;
        for (size_t y = 0; y < written.height(); ++y)
            for (size_t x = 0; x < written.width(); ++x) {
                const QopColor_t p = written.at(x, y);
                colourful += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
                white += p.r > 235 && p.g > 235 && p.b > 235;
            }
        if (c.colour)
            EXPECT_GT(colourful, 2000) << "the emoji are not in colour";
        else
            EXPECT_GT(white, 2000) << "the letters are not drawn";
    }
}

// A phone's portrait photo, stored 300 x 200 on its side with EXIF orientation 6 and a blue
// square in its stored top-left corner: edited or not, OUT.png is the picture upright, 200 x 300
// with the square at the top right.
TEST_F(TesselEditorProgram, ASidewaysPhotoIsEditedAndWrittenUpright)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    std::vector<std::uint8_t> rgb(300 * 200 * 3);
    for (size_t y = 0; y < 200; ++y)
        for (size_t x = 0; x < 300; ++x) {
            const bool square = x < 48 && y < 48;
            std::uint8_t* p = &rgb[(y * 300 + x) * 3];
            p[0] = square ? 20 : std::uint8_t(100 + x / 10);
            p[1] = square ? 20 : std::uint8_t(100 + y / 10);
            p[2] = square ? 230 : 110;
        }
    imageio_test::JPEGOptions options;
    options.exif = imageio_test::exifWithOrientation(6, false);
    const fs::path portrait = dir_ / "portrait.jpg";
    ASSERT_TRUE(imageio_test::writeFile(portrait.string(), imageio_test::encodeJPEG(rgb, 300, 200, options)));
    const fs::path shots = dir_ / "shots";
    fs::create_directory(shots);
    const fs::path done = script("done.txt", "wait 1\ntap Done\n");
    const fs::path adjust = fs::path(TESSEL_SOURCE_DIR) / "examples/scripts/adjust.txt";
    for (const fs::path& steps : {done, adjust}) {
        SCOPED_TRACE(steps.filename().string());
        fs::remove(output_);
        ASSERT_EQ(run({"--headless", "--script", steps.string(), "--screenshots", shots.string(), "--output",
                       output_.string(), portrait.string()}),
                  0)
            << output();
        TestBitmap result;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile(output_.string(), &result, &error)) << error;
        ASSERT_EQ(result.width(), 200u);
        ASSERT_EQ(result.height(), 300u);
        const auto square = result.at(180, 20), other = result.at(20, 20);
        EXPECT_GT(int(square.b) - int(square.r), 100) << "no square at the top right";
        EXPECT_LT(int(other.b) - int(other.r), 50) << "the square is at the top left";
    }
}

// A photo one pixel wide and taller than the editing size opens and edits like any other: its
// scaled copy (1024 points high) keeps a pixel across instead of none.
TEST_F(TesselEditorProgram, AOnePixelWidePhotoOpensEditsAndIsWritten)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    TestBitmap thin(1, 3000);
    for (size_t y = 0; y < 3000; ++y) thin.at(0, y) = {std::uint8_t(60 + y / 30), 90, 120, 255};
    const fs::path input = dir_ / "thin.png";
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(input.string(), thin.data(), 1, 3000, &error)) << error;
    const fs::path shots = dir_ / "shots";
    fs::create_directory(shots);
    const fs::path adjust = fs::path(TESSEL_SOURCE_DIR) / "examples/scripts/adjust.txt";
    ASSERT_EQ(run({"--headless", "--script", adjust.string(), "--screenshots", shots.string(), "--output",
                   output_.string(), input.string()}),
              0)
        << output();
    TestBitmap result;
    ASSERT_TRUE(qop_test::readImageFile(output_.string(), &result, &error)) << error;
    EXPECT_EQ(result.width(), 1u);
    EXPECT_EQ(result.height(), 3000u);
    // Brightness +100 lightens the column.
    EXPECT_GT(int(result.at(0, 1500).r), int(thin.at(0, 1500).r) + 10);
}

TEST_F(TesselEditorProgram, TheBuiltInScriptTakesAScreenshotAndIsDone)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path shots = dir_ / "shots";
    fs::create_directory(shots);
    ASSERT_EQ(run({"--headless", "--screenshots", shots.string(), "--output", output_.string(), input_.string()}), 0)
        << output();
    EXPECT_TRUE(fs::exists(output_));
    TestBitmap screenshot;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile((shots / "editor.png").string(), &screenshot, &error)) << error;
    // The phone's window at scale 2.
    EXPECT_EQ(screenshot.width(), 640u);
    EXPECT_EQ(screenshot.height(), 1136u);
}

// Without --screenshots a script's screenshot lines are skipped and the rest plays: said once
// however many there are, nothing written but OUT.png (in the working folder neither).
TEST_F(TesselEditorProgram, ScreenshotLinesWithoutAFolderAreSkippedAndSaidOnce)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path work = dir_ / "work";
    fs::create_directory(work);
    const fs::path shoot =
        script("shoot.txt", "wait 0.2\nscreenshot first\nexpect Done\nscreenshot second\ntap Done\n");
    ASSERT_EQ(run({"--script", shoot.string(), "--output", output_.string(), input_.string()}, {}, work.string()), 0)
        << output();
    const std::string told =
        "tessel_editor: the script's screenshot lines are skipped: no --screenshots DIR was given\n";
    const std::size_t at = output().find(told);
    EXPECT_NE(at, std::string::npos) << output();
    EXPECT_EQ(output().find(told, at + 1), std::string::npos) << "said more than once: " << output();
    EXPECT_TRUE(fs::is_empty(work));
    TestBitmap result;
    ASSERT_TRUE(qop_test::readImageFile(output_.string(), &result));
    EXPECT_TRUE(result == photo_);
}

TEST_F(TesselEditorProgram, CancelWritesNothingAndSaysSo)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path cancel = script("cancel.txt", "wait 0.5\ntap Cancel\ntap Done\n");
    ASSERT_EQ(run({"--script", cancel.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_NE(output().find("cancelled"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(output_));
}

TEST_F(TesselEditorProgram, AScriptEndingBeforeDoneOrCancelFailsAndWritesNothing)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path idle = script("idle.txt", "wait 0.2\n# nothing else\n");
    ASSERT_EQ(run({"--script", idle.string(), "--output", output_.string(), input_.string()}), 1) << output();
    EXPECT_NE(output().find("the script ended before Done or Cancel"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(output_));
    EXPECT_EQ(output().find("cancelled"), std::string::npos) << output();
}

// The photo a host receives does not depend on the pixels per point of the screenshots and window.
TEST_F(TesselEditorProgram, TheScaleChangesTheScreenshotsButNotThePhoto)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path brighten = script("brighten.txt", "wait 1\ndrag 310,510 10,510 1\nwait 1\ntap Adjust\nwait 0.5\n"
                                                     "drag 160,485 300,485 0.5\nwait 0.5\nscreenshot adjusted\n"
                                                     "tap Apply\nwait 0.5\ntap Done\n");
    TestBitmap written[2];
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const fs::path shots = dir_ / ("shots" + std::to_string(scale));
        fs::create_directory(shots);
        ASSERT_EQ(run({"--scale", std::to_string(scale), "--script", brighten.string(), "--screenshots", shots.string(),
                       "--output", output_.string(), input_.string()}),
                  0)
            << output();
        TestBitmap screenshot;
        std::string error;
        ASSERT_TRUE(qop_test::readImageFile((shots / "adjusted.png").string(), &screenshot, &error)) << error;
        EXPECT_EQ(screenshot.width(), 320u * unsigned(scale));
        EXPECT_EQ(screenshot.height(), 568u * unsigned(scale));
        ASSERT_TRUE(qop_test::readImageFile(output_.string(), &written[scale - 1], &error)) << error;
    }
    EXPECT_TRUE(written[0] == written[1]) << "the photo depends on the scale";
    EXPECT_FALSE(written[1] == photo_) << "the edit did not reach the photo";
}

// Without a GL context the editor cannot edit: whatever the script, the program says so and fails.
TEST_F(TesselEditorProgram, WithoutGLAnyScriptFailsWithTheMessageAndWritesNothing)
{
    const std::vector<std::vector<std::string>> runs = {
        {"--script", script("done.txt", "tap Done\n").string()},
        {"--script", script("cancel.txt", "wait 0.5\ntap Cancel\n").string()},
        {"--script", script("idle.txt", "wait 0.2\n").string()},
        {"--script", script("failing.txt", "jump 3,4\n").string()},
        {"--headless"},
    };
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args.back());
        for (const std::string& arg : {std::string("--output"), output_.string(), input_.string()}) args.push_back(arg);
        EXPECT_EQ(run(args, {{"TESSEL_EGL_PLATFORM", "none"}}), 1) << output();
        EXPECT_NE(output().find(kNoGLMessage), std::string::npos) << output();
        EXPECT_EQ(output().find("abort"), std::string::npos) << output();
        EXPECT_EQ(output().find("cancelled"), std::string::npos) << output();
        EXPECT_FALSE(fs::exists(output_));
    }
}

TEST_F(TesselEditorProgram, AFailingLineExitsThreeWithItsNumber)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.1\njump 3,4\n", "line 2: unknown command \"jump\""},
        {"# a comment\ntap No Such Button\n", "line 2: no visible view labelled \"No Such Button\""},
        {"expect Photo Editor\n\nexpect Restore Original\n", "line 3: expected a visible view labelled"},
        {"drag 1,2 3\n", "line 1: usage: drag"},
        {"wait soon\n", "line 1: usage: wait"},
        // Typing with nothing focused (the home screen has no key input), a key it has not, no
        // text, text that is no UTF-8.
        {"wait 0.1\ntype Tessel\n", "line 2: type: nothing takes typing"},
        {"key backspace\n", "line 1: key: nothing takes typing"},
        {"key escape\n", "line 1: usage: key return|backspace"},
        {"type\n", "line 1: usage: type TEXT"},
        {"type \xff\xfe\n", "line 1: type: the text is not valid UTF-8"},
        {"type Tes\x01sel\n", "line 1: type: the text holds a control character"},
        // An hour at most: longer would keep the program busy for ever.
        {"wait 0.1\nwait 3600.5\n", "line 2: usage: wait SECONDS (0 to 3600)"},
        {"wait 1e30\n", "line 1: usage: wait"},
        {"drag 1,2 3,4 1e30\n", "line 1: usage: drag"},
        {"press 1,2 7200\n", "line 1: usage: press"},
        // A gesture's result: none to check before the first, a tap on the bar's title changes
        // nothing, and a caret blinking over the photo between the two pictures is no change.
        {"expect changed\n", "line 1: expect changed: no tap, drag or press before it"},
        {"wait 1\ntap 160,40\nwait 0.5\nexpect changed\n",
         "line 4: expect changed: the photo's view is as it was before the gesture on line 2 (it missed)"},
        {"wait 1\ndrag 310,510 10,510 1.0\nwait 1\ndrag 310,510 10,510 1.0\nwait 1\ntap Text\nwait 1\n"
         "expect Enter text here\ntap 160,40\nwait 0.2\ntap 160,40\nwait 0.75\nexpect changed\n",
         "line 13: expect changed: the photo's view is as it was before the gesture on line 11 (it missed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path path = script("failing.txt", c.text);
        EXPECT_EQ(run({"--script", path.string(), "--output", output_.string(), input_.string()}), 3) << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_FALSE(fs::exists(output_));
    }
}

TEST_F(TesselEditorProgram, BadInputAndMalformedCommandLines)
{
    const fs::path text = dir_ / "notes.txt";
    std::ofstream(text) << "not an image";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "usage: tessel_editor"},
        {{"--device", "watch", input_.string()}, 2, "usage:"},
        {{"--scale", "4.5", input_.string()}, 2, "usage:"},
        {{"--scale", "0", input_.string()}, 2, "usage:"},
        {{"--scale", input_.string()}, 2, "usage:"},
        {{"--script"}, 2, "usage:"},
        {{input_.string(), input_.string()}, 2, "usage:"},
        {{"--frobnicate", input_.string()}, 2, "usage:"},
        {{"--headless", (dir_ / "missing.png").string()}, 1, "cannot read"},
        {{"--headless", text.string()}, 1, "not a PNG or JPEG image"},
        {{"--script", (dir_ / "missing.txt").string(), input_.string()}, 1, "cannot read the script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run(c.args), c.status) << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
    }
}

// The window a person asks for (none of --headless, --script, --screenshots) with no display to
// show it on is refused at once, saying what to use instead: no edited photo beside INPUT or at
// OUT.png, no content root made. The same run with --headless edits without a window.
TEST_F(TesselEditorProgram, WithoutADisplayTheWindowIsRefusedAndNothingIsWritten)
{
    const example_test::Environment noDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const fs::path root = dir_ / "root";
    const std::vector<std::vector<std::string>> runs = {
        {"--output", output_.string(), input_.string()},
        {"--content-root", root.string(), input_.string()},
        {"--tool", "crop", "--device", "tablet", input_.string()},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(run(args, noDisplay), 1) << output();
        EXPECT_NE(output().find("tessel_editor: no display for the editor's window (neither DISPLAY nor "
                                "WAYLAND_DISPLAY is set); --headless or --script FILE edits without one\n"),
                  std::string::npos)
            << output();
        EXPECT_EQ(output().find("Wrote"), std::string::npos) << output();
    }
    EXPECT_FALSE(fs::exists(root));
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{input_}) << "something was written";

    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(
        run({"--headless", "--content-root", root.string(), "--output", output_.string(), input_.string()}, noDisplay),
        0)
        << output();
    TestBitmap result;
    ASSERT_TRUE(qop_test::readImageFile(output_.string(), &result));
    EXPECT_TRUE(result == photo_);
}

// A bundle named where there is none: the program says where it looked, in one line and nothing
// else (the SDK's own line is in the log), and writes nothing.
TEST_F(TesselEditorProgram, WithoutTheBundleItSaysWhereItLookedAndWritesNothing)
{
    const std::string nowhere = (dir_ / "nowhere").string();
    EXPECT_EQ(run({"--headless", "--output", output_.string(), input_.string()},
                  {{"TESSEL_RESOURCES_BUNDLE", nowhere},
                   {"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()},
                   {"TESSEL_LOG", ""}}),
              1)
        << output();
    EXPECT_EQ(output(), "tessel_editor: TesselSDKResources.bundle not found; looked in: " + nowhere + "\n");
    EXPECT_FALSE(fs::exists(output_));
}

// A bundle with a theme's files but no tool table: the editor names it and what it lacks, and
// edits nothing, rather than opening with an empty tool strip.
TEST_F(TesselEditorProgram, ABundleWithoutItsToolTableIsNamedAndNothingIsWritten)
{
    const fs::path themed = dir_ / "themed" / "TesselSDKResources.bundle";
    fs::create_directories(themed);
    std::ofstream(themed / "Colors.plist") << "<plist version=\"1.0\"><dict/></plist>\n";
    std::ofstream(themed / "Status.plist")
        << "<plist version=\"1.0\"><dict><key>status</key><string>Completed</string></dict></plist>\n";
    EXPECT_EQ(run({"--headless", "--output", output_.string(), input_.string()},
                  {{"TESSEL_RESOURCES_BUNDLE", themed.string()},
                   {"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()},
                   {"TESSEL_LOG", ""}}),
              1)
        << output();
    EXPECT_EQ(output(), "tessel_editor: TesselSDKResources.bundle at " + themed.string() +
                            " has no tool table: TesselSDKPlugins.plist is missing\n");
    EXPECT_FALSE(fs::exists(output_));
}

// Scripts as some editors save them: UTF-8 behind a byte order mark plays as without it; UTF-16 in
// either byte order is refused as unreadable before the editor opens.
TEST_F(TesselEditorProgram, AMarkedScriptPlaysAndAUTF16OneIsRefused)
{
    const std::string utf16le("\xFF\xFEw\0a\0i\0t\0 \0\x31\0\n\0", 16);
    const std::string utf16be("\xFE\xFF\0w\0a\0i\0t\0 \0\x31\0\n", 16);
    for (const std::string& text : {utf16le, utf16be}) {
        const fs::path wide = script("wide.txt", text);
        EXPECT_EQ(run({"--script", wide.string(), "--output", output_.string(), input_.string()}), 1) << output();
        EXPECT_NE(output().find("cannot read the script \"" + wide.string() + "\": the script is UTF-16; save it as UTF-8"),
                  std::string::npos)
            << output();
        EXPECT_FALSE(fs::exists(output_));
    }
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path marked = script("marked.txt", "\xEF\xBB\xBFwait 0.5\ntap Done\n");
    ASSERT_EQ(run({"--script", marked.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_TRUE(fs::exists(output_));
}

// In place of the photo or the script: a folder, a device, a FIFO, a script of megabytes, and a
// valid PNG header claiming 20000 x 20000 pixels. Each is refused at once, naming the file and the
// reason, and nothing is written.
TEST_F(TesselEditorProgram, WhatIsNoFileOrTooLargeIsRefusedAtOnce)
{
    const fs::path huge = dir_ / "huge.png";
    example_test::writePNGHeaderOnly(huge, 20000, 20000);
    const fs::path longScript = script("long.txt", std::string(2 << 20, '#'));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> cases{
        {{"--headless", huge.string()},
         "cannot read " + ImageIOQuotedName(huge.string()) + ": an image of 20000 x 20000 pixels is more than the"},
        {{"--script", longScript.string(), input_.string()},
         "cannot read the script " + ImageIOQuotedName(longScript.string()) + ": is larger than 1 MiB"},
    };
    for (const example_test::HostileFile& file : example_test::hostileFiles(dir_)) {
        const std::string refused = ImageIOQuotedName(file.path) + ": " + file.reason;
        cases.push_back({{"--headless", file.path}, "cannot read " + refused});
        cases.push_back({{"--script", file.path, input_.string()}, "cannot read the script " + refused});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"--output", output_.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), 1) << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_FALSE(fs::exists(output_));
    }
}

}  // namespace

}  // namespace tessel
