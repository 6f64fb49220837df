// Colour profiles on read: a photo in a gamma-1.8, a wide-gamut or an Adobe-like RGB (and grey, and
// CMYK), in JPEG and PNG, decodes to what LittleCMS itself gives for its samples in sRGB, within
// two levels, alpha untouched; sRGB and untagged photos decode to their stored pixels exactly; a
// profile that cannot be used, or would wreck the photo, is ignored with one line in the log, once a
// file, nothing on stderr, and the photo read as sRGB. PNGs are written tagged sRGB.
#include "ImageIO/ImageIOCodec.h"

#include "ImageIOColourFixtures.h"
#include "ImageIOFixtures.h"
#include "ImageIOTestSupport.h"

#include "Foundation/NSLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel {

namespace fs = std::filesystem;

namespace {

using imageio_test::TestProfile;

constexpr std::size_t kWidth = 24, kHeight = 16;

struct Decoded {
    std::size_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Samples of every pixel, `channels` each (grey, grey and alpha, RGB, RGBA), on a 0-255 scale:
// ramps across, saturated primaries and secondaries along the first row, alpha varied in every
// fourth column.
std::vector<std::uint8_t> pictureSamples(int channels)
{
    static const std::uint8_t saturated[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {0, 255, 255},
                                                 {255, 0, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}};
    std::vector<std::uint8_t> samples;
    for (std::size_t y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < kWidth; ++x) {
            std::uint8_t rgb[3] = {std::uint8_t(x * 11), std::uint8_t(y * 17 + x * 3), std::uint8_t(x * y * 7 + 40)};
            if (y == 0) std::memcpy(rgb, saturated[x % 8], 3);
            const std::uint8_t alpha = x % 4 == 1 ? std::uint8_t(x * y * 13 + 9) : 255;
            if (channels <= 2) samples.push_back(rgb[1]);
            if (channels >= 3) samples.insert(samples.end(), rgb, rgb + 3);
            if (channels % 2 == 0) samples.push_back(alpha);
        }
    return samples;
}

// The same on 16 bits, off the 8-bit steps so that a reduction before converting would show.
std::vector<std::uint16_t> widen(const std::vector<std::uint8_t>& samples)
{
    std::vector<std::uint16_t> wide;
    for (std::size_t i = 0; i < samples.size(); ++i)
        wide.push_back(std::uint16_t(samples[i] * 257 - (i * 37 % 200) * (samples[i] > 0)));
    return wide;
}

enum class Container { JPEG, PNG8, PNG16, PNG16Interlaced };

struct ColourCase {
    const char* name;
    TestProfile profile;
    Container container;
    int channels;
};

std::vector<std::uint8_t> encode(Container container, int channels, const std::vector<std::uint8_t>& profile)
{
    const std::vector<std::uint8_t> samples = pictureSamples(channels);
    if (container == Container::JPEG) {
        imageio_test::JPEGOptions options;
        options.colour = channels == 1 ? imageio_test::JPEGColour::Grey : imageio_test::JPEGColour::RGB;
        options.iccProfile = profile;
        return imageio_test::encodeJPEG(samples, kWidth, kHeight, options);
    }
    imageio_test::PNGOptions options;
    options.channels = channels;
    options.iccProfile = profile;
    options.bitDepth = container == Container::PNG8 ? 8 : 16;
    options.interlaced = container == Container::PNG16Interlaced;
    return imageio_test::encodePNG(options.bitDepth == 8 ? std::vector<std::uint16_t>(samples.begin(), samples.end())
                                                         : widen(samples),
                                   kWidth, kHeight, options);
}

// The APP2 segments before a JPEG's first scan: a large profile spans several.
std::size_t app2Segments(const std::vector<std::uint8_t>& jpeg)
{
    std::size_t count = 0;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;
         at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]))
        count += jpeg[at + 1] == 0xE2;
    return count;
}

class ImageIOColour : public imageio_test::FolderTest {
protected:
    // The file decoded from disk, as UIKit reads it; the lines it logged in *messages, each ended
    // by a newline. Nothing may reach stderr.
    Decoded decode(const std::vector<std::uint8_t>& bytes, std::string* messages = nullptr,
                   ImageIOAlpha alpha = ImageIOAlpha::Straight)
    {
        const fs::path path = dir_ / ("photo" + std::to_string(files_++));
        EXPECT_TRUE(imageio_test::writeFile(path.string(), bytes));
        return decodeFile(path, messages, alpha);
    }
    Decoded decodeFile(const fs::path& path, std::string* messages = nullptr,
                       ImageIOAlpha alpha = ImageIOAlpha::Straight)
    {
        Decoded decoded;
        const NSLogCapture log;
        std::string error;
        ImageIOOrientation orientation;
        testing::internal::CaptureStderr();
        const bool read = ImageIODecodeFileStored(
            path.string(),
            [&](std::size_t width, std::size_t height) -> void* {
                decoded.width = width;
                decoded.height = height;
                decoded.rgba.assign(width * height * 4, 0);
                return decoded.rgba.data();
            },
            alpha, &orientation, &error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        if (messages) {
            messages->clear();
            for (const std::string& line : log.lines()) *messages += line + "\n";
        }
        EXPECT_TRUE(read) << error;
        return decoded;
    }

    int files_ = 0;
};

// The largest difference of the colour channels.
int colourDistance(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int distance = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) distance = std::max(distance, std::abs(int(a[i]) - int(b[i])));
    return distance;
}

// The samples a conversion starts from, 0 to 1 in the profile's channels: a JPEG's as its untagged
// twin decodes (its compression is lossy), a PNG's as written.
std::vector<double> sourceSamples(const ColourCase& c, const Decoded& untagged)
{
    const bool grey = c.profile == TestProfile::Grey18;
    std::vector<double> source;
    if (c.container == Container::JPEG) {
        for (std::size_t i = 0; i < untagged.rgba.size(); i += 4)
            for (int k = 0; k < (grey ? 1 : 3); ++k) source.push_back(untagged.rgba[i + k] / 255.0);
        return source;
    }
    const std::vector<std::uint8_t> narrow = pictureSamples(c.channels);
    const std::vector<std::uint16_t> wide = widen(narrow);
    const bool eight = c.container == Container::PNG8;
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        if (c.channels % 2 == 0 && i % c.channels == std::size_t(c.channels - 1)) continue;
        source.push_back(eight ? narrow[i] / 255.0 : wide[i] / 65535.0);
    }
    return source;
}

TEST_F(ImageIOColour, APhotoInAProfileOfItsOwnReadsAsItsColoursInSRGB)
{
    const ColourCase cases[] = {
        {"gamma 1.8 JPEG", TestProfile::Gamma18, Container::JPEG, 3},
        {"gamma 1.8 PNG, 8-bit RGBA", TestProfile::Gamma18, Container::PNG8, 4},
        {"gamma 1.8 PNG, 16-bit RGB", TestProfile::Gamma18, Container::PNG16, 3},
        {"wide gamut JPEG", TestProfile::WideP3, Container::JPEG, 3},
        {"wide gamut PNG, 8-bit RGB", TestProfile::WideP3, Container::PNG8, 3},
        {"wide gamut PNG, 16-bit RGBA", TestProfile::WideP3, Container::PNG16, 4},
        {"wide gamut PNG, 16-bit interlaced RGBA", TestProfile::WideP3, Container::PNG16Interlaced, 4},
        {"Adobe-like JPEG", TestProfile::AdobeLike, Container::JPEG, 3},
        {"Adobe-like PNG, 8-bit RGBA", TestProfile::AdobeLike, Container::PNG8, 4},
        {"grey gamma 1.8 JPEG", TestProfile::Grey18, Container::JPEG, 1},
        {"grey gamma 1.8 PNG, 16-bit grey and alpha", TestProfile::Grey18, Container::PNG16, 2},
        {"grey gamma 1.8 PNG, 8-bit grey", TestProfile::Grey18, Container::PNG8, 1},
        // Tables, and a matrix of imaginary primaries: what a primary or white gives alone says
        // nothing of whether the profile can be used.
        {"version 2 table JPEG", TestProfile::NegativeTableV2, Container::JPEG, 3},
        {"version 2 table PNG, 8-bit RGBA", TestProfile::NegativeTableV2, Container::PNG8, 4},
        {"version 2 table PNG, 16-bit RGB", TestProfile::NegativeTableV2, Container::PNG16, 3},
        {"version 2 matrix and table JPEG", TestProfile::MatrixAndTableV2, Container::JPEG, 3},
        {"version 2 matrix and table PNG, 8-bit RGB", TestProfile::MatrixAndTableV2, Container::PNG8, 3},
        {"version 4 table JPEG", TestProfile::LabTableV4, Container::JPEG, 3},
        {"version 4 table PNG, 8-bit RGB", TestProfile::LabTableV4, Container::PNG8, 3},
        {"version 4 table PNG, 16-bit interlaced RGBA", TestProfile::LabTableV4, Container::PNG16Interlaced, 4},
        {"imaginary primaries JPEG", TestProfile::ImaginaryBlue, Container::JPEG, 3},
        {"imaginary primaries PNG, 8-bit RGBA", TestProfile::ImaginaryBlue, Container::PNG8, 4},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> profile = imageio_test::makeProfile(c.profile);
        std::string messages;
        const std::vector<std::uint8_t> file = encode(c.container, c.channels, profile);
        if (c.container == Container::JPEG) {
            EXPECT_EQ(app2Segments(file), c.profile == TestProfile::Gamma18 ? 2u : 1u);
        }
        const Decoded tagged = decode(file, &messages);
        const Decoded untagged = decode(encode(c.container, c.channels, {}));
        EXPECT_EQ(messages, "");
        ASSERT_EQ(tagged.width, kWidth);
        const std::vector<std::uint8_t> expected = imageio_test::convertToSRGB(profile, sourceSamples(c, untagged));
        int worst = 0;
        for (std::size_t p = 0; p < kWidth * kHeight; ++p) {
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(tagged.rgba[p * 4 + k]) - int(expected[p * 3 + k])));
            ASSERT_EQ(tagged.rgba[p * 4 + 3], untagged.rgba[p * 4 + 3]) << "alpha of pixel " << p;
        }
        EXPECT_LE(worst, 2);
        // The profile matters to these samples: reading them as sRGB would be far off.
        EXPECT_GE(colourDistance(tagged.rgba, untagged.rgba), 10);
        if (c.channels % 2 == 0) {
            // Premultiplied after the conversion, not before.
            const Decoded premultiplied = decode(file, nullptr, ImageIOAlpha::Premultiplied);
            std::vector<std::uint8_t> straight = tagged.rgba;
            ImageIOPremultiply(straight.data(), kWidth * kHeight);
            EXPECT_EQ(premultiplied.rgba, straight);
        }
    }
}

// A PNG without a profile but with chromaticities and a gamma reads as the profile they describe.
TEST_F(ImageIOColour, APNGsChromaticitiesWithItsGammaAreItsProfile)
{
    const std::vector<double> wide = imageio_test::profileChromaticities(TestProfile::WideP3);
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        imageio_test::PNGOptions options;
        options.channels = channels;
        options.bitDepth = 8;
        options.gamma = 0.55556;
        options.chromaticities = wide;
        const std::vector<std::uint8_t> samples = pictureSamples(channels);
        std::string messages;
        const Decoded decoded =
            decode(imageio_test::encodePNG(std::vector<std::uint16_t>(samples.begin(), samples.end()), kWidth, kHeight,
                                           options),
                   &messages);
        EXPECT_EQ(messages, "");
        std::vector<double> source;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (channels == 3 || i % 4 != 3) source.push_back(samples[i] / 255.0);
        const std::vector<std::uint8_t> expected =
            imageio_test::convertToSRGB(imageio_test::makeProfileFromChromaticities(wide, 0.55556), source);
        int worst = 0;
        for (std::size_t p = 0; p < kWidth * kHeight; ++p)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(decoded.rgba[p * 4 + k]) - int(expected[p * 3 + k])));
        EXPECT_LE(worst, 2);
    }
}

// CMYK through its profile, plain or inverted as Adobe's applications store it. Flat blocks keep
// their samples through the compression, so the conversion is held to the samples written.
TEST_F(ImageIOColour, ACMYKPhotoReadsThroughItsCMYKProfile)
{
    static const std::uint8_t inks[8][4] = {{0, 0, 0, 0},     {255, 0, 0, 0},    {0, 255, 0, 0}, {0, 0, 255, 0},
                                            {40, 90, 10, 30}, {200, 20, 120, 0}, {0, 0, 0, 255}, {70, 70, 70, 70}};
    const std::size_t width = 32, height = 16;
    std::vector<std::uint8_t> samples;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            samples.insert(samples.end(), inks[(y / 8) * 4 + x / 8], inks[(y / 8) * 4 + x / 8] + 4);
    const std::vector<std::uint8_t> profile = imageio_test::makeProfile(TestProfile::CMYK);
    std::vector<double> blockInks;
    for (const auto& ink : inks)
        for (int k = 0; k < 4; ++k) blockInks.push_back(ink[k] / 255.0);
    const std::vector<std::uint8_t> expected = imageio_test::convertToSRGB(profile, blockInks);
    for (imageio_test::JPEGColour colour : {imageio_test::JPEGColour::CMYK, imageio_test::JPEGColour::AdobeCMYK}) {
        SCOPED_TRACE(colour == imageio_test::JPEGColour::CMYK ? "plain" : "Adobe's");
        imageio_test::JPEGOptions options;
        options.colour = colour;
        options.quality = 100;
        options.iccProfile = profile;
        std::string messages;
        const std::vector<std::uint8_t> file = imageio_test::encodeJPEG(samples, width, height, options);
        EXPECT_EQ(app2Segments(file), 2u);
        const Decoded decoded = decode(file, &messages);
        EXPECT_EQ(messages, "");
        for (std::size_t block = 0; block < 8; ++block) {
            const std::size_t x = (block % 4) * 8 + 3, y = (block / 4) * 8 + 3;
            const std::uint8_t* pixel = &decoded.rgba[(y * width + x) * 4];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[k], expected[block * 3 + k], 2) << "block " << block;
            EXPECT_EQ(pixel[3], 255);
        }
    }
}

// sRGB said any way (its ICC profile, a PNG's sRGB chunk, a cHRM of sRGB's primaries with sRGB's
// gamma) changes nothing: the stored pixels, exactly, and nothing said.
TEST_F(ImageIOColour, SRGBAndUntaggedPhotosKeepTheirStoredPixels)
{
    const std::vector<std::uint8_t> sRGB = imageio_test::makeProfile(TestProfile::SRGB);
    for (Container container : {Container::JPEG, Container::PNG8, Container::PNG16}) {
        SCOPED_TRACE(int(container));
        const int channels = container == Container::JPEG ? 3 : 4;
        std::string messages;
        EXPECT_EQ(decode(encode(container, channels, sRGB), &messages).rgba,
                  decode(encode(container, channels, {})).rgba);
        EXPECT_EQ(messages, "");
    }
    const std::vector<std::uint8_t> samples = pictureSamples(4);
    const std::vector<std::uint16_t> eight(samples.begin(), samples.end());
    imageio_test::PNGOptions plain;
    plain.channels = 4;
    plain.bitDepth = 8;
    imageio_test::PNGOptions chunk = plain;
    chunk.sRGB = true;
    imageio_test::PNGOptions primaries = plain;
    primaries.gamma = 1 / 2.2;
    primaries.chromaticities = imageio_test::profileChromaticities(TestProfile::SRGB);
    const Decoded untagged = decode(imageio_test::encodePNG(eight, kWidth, kHeight, plain));
    EXPECT_EQ(untagged.rgba, std::vector<std::uint8_t>(samples.begin(), samples.end()));
    for (const imageio_test::PNGOptions& options : {chunk, primaries}) {
        std::string messages;
        EXPECT_EQ(decode(imageio_test::encodePNG(eight, kWidth, kHeight, options), &messages).rgba, untagged.rgba);
        EXPECT_EQ(messages, "");
    }
}

// A profile that cannot be used leaves the photo read as sRGB, with one line naming the file.
TEST_F(ImageIOColour, AProfileThatCannotBeUsedIsIgnoredWithOneLine)
{
    std::vector<std::uint8_t> damaged = imageio_test::makeProfile(TestProfile::WideP3);
    std::memcpy(&damaged[36], "xxxx", 4);  // the header's 'acsp'
    std::vector<std::uint8_t> cutShort = imageio_test::makeProfile(TestProfile::WideP3);
    cutShort.resize(cutShort.size() / 2);
    const std::vector<std::uint8_t> cmyk = imageio_test::makeProfile(TestProfile::CMYK);

    const std::vector<std::uint8_t> rgb = pictureSamples(3);
    imageio_test::JPEGOptions plainJPEG;
    const std::vector<std::uint8_t> untaggedJPEG = imageio_test::encodeJPEG(rgb, kWidth, kHeight, plainJPEG);
    auto jpegWith = [&](const std::vector<std::uint8_t>& profile, std::vector<std::vector<std::uint8_t>> app2 = {}) {
        imageio_test::JPEGOptions options;
        options.iccProfile = profile;
        options.app2 = std::move(app2);
        return imageio_test::encodeJPEG(rgb, kWidth, kHeight, options);
    };
    // The first of two segments, the second never written.
    std::vector<std::uint8_t> firstOfTwo = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 2};
    firstOfTwo.insert(firstOfTwo.end(), cutShort.begin(), cutShort.end());

    const std::vector<std::uint16_t> eight(rgb.begin(), rgb.end());
    imageio_test::PNGOptions plainPNG;
    plainPNG.channels = 3;
    plainPNG.bitDepth = 8;
    const std::vector<std::uint8_t> untaggedPNG = imageio_test::encodePNG(eight, kWidth, kHeight, plainPNG);
    std::vector<std::uint8_t> cutStream = imageio_test::iccpChunkData(imageio_test::makeProfile(TestProfile::WideP3));
    cutStream.resize(cutStream.size() - 20);

    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const std::vector<std::uint8_t>& untagged;
        const char* reason;
    } cases[] = {
        {"JPEG, damaged header", jpegWith(damaged), untaggedJPEG, "damaged, cut short or no ICC profile"},
        {"JPEG, cut short", jpegWith(cutShort), untaggedJPEG, "it cannot be converted to sRGB"},
        {"JPEG, a segment missing", jpegWith({}, {firstOfTwo}), untaggedJPEG, "incomplete or out of order"},
        {"JPEG, CMYK profile on RGB", jpegWith(cmyk), untaggedJPEG, "a profile for CMYK on a picture in RGB"},
        {"PNG, damaged header",
         imageio_test::withChunkAfterHeader(untaggedPNG, "iCCP", imageio_test::iccpChunkData(damaged)), untaggedPNG,
         "damaged, cut short or no ICC profile"},
        {"PNG, compressed data cut", imageio_test::withChunkAfterHeader(untaggedPNG, "iCCP", cutStream), untaggedPNG,
         "compressed data are damaged"},
        {"PNG, checksum wrong",
         imageio_test::withChunkAfterHeader(
             untaggedPNG, "iCCP", imageio_test::iccpChunkData(imageio_test::makeProfile(TestProfile::WideP3)), true),
         untaggedPNG, "iCCP chunk is damaged"},
        // Readable, but a black, flat or garbled photo through them.
        {"JPEG, primaries of zero", jpegWith(imageio_test::makeProfile(TestProfile::ZeroPrimaries)), untaggedJPEG,
         "a primary colour is black"},
        {"JPEG, two primaries the same", jpegWith(imageio_test::makeProfile(TestProfile::SamePrimaries)),
         untaggedJPEG, "its primaries cannot be told apart"},
        {"JPEG, gamma 0", jpegWith(imageio_test::makeProfile(TestProfile::GammaZero)), untaggedJPEG,
         "a tone curve is flat"},
        {"PNG, curves turning back",
         imageio_test::withChunkAfterHeader(
             untaggedPNG, "iCCP", imageio_test::iccpChunkData(imageio_test::makeProfile(TestProfile::BackwardCurve))),
         untaggedPNG, "a tone curve turns back"},
        {"PNG, a table of zeros",
         imageio_test::withChunkAfterHeader(
             untaggedPNG, "iCCP", imageio_test::iccpChunkData(imageio_test::makeProfile(TestProfile::ZeroTable))),
         untaggedPNG, "it turns every colour into one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        const Decoded decoded = decode(c.file, &messages);
        EXPECT_EQ(decoded.rgba, decode(c.untagged).rgba);
        const std::string path = (dir_ / ("photo" + std::to_string(files_ - 2))).string();
        EXPECT_EQ(messages.rfind(path + ": its colour profile cannot be used (", 0), 0u) << messages;
        EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
        EXPECT_NE(messages.find("); its colours are taken as sRGB\n"), std::string::npos) << messages;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
        // Read again, the file is not reported again.
        EXPECT_EQ(decodeFile(path, &messages).rgba, decoded.rgba);
        EXPECT_EQ(messages, "");
    }
}

// What the writer makes says sRGB, perceptual, right after the header.
TEST(ImageIOColourWriting, APNGWrittenIsTaggedSRGB)
{
    const std::vector<std::uint8_t> rgba(4 * 3 * 2, 200);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(ImageIOEncodePNG(rgba.data(), 3, 2, &png));
    const std::uint8_t chunk[] = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
    ASSERT_GE(png.size(), 33u + sizeof chunk);
    EXPECT_EQ(std::memcmp(png.data() + 33, chunk, sizeof chunk), 0);
}

}  // namespace

}  // namespace tessel
