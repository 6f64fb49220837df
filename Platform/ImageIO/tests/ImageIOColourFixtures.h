#pragma once
// ICC profiles made with LittleCMS at test time, and the colours the library itself gives for
// samples in them, converted to sRGB at full precision: what a reader's conversion is held to.
// Free of GoogleTest, so that the example programs' tests use them too.

#include <cstdint>
#include <vector>

namespace tessel {

namespace imageio_test {

enum class TestProfile {
    Gamma18,    // a camera maker's "generic" RGB: gamma 1.8, as a table, with a description long
                // enough that a JPEG holds the profile in two segments
    WideP3,     // a phone's wide gamut: P3 primaries, D65, sRGB's curve
    AdobeLike,  // Adobe RGB's primaries and gamma 563 / 256
    SRGB,       // sRGB's own
    Grey18,     // grey, gamma 1.8
    CMYK,       // a printer's CMYK, as a table of 11^4 points to Lab (two JPEG segments too)
    // Tables in place of a matrix, which a conversion must use as they are:
    NegativeTableV2,   // version 2, a table only (lut16): a film scanner's negative, so the
                       // samples' white is black
    MatrixAndTableV2,  // version 2: sRGB's matrix and curves, and the negative's table, which the
                       // perceptual intent takes
    LabTableV4,        // version 4, a table only (lutAtoB): the samples are lightness and two
                       // colour axes, so full green or full blue alone is black
    ImaginaryBlue,     // a matrix of primaries beyond what the eye sees (blue's luminance below 0),
                       // as wide-gamut film masters use, linear
    // Readable, but wrecking any photo converted through them (sRGB's primaries and curve apart
    // from what each names):
    ZeroPrimaries,      // every primary's XYZ 0
    SamePrimaries,      // green's XYZ red's: no inverse
    GammaZero,          // curves of gamma 0, 1 everywhere
    BackwardCurve,      // curves rising, then falling back to 0
    ZeroTable,          // an AToB0 table of zeros before the primaries
};

std::vector<std::uint8_t> makeProfile(TestProfile profile);

// The chromaticities (white x, y, then red, green, blue x, y) of the RGB kinds.
std::vector<double> profileChromaticities(TestProfile profile);

// A profile of these chromaticities and a pure power curve of exponent 1 / fileGamma, as a PNG's
// cHRM and gAMA describe one.
std::vector<std::uint8_t> makeProfileFromChromaticities(const std::vector<double>& chromaticities, double fileGamma);

// Samples in the profile's colour space (1 for grey, 3 for RGB, 4 amounts of ink for CMYK, each
// from 0 to 1 a pixel) to 8-bit sRGB (R, G, B a pixel), perceptual, unoptimised, rounded.
std::vector<std::uint8_t> convertToSRGB(const std::vector<std::uint8_t>& profile, const std::vector<double>& samples);

}  // namespace imageio_test

}  // namespace tessel
