// The README's example commands run as written from the checkout, twice each, as a newcomer runs
// them again: scripts/run-example.sh on the tablet and for the store, scripts/run-content-example.sh.
// They build into build/release and run from there, so the test runs only in that tree; everything
// they write goes to a fresh folder (TESSEL_OUT_DIR) rather than the checkout's out/.

#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessel {

namespace fs = std::filesystem;
using example_test::Environment;
using qop_test::TestBitmap;

namespace {

double meanLuma(const TestBitmap& image)
{
    double sum = 0;
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x) {
            const auto p = image.at(x, y);
            sum += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        }
    return sum / double(image.width() * image.height());
}

std::size_t filesIn(const fs::path& folder)
{
    return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::size_t screenshotLines(const fs::path& script)
{
    std::ifstream in(script);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.rfind("screenshot ", 0) == 0;
    return count;
}

class ExampleScripts : public example_test::ProgramTest {
protected:
    void SetUp() override
    {
        example_test::ProgramTest::SetUp();
        if (fs::weakly_canonical(TESSEL_BUILD_DIR) != fs::weakly_canonical(source_ / "build/release"))
            GTEST_SKIP() << "the example scripts build and run build/release, not this tree (" << TESSEL_BUILD_DIR
                         << ")";
        if (!fs::exists(source_ / ".cache/photos/astronaut.png"))
            GTEST_SKIP() << "no photo cache (run scripts/fetch-photos.sh)";
        out_ = dir_ / "out";
    }

    // Runs a script of scripts/ as a person does, from `from` (the checkout by default).
    int runScript(const std::string& name, const std::vector<std::string>& args, fs::path from = {})
    {
        return runProgram((source_ / "scripts" / name).string(), args, Environment{{"TESSEL_OUT_DIR", out_.string()}},
                          (from.empty() ? source_ : from).string());
    }
    bool noGL() const { return output().find("needs OpenGL ES") != std::string::npos; }

    TestBitmap readImage(const fs::path& path)
    {
        TestBitmap image;
        std::string error;
        EXPECT_TRUE(qop_test::readImageFile(path.string(), &image, &error)) << path << ": " << error;
        return image;
    }

    const fs::path source_ = TESSEL_SOURCE_DIR;
    fs::path out_;
};

TEST_F(ExampleScripts, TheTabletRunBrightensThePhotoAndAPhoneScriptThereFailsAtTheLineThatDidNotTake)
{
    const TestBitmap astronaut = readImage(source_ / ".cache/photos/astronaut.png");
    const fs::path edited = out_ / "astronaut-edited.png";
    const fs::path shots = out_ / "screenshots/adjust-tablet";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        if (round == 2) std::ofstream(shots / "stale.png") << "an earlier run's";
        const int status = runScript("run-example.sh", {"--device", "tablet"});
        if (noGL()) GTEST_SKIP() << "no GL context here";
        ASSERT_EQ(status, 0) << output();
        EXPECT_NE(output().find("Wrote " + edited.string()), std::string::npos) << output();
        EXPECT_GE(meanLuma(readImage(edited)), meanLuma(astronaut) + 5) << "the photo is not brighter";
        EXPECT_EQ(filesIn(shots), screenshotLines(source_ / "examples/scripts/tablet/adjust.txt"));
        EXPECT_FALSE(fs::exists(shots / "stale.png")) << "an earlier run's screenshot is mixed in";
    }

    // The phone's points land beside the tablet's slider: the check after the drag fails.
    EXPECT_EQ(runScript("run-example.sh", {"--device", "tablet", "--script", "examples/scripts/adjust.txt"}), 3)
        << output();
    EXPECT_NE(output().find("line 20: expected a visible view labelled \"+100\""), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(edited)) << "a photo was written for a script that did not take";
}

TEST_F(ExampleScripts, AScriptPathIsTheShellsAndABadOptionSaysWhatWasWrong)
{
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(source_ / "examples/scripts/orientation.txt", elsewhere / "my.txt");
    const int status = runScript("run-example.sh", {"--script", "my.txt"}, elsewhere);
    if (noGL()) GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(filesIn(out_ / "screenshots/my"), screenshotLines(elsewhere / "my.txt"));

    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{"--colour", "red"}, "run-example.sh: unknown option \"--colour\""},
        {{"--script"}, "run-example.sh: --script needs a value"},
        {{"--device", "watch"}, "run-example.sh: --device is phone or tablet, not \"watch\""},
        {{"--script", "absent.txt"}, "run-example.sh: no script file " + (source_ / "absent.txt").string()},
        {{"--store", "--script", "my.txt"}, "run-example.sh: --store plays examples/scripts/store.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(runScript("run-example.sh", c.args), 2);
        EXPECT_EQ(output().rfind(c.reason, 0), 0u) << output();
        EXPECT_NE(output().find("\nusage: scripts/run-example.sh"), std::string::npos) << output();
    }
}

TEST_F(ExampleScripts, TheStoreInOneCommandTwice)
{
    const TestBitmap astronaut = readImage(source_ / ".cache/photos/astronaut.png");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        const int status = runScript("run-example.sh", {"--store"});
        if (noGL()) GTEST_SKIP() << "no GL context here";
        ASSERT_EQ(status, 0) << output();
        const TestBitmap framed = readImage(out_ / "store.png");
        ASSERT_EQ(framed.width(), astronaut.width());
        EXPECT_FALSE(framed == astronaut) << "no frame was applied";
        EXPECT_EQ(filesIn(out_ / "screenshots/store"), screenshotLines(source_ / "examples/scripts/store.txt"));
    }
}

// The store is kept between runs; each run's server listens on another port.
TEST_F(ExampleScripts, TheContentExampleTwice)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        ASSERT_EQ(runScript("run-content-example.sh", {}), 0) << output();
        EXPECT_NE(output().find("st1 100%"), std::string::npos) << output();
        EXPECT_NE(output().find("GET /content/archives/st1.zip"), std::string::npos) << output();
    }
}

}  // namespace

}  // namespace tessel
