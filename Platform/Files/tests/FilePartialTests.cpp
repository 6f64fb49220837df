// A file written whole: it keeps the mode and owner of the file it replaces, writes through a link
// to the file the link names, refuses a link to nothing; the sweep takes only what gone writers
// left and reads any name without stopping.
#include "FileTestFolders.h"
#include "Files/FileLeftovers.h"
#include "Files/FilePartial.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

using file_test::modeOf;
using file_test::namesIn;
using file_test::textOf;

// A process that has ended and been reaped: its number names no process.
pid_t deadProcess()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

class FilePartialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/file_partial_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    bool write(const fs::path& target, const std::string& text, std::string* reason)
    {
        return FileWriteWhole(target.string(), text.data(), text.size(), reason);
    }

    fs::path dir_;
};

TEST_F(FilePartialTest, AReplacedFileKeepsItsModeAndOwnerAndANewOneTakesTheUmask)
{
    for (const mode_t mode : {0600, 0640, 0444, 0755}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "private.png";
        std::ofstream(target) << "before";
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        ASSERT_EQ(chown(target.c_str(), 12345, 23456), 0);
        std::string reason;
        ASSERT_TRUE(write(target, "after", &reason)) << reason;
        EXPECT_EQ(textOf(target), "after");
        EXPECT_EQ(modeOf(target), mode);
        struct stat status {};
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        if (geteuid() == 0) {
            EXPECT_EQ(status.st_uid, 12345u);
            EXPECT_EQ(status.st_gid, 23456u);
        }
        fs::remove(target);
    }
    const mode_t previous = umask(027);
    std::string reason;
    EXPECT_TRUE(write(dir_ / "new.png", "new", &reason)) << reason;
    umask(previous);
    EXPECT_EQ(modeOf(dir_ / "new.png"), 0640);
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"new.png"});
}

// The link stays a link, whether it names its file by a relative or a full path or through
// another link; the file it leads to holds the new bytes with its own mode.
TEST_F(FilePartialTest, ALinkIsWrittenThroughToItsFileAndALinkToNothingIsRefused)
{
    const fs::path kept = dir_ / "kept";
    fs::create_directory(kept);
    const fs::path photo = kept / "photo.jpg";
    const struct {
        const char* name;
        fs::path leadsTo;
    } links[] = {{"relative.jpg", "kept/photo.jpg"}, {"full.jpg", photo}, {"chained.jpg", "relative.jpg"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        std::ofstream(photo) << "before";
        ASSERT_EQ(chmod(photo.c_str(), 0600), 0);
        fs::create_symlink(link.leadsTo, dir_ / link.name);
        std::string reason;
        ASSERT_TRUE(write(dir_ / link.name, std::string("through ") + link.name, &reason)) << reason;
        EXPECT_TRUE(fs::is_symlink(dir_ / link.name));
        EXPECT_EQ(textOf(photo), std::string("through ") + link.name);
        EXPECT_EQ(modeOf(photo), 0600);
        EXPECT_EQ(namesIn(kept), std::set<std::string>{"photo.jpg"});
        if (std::string(link.name) != "relative.jpg") fs::remove(dir_ / link.name);
    }

    fs::create_symlink("kept/gone.jpg", dir_ / "dangling.jpg");
    fs::create_symlink("loop.jpg", dir_ / "loop.jpg");
    const struct {
        const char* name;
        std::string reason;
    } refused[] = {{"dangling.jpg", "is a link to " + (dir_ / "kept/gone.jpg").string() + ", which does not exist"},
                   {"loop.jpg", "Too many levels of symbolic links"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(write(dir_ / c.name, "nowhere", &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(fs::is_symlink(dir_ / c.name));
    }
    EXPECT_EQ(namesIn(kept), std::set<std::string>{"photo.jpg"});
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"kept", "relative.jpg", "dangling.jpg", "loop.jpg"}));
}

// Killed at any instant of its write, a writer leaves the earlier file or the new one, each whole,
// and at most its partial file, which the sweep takes once the writer is gone.
TEST_F(FilePartialTest, AWriterKilledAtAnyInstantLeavesAWholeFileAndLitterTheSweepTakes)
{
    const fs::path target = dir_ / "photo.png";
    const std::string earlier(1 << 20, 'e'), later(1 << 20, 'l');
    std::ofstream(target, std::ios::binary) << earlier;
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    int littered = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // This test runs no thread of its own, so the child may allocate.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                std::string reason;
                FileWriteWhole(target.string(), later.data(), later.size(), &reason);
                FileWriteWhole(target.string(), earlier.data(), earlier.size(), &reason);
            }
        }
        usleep(useconds_t(500 + round * 700));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string text = textOf(target);
        EXPECT_TRUE(text == earlier || text == later) << text.size() << " bytes";
        EXPECT_EQ(modeOf(target), 0600);
        littered += namesIn(dir_).size() > 1;
        FileSweepLeftovers(dir_.string());
        EXPECT_EQ(namesIn(dir_), std::set<std::string>{"photo.png"});
    }
    EXPECT_GT(littered, 0) << "no kill fell inside a write";
}

// Whichever way a file is written into a folder, what gone writers left there goes first: an
// interrupted program's partial file is taken by the next write there. What live writers (this
// process, or any other that runs) are writing stays.
TEST_F(FilePartialTest, AWriteIntoAFolderTakesWhatGoneWritersLeftThere)
{
    const fs::path source = dir_ / "kept/source.png";
    fs::create_directories(source.parent_path());
    std::ofstream(source) << "copied";
    const struct {
        const char* name;
        const char* made;
        std::function<bool(std::string* reason)> write;
    } writes[] = {
        {"a file replaced", "photo.png",
         [&](std::string* reason) { return write(dir_ / "photo.png", "replaced", reason); }},
        {"a file copied", "copy.png",
         [&](std::string* reason) { return FileCopyWhole(source.string(), (dir_ / "copy.png").string(), reason); }},
        {"a new name placed", "new.png", [&](std::string* reason) {
             std::unique_ptr<FilePartial> partial = FilePartial::inFolder(dir_.string(), reason);
             bool taken = false;
             return partial && partial->write("new", 3) &&
                    partial->placeAsNew((dir_ / "new.png").string(), &taken, reason);
         }}};
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(getpid());
    const std::vector<std::string> litter = {".tessel.partial-" + dead + "-0", "photo.png.partial-" + dead + "-1",
                                             ".tessel.probe-" + dead + "-2", ".tessel.probe-" + dead};
    const std::set<std::string> live = {".tessel.partial-" + alive + "-5", ".tessel.partial-1-0", "kept"};
    for (const auto& c : writes) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : litter) std::ofstream(dir_ / name) << std::string(4096, 'x');
        for (const std::string& name : live)
            if (name != "kept") std::ofstream(dir_ / name) << "being written";
        std::string reason;
        ASSERT_TRUE(c.write(&reason)) << reason;
        std::set<std::string> expected = live;
        expected.insert(c.made);
        EXPECT_EQ(namesIn(dir_), expected);
        fs::remove(dir_ / c.made);
    }
}

// A new name placed only where nothing holds it: what holds it stays, and the partial file goes.
TEST_F(FilePartialTest, ANewNameIsNeverTakenFromWhatHoldsIt)
{
    std::ofstream(dir_ / "held.png") << "a person's";
    std::string reason;
    std::unique_ptr<FilePartial> partial = FilePartial::inFolder(dir_.string(), &reason);
    ASSERT_TRUE(partial) << reason;
    ASSERT_TRUE(partial->write("new", 3));
    bool taken = false;
    EXPECT_FALSE(partial->placeAsNew((dir_ / "held.png").string(), &taken, &reason));
    EXPECT_TRUE(taken);
    EXPECT_TRUE(partial->placeAsNew((dir_ / "free.png").string(), &taken, &reason)) << reason;
    partial.reset();
    EXPECT_EQ(textOf(dir_ / "held.png"), "a person's");
    EXPECT_EQ(textOf(dir_ / "free.png"), "new");
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"held.png", "free.png"}));
}

// Only regular files of our shapes whose writer is gone go; a live writer's file, links, folders
// and names of any other shape stay; no name stops the sweep, however many digits it carries.
TEST_F(FilePartialTest, TheSweepTakesOnlyWhatGoneWritersLeftAndReadsAnyName)
{
    const std::string dead = std::to_string(deadProcess());
    const std::string alive = std::to_string(getpid());
    const std::string huge = "99999999999999999999";
    const std::vector<std::string> swept = {".tessel.partial-" + dead + "-0",    ".tessel.probe-" + dead,
                                            ".tessel.probe-" + dead + "-3",      "OUT.png.partial-" + dead + "-12",
                                            "photo.JPEG.partial-" + dead + "-3", "com.tessel.plist.tmp." + dead + ".4",
                                            ".tessel.partial-" + huge + "-7",    ".tessel.partial-4294967296-0",
                                            ".tessel.probe-" + huge + huge};
    const std::vector<std::string> kept = {".tessel.partial-" + alive + "-0",
                                           ".tessel.partial-1-4",
                                           "OUT.png.partial-" + alive + "-1",
                                           "notes.txt.partial-" + dead + "-1",
                                           ".tessel.partial-" + dead,
                                           ".tessel.partial-0" + dead + "-1",
                                           ".tessel.partial-" + dead + "-x",
                                           "OUT.png",
                                           "OUT.png.partial-" + dead,
                                           ".tessel.partial--1-0",
                                           ".tessel.partial-" + huge + ".abcdefg",
                                           "com.tessel.plist.tmp." + alive + ".1",
                                           ".plist.tmp." + dead + ".1",
                                           "x.zip.download-" + huge + ".abcdefg",
                                           ".tessel.probe-",
                                           ".tessel.probe-" + alive + "-3",
                                           ".tessel.probe-" + dead + "-x",
                                           ".tessel.partial-",
                                           ".tessel.partial-+5-1"};
    for (const std::string& name : swept) std::ofstream(dir_ / name) << "litter";
    for (const std::string& name : kept) std::ofstream(dir_ / name) << "kept";
    const std::string link = "link.png.partial-" + dead + "-1", folder = "folder.png.partial-" + dead + "-2";
    fs::create_symlink(dir_ / "OUT.png", dir_ / link);
    fs::create_directory(dir_ / folder);

    FileSweepLeftovers(dir_.string());
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({link, folder});
    EXPECT_EQ(namesIn(dir_), expected);
    FileSweepLeftovers((dir_ / "missing").string());
}

TEST_F(FilePartialTest, AWriterIsGoneOnlyWhenItsNumberNamesNoProcess)
{
    const struct {
        std::string digits;
        bool gone;
    } cases[] = {{std::to_string(deadProcess()), true},
                 {"99999999999999999999999999999999", true},
                 {"2147483648", true},
                 {std::to_string(getpid()), false},
                 {"1", false},
                 {"", false},
                 {"0", false},
                 {"-5", false},
                 {"012", false},
                 {"12a", false},
                 {" 12", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(FileWriterIsGone(c.digits), c.gone);
    }
}

}  // namespace

}  // namespace tessel
