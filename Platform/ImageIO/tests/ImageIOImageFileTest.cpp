// The writer of named image files: a JPEG as a viewer expects one (baseline, colour at full
// resolution, tables optimised, no EXIF, transparency laid over white), names as long as a folder holds, a writer killed before its file
// takes its name, and the sweep of what killed writers left.
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "ImageIOTestSupport.h"
#include "testing/StopBeforePlacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

using imageio_test::Image;

// Smooth gradients with a little texture, as photographs are between their edges.
Image photoLike(std::size_t width, std::size_t height)
{
    Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[(y * width + x) * 4];
            p[0] = std::uint8_t(40 + 160 * x / width + (x * 7 + y * 3) % 9);
            p[1] = std::uint8_t(200 - 150 * y / height);
            p[2] = std::uint8_t(90 + 60 * (x + y) / (width + height));
            p[3] = 255;
        }
    return image;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Image decoded(const fs::path& path)
{
    return imageio_test::decode(bytesOf(path));
}

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

class ImageIOImageFile : public imageio_test::FolderTest {};

TEST_F(ImageIOImageFile, AJpegIsBaselineFourFourFourWithoutExifAndHoldsThePicture)
{
    const Image image = photoLike(97, 61);
    const fs::path path = dir_ / "photo.JPG";
    std::string error;
    ImageIOWriteNotes notes;
    notes.transparencyComposited = true;
    ASSERT_TRUE(ImageIOWriteImageFile(path.string(), ImageIOPixels{image.rgba.data(), image.width, image.height},
                                      &error, &notes))
        << error;
    EXPECT_FALSE(notes.transparencyComposited);

    const std::vector<std::uint8_t> bytes = bytesOf(path);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    EXPECT_FALSE(info.progressive_mode);
    EXPECT_FALSE(info.arith_code);
    ASSERT_EQ(info.num_components, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(info.comp_info[c].h_samp_factor, 1);
        EXPECT_EQ(info.comp_info[c].v_samp_factor, 1);
    }
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        EXPECT_NE(marker->marker, JPEG_APP0 + 1) << "an APP1 segment (EXIF, an orientation) was written";
    JOCTET* profile = nullptr;
    unsigned profileLength = 0;
    EXPECT_TRUE(jpeg_read_icc_profile(&info, &profile, &profileLength)) << "no colour profile: sRGB is not said";
    std::free(profile);
    jpeg_destroy_decompress(&info);

    const Image read = decoded(path);
    ASSERT_EQ(read.width, image.width);
    ASSERT_EQ(read.height, image.height);
    long total = 0;
    int most = 0;
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        const int difference = std::abs(int(read.rgba[i]) - int(image.rgba[i]));
        total += difference;
        most = std::max(most, difference);
    }
    EXPECT_LT(double(total) / double(image.rgba.size()), 2.0);
    EXPECT_LE(most, 16);
}

// libjpeg's own file of the pixels at the writer's quality, colour at full resolution and tables
// optimised, without a profile.
std::vector<std::uint8_t> libjpegOptimised(const Image& image)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(image.width * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* rgba = &image.rgba[info.next_scanline * image.width * 4];
        for (std::size_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = rgba[x * 4 + c];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

// Red edges on a textured photo: kept sharp in colour at no more bytes than libjpeg's own optimised
// file (the sRGB profile the writer adds is within the 3 %). Colour at half resolution smeared a red
// edge by up to 89 levels; the standard tables cost 6-9 % more.
TEST_F(ImageIOImageFile, AJpegKeepsRedEdgesAtLibjpegsOptimisedSize)
{
    Image image = photoLike(640, 480);
    for (std::size_t y = 0; y < image.height; ++y)
        for (std::size_t x = 0; x < image.width; ++x)
            if ((x / 40 + y / 30) % 3 == 0) {
                std::uint8_t* p = &image.rgba[(y * image.width + x) * 4];
                p[0] = 220, p[1] = 20 + std::uint8_t((x * 5 + y * 11) % 13), p[2] = 30;
            }
    const fs::path path = dir_ / "edges.jpg";
    std::string error;
    ASSERT_TRUE(ImageIOWriteImageFile(path.string(), ImageIOPixels{image.rgba.data(), image.width, image.height},
                                      &error))
        << error;
    const std::size_t written = bytesOf(path).size(), reference = libjpegOptimised(image).size();
    EXPECT_LE(double(written), 1.03 * double(reference)) << written << " bytes, libjpeg's " << reference;

    const Image read = decoded(path);
    ASSERT_EQ(read.rgba.size(), image.rgba.size());
    int most = 0;
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        most = std::max(most, std::abs(int(read.rgba[i]) - int(image.rgba[i])));
    EXPECT_LE(most, 40) << "a red edge smeared as half-resolution colour smears it";
}

// A name in a message shows exactly what was given: spaces at its ends inside the quotes, a quote,
// a backslash or a control character in it escaped so that the message stays one line.
TEST(ImageIOQuotedName, ShowsEveryCharacterOfTheName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"out.png", R"("out.png")"},
        {"out.png ", R"("out.png ")"},
        {" my photo.jpg", R"(" my photo.jpg")"},
        {"say \"cheese\".png", R"("say \"cheese\".png")"},
        {"back\\slash.png", R"("back\\slash.png")"},
        {"two\nlines\t.png", R"("two\x0Alines\x09.png")"},
        {"caf\xC3\xA9.png", "\"caf\xC3\xA9.png\""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(ImageIOQuotedName(name), shown);
}

// One pixel value over a whole block decodes to itself within a level or two.
TEST_F(ImageIOImageFile, AJpegLaysWhatIsNotOpaqueOverWhite)
{
    struct Case {
        const char* name;
        ImageIOAlpha alpha;
        std::uint8_t pixel[4];
        int rgb[3];
    };
    const Case cases[] = {
        {"straight, transparent", ImageIOAlpha::Straight, {200, 0, 30, 0}, {255, 255, 255}},
        {"straight, half", ImageIOAlpha::Straight, {255, 0, 0, 128}, {255, 127, 127}},
        {"premultiplied, half", ImageIOAlpha::Premultiplied, {128, 0, 0, 128}, {255, 127, 127}},
        {"premultiplied, opaque", ImageIOAlpha::Premultiplied, {10, 120, 230, 255}, {10, 120, 230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), c.pixel, c.pixel + 4);
        const fs::path path = dir_ / "over-white.jpeg";
        std::string error;
        ImageIOWriteNotes notes;
        ASSERT_TRUE(
            ImageIOWriteImageFile(path.string(), ImageIOPixels{rgba.data(), 16, 16, 0, c.alpha}, &error, &notes))
            << error;
        EXPECT_EQ(notes.transparencyComposited, c.pixel[3] != 255);
        const Image read = decoded(path);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(read.rgba[8 * 16 * 4 + 8 * 4 + channel], c.rgb[channel], 2);
    }
}

// Past a file size limit the JPEG's writing stops with the reason; the old file stays and nothing
// partial is left.
TEST_F(ImageIOImageFile, AJpegCutShortByAFileSizeLimitLeavesTheOldFile)
{
    // Noise: no JPEG makes it small.
    Image noisy{512, 512, std::vector<std::uint8_t>(512 * 512 * 4, 255)};
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < noisy.rgba.size(); ++i)
        if (i % 4 != 3) noisy.rgba[i] = std::uint8_t((seed = seed * 69069 + 1) >> 24);
    const std::string path = (dir_ / "photo.jpg").string();
    std::ofstream(path) << "the photo written before";
    // A JPEG is written on this thread alone, so the child runs no thread of ours.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = ImageIOWriteImageFile(path, ImageIOPixels{noisy.rgba.data(), 512, 512}, &error);
        _exit(!written && error == ImageIOQuotedName(path) + ": File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail as expected";
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"photo.jpg"});
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the photo written before");
}

// A name as long as the folder takes (255 bytes) is written: what is made beside it on the way is
// shorter, and nothing is left.
TEST_F(ImageIOImageFile, TheLongestNameAFolderHoldsIsWritten)
{
    const Image image = photoLike(8, 8);
    for (const char* extension : {".png", ".jpeg"}) {
        SCOPED_TRACE(extension);
        const std::string name = std::string(255 - std::string(extension).size(), 'n') + extension;
        std::string error;
        ASSERT_TRUE(ImageIOWriteImageFile((dir_ / name).string(), ImageIOPixels{image.rgba.data(), 8, 8}, &error))
            << error;
        EXPECT_EQ(namesIn(dir_), std::set<std::string>{name});
        EXPECT_TRUE(ImageIOWritePNGFile((dir_ / name).string(), image.rgba.data(), 8, 8, &error)) << error;
        fs::remove(dir_ / name);
        EXPECT_EQ(ImageIOWriteImageFileAsNew([&](int) { return (dir_ / name).string(); }, 1,
                                             ImageIOPixels{image.rgba.data(), 8, 8}, &error),
                  (dir_ / name).string())
            << error;
        fs::remove(dir_ / name);
    }
}

// A write as new never replaces a file: it takes the first name free, and only once it is whole.
TEST_F(ImageIOImageFile, AWriteAsNewTakesTheFirstFreeNameAndReplacesNothing)
{
    const Image image = photoLike(8, 8);
    const auto name = [&](int number) { return (dir_ / ("edit-" + std::to_string(number) + ".png")).string(); };
    std::ofstream(name(1)) << "taken";
    fs::create_symlink(dir_ / "nowhere", name(2));
    std::string error;
    EXPECT_EQ(ImageIOWriteImageFileAsNew(name, 5, ImageIOPixels{image.rgba.data(), 8, 8}, &error), name(3)) << error;
    EXPECT_EQ(bytesOf(name(1)), std::vector<std::uint8_t>({'t', 'a', 'k', 'e', 'n'}));
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    EXPECT_EQ(decoded(name(3)).rgba, image.rgba);
    EXPECT_EQ(ImageIOWriteImageFileAsNew(name, 3, ImageIOPixels{image.rgba.data(), 8, 8}, &error), "");
    EXPECT_EQ(error, ImageIOQuotedName(name(1)) + ": every numbered name is taken");
    EXPECT_EQ(namesIn(dir_).size(), 3u) << "a partial file was left";
}

// Killed once its file is whole and before it takes its name (the test's own rename stops it there), a writer leaves no
// file under the name, only its partial file; the next write into the folder removes that and takes the name.
TEST_F(ImageIOImageFile, AWriterKilledBeforeTheNameLeavesNoFileThereAndItsLitterIsSwept)
{
    const Image image = photoLike(64, 64);
    const auto name = [&](int number) {
        return (dir_ / (number == 1 ? "photo-edited.jpg" : "photo-edited-" + std::to_string(number) + ".jpg")).string();
    };
    // A JPEG is written on this thread alone, so the child runs no thread of ours.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tessel_testing::stopBeforePlacingFiles(true);
        std::string error;
        const std::string written =
            ImageIOWriteImageFileAsNew(name, 10, ImageIOPixels{image.rgba.data(), 64, 64}, &error);
        _exit(written.empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the writer ended before its file was placed";
    const std::set<std::string> left = namesIn(dir_);
    kill(child, SIGKILL);
    ASSERT_EQ(left.size(), 1u);
    const std::string partial = *left.begin();
    EXPECT_EQ(partial.rfind(".tessel.partial-" + std::to_string(child) + "-", 0), 0u) << partial;
    EXPECT_GT(fs::file_size(dir_ / partial), 0u);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{partial});

    std::string error;
    EXPECT_EQ(ImageIOWriteImageFileAsNew(name, 10, ImageIOPixels{image.rgba.data(), 64, 64}, &error), name(1)) << error;
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"photo-edited.jpg"});
}

}  // namespace

}  // namespace tessel
