// Photos large enough to be converted in strips on several threads: the pixels are those the
// conversion gives row by row on one thread, and those LittleCMS gives for the whole picture in one
// call; the rows a reader tells of are final; a failed read leaves nothing writing into the pixels
// it gave back. Profiles are examined once for the photos that share them, while the cache keeps
// them.
#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOColourConversion.h"

#include "ImageIOColourFixtures.h"
#include "ImageIOFixtures.h"
#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tessel {

namespace {

using imageio_test::TestProfile;

// Some four strips of rows.
constexpr std::size_t kWidth = 1000, kHeight = 900;

// `channels` samples a pixel (1 grey, 3 RGB, 4 RGBA) of every hue and level, saturated along the
// top rows, alpha varied in every fourth column.
std::vector<std::uint8_t> pictureSamples(int channels, std::size_t width = kWidth, std::size_t height = kHeight)
{
    std::vector<std::uint8_t> samples;
    samples.reserve(width * height * std::size_t(channels));
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t rgb[3] = {std::uint8_t(x * 7 + y * 3), std::uint8_t(x * x / 31 + y * 5),
                                   std::uint8_t(x * y / 97 + 40)};
            if (y < 8) {
                const unsigned corner = unsigned(x / 8 % 8);
                for (int k = 0; k < 3; ++k) rgb[k] = (corner >> k & 1) ? 255 : 0;
            }
            if (channels == 1) samples.push_back(rgb[1]);
            if (channels >= 3) samples.insert(samples.end(), rgb, rgb + 3);
            if (channels == 4) samples.push_back(x % 4 == 1 ? std::uint8_t(x * y * 13 + 9) : 255);
        }
    return samples;
}

enum class Container { JPEG, GreyJPEG, PNG8RGB, PNG8RGBA, PNG8Interlaced, PNG16Interlaced };

struct Photo {
    std::vector<std::uint8_t> tagged, untagged;
    int channels = 3;
};

Photo makePhoto(Container container, const std::vector<std::uint8_t>& profile)
{
    Photo photo;
    if (container == Container::JPEG || container == Container::GreyJPEG) {
        imageio_test::JPEGOptions options;
        options.colour = container == Container::JPEG ? imageio_test::JPEGColour::RGB : imageio_test::JPEGColour::Grey;
        options.fullChroma = false;
        photo.channels = container == Container::JPEG ? 3 : 1;
        const std::vector<std::uint8_t> samples = pictureSamples(photo.channels);
        photo.untagged = imageio_test::encodeJPEG(samples, kWidth, kHeight, options);
        options.iccProfile = profile;
        photo.tagged = imageio_test::encodeJPEG(samples, kWidth, kHeight, options);
        return photo;
    }
    imageio_test::PNGOptions options;
    photo.channels = options.channels = container == Container::PNG8RGB ? 3 : 4;
    options.bitDepth = container == Container::PNG16Interlaced ? 16 : 8;
    options.interlaced = container == Container::PNG8Interlaced || container == Container::PNG16Interlaced;
    const std::vector<std::uint8_t> narrow = pictureSamples(photo.channels);
    std::vector<std::uint16_t> samples(narrow.begin(), narrow.end());
    if (options.bitDepth == 16)
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint16_t(samples[i] * 257 - i % 97);
    photo.untagged = imageio_test::encodePNG(samples, kWidth, kHeight, options);
    options.iccProfile = profile;
    photo.tagged = imageio_test::encodePNG(samples, kWidth, kHeight, options);
    return photo;
}

// The samples a reader converts, as the untagged twin holds them (RGBA, 8 or 16 bits a sample).
std::vector<std::uint8_t> storedSamples(Container container)
{
    if (container != Container::PNG16Interlaced) return {};
    const std::vector<std::uint8_t> narrow = pictureSamples(4);
    std::vector<std::uint8_t> wide(narrow.size() * 2);
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const auto sample = std::uint16_t(narrow[i] * 257 - i % 97);
        std::memcpy(&wide[i * 2], &sample, 2);
    }
    return wide;
}

// The photo's pixels as the conversion gives them row by row on this thread, from what its
// untagged twin decodes to.
std::vector<std::uint8_t> convertedRowByRow(Container container, const Photo& photo,
                                            const std::vector<std::uint8_t>& profile)
{
    std::vector<std::uint8_t> samples = storedSamples(container);
    const bool wide = !samples.empty();
    if (!wide) samples = imageio_test::decode(photo.untagged).rgba;
    std::string problem;
    const auto colour = ImageIOColourConversion::fromICC(
        profile.data(), profile.size(), wide ? ImageIOColourSamples::RGBA16 : ImageIOColourSamples::RGBA8,
        photo.channels == 1, &problem);
    EXPECT_TRUE(colour) << problem;
    if (!colour) return {};
    std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
    const std::size_t fromRow = kWidth * 4 * (wide ? 2 : 1);
    for (std::size_t y = 0; y < kHeight; ++y) colour->convertRow(&samples[y * fromRow], &rgba[y * kWidth * 4], kWidth);
    return rgba;
}

// LittleCMS's own conversion of RGBA 8-bit pixels to sRGB, the whole picture in one call.
std::vector<std::uint8_t> convertedByTheLibrary(const std::vector<std::uint8_t>& profile,
                                                const std::vector<std::uint8_t>& rgba)
{
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGBA_8, sRGB, TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    std::vector<std::uint8_t> out(rgba.size());
    if (transform) cmsDoTransform(transform, rgba.data(), out.data(), cmsUInt32Number(rgba.size() / 4));
    if (transform) cmsDeleteTransform(transform);
    cmsCloseProfile(sRGB);
    cmsCloseProfile(from);
    return out;
}

// The first row of `a` that differs from `b`'s, or kHeight.
std::size_t firstDifferentRow(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size()) return 0;
    for (std::size_t y = 0; y < kHeight; ++y)
        if (std::memcmp(&a[y * kWidth * 4], &b[y * kWidth * 4], kWidth * 4) != 0) return y;
    return kHeight;
}

// The profile with its creation date set to 1 January of `year`, midnight: the same colours in
// bytes no other test uses. LittleCMS stamps the moment of saving into the header's whole date
// (year to second, six big-endian numbers from byte 24), so every one is set: a profile made again
// a second later must still be the same bytes.
std::vector<std::uint8_t> datedProfile(TestProfile kind, int year)
{
    std::vector<std::uint8_t> profile = imageio_test::makeProfile(kind);
    const int date[6] = {year, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        profile[24 + 2 * i] = std::uint8_t(date[i] >> 8);
        profile[25 + 2 * i] = std::uint8_t(date[i]);
    }
    return profile;
}

class ImageIOColourStrips : public imageio_test::FolderTest {
protected:
    std::string write(const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (dir_ / ("photo" + std::to_string(files_++))).string();
        EXPECT_TRUE(imageio_test::writeFile(path, bytes));
        return path;
    }
    int files_ = 0;
};

TEST_F(ImageIOColourStrips, APhotoConvertedInStripsHasThePixelsOfOneThreadRowByRow)
{
    const std::vector<std::uint8_t> p3 = imageio_test::makeProfile(TestProfile::WideP3);
    const std::vector<std::uint8_t> gamma18 = imageio_test::makeProfile(TestProfile::Gamma18);
    const std::vector<std::uint8_t> grey = imageio_test::makeProfile(TestProfile::Grey18);
    const struct {
        const char* name;
        Container container;
        const std::vector<std::uint8_t>& profile;
        ImageIOAlpha alpha;
    } cases[] = {
        {"JPEG", Container::JPEG, p3, ImageIOAlpha::Straight},
        {"JPEG, gamma 1.8 as a table", Container::JPEG, gamma18, ImageIOAlpha::Straight},
        {"grey JPEG", Container::GreyJPEG, grey, ImageIOAlpha::Straight},
        {"8-bit RGB PNG", Container::PNG8RGB, p3, ImageIOAlpha::Straight},
        {"8-bit RGBA PNG, premultiplied", Container::PNG8RGBA, p3, ImageIOAlpha::Premultiplied},
        {"8-bit interlaced RGBA PNG, premultiplied", Container::PNG8Interlaced, p3, ImageIOAlpha::Premultiplied},
        {"16-bit interlaced RGBA PNG", Container::PNG16Interlaced, p3, ImageIOAlpha::Straight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Photo photo = makePhoto(c.container, c.profile);
        std::vector<std::uint8_t> expected = convertedRowByRow(c.container, photo, c.profile);
        ASSERT_EQ(expected.size(), kWidth * kHeight * 4);
        // The library's RGBA path, which the reader's RGB one must match.
        if (c.container == Container::JPEG || c.container == Container::PNG8RGBA) {
            const std::vector<std::uint8_t> samples = imageio_test::decode(photo.untagged).rgba;
            EXPECT_EQ(firstDifferentRow(expected, convertedByTheLibrary(c.profile, samples)), kHeight);
        }
        if (c.alpha == ImageIOAlpha::Premultiplied) ImageIOPremultiply(expected.data(), kWidth * kHeight);

        // Each time the reader tells of finished rows, the rows it has newly told of are final.
        std::vector<std::uint8_t> pixels;
        std::size_t told = 0, wrongRow = kHeight;
        bool backwards = false;
        ImageIOOrientation orientation;
        std::string error;
        ASSERT_TRUE(ImageIODecodeFileStored(
            write(photo.tagged),
            [&](std::size_t width, std::size_t height) -> void* {
                pixels.assign(width * height * 4, 0);
                return pixels.data();
            },
            c.alpha, &orientation, &error,
            [&](std::size_t rows) {
                backwards = backwards || rows <= told;
                for (std::size_t y = told; y < rows && wrongRow == kHeight; ++y)
                    if (std::memcmp(&pixels[y * kWidth * 4], &expected[y * kWidth * 4], kWidth * 4) != 0) wrongRow = y;
                told = rows;
            }))
            << error;
        EXPECT_EQ(firstDifferentRow(pixels, expected), kHeight);
        EXPECT_EQ(wrongRow, kHeight) << "a row told of before it was converted";
        EXPECT_FALSE(backwards);
        EXPECT_EQ(told, kHeight);
    }
}

TEST_F(ImageIOColourStrips, PhotosOpenedOnSeveralThreadsAtOnceEachReadWhole)
{
    const std::vector<std::uint8_t> profile = imageio_test::makeProfile(TestProfile::WideP3);
    const Photo photo = makePhoto(Container::JPEG, profile);
    const std::vector<std::uint8_t> expected = convertedRowByRow(Container::JPEG, photo, profile);
    const std::string path = write(photo.tagged);
    constexpr int kThreads = 4;
    std::vector<std::vector<std::uint8_t>> opened(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                imageio_test::Image image;
                if (ImageIODecodeFile(path, imageio_test::into(&image)) && (round == 0 || image.rgba != opened[t]))
                    opened[t] = std::move(image.rgba);
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(firstDifferentRow(opened[t], expected), kHeight) << "thread " << t;
}

// A file cut short fails, and once the read has returned nothing writes into the pixels it was
// given: the caller frees them next.
TEST_F(ImageIOColourStrips, APhotoCutShortFailsAndLeavesItsPixelsAlone)
{
    const std::vector<std::uint8_t> profile = imageio_test::makeProfile(TestProfile::WideP3);
    for (Container container : {Container::JPEG, Container::PNG8RGBA}) {
        SCOPED_TRACE(int(container));
        std::vector<std::uint8_t> cut = makePhoto(container, profile).tagged;
        cut.resize(cut.size() * 3 / 5);
        std::vector<std::uint8_t> pixels;
        std::string error;
        EXPECT_FALSE(ImageIODecodeFile(
            write(cut),
            [&](std::size_t width, std::size_t height) -> void* {
                pixels.assign(width * height * 4, 0);
                return pixels.data();
            },
            &error));
        EXPECT_FALSE(error.empty());
        const std::vector<std::uint8_t> returned = pixels;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(firstDifferentRow(pixels, returned), kHeight);
    }
}

TEST_F(ImageIOColourStrips, AProfileIsExaminedOnceForThePhotosThatShareIt)
{
    const std::vector<std::uint8_t> p3 = datedProfile(TestProfile::WideP3, 2001);
    const std::vector<std::uint8_t> sRGB = datedProfile(TestProfile::SRGB, 2001);
    auto jpeg = [](const std::vector<std::uint8_t>& profile, int seed) {
        imageio_test::JPEGOptions options;
        options.iccProfile = profile;
        std::vector<std::uint8_t> samples = pictureSamples(3, 24, 16);
        for (std::uint8_t& sample : samples) sample = std::uint8_t(sample + seed);
        return imageio_test::encodeJPEG(samples, 24, 16, options);
    };
    const std::size_t before = ImageIOColourConversion::profilesExamined();
    const std::string first = write(jpeg(p3, 0)), second = write(jpeg(p3, 50));
    imageio_test::Image image;
    for (const std::string& path : {first, first, second})
        ASSERT_TRUE(ImageIODecodeFile(path, imageio_test::into(&image)));
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 1);

    // "Is it sRGB's?" is asked once too; its photos keep their stored pixels.
    const std::vector<std::uint8_t> srgbPhoto = jpeg(sRGB, 0);
    EXPECT_EQ(imageio_test::decode(srgbPhoto).rgba, imageio_test::decode(jpeg({}, 0)).rgba);
    EXPECT_EQ(imageio_test::decode(srgbPhoto).rgba, imageio_test::decode(jpeg({}, 0)).rgba);
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 2);

    // The same profile on 16-bit samples is another transform.
    imageio_test::PNGOptions options;
    options.channels = 3;
    options.iccProfile = p3;
    const std::vector<std::uint16_t> wide(24 * 16 * 3, 30000);
    imageio_test::decode(imageio_test::encodePNG(wide, 24, 16, options));
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 3);
    ASSERT_TRUE(ImageIODecodeFile(first, imageio_test::into(&image)));
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 3);
}

TEST_F(ImageIOColourStrips, OnlyTheProfilesMostRecentlyUsedAreKept)
{
    auto open = [](int year) {
        imageio_test::JPEGOptions options;
        options.iccProfile = datedProfile(TestProfile::WideP3, year);
        imageio_test::decode(imageio_test::encodeJPEG(pictureSamples(3, 8, 8), 8, 8, options));
    };
    const std::size_t before = ImageIOColourConversion::profilesExamined();
    for (int year = 1990; year < 1998; ++year) open(year);
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 8);
    open(1990);  // the least recently used of eight, kept
    open(1998);  // a ninth, for which 1991 goes
    open(1990);
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 9);
    open(1991);
    EXPECT_EQ(ImageIOColourConversion::profilesExamined(), before + 10);
}

}  // namespace

}  // namespace tessel
