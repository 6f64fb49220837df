// Image files as they come, given to the programs as a person gives them: each corrupt file of
// PngSuite (x*) is refused with exit 1 and its reason, and nothing is written; an interlaced 16-bit
// file with gAMA is edited as its plain twin; an orientation stored as any integer type is honoured
// by every program; an arithmetic-coded JPEG cut short is refused as a Huffman-coded one is; a photo
// in a profile of its own comes out in sRGB, tagged so; a photo that cannot be read is refused in plain
// words, its name quoted.
#include "QopTestBitmap.h"
#include "support/ProgramTest.h"

#include "GLES/EGLDisplayConnection.h"
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "ImageIOColourFixtures.h"
#include "ImageIOFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// A photo stored 30 x 20 on its side, its orientation 6 written with each integer type a camera
// or program may use (EXIF's SHORT, BYTE, LONG and the signed kinds), in a JPEG's APP1 and in a
// PNG's eXIf, in both byte orders: every program writes it upright, 20 x 30, the stored top-left
// corner at the top right.
TEST_F(InputFilesPrograms, AnOrientationOfAnyIntegerTypeIsHonouredByEveryProgram)
{
    const std::size_t width = 30, height = 20;
    std::vector<std::uint8_t> rgb(width * height * 3, 20);
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) rgb[(y * width + x) * 3 + std::size_t(c)] = 240;
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(ImageIOEncodePNG(rgba.data(), width, height, &png, &error)) << error;

    const fs::path outFile = dir_ / "out.png";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } programs[] = {
        {QOP_APPLY_PATH, {"sepia"}},
        {QZ_REPLAY_PATH, {"rotate=0"}},
        {TESSEL_EDITOR_PATH, {"--headless", "--content-root", (dir_ / "root").string(), "--output", outFile.string()}},
    };
    int encoding = 0;
    for (imageio_test::ExifFieldType type : imageio_test::kExifIntegerTypes)
        for (bool jpeg : {true, false}) {
            const bool bigEndian = encoding++ % 2 == 1;
            const std::vector<std::uint8_t> exif = imageio_test::exifWithOrientation(6, bigEndian, type);
            imageio_test::JPEGOptions options;
            options.exif = exif;
            const fs::path photo = dir_ / (jpeg ? "sideways.jpg" : "sideways.png");
            ASSERT_TRUE(imageio_test::writeFile(photo.string(), jpeg ? imageio_test::encodeJPEG(rgb, width, height, options)
                                                                     : imageio_test::withChunkAfterHeader(png, "eXIf", exif)));
            for (const auto& program : programs) {
                SCOPED_TRACE(std::string(imageio_test::exifFieldTypeName(type)) + (bigEndian ? " MM " : " II ") +
                             (jpeg ? "JPEG " : "PNG ") + fs::path(program.name).filename().string());
                std::vector<std::string> arguments = program.arguments;
                if (program.name == TESSEL_EDITOR_PATH)
                    arguments.push_back(photo.string());
                else
                    arguments.insert(arguments.begin(), {photo.string(), outFile.string()});
                ASSERT_EQ(runProgram(program.name, arguments), 0) << output();
                qop_test::TestBitmap written;
                ASSERT_TRUE(qop_test::readImageFile(outFile.string(), &written, &error)) << error;
                EXPECT_EQ(written.width(), height);
                EXPECT_EQ(written.height(), width);
                if (written.width() != height) continue;
                EXPECT_GT(written.at(height - 3, 2).g, 150);
                EXPECT_LT(written.at(2, 2).g, 100);
                fs::remove(outFile);
            }
        }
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

// Done on an untouched photo in a wide-gamut profile (JPEG and PNG) writes its colours in sRGB,
// within two levels of LittleCMS's own conversion, in a PNG tagged sRGB.
TEST_F(InputFilesPrograms, AnUntouchedPhotoInAWideGamutIsWrittenInSRGBTaggedSo)
{
    if (!EGLDisplayConnection::open(nullptr)) GTEST_SKIP() << "no GL context here";
    const std::size_t width = 96, height = 64;
    std::vector<std::uint8_t> rgb;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {std::uint8_t(x * 255 / (width - 1)), std::uint8_t(y < height / 2 ? 230 : y * 4),
                                   std::uint8_t((x + y) % 64 * 4)});
    const std::vector<std::uint8_t> profile = imageio_test::makeProfile(imageio_test::TestProfile::WideP3);
    imageio_test::PNGOptions png;
    png.channels = 3;
    png.bitDepth = 8;
    png.iccProfile = profile;
    imageio_test::JPEGOptions jpeg;
    jpeg.iccProfile = profile;
    const std::vector<std::uint8_t> jpegFile = imageio_test::encodeJPEG(rgb, width, height, jpeg);
    // What the JPEG's samples decode to, its profile aside.
    jpeg.iccProfile.clear();
    const std::vector<std::uint8_t> jpegUntagged = imageio_test::encodeJPEG(rgb, width, height, jpeg);
    std::vector<std::uint8_t> jpegSamples;
    ASSERT_TRUE(ImageIODecode(jpegUntagged.data(), jpegUntagged.size(), [&](std::size_t w, std::size_t h) -> void* {
        jpegSamples.resize(w * h * 4);
        return jpegSamples.data();
    }));
    std::vector<std::uint8_t> jpegRGB;
    for (std::size_t i = 0; i < jpegSamples.size(); ++i)
        if (i % 4 != 3) jpegRGB.push_back(jpegSamples[i]);

    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const std::vector<std::uint8_t>& samples;
    } photos[] = {{"photo.png",
                   imageio_test::encodePNG(std::vector<std::uint16_t>(rgb.begin(), rgb.end()), width, height, png),
                   rgb},
                  {"photo.jpg", jpegFile, jpegRGB}};
    for (const auto& photo : photos) {
        SCOPED_TRACE(photo.name);
        const fs::path input = dir_ / photo.name, out = dir_ / "out.png";
        ASSERT_TRUE(imageio_test::writeFile(input.string(), photo.file));
        ASSERT_EQ(runProgram(TESSEL_EDITOR_PATH, {"--headless", "--content-root", (dir_ / "root").string(), "--output",
                                                  out.string(), input.string()}),
                  0)
            << output();
        std::ifstream in(out, std::ios::binary);
        const std::string written(std::istreambuf_iterator<char>(in), {});
        const char sRGBChunk[] = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
        ASSERT_GT(written.size(), 33 + sizeof sRGBChunk);
        EXPECT_EQ(std::memcmp(written.data() + 33, sRGBChunk, sizeof sRGBChunk), 0) << "no sRGB chunk after IHDR";
        std::vector<std::uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(ImageIODecodeFile(
            out.string(),
            [&](std::size_t w, std::size_t h) -> void* {
                EXPECT_EQ(w, width);
                EXPECT_EQ(h, height);
                rgba.resize(w * h * 4);
                return rgba.data();
            },
            &error))
            << error;
        std::vector<double> source;
        for (std::uint8_t v : photo.samples) source.push_back(v / 255.0);
        const std::vector<std::uint8_t> expected = imageio_test::convertToSRGB(profile, source);
        int worst = 0, fromStored = 0;
        for (std::size_t p = 0; p < width * height; ++p)
            for (int k = 0; k < 3; ++k) {
                worst = std::max(worst, std::abs(int(rgba[p * 4 + k]) - int(expected[p * 3 + k])));
                fromStored = std::max(fromStored, std::abs(int(rgba[p * 4 + k]) - int(photo.samples[p * 3 + k])));
            }
        EXPECT_LE(worst, 2);
        EXPECT_GE(fromStored, 20) << "the stored samples were written as they are";
        fs::remove(out);
    }
}

// A photo that cannot be read is refused by every program in one line of plain words, naming the
// file quoted as OUT is (a newline in its name shown as \x0A, the line whole); what libpng or
// libjpeg said goes to the log (here stderr), never into that line; nothing is written.
TEST_F(InputFilesPrograms, APhotoThatCannotBeReadIsRefusedInPlainWordsNamedQuoted)
{
    std::vector<std::uint8_t> rgb(32 * 24 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 2654435761u >> 24);
    const std::vector<std::uint8_t> jpeg = imageio_test::encodeJPEG(rgb, 32, 24, imageio_test::JPEGOptions{});
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(ImageIOEncodePNG(rgba.data(), 32, 24, &png, &error)) << error;

    std::vector<std::uint8_t> cutShort(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    std::vector<std::uint8_t> damaged = png;
    damaged[damaged.size() - 20] ^= 0x10;  // in the image data, before IEND
    std::vector<std::uint8_t> lossless = jpeg;
    for (std::size_t at = 2; at + 1 < lossless.size(); ++at)
        if (lossless[at] == 0xFF && lossless[at + 1] == 0xC0) {
            lossless[at + 1] = 0xC3;
            break;
        }
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
        const char* libraryWords;
    } photos[] = {
        {"cut\nshort.jpg", cutShort, "the file is cut short", "Premature end of JPEG file"},
        {"damaged\nphoto.png", damaged, "the picture's data are damaged", "IDAT: CRC error"},
        {"lossless\nphoto.jpg", lossless, "an unsupported kind of JPEG", "Unsupported JPEG process: SOF type 0xc3"},
    };
    const fs::path outFile = dir_ / "out.png";
    const struct {
        const char* path;
        std::vector<std::string> arguments;
    } programs[] = {
        {QOP_APPLY_PATH, {"sepia"}},
        {QZ_REPLAY_PATH, {"rotate=0"}},
        {TESSEL_EDITOR_PATH, {"--headless", "--content-root", (dir_ / "root").string(), "--output", outFile.string()}},
    };
    for (const auto& photo : photos) {
        const fs::path input = dir_ / photo.name;
        ASSERT_TRUE(imageio_test::writeFile(input.string(), photo.bytes));
        for (const auto& program : programs) {
            const std::string name = fs::path(program.path).filename().string();
            SCOPED_TRACE(name + ": " + photo.reason);
            std::vector<std::string> arguments = program.arguments;
            if (program.path == TESSEL_EDITOR_PATH)
                arguments.push_back(input.string());
            else
                arguments.insert(arguments.begin(), {input.string(), outFile.string()});
            EXPECT_EQ(runProgram(program.path, arguments, {{"TESSEL_LOG", "stderr"}}), 1) << output();
            const std::string line = name + ": cannot read " + ImageIOQuotedName(input.string()) + ": " + photo.reason + "\n";
            EXPECT_NE(output().find(line), std::string::npos) << output();
            EXPECT_NE(output().find(photo.libraryWords), std::string::npos) << output();
            EXPECT_FALSE(fs::exists(outFile));
        }
        fs::remove(input);
    }
}

}  // namespace

}  // namespace tessel
