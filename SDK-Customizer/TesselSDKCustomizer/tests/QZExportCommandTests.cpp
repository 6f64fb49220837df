// tessel-customizer-export, run as built, and its bundle read with the editor's own readers.
// This suite links the editor's library only, none of the customizer's: what it checks is the
// contract between the two.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "Foundation/NSError.h"
#include "Foundation/NSLogCapture.h"
#include "Foundation/PlatformSettings.h"
#include "Foundation/Value.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "support/QZExpectedBundleFiles.h"
#include "support/QZExportPause.h"
#include "support/QZTestFolders.h"
#include "testing/SmallFileSystem.h"

using namespace tessel;

extern char** environ;

namespace customizer::testing {
namespace {

namespace fs = std::filesystem;

const char* const kColourAttributes[] = {
    "accentGradientTopColor",
    "accentGradientBottomColor",
    "canvasColor",
    "bottomBarColor",
    "bottomBarInnerStrokeColor",
    "bottomBarOuterStrokeColor",
    "navBarColor",
    "navBarInnerStrokeColor",
    "navBarOuterStrokeColor",
    "applyButtonGradientTopColor",
    "applyButtonGradientBottomColor",
    "applyButtonStrokeColor",
    "applyButtonInnerShadowColor",
    "cancelButtonColor",
    "cancelButtonStrokeColor",
    "cancelButtonInnerShadowColor",
    "defaultIconStrokeColor",
    "defaultIconInnerShadowColor",
    "defaultIconDropShadowColor",
    "defaultIconGradientTopColor",
    "defaultIconGradientBottomColor",
    "highlightedIconStrokeColor",
    "highlightedIconInnerShadowColor",
    "highlightedIconGlowColor",
    "highlightedIconGradientTopColor",
    "highlightedIconGradientBottomColor",
    "handleColor",
    "handleBezelGradientTopColor",
    "handleBezelGradientBottomColor",
    "handleStrokeColor",
    "handleShadowColor",
    "textColor",
    "highlightedTextColor",
    "navigationBarTextColor",
    "cancelButtonDefaultTextColor",
    "cancelButtonHighlightedTextColor",
    "applyButtonDefaultTextColor",
    "applyButtonHighlightedTextColor",
    "textShadowColor",
    "navigationBarTextShadowColor",
    "cancelButtonDefaultTextShadowColor",
    "applyButtonDefaultTextShadowColor",
    "galleryListCore",
    "galleryListInnerStroke",
    "galleryListOuterStroke",
    "galleryListArrowCore",
    "galleryListArrowInnerStroke",
    "galleryListArrowOuterStroke",
    "cameraIconGradientTopColor",
    "cameraIconGradientBottomColor",
    "cameraIconInnerStrokeColor",
    "cameraIconOuterStrokeColor",
    "galleryAlbumNameTextColor",
    "galleryAlbumNameTextShadowColor",
};

struct CommandRun {
    int status = -1;  // exit status; -1 when it did not exit
    std::string out, err;
};

// Starts the exporter with the arguments, its output in files of the folder; -1 when it cannot.
pid_t startExportCommand(const std::vector<std::string>& arguments, const QZTemporaryFolder& scratch)
{
    std::vector<std::string> words = {TESSEL_CUSTOMIZER_EXPORT};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string out = scratch / "stdout", err = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return -1;
    }
    return child;
}

// Runs the exporter with the arguments, its output in files of the folder.
CommandRun exportCommand(const std::vector<std::string>& arguments, const QZTemporaryFolder& scratch)
{
    CommandRun run;
    const pid_t child = startExportCommand(arguments, scratch);
    if (child < 0) return run;
    std::string out = scratch / "stdout", err = scratch / "stderr";
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readFile(out).value_or("");
    run.err = readFile(err).value_or("");
    return run;
}

// A theme file (our SQLite schema) holding the rows the statements insert.
void writeThemeFile(const std::string& path, const std::string& inserts)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string schema = "PRAGMA application_id = 1414745155; PRAGMA user_version = 1;"
                               "CREATE TABLE attribute (name TEXT PRIMARY KEY NOT NULL, red REAL, green REAL, "
                               "blue REAL, alpha REAL, flag INTEGER);";
    EXPECT_EQ(sqlite3_exec(db, (schema + inserts).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Waits until the exporter says it paused at the step; false when it ended or took too long.
bool waitForPause(pid_t child, const std::string& stderrFile, const std::string& step)
{
    const std::string said = "paused at " + step + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readFile(stderrFile).value_or("").find(said) != std::string::npos) return true;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The exit status, or nullopt when the child still runs after the time given.
std::optional<int> waitForExit(pid_t child, std::chrono::steady_clock::duration patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void killAndReap(pid_t child)
{
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

std::vector<std::string> shippedList(const char* name)
{
    std::vector<std::string> strings;
    Value list = Value::fromPropertyListFile(std::string(TESSEL_CUSTOMIZER_SOURCE_DIR) + "/Resources/" + name);
    EXPECT_TRUE(list.isArray()) << name;
    if (const Value::Array* array = list.asArray())
        for (const Value& item : *array) strings.push_back(item.stringValue());
    return strings;
}

class QZExportCommandTest : public ::testing::Test {
protected:
    // The editor reads the bundle in DIR, as a host application carrying it would.
    void readAsTheEditor(const std::string& folder, float scale = 2)
    {
        PlatformSettings::setMainBundlePath(folder);
        PlatformSettings::setScreenScale(scale);
        QZSDKResources::unloadResources();
        ASSERT_TRUE(QZSDKResources::resourceBundle()) << folder;
    }
    void TearDown() override
    {
        QZSDKResources::unloadResources();
        PlatformSettings::reset();
    }

    // A folder of the scratch one made an application's carrying the editor's bundle.
    std::string application(const std::string& name) const { return makeEditorApplication(scratch_ / name).string(); }

    // The exporter's log, as a person's run keeps it: in the data folder, here the scratch one.
    std::string logFile() const { return scratch_ / "data/TesselSDKCustomizer/Logs/tessel-customizer-export.log"; }

    QZTemporaryFolder scratch_;
    QZScopedEnvironment compressor_{"TESSEL_CUSTOMIZER_COMPRESSOR", std::nullopt};
    QZScopedEnvironment log_{"TESSEL_LOG", std::nullopt};
    QZScopedEnvironment dataHome_{"XDG_DATA_HOME", scratch_ / "data"};
};

long linesOf(const std::string& text)
{
    return std::count(text.begin(), text.end(), '\n');
}

TEST_F(QZExportCommandTest, TheDefaultBundleSatisfiesTheEditor)
{
    std::string out = application("out");
    CommandRun run = exportCommand({"--out", out}, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Completed\n");
    // A person reads the status; the progress is in the log.
    EXPECT_LE(linesOf(run.err), 3) << run.err;
    const std::string logged = readFile(logFile()).value_or("");
    EXPECT_NE(logged.find("26 / 26 Image Groups Saved\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Compression Completed.\n"), std::string::npos) << logged;

    fs::path bundle = fs::path(out) / "TesselSDKResources.bundle";
    std::vector<std::string> icons = shippedList("CustomizationIconList.plist");
    std::vector<std::string> chips = shippedList("CustomizationColors.plist");
    std::set<std::string> expected = expectedBundleFiles(icons, chips);
    EXPECT_EQ(expected.size(), 228u);
    expected.insert("TesselSDKPlugins.plist");  // the application's, kept
    EXPECT_EQ(entriesOf(bundle), expected);
    EXPECT_EQ(entriesOf(out), std::set<std::string>{"TesselSDKResources.bundle"});
    for (const std::string& base : expectedImageBases(icons, chips)) {
        auto normal = pngSize(bundle / (base + ".png")), retina = pngSize(bundle / (base + "@2x.png"));
        ASSERT_TRUE(normal && retina) << base;
        EXPECT_EQ(*retina, std::pair(2 * normal->first, 2 * normal->second)) << base;
    }

    readAsTheEditor(out);
    NSLogCapture log;
    for (const char* attribute : kColourAttributes)
        EXPECT_TRUE(QZPhotoEditorCustomization::colorOptionValueForKey(std::string("editor.") + attribute))
            << attribute;
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    auto error = NSError::errorWithDescription("stale", 1, "stale");
    QZPhotoEditorCustomization::checkForResourceBundleError(&error);
    EXPECT_FALSE(error) << error->localizedDescription();
    for (const char* image : {"apply.png", "tool-crop.png", "smallKnob.png", "poweredByTessel.png", "0xffe5261f.png"}) {
        auto loaded = QZSDKResources::imageNamed(image);
        ASSERT_TRUE(loaded) << image;
        EXPECT_EQ(loaded->scale(), 2) << image;
        EXPECT_EQ(CGImageGetWidth(loaded->CGImage()), size_t(2 * loaded->size().width)) << image;
    }
}

// TESSEL_LOG=stderr: the log is on stderr instead of in its file.
TEST_F(QZExportCommandTest, TheLogIsOnStandardErrorWhenAskedFor)
{
    QZScopedEnvironment asked("TESSEL_LOG", "stderr");
    CommandRun run = exportCommand({"--no-compress", "--out", application("out")}, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Uncompressed\n");
    EXPECT_NE(run.err.find("TesselSDKCustomizer: 26 / 26 Image Groups Saved\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(logFile()));
}

// A log folder on a read-only disk (a mount the test makes) is said once, naming the folder, and the
// export goes on quietly: at most three lines on stderr.
TEST_F(QZExportCommandTest, ALogThatCannotBeWrittenIsSaidOnceAndTheExportStaysQuiet)
{
    const fs::path logs = fs::path(logFile()).parent_path();
    fs::create_directories(logs);
    if (::mount(logs.c_str(), logs.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    const bool readOnly = ::mount(nullptr, logs.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    CommandRun run;
    const std::string out = application("out");
    if (readOnly) run = exportCommand({"--no-compress", "--out", out}, scratch_);
    ::umount2(logs.c_str(), MNT_DETACH);
    if (!readOnly) GTEST_SKIP() << "no read-only remount here";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Uncompressed\n");
    EXPECT_LE(linesOf(run.err), 3) << run.err;
    EXPECT_NE(run.err.find("the log " + logFile() + " cannot be written (the folder " + logs.string() +
                           " is on a read-only disk); nothing more is logged\n"),
              std::string::npos)
        << run.err;
}

TEST_F(QZExportCommandTest, WithoutWorkingCompressionTheBundleSaysUncompressed)
{
    std::string plain = application("plain");
    CommandRun run = exportCommand({"--no-compress", "--out", plain}, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Uncompressed\n");
    EXPECT_EQ(readFile(logFile()).value_or("").find("Images Compressed"), std::string::npos);

    QZScopedEnvironment missing("TESSEL_CUSTOMIZER_COMPRESSOR", scratch_ / "no-such-compressor");
    std::string broken = application("broken");
    run = exportCommand({"--out", broken}, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Uncompressed\n");
    EXPECT_NE(run.err.find(scratch_ / "no-such-compressor"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot be started"), std::string::npos) << run.err;

    readAsTheEditor(broken);
    std::shared_ptr<NSError> error;
    QZPhotoEditorCustomization::checkForResourceBundleError(&error);
    ASSERT_TRUE(error);
    EXPECT_EQ(
        error->localizedDescription(),
        "Your resource bundle contains uncompressed PNGS. Please be sure to export from the TesselSDKCustomizer again "
        "with the \"Compress PNGs\" option checked before production.");
}

// A theme file is our SQLite schema, written here without the customizer's code.
TEST_F(QZExportCommandTest, AThemeFilesColourReachesColorsPlist)
{
    std::string theme = scratch_ / "orange.tslcst";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(theme.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "PRAGMA application_id = 1414745155; PRAGMA user_version = 1;"
                     "CREATE TABLE attribute (name TEXT PRIMARY KEY NOT NULL, red REAL, green REAL, blue REAL, "
                     "alpha REAL, flag INTEGER);"
                     "INSERT INTO attribute (name, red, green, blue, alpha) VALUES ('textColor', 1, 0.5, 0, 0.75);"
                     "INSERT INTO attribute (name, flag) VALUES ('useNoise', 1);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    std::string out = application("out");
    CommandRun run = exportCommand({"--theme", theme, "--no-compress", "--out", out}, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    Value colors = Value::fromPropertyListFile(out + "/TesselSDKResources.bundle/Colors.plist");
    EXPECT_EQ(colors["textColor"]["hex"], Value("#ff8000"));
    EXPECT_EQ(colors["textColor"]["alpha"], Value(0.75));
    EXPECT_EQ(colors["navigationBarTextColor"]["hex"], Value("#ff8000"));  // through its fallback
    EXPECT_EQ(colors["useNoise"], Value(true));
    EXPECT_EQ(colors["bottomBarColor"], Value(false));  // unset in the file

    readAsTheEditor(out);
    CGFloat r, g, b, a;
    ASSERT_TRUE(QZPhotoEditorCustomization::colorOptionValueForKey("editor.textColor")->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(r, 1, 1e-6);
    EXPECT_NEAR(g, 128 / 255.0, 1e-6);
    EXPECT_NEAR(b, 0, 1e-6);
    EXPECT_NEAR(a, 0.75, 1e-6);
}

// A theme kept in write-ahead-log mode is read where its folder cannot be written and leaves
// nothing beside it; an output disk that fills up says so.
TEST_F(QZExportCommandTest, AWriteAheadLogThemeIsReadInPlaceAndAFullOutputDiskSaysSo)
{
    const fs::path themes = scratch_ / "themes";
    SmallFileSystem themeDisk(themes, 1 << 20);
    if (!themeDisk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << themeDisk.reason();
    const std::string theme = (themes / "wal.tslcst").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(theme.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA application_id = 1414745155; PRAGMA user_version = 1;"
                           "CREATE TABLE attribute (name TEXT PRIMARY KEY NOT NULL, red REAL, green REAL, blue REAL, "
                           "alpha REAL, flag INTEGER);"
                           "INSERT INTO attribute (name, red, green, blue, alpha) VALUES ('textColor', 1, 0.5, 0, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_FALSE(fs::exists(theme + "-wal"));
    auto besideTheTheme = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(themes)) names.insert(entry.path().filename().string());
        return names;
    };

    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "on a read-only file system" : "in a folder that can be written");
        if (readOnly) {
            ASSERT_EQ(::mount(nullptr, themes.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        const std::string out = application(readOnly ? "out-ro" : "out");
        CommandRun run = exportCommand({"--theme", theme, "--no-compress", "--out", out}, scratch_);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Value::fromPropertyListFile(out + "/TesselSDKResources.bundle/Colors.plist")["textColor"]["hex"],
                  Value("#ff8000"));
        EXPECT_EQ(besideTheTheme(), std::set<std::string>{"wal.tslcst"});
    }

    const fs::path outputs = scratch_ / "outputs";
    SmallFileSystem outputDisk(outputs, 256 << 10);
    ASSERT_TRUE(outputDisk.mounted()) << outputDisk.reason();
    makeEditorApplication(outputs / "out");
    const std::map<std::string, std::string> before = snapshot(outputs / "out");
    CommandRun full = exportCommand({"--theme", theme, "--no-compress", "--out", (outputs / "out").string()}, scratch_);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    EXPECT_EQ(snapshot(outputs / "out"), before);
    // Messages name the folder the person chose, or the bundle's file, never the hidden staging one.
    EXPECT_NE(full.err.find((outputs / "out" / "TesselSDKResources.bundle").string()), std::string::npos) << full.err;
    EXPECT_EQ(full.err.find(".TesselSDKCustomizerExport"), std::string::npos) << full.err;

    ASSERT_EQ(::mount(nullptr, outputs.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    CommandRun readOnly =
        exportCommand({"--theme", theme, "--no-compress", "--out", (outputs / "out").string()}, scratch_);
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.err.find((outputs / "out").string() + ": cannot write there (Read-only file system)"),
              std::string::npos)
        << readOnly.err;
    EXPECT_EQ(readOnly.err.find(".TesselSDKCustomizerExport"), std::string::npos) << readOnly.err;
    EXPECT_EQ(snapshot(outputs / "out"), before);
}

TEST_F(QZExportCommandTest, MalformedCommandsAndUnreadableThemesLeaveNothingBehind)
{
    writeFile(scratch_ / "text.tslcst", "no theme in here");
    std::string out = scratch_ / "out";
    struct Row {
        std::vector<std::string> arguments;
        int status;
    } rows[] = {
        {{}, 2},
        {{"--out"}, 2},
        {{"--colour", "red", "--out", out}, 2},
        {{"--out", out, "extra"}, 2},
        {{"--out", out, "--out", out}, 2},
        {{"--theme", "--out", out}, 2},
        {{"--theme", scratch_ / "missing.tslcst", "--out", out}, 1},
        {{"--theme", scratch_ / "text.tslcst", "--out", out}, 1},
        {{"--theme", scratch_.path().string(), "--out", out}, 1},
    };
    // What is wrong with a theme file, in a person's words rather than the database's.
    const std::map<std::string, std::string> themeReasons = {
        {scratch_ / "missing.tslcst", ": no such file"},
        {scratch_ / "text.tslcst", ": not a theme file saved by the customizer"},
        {scratch_.path().string(), ": not a theme file (not a regular file)"},
    };
    for (const Row& row : rows) {
        std::string line;
        for (const std::string& word : row.arguments) line += word + " ";
        SCOPED_TRACE(line);
        CommandRun run = exportCommand(row.arguments, scratch_);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(run.out, "");
        // A usage error shows the usage; a theme that cannot be read is named.
        if (row.status == 2) {
            EXPECT_NE(run.err.find("usage: tessel-customizer-export [--theme FILE] [--no-compress] --out DIR"),
                      std::string::npos)
                << run.err;
        } else {
            const std::string& file = row.arguments[1];
            EXPECT_NE(run.err.find("--theme " + file + themeReasons.at(file)), std::string::npos) << run.err;
        }
        EXPECT_FALSE(fs::exists(out));
    }
}

// An export re-themes the editor's bundle: where there is none (or one without its tool table, as
// an earlier version's export into a new folder left), a bundle of the theme alone would leave the
// editor with no tools, so the export is refused with the reason and nothing is written.
TEST_F(QZExportCommandTest, AFolderWithoutTheEditorsBundleIsRefusedAndNothingWritten)
{
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } rows[] = {
        {"a missing folder", [](const fs::path&) {}, "is not a folder"},
        {"an empty folder", [](const fs::path& out) { fs::create_directories(out); },
         "holds no TesselSDKResources.bundle to theme"},
        {"an application's folder without the bundle",
         [](const fs::path& out) {
             fs::create_directories(out);
             writeFile(out / "photo-app", "#!/bin/sh\n");
             fs::permissions(out / "photo-app", fs::perms::owner_all);
         },
         "holds no TesselSDKResources.bundle to theme"},
        {"a bundle without its tool table",
         [](const fs::path& out) {
             fs::create_directories(out / "TesselSDKResources.bundle");
             writeFile(out / "TesselSDKResources.bundle/Colors.plist", "<plist version=\"1.0\"><dict/></plist>");
         },
         "has no tool table (TesselSDKPlugins.plist)"},
        {"a bundle that is a file",
         [](const fs::path& out) {
             fs::create_directories(out);
             writeFile(out / "TesselSDKResources.bundle", "a file");
         },
         "TesselSDKResources.bundle is a file, not the editor's bundle"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path out = scratch_ / "out";
        fs::remove_all(out);
        row.make(out);
        const bool existed = fs::exists(out);
        const std::map<std::string, std::string> before = existed ? snapshot(out) : std::map<std::string, std::string>{};
        CommandRun run = exportCommand({"--no-compress", "--out", out.string()}, scratch_);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(out.string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        if (existed) EXPECT_EQ(snapshot(out), before);
        else EXPECT_FALSE(fs::exists(out));
    }
}

// A compressor that spoils the images it is given: the notice names the image's place in the bundle
// the person chose, never the staging folder it was compressed in (gone by then).
TEST_F(QZExportCommandTest, AFailingCompressorsNoticeNamesTheImageInTheChosenBundle)
{
    const fs::path spoiler = scratch_ / "spoiling-compressor";
    writeFile(spoiler, "#!/bin/sh\n: > \"$1\"\n");
    fs::permissions(spoiler, fs::perms::owner_all);
    QZScopedEnvironment compressor("TESSEL_CUSTOMIZER_COMPRESSOR", spoiler.string());
    const std::string out = application("spoilt");
    CommandRun run = exportCommand({"--out", out}, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Uncompressed\n");
    EXPECT_NE(run.err.find("no PNG of the same size"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(out + "/TesselSDKResources.bundle/"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("/."), std::string::npos) << "a hidden name: " << run.err;
}

// The command line takes what the window's chooser takes: the application's folder or its bundle.
TEST_F(QZExportCommandTest, TheBundleItselfNamedAsOutThemesThatBundle)
{
    const std::string byFolder = application("by-folder"), byBundle = application("by-bundle");
    ASSERT_EQ(exportCommand({"--no-compress", "--out", byFolder}, scratch_).status, 0);
    for (const std::string& named : {byBundle + "/TesselSDKResources.bundle", byBundle + "/TesselSDKResources.bundle/"}) {
        SCOPED_TRACE(named);
        CommandRun run = exportCommand({"--no-compress", "--out", named}, scratch_);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Uncompressed\n");
        EXPECT_EQ(snapshot(fs::path(byBundle) / "TesselSDKResources.bundle"),
                  snapshot(fs::path(byFolder) / "TesselSDKResources.bundle"));
        EXPECT_EQ(entriesOf(byBundle), entriesOf(byFolder));
    }
}

// Resources without one mask that gives an image its size: the export fails, and the earlier
// bundle stays byte for byte.
TEST_F(QZExportCommandTest, AFailedExportLeavesTheEarlierBundle)
{
    std::string out = application("out");
    ASSERT_EQ(exportCommand({"--no-compress", "--out", out}, scratch_).status, 0);
    std::map<std::string, std::string> before = snapshot(out);

    QZTemporaryFolder resources;
    fs::path built = fs::path(TESSEL_CUSTOMIZER_EXPORT).parent_path() / "Resources";
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().filename() != "button_core.png")
            fs::copy(entry.path(), resources.path() / entry.path().filename());
    QZScopedEnvironment withoutOneMask("TESSEL_CUSTOMIZER_RESOURCES", resources.path().string());
    CommandRun run = exportCommand({"--no-compress", "--out", out}, scratch_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("apply@2x.png: Invalid Image"), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(out), before);
}

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A person's bundle stays as private as they made it: the folder and the files the export
// replaces keep their modes (and owners), whether OUT holds the bundle or a symbolic link to it.
// Through a link the folder it names takes the new bundle and the link stays; a link to nothing is
// refused, naming what it points to, and nothing is written.
TEST_F(QZExportCommandTest, TheBundleKeepsItsModesAndALinkIsWrittenThroughToTheFolderItNames)
{
    const std::vector<std::string> names = {"Colors.plist", "Status.plist", "apply@2x.png", "Localizable.strings"};
    const struct Row {
        const char* name;
        const char* link;  // OUT/TesselSDKResources.bundle is a link to this, relative to OUT; nullptr: the folder
    } rows[] = {{"the bundle itself", nullptr},
                {"a link to the bundle", "../kept/TesselSDKResources.bundle"},
                {"a link to a link to the bundle", "chained.bundle"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path root = scratch_ / "modes";
        fs::remove_all(root);
        const fs::path out = root / "out";
        fs::create_directories(out);
        const fs::path bundle = row.link ? root / "kept/TesselSDKResources.bundle" : out / "TesselSDKResources.bundle";
        makeEditorApplication(bundle.parent_path());
        ASSERT_EQ(exportCommand({"--no-compress", "--out", bundle.parent_path().string()}, scratch_).status, 0);
        writeFile(bundle / "Localizable.strings", "the application's own");
        writeFile(bundle / "Colors.plist", "an earlier theme");
        if (row.link) {
            fs::create_symlink(row.link, out / "TesselSDKResources.bundle");
            if (std::string(row.link) == "chained.bundle")
                fs::create_symlink("../kept/TesselSDKResources.bundle", out / "chained.bundle");
        }
        ASSERT_EQ(::chmod(bundle.c_str(), 0700), 0);
        for (const std::string& name : names) ASSERT_EQ(::chmod((bundle / name).c_str(), 0600), 0);
        // Only root may give a file away.
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            ASSERT_EQ(::chown((bundle / "Colors.plist").c_str(), 4321, 4321), 0);
        }

        const CommandRun run = exportCommand({"--no-compress", "--out", out.string()}, scratch_);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Uncompressed\n");
        EXPECT_EQ(modeOf(bundle), 0700u);
        for (const std::string& name : names) EXPECT_EQ(modeOf(bundle / name), 0600u) << name;
        struct stat status {};
        ASSERT_EQ(::stat((bundle / "Colors.plist").c_str(), &status), 0);
        if (asRoot) {
            EXPECT_EQ(status.st_uid, 4321u);
        }
        EXPECT_NE(readFile(bundle / "Colors.plist").value_or(""), "an earlier theme");
        EXPECT_EQ(readFile(bundle / "Localizable.strings"), "the application's own");
        if (row.link) {
            EXPECT_TRUE(fs::is_symlink(out / "TesselSDKResources.bundle"));
            EXPECT_EQ(fs::read_symlink(out / "TesselSDKResources.bundle"), row.link);
            EXPECT_EQ(entriesOf(bundle.parent_path()), (std::set<std::string>{"TesselSDKResources.bundle"}));
        }
        readAsTheEditor(out);
        EXPECT_TRUE(QZPhotoEditorCustomization::colorOptionValueForKey("editor.navBarColor"));
    }

    const fs::path out = scratch_ / "dangling";
    fs::create_directories(out);
    fs::create_symlink("gone/TesselSDKResources.bundle", out / "TesselSDKResources.bundle");
    const CommandRun run = exportCommand({"--no-compress", "--out", out.string()}, scratch_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find((out / "TesselSDKResources.bundle").string() + " is a link to " +
                           (out / "gone/TesselSDKResources.bundle").string() + ", which does not exist"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(entriesOf(out), std::set<std::string>{"TesselSDKResources.bundle"});
}

// The programs have no pause of their own: an export started with the variable that once named a
// step to wait at (and the test library's own, without the library) runs to its end.
TEST_F(QZExportCommandTest, AnExportWithAPauseVariableInItsEnvironmentFinishes)
{
    const fs::path out = application("out");
    for (const char* step : {"images-written", "bundle-staged", "bundle-swapped"}) {
        SCOPED_TRACE(step);
        QZScopedEnvironment shippedOnce("TESSEL_CUSTOMIZER_EXPORT_PAUSE", step);
        QZScopedEnvironment testLibraryStep("QZ_TEST_EXPORT_PAUSE_STEP", step);
        fs::remove_all(out / "TesselSDKResources.bundle" / "Status.plist");
        const pid_t child = startExportCommand({"--no-compress", "--out", out.string()}, scratch_);
        ASSERT_GT(child, 0);
        const std::optional<int> status = waitForExit(child, std::chrono::minutes(2));
        if (!status) killAndReap(child);
        const CommandRun run{status.value_or(-1), readFile(scratch_ / "stdout").value_or(""),
                             readFile(scratch_ / "stderr").value_or("")};
        ASSERT_EQ(run.status, 0) << "the export did not finish: " << run.err;
        EXPECT_EQ(run.out, "Uncompressed\n");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::exists(out / "TesselSDKResources.bundle" / "Status.plist"));
        EXPECT_EQ(entriesOf(out), std::set<std::string>{"TesselSDKResources.bundle"});
    }
}

// Killed at any step, an export leaves the earlier bundle as it was or the whole new one, never a
// mixture; what a killed export leaves beside the bundle goes with the next export into the folder.
TEST_F(QZExportCommandTest, AKilledExportLeavesTheEarlierBundleOrTheWholeNewOne)
{
    const std::string navy = scratch_ / "navy.tslcst";
    writeThemeFile(navy, "INSERT INTO attribute (name, red, green, blue, alpha) VALUES ('navBarColor', 0, 0, 0.4, 1), "
                         "('bottomBarColor', 0.1, 0.2, 0.5, 1);");
    const fs::path out = application("out");
    const fs::path bundle = out / "TesselSDKResources.bundle";
    const std::vector<std::string> exportNavy = {"--theme", navy, "--no-compress", "--out", out.string()};
    const std::vector<std::string> exportDefault = {"--no-compress", "--out", out.string()};

    // The earlier bundle holds a file of the application's own, which every export keeps.
    ASSERT_EQ(exportCommand(exportDefault, scratch_).status, 0);
    writeFile(bundle / "Localizable.strings", "the application's own");
    const std::map<std::string, std::string> earlier = snapshot(bundle);
    const fs::path reference = scratch_ / "reference";
    fs::copy(out, reference, fs::copy_options::recursive);
    ASSERT_EQ(exportCommand({"--theme", navy, "--no-compress", "--out", reference.string()}, scratch_).status, 0);
    const std::map<std::string, std::string> whole = snapshot(reference / "TesselSDKResources.bundle");
    ASSERT_NE(whole, earlier);

    const std::string stagingPrefix = ".TesselSDKCustomizerExport-";
    struct Row {
        const char* step;
        bool replaced;
    } rows[] = {{"images-written", false}, {"bundle-staged", false}, {"bundle-swapped", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        QZExportPauseEnvironment pause(row.step);
        const pid_t child = startExportCommand(exportNavy, scratch_);
        ASSERT_GT(child, 0);
        const bool paused = waitForPause(child, scratch_ / "stderr", row.step);
        killAndReap(child);
        ASSERT_TRUE(paused) << readFile(scratch_ / "stderr").value_or("");
        EXPECT_TRUE(snapshot(bundle) == (row.replaced ? whole : earlier)) << "a bundle neither old nor new";
        // Its own staging folder is there, named by its process; an earlier killed export's went.
        const std::set<std::string> left = entriesOf(out);
        EXPECT_EQ(left.size(), 2u);
        EXPECT_TRUE(left.contains(bundle.filename().string()));
        EXPECT_EQ(left.begin()->rfind(stagingPrefix + std::to_string(child) + "-", 0), 0u) << *left.begin();
    }

    // Kills at instants spread over a whole export, each export turning one theme into the other.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(exportCommand(exportDefault, scratch_).status, 0);
    const auto duration = std::chrono::steady_clock::now() - start;
    for (int i = 0; i < 8; ++i) {
        const pid_t child = startExportCommand(i % 2 ? exportDefault : exportNavy, scratch_);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(duration * i / 8);
        killAndReap(child);
        const std::map<std::string, std::string> found = snapshot(bundle);
        EXPECT_TRUE(found == earlier || found == whole) << "a bundle neither old nor new after " << i << "/8";
    }

    const CommandRun run = exportCommand(exportNavy, scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entriesOf(out), std::set<std::string>{bundle.filename().string()});
    EXPECT_TRUE(snapshot(bundle) == whole);
}

}  // namespace
}  // namespace customizer::testing
