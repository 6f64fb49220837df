/*
 * Builds ICC profiles in memory with LittleCMS for tests, and converts samples through a profile
 * to 8-bit sRGB. Profile and Curve own LittleCMS handles and throw as soon as creation returns
 * null; saved serialises a profile to bytes. makeProfile picks a recipe per kind: matrix-and-curve
 * profiles come from rgbProfile, while table profiles go through writeDeviceToLabTable, whose
 * sampler callback gets a cargo struct carrying an sRGB-to-Lab transform. That transform must live
 * until the table has been sampled and is deleted right after. changedSRGB edits sRGB's own
 * profile through a lambda before saving it.
 */
#include "ImageIOColourFixtures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <lcms2.h>

namespace tessel {

namespace imageio_test {

namespace {

// Owns a profile handle and closes it on destruction; throws on a null handle so a failed creation
// is reported where it happens; not copyable, so the handle is closed once.
struct Profile {
    cmsHPROFILE handle;
    explicit Profile(cmsHPROFILE made) : handle(made)
    {
        if (!handle) throw std::runtime_error("LittleCMS could not make the profile");
    }
    ~Profile() { cmsCloseProfile(handle); }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
};

// Owns a tone curve and frees it on destruction; throws on null and is not copyable, as Profile
// is.
struct Curve {
    cmsToneCurve* handle;
    explicit Curve(cmsToneCurve* made) : handle(made)
    {
        if (!handle) throw std::runtime_error("LittleCMS could not make the curve");
    }
    ~Curve() { cmsFreeToneCurve(handle); }
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
};

std::vector<std::uint8_t> saved(const Profile& profile)
{
    // First call with a null buffer only reports the size; the second fills a buffer of that size.
    cmsUInt32Number length = 0;
    if (!cmsSaveProfileToMem(profile.handle, nullptr, &length)) throw std::runtime_error("profile size");
    std::vector<std::uint8_t> bytes(length);
    if (!cmsSaveProfileToMem(profile.handle, bytes.data(), &length)) throw std::runtime_error("profile bytes");
    return bytes;
}

// c holds white x, y, then red, green and blue x, y, each given luminance 1; the one curve serves
// all three channels, cast because the API takes a non-const array.
cmsHPROFILE rgbProfile(const std::vector<double>& c, const cmsToneCurve* curve)
{
    const cmsCIExyY white = {c[0], c[1], 1.0};
    const cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
    cmsToneCurve* curves[3] = {const_cast<cmsToneCurve*>(curve), const_cast<cmsToneCurve*>(curve),
                               const_cast<cmsToneCurve*>(curve)};
    return cmsCreateRGBProfile(&white, &primaries, curves);
}

// Inks to Lab: each ink takes its share of light with a slight overlap, through sRGB.
struct InkCargo {
    // sRGB doubles to Lab doubles, made by the caller and used by inkToLab for every grid point.
    cmsHTRANSFORM toLab;
};

// in holds C, M, Y, K over 0 to 65535; each light channel keeps 1 minus its ink, dimmed 15% by the
// next ink and by K. Full cyan alone gives rgb (0, 1, 0.85), since blue's next ink is cyan.
cmsInt32Number inkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i) {
        const double ink = in[i] / 65535.0;
        const double other = in[(i + 1) % 3] / 65535.0;
        rgb[i] = (1.0 - ink) * (1.0 - 0.15 * other) * (1.0 - k);
    }
    double lab[3];
    cmsDoTransform(static_cast<InkCargo*>(cargo)->toLab, rgb, lab, 1);
    // The three doubles are read as a cmsCIELab (L, a, b) and encoded as 16-bit Lab.
    cmsFloat2LabEncoded(out, reinterpret_cast<const cmsCIELab*>(lab));
    // Returning TRUE lets sampling go on to the next grid point.
    return TRUE;
}

// The profile's device-to-Lab table (AToB0), `points` a side between identity curves, sampled by
// `sample`, with D50 as its white.
void writeDeviceToLabTable(cmsHPROFILE profile, int inputs, int points, cmsSAMPLER16 sample, void* cargo)
{
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, inputs, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, points, inputs, 3, nullptr);
    // Sampling runs here, calling sample once for each of points^inputs grid points with cargo, so
    // cargo need only outlive this call.
    cmsStageSampleCLut16bit(table, sample, cargo, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, inputs, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, table);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(lut);
}

// An output-class CMYK profile whose table is 11 points a side over four inks, 14641 grid points;
// the caller owns the returned handle.
cmsHPROFILE cmykProfile()
{
    Profile sRGB(cmsCreate_sRGBProfile());
    Profile lab(cmsCreateLab4Profile(nullptr));
    InkCargo cargo{cmsCreateTransform(sRGB.handle, TYPE_RGB_DBL, lab.handle, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                      cmsFLAGS_NOOPTIMIZE)};
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    writeDeviceToLabTable(profile, 4, 11, inkToLab, &cargo);
    cmsDeleteTransform(cargo.toLab);
    return profile;
}

// The colours an RGB table gives, from each grid point's samples (0 to 1) to Lab.
using TableColour = cmsCIELab (*)(const double rgb[3], cmsHTRANSFORM sRGBToLab);

// What sampleTable needs per grid point: the colour function, the transform it may use, and which
// Lab encoding to write.
struct TableCargo {
    TableColour colour;
    cmsHTRANSFORM sRGBToLab;
    bool version2;  // Lab in version 2's encoding, as a lut16 table holds it
};

// Grid coordinates are scaled to 0 to 1, given to colour, and the Lab it returns is encoded in
// version 2's or version 4's form.
cmsInt32Number sampleTable(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* table = static_cast<const TableCargo*>(cargo);
    const double rgb[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
    const cmsCIELab lab = table->colour(rgb, table->sRGBToLab);
    if (table->version2)
        cmsFloat2LabEncodedV2(out, &lab);
    else
        cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

// A negative: each sample's complement, in sRGB.
cmsCIELab negativeColour(const double rgb[3], cmsHTRANSFORM sRGBToLab)
{
    // White samples (1, 1, 1) become sRGB black, so the profile's white is black.
    const double positive[3] = {1.0 - rgb[0], 1.0 - rgb[1], 1.0 - rgb[2]};
    cmsCIELab lab;
    cmsDoTransform(sRGBToLab, positive, &lab, 1);
    return lab;
}

// Lightness from the first sample, the colour axes from the others (0.5 neutral), their reach
// growing with the lightness so that every colour is one the eye can see.
cmsCIELab labColour(const double rgb[3], cmsHTRANSFORM)
{
    // Samples (0.5, 1, 0.5) give L 50, a 0.5 × 0.8 × 50 = 20, b 0; with the first sample 0 both
    // axes are 0, so (0, 1, 0) is black.
    const double lightness = rgb[0] * 100.0;
    return cmsCIELab{lightness, (rgb[1] - 0.5) * 0.8 * lightness, (rgb[2] - 0.5) * 0.8 * lightness};
}

// An input profile for RGB whose perceptual table (17 points a side, between identity curves)
// holds `colour`, in the tag type of the version: lut16 for 2, lutAtoB for 4.
void writeTable(cmsHPROFILE profile, TableColour colour, double version)
{
    Profile sRGB(cmsCreate_sRGBProfile());
    Profile lab(cmsCreateLab4Profile(nullptr));
    TableCargo cargo{colour,
                     cmsCreateTransform(sRGB.handle, TYPE_RGB_DBL, lab.handle, TYPE_Lab_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE),
                     version < 4};
    cmsSetProfileVersion(profile, version);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    writeDeviceToLabTable(profile, 3, 17, sampleTable, &cargo);
    cmsDeleteTransform(cargo.sRGBToLab);
}

// A null placeholder is returned unwritten; the Profile wrapping it then throws.
cmsHPROFILE tableProfile(TableColour colour, double version)
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    if (profile) writeTable(profile, colour, version);
    return profile;
}

// sRGB's profile with `change` made to it.
template <class Change>
std::vector<std::uint8_t> changedSRGB(Change change)
{
    // Wrapping the handle closes it after saving, even if change throws.
    Profile profile(cmsCreate_sRGBProfile());
    change(profile.handle);
    return saved(profile);
}

// The one curve goes to each of the three TRC tags.
void writeCurves(cmsHPROFILE profile, const cmsToneCurve* curve)
{
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
        cmsWriteTag(profile, tag, curve);
}

}  // namespace

std::vector<double> profileChromaticities(TestProfile profile)
{
    switch (profile) {
    case TestProfile::Gamma18: return {0.3127, 0.3290, 0.625, 0.340, 0.280, 0.595, 0.155, 0.070};
    case TestProfile::WideP3: return {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
    case TestProfile::AdobeLike: return {0.3127, 0.3290, 0.640, 0.330, 0.210, 0.710, 0.150, 0.060};
    case TestProfile::ImaginaryBlue: return {0.32168, 0.33767, 0.7347, 0.2653, 0.0, 1.0, 0.0001, -0.0770};
    // SRGB and every kind not listed above get sRGB's chromaticities.
    default: return {0.3127, 0.3290, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060};
    }
}

std::vector<std::uint8_t> makeProfile(TestProfile kind)
{
    switch (kind) {
    case TestProfile::Gamma18: {
        // Entry i is 65535 × (i / 4095)^1.8, rounded; i = 2048 gives about 18830.
        std::vector<cmsUInt16Number> table(4096);
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = cmsUInt16Number(std::lround(65535.0 * std::pow(double(i) / double(table.size() - 1), 1.8)));
        Curve curve(cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data()));
        Profile profile(rgbProfile(profileChromaticities(kind), curve.handle));
        // A description long enough (UTF-16 inside) that a JPEG needs two segments for the profile.
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        // 40000 ASCII characters, each stored as two bytes of UTF-16.
        cmsMLUsetASCII(description, "en", "US", std::string(40000, 'g').c_str());
        cmsWriteTag(profile.handle, cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
        return saved(profile);
    }
    case TestProfile::WideP3: {
        // Parametric type 4 with gamma, a, b, c, d: (aX + b)^gamma from X = d up, cX below it.
        const cmsFloat64Number sRGBCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        Curve curve(cmsBuildParametricToneCurve(nullptr, 4, sRGBCurve));
        return saved(Profile(rgbProfile(profileChromaticities(kind), curve.handle)));
    }
    case TestProfile::AdobeLike: {
        // Gamma 563 / 256, about 2.199.
        Curve curve(cmsBuildGamma(nullptr, 563.0 / 256.0));
        return saved(Profile(rgbProfile(profileChromaticities(kind), curve.handle)));
    }
    case TestProfile::SRGB: return saved(Profile(cmsCreate_sRGBProfile()));
    case TestProfile::Grey18: {
        Curve curve(cmsBuildGamma(nullptr, 1.8));
        return saved(Profile(cmsCreateGrayProfile(cmsD50_xyY(), curve.handle)));
    }
    case TestProfile::CMYK: return saved(Profile(cmykProfile()));
    case TestProfile::NegativeTableV2: return saved(Profile(tableProfile(negativeColour, 2.1)));
    case TestProfile::MatrixAndTableV2: {
        Profile profile(cmsCreate_sRGBProfile());
        // Keeps sRGB's matrix and curves, and adds the negative's table as AToB0.
        writeTable(profile.handle, negativeColour, 2.1);
        return saved(profile);
    }
    case TestProfile::LabTableV4: return saved(Profile(tableProfile(labColour, 4.3)));
    case TestProfile::ImaginaryBlue: {
        Curve linear(cmsBuildGamma(nullptr, 1.0));
        return saved(Profile(rgbProfile(profileChromaticities(kind), linear.handle)));
    }
    case TestProfile::ZeroPrimaries:
        return changedSRGB([](cmsHPROFILE profile) {
            const cmsCIEXYZ zero = {0, 0, 0};
            for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag})
                cmsWriteTag(profile, tag, &zero);
        });
    case TestProfile::SamePrimaries:
        return changedSRGB([](cmsHPROFILE profile) {
            // Copying red's colorant into green makes two matrix columns equal, so the matrix has
            // no inverse.
            const cmsCIEXYZ red = *static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
            cmsWriteTag(profile, cmsSigGreenColorantTag, &red);
        });
    case TestProfile::GammaZero:
        return changedSRGB([](cmsHPROFILE profile) {
            // Gamma 0 maps every input to 1.
            Curve flat(cmsBuildGamma(nullptr, 0.0));
            writeCurves(profile, flat.handle);
        });
    case TestProfile::BackwardCurve:
        return changedSRGB([](cmsHPROFILE profile) {
            std::vector<cmsUInt16Number> table(256);
            for (std::size_t i = 0; i < table.size(); ++i)
                table[i] = cmsUInt16Number(i < 128 ? i * 512 : (255 - i) * 512);
            Curve backward(cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data()));
            writeCurves(profile, backward.handle);
        });
    case TestProfile::ZeroTable:
        return changedSRGB([](cmsHPROFILE profile) {
            cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
            // Between identity curves, as the tag's type has it.
            cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
            // Two points a side over three inputs, eight grid points, with no values supplied.
            cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, nullptr));
            cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
            cmsWriteTag(profile, cmsSigAToB0Tag, lut);
            cmsPipelineFree(lut);
        });
    }
    // Reached only for a value no case above names.
    throw std::invalid_argument("profile kind");
}

std::vector<std::uint8_t> makeProfileFromChromaticities(const std::vector<double>& chromaticities, double fileGamma)
{
    // The curve's exponent is 1 / fileGamma, so a PNG gamma of 0.45455 gives about 2.2.
    Curve curve(cmsBuildGamma(nullptr, 1.0 / fileGamma));
    return saved(Profile(rgbProfile(chromaticities, curve.handle)));
}

std::vector<std::uint8_t> convertToSRGB(const std::vector<std::uint8_t>& bytes, const std::vector<double>& samples)
{
    Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    Profile sRGB(cmsCreate_sRGBProfile());
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.handle);
    // Grey takes one sample a pixel, CMYK four, and any other space three.
    const std::size_t channels = space == cmsSigGrayData ? 1 : space == cmsSigCmykData ? 4 : 3;
    const cmsUInt32Number format = channels == 1 ? TYPE_GRAY_DBL : channels == 4 ? TYPE_CMYK_DBL : TYPE_RGB_DBL;
    // LittleCMS takes ink in per cent.
    std::vector<double> in = samples;
    // Ink is scaled to per cent, so 0.5 becomes 50.
    if (channels == 4)
        for (double& v : in) v *= 100.0;
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile.handle, format, sRGB.handle, TYPE_RGB_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    if (!transform) throw std::runtime_error("LittleCMS could not convert from the profile");
    // Integer division drops any trailing samples that do not fill a whole pixel.
    const std::size_t count = in.size() / channels;
    std::vector<double> out(count * 3);
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(count));
    cmsDeleteTransform(transform);
    std::vector<std::uint8_t> rgb(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        rgb[i] = std::uint8_t(std::lround(std::clamp(out[i], 0.0, 1.0) * 255.0));
    return rgb;
}

}  // namespace imageio_test

}  // namespace tessel
