/*
 * Builds the benchmark's two JPEG photos: a Display P3 ICC profile made with LittleCMS, rows of
 * synthetic photo-like pixels, and a libjpeg compressor that embeds the profile in one file and
 * leaves it out of the other. Each file is written under a ".partial" name and renamed into place
 * only after a successful close, so a file already at the final path is taken as finished and not
 * rebuilt.
 */
#include "ImageIOBenchPhoto.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>

namespace tessel {

namespace {

// Display P3: P3's primaries, D65, sRGB's tone curve, as a phone embeds it.
std::vector<std::uint8_t> displayP3Profile()
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    // Parametric curve type 4: Y = (aX + b)^gamma from X = d up, and Y = cX below d; the array
    // holds gamma, a, b, c, d in that order.
    const cmsFloat64Number sRGBCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, sRGBCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    std::vector<std::uint8_t> bytes;
    if (!profile) return bytes;
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Display P3");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsUInt32Number length = 0;
    // The first call, with no buffer, only reports the size; the second fills a buffer of that
    // size, and if it fails the bytes are cleared, so the caller gives up.
    if (cmsSaveProfileToMem(profile, nullptr, &length)) {
        bytes.resize(length);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &length)) bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

// A photo's rows: broad colour fields, finer texture and sensor grain, so that the file compresses
// as a photo does (about 3 bits a pixel at quality 92) and decodes at a photo's speed.
void photoRow(std::size_t y, std::size_t width, std::uint32_t* seed, std::uint8_t* row)
{
    for (std::size_t x = 0; x < width; ++x) {
        *seed ^= *seed << 13;
        *seed ^= *seed >> 17;
        *seed ^= *seed << 5;
        const double grain = double(*seed % 17) - 8;
        const double fx = double(x), fy = double(y);
        // Fine texture of amplitude 18 whose vertical phase drifts slowly with x, so its stripes
        // bend instead of tiling.
        const double texture = 18 * std::sin(fx * 0.051) * std::sin(fy * 0.043 + std::sin(fx * 0.002) * 3);
        // One slow diagonal wave per channel, each centred near mid-grey, forms the broad colour
        // fields.
        const double field[3] = {128 + 100 * std::sin(fx * 0.0011 + fy * 0.0007),
                                 120 + 90 * std::sin(fx * 0.0008 - fy * 0.0013 + 1),
                                 110 + 95 * std::sin(fx * 0.0005 + fy * 0.0017 + 2)};
        for (int c = 0; c < 3; ++c) {
            const double v = field[c] + texture + grain;
            // Clamped before the cast because the blue sum can fall below zero: 110 - 95 - 18 - 8
            // = -11.
            row[x * 3 + c] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

bool writePhoto(const std::string& path, std::size_t width, std::size_t height, const std::vector<std::uint8_t>& icc)
{
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);  // colour at half resolution (4:2:0), as phones store it
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    if (!icc.empty()) jpeg_write_icc_profile(&info, icc.data(), unsigned(icc.size()));
    std::vector<std::uint8_t> row(width * 3);
    // The same fixed seed for each call, so the tagged and untagged photos get identical pixels.
    std::uint32_t seed = 2463534242u;
    while (info.next_scanline < info.image_height) {
        photoRow(info.next_scanline, width, &seed, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const bool written = std::fclose(file) == 0;
    std::error_code error;
    // Renamed only after a successful close, so the final name appears only once the file is
    // whole; a failed rename leaves the partial file behind.
    if (written) std::filesystem::rename(partial, path, error);
    return written && !error;
}

}  // namespace

ImageIOBenchPhotos ImageIOMakeBenchPhotos(const std::string& dir, std::size_t width, std::size_t height)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ImageIOBenchPhotos photos{dir + "/photo-" + size + "-display-p3.jpg", dir + "/photo-" + size + "-untagged.jpg"};
    const std::vector<std::uint8_t> p3 = displayP3Profile();
    // Without a profile neither photo is made, and the caller gets empty paths.
    if (p3.empty()) return {};
    // A file already present is kept, so the photos are made once and reused from one run to the
    // next.
    if (!std::filesystem::exists(photos.tagged) && !writePhoto(photos.tagged, width, height, p3)) return {};
    if (!std::filesystem::exists(photos.untagged) && !writePhoto(photos.untagged, width, height, {})) return {};
    return photos;
}

}  // namespace tessel
