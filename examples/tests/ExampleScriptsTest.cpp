// The README played as a newcomer plays it: every command of the page, in the page's order, twice
// (a second run finds the first run's outputs, store and screenshots), each result checked as the
// page describes it; then every script of the page's table on the phone and the tablet, each
// checked for the edit it makes; then the example scripts' refusals. The commands build into
// build/release and run from there, so the test runs only in that tree; everything they write goes
// to a fresh folder (TESSEL_OUT_DIR) rather than the checkout's out/.

#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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

// The largest difference of one channel between two pictures of one size; 255 for two sizes. The
// editor hands an untouched photo back within 1.
int maxDifference(const TestBitmap& a, const TestBitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return 255;
    int most = 0;
    for (std::size_t y = 0; y < a.height(); ++y)
        for (std::size_t x = 0; x < a.width(); ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            most = std::max(
                {most, std::abs(int(p.r) - int(q.r)), std::abs(int(p.g) - int(q.g)), std::abs(int(p.b) - int(q.b))});
        }
    return most;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

// The commands a newcomer types from the README, in the page's order: the lines of its sh blocks
// (without their comments), then the programs of its table of other programs.
std::vector<std::string> readmeCommands(const fs::path& readme)
{
    std::ifstream in(readme);
    std::vector<std::string> commands;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock && line == "```sh";
            continue;
        }
        if (inBlock) {
            line = line.substr(0, line.find(" #"));
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty()) commands.push_back(line);
        } else if (line.rfind("| `build/release/", 0) == 0) {
            commands.push_back(line.substr(3, line.find('`', 3) - 3));
        }
    }
    return commands;
}

// The README's ctest line, listed here (-N), reads the tree whose CTest may be running this test.
// CTest, even when it only lists, writes the log of a run to Testing/Temporary/LastTest.log.tmp, a
// new file under that name, and renames it LastTest.log at its end: the listing would take the outer run's unfinished log away from its
// name (the outer run writing on into a file no longer there, its log, which scripts/test.sh reads
// for why tests failed, lost). A second name holds the outer run's file meanwhile, and it is put
// back, as it was, under its own name.
class OuterCTestLogKept {
public:
    explicit OuterCTestLogKept(const fs::path& folder)
        : unfinished_(folder / "LastTest.log.tmp"), held_(folder / "LastTest.log.outer")
    {
        std::error_code error;
        fs::remove(held_, error);
        fs::create_hard_link(unfinished_, held_, error);
        if (!error) text_ = readText(held_);
    }
    ~OuterCTestLogKept()
    {
        if (!fs::exists(held_)) return;
        std::fstream(held_, std::ios::in | std::ios::out | std::ios::binary)
            .write(text_.data(), std::streamsize(text_.size()));
        std::error_code error;
        fs::resize_file(held_, text_.size(), error);
        fs::rename(held_, unfinished_, error);
    }
    OuterCTestLogKept(const OuterCTestLogKept&) = delete;
    OuterCTestLogKept& operator=(const OuterCTestLogKept&) = delete;

private:
    const fs::path unfinished_, held_;
    std::string text_;
};

// The scripts of the README's table with the photo each is written for, in the table's order; the
// store's script, which run-example.sh --store plays, is left to the walk.
struct TableScript {
    std::string script, photo;
    bool markedPhoneOnly = false;  // the row says "phone only" after the script's name
};

std::vector<TableScript> readmeTableScripts(const fs::path& readme)
{
    const std::regex script("`([a-z0-9-]+\\.txt)`( \\(phone only\\))?"), photo("[a-z0-9_-]+\\.(png|jpg)");
    std::ifstream in(readme);
    std::vector<TableScript> scripts;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| `", 0) != 0 || line.find(".txt`") == std::string::npos) continue;
        if (line.find("--store") != std::string::npos) continue;
        const std::size_t second = line.find(" | ", 2);
        const std::string names = line.substr(2, second - 2);
        const std::string photos = line.substr(second + 3, line.find(" | ", second + 3) - second - 3);
        std::vector<std::string> photoNames;
        for (std::sregex_iterator at(photos.begin(), photos.end(), photo), end; at != end; ++at)
            photoNames.push_back(at->str());
        std::size_t index = 0;
        for (std::sregex_iterator at(names.begin(), names.end(), script), end; at != end; ++at, ++index) {
            // One photo for the row, or one for each script in turn.
            const std::string& name = photoNames.size() > index ? photoNames[index] : photoNames.front();
            scripts.push_back({(*at)[1].str(), name, (*at)[2].matched});
        }
    }
    return scripts;
}

// A script whose first lines say it is written for the phone alone.
bool phoneOnly(const fs::path& script)
{
    std::ifstream in(script);
    for (std::string line; std::getline(in, line) && line.rfind("#", 0) == 0;)
        if (line.rfind("# Phone only", 0) == 0) return true;
    return false;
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

// What each command of the README leaves, as the page says; a command the page gains without a
// check here fails the walk.
TEST_F(ExampleScripts, ANewcomersWalkThroughTheReadmeTwice)
{
    const fs::path photos = source_ / ".cache/photos";
    const TestBitmap astronaut = readImage(photos / "astronaut.png");
    const double astronautLuma = meanLuma(astronaut);
    const fs::path scripts = source_ / "examples/scripts";

    struct Step {
        fs::path screenshots;  // the run's screenshot folder, emptied by the run
        fs::path script;       // the script played there, one screenshot a screenshot line
        std::function<void()> check;
    };
    const auto brighter = [&](const fs::path& edited) {
        EXPECT_GE(meanLuma(readImage(edited)), astronautLuma + 5) << edited << " is not brighter";
    };
    const auto usage = [&](const std::string& program) {
        return Step{{}, {}, [this, program] {
                        EXPECT_EQ(runProgram((source_ / program).string(), {}), 2) << output();
                        EXPECT_NE(output().find("usage: "), std::string::npos) << output();
                    }};
    };
    const std::string customizer = "build/release/SDK-Customizer/TesselSDKCustomizer/";
    int contentExampleRuns = 0;
    std::map<std::string, Step> steps = {
        {"scripts/run-example.sh",
         {out_ / "screenshots/adjust", scripts / "adjust.txt", [&] { brighter(out_ / "astronaut-edited.png"); }}},
        // The suite this test belongs to, whole or its first build.
        {"scripts/test.sh", {}},
        {"scripts/test.sh release", {}},
        // The page lists the packages the script installs, for a person who installs them by hand.
        {"scripts/install-deps.sh",
         {{},
          {},
          [&] {
              const std::string deps = readText(source_ / "scripts/install-deps.sh");
              const std::size_t from = deps.find("packages=(") + 10;
              std::istringstream list(deps.substr(from, deps.find(')', from) - from));
              std::istringstream page(readText(source_ / "README.md"));
              std::set<std::string> words;
              for (std::string word; page >> word;) words.insert(word.substr(0, word.find_last_not_of(".,;:") + 1));
              for (std::string package; list >> package;)
                  EXPECT_EQ(words.count(package), 1u) << package << " is not among the README's packages";
          }}},
        // The plain build of the tree this test runs in: configured again as it was, then built.
        {"cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release",
         {{}, {}, [&] { EXPECT_TRUE(fs::exists(source_ / "build/release/build.ninja")); }}},
        {"cmake --build build/release", {{}, {}, [] {}}},
        // Its tests, listed as the line selects them (the suite runs them, this test among them):
        // their count is the README's.
        {"ctest --test-dir build/release -LE slow -j8", {{}, {}, [] {}}},
        {"scripts/run-example.sh --script examples/scripts/crop.txt --photo coffee.png",
         {out_ / "screenshots/crop", scripts / "crop.txt",
          [&] {
              const TestBitmap cropped = readImage(out_ / "coffee-edited.png");
              EXPECT_EQ(cropped.width(), 400u);
              EXPECT_EQ(cropped.height(), 400u);
          }}},
        {"scripts/run-example.sh --device tablet",
         {out_ / "screenshots/adjust-tablet", scripts / "tablet/adjust.txt",
          [&] { brighter(out_ / "astronaut-edited.png"); }}},
        {"scripts/run-example.sh --qop-apply gamma 0.6",
         {{}, {}, [&] { EXPECT_FALSE(readImage(out_ / "astronaut-gamma.png") == astronaut); }}},
        {"scripts/run-example.sh --store",
         {out_ / "screenshots/store", scripts / "store.txt",
          [&] {
              const TestBitmap framed = readImage(out_ / "store.png");
              EXPECT_EQ(framed.width(), astronaut.width());
              EXPECT_FALSE(framed == astronaut) << "no frame was applied";
          }}},
        {"scripts/run-content-example.sh",
         {{},
          {},
          [&] {
              // The first run downloads st1; the second finds it installed and fetches nothing again.
              if (++contentExampleRuns == 1) {
                  EXPECT_NE(output().find("st1 100%"), std::string::npos) << output();
                  EXPECT_NE(output().find("GET /content/archives/st1.zip"), std::string::npos) << output();
              } else {
                  EXPECT_NE(output().find("== st1 is installed already"), std::string::npos) << output();
                  EXPECT_EQ(output().find("GET /content/archives/st1.zip"), std::string::npos) << output();
              }
          }}},
        {"build/release/examples/qop_apply", usage("build/release/examples/qop_apply")},
        {"build/release/examples/qz_replay", usage("build/release/examples/qz_replay")},
        {"build/release/examples/view_gallery", usage("build/release/examples/view_gallery")},
        {"build/release/examples/tessel_fixture_server", usage("build/release/examples/tessel_fixture_server")},
        {"build/release/examples/tessel_content", usage("build/release/examples/tessel_content")},
        {customizer + "tessel-customizer-export", usage(customizer + "tessel-customizer-export")},
        // The customizer's window has its own window tests; here it is there to be opened.
        {customizer + "tessel-customizer",
         {{}, {}, [&] { EXPECT_EQ(access((source_ / customizer / "tessel-customizer").c_str(), X_OK), 0); }}},
    };
    // With a display the editor opens its window and waits for a person; without one it says so.
    const std::string windowed = "build/release/examples/tessel_editor .cache/photos/astronaut.png";
    const fs::path besideThePhoto = photos / "astronaut-edited.png";
    const bool editedBefore = fs::exists(besideThePhoto);

    const std::vector<std::string> commands = readmeCommands(source_ / "README.md");
    ASSERT_GE(commands.size(), steps.size()) << "the README lost its commands";
    for (int round = 1; round <= 2; ++round)
        for (const std::string& command : commands) {
            SCOPED_TRACE("run " + std::to_string(round) + ": " + command);
            if (command == windowed) {
                EXPECT_EQ(runProgram("/bin/sh", {"-c", command}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                                     source_.string()),
                          1);
                EXPECT_NE(output().find("--headless or --script FILE"), std::string::npos) << output();
                EXPECT_EQ(fs::exists(besideThePhoto), editedBefore) << "the refused run wrote a photo";
                continue;
            }
            const auto step = steps.find(command);
            ASSERT_NE(step, steps.end()) << "the README's command has no check in this walk";
            if (!step->second.check) continue;
            if (!step->second.screenshots.empty()) {
                fs::create_directories(step->second.screenshots);
                std::ofstream(step->second.screenshots / "stale.png") << "an earlier run's";
            }
            if (command.rfind("cmake ", 0) == 0) {
                ASSERT_EQ(runProgram("/bin/sh", {"-c", command}, {}, source_.string()), 0) << output();
            }
            if (command.rfind("ctest ", 0) == 0) {
                // Listed, not run: this test is one of the suite's, which runs each test once.
                int status = 0;
                {
                    const OuterCTestLogKept kept(source_ / "build/release/Testing/Temporary");
                    status = runProgram("/bin/sh", {"-c", command + " -N"}, {}, source_.string());
                }
                ASSERT_EQ(status, 0) << output();
                // The README's "about N tests" is the tree's count, the slow suites being a few.
                std::smatch count;
                ASSERT_TRUE(std::regex_search(output(), count, std::regex("Total Tests: ([0-9]+)"))) << output();
                std::smatch about;
                const std::string readme = readText(source_ / "README.md");
                ASSERT_TRUE(std::regex_search(readme, about, std::regex("about ([0-9]+) tests")));
                EXPECT_NEAR(std::stod(count[1].str()), std::stod(about[1].str()), 0.03 * std::stod(about[1].str()))
                    << "the README's count of tests is no longer true";
            }
            if (command.rfind("scripts/", 0) == 0) {
                const int status = runProgram("/bin/sh", {"-c", command},
                                              Environment{{"TESSEL_OUT_DIR", out_.string()}}, source_.string());
                if (noGL()) GTEST_SKIP() << "no GL context here";
                ASSERT_EQ(status, 0) << output();
            }
            step->second.check();
            if (!step->second.screenshots.empty()) {
                EXPECT_EQ(filesIn(step->second.screenshots), screenshotLines(step->second.script))
                    << "not one screenshot a screenshot line, or an earlier run's mixed in";
            }
        }
}

// Every script of the README's table, played on the phone and on the tablet (its twin in
// examples/scripts/tablet/ where the phone's points miss there), edits its photo as the table says:
// a gesture that misses leaves the photo as it was and fails here. A script marked phone-only is
// refused by run-example.sh --device tablet, saying so.
TEST_F(ExampleScripts, EveryTableScriptEditsItsPhotoOnThePhoneAndTheTablet)
{
    const fs::path scripts = source_ / "examples/scripts";
    const std::vector<TableScript> table = readmeTableScripts(source_ / "README.md");
    ASSERT_GE(table.size(), 26u) << "the README lost its table of scripts";
    const std::string editor = (fs::path(TESSEL_BUILD_DIR) / "examples/tessel_editor").string();
    for (const TableScript& row : table) {
        const fs::path phone = scripts / row.script;
        ASSERT_TRUE(fs::exists(phone)) << row.script;
        EXPECT_EQ(phoneOnly(phone), row.markedPhoneOnly) << row.script << ": the table and the script disagree";
        const TestBitmap input = readImage(source_ / ".cache/photos" / row.photo);
        for (const std::string device : {"phone", "tablet"}) {
            SCOPED_TRACE(row.script + " on the " + device);
            const fs::path twin = scripts / "tablet" / row.script;
            if (device == "tablet" && row.markedPhoneOnly) {
                EXPECT_EQ(runScript("run-example.sh",
                                    {"--device", "tablet", "--script", phone.string(), "--photo", row.photo}),
                          2);
                EXPECT_EQ(output().rfind("run-example.sh: " + row.script + " is written for the phone only", 0), 0u)
                    << output();
                continue;
            }
            const fs::path played = device == "tablet" && fs::exists(twin) ? twin : phone;
            const fs::path edited = dir_ / ("edited-" + device + ".png");
            fs::remove(edited);
            const int status = runProgram(editor, {"--headless", "--device", device, "--script", played.string(),
                                                   "--content-root", (dir_ / "content").string(), "--output",
                                                   edited.string(), (source_ / ".cache/photos" / row.photo).string()});
            if (noGL()) GTEST_SKIP() << "no GL context here";
            ASSERT_EQ(status, 0) << output();
            const TestBitmap result = readImage(edited);
            if (row.script == "enhance-deselect.txt") {
                EXPECT_LE(maxDifference(result, input), 1) << "the mode turned off again leaves the photo as it was";
            } else if (row.script == "crop.txt") {
                EXPECT_EQ(result.width(), 400u);
                EXPECT_EQ(result.height(), 400u);
            } else if (row.script == "crop-original.txt") {
                EXPECT_LT(result.width(), input.width()) << "the drag missed the box's handle";
                EXPECT_NEAR(double(result.width()) / double(result.height()),
                            double(input.width()) / double(input.height()), 0.01);
            } else {
                EXPECT_GE(maxDifference(result, input), 30) << "the photo is as it was: a gesture missed";
            }
        }
    }
}

// On the tablet a script of examples/scripts/ with a tablet twin is played from the twin, as the README
// says; a person's own copy of a phone script is played as it is, and fails at the check after the
// gesture its points missed.
TEST_F(ExampleScripts, OnTheTabletATwinIsPlayedAndAPhoneScriptFailsAtTheLineThatDidNotTake)
{
    const int twinStatus = runScript("run-example.sh", {"--device", "tablet", "--script", "examples/scripts/redeye.txt",
                                                        "--photo", "redeye.png"});
    if (noGL()) GTEST_SKIP() << "no GL context here";
    EXPECT_EQ(twinStatus, 0) << output();
    EXPECT_NE(output().find("run-example.sh: on the tablet redeye.txt is played from examples/scripts/tablet/"),
              std::string::npos)
        << output();
    EXPECT_TRUE(fs::exists(out_ / "redeye-edited.png"));

    const fs::path mine = dir_ / "mine";
    fs::create_directories(mine);
    fs::copy_file(source_ / "examples/scripts/adjust.txt", mine / "adjust.txt");
    const fs::path edited = out_ / "astronaut-edited.png";
    // The phone's points land beside the tablet's slider: the check after the drag fails.
    const int status = runScript("run-example.sh", {"--device", "tablet", "--script", "adjust.txt"}, mine);
    EXPECT_EQ(status, 3) << output();
    EXPECT_NE(output().find("line 19: expect changed: the photo's view is as it was before the gesture on line 16"),
              std::string::npos)
        << output();
    EXPECT_FALSE(fs::exists(edited)) << "a photo was written for a script that did not take";
}

// A gesture moved off its target (a stroke beside the photo, a crop drag that misses the box's
// handle, a sticker dragged from a point with no sticker) leaves the photo's view as it was: the
// script's `expect changed` after it fails, naming both lines, and nothing is written.
TEST_F(ExampleScripts, AGestureThatMissesFailsItsExpectChanged)
{
    struct Case {
        std::string script, device, photo, gesture, moved;
    };
    const Case cases[] = {
        {"draw.txt", "phone", "coffee.png", "drag 1,259.5 319,259.5 1.0", "drag 1,90 319,90 1.0"},
        {"tablet/whiten.txt", "tablet", "coffee.png", "drag 85,487 683,487 1.0", "drag 85,200 683,200 1.0"},
        // The phone's points on the tablet, as the tablet once played it: the handle is elsewhere.
        {"tablet/crop-original.txt", "tablet", "astronaut.png", "drag 640,743 512,615 0.5",
         "drag 308.8,408.3 234.4,333.9 0.5"},
        {"stickers-drag.txt", "phone", "astronaut.png", "drag 60,505 80,179.5 1.0", "drag 200,300 80,179.5 1.0"},
        {"tablet/stickers-drag.txt", "tablet", "astronaut.png", "drag 60,960 256,359 1.0",
         "drag 740,960 256,359 1.0"},
    };
    const std::string editor = (fs::path(TESSEL_BUILD_DIR) / "examples/tessel_editor").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + ": " + c.moved);
        std::istringstream original(readText(source_ / "examples/scripts" / c.script));
        std::ostringstream moved;
        int gestureLine = 0, expectLine = 0, number = 0;
        for (std::string line; std::getline(original, line);) {
            ++number;
            if (line == c.gesture) {
                gestureLine = number;
                line = c.moved;
            } else if (gestureLine && !expectLine && line == "expect changed") {
                expectLine = number;
            }
            moved << line << '\n';
        }
        ASSERT_NE(expectLine, 0) << "the script no longer checks that gesture";
        const fs::path script = dir_ / "missed.txt", edited = dir_ / "missed.png";
        std::ofstream(script) << moved.str();
        const int status = runProgram(editor, {"--headless", "--device", c.device, "--script", script.string(),
                                               "--content-root", (dir_ / "content").string(), "--output",
                                               edited.string(), (source_ / ".cache/photos" / c.photo).string()});
        if (noGL()) GTEST_SKIP() << "no GL context here";
        EXPECT_EQ(status, 3) << output();
        EXPECT_NE(output().find("line " + std::to_string(expectLine) +
                                ": expect changed: the photo's view is as it was before the gesture on line " +
                                std::to_string(gestureLine)),
                  std::string::npos)
            << output();
        EXPECT_FALSE(fs::exists(edited)) << "a photo was written for a gesture that missed";
    }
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

}  // namespace

}  // namespace tessel
