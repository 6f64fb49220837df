#pragma once
// What examining a profile for one layout of samples found: the transform of its colours to sRGB,
// none where the profile is sRGB's, or why it cannot be used. Never changed once made, so every
// decoding thread, and every strip of a picture, runs the one transform at once: each LittleCMS
// call copies the transform's one-pixel cache and writes only its own.

#include "ImageIO/ImageIOColourConversion.h"

#include <string>

#include <lcms2.h>

namespace tessel {

struct ImageIOColourTransform {
    ImageIOColourTransform();
    ~ImageIOColourTransform();
    ImageIOColourTransform(const ImageIOColourTransform&) = delete;
    ImageIOColourTransform& operator=(const ImageIOColourTransform&) = delete;

    // Its own, whatever thread made it: the library's complaints stay in it.
    cmsContext context = nullptr;
    // Null when the profile is sRGB's or cannot be used (`problem` says why).
    cmsHTRANSFORM transform = nullptr;
    ImageIOColourSamples samples = ImageIOColourSamples::RGBA8;
    bool greyProfile = false;
    // RGB in, RGB out: RGBA pixels are packed for it a piece at a time, alpha copied by us.
    bool packedRGB = false;
    std::string problem;
};

}  // namespace tessel
