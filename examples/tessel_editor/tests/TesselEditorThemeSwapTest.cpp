// An editor shows the theme it started with for its whole life: themes are exported into the bundle
// of editors running one after another (200 exports in all, the default theme and a vivid one in
// turn), and every screenshot of every run is wholly one theme, the same one for the whole run,
// as the reference runs on each theme's bundle show it.
#include "QopImageCompare.h"
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIOFixtures.h"
#include "testing/ProgramSpawn.h"
#include "testing/SmallFileSystem.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tessel {

using qop_test::TestBitmap;
namespace fs = std::filesystem;

namespace {

constexpr int kExports = 200;
// The screens each run shows: the editor's, then three tools opened one after another.
const std::vector<std::string> kScreens = {"editor", "effects", "frames", "enhance"};

// The largest difference of any channel of any pixel, alpha included; -1 when the sizes differ.
int largestDifference(const TestBitmap& a, const TestBitmap& b)
{
    const qop_test::ImageDiff diff = qop_test::compareImages(*a.get(), *b.get(), true);
    return diff.sizesDiffer ? -1 : diff.max;
}

// A theme file as the customizer saves it (its SQLite schema): bars, buttons and text in colours
// no screen of the default theme has.
void writeVividTheme(const fs::path& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* statements =
        "PRAGMA application_id = 1414745155; PRAGMA user_version = 1;"
        "CREATE TABLE attribute (name TEXT PRIMARY KEY NOT NULL, red REAL, green REAL, blue REAL, alpha REAL, "
        "flag INTEGER);"
        "INSERT INTO attribute (name, red, green, blue, alpha) VALUES ('navBarColor', 0.8, 0, 0.8, 1), "
        "('bottomBarColor', 0, 0.5, 0.1, 1), ('canvasColor', 0.9, 0.8, 0.2, 1), "
        "('applyButtonGradientTopColor', 1, 0.5, 0, 1), ('applyButtonGradientBottomColor', 0.8, 0.3, 0, 1), "
        "('cancelButtonColor', 0, 0.7, 0.7, 1), ('textColor', 1, 1, 0, 1), ('navigationBarTextColor', 0, 1, 1, 1);";
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class TesselEditorThemeSwap : public example_test::ProgramTest {
protected:
    TesselEditorThemeSwap() : ProgramTest(TESSEL_EDITOR_PATH) {}

    // The editor on the bundle, through the script: its screenshots, or empty when it failed.
    std::vector<TestBitmap> editorRun(const fs::path& bundle, const std::string& name)
    {
        const fs::path shots = dir_ / ("shots-" + name);
        fs::create_directories(shots);
        const int status = run({"--script", script_.string(), "--screenshots", shots.string(), "--output",
                                (dir_ / "out.png").string(), input_.string()},
                               {{"TESSEL_RESOURCES_BUNDLE", bundle.string()},
                                {"TESSEL_SANDBOX_ROOT", (dir_ / "root").string()}});
        EXPECT_EQ(status, 0) << name << ": " << output();
        std::vector<TestBitmap> screens;
        if (status != 0) return screens;
        for (const std::string& screen : kScreens) {
            TestBitmap bitmap;
            std::string error;
            if (!qop_test::readImageFile((shots / (screen + ".png")).string(), &bitmap, &error)) {
                ADD_FAILURE() << name << ": " << screen << ": " << error;
                return {};
            }
            screens.push_back(std::move(bitmap));
        }
        fs::remove_all(shots);
        return screens;
    }
    // One export into the application's folder, as a designer's window or command line makes it.
    int exportTheme(const fs::path& application, const std::string& theme)
    {
        std::vector<std::string> arguments = {"--no-compress", "--out", application.string()};
        if (!theme.empty()) arguments.insert(arguments.begin(), {"--theme", theme});
        tessel_testing::ProgramSpawn spawn(TESSEL_CUSTOMIZER_EXPORT, arguments,
                                           {{"XDG_DATA_HOME", (dir_ / "data").string()}, {"TESSEL_LOG", ""}});
        spawn.stdoutFile = (dir_ / "export.out").string();
        spawn.stderrFile = (dir_ / "export.err").string();
        const pid_t child = tessel_testing::spawnProgram(spawn);
        if (child < 0) return -1;
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // A copy of the shipped bundle in the application's folder, themed with the theme file (none:
    // the default theme).
    fs::path themedApplication(const fs::path& application, const std::string& theme)
    {
        fs::create_directories(application);
        fs::copy(TESSEL_SDK_RESOURCES_BUNDLE_DIR, application / "TesselSDKResources.bundle",
                 fs::copy_options::recursive);
        EXPECT_EQ(exportTheme(application, theme), 0);
        return application / "TesselSDKResources.bundle";
    }

    fs::path script_, input_;
};

TEST_F(TesselEditorThemeSwap, EveryScreenOfEveryRunIsTheThemeItStartedWithWhileThemesAreExported)
{
    if (EGLDisplayConnection::open(nullptr) == nullptr) GTEST_SKIP() << "no GL context here";
    TestBitmap photo(600, 400);
    for (size_t y = 0; y < 400; ++y)
        for (size_t x = 0; x < 600; ++x)
            photo.at(x, y) = {std::uint8_t(x * 255 / 600), std::uint8_t(y * 255 / 400), 128, 255};
    input_ = dir_ / "input.png";
    ASSERT_NO_FATAL_FAILURE(writePNG(input_, photo));
    script_ = script("tools.txt", "wait 1\nscreenshot editor\ntap Effects\nwait 1\nscreenshot effects\n"
                                  "tap Editor\nwait 0.5\ntap Frames\nwait 1\nscreenshot frames\ntap Editor\n"
                                  "wait 0.5\ntap Enhance\nwait 1\nscreenshot enhance\ntap Editor\nwait 0.5\n"
                                  "tap Done\n");
    const fs::path vivid = dir_ / "vivid.tslcst";
    ASSERT_NO_FATAL_FAILURE(writeVividTheme(vivid));

    // Exports fsync every file: on a disk of memory they are quick enough for two hundred.
    SmallFileSystem disk(dir_ / "disk", std::size_t(256) << 20);
    const fs::path work = disk.mounted() ? disk.directory() : dir_;

    // The references: each theme's screens, from a bundle nobody exports into.
    const std::vector<TestBitmap> references[2] = {
        editorRun(themedApplication(work / "default-app", ""), "default"),
        editorRun(themedApplication(work / "vivid-app", vivid.string()), "vivid")};
    ASSERT_EQ(references[0].size(), kScreens.size());
    ASSERT_EQ(references[1].size(), kScreens.size());
    for (size_t screen = 0; screen < kScreens.size(); ++screen)
        ASSERT_GT(largestDifference(references[0][screen], references[1][screen]), 40)
            << kScreens[screen] << ": the two themes look alike";

    // The designer's application: themes exported into it in turn while editors run on its bundle.
    const fs::path application = work / "app";
    const fs::path bundle = themedApplication(application, "");
    std::atomic<int> exported{0}, failedExports{0};
    std::atomic<bool> stop{false};
    std::thread designer([&] {
        for (int i = 0; i < kExports && !stop; ++i) {
            if (exportTheme(application, i % 2 == 0 ? vivid.string() : std::string()) != 0) ++failedExports;
            ++exported;
        }
    });
    int runs = 0, mixed = 0;
    while (exported < kExports && runs < 2000) {
        const std::string name = "run" + std::to_string(++runs);
        const std::vector<TestBitmap> screens = editorRun(bundle, name);
        if (screens.size() != kScreens.size()) break;
        // Which theme each screen is, if wholly one.
        std::vector<int> themes;
        for (size_t screen = 0; screen < kScreens.size(); ++screen) {
            int theme = -1;
            for (int candidate : {0, 1}) {
                const int difference = largestDifference(screens[screen], references[candidate][screen]);
                if (difference >= 0 && difference <= 3) theme = candidate;
            }
            themes.push_back(theme);
            EXPECT_NE(theme, -1) << name << ": the " << kScreens[screen] << " screen is neither theme";
        }
        if (std::any_of(themes.begin(), themes.end(), [&](int theme) { return theme != themes[0]; })) {
            ++mixed;
            ADD_FAILURE() << name << ": its screens are of different themes";
        }
    }
    stop = true;
    designer.join();
    EXPECT_EQ(mixed, 0) << "of " << runs << " runs";
    EXPECT_EQ(exported.load(), kExports);
    EXPECT_EQ(failedExports.load(), 0);
    EXPECT_GE(runs, 10) << "too few editors ran during the exports";
    std::cout << runs << " editor runs during " << exported << " exports\n";
}

}  // namespace

}  // namespace tessel
