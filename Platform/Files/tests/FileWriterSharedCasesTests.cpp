// The tree's whole-file writer against the cases the customizer's copy of it answers alike
// (testing/WholeFileWriterCases.h).
#include "Files/FileLeftovers.h"
#include "Files/FilePartial.h"

#include "testing/WholeFileWriterCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tessel {

namespace {

TEST(FileWriterSharedCasesTest, TheTreesWriterGivesTheSharedAnswers)
{
    char pattern[] = "/tmp/file_writer_shared_cases.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const tessel_whole_file::Writer writer{
        "FileWriteWhole",
        [](const std::string& path, const std::string& bytes, std::string* reason) {
            return FileWriteWhole(path, bytes.data(), bytes.size(), reason);
        },
        [](const std::string& path) { FileSweepLeftovers(FileFolderOf(path)); }};
    tessel_whole_file::expectTheSharedAnswers(writer, pattern);
    std::filesystem::remove_all(pattern);
}

}  // namespace

}  // namespace tessel
