#pragma once
// A photo's own colours turned into sRGB as its rows are decoded, through LittleCMS 2: the
// readers ask for the conversion of an image's ICC profile (or a PNG's chromaticities and gamma)
// and run its rows through it, in strips on several threads (ImageIOColourStrips), before
// premultiplying. A profile is examined once while the cache keeps it, not once a photo. The
// rest of the system is sRGB, so a profile that already describes sRGB makes no conversion and the
// pixels stay as stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessel {

// What the decoder's rows hold, and so which profiles fit them.
enum class ImageIOColourSamples {
    RGBA8,          // R, G, B, A; a grey picture's grey repeated in R, G and B
    RGBA16,         // the same in native-endian 16-bit samples
    CMYK8,          // amounts of ink (0: none)
    InvertedCMYK8,  // as Adobe's applications store them (255: no ink)
};

// A PNG's cHRM chunk: the white point's and the primaries' x, y.
struct ImageIOChromaticities {
    double whiteX = 0, whiteY = 0, redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;
};

struct ImageIOColourTransform;

class ImageIOColourConversion {
public:
    // From an embedded ICC profile, for a picture in grey (one sample repeated) or in colour. Null
    // when the profile is sRGB's (within a level everywhere), or with *problem set (in our words)
    // when it cannot be read, does not fit the picture or would wreck it.
    static std::unique_ptr<ImageIOColourConversion>
    fromICC(const void* profile, std::size_t length, ImageIOColourSamples samples, bool grey, std::string* problem);
    // From chromaticities and a gamma as a PNG's gAMA stores it (the exponent that encoded the
    // samples; sRGB's 1 / 2.2 stands for sRGB's own curve, as libpng takes it).
    static std::unique_ptr<ImageIOColourConversion> fromChromaticities(const ImageIOChromaticities& chromaticities,
                                                                       double fileGamma, ImageIOColourSamples samples,
                                                                       bool grey, std::string* problem);
    ~ImageIOColourConversion();
    ImageIOColourConversion(const ImageIOColourConversion&) = delete;
    ImageIOColourConversion& operator=(const ImageIOColourConversion&) = delete;

    // `width` pixels of the samples given at creation into straight-alpha RGBA 8-bit; `from` may be
    // `to` except for 16-bit samples. Alpha is kept (opaque for CMYK). Rows may be converted on
    // several threads at once; each pixel comes out the same however the rows are shared.
    void convertRow(const void* from, std::uint8_t* to, std::size_t width) const;

    // How many profiles (or chromaticities) have been examined since the process started: one seen
    // again for the same samples, while it is kept, adds none.
    static std::size_t profilesExamined();

private:
    struct State;
    explicit ImageIOColourConversion(std::unique_ptr<State> state);
    // The conversion examining found: null for sRGB's profile, or with *problem set.
    static std::unique_ptr<ImageIOColourConversion> answer(std::shared_ptr<const ImageIOColourTransform> made,
                                                           std::string* problem);
    std::unique_ptr<State> state_;
};

// The one line a reader logs for a profile it ignores, once a file: `name` is the file's path
// (empty for bytes in memory, reported each time).
void ImageIOReportIgnoredProfile(const std::string& name, const std::string& problem);

}  // namespace tessel
