// Image files as they come, given to the programs as a person gives them: each corrupt file of
// PngSuite (x*) is refused with exit 1 and its reason, and nothing is written; an interlaced 16-bit
// file with gAMA is edited as its plain twin; an orientation stored as a LONG is honoured; an
// arithmetic-coded JPEG cut short is refused as a Huffman-coded one is.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "ImageIOFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corruptFiles()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(PNGSUITE_DIR))
        if (entry.path().extension() == ".png" && entry.path().filename().string()[0] == 'x')
            files.push_back(entry.path());
    return files;
}

class InputFilesPrograms : public example_test::ProgramTest {
protected:
    using Arguments = std::function<std::vector<std::string>(const std::string& input, const std::string& output)>;

    // Runs the program on each corrupt file: each fails with exit 1, naming the file, and leaves
    // the folder empty.
    void expectEveryCorruptFileRefused(const char* program, const Arguments& arguments)
    {
        const std::vector<fs::path> files = corruptFiles();
        ASSERT_EQ(files.size(), 14u);
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            EXPECT_EQ(runProgram(program, arguments(file.string(), (dir_ / "out.png").string())), 1) << output();
            EXPECT_NE(output().find(file.string()), std::string::npos) << output();
            EXPECT_TRUE(fs::is_empty(dir_)) << output();
        }
    }
};

TEST_F(InputFilesPrograms, AnInterlacedSixteenBitFileIsEditedAsItsPlainTwin)
{
    const std::pair<const char*, const char*> twins[] = {{"basi0g16.png", "basn0g16.png"},
                                                         {"basi2c16.png", "basn2c16.png"},
                                                         {"basi4a16.png", "basn4a16.png"},
                                                         {"basi6a16.png", "basn6a16.png"},
                                                         {"bgai4a16.png", "basn4a16.png"}};
    auto edited = [&](const char* name) {
        const fs::path outFile = dir_ / (std::string("sepia-") + name);
        EXPECT_EQ(runProgram(QOP_APPLY_PATH, {(fs::path(PNGSUITE_DIR) / name).string(), outFile.string(), "sepia"}), 0)
            << output();
        std::ifstream in(outFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& [interlaced, plain] : twins) {
        SCOPED_TRACE(interlaced);
        const std::string written = edited(interlaced);
        EXPECT_FALSE(written.empty());
        EXPECT_TRUE(written == edited(plain));
    }
}

TEST_F(InputFilesPrograms, QopApplyRefusesEveryCorruptFile)
{
    expectEveryCorruptFileRefused(QOP_APPLY_PATH, [](const std::string& input, const std::string& output) {
        return std::vector<std::string>{input, output, "sepia"};
    });
}

TEST_F(InputFilesPrograms, TesselEditorRefusesEveryCorruptFile)
{
    expectEveryCorruptFileRefused(TESSEL_EDITOR_PATH, [](const std::string& input, const std::string& output) {
        return std::vector<std::string>{"--headless", "--output", output, input};
    });
}

// A photo stored 30 x 20 with its orientation 6 written as a LONG is written upright, 20 x 30.
TEST_F(InputFilesPrograms, AnOrientationStoredAsALongIsHonoured)
{
    imageio_test::JPEGOptions options;
    options.exif = imageio_test::exifWithOrientation(6, true, true);
    const fs::path photo = dir_ / "portrait.jpg", outFile = dir_ / "out.png";
    ASSERT_TRUE(imageio_test::writeFile(
        photo.string(), imageio_test::encodeJPEG(std::vector<std::uint8_t>(30 * 20 * 3, 128), 30, 20, options)));
    ASSERT_EQ(runProgram(QOP_APPLY_PATH, {photo.string(), outFile.string(), "sepia"}), 0) << output();
    qop_test::TestBitmap written;
    std::string error;
    ASSERT_TRUE(qop_test::readImageFile(outFile.string(), &written, &error)) << error;
    EXPECT_EQ(written.width(), 20u);
    EXPECT_EQ(written.height(), 30u);
}

TEST_F(InputFilesPrograms, AnArithmeticCodedJpegCutShortIsRefused)
{
    std::vector<std::uint8_t> samples(64 * 64 * 3);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 2654435761u >> 24);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        imageio_test::JPEGOptions options;
        options.arithmetic = true;
        options.progressive = progressive;
        std::vector<std::uint8_t> jpeg = imageio_test::encodeJPEG(samples, 64, 64, options);
        // Cut inside a scan's rows of blocks (a cut in a scan's last row cannot be told from a whole
        // file).
        jpeg.resize(jpeg.size() * 2 / 3);
        jpeg.insert(jpeg.end(), {0xFF, 0xD9});
        const fs::path photo = dir_ / "cut.jpg";
        ASSERT_TRUE(imageio_test::writeFile(photo.string(), jpeg));
        EXPECT_EQ(runProgram(QOP_APPLY_PATH, {photo.string(), (dir_ / "out.png").string(), "sepia"}), 1) << output();
        EXPECT_FALSE(fs::exists(dir_ / "out.png"));
    }
}

}  // namespace

}  // namespace tessel
