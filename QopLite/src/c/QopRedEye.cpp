// Red-eye: a flash lights the retina red to pink and saturated, while skin sits at orange hues (the
// reddest from about 12 degrees on) or is pink but pale, light skin lit by the same flash included;
// channel ratios cannot tell them apart across skin tones, hue and saturation can. So red moves
// towards the mean of green and blue by a weight of hue and saturation, which keeps a corrected
// pupil's own light and dark (the flash's highlight stays the lightest part) and never lightens it.
// The weight fades smoothly at each edge, so a pupil's rim fading into skin or iris leaves no ring.
//
// Colour alone cannot tell a pupil's pale ring or highlight from a pink eye corner or lid rim, nor
// its body from lips, so only a pupil loses red: a red area that the rays from each of its pixels
// leave within a short reach in all eight directions (an iris or a white around it; lips and other
// wide areas run past the reach), and that holds a strongly red, dark-to-mid core (pale pinks of
// corners and rims have none). The reach grows with the image, as pupils do when the same photo is
// bigger. The kernel reads one image and writes another (or the same), so a processed copy can be
// made from the original without changing it.
#include "QopLite/QopAlloc.h"
#include "QopLite/QopTools.h"

#include <algorithm>
#include <cstdint>

namespace {

// The GL program RedeyeFragmentShader holds the same numbers.
// Hue in degrees from red towards orange: full up to the pink halo at a pupil's rim (5.5), none
// from the reddest skin on.
constexpr float kOrangeFull = 5.0f;
constexpr float kOrangeNone = 12.0f;
// Hue in degrees from red towards magenta: pupils reach 17.
constexpr float kPinkFull = 25.0f;
constexpr float kPinkNone = 40.0f;
// Saturation: flash-lit pale skin stays below the first, a pupil's pale ring lies above the second.
constexpr float kPaleNone = 0.26f;
constexpr float kPaleFull = 0.37f;
// A pupil's core: dark to mid and strongly red. Pink corners and lid rims are lighter (lightness,
// the mean of the largest and smallest channel, from 150 up); flash pupils' bodies and rings lie at
// about 100 to 120 with saturation from 0.37 to 0.9.
constexpr float kCoreSaturationNone = 0.33f;
constexpr float kCoreSaturationFull = 0.40f;
constexpr float kCoreLightnessFull = 125.0f;
constexpr float kCoreLightnessNone = 145.0f;
// Steps of a ray, and image pixels a step for each this many pixels of the longer side: the reach
// (about 6 % of the longer side) spans the widest flash pupil of a close portrait (3 to 4 %), while
// lips, half a face wide, run past it.
constexpr int kReachSteps = 64;
constexpr size_t kPixelsPerStepSize = 1024;

struct Rgb {
    int r, g, b;
};

float smoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Whether the colour's weight is above 0, in whole numbers so both paths agree exactly: red above
// green and blue, hue short of 12 degrees towards orange and of 40 towards magenta, saturation above
// 0.26.
bool isRed(Rgb c)
{
    const int chroma = c.r - std::min(c.g, c.b);
    return c.r > std::max(c.g, c.b) && 5 * (c.g - c.b) < chroma && 3 * (c.b - c.g) < 2 * chroma &&
           100 * chroma > 26 * c.r;
}

float colourWeight(Rgb c)
{
    if (c.r <= std::max(c.g, c.b)) return 0.0f;
    const float r = float(c.r), g = float(c.g), b = float(c.b);
    const float chroma = r - std::min(g, b);
    const float hue = 60.0f * (g - b) / chroma;
    const float saturation = chroma / r;
    const float orange = 1.0f - smoothStep(kOrangeFull, kOrangeNone, hue);
    const float pink = 1.0f - smoothStep(kPinkFull, kPinkNone, -hue);
    return orange * pink * smoothStep(kPaleNone, kPaleFull, saturation);
}

float coreStrength(Rgb c)
{
    if (!isRed(c)) return 0.0f;
    const float lowest = float(std::min(c.g, c.b));
    const float saturation = (float(c.r) - lowest) / float(c.r);
    const float lightness = (float(c.r) + lowest) * 0.5f;
    return colourWeight(c) * smoothStep(kCoreSaturationNone, kCoreSaturationFull, saturation) *
           (1.0f - smoothStep(kCoreLightnessFull, kCoreLightnessNone, lightness));
}

struct Image {
    const QopColor_t *data;
    long width, height, stepSize;

    bool inside(long x, long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(long x, long y) const
    {
        const QopColor_t &c = data[size_t(y) * size_t(width) + size_t(x)];
        return {c.r, c.g, c.b};
    }
};

constexpr int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// How far a red pixel belongs to a pupil: 0 unless every ray leaves the red area within the reach
// (the image's edge counts as leaving), else the strongest core the rays cross, doubled, up to 1.
float pupilStrength(const Image &image, long x, long y)
{
    for (const auto &d : kDirections) {
        bool left = false;
        for (int k = 1; k <= kReachSteps && !left; ++k) {
            const long qx = x + d[0] * k * image.stepSize, qy = y + d[1] * k * image.stepSize;
            left = !image.inside(qx, qy) || !isRed(image.at(qx, qy));
        }
        if (!left) return 0.0f;
    }
    float strongest = coreStrength(image.at(x, y));
    for (const auto &d : kDirections)
        for (int k = 1; k <= kReachSteps; ++k) {
            const long qx = x + d[0] * k * image.stepSize, qy = y + d[1] * k * image.stepSize;
            if (!image.inside(qx, qy) || !isRed(image.at(qx, qy))) break;
            strongest = std::max(strongest, coreStrength(image.at(qx, qy)));
        }
    return std::min(1.0f, 2.0f * strongest);
}

uint8_t correctedRed(const Image &image, long x, long y)
{
    const Rgb c = image.at(x, y);
    const float weight = colourWeight(c) * pupilStrength(image, x, y);
    const float red = float(c.r);
    // Red is the largest channel wherever the weight is not 0, so this never rises above r + 0.5.
    return static_cast<uint8_t>(red + weight * ((float(c.g) + float(c.b)) * 0.5f - red) + 0.5f);
}

// For one row, how many red pixels follow one another from each pixel on, a step apart, to the
// right (toRight) and to the left (toLeft), counted up to the reach: a wide red area is then turned
// down at once, where its rays would walk the whole reach.
void countRowRuns(const Image &image, long y, uint8_t *toRight, uint8_t *toLeft)
{
    const long width = image.width, step = image.stepSize;
    for (long x = width - 1; x >= 0; --x) {
        const int next = x + step < width ? toRight[x + step] : 0;
        toRight[x] = isRed(image.at(x, y)) ? uint8_t(std::min(kReachSteps, next + 1)) : 0;
    }
    for (long x = 0; x < width; ++x) {
        const int next = x - step >= 0 ? toLeft[x - step] : 0;
        toLeft[x] = isRed(image.at(x, y)) ? uint8_t(std::min(kReachSteps, next + 1)) : 0;
    }
}

}  // namespace

extern "C" {

void QopRedEye(QopBitmap_t* bitmap, QopBitmap_t* src)
{
    if (!bitmap || !src || !bitmap->data || !src->data || bitmap->width != src->width ||
        bitmap->height != src->height || bitmap->height == 0)
        return;
    // The reds are gathered first: a pixel's rays read its neighbours as they were, also when the
    // kernel writes into its source.
    uint8_t *reds = nullptr, *runs = nullptr;
    const size_t count = src->width * src->height;
    if (!QopArrayBuild(reinterpret_cast<void **>(&reds), count, 1) ||
        !QopArrayBuild(reinterpret_cast<void **>(&runs), src->width, 2)) {
        QopArrayFree(reinterpret_cast<void **>(&reds));
        return;
    }
    const Image image{src->data, long(src->width), long(src->height),
                      long(1 + std::max(src->width, src->height) / kPixelsPerStepSize)};
    uint8_t *toRight = runs, *toLeft = runs + src->width;
    for (long y = 0; y < image.height; ++y) {
        countRowRuns(image, y, toRight, toLeft);
        uint8_t *rowReds = reds + size_t(y) * src->width;
        for (long x = 0; x < image.width; ++x) {
            const long right = x + image.stepSize, left = x - image.stepSize;
            const bool closed = (right >= image.width || toRight[right] < kReachSteps) &&
                                (left < 0 || toLeft[left] < kReachSteps);
            rowReds[x] = toRight[x] && closed ? correctedRed(image, x, y) : uint8_t(image.at(x, y).r);
        }
    }
    for (size_t i = 0; i < count; ++i) bitmap->data[i].r = reds[i];
    QopArrayFree(reinterpret_cast<void **>(&runs));
    QopArrayFree(reinterpret_cast<void **>(&reds));
}
}
