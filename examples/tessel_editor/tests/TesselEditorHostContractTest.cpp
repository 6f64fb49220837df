// tessel_editor's promises to the person whose photo it opens, run as a person runs it: nothing is
// written over the photo, the photo is read exactly as named, a tap that cannot reach its view
// fails its line, Cancel asks before it throws applied edits away, and --tool opens the editor on
// one tool of the tool table.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

TestBitmap makePicture(size_t width, size_t height, std::uint8_t blue)
{
    TestBitmap bitmap(width, height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            bitmap.at(x, y) = {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), blue, 255};
    return bitmap;
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The Adjust tool opened from the strip, its brightness dragged up and applied; the bar's
// buttons slide back over the next 0.3 s.
constexpr const char* kAdjustApplied = "wait 1\n"
                                       "drag 310,510 10,510 1\n"
                                       "wait 1\n"
                                       "tap Adjust\n"
                                       "wait 0.5\n"
                                       "drag 160,485 300,485 0.5\n"
                                       "wait 0.5\n"
                                       "tap Apply\n";

class TesselEditorHostContract : public example_test::ProgramTest {
protected:
    TesselEditorHostContract() : ProgramTest(TESSEL_EDITOR_PATH) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        input_ = dir_ / "input.png";
        output_ = dir_ / "out.png";
        ASSERT_NO_FATAL_FAILURE(writePNG(input_, photo_));
        photoBytes_ = bytesOf(input_);
    }
    static bool haveGL() { return EGLDisplayConnection::open(nullptr) != nullptr; }
    // OUT.png is the picture, each channel within `levels` of it.
    ::testing::AssertionResult wrote(const TestBitmap& expected, int levels = 0) const
    {
        TestBitmap result;
        std::string error;
        if (!qop_test::readImageFile(output_.string(), &result, &error)) return ::testing::AssertionFailure() << error;
        if (result.width() != expected.width() || result.height() != expected.height())
            return ::testing::AssertionFailure() << "OUT.png is " << result.width() << " x " << result.height();
        int worst = 0;
        for (size_t y = 0; y < result.height(); ++y)
            for (size_t x = 0; x < result.width(); ++x) {
                const QopColor_t a = result.at(x, y), b = expected.at(x, y);
                for (int d : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}) worst = std::max(worst, std::abs(d));
            }
        if (worst > levels)
            return ::testing::AssertionFailure() << "OUT.png is another picture (" << worst << " levels off)";
        return ::testing::AssertionSuccess();
    }

    const TestBitmap photo_ = makePicture(600, 400, 40);
    fs::path input_, output_;
    std::string photoBytes_;
};

// Every way a run could replace the photo: a screenshot into the working folder without
// --screenshots (skipped), OUT.png or a screenshot naming the photo's own file by its path, another spelling,
// a symbolic link or a hard link. Each fails before anything is made (the content root included)
// and the photo keeps its bytes.
TEST_F(TesselEditorHostContract, NothingIsWrittenOverThePhoto)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path symbolic = dir_ / "link.png", hard = dir_ / "hard.png";
    fs::create_symlink(input_, symbolic);
    fs::create_hard_link(input_, hard);
    const fs::path root = dir_ / "root";
    const std::string shootInput = script("shoot.txt", "wait 0.5\nscreenshot input\ntap Done\n").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"a screenshot without --screenshots",
         {"--script", shootInput, "input.png"},
         0,
         "tessel_editor: the script's screenshot lines are skipped: no --screenshots DIR was given\n"},
        {"OUT.png is INPUT", {"--output", input_.string(), input_.string()}, 2, "is the photo INPUT itself"},
        {"OUT.png spelled otherwise",
         {"--output", (dir_ / "." / "input.png").string(), "input.png"},
         2,
         "is the photo INPUT itself"},
        {"OUT.png a symbolic link", {"--output", symbolic.string(), input_.string()}, 2, "is the photo INPUT itself"},
        {"OUT.png a hard link", {"--output", hard.string(), input_.string()}, 2, "is the photo INPUT itself"},
        {"a screenshot named as INPUT",
         {"--script", shootInput, "--screenshots", dir_.string(), symbolic.string()},
         2,
         ImageIOQuotedName((dir_ / "input.png").string()) + " is the photo INPUT itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--content-root", root.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args, {}, dir_.string()), c.status) << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(bytesOf(input_), photoBytes_) << "the photo was written over";
        if (c.status == 2) {
            EXPECT_FALSE(fs::exists(root)) << "made before the refusal";
        }
        fs::remove_all(root);
    }

    // The built-in script takes its screenshot only into a folder that was named.
    const fs::path empty = dir_ / "empty";
    fs::create_directory(empty);
    EXPECT_EQ(run({"--headless", "--output", output_.string(), input_.string()}, {}, empty.string()), 0) << output();
    EXPECT_TRUE(wrote(photo_));
    EXPECT_TRUE(fs::is_empty(empty)) << "something was written into the working folder";
}

// x.png opened while x@2x.png lies beside it: the editor edits x.png, at any scale.
TEST_F(TesselEditorHostContract, APhotoIsReadExactlyAsNamed)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const TestBitmap retina = makePicture(300, 200, 200);
    writePNG(dir_ / "x.png", photo_);
    writePNG(dir_ / "x@2x.png", retina);
    const std::string done = script("done.txt", "wait 0.5\ntap Done\n").string();
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(run({"--scale", scale, "--script", done, "--output", output_.string(), (dir_ / "x.png").string()}), 0)
            << output();
        EXPECT_TRUE(wrote(photo_));
    }
    ASSERT_EQ(run({"--script", done, "--output", output_.string(), (dir_ / "x@2x.png").string()}), 0) << output();
    EXPECT_TRUE(wrote(retina));
}

// Right after Apply the tool's bar still slides over the home screen's Done: a tap there would
// reach the sliding bar, so the line fails; once a person waited, it reaches Done.
TEST_F(TesselEditorHostContract, ATapOrExpectOfACoveredViewFailsItsLine)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    for (const char* command : {"tap Done", "expect Done"}) {
        SCOPED_TRACE(command);
        const fs::path covered = script("covered.txt", std::string(kAdjustApplied) + command + "\ntap Done\n");
        EXPECT_EQ(run({"--script", covered.string(), "--output", output_.string(), input_.string()}), 3) << output();
        EXPECT_NE(output().find("line 9: Done is covered"), std::string::npos) << output();
        EXPECT_FALSE(fs::exists(output_));
    }
    const fs::path waited = script("waited.txt", std::string(kAdjustApplied) + "wait 0.5\ntap Done\n");
    EXPECT_EQ(run({"--script", waited.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_TRUE(fs::exists(output_));
}

// With an applied tool Cancel shows the confirmation: Retake Photo cancels, Restore Original takes
// the edit back and the editor stays open. On an untouched photo Cancel quits at once.
TEST_F(TesselEditorHostContract, CancelAsksBeforeThrowingAppliedEditsAway)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const std::string applied = std::string(kAdjustApplied) + "wait 0.5\ntap Cancel\nwait 0.3\n";
    const fs::path retake = script("retake.txt", applied + "expect Restore Original\ntap Retake Photo\n");
    EXPECT_EQ(run({"--script", retake.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_NE(output().find("cancelled"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(output_));

    const fs::path restore = script("restore.txt", applied + "tap Restore Original\nwait 0.5\ntap Done\n");
    EXPECT_EQ(run({"--script", restore.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_EQ(output().find("cancelled"), std::string::npos) << "cancelled without asking: " << output();
    EXPECT_TRUE(wrote(photo_)) << "the edit was not taken back";
    fs::remove(output_);

    const fs::path untouched = script("untouched.txt", "wait 0.5\ntap Cancel\nexpect Retake Photo\n");
    EXPECT_EQ(run({"--script", untouched.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_NE(output().find("cancelled"), std::string::npos) << output();
}

// Tools applied as they opened (Effects on "Original", Frames on "None", Adjust and Sharpness at 0)
// made no edit: Cancel quits without asking.
TEST_F(TesselEditorHostContract, CancelAfterAppliesThatChangedNothingAsksNothing)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    std::string steps = "wait 1\n";
    for (const char* tool : {"Effects", "Frames"})
        steps += std::string("tap ") + tool + "\nwait 1\ntap Apply\nwait 1\n";
    steps += "drag 310,510 10,510 1\nwait 1\n";
    for (const char* tool : {"Adjust", "Sharpness"})
        steps += std::string("tap ") + tool + "\nwait 1\ntap Apply\nwait 1\n";
    // Asked, the script would fail on this line: the question covers the bar.
    const fs::path neutral = script("neutral.txt", steps + "tap Cancel\nwait 0.5\nexpect Retake Photo\n");
    EXPECT_EQ(run({"--script", neutral.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_NE(output().find("cancelled"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(output_));
}

// --tool takes a key of the tool table, and not beside --pack; the quick-launched tool's Done
// finishes the edit and its Cancel cancels it. --pack opens the pack's tool on its page.
TEST_F(TesselEditorHostContract, QuickLaunchOpensOneToolWhoseButtonsEndTheEdit)
{
    EXPECT_EQ(run({"--headless", "--tool", "sepia", input_.string()}), 2) << output();
    EXPECT_NE(output().find("no tool \"sepia\"; the tools: adjustments, blemish, crop, draw"), std::string::npos)
        << output();
    EXPECT_EQ(run({"--tool", "crop", "--pack", "st1", input_.string()}), 2) << output();
    EXPECT_NE(output().find("usage:"), std::string::npos) << output();
    if (!haveGL()) GTEST_SKIP() << "no GL context here";

    const fs::path cancel = script("cancel.txt", "wait 1\nexpect 1:1\ntap Cancel\n");
    EXPECT_EQ(run({"--tool", "crop", "--script", cancel.string(), "--output", output_.string(), input_.string()}), 0)
        << output();
    EXPECT_NE(output().find("cancelled"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(output_));

    // A quarter turn, then the right button: the photo comes out turned.
    const fs::path turn = script("turn.txt", "wait 1\ntap Rotate right\nwait 0.5\ntap Done\n");
    ASSERT_EQ(run({"--tool", "orientation", "--script", turn.string(), "--output", output_.string(), input_.string()}),
              0)
        << output();
    TestBitmap turned(400, 600);
    for (size_t y = 0; y < 600; ++y)
        for (size_t x = 0; x < 400; ++x) turned.at(x, y) = photo_.at(y, 399 - x);
    EXPECT_TRUE(wrote(turned, 1));

    // A pack's page: it opens over the pack's tool; closed, the tool applies the pack's effect
    // (Tintype) and the home screen's Done finishes.
    const fs::path tintype =
        script("tintype.txt",
               "wait 1\nexpect Close\ntap Close\nwait 0.5\ntap Tintype\nwait 0.5\ntap Apply\nwait 0.5\ntap Done\n");
    ASSERT_EQ(run({"--pack", "classic_effects", "--content-root", (dir_ / "content").string(), "--script",
                   tintype.string(), "--output", output_.string(), input_.string()}),
              0)
        << output();
    EXPECT_FALSE(wrote(photo_, 8)) << "the pack's effect did not reach the photo";
}

// Headless, the scaled photo is in before a script's first line runs, as the scripts' opening
// comment says: a strip tap there, before any wait, opens its tool (a window ignores a strip tap
// that comes before the photo).
TEST_F(TesselEditorHostContract, HeadlessAStripTapOnTheFirstLineFindsThePhotoIn)
{
    if (!haveGL()) GTEST_SKIP() << "no GL context here";
    const fs::path first =
        script("first.txt", "tap Enhance\nwait 0.5\nexpect Apply\ntap Editor\nwait 0.5\ntap Done\n");
    ASSERT_EQ(run({"--script", first.string(), "--output", output_.string(), input_.string()}), 0) << output();
    EXPECT_TRUE(wrote(photo_));
}

// The tool keys the page lists for --tool, in its order.
std::vector<std::string> documentedToolKeys()
{
    const std::string page = bytesOf(fs::path(TESSEL_SOURCE_DIR) / "docs/tessel_editor.md");
    const std::string before = "TesselSDKPlugins.plist: ", after = "; another key";
    const std::size_t start = page.find(before);
    const std::size_t end = start == std::string::npos ? start : page.find(after, start);
    std::vector<std::string> keys;
    if (end == std::string::npos) return keys;
    std::stringstream list(page.substr(start + before.size(), end - start - before.size()));
    for (std::string key; std::getline(list, key, ',');) keys.push_back(key.substr(key.find_first_not_of(' ')));
    return keys;
}

// Without --script the built-in script ends an edit opened on any tool the page lists or any pack
// the editor ships, the way that screen allows (a pack's page closed first, the text tool's
// keyboard put away), and the photo is written as it came; so is a pack the store does not have,
// which opens the editor as usual. The stickers tool, whose screen has no Done before a sticker is
// placed, is refused as the page says, before a content root is made.
TEST_F(TesselEditorHostContract, WithoutAScriptEveryToolAndPackIsDoneAndWritesThePhotoAsItCame)
{
    const std::vector<std::string> keys = documentedToolKeys();
    ASSERT_GE(keys.size(), 10u) << "no list of tools on the page";
    ASSERT_EQ(run({"--headless", "--tool", "?", input_.string()}), 2) << output();
    std::string listed;
    for (const std::string& key : keys) listed += (listed.empty() ? "" : ", ") + key;
    EXPECT_NE(output().find("the tools: " + listed + "\n"), std::string::npos) << output();
    if (!haveGL()) GTEST_SKIP() << "no GL context here";

    // Every tool and pack on the phone; on the tablet the screens the built-in script leaves by
    // more than a Done.
    std::vector<std::vector<std::string>> launches;
    for (const std::string& key : keys) launches.push_back({"--tool", key, "phone"});
    launches.push_back({"--tool", "text", "tablet"});
    launches.push_back({"--tool", "stickers", "tablet"});
    for (const fs::directory_entry& pack : fs::directory_iterator(fs::path(TESSEL_SOURCE_DIR) / "TesselSDK/Resources/packs"))
        if (fs::exists(pack.path() / "pack.json"))
            for (const char* device : {"phone", "tablet"})
                launches.push_back({"--pack", pack.path().filename().string(), device});
    ASSERT_GE(launches.size(), keys.size() + 2 + 6) << "the shipped packs were not found";
    launches.push_back({"--pack", "no_such_pack", "phone"});
    for (const std::vector<std::string>& launch : launches) {
        const std::string name = launch[1];
        SCOPED_TRACE(launch[0] + " " + name + " --device " + launch[2]);
        const fs::path root = dir_ / ("root-" + name);
        fs::remove(output_);
        const int status = run({"--headless", launch[0], name, "--device", launch[2], "--content-root", root.string(),
                                "--output", output_.string(), input_.string()});
        if (name == "stickers") {
            EXPECT_EQ(status, 2) << output();
            EXPECT_NE(output().find("tessel_editor: --tool stickers needs --script FILE"), std::string::npos)
                << output();
            EXPECT_FALSE(fs::exists(root)) << "a content root was made for a refused command line";
            EXPECT_FALSE(fs::exists(output_));
            continue;
        }
        EXPECT_EQ(status, 0) << output();
        // A tool's Done may pass the photo through its render unchanged: a level of rounding.
        EXPECT_TRUE(wrote(photo_, 1)) << output();
    }
}

// A malformed command line is refused before anything else: an unknown --tool or --device exits 2
// with the list whether or not a window was asked for and a display is there, and no content root
// is made.
TEST_F(TesselEditorHostContract, AnUnknownToolOrDeviceIsRefusedBeforeTheDisplayOrAnyFolder)
{
    const example_test::Environment noDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const fs::path root = dir_ / "new-root";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--tool", "bogus"}, "no tool \"bogus\"; the tools: adjustments, blemish"},
        {{"--headless", "--tool", "bogus"}, "no tool \"bogus\"; the tools: adjustments, blemish"},
        {{"--script", "/nonexistent/script.txt", "--tool", "bogus"}, "no tool \"bogus\""},
        {{"--device", "watch"}, "--device watch: the device is phone or tablet"},
        {{"--headless", "--device", "watch"}, "--device watch: the device is phone or tablet"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        std::string line;
        for (const std::string& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        for (const std::string& more : {std::string("--content-root"), root.string(), std::string("--output"),
                                        output_.string(), input_.string()})
            args.push_back(more);
        EXPECT_EQ(run(args, noDisplay), 2) << output();
        EXPECT_NE(output().find(c.says), std::string::npos) << output();
        EXPECT_FALSE(fs::exists(root)) << "a content root was made for a refused command line";
        EXPECT_FALSE(fs::exists(output_));
    }
}

}  // namespace

}  // namespace tessel
