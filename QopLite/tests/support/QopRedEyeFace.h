// QopRedEyeFace.h: the faces scripts/fetch-photos.sh draws for the red-eye scripts, pixel for pixel,
// so tests need no photo cache: 600 x 400, two flash-red eyes on row 190 (pupils at x 210 and 390),
// each with a pale pink inner corner and lower lid rim the brush must keep. The light face has
// dark-red pupils in brown irises, the dark one deep-red pupils on bands of brown to reddish-brown
// skin. Keep it in step with the script's drawing.
#pragma once

#include "QopTestBitmap.h"

#include "QopLite/QopTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qop_test {

enum class FacePart { Skin, FlashLitSkin, White, Iris, Pupil, Corner, LidRim };

struct FacePixel {
    QopColor_t colour;
    FacePart part;
};

inline constexpr int kFaceWidth = 600, kFaceHeight = 400, kFaceEyeRow = 190;
inline constexpr int kFaceEyeColumns[2] = {210, 390};
// The pupil with its pink halo.
inline constexpr int kFacePupilRadius = 11;

inline FacePixel facePixel(int x, int y, bool light)
{
    const auto rgb = [](int r, int g, int b) {
        return QopColor_t{uint8_t(r), uint8_t(g), uint8_t(b), 255};
    };
    for (const int cx : kFaceEyeColumns) {
        const int dx = x - cx, dy = y - kFaceEyeRow, d2 = dx * dx + dy * dy;
        const int hx = dx + 3, hy = dy + 3, h2 = hx * hx + hy * hy;
        if (h2 <= 2 * 2) return {rgb(246, 142, 167), FacePart::Pupil};
        if (h2 <= 4 * 4) return {rgb(218, 113, 118), FacePart::Pupil};
        if (d2 <= 7 * 7) {
            if (light) return {(x + y) % 2 ? rgb(143, 86, 92) : rgb(131, 69, 84), FacePart::Pupil};
            const QopColor_t deep[3] = {rgb(200, 25, 30), rgb(206, 3, 7), rgb(172, 26, 27)};
            return {deep[(x + 2 * y) % 3], FacePart::Pupil};
        }
        if (d2 <= 9 * 9) return {light ? rgb(144, 90, 103) : rgb(159, 67, 70), FacePart::Pupil};
        if (d2 <= 11 * 11) return {rgb(225, 125, 115), FacePart::Pupil};
        if (d2 <= 16 * 16) return {light ? rgb(112, 84, 56) : rgb(62, 40, 30), FacePart::Iris};
        const int inward = cx < 300 ? dx : -dx;
        const double corner = std::pow((inward - 31) / 7.0, 2) + std::pow(dy / 5.0, 2);
        if (corner <= 1) {
            if (corner <= 0.4) return {light ? rgb(208, 132, 134) : rgb(184, 118, 118), FacePart::Corner};
            return {light ? rgb(224, 156, 156) : rgb(200, 136, 132), FacePart::Corner};
        }
        const double white = std::pow(dx / 36.0, 2) + std::pow(dy / 20.0, 2);
        if (white > 1 && white <= 1.25 && dy > 0 && inward > -12)
            return {light ? rgb(204, 140, 138) : rgb(182, 122, 118), FacePart::LidRim};
        if (white <= 1) return {light ? rgb(238, 234, 228) : rgb(226, 220, 212), FacePart::White};
        if (std::pow(dx / 60.0, 2) + std::pow(dy / 38.0, 2) <= 1) {
            const int tone = (x * 7 + y * 13) % 3;
            const QopColor_t lit[2][3] = {{rgb(173, 100, 82), rgb(165, 105, 79), rgb(201, 141, 123)},
                                          {rgb(213, 169, 175), rgb(211, 166, 173), rgb(212, 175, 181)}};
            return {lit[light][tone], FacePart::FlashLitSkin};
        }
    }
    const int grain = (x * 7 + y * 13) % 9 - 4;
    if (light) return {rgb(214 + grain, 168 + grain + y / 40, 140 + grain + x / 60), FacePart::Skin};
    const int bands[4][3] = {{141, 85, 36}, {130, 92, 67}, {125, 75, 58}, {96, 65, 52}};
    const int *band = bands[x / 75 % 4], shade = grain - y / 40;
    return {rgb(band[0] + shade, band[1] + shade, band[2] + shade), FacePart::Skin};
}

// The face, each of its pixels `scale` x `scale` (a bigger photo of the same face).
inline TestBitmap drawFace(bool light, int scale = 1)
{
    TestBitmap face(size_t(kFaceWidth * scale), size_t(kFaceHeight * scale));
    for (int y = 0; y < kFaceHeight * scale; ++y)
        for (int x = 0; x < kFaceWidth * scale; ++x)
            face.at(size_t(x), size_t(y)) = facePixel(x / scale, y / scale, light).colour;
    return face;
}

// What a red-eye pass made of a face (drawn at any scale): the share of each pupil's redness (red
// above the mean of green and blue, halo included) that is left, and the largest change of a
// channel on the corners and lid rims and on everything else around the pupils.
struct FaceOutcome {
    double pupilRednessLeft[2] = {0, 0};
    int mostOnCornersAndRims = 0, mostElsewhere = 0;
    size_t cornerAndRimPixels = 0;
};

inline FaceOutcome measureFace(const TestBitmap& before, const TestBitmap& after, bool light)
{
    const auto redness = [](const QopColor_t& c) { return std::max(0.0, c.r - (c.g + c.b) / 2.0); };
    const int scale = int(before.width()) / kFaceWidth;
    FaceOutcome outcome;
    double was[2] = {0, 0}, is[2] = {0, 0};
    for (int y = 0; y < kFaceHeight * scale; ++y)
        for (int x = 0; x < kFaceWidth * scale; ++x) {
            const QopColor_t &a = before.at(size_t(x), size_t(y)), &b = after.at(size_t(x), size_t(y));
            const int change = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            switch (facePixel(x / scale, y / scale, light).part) {
            case FacePart::Pupil: {
                const int eye = x < kFaceWidth * scale / 2 ? 0 : 1;
                was[eye] += redness(a);
                is[eye] += redness(b);
                break;
            }
            case FacePart::Corner:
            case FacePart::LidRim:
                ++outcome.cornerAndRimPixels;
                outcome.mostOnCornersAndRims = std::max(outcome.mostOnCornersAndRims, change);
                break;
            default:
                outcome.mostElsewhere = std::max(outcome.mostElsewhere, change);
                break;
            }
        }
    for (int eye = 0; eye < 2; ++eye) outcome.pupilRednessLeft[eye] = was[eye] > 0 ? is[eye] / was[eye] : 1.0;
    return outcome;
}

}  // namespace qop_test
