// Each conversion has a LittleCMS context of its own, so that the library's complaint about a
// profile reaches the reason given for ignoring it, whatever thread decodes.
#include "ImageIO/ImageIOColourConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

void keepFirstMessage(cmsContext context, cmsUInt32Number, const char* text)
{
    auto* message = static_cast<std::string*>(cmsGetContextUserData(context));
    if (message && message->empty() && text) *message = text;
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

}  // namespace

struct ImageIOColourConversion::State {
    std::string message;  // the library's first complaint (the context's user data)
    cmsContext context = nullptr;
    cmsHTRANSFORM transform = nullptr;
    ImageIOColourSamples samples = ImageIOColourSamples::RGBA8;
    bool grey = false;
    std::vector<std::uint8_t> greyRow;

    State() : context(cmsCreateContext(nullptr, &message))
    {
        if (context) cmsSetLogErrorHandlerTHR(context, keepFirstMessage);
    }
    ~State()
    {
        if (transform) cmsDeleteTransform(transform);
        if (context) cmsDeleteContext(context);
    }

    std::string reason(const char* fallback) const { return message.empty() ? fallback : message; }

    // Takes the profile, made in this state's context, as the photo's: a conversion, null for sRGB,
    // or null with the problem.
    static std::unique_ptr<ImageIOColourConversion> convert(std::unique_ptr<State> state, cmsHPROFILE made,
                                                            ImageIOColourSamples samples, bool grey,
                                                            std::string* problem);
};

std::unique_ptr<ImageIOColourConversion> ImageIOColourConversion::State::convert(std::unique_ptr<State> state,
                                                                                 cmsHPROFILE made,
                                                                                 ImageIOColourSamples samples,
                                                                                 bool grey, std::string* problem)
{
    ProfileHandle profile{made};
    ProfileHandle sRGB{cmsCreate_sRGBProfileTHR(state->context)};
    if (!sRGB.profile) {
        *problem = state->reason("sRGB's profile cannot be made");
        return nullptr;
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.profile);
    if (!fits(space, samples, grey)) {
        *problem = std::string("a profile for ") + spaceName(space) + " on a picture in " +
                   (isCMYK(samples) ? "CMYK"
                    : grey          ? "grey"
                                    : "RGB");
        return nullptr;
    }
    if (!isCMYK(samples) && describesSRGB(state->context, profile.profile, sRGB.profile)) return nullptr;
    const bool greyProfile = space == cmsSigGrayData;
    const bool wide = samples == ImageIOColourSamples::RGBA16;
    cmsUInt32Number input = wide ? TYPE_RGBA_16 : TYPE_RGBA_8;
    if (greyProfile) input = wide ? kGreyInRGBA16 : kGreyInRGBA8;
    if (samples == ImageIOColourSamples::CMYK8) input = TYPE_CMYK_8;
    if (samples == ImageIOColourSamples::InvertedCMYK8) input = TYPE_CMYK_8_REV;
    // Alpha travels through the library only from RGBA to RGBA; the other rows have it set after.
    cmsUInt32Number flags = !greyProfile && !isCMYK(samples) ? cmsFLAGS_COPY_ALPHA : 0;
    // 16-bit samples go through the profiles as they are: the library's precalculated table for
    // them is several levels off next to the gamut's edge (its 8-bit path keeps the matrix and is
    // exact). Slower, but 16-bit photos with a profile are few.
    if (wide) flags |= cmsFLAGS_NOOPTIMIZE;
    state->transform =
        cmsCreateTransformTHR(state->context, profile.profile, input, sRGB.profile, TYPE_RGBA_8, kIntent, flags);
    if (!state->transform) {
        *problem = state->reason("it cannot be converted to sRGB");
        return nullptr;
    }
    state->samples = samples;
    state->grey = greyProfile;
    return std::unique_ptr<ImageIOColourConversion>(new ImageIOColourConversion(std::move(state)));
}

ImageIOColourConversion::ImageIOColourConversion(std::unique_ptr<State> state) : state_(std::move(state)) {}

ImageIOColourConversion::~ImageIOColourConversion() = default;

std::unique_ptr<ImageIOColourConversion> ImageIOColourConversion::fromICC(const void* bytes, std::size_t length,
                                                                          ImageIOColourSamples samples, bool grey,
                                                                          std::string* problem)
{
    problem->clear();
    auto state = std::make_unique<State>();
    if (!state->context) {
        *problem = "out of memory";
        return nullptr;
    }
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(state->context, bytes, cmsUInt32Number(length));
    if (!profile) {
        *problem = state->reason("not an ICC profile");
        return nullptr;
    }
    return State::convert(std::move(state), profile, samples, grey, problem);
}

std::unique_ptr<ImageIOColourConversion> ImageIOColourConversion::fromChromaticities(const ImageIOChromaticities& c,
                                                                                     double fileGamma,
                                                                                     ImageIOColourSamples samples,
                                                                                     bool grey, std::string* problem)
{
    problem->clear();
    auto state = std::make_unique<State>();
    if (!state->context) {
        *problem = "out of memory";
        return nullptr;
    }
    if (!(fileGamma > 0) || !(c.whiteY > 0)) {
        *problem = "its gamma or white point is out of range";
        return nullptr;
    }
    cmsToneCurve* curve = nullptr;
    if (std::fabs(fileGamma - 0.45455) < 0.000005) {
        const cmsFloat64Number sRGBCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        curve = cmsBuildParametricToneCurve(state->context, 4, sRGBCurve);
    } else {
        curve = cmsBuildGamma(state->context, 1.0 / fileGamma);
    }
    if (!curve) {
        *problem = state->reason("its gamma cannot be used");
        return nullptr;
    }
    const cmsCIExyY white = {c.whiteX, c.whiteY, 1.0};
    cmsHPROFILE profile = nullptr;
    if (grey) {
        profile = cmsCreateGrayProfileTHR(state->context, &white, curve);
    } else {
        const cmsCIExyYTRIPLE primaries = {{c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
        cmsToneCurve* curves[3] = {curve, curve, curve};
        profile = cmsCreateRGBProfileTHR(state->context, &white, &primaries, curves);
    }
    cmsFreeToneCurve(curve);
    if (!profile) {
        *problem = state->reason("its chromaticities cannot be used");
        return nullptr;
    }
    return State::convert(std::move(state), profile, samples, grey, problem);
}

void ImageIOColourConversion::convertRow(const void* from, std::uint8_t* to, std::size_t width)
{
    State& state = *state_;
    const cmsUInt32Number pixels = cmsUInt32Number(width);
    const bool wide = state.samples == ImageIOColourSamples::RGBA16;
    if (isCMYK(state.samples)) {
        cmsDoTransform(state.transform, from, to, pixels);
        for (std::size_t x = 0; x < width; ++x) to[x * 4 + 3] = 255;
        return;
    }
    if (!state.grey) {
        cmsDoTransform(state.transform, from, to, pixels);
        return;
    }
    // A grey profile reads one sample of four: the row is kept apart for its alpha.
    const std::size_t bytes = width * 4 * (wide ? 2 : 1);
    state.greyRow.resize(bytes);
    std::memcpy(state.greyRow.data(), from, bytes);
    cmsDoTransform(state.transform, state.greyRow.data(), to, pixels);
    if (wide) {
        const auto* samples = reinterpret_cast<const std::uint16_t*>(state.greyRow.data());
        for (std::size_t x = 0; x < width; ++x)
            to[x * 4 + 3] = std::uint8_t((samples[x * 4 + 3] * 255u + 32767u) / 65535u);
    } else {
        for (std::size_t x = 0; x < width; ++x) to[x * 4 + 3] = state.greyRow[x * 4 + 3];
    }
}

void ImageIOReportIgnoredProfile(const std::string& name, const std::string& problem)
{
    std::fprintf(stderr, "%s: its colour profile cannot be read (%s); its colours are taken as sRGB\n",
                 name.empty() ? "an image in memory" : name.c_str(), problem.c_str());
}

}  // namespace tessel
