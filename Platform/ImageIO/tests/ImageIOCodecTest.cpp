#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOImageFile.h"
#include "ImageIOFixtures.h"
#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel {

namespace fs = std::filesystem;

namespace {

using imageio_test::Image;
using imageio_test::into;

// Every byte from a seeded generator: PNG cannot shrink it, so it also makes large files.
Image noise(std::size_t width, std::size_t height, std::uint32_t seed, bool opaque)
{
    Image image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        seed = seed * 69069 + 1;
        image.rgba[i] = opaque && i % 4 == 3 ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
    return image;
}

// A JPEG of `components` (3: R,G,B; 1: grey) bytes per pixel, with the encoder's usual chroma.
std::vector<std::uint8_t> encodeJPEG(const std::vector<std::uint8_t>& samples, std::size_t width, std::size_t height,
                                     int components, bool progressive = false, bool arithmetic = false)
{
    imageio_test::JPEGOptions options;
    options.colour = components == 1 ? imageio_test::JPEGColour::Grey : imageio_test::JPEGColour::RGB;
    options.fullChroma = false;
    options.progressive = progressive;
    options.arithmetic = arithmetic;
    return imageio_test::encodeJPEG(samples, width, height, options);
}

// The start of a progressive JPEG's frame header: marker, length, 8 bits per sample.
constexpr std::array<std::uint8_t, 5> kProgressiveFrame = {0xFF, 0xC2, 0x00, 0x0B, 0x08};

std::vector<std::uint8_t> encodePNG(const Image& image)
{
    std::vector<std::uint8_t> png;
    std::string error;
    EXPECT_TRUE(ImageIOEncodePNG(image.rgba.data(), image.width, image.height, &png, &error)) << error;
    return png;
}

class ImageIOFiles : public imageio_test::FolderTest {};

TEST(ImageIOCodec, PNGKeepsEveryByteAlphaIncluded)
{
    Image straight{3, 2, {}};
    // Colour under partial and zero alpha must survive: the pixels are not premultiplied.
    straight.rgba = {255, 0, 0, 255, 10, 20, 30, 0, 200, 100, 50, 1, 0, 0, 0, 128, 1, 2, 3, 254, 255, 255, 255, 255};
    for (const Image& image : {Image{1, 1, {7, 8, 9, 255}}, straight, noise(33, 17, 5, false)}) {
        SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
        const std::vector<std::uint8_t> png = encodePNG(image);
        Image decoded;
        std::string error;
        ASSERT_TRUE(ImageIODecode(png.data(), png.size(), into(&decoded), &error)) << error;
        EXPECT_EQ(decoded.width, image.width);
        EXPECT_EQ(decoded.height, image.height);
        EXPECT_EQ(decoded.rgba, image.rgba);
    }
}

TEST(ImageIOCodec, JPEGDecodesToOpaqueRGBA)
{
    struct Case {
        const char* name;
        int components;
        bool progressive;
        std::vector<std::uint8_t> sample;  // one pixel, repeated over 8 x 8
        std::array<int, 3> rgb;
    };
    const Case cases[] = {
        {"colour", 3, false, {255, 128, 0}, {255, 128, 0}},
        {"grey", 1, false, {90}, {90, 90, 90}},
        {"progressive colour", 3, true, {20, 200, 100}, {20, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> samples;
        for (int i = 0; i < 64; ++i) samples.insert(samples.end(), c.sample.begin(), c.sample.end());
        const std::vector<std::uint8_t> jpeg = encodeJPEG(samples, 8, 8, c.components, c.progressive);
        Image decoded;
        std::string error;
        ASSERT_TRUE(ImageIODecode(jpeg.data(), jpeg.size(), into(&decoded), &error)) << error;
        ASSERT_EQ(decoded.width, 8u);
        ASSERT_EQ(decoded.height, 8u);
        for (std::size_t p = 0; p < 64; ++p) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(decoded.rgba[p * 4 + std::size_t(k)], c.rgb[std::size_t(k)], 3);
            EXPECT_EQ(decoded.rgba[p * 4 + 3], 255);
        }
        EXPECT_TRUE(ImageIODecodesOpaque(jpeg.data(), jpeg.size()));
    }
}

TEST(ImageIOCodec, DamagedOrForeignBytesFailWithAReason)
{
    const std::vector<std::uint8_t> png = encodePNG(noise(40, 30, 1, false));
    const Image photo = noise(64, 64, 2, true);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < photo.rgba.size(); ++i)
        if (i % 4 != 3) rgb.push_back(photo.rgba[i]);
    const std::vector<std::uint8_t> jpeg = encodeJPEG(rgb, 64, 64, 3);

    std::vector<std::uint8_t> badHeaderCRC = png;
    badHeaderCRC[20] ^= 0x01;  // a byte of IHDR's width
    // Cut in its pixels and closed by the end-of-image marker.
    auto cutAndEnded = [](const std::vector<std::uint8_t>& whole) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 2 / 3));
        cut.insert(cut.end(), {0xFF, 0xD9});
        return cut;
    };
    // Arithmetic coding meets no marker that tells a cut: its decoder takes the missing data for
    // zeros without a warning.
    const std::vector<std::uint8_t> arithmetic = encodeJPEG(rgb, 64, 64, 3, false, true);
    const std::vector<std::uint8_t> arithmeticProgressive = encodeJPEG(rgb, 64, 64, 3, true, true);
    for (const std::vector<std::uint8_t>* whole : {&arithmetic, &arithmeticProgressive}) {
        Image decoded;
        std::string error;
        EXPECT_TRUE(ImageIODecode(whole->data(), whole->size(), into(&decoded), &error)) << error;
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"PNG signature alone", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"PNG cut in its pixels", std::vector<std::uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
        {"PNG header with a bad checksum", badHeaderCRC},
        {"JPEG cut in its header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 100)},
        {"JPEG cut in its pixels",
         std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() * 2 / 3))},
        {"JPEG cut in its pixels and ended", cutAndEnded(jpeg)},
        {"arithmetic-coded JPEG cut in its pixels and ended", cutAndEnded(arithmetic)},
        {"progressive arithmetic-coded JPEG cut in its pixels and ended", cutAndEnded(arithmeticProgressive)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image decoded;
        std::string error;
        EXPECT_FALSE(ImageIODecode(c.bytes.data(), c.bytes.size(), into(&decoded), &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(ImageIODecode(nullptr, 0, into(nullptr), &error));
    EXPECT_EQ(error, "not a PNG or JPEG image");
}

TEST(ImageIOCodec, ARefusedSizeStopsTheDecode)
{
    const std::vector<std::uint8_t> png = encodePNG(noise(4, 3, 1, false));
    const std::vector<std::uint8_t> jpeg = encodeJPEG(std::vector<std::uint8_t>(4 * 3 * 3, 77), 4, 3, 3);
    const ImageIOPixelAllocator refuse = [](std::size_t width, std::size_t height) -> void* {
        EXPECT_EQ(width, 4u);
        EXPECT_EQ(height, 3u);
        return nullptr;
    };
    const ImageIOPixelAllocator outOfMemory = [](std::size_t, std::size_t) -> void* { throw std::bad_alloc(); };
    for (const std::vector<std::uint8_t>* bytes : {&png, &jpeg}) {
        for (const ImageIOPixelAllocator* allocate : {&refuse, &outOfMemory}) {
            std::string error;
            EXPECT_FALSE(ImageIODecode(bytes->data(), bytes->size(), *allocate, &error));
            EXPECT_EQ(error, "the image is too large");
        }
    }
}

TEST(ImageIOCodec, ASizeIsRefusedBeforeTheDecoderAllocatesForIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room for its shadow memory";
#endif
    // 262 bytes of progressive JPEG whose header claims 60000 x 60000 grey pixels: libjpeg would
    // set aside 7 GB for the coefficients of a picture that size before reading any of them.
    std::vector<std::uint8_t> jpeg = encodeJPEG(std::vector<std::uint8_t>(64, 90), 8, 8, 1, true);
    const auto frame = std::search(jpeg.begin(), jpeg.end(), kProgressiveFrame.begin(), kProgressiveFrame.end());
    ASSERT_NE(frame, jpeg.end());
    for (std::ptrdiff_t at : {5, 7}) {  // height, then width, big-endian
        frame[at] = 60000 >> 8;
        frame[at + 1] = 60000 & 0xFF;
    }
    // In a child whose address space stops at 1 GiB, the caller's refusal must be what fails the
    // decode, not the decoder running out of memory first.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &limit);
        std::size_t askedWidth = 0, askedHeight = 0;
        const ImageIOPixelAllocator refuse = [&](std::size_t width, std::size_t height) -> void* {
            askedWidth = width;
            askedHeight = height;
            return nullptr;
        };
        std::string error;
        const bool decoded = ImageIODecode(jpeg.data(), jpeg.size(), refuse, &error);
        _exit(!decoded && error == "the image is too large" && askedWidth == 60000 && askedHeight == 60000 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ImageIOFiles, FilesRoundTripAndErrorsNameThePath)
{
    const Image image = noise(20, 10, 3, false);
    const std::string path = (dir_ / "out.png").string();
    std::string error;
    ASSERT_TRUE(ImageIOWritePNGFile(path, image.rgba.data(), image.width, image.height, &error)) << error;
    Image decoded;
    ASSERT_TRUE(ImageIODecodeFile(path, into(&decoded), &error)) << error;
    EXPECT_EQ(decoded.rgba, image.rgba);

    struct Case {
        std::string path;
        std::string reason;
    };
    std::ofstream((dir_ / "notes.txt").string()) << "plain text";
    for (const Case& c :
         {Case{(dir_ / "absent.png").string(), "No such file or directory"}, Case{dir_.string(), "is a directory"},
          Case{(dir_ / "notes.txt").string(), "not a PNG or JPEG image"}}) {
        EXPECT_FALSE(ImageIODecodeFile(c.path, into(&decoded), &error));
        EXPECT_EQ(error, ImageIOQuotedName(c.path) + ": " + c.reason);
    }
    const std::string nowhere = (dir_ / "missing" / "out.png").string();
    EXPECT_FALSE(ImageIOWritePNGFile(nowhere, image.rgba.data(), image.width, image.height, &error));
    EXPECT_EQ(error, nowhere + ": No such file or directory");
    EXPECT_FALSE(ImageIOWritePNGFile(path, nullptr, 0, 0, &error));
    EXPECT_EQ(error, path + ": no pixels to write");
}

// A file is read as a stream, not whole first: one cut short while the decoder reads it (here the
// moment the decoder asks for room, after the header) is refused with the path, in every reader.
// Read whole or mapped it would decode, or crash on the mapping's lost pages.
TEST_F(ImageIOFiles, AFileCutShortWhileItIsReadIsRefused)
{
    const Image image = noise(1200, 900, 11, true);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        if (i % 4 != 3) rgb.push_back(image.rgba[i]);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"png", encodePNG(image)},
        {"png with alpha", encodePNG(noise(1200, 900, 12, false))},
        {"png16", imageio_test::encodePNG16(std::vector<std::uint16_t>(image.rgba.begin(), image.rgba.end()),
                                            image.width, image.height, imageio_test::PNG16Options{4})},
        {"jpeg", encodeJPEG(rgb, image.width, image.height, 3)},
        {"progressive jpeg", encodeJPEG(rgb, image.width, image.height, 3, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Well past what one read of the stream takes in.
        ASSERT_GT(c.bytes.size(), std::size_t{1} << 20);
        const std::string path = (dir_ / "cut").string();
        ASSERT_TRUE(imageio_test::writeFile(path, c.bytes));
        Image whole;
        std::string error;
        ASSERT_TRUE(ImageIODecodeFile(path, into(&whole), &error)) << error;
        Image decoded;
        const ImageIOPixelAllocator cutThenAllocate = [&](std::size_t width, std::size_t height) -> void* {
            EXPECT_EQ(truncate(path.c_str(), off_t(c.bytes.size() / 2)), 0);
            return into(&decoded)(width, height);
        };
        EXPECT_FALSE(ImageIODecodeFile(path, cutThenAllocate, &error));
        EXPECT_EQ(error, ImageIOQuotedName(path) + ": the file is cut short");
    }
}

// A rename over a FIFO a viewer reads, a device or a socket would put a file in its place: such a
// target is refused with its reason and stays as it was. New files and regular ones, through a link
// or not, are written.
TEST_F(ImageIOFiles, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
    const Image image = noise(8, 8, 4, false);
    const fs::path fifo = dir_ / "fifo.png", device = dir_ / "device.png", folder = dir_ / "folder.png",
                   fifoLink = dir_ / "fifo-link.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // /dev/full's numbers, made here: a failing test replaces only this copy.
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    fs::create_directory(folder);
    fs::create_symlink(fifo, fifoLink);
    const std::string notRegular = ": is not a regular file (a device, a FIFO or a socket)";
    for (const auto& [path, reason] :
         {std::pair{fifo, notRegular}, std::pair{device, notRegular},
          std::pair{folder, std::string(": is a directory")}, std::pair{fifoLink, notRegular}}) {
        SCOPED_TRACE(path);
        const fs::file_type before = fs::symlink_status(path).type();
        std::string error;
        EXPECT_FALSE(ImageIOCheckOutputPath(path.string(), &error));
        EXPECT_EQ(error, ImageIOQuotedName(path.string()) + reason);
        EXPECT_FALSE(ImageIOWritePNGFile(path.string(), image.rgba.data(), image.width, image.height, &error));
        EXPECT_EQ(error, ImageIOQuotedName(path.string()) + reason);
        EXPECT_FALSE(ImageIOWriteFile(path.string(), {1, 2, 3}, &error));
        EXPECT_EQ(fs::symlink_status(path).type(), before);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4) << "a partial file was left";

    const fs::path regular = dir_ / "regular.png", regularLink = dir_ / "regular-link.png";
    std::ofstream(regular) << "earlier";
    fs::create_symlink(regular, regularLink);
    for (const fs::path& path : {dir_ / "new.png", regular, regularLink}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_TRUE(ImageIOCheckOutputPath(path.string(), &error)) << error;
        EXPECT_TRUE(ImageIOWritePNGFile(path.string(), image.rgba.data(), image.width, image.height, &error)) << error;
    }
}

TEST_F(ImageIOFiles, AWriteCutShortLeavesTheOldFileAndNoPartialOne)
{
    const std::string path = (dir_ / "photo.png").string();
    const std::string old = "the photo written before";
    std::ofstream(path) << old;
    const Image large = noise(128, 128, 9, false);  // about 64 KiB of PNG

    // The child may write at most 4 KiB per file; the kernel then refuses with EFBIG.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = ImageIOWritePNGFile(path, large.rgba.data(), large.width, large.height, &error);
        _exit(!written && error == path + ": File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail as expected";

    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace

}  // namespace tessel
