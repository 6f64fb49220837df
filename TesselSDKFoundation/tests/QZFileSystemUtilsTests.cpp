/*
 * Tests where QZFileSystemUtils places the app's folders inside the per-test sandbox from
 * QZResourceFixture. They also test how it resolves the content-pack directory: creating it,
 * moving an older one out of Documents, caching the result per sandbox, and giving nullopt when a
 * plain file or a missing parent blocks it. The fixture first writes an Info.plist that names the
 * executable TesselHost, and the expected Application Support path depends on that name. Other
 * tests read the backup-exclusion extended attribute, check log lines through NSLogCapture and
 * catch analytics events with QZTestMetricsSession.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>

#include "Foundation/NSLogCapture.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDKFoundation/tests/QZResourceFixture.h"
#include "TesselSDKFoundation/tests/QZTestMetricsSession.h"

namespace tessel {

namespace fs = std::filesystem;

namespace {

// The host is named "TesselHost" by its Info.plist; its sandbox is the fixture's.
class QZFileSystemUtilsTest : public QZResourceFixture {
protected:
    void SetUp() override
    {
        QZResourceFixture::SetUp();
        // Written after the base SetUp has run; the executable name becomes the last component of
        // applicationSupport().
        ASSERT_TRUE(Value::dictionary({{"CFBundleExecutable", "TesselHost"}, {"CFBundleIdentifier", "com.tessel.host"}})
                        .writePropertyListToFile((mainBundle() / "Info.plist").string(), NSPropertyListFormat::XML));
    }
    fs::path applicationSupport() const { return sandbox() / "Library" / "Application Support" / "TesselHost"; }
    fs::path current() const { return applicationSupport() / "TesselContentPacks"; }
    fs::path old() const { return sandbox() / "Documents" / "TesselContentPacks"; }

    static int skipBackupMark(const fs::path& path)
    {
        unsigned char value = 0;
        // Reads one byte of the attribute. Returns -1 when the attribute is absent, unreadable or
        // not exactly one byte long; otherwise returns the stored byte.
        ssize_t size = getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1);
        return size == 1 ? value : -1;
    }
    // Whether this file system keeps attributes of the "user." namespace.
    bool userAttributesSupported() const
    {
        fs::path probe = root_ / "probe";
        writeAt(probe, "");
        const char one = 1;
        // A failed set means this file system refuses user attributes, so the backup-mark test
        // skips instead of failing.
        return setxattr(probe.c_str(), "user.tessel.probe", &one, 1, 0) == 0;
    }
};

TEST_F(QZFileSystemUtilsTest, DirectoriesLieInTheSandbox)
{
    EXPECT_EQ(QZFileSystemUtils::applicationDocumentsDirectory(), (sandbox() / "Documents").string());
    // Only the temporary directory comes back with a trailing slash.
    EXPECT_EQ(QZFileSystemUtils::temporaryDirectory(), (sandbox() / "tmp").string() + "/");
    EXPECT_EQ(QZFileSystemUtils::applicationSupportDirectory(), applicationSupport().string());
    EXPECT_TRUE(fs::is_directory(applicationSupport()));
    EXPECT_EQ(QZFileSystemUtils::currentResourcesDirectory(), current().string());
    EXPECT_EQ(QZFileSystemUtils::oldResourcesDirectory(), old().string());

    // The error is pre-filled so the test can check that a successful lookup clears it to null.
    std::shared_ptr<NSError> error = NSError::errorWithDescription("stale", 1, "stale");
    EXPECT_EQ(QZFileSystemUtils::findOrCreateDirectory(NSCachesDirectory, NSUserDomainMask, "a/b", &error),
              (sandbox() / "Library" / "Caches" / "a" / "b").string());
    EXPECT_FALSE(error);
    EXPECT_TRUE(fs::is_directory(sandbox() / "Library" / "Caches" / "a" / "b"));
    // An empty subpath gives the base Caches folder, and a null error pointer is accepted.
    EXPECT_EQ(QZFileSystemUtils::findOrCreateDirectory(NSCachesDirectory, NSUserDomainMask, "", nullptr),
              (sandbox() / "Library" / "Caches").string());
}

TEST_F(QZFileSystemUtilsTest, FreshStartMakesTheContentDirectoryOnce)
{
    auto resolved = QZFileSystemUtils::resourcesDirectoryURL();
    ASSERT_EQ(resolved, current().string());
    EXPECT_TRUE(fs::is_directory(current()));
    // Resolved once for the sandbox: later changes on disk do not move it.
    fs::remove_all(current());
    // The cached path comes back unchanged, and the removed directory is not recreated.
    EXPECT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), current().string());
    EXPECT_FALSE(fs::exists(current()));
}

// Tests give each their own sandbox in one process: what a pack download installs lands in the
// sandbox of its own test, never in one resolved before and gone since.
TEST_F(QZFileSystemUtilsTest, EachSandboxResolvesItsOwnContentDirectory)
{
    ASSERT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), current().string());
    const fs::path other = root_ / "Another sandbox";
    // Pointing the platform at a second sandbox must resolve, and create, a directory under it
    // instead of returning the first sandbox's cached path.
    PlatformSettings::setSandboxRoot(other.string());
    const fs::path otherCurrent = other / "Library" / "Application Support" / "TesselHost" / "TesselContentPacks";
    EXPECT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), otherCurrent.string());
    EXPECT_TRUE(fs::is_directory(otherCurrent));
    // Switching back gives the first path again.
    PlatformSettings::setSandboxRoot(sandbox().string());
    EXPECT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), current().string());
}

TEST_F(QZFileSystemUtilsTest, AnOlderInstallsDocumentsDirectoryIsMovedAndUsed)
{
    writeAt(old() / "pack1" / "recipe.json", "{}");
    // With no current directory, the Documents copy is moved in with its contents and the old
    // folder no longer exists.
    ASSERT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), current().string());
    EXPECT_TRUE(fs::exists(current() / "pack1" / "recipe.json"));
    EXPECT_FALSE(fs::exists(old()));
}

TEST_F(QZFileSystemUtilsTest, AnExistingContentDirectoryWinsOverTheOldOne)
{
    fs::create_directories(current());
    writeAt(old() / "pack1" / "recipe.json", "{}");
    ASSERT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), current().string());
    // When both directories exist, the old folder is left untouched and nothing is merged.
    EXPECT_TRUE(fs::exists(old() / "pack1" / "recipe.json"));
}

TEST_F(QZFileSystemUtilsTest, APlainFileInTheWayGivesNoContentDirectory)
{
    writeAt(current(), "not a directory");
    NSLogCapture log;
    // A file at the content path is not replaced; resolution returns nullopt and logs exactly one
    // line naming the path.
    EXPECT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), std::nullopt);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"__42+[QZFileSystemUtils resourcesDirectoryURL]_block_invoke "
                                                    "Unexpected non-directory item encountered at " +
                                                    current().string()});
    // A second call also gives nullopt.
    EXPECT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), std::nullopt);
}

TEST_F(QZFileSystemUtilsTest, NewDirectoriesAreMarkedNotToBeBackedUp)
{
    if (!userAttributesSupported()) GTEST_SKIP() << "this file system keeps no user extended attributes";
    ASSERT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), current().string());
    // A stored byte of 1 marks the folder as excluded from backup.
    EXPECT_EQ(skipBackupMark(current()), 1);
    // An existing directory is marked too.
    fs::create_directories(root_ / "existing");
    EXPECT_TRUE(QZFileSystemUtils::findOrCreateDirectoryAtURL((root_ / "existing").string()));
    EXPECT_EQ(skipBackupMark(root_ / "existing"), 1);
}

TEST_F(QZFileSystemUtilsTest, MakingADirectoryFailsOnlyWhenItCannotBeMade)
{
    NSLogCapture log;
    // Nothing to mark: the attribute cannot be set, which is logged and does not count.
    fs::create_symlink(root_ / "nowhere", root_ / "dangling");
    // A dangling symlink has no target to mark, so setting the attribute fails.
    EXPECT_FALSE(QZFileSystemUtils::addSkipBackupAttributeToItemAtURL((root_ / "dangling").string()));
    // findOrCreateDirectoryAtURL still reports success and only logs the attribute failure.
    EXPECT_TRUE(QZFileSystemUtils::findOrCreateDirectoryAtURL((root_ / "dangling").string()));
    EXPECT_TRUE(log.contains("+[QZFileSystemUtils findOrCreateDirectoryAtURL:] Couldn't add do-not-backup attribute to "
                             "item at URL: " +
                             (root_ / "dangling").string()));
    // One level only: a missing parent is an error (ENOENT).
    EXPECT_FALSE(QZFileSystemUtils::findOrCreateDirectoryAtURL((root_ / "missing" / "child").string()));
    // The log carries the errno value in parentheses.
    EXPECT_TRUE(log.contains("+[QZFileSystemUtils findOrCreateDirectoryAtURL:] Error finding or creating resources "
                             "directory (2)."));
}

TEST_F(QZFileSystemUtilsTest, AnApplicationSupportFailureIsReportedToAnalyticsAndLogged)
{
    auto session = NSObject::create<QZTestMetricsSession>();
    // Registered so that analytics events raised during this test collect in session->events; it
    // is unregistered at the end of the test.
    QZTestMetricsSession::registerClass(session);
    // A file sitting at Library/Application Support makes that directory impossible to create.
    writeAt(sandbox() / "Library" / "Application Support", "a file where the directory belongs");
    NSLogCapture log;
    EXPECT_EQ(QZFileSystemUtils::applicationSupportDirectory(), std::nullopt);
    ASSERT_EQ(session->events.size(), 1u);
    EXPECT_EQ(session->events[0].first, "applicationSupportDirectoryLocation: Failure");
    // The event's parameters carry the failure's text under the key "error Message".
    EXPECT_FALSE(session->events[0].second["error Message"].stringValue().empty());
    EXPECT_TRUE(log.contains("Unable to find or create application support directory:\n"));
    // Without it there is no content directory either.
    EXPECT_EQ(QZFileSystemUtils::resourcesDirectoryURL(), std::nullopt);
    QZTestMetricsSession::unregisterClass();
}

}  // namespace

}  // namespace tessel
