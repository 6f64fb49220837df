// The customizer's whole-file writer against the cases the tree's writer answers alike
// (testing/WholeFileWriterCases.h, compiled here as a header: the customizer links nothing of the tree).
#include "Model/QZFileOperations.h"
#include "Model/QZLeftovers.h"

#include "WholeFileWriterCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace customizer {

namespace {

TEST(QZFileWriterSharedCasesTest, TheCustomizersWriterGivesTheSharedAnswers)
{
    char pattern[] = "/tmp/qz_file_writer_shared_cases.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const tessel_whole_file::Writer writer{
        "QZWriteFileAtomically",
        [](const std::string& path, const std::string& bytes, std::string* reason) {
            return QZWriteFileAtomically(path, bytes, reason);
        },
        [](const std::string& path) { QZSweepLeftoverFiles(QZParentFolder(path), {QZHiddenPrefixFor(path)}); }};
    tessel_whole_file::expectTheSharedAnswers(writer, pattern);
    std::filesystem::remove_all(pattern);
}

}  // namespace

}  // namespace customizer
