/*
 * Checks that TestSandbox points the sandbox root, the main bundle and user defaults at a fresh
 * directory for each instance, and that the directory is removed on destruction.
 */
#include "testing/TestSandbox.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlatformSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessel {

TEST(TestSandboxTest, GivesEachTestFreshDirectoriesAndDefaultsAndRemovesThem)
{
    std::string root;
    {
        TestSandbox sandbox;
        root = sandbox.root();
        EXPECT_EQ(PlatformSettings::sandboxRoot(), sandbox.sandboxRoot());
        EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), sandbox.mainBundlePath());
        sandbox.writeInfoPlist(Value::dictionary({{"QZApiKey", "KEY"}}));
        EXPECT_EQ(Value::fromPropertyListFile(sandbox.mainBundlePath() + "/Info.plist")["QZApiKey"].stringValue(),
                  "KEY");
        // A default set in this sandbox must not be visible in the next one.
        NSUserDefaults::standardUserDefaults()->setObject(Value("x"), "kQZCDSLastUpdate");
    }
    // The destructor removed the whole directory tree.
    EXPECT_FALSE(std::filesystem::exists(root));
    TestSandbox next;
    EXPECT_NE(next.root(), root);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("kQZCDSLastUpdate").isNil());
}

}  // namespace tessel
