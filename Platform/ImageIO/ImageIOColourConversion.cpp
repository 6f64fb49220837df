// Each profile is examined in a LittleCMS context of its own, whatever thread decodes, once for
// each layout of samples while the cache keeps it. A profile that would wreck the photo (flat or
// backward curves, primaries of black or without an inverse, a conversion that makes every colour
// one) is refused as an unreadable one is; any other the library can convert from is used, tables
// of version 2 and 4 as well as matrices.
#include "ImageIO/ImageIOColourConversion.h"
#include "Dispatch/DispatchShutdown.h"

#include "ImageIO/ImageIOColourTransformCache.h"

#include "Foundation/NSLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include <lcms2.h>

namespace tessel {

namespace {

// The perceptual intent, which OUT's sRGB chunk names too. Whether a profile is sRGB's is asked
// colorimetrically: a profile whose perceptual table departs from sRGB still describes sRGB.
constexpr cmsUInt32Number kIntent = INTENT_PERCEPTUAL;

// A grey sample followed by three bytes the conversion does not read (its copies, then alpha).
constexpr cmsUInt32Number kGreyInRGBA8 = COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1);
constexpr cmsUInt32Number kGreyInRGBA16 = COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(2);

struct ProfileHandle {
    cmsHPROFILE profile = nullptr;
    ~ProfileHandle()
    {
        if (profile) cmsCloseProfile(profile);
    }
};

// A conversion's context keeps the library's complaints to itself: the reader gives one reason,
// in our words, for the profile it ignores.
void dropMessage(cmsContext, cmsUInt32Number, const char*) {}

// The global context's complaints (made by code that names no context) go to our log, not to
// stderr as the library's default would.
void logLibraryMessage(cmsContext, cmsUInt32Number, const char* text)
{
    NSLog("%s %@", "LittleCMS:", text ? text : "an error without a message");
}

void routeLibraryMessagesToTheLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] { cmsSetLogErrorHandler(logLibraryMessage); });
}

const char* spaceName(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigRgbData: return "RGB";
    case cmsSigGrayData: return "grey";
    case cmsSigCmykData: return "CMYK";
    default: return "another colour space";
    }
}

bool isCMYK(ImageIOColourSamples samples)
{
    return samples == ImageIOColourSamples::CMYK8 || samples == ImageIOColourSamples::InvertedCMYK8;
}

// Whether the profile describes the picture's samples: CMYK for CMYK, grey or RGB for a grey
// picture (its grey repeated), RGB for a colour one.
bool fits(cmsColorSpaceSignature space, ImageIOColourSamples samples, bool grey)
{
    if (isCMYK(samples)) return space == cmsSigCmykData;
    return space == cmsSigRgbData || (grey && space == cmsSigGrayData);
}

// Why a tone curve would wreck the picture, or empty: one that turns back (a darker output for a
// brighter sample) or spans less than half the range (flat, as a gamma of 0 is).
const char* curveProblem(const cmsToneCurve* curve)
{
    constexpr int kSteps = 256;
    const float first = cmsEvalToneCurveFloat(curve, 0.0f);
    float highest = first, last = first;
    for (int i = 1; i <= kSteps; ++i) {
        last = cmsEvalToneCurveFloat(curve, float(i) / kSteps);
        if (!std::isfinite(last) || last < highest - 1.0f / 256) return "a tone curve turns back";
        highest = std::max(highest, last);
    }
    if (!(last - first >= 0.5f)) return "a tone curve is flat";
    return nullptr;
}

// The columns' determinant of the three primaries' XYZ.
double determinant(const cmsCIEXYZ& r, const cmsCIEXYZ& g, const cmsCIEXYZ& b)
{
    return r.X * (g.Y * b.Z - b.Y * g.Z) - g.X * (r.Y * b.Z - b.Y * r.Z) + b.X * (r.Y * g.Z - g.Y * r.Z);
}

// Why the profile's curves and primaries, where the conversion uses them, would wreck the picture:
// a black or flat photo, or colours past any repair. Empty when they can be used.
std::string shaperProblem(cmsHPROFILE profile)
{
    if (cmsIsCLUT(profile, kIntent, LCMS_USED_AS_INPUT)) return {};
    const bool grey = cmsGetColorSpace(profile) == cmsSigGrayData;
    const std::array<cmsTagSignature, 3> curveTags = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (std::size_t i = 0; i < (grey ? 1 : curveTags.size()); ++i) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, grey ? cmsSigGrayTRCTag : curveTags[i]));
        if (!curve) continue;
        if (const char* problem = curveProblem(curve)) return problem;
    }
    if (grey) return {};
    const auto* r = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
    const auto* g = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag));
    const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag));
    if (!r || !g || !b) return {};
    // A primary may lie beyond what the eye sees, its luminance below zero (wide-gamut film
    // masters' blue); one of no colour at all leaves its channel out of the picture.
    for (const cmsCIEXYZ* primary : {r, g, b})
        if (!(std::fabs(primary->X) + std::fabs(primary->Y) + std::fabs(primary->Z) > 1e-4))
            return "a primary colour is black";
    if (!(std::fabs(determinant(*r, *g, *b)) >= 1e-4)) return "its primaries cannot be told apart (no inverse)";
    return {};
}

// Why the whole conversion would wreck the picture, asked of what it makes of a wide set of colours
// (a grid through the whole space, its corners among them): every one of them the same colour, as a
// table of zeros gives. What one primary or white gives alone says nothing: a table may map its
// space's corners anywhere (a negative's white is black; samples of lightness and two colour axes
// make full green alone black) and still convert every photo in it rightly.
const char* collapseProblem(cmsContext context, cmsHPROFILE profile, cmsHPROFILE sRGB)
{
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    const int channels = space == cmsSigGrayData ? 1 : space == cmsSigCmykData ? 4 : 3;
    const cmsUInt32Number format = channels == 1 ? TYPE_GRAY_16 : channels == 4 ? TYPE_CMYK_16 : TYPE_RGB_16;
    cmsHTRANSFORM check = cmsCreateTransformTHR(context, profile, format, sRGB, TYPE_RGB_16, kIntent, 0);
    if (!check) return nullptr;  // the conversion proper reports it
    // 256 greys; 9 steps a channel in RGB, 6 in CMYK.
    const int steps = channels == 1 ? 256 : channels == 3 ? 9 : 6;
    std::size_t count = 1;
    for (int c = 0; c < channels; ++c) count *= std::size_t(steps);
    std::vector<cmsUInt16Number> in, out(count * 3);
    in.reserve(count * std::size_t(channels));
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0, rest = i; c < std::size_t(channels); ++c, rest /= std::size_t(steps))
            in.push_back(cmsUInt16Number(rest % std::size_t(steps) * 65535 / std::size_t(steps - 1)));
    cmsDoTransform(check, in.data(), out.data(), cmsUInt32Number(count));
    cmsDeleteTransform(check);
    // Two levels of 8 bits apart at most, across every colour and channel.
    constexpr int kOneColour = 2 * 257;
    for (int c = 0; c < 3; ++c) {
        int lowest = 65535, highest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            lowest = std::min<int>(lowest, out[i * 3 + std::size_t(c)]);
            highest = std::max<int>(highest, out[i * 3 + std::size_t(c)]);
        }
        if (highest - lowest > kOneColour) return nullptr;
    }
    return "it turns every colour into one";
}

// True when the profile takes every sample to sRGB within a level (grey on a 256-step ramp, RGB on
// a 9-step grid): converting would change nothing a viewer could tell, and the pixels stay exact.
bool describesSRGB(cmsContext context, cmsHPROFILE profile, cmsHPROFILE sRGB)
{
    const bool grey = cmsGetColorSpace(profile) == cmsSigGrayData;
    cmsHTRANSFORM check = cmsCreateTransformTHR(context, profile, grey ? TYPE_GRAY_FLT : TYPE_RGB_FLT, sRGB,
                                                TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!check) return false;
    std::vector<float> in, out;
    if (grey) {
        for (int v = 0; v < 256; ++v) in.push_back(float(v) / 255.0f);
    } else {
        for (int r = 0; r <= 8; ++r)
            for (int g = 0; g <= 8; ++g)
                for (int b = 0; b <= 8; ++b) in.insert(in.end(), {float(r) / 8.0f, float(g) / 8.0f, float(b) / 8.0f});
    }
    const std::size_t count = grey ? in.size() : in.size() / 3;
    out.resize(count * 3);
    cmsDoTransform(check, in.data(), out.data(), cmsUInt32Number(count));
    cmsDeleteTransform(check);
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            const float expected = grey ? in[i] : in[i * 3 + c];
            if (!(std::fabs(out[i * 3 + c] - expected) <= 1.0f / 255.0f)) return false;
        }
    return true;
}

// Takes the profile, made in the transform's context, as the photo's: sets the transform, none for
// sRGB's, or the problem.
void examine(ImageIOColourTransform* made, cmsHPROFILE photoProfile, ImageIOColourSamples samples, bool grey)
{
    ProfileHandle profile{photoProfile};
    ProfileHandle sRGB{cmsCreate_sRGBProfileTHR(made->context)};
    if (!sRGB.profile) {
        made->problem = "sRGB's profile cannot be made";
        return;
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.profile);
    if (!fits(space, samples, grey)) {
        made->problem = std::string("a profile for ") + spaceName(space) + " on a picture in " +
                        (isCMYK(samples) ? "CMYK"
                         : grey          ? "grey"
                                         : "RGB");
        return;
    }
    if (std::string shaper = shaperProblem(profile.profile); !shaper.empty()) {
        made->problem = shaper;
        return;
    }
    if (const char* output = collapseProblem(made->context, profile.profile, sRGB.profile)) {
        made->problem = output;
        return;
    }
    if (!isCMYK(samples) && describesSRGB(made->context, profile.profile, sRGB.profile)) return;
    const bool greyProfile = space == cmsSigGrayData;
    const bool wide = samples == ImageIOColourSamples::RGBA16;
    // 8-bit RGB goes through as RGB: the library's RGB-to-RGB path takes half the time of its RGBA
    // one, for the same samples out.
    const bool packedRGB = samples == ImageIOColourSamples::RGBA8 && !greyProfile;
    cmsUInt32Number input = wide ? TYPE_RGBA_16 : packedRGB ? TYPE_RGB_8 : TYPE_RGBA_8;
    if (greyProfile) input = wide ? kGreyInRGBA16 : kGreyInRGBA8;
    if (samples == ImageIOColourSamples::CMYK8) input = TYPE_CMYK_8;
    if (samples == ImageIOColourSamples::InvertedCMYK8) input = TYPE_CMYK_8_REV;
    // Alpha travels through the library only from 16-bit RGBA to RGBA; the other rows have it set
    // by convertRow.
    cmsUInt32Number flags = wide && !greyProfile ? cmsFLAGS_COPY_ALPHA : 0;
    // 16-bit samples go through the profiles as they are: the library's precalculated table for
    // them is several levels off next to the gamut's edge (its 8-bit path keeps the matrix and is
    // exact). So does an RGB or grey profile whose conversion is a table: precalculated, the table
    // is as far off where colours clip, and the library forces the samples' white to come out
    // white, which a table need not make it (a negative's white is black). Some ten times slower
    // (the strips still share the rows among the cores), but photos with such profiles are few.
    // CMYK's profiles, tables every one, stay precalculated as they were.
    const bool table = !isCMYK(samples) && cmsIsCLUT(profile.profile, kIntent, LCMS_USED_AS_INPUT);
    if (wide || table) flags |= cmsFLAGS_NOOPTIMIZE;
    made->transform = cmsCreateTransformTHR(made->context, profile.profile, input, sRGB.profile,
                                            packedRGB ? TYPE_RGB_8 : TYPE_RGBA_8, kIntent, flags);
    if (!made->transform) {
        made->problem = "it cannot be converted to sRGB";
        return;
    }
    made->samples = samples;
    made->greyProfile = greyProfile;
    made->packedRGB = packedRGB;
}

// A transform with a context of its own, or the problem "out of memory" without one.
std::shared_ptr<ImageIOColourTransform> startExamining()
{
    auto made = std::make_shared<ImageIOColourTransform>();
    routeLibraryMessagesToTheLog();
    made->context = cmsCreateContext(nullptr, nullptr);
    if (made->context)
        cmsSetLogErrorHandlerTHR(made->context, dropMessage);
    else
        made->problem = "out of memory";
    return made;
}

}  // namespace

struct ImageIOColourConversion::State {
    std::shared_ptr<const ImageIOColourTransform> made;
};

std::unique_ptr<ImageIOColourConversion>
ImageIOColourConversion::answer(std::shared_ptr<const ImageIOColourTransform> made, std::string* problem)
{
    *problem = made->problem;
    if (!made->problem.empty() || !made->transform) return nullptr;
    auto state = std::make_unique<State>();
    state->made = std::move(made);
    return std::unique_ptr<ImageIOColourConversion>(new ImageIOColourConversion(std::move(state)));
}

ImageIOColourConversion::ImageIOColourConversion(std::unique_ptr<State> state) : state_(std::move(state)) {}

ImageIOColourConversion::~ImageIOColourConversion() = default;

std::unique_ptr<ImageIOColourConversion> ImageIOColourConversion::fromICC(const void* bytes, std::size_t length,
                                                                          ImageIOColourSamples samples, bool grey,
                                                                          std::string* problem)
{
    const ImageIOColourKey key{ImageIOColourKey::Source::ICC, samples, grey,
                               std::string_view(static_cast<const char*>(bytes), length)};
    auto made = ImageIOColourTransformCache::shared().find(key, [&] {
        std::shared_ptr<ImageIOColourTransform> examining = startExamining();
        if (!examining->context) return examining;
        cmsHPROFILE profile = cmsOpenProfileFromMemTHR(examining->context, bytes, cmsUInt32Number(length));
        if (!profile)
            examining->problem = "it is damaged, cut short or no ICC profile";
        else
            examine(examining.get(), profile, samples, grey);
        return examining;
    });
    return answer(std::move(made), problem);
}

std::unique_ptr<ImageIOColourConversion> ImageIOColourConversion::fromChromaticities(const ImageIOChromaticities& c,
                                                                                     double fileGamma,
                                                                                     ImageIOColourSamples samples,
                                                                                     bool grey, std::string* problem)
{
    const double described[9] = {c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY, fileGamma};
    const ImageIOColourKey key{ImageIOColourKey::Source::Chromaticities, samples, grey,
                               std::string_view(reinterpret_cast<const char*>(described), sizeof described)};
    auto made = ImageIOColourTransformCache::shared().find(key, [&] {
        std::shared_ptr<ImageIOColourTransform> examining = startExamining();
        if (!examining->context) return examining;
        if (!(fileGamma > 0) || !(c.whiteY > 0)) {
            examining->problem = "its gamma or white point is out of range";
            return examining;
        }
        cmsToneCurve* curve = nullptr;
        if (std::fabs(fileGamma - 0.45455) < 0.000005) {
            const cmsFloat64Number sRGBCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
            curve = cmsBuildParametricToneCurve(examining->context, 4, sRGBCurve);
        } else {
            curve = cmsBuildGamma(examining->context, 1.0 / fileGamma);
        }
        if (!curve) {
            examining->problem = "its gamma cannot be used";
            return examining;
        }
        const cmsCIExyY white = {c.whiteX, c.whiteY, 1.0};
        cmsHPROFILE profile = nullptr;
        if (grey) {
            profile = cmsCreateGrayProfileTHR(examining->context, &white, curve);
        } else {
            const cmsCIExyYTRIPLE primaries = {
                {c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
            cmsToneCurve* curves[3] = {curve, curve, curve};
            profile = cmsCreateRGBProfileTHR(examining->context, &white, &primaries, curves);
        }
        cmsFreeToneCurve(curve);
        if (!profile)
            examining->problem = "its chromaticities cannot be used";
        else
            examine(examining.get(), profile, samples, grey);
        return examining;
    });
    return answer(std::move(made), problem);
}

std::size_t ImageIOColourConversion::profilesExamined()
{
    return ImageIOColourTransformCache::shared().examined();
}

void ImageIOColourConversion::convertRow(const void* from, std::uint8_t* to, std::size_t width) const
{
    const ImageIOColourTransform& made = *state_->made;
    const bool wide = made.samples == ImageIOColourSamples::RGBA16;
    if (isCMYK(made.samples)) {
        cmsDoTransform(made.transform, from, to, cmsUInt32Number(width));
        for (std::size_t x = 0; x < width; ++x) to[x * 4 + 3] = 255;
        return;
    }
    // A piece of the row at a time is kept apart (on the stack, as rows are converted on several
    // threads at once).
    constexpr std::size_t kPiece = 256;
    if (made.packedRGB) {
        const auto* in = static_cast<const std::uint8_t*>(from);
        std::uint8_t rgb[kPiece * 3];
        for (std::size_t x0 = 0; x0 < width; x0 += kPiece) {
            const std::size_t count = std::min(kPiece, width - x0);
            const std::uint8_t* piece = in + x0 * 4;
            for (std::size_t x = 0; x < count; ++x) std::memcpy(rgb + x * 3, piece + x * 4, 3);
            cmsDoTransform(made.transform, rgb, rgb, cmsUInt32Number(count));
            std::uint8_t* out = to + x0 * 4;
            for (std::size_t x = 0; x < count; ++x) {
                out[x * 4 + 3] = piece[x * 4 + 3];
                std::memcpy(out + x * 4, rgb + x * 3, 3);
            }
        }
        return;
    }
    if (!made.greyProfile) {
        cmsDoTransform(made.transform, from, to, cmsUInt32Number(width));
        return;
    }
    // A grey profile reads one sample of four and writes all four: the piece is kept for its alpha.
    std::uint8_t kept[kPiece * 8];
    const std::size_t pixelBytes = wide ? 8 : 4;
    for (std::size_t x0 = 0; x0 < width; x0 += kPiece) {
        const std::size_t count = std::min(kPiece, width - x0);
        std::memcpy(kept, static_cast<const std::uint8_t*>(from) + x0 * pixelBytes, count * pixelBytes);
        std::uint8_t* out = to + x0 * 4;
        cmsDoTransform(made.transform, kept, out, cmsUInt32Number(count));
        if (wide) {
            for (std::size_t x = 0; x < count; ++x) {
                std::uint16_t alpha;
                std::memcpy(&alpha, kept + x * 8 + 6, 2);
                out[x * 4 + 3] = std::uint8_t((alpha * 255u + 32767u) / 65535u);
            }
        } else {
            for (std::size_t x = 0; x < count; ++x) out[x * 4 + 3] = kept[x * 4 + 3];
        }
    }
}

void ImageIOReportIgnoredProfile(const std::string& name, const std::string& problem)
{
    // Once a file, however often it is decoded.
    static std::mutex mutex;
    static auto& reported = *DispatchShutdown::freedAtUnload(new std::set<std::string>);  // a plugin unloaded frees it
    if (!name.empty()) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(name).second) return;
    }
    NSLog("%s: its colour profile cannot be used (%s); its colours are taken as sRGB",
          name.empty() ? "an image in memory" : name.c_str(), problem.c_str());
}

}  // namespace tessel
