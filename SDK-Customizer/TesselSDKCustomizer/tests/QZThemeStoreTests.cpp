// The theme store: where it lives, its first start, saving, resets, and a store that cannot be
// read.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Model/QZThemeDatabase.h"
#include "Render/NSLog.h"
#include "support/QZChildProcesses.h"
#include "support/QZThemeStoreFixture.h"

namespace customizer::testing {
namespace {

namespace fs = std::filesystem;

// Builds a calibrated colour; alpha defaults to 1, so three-argument calls give opaque colours.
NSColorPtr rgba(double r, double g, double b, double a = 1)
{
    return NSColor::colorWithCalibratedRed(r, g, b, a);
}

TEST(QZThemeStoreLocation, FollowsXDGDataHomeWhenAbsoluteElseTheHomeFolder)
{
    QZTemporaryFolder home;
    // HOME is pinned to a temporary folder so the fallback rows can name their expected path
    // exactly.
    QZScopedEnvironment homeVariable("HOME", home.path().string());
    struct Row {
        std::optional<std::string> xdg;
        std::string folder;
    } rows[] = {
        {home / "xdg", home / "xdg/TesselSDKCustomizer"},
        {std::string("relative/xdg"), home / ".local/share/TesselSDKCustomizer"},
        {std::nullopt, home / ".local/share/TesselSDKCustomizer"},
    };
    for (const Row& row : rows) {
        // Set anew for each row and destroyed at the end of the iteration, so no row runs under an
        // earlier row's value.
        QZScopedEnvironment xdg("XDG_DATA_HOME", row.xdg);
        // A fresh manager per row, so each path is worked out under that row's environment. For
        // the first row the expected store is
        // home/xdg/TesselSDKCustomizer/TesselSDKCustomization.sqlite.
        QZCustomizationDataManager manager(TESSEL_CUSTOMIZER_RESOURCES_DIR);
        EXPECT_EQ(manager.persistentStoreURL(), row.folder + "/TesselSDKCustomization.sqlite")
            << row.xdg.value_or("unset");
    }
}

// Cron or a service: no HOME, and a user the password database does not know. The store needs a
// folder and says so, rather than taking one under "/" (or any folder every user shares).
TEST(QZThemeStoreLocation, WithoutAnyHomeTheStoreSaysItNeedsAFolder)
{
    // The child reports through `said`; whatever it passes to QZSay arrives in child->said.
    std::optional<QZChildEnd> child = QZRunWithoutAHome([](int said) {
        // The handler sends the reason back and leaves with status 1 through _exit, which skips
        // the child's exit handlers and destructors.
        QZCustomizationDataManager::setTerminationHandler([said](const std::string& reason) {
            QZSay(said, reason);
            ::_exit(1);
        });
        QZCustomizationDataManager manager(TESSEL_CUSTOMIZER_RESOURCES_DIR);
        // Reading the record is what opens the store, so the handler should fire here.
        manager.overallAppearance();
        // Reached only if a folder was found; the message then differs from the one expected
        // below.
        QZSay(said, "the store opened at " + manager.persistentStoreURL());
    });
    if (!child) GTEST_SKIP() << "only root may run as a user without an account";
    // Status 1 can only come from the handler's _exit(1).
    EXPECT_EQ(child->status, 1) << child->said;
    EXPECT_EQ(child->said,
              "No folder for the customizer's data: HOME is not set and the password database gives no home for "
              "this user; name one with XDG_DATA_HOME");
}

TEST_F(QZThemeStoreTest, AFirstStartMakesTheStoreFromTheDefaultsAndARestartReadsItBack)
{
    {
        // Scoped so the manager is gone before the folder is listed and the file validated.
        auto manager = start();
        EXPECT_TRUE(manager->overallAppearance() == defaults());
    }
    // One file, no journal or other side file.
    EXPECT_EQ(storeFolderEntries(), std::vector<std::string>{"TesselSDKCustomization.sqlite"});
    std::string error;
    EXPECT_TRUE(QZValidateThemeFile(storePath(), &error)) << error;

    auto restarted = start();
    EXPECT_TRUE(restarted->overallAppearance() == defaults());
}

TEST_F(QZThemeStoreTest, ChangesReachTheStoreWhenSaved)
{
    NSColorPtr changed = rgba(0.1, 0.2, 0.3, 0.4);
    {
        auto manager = start();
        manager->overallAppearance().setValueForKey(changed, "textColor");
    }
    // The change above was never saved, so a new start still reads the defaults.
    EXPECT_TRUE(start()->overallAppearance() == defaults());
    {
        auto manager = start();
        OverallAppearance& record = manager->overallAppearance();
        record.setValueForKey(changed, "textColor");
        // An empty pointer stores "no colour", and the restart below must read it back as empty
        // rather than as the default.
        record.setValueForKey(NSColorPtr(), "bottomBarColor");
        record.setValueForKey(false, "useNoise");
        manager->save();
    }
    // Built from the defaults plus the same three edits, so every other attribute must have kept
    // its default.
    OverallAppearance expected = defaults();
    expected.setValueForKey(changed, "textColor");
    expected.setValueForKey(NSColorPtr(), "bottomBarColor");
    expected.setValueForKey(false, "useNoise");
    EXPECT_TRUE(start()->overallAppearance() == expected);
}

TEST_F(QZThemeStoreTest, ResetsPutBackTheDefaultsOfTheirKeysOnly)
{
    NSColorPtr bar = rgba(0.9, 0.1, 0.1), nav = rgba(0.1, 0.9, 0.1), text = rgba(0.1, 0.1, 0.9);
    auto manager = start();
    OverallAppearance& record = manager->overallAppearance();
    record.setValueForKey(bar, "bottomBarColor");
    record.setValueForKey(nav, "navBarColor");
    record.setValueForKey(text, "textColor");
    // Saved first, so the reset below is the only thing that changes the store afterwards.
    manager->save();

    // navBarColor has no default: it becomes unset and follows the bottom bar again.
    manager->resetKeys({"navBarColor", "textColor", "notAnAttribute"});
    // With its own value gone, the getter falls back to the bottom bar's colour.
    EXPECT_TRUE(record.navBarColor()->isEqual(*bar));
    // The stored value itself is monostate, so the fallback shown above comes from the getter.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(record.primitiveValue(QZAttribute::navBarColor)));
    EXPECT_TRUE(record.textColor()->isEqual(*defaults().textColor()));
    // Not named in the reset, so it keeps its saved colour; the unknown key "notAnAttribute"
    // changes nothing and does not stop the call.
    EXPECT_TRUE(record.bottomBarColor()->isEqual(*bar));
    // No save was called after the reset, yet a new start reads the reset values, so resetKeys
    // writes to the store by itself.
    EXPECT_TRUE(start()->overallAppearance() == record);

    manager->resetAllKeys();
    EXPECT_TRUE(record == defaults());
    EXPECT_TRUE(start()->overallAppearance() == defaults());
}

// A store that cannot be read is renamed aside, never deleted, and the theme starts from the
// defaults; a store of a newer version counts as one.
TEST_F(QZThemeStoreTest, AnUnreadableStoreIsMovedAsideAndTheDefaultsLoad)
{
    // A first start writes a readable store for the version bump below to work on.
    start()->overallAppearance();
    std::string newer;
    {
        auto database = QZSQLiteDatabase::open(storePath(), QZSQLiteDatabase::Mode::ReadWrite, nullptr);
        // The store's user_version is raised to 2, so the file reads as coming from a newer
        // version.
        ASSERT_TRUE(database && database->execute("PRAGMA user_version = 2", nullptr));
    }
    // Kept as bytes, so each case can write its file into a fresh folder.
    newer = *readFile(storePath());
    for (const std::string& bytes : {std::string("not a database at all, but a few words of text"), newer}) {
        // The folder is made anew, so the two entries checked below come only from this case.
        fs::remove_all(storeFolder());
        fs::create_directories(storeFolder());
        writeFile(storePath(), bytes);
        // Captured before the start, so the log line naming the moved file is seen.
        NSLogCapture log;
        auto manager = start();
        EXPECT_TRUE(manager->overallAppearance() == defaults());
        std::vector<std::string> entries = storeFolderEntries();
        // The fresh store and the moved file. The list is in name order, so the plain store name
        // comes first because it is a prefix of the other name.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], "TesselSDKCustomization.sqlite");
        EXPECT_EQ(entries[1].rfind("TesselSDKCustomization.sqlite.unreadable-", 0), 0u) << entries[1];
        // The moved file keeps its bytes exactly: it is renamed, not rewritten.
        EXPECT_EQ(readFile(storeFolder() + "/" + entries[1]), bytes);
        EXPECT_TRUE(log.contains(entries[1])) << "the log says where it went";
    }
}

TEST_F(QZThemeStoreTest, AStoreFolderThatCannotBeMadeEndsTheApplication)
{
    writeFile(home_ / "file", "a file where a folder should be");
    // Any folder under this path would have to be made inside a regular file, so creating it
    // fails.
    QZScopedEnvironment data("XDG_DATA_HOME", home_ / "file/data");
    auto manager = start();
    try {
        // start() returned without throwing, so the folder is made on the first read of the
        // record, and the failure shows here.
        manager->overallAppearance();
        FAIL() << "the application goes on";
    } catch (const QZApplicationEnded& ended) {
        // Only the message's prefix is fixed; what follows it is not checked.
        EXPECT_EQ(std::string(ended.what()).rfind("Error creating application support directory: ", 0), 0u)
            << ended.what();
    }
}

TEST_F(QZThemeStoreTest, AFailedSaveEndsTheApplicationAndKeepsTheRecord)
{
    auto manager = start();
    OverallAppearance& record = manager->overallAppearance();
    {
        // Someone else breaks the store underneath the open connection.
        auto other = QZSQLiteDatabase::open(storePath(), QZSQLiteDatabase::Mode::ReadWrite, nullptr);
        // A second connection drops the table, so the manager's next write to it fails.
        ASSERT_TRUE(other && other->execute("DROP TABLE attribute", nullptr));
    }
    NSColorPtr changed = rgba(0.5, 0.5, 0.5);
    record.setValueForKey(changed, "textColor");
    // The failed save ends the application, which in these tests arrives as a QZApplicationEnded
    // exception.
    EXPECT_THROW(manager->save(), QZApplicationEnded);
    // The record in memory keeps the value that could not be written.
    EXPECT_TRUE(record.textColor()->isEqual(*changed));
}

// What writers left when they were killed goes at the next start, once their process has ended; what
// a running writer is making, what an older version left within the day, and every other name stay,
// and no name stops the start.
TEST_F(QZThemeStoreTest, AStartSweepsWhatWritersThatEndedLeftAndNothingElse)
{
    // A first start killed while it makes the store (its files limited to a page of SQLite's).
    const QZChildEnd killed = QZRunInChild([this](int) { start()->overallAppearance(); }, 4096);
    // SIGXFSZ is what a process gets when it writes past the file-size limit of 4096 bytes given
    // to the child.
    ASSERT_EQ(killed.signal, SIGXFSZ) << "status " << killed.status;
    const std::string store = "TesselSDKCustomization.sqlite";
    std::vector<std::string> left = storeFolderEntries();
    // The killed writer's names begin "<store>.new-<its pid>-".
    const std::string killedWriter = store + ".new-" + std::to_string(killed.pid) + "-";
    ASSERT_TRUE(std::any_of(left.begin(), left.end(), [&](const std::string& name) {
        return name.rfind(killedWriter, 0) == 0;
    })) << "the killed start left nothing named for it";

    // `ended` is the id of a process that has already ended; `running` is this test's own id,
    // which stays alive throughout.
    const std::string ended = std::to_string(QZEndedProcessId()), running = std::to_string(::getpid());
    QZTemporaryFolder elsewhere;
    struct Row {
        std::string name;
        enum { File, OldFile, Folder, Link } kind;
        // True for names the next start must remove. Only regular files are swept: "<store>.new-"
        // or ".incoming-" with an ended pid and a suffix, optionally "-journal", or a pid-less
        // name more than a day old. Live or overflowing pids, other endings, empty parts, folders,
        // links and unreadable backups stay.
        bool swept;
    } rows[] = {
        {store + ".new-" + ended + "-a1B2c3", Row::File, true},
        {store + ".new-" + ended + "-a1B2c3-journal", Row::File, true},
        {store + ".incoming-" + ended + "-d4E5f6", Row::File, true},
        {store + ".new-Zz9Yy8", Row::OldFile, true},
        {store + ".incoming-Zz9Yy8-journal", Row::OldFile, true},
        {store + ".new-" + running + "-a1B2c3", Row::File, false},
        {store + ".new-Xx7Ww6", Row::File, false},
        {store + ".new-99999999999999999999-a1B2c3", Row::File, false},
        {store + ".new-" + ended + "-a1B2c3.bak", Row::File, false},
        {store + ".new-" + ended + "-a1B2c3-wal", Row::File, false},
        {store + ".new-" + ended + "-", Row::File, false},
        {store + ".new--a1B2c3", Row::File, false},
        {store + ".new-", Row::File, false},
        {store + ".unreadable-20260101-000000", Row::OldFile, false},
        {store + ".new-" + ended + "-g7H8i9", Row::Folder, false},
        {store + ".new-" + ended + "-j1K2l3", Row::Link, false},
        {".notes.txt." + ended + "-a1B2c3", Row::File, false},
    };
    // Everything the killed start left except its own temporaries is expected to stay, together
    // with the store itself.
    std::vector<std::string> kept = {store};
    for (const std::string& name : left)
        if (name.rfind(killedWriter, 0) != 0) kept.push_back(name);
    for (const Row& row : rows) {
        const fs::path path = fs::path(storeFolder()) / row.name;
        if (row.kind == Row::Folder) {
            fs::create_directory(path);
        } else if (row.kind == Row::Link) {
            writeFile(elsewhere / "file", "not the store's");
            fs::create_symlink(elsewhere / "file", path);
        } else {
            writeFile(path, "left");
            // Aged 25 hours, past the one-day limit for pid-less names.
            if (row.kind == Row::OldFile)
                fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(25));
        }
        if (!row.swept) kept.push_back(row.name);
    }
    // storeFolderEntries gives names in sorted order, so the expected list is sorted to match.
    std::sort(kept.begin(), kept.end());

    auto manager = start();
    EXPECT_TRUE(manager->overallAppearance() == defaults());
    EXPECT_EQ(storeFolderEntries(), kept);
    // The link's target is untouched, so the sweep does not act through a link.
    EXPECT_EQ(readFile(elsewhere / "file"), "not the store's");
}

}  // namespace
}  // namespace customizer::testing
