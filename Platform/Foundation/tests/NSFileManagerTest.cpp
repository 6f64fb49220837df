/*
 * Tests the file manager and search-path helpers against a fresh sandbox directory for each
 * process. SetUp wipes and recreates a temp directory named by process id and points
 * PlatformSettings at it, so every path the library answers lies under root_. TearDown resets the
 * settings, then deletes the tree. The cases check the standard directory layout, the NSError
 * codes that create, move, copy and remove report through their out-parameters, and that the
 * default manager is still alive while exit runs static destructors.
 */
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/PlatformSettings.h"


#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace tessel {

namespace fs = std::filesystem;

namespace {

class NSFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid suffix keeps test processes running at the same time from sharing a root.
        root_ = fs::temp_directory_path() / ("NSFileManagerTest." + std::to_string(getpid()));
        // remove_all first clears anything left by an earlier run that died, so every existence
        // check starts from an empty root.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Every later path lookup resolves under this root, so it has to be set before any test
        // body asks for a directory.
        PlatformSettings::setSandboxRoot(root_.string());
    }
    void TearDown() override
    {
        // Settings are restored before the tree goes, so later tests do not resolve paths under a
        // deleted directory.
        PlatformSettings::reset();
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(NSFileManagerTest, StandardDirectoriesLiveUnderTheSandboxRoot)
{
    auto fm = NSFileManager::defaultManager();
    struct Case {
        NSSearchPathDirectory directory;
        const char* relative;
        bool exists;
    };
    // Documents, Library and Caches must already exist once the root is set. Application Support
    // is answered as a path but not created, so both fileExistsAtPath and isDirectory stay false
    // for it.
    const Case cases[] = {
        {NSDocumentDirectory, "Documents", true},
        {NSLibraryDirectory, "Library", true},
        {NSCachesDirectory, "Library/Caches", true},
        {NSApplicationSupportDirectory, "Library/Application Support", false},  // made by whoever needs it
    };
    for (const auto& c : cases) {
        auto paths = NSSearchPathForDirectoriesInDomains(c.directory, NSUserDomainMask, true);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0], (root_ / c.relative).string());
        bool isDirectory = false;
        // isDirectory is compared with c.exists, so for an absent path it must stay false, its
        // initial value.
        EXPECT_EQ(fm->fileExistsAtPath(paths[0], &isDirectory), c.exists) << c.relative;
        EXPECT_EQ(isDirectory, c.exists);
    }
    // Unlike the search-path results, the temporary directory ends with a slash: a root of /t/X
    // gives "/t/X/tmp/".
    EXPECT_EQ(NSTemporaryDirectory(), (root_ / "tmp").string() + "/");
}

TEST_F(NSFileManagerTest, DirectoryCreationMoveAndRemovalReportFailures)
{
    auto fm = NSFileManager::defaultManager();
    std::string deep = (root_ / "a" / "b" / "c").string();
    std::shared_ptr<NSError> error;
    // Without intermediate creation, the missing parents a and b make this fail with POSIX ENOENT.
    EXPECT_FALSE(fm->createDirectoryAtPath(deep, false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_TRUE(fm->createDirectoryAtPath(deep, true));
    EXPECT_TRUE(fm->createDirectoryAtPath(deep, true)) << "an existing directory is not an error";

    std::ofstream(root_ / "file.txt") << "x";
    error.reset();
    EXPECT_FALSE(fm->createDirectoryAtPath((root_ / "file.txt").string(), true, &error)) << "a file is in the way";
    EXPECT_TRUE(error);

    std::ofstream(root_ / "other.txt") << "y";
    error.reset();
    // Moving onto an existing file is refused with EEXIST rather than replacing it. The guarded
    // read gives 0 when no error was set, so a missing error fails the check instead of crashing.
    EXPECT_FALSE(fm->moveItemAtPath((root_ / "other.txt").string(), (root_ / "file.txt").string(), &error));
    EXPECT_EQ(error ? error->code() : 0, EEXIST);
    EXPECT_TRUE(fm->moveItemAtPath((root_ / "other.txt").string(), (root_ / "a" / "moved.txt").string()));
    // The listing is compared as an exact sequence, so its order matters: "b", then "moved.txt".
    EXPECT_EQ(fm->contentsOfDirectoryAtPath((root_ / "a").string()), (std::vector<std::string>{"b", "moved.txt"}));

    // Removal is recursive: it takes b, c and moved.txt along with a, so deep no longer exists.
    EXPECT_TRUE(fm->removeItemAtPath((root_ / "a").string()));
    EXPECT_FALSE(fm->fileExistsAtPath(deep));
    error.reset();
    // Removing the now-absent directory a second time reports ENOENT.
    EXPECT_FALSE(fm->removeItemAtPath((root_ / "a").string(), &error));
    EXPECT_EQ(error ? error->code() : 0, ENOENT);
}

TEST_F(NSFileManagerTest, CopyKeepsTheSourceAndNeverReplaces)
{
    auto fm = NSFileManager::defaultManager();
    std::filesystem::create_directories(root_);
    std::ofstream(root_ / "store.sqlite") << "prebuilt";
    std::ofstream(root_ / "existing.sqlite") << "mine";
    std::shared_ptr<NSError> error;
    // Copying onto an existing destination fails with EEXIST and leaves its content "mine"
    // untouched.
    EXPECT_FALSE(fm->copyItemAtPath((root_ / "store.sqlite").string(), (root_ / "existing.sqlite").string(), &error));
    EXPECT_EQ(error ? error->code() : 0, EEXIST);
    std::string kept;
    std::ifstream(root_ / "existing.sqlite") >> kept;
    EXPECT_EQ(kept, "mine");

    EXPECT_TRUE(fm->copyItemAtPath((root_ / "store.sqlite").string(), (root_ / "copy.sqlite").string()));
    std::string copied;
    std::ifstream(root_ / "copy.sqlite") >> copied;
    EXPECT_EQ(copied, "prebuilt");
    EXPECT_TRUE(fm->fileExistsAtPath((root_ / "store.sqlite").string()));

    error.reset();
    // A missing source reports ENOENT.
    EXPECT_FALSE(fm->copyItemAtPath((root_ / "missing.sqlite").string(), (root_ / "other.sqlite").string(), &error));
    EXPECT_EQ(error ? error->code() : 0, ENOENT);
}

// Downloads end on workers the process never joins, which may ask for the default manager while
// exit runs the destructors of statics: a handler registered before the manager was made runs
// after any destructor of it.
TEST(NSFileManagerExitTest, TheDefaultManagerOutlivesTheDestructorsExitRuns)
{
    // The threadsafe style re-executes the test binary to run the death statement in a fresh
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitAfterMakingIt = [] {
        // Allocated and never freed, so it can still be read inside the atexit handler after
        // static destructors have run.
        static auto* made = new std::weak_ptr<NSFileManager>();
        // Registered before defaultManager is first called, so under reverse-order exit handling
        // this handler runs after any destructor that creating the manager registers. It exits
        // with 3 if the manager has expired and 0 if it is alive, and _Exit skips all remaining
        // cleanup.
        std::atexit([] { std::_Exit(made->expired() ? 3 : 0); });
        *made = NSFileManager::defaultManager();
        // The handler's _Exit replaces this status of 1, so the expected 0 can only come from the
        // handler finding the manager alive.
        std::exit(1);
    };
    EXPECT_EXIT(exitAfterMakingIt(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace tessel
