// Red-eye: a flash lights the retina red to pink and saturated, while skin sits at orange hues (the
// reddest from about 12 degrees on) or is pink but pale, light skin lit by the same flash included;
// channel ratios cannot tell them apart across skin tones, hue and saturation can. So red moves
// towards the mean of green and blue by a weight of hue and saturation, which keeps a corrected
// pupil's own light and dark (the flash's highlight stays the lightest part) and never lightens it.
// The weight fades smoothly with the colour, so a pupil's rim fading into skin or iris leaves no
// ring.
//
// Colour alone cannot tell a pupil from lips, a shaded ear, red hair or a pink shirt, so each
// connected red area is judged whole and only a pupil loses red: small for the photo, round and
// compact, holding a strongly red, dark-to-mid core (pale pink eye corners and lid rims have none),
// and ringed by an iris, a white or lashes rather than by skin. The kernel reads one image and
// writes another (or the same), so a processed copy can be made from the original without
// changing it.
#include "QopRedEyeWeights.h"

#include "QopLite/QopAlloc.h"
#include "QopLite/QopTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using tessel::qop_internal::redEyeCorrectedRed;

// The GL program RedeyeFragmentShader applies the weights found here.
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
// about 80 to 125 with saturation from 0.37 to 1.
constexpr float kCoreSaturationNone = 0.33f;
constexpr float kCoreSaturationFull = 0.40f;
constexpr float kCoreLightnessFull = 125.0f;
constexpr float kCoreLightnessNone = 145.0f;
// And red by many levels (red above the smaller of green and blue): a pupil's body stands 60 and
// more above, dull pinkish shadows among lashes and lids some 20.
constexpr float kCoreChromaNone = 32.0f;
constexpr float kCoreChromaFull = 48.0f;
// The widest pupil, as a share of the photo's longer side: a flash close-up of two eyes has them at
// about 6 %; lips, a cheek or a shirt are wider.
constexpr double kWidestPupilShare = 0.08;
constexpr long kWidestPupilLeast = 8;
// Round and compact: the longer side of the area's box at most twice the shorter (a lid may cover
// part of a pupil), and the area fills at least half of its box (a disc fills 79 %).
constexpr long kMostAspect = 2;
constexpr double kLeastFill = 0.5;
// The ring around an area, sampled at these multiples of its half width (plus a pixel): an iris
// is at least half again as wide as its pupil.
constexpr double kRingRadii[2] = {1.3, 1.6};
constexpr int kRingSamples = 24;
// At most this share of the ring may be skin (lids may cover the iris above and below a wide
// pupil; a shaded patch of skin has skin all round); fewer samples than the least say nothing.
constexpr double kMostSkinShare = 0.5;
constexpr int kLeastRingSamples = 8;
// Skin beside an area: red its largest channel, hue from pink's -12 to yellow's 50 degrees,
// saturation from 0.12 (whites and greys are less) to 0.75 (the pupil's own reds are more), and
// no darker than the area, neither in luma nor in its largest channel (irises and lashes are
// darker; a brown iris has the luma of a deep red pupil but far less red).
constexpr float kSkinHueLeast = -12.0f, kSkinHueMost = 50.0f;
constexpr float kSkinSaturationLeast = 0.12f, kSkinSaturationMost = 0.75f;
constexpr float kDarkerLumaBy = 10.0f, kDarkerRedBy = 30.0f;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(const QopColor_t &c) { return {c.r, c.g, c.b}; }

float smoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float luma(Rgb c) { return 0.299f * float(c.r) + 0.587f * float(c.g) + 0.114f * float(c.b); }

// Whether the colour's weight is above 0, in whole numbers: red above green and blue, hue short of
// 12 degrees towards orange and of 40 towards magenta, saturation above 0.26.
bool isRed(Rgb c)
{
    const int chroma = c.r - std::min(c.g, c.b);
    return c.r > std::max(c.g, c.b) && 5 * (c.g - c.b) < chroma && 3 * (c.b - c.g) < 2 * chroma &&
           100 * chroma > 26 * c.r;
}

float colourWeight(Rgb c)
{
    if (!isRed(c)) return 0.0f;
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
    const float lowest = float(std::min(c.g, c.b));
    const float saturation = (float(c.r) - lowest) / float(c.r);
    const float lightness = (float(c.r) + lowest) * 0.5f;
    return colourWeight(c) * smoothStep(kCoreSaturationNone, kCoreSaturationFull, saturation) *
           (1.0f - smoothStep(kCoreLightnessFull, kCoreLightnessNone, lightness)) *
           smoothStep(kCoreChromaNone, kCoreChromaFull, float(c.r) - lowest);
}

bool isSkinBeside(Rgb c, float areaLuma, float areaRed)
{
    if (c.r <= std::max(c.g, c.b)) return false;
    const float r = float(c.r), g = float(c.g), b = float(c.b);
    const float chroma = r - std::min(g, b);
    const float hue = 60.0f * (g - b) / chroma, saturation = chroma / r;
    return hue >= kSkinHueLeast && hue <= kSkinHueMost && saturation >= kSkinSaturationLeast &&
           saturation <= kSkinSaturationMost && luma(c) > areaLuma - kDarkerLumaBy &&
           float(c.r) > areaRed - kDarkerRedBy;
}

// One connected red area, as its pixels are gathered.
struct Area {
    long left, top, right, bottom;
    size_t count;
    double sumX, sumY, sumLuma, sumRed;
    float strongestCore;
};

struct Image {
    const QopColor_t *pixels;
    long width, height;

    Rgb at(long x, long y) const { return rgbOf(pixels[size_t(y) * size_t(width) + size_t(x)]); }
};

// Gathers the 8-connected red area from its first pixel into queue[0 .. count) and marks its
// pixels with label (labels of red pixels not yet gathered are kUngathered).
constexpr int32_t kNotRed = 0, kUngathered = -1;

Area gatherArea(const Image &image, int32_t *labels, uint32_t *queue, size_t first, int32_t label)
{
    const long width = image.width;
    Area area{long(first % size_t(width)), long(first / size_t(width)), 0, 0, 0, 0, 0, 0, 0, 0};
    area.right = area.left;
    area.bottom = area.top;
    size_t head = 0, tail = 0;
    labels[first] = label;
    queue[tail++] = uint32_t(first);
    while (head < tail) {
        const size_t at = queue[head++];
        const long x = long(at % size_t(width)), y = long(at / size_t(width));
        const Rgb c = image.at(x, y);
        area.left = std::min(area.left, x);
        area.right = std::max(area.right, x);
        area.top = std::min(area.top, y);
        area.bottom = std::max(area.bottom, y);
        area.sumX += double(x);
        area.sumY += double(y);
        area.sumLuma += double(luma(c));
        area.sumRed += double(c.r);
        area.strongestCore = std::max(area.strongestCore, coreStrength(c));
        for (long ny = std::max(0L, y - 1); ny <= std::min(image.height - 1, y + 1); ++ny)
            for (long nx = std::max(0L, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                if (labels[n] != kUngathered) continue;
                labels[n] = label;
                queue[tail++] = uint32_t(n);
            }
    }
    area.count = tail;
    return area;
}

// How far the area is a pupil: 0 unless it is small for the photo, round, compact and ringed by
// something other than skin; else its strongest core, doubled, up to 1.
float pupilStrength(const Image &image, const int32_t *labels, const Area &area, int32_t label)
{
    const long boxWidth = area.right - area.left + 1, boxHeight = area.bottom - area.top + 1;
    const long longer = std::max(boxWidth, boxHeight), shorter = std::min(boxWidth, boxHeight);
    const long widest =
        std::max(kWidestPupilLeast, long(kWidestPupilShare * double(std::max(image.width, image.height))));
    if (longer > widest || longer > kMostAspect * shorter ||
        double(area.count) < kLeastFill * double(boxWidth) * double(boxHeight))
        return 0.0f;
    const float strength = std::min(1.0f, 2.0f * area.strongestCore);
    if (strength <= 0.0f) return 0.0f;

    const double centreX = area.sumX / double(area.count), centreY = area.sumY / double(area.count);
    const double halfWidth = 0.5 * double(longer);
    const float areaLuma = float(area.sumLuma / double(area.count));
    const float areaRed = float(area.sumRed / double(area.count));
    int counted = 0, skin = 0;
    for (const double radius : kRingRadii)
        for (int i = 0; i < kRingSamples; ++i) {
            const double angle = 2.0 * M_PI * (double(i) + 0.5) / double(kRingSamples);
            const double reach = radius * halfWidth + 1.0;
            const long x = std::lround(centreX + reach * std::cos(angle));
            const long y = std::lround(centreY + reach * std::sin(angle));
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            if (labels[size_t(y) * size_t(image.width) + size_t(x)] == label) continue;
            ++counted;
            skin += isSkinBeside(image.at(x, y), areaLuma, areaRed);
        }
    if (counted < kLeastRingSamples || double(skin) > kMostSkinShare * double(counted)) return 0.0f;
    return strength;
}

} // namespace

namespace tessel::qop_internal {

bool redEyeWeights(const QopColor_t *pixels, size_t width, size_t height, uint8_t *weights)
{
    int32_t *labels = nullptr;
    uint32_t *queue = nullptr;
    const size_t count = width * height;
    if (!QopArrayBuild(reinterpret_cast<void **>(&labels), count, sizeof(int32_t)) ||
        !QopArrayBuild(reinterpret_cast<void **>(&queue), count, sizeof(uint32_t))) {
        QopArrayFree(reinterpret_cast<void **>(&labels));
        return false;
    }
    const Image image{pixels, long(width), long(height)};
    for (size_t i = 0; i < count; ++i) labels[i] = isRed(rgbOf(pixels[i])) ? kUngathered : kNotRed;
    int32_t label = 0;
    for (size_t i = 0; i < count; ++i) {
        if (labels[i] != kUngathered) continue;
        const Area area = gatherArea(image, labels, queue, i, ++label);
        const float strength = pupilStrength(image, labels, area, label);
        if (strength <= 0.0f) continue;
        for (size_t k = 0; k < area.count; ++k) {
            const float weight = colourWeight(rgbOf(pixels[queue[k]])) * strength;
            weights[queue[k]] = static_cast<uint8_t>(weight * 255.0f + 0.5f);
        }
    }
    QopArrayFree(reinterpret_cast<void **>(&queue));
    QopArrayFree(reinterpret_cast<void **>(&labels));
    return true;
}

} // namespace tessel::qop_internal

extern "C" {

void QopRedEye(QopBitmap_t *bitmap, QopBitmap_t *src)
{
    if (!bitmap || !src || !bitmap->data || !src->data || bitmap->width != src->width ||
        bitmap->height != src->height || bitmap->height == 0)
        return;
    // The weights are found first from the whole source, so a pixel's area is judged as it was,
    // also when the kernel writes into its source.
    uint8_t *weights = nullptr;
    const size_t count = src->width * src->height;
    if (!QopArrayBuild(reinterpret_cast<void **>(&weights), count, 1)) return;
    if (tessel::qop_internal::redEyeWeights(src->data, src->width, src->height, weights))
        for (size_t i = 0; i < count; ++i)
            bitmap->data[i].r = weights[i] ? redEyeCorrectedRed(src->data[i], weights[i]) : src->data[i].r;
    QopArrayFree(reinterpret_cast<void **>(&weights));
}
}
