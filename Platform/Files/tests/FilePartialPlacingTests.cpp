// A file written in one folder (a download in a temporary folder) and put in place of a file in
// another: on the same file system it takes the name at once, on another its bytes go to a partial
// file beside the target first. Either way the target holds the old file or the whole new one, with
// the old one's mode, a link at the target is written through, and neither folder keeps a temporary.
#include "FileTestFolders.h"
#include "Files/FilePartial.h"

#include "testing/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

using file_test::modeOf;
using file_test::namesIn;
using file_test::textOf;

class FilePartialPlacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/file_partial_placing_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        disks_.clear();
        fs::remove_all(dir_);
    }

    // A folder on a file system of its own, `bytes` large; empty (and the test skipped) where no
    // file system can be mounted.
    fs::path disk(const std::string& name, std::size_t bytes)
    {
        disks_.push_back(std::make_unique<SmallFileSystem>(dir_ / name, bytes));
        return disks_.back()->mounted() ? dir_ / name : fs::path();
    }

    fs::path dir_;
    std::vector<std::unique_ptr<SmallFileSystem>> disks_;
};

TEST_F(FilePartialPlacingTest, AFileFromAnotherFolderReplacesTheTargetWholeOrNotAtAll)
{
    const fs::path other = disk("other", 4 << 20), small = disk("small", 64 << 10);
    if (other.empty() || small.empty()) GTEST_SKIP() << "no file system can be mounted here";
    fs::create_directories(dir_ / "tmp");
    fs::create_directories(dir_ / "packs");
    const std::string big(256 * 1024, 'n');
    const struct {
        const char* name;
        fs::path temporaryFolder;
        fs::path targetFolder;
        bool replaces;
    } cases[] = {
        {"the same file system", dir_ / "tmp", dir_ / "packs", true},
        {"another file system", other, dir_ / "packs", true},
        {"another file system, whose disk fills during the copy", dir_ / "tmp", small, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = c.targetFolder / "pack.zip";
        std::ofstream(target, std::ios::binary) << "old";
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        std::string reason;
        std::unique_ptr<FilePartial> partial = FilePartial::inFolder(c.temporaryFolder.string(), &reason);
        ASSERT_TRUE(partial) << reason;
        ASSERT_TRUE(partial->write(big.data(), big.size()));
        EXPECT_EQ(partial->replace(target.string(), &reason), c.replaces) << reason;
        partial.reset();
        EXPECT_EQ(textOf(target), c.replaces ? big : "old");
        EXPECT_EQ(modeOf(target), 0604u) << "the replaced file's mode";
        EXPECT_EQ(namesIn(c.targetFolder), std::set<std::string>{"pack.zip"}) << "no partial file beside it";
        EXPECT_TRUE(namesIn(c.temporaryFolder).empty()) << "nothing left in the temporary folder";
        fs::remove(target);
    }
}

TEST_F(FilePartialPlacingTest, ALinkAtTheTargetIsWrittenThroughAndALinkToNothingIsRefused)
{
    const fs::path other = disk("other", 1 << 20);
    if (other.empty()) GTEST_SKIP() << "no file system can be mounted here";
    fs::create_directories(dir_ / "kept");
    for (const fs::path& temporaryFolder : {dir_, other}) {
        SCOPED_TRACE(temporaryFolder);
        std::ofstream(dir_ / "kept" / "pack.zip") << "old";
        fs::create_symlink("kept/pack.zip", dir_ / "link.zip");
        fs::create_symlink("kept/absent.zip", dir_ / "dangling.zip");
        std::string reason;
        for (const char* name : {"link.zip", "dangling.zip"}) {
            std::unique_ptr<FilePartial> partial = FilePartial::inFolder(temporaryFolder.string(), &reason);
            ASSERT_TRUE(partial) << reason;
            ASSERT_TRUE(partial->write("new", 3));
            EXPECT_EQ(partial->replace((dir_ / name).string(), &reason), name == std::string("link.zip")) << name;
        }
        EXPECT_NE(reason.find("is a link to"), std::string::npos) << reason;
        EXPECT_TRUE(fs::is_symlink(dir_ / "link.zip"));
        EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.zip"));
        EXPECT_EQ(textOf(dir_ / "kept" / "pack.zip"), "new");
        EXPECT_EQ(namesIn(dir_ / "kept"), std::set<std::string>{"pack.zip"});
        EXPECT_TRUE(namesIn(other).empty());
        fs::remove(dir_ / "link.zip");
        fs::remove(dir_ / "dangling.zip");
    }
}

}  // namespace

}  // namespace tessel
