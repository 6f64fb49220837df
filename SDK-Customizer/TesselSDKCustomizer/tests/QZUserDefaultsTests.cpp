// The user defaults' key file: where it lives, what an absent key reads, and that each write
// is on disk at once.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "App/QZUserDefaults.h"
#include "support/QZChildProcesses.h"
#include "support/QZTestFolders.h"

namespace customizer {
namespace {

using testing::QZChildEnd;
using testing::QZScopedEnvironment;
using testing::QZTemporaryFolder;

TEST(QZUserDefaults, AbsentKeysReadNoAndEachWriteIsSavedAtOnce)
{
    QZTemporaryFolder home;
    QZScopedEnvironment config("XDG_CONFIG_HOME", home / "config");
    EXPECT_EQ(QZUserDefaults::defaultPath(), home / "config/TesselSDKCustomizer/preferences.ini");

    QZUserDefaults defaults;
    for (const char* key : {COMPRESS_PNGS_DISABLED_KEY, SHOW_BUTTONS_KEY, SHOW_ICONS_KEY, HIGHLIGHTED_BUTTONS_KEY})
        EXPECT_FALSE(defaults.boolForKey(key)) << key;

    ASSERT_TRUE(defaults.setBoolForKey(SHOW_ICONS_KEY, true));
    ASSERT_TRUE(defaults.setBoolForKey(COMPRESS_PNGS_DISABLED_KEY, true));
    EXPECT_TRUE(QZUserDefaults().boolForKey(SHOW_ICONS_KEY));
    ASSERT_TRUE(defaults.setBoolForKey(COMPRESS_PNGS_DISABLED_KEY, false));
    QZUserDefaults reread;
    EXPECT_FALSE(reread.boolForKey(COMPRESS_PNGS_DISABLED_KEY));
    EXPECT_TRUE(reread.boolForKey(SHOW_ICONS_KEY));
}

TEST(QZUserDefaults, ARelativeConfigHomeIsIgnored)
{
    QZTemporaryFolder home;
    QZScopedEnvironment homeVariable("HOME", home.path().string());
    QZScopedEnvironment config("XDG_CONFIG_HOME", std::string("relative/config"));
    EXPECT_EQ(QZUserDefaults::defaultPath(), home / ".config/TesselSDKCustomizer/preferences.ini");
}

TEST(QZUserDefaults, AFailedWriteSaysSoAndKeepsTheValueForThisRun)
{
    QZTemporaryFolder home;
    // The file's folder is a file: nothing can be written beside the key file.
    testing::writeFile(home.path() / "blocked", "");
    QZUserDefaults blocked(home / "blocked/preferences.ini");
    EXPECT_FALSE(blocked.setBoolForKey(SHOW_BUTTONS_KEY, true));
    EXPECT_TRUE(blocked.boolForKey(SHOW_BUTTONS_KEY));
}

// No HOME and no account: there is no file to keep the defaults in, and nothing is written under "/".
TEST(QZUserDefaults, WithoutAnyHomeThereIsNoFileAndWritesFail)
{
    std::optional<QZChildEnd> child = testing::QZRunWithoutAHome([](int said) {
        QZUserDefaults defaults;
        const bool written = defaults.setBoolForKey(SHOW_ICONS_KEY, true);
        testing::QZSay(said, "path \"" + QZUserDefaults::defaultPath() + "\", written " + (written ? "yes" : "no") +
                                 ", reads " + (defaults.boolForKey(SHOW_ICONS_KEY) ? "YES" : "NO"));
    });
    if (!child) GTEST_SKIP() << "only root may run as a user without an account";
    EXPECT_EQ(child->said, "path \"\", written no, reads YES");
}

// A write killed midway (its files limited to a few bytes) leaves the file as it was; what it left
// goes at the next start, and a temporary of a writer still running stays.
TEST(QZUserDefaults, AWriteKilledMidwayKeepsTheFileAndTheNextStartSweepsItsTemporary)
{
    QZTemporaryFolder home;
    const std::string path = home / "preferences.ini";
    ASSERT_TRUE(QZUserDefaults(path).setBoolForKey(SHOW_ICONS_KEY, true));
    const std::string earlier = *testing::readFile(path);

    const QZChildEnd killed =
        testing::QZRunInChild([&](int) { QZUserDefaults(path).setBoolForKey(SHOW_BUTTONS_KEY, true); }, 8);
    ASSERT_EQ(killed.signal, SIGXFSZ) << "status " << killed.status;
    EXPECT_EQ(testing::readFile(path), earlier);
    const std::set<std::string> left = testing::entriesOf(home.path());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.begin()->rfind(".preferences.ini." + std::to_string(killed.pid) + "-", 0), 0u) << *left.begin();

    const std::string running = ".preferences.ini." + std::to_string(::getpid()) + "-a1B2c3",
                      absurd = ".preferences.ini.99999999999999999999-a1B2c3";
    testing::writeFile(home / running, "being written");
    testing::writeFile(home / absurd, "not ours");
    QZUserDefaults restarted(path);
    EXPECT_TRUE(restarted.boolForKey(SHOW_ICONS_KEY));
    EXPECT_FALSE(restarted.boolForKey(SHOW_BUTTONS_KEY));
    EXPECT_EQ(testing::entriesOf(home.path()), (std::set<std::string>{"preferences.ini", running, absurd}));
}

}  // namespace
}  // namespace customizer
