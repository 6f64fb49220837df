/*
 * Checks that standard user defaults persist, across separate processes, only values that were
 * synchronised and only property-list values. Each test gets a fresh sandbox root in the temporary
 * directory, named by process id, and resets the shared instance; the helper program
 * DEFAULTS_WRITER writes one key from a child process.
 */
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlatformSettings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tessel {

namespace {

class NSUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() / ("NSUserDefaultsTest." + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        PlatformSettings::setSandboxRoot(root_.string());
        // Reset after the root changes, so no instance from an earlier test carries over.
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        PlatformSettings::reset();
        std::filesystem::remove_all(root_);
    }
    int runWriter(const std::string& key, const std::string& value)
    {
        std::string command =
            std::string("'") + DEFAULTS_WRITER + "' '" + root_.string() + "' '" + key + "' '" + value + "'";
        int status = std::system(command.c_str());
        // Answers the child's exit code, or -1 when it did not exit normally, for example when a
        // signal ended it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path root_;
};

TEST_F(NSUserDefaultsTest, ValuesPersistAcrossProcessesOnceSynchronised)
{
    // Another process writes; this one reads it on its next start (a fresh standard instance).
    ASSERT_EQ(runWriter("kFromChild", "written by the child"), 0);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey("kFromChild"), Value("written by the child"));

    // This process writes; a second process adds its key without losing ours.
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value::dictionary({{"n", 3}}), "kFromParent");
    // Written to disk before the child runs, so the child's write must keep kFromParent.
    ASSERT_TRUE(defaults->synchronize());
    ASSERT_EQ(runWriter("kSecond", "x"), 0);
    // A fresh instance rereads the store, standing in for this process's next start.
    NSUserDefaults::resetStandardUserDefaults();
    defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->objectForKey("kFromParent"), Value::dictionary({{"n", 3}}));
    EXPECT_EQ(defaults->objectForKey("kSecond"), Value("x"));
    EXPECT_EQ(defaults->objectForKey("kFromChild"), Value("written by the child"));
}

TEST_F(NSUserDefaultsTest, UnsynchronisedChangesAndNonPropertyListValuesAreNotStored)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("kept in memory"), "kLocal");
    // An array holding null is no property list, so the set is refused and the key reads nil.
    defaults->setObject(Value::array({Value::null()}), "kRefused");
    EXPECT_EQ(defaults->objectForKey("kLocal"), Value("kept in memory"));
    EXPECT_TRUE(defaults->objectForKey("kRefused").isNil());
    // Dropping the instance without synchronize loses kLocal.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("kLocal").isNil());
}

}  // namespace

}  // namespace tessel
