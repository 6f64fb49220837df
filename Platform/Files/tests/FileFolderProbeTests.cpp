// The one folder probe (FileFolderRefusal, and FileProbeFolder through it) makes a file of its own
// or none: a link planted under a probe's name in a person's folder, by anyone who can write there
// and guess the process id, is never followed.
#include "FileTestFolders.h"
#include "Files/FileFailure.h"
#include "Files/FilePartial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

using file_test::namesIn;
using file_test::textOf;

// The file a link leads to keeps its bytes, a link to nothing makes no file where it leads, and the
// probe still answers that the folder takes a byte, leaving the links and nothing else. The links
// stand under the name earlier versions probed with and under the first numbers of today's.
TEST(FileFolderProbeTest, ALinkPlantedUnderTheProbesNameIsNeverFollowed)
{
    char pattern[] = "/tmp/file_folder_probe_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern, folder = root / "photos", elsewhere = root / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const fs::path diary = elsewhere / "diary.txt";
    std::ofstream(diary) << "a person's words";

    const std::string folderName = folder.string();
    const struct {
        const char* name;
        std::function<std::string()> probe;
    } probes[] = {{"FileFolderRefusal",
                   [&] {
                       const int refusal = FileFolderRefusal(folderName);
                       return refusal ? std::string(std::strerror(refusal)) : std::string();
                   }},
                  {"FileProbeFolder", [&] { return FileProbeFolder(folderName); }}};
    const struct {
        const char* name;
        fs::path leadsTo;
    } links[] = {{"a link to a person's file", diary}, {"a link to nothing", elsewhere / "made.txt"}};

    const std::string stem = ".tessel.probe-" + std::to_string(getpid());
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        std::set<std::string> planted = {stem};
        for (int number = 0; number < 80; ++number) planted.insert(stem + "-" + std::to_string(number));
        for (const std::string& name : planted) fs::create_symlink(link.leadsTo, folder / name);
        for (const auto& probe : probes) {
            SCOPED_TRACE(probe.name);
            EXPECT_EQ(probe.probe(), "");
            EXPECT_EQ(textOf(diary), "a person's words");
            EXPECT_EQ(namesIn(elsewhere), std::set<std::string>{"diary.txt"});
            EXPECT_EQ(namesIn(folder), planted);
        }
        for (const std::string& name : planted) fs::remove(folder / name);
    }
    fs::remove_all(root);
}

}  // namespace

}  // namespace tessel
