// Red-eye: a flash lights the retina red to pink and saturated, while skin sits at orange hues (the
// reddest from about 12 degrees on) or is pink but pale, light skin lit by the same flash included;
// channel ratios cannot tell them apart across skin tones, hue and saturation can. So red moves
// towards the mean of green and blue by a weight of hue and saturation, which keeps a corrected
// pupil's own light and dark (the flash's highlight stays the lightest part) and never lightens it.
// The weight fades smoothly with the colour, so a pupil's rim fading into skin or iris leaves no
// ring.
//
// Colour alone cannot tell a pupil from lips, a shaded ear, red hair or a pink shirt, and nothing
// about a photo says how big its pupils are; the brush says where the eyes are. So the red under
// the brush is taken apart from its reddest pixels down: each area gathers the pixels connected to
// its reddest one that are at least a share as red (a pupil's red stops at the paler lids and skin
// beside it), and only an area that is a pupil loses red: mostly under the brush (lips, hair and
// clothes run on beyond a stroke), round, holding a saturated red, and far redder than what rings
// it (a shaded cheek or ear is only a little redder than the skin around it). The kernel reads one
// image and writes another (or the same), so a processed copy can be made from the original
// without changing it.
#include "QopRedEyeWeights.h"

#include "QopLite/QopAlloc.h"
#include "QopLite/QopTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
// An area holds the pixels joined to its reddest one (by red above the larger of green and blue)
// that are at least this share as red.
constexpr float kAreaShare = 0.5f;
// Areas whose reddest pixel is less red than this are grain.
constexpr int kLeastPeak = 16;
// A pupil: at least this share of its pixels under the brush; its box's longer side at most 8/5 of
// the shorter (a lid may cover part of it) and two pixels, and filled to this share (a disc fills
// 79 %; lips, a shaded ear, a necklace's beads and a lid's pink crescent fill less or are longer);
// a pixel at least this saturated (pale pink eye corners and lid rims have none), and its reddest
// at least this red (dark shadows among lashes and hair are less);
constexpr double kLeastBrushed = 0.5;
constexpr long kAspectTimes5 = 8, kAspectSlack = 2;
constexpr double kLeastFill = 0.4;
constexpr float kCoreSaturation = 0.4f;
constexpr int kLeastPupilPeak = 40;
// and what rings it, at most this share as red as its reddest pixel (the median over its box widened
// by a quarter of its size, at least two pixels, less the area).
constexpr float kMostRingShare = 0.4f;
constexpr long kLeastRingWidth = 2;
// Pixels of a pupil's rim, up to a fifth of its size outside its area (at least two pixels: a
// flash pupil fades through a paler ring and a pink halo), lose red as far as they are redder than
// the ring.
constexpr long kLeastRimWidth = 2, kRimWidthShare = 5;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(const QopColor_t &c) { return {c.r, c.g, c.b}; }

float smoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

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

int rednessOf(Rgb c) { return c.r - std::max(c.g, c.b); }

float saturationOf(Rgb c) { return c.r > 0 ? float(c.r - std::min(c.g, c.b)) / float(c.r) : 0.0f; }

struct Image {
    const QopColor_t *pixels;
    long width, height;

    Rgb at(size_t i) const { return rgbOf(pixels[i]); }
};

// One area, as its pixels are gathered.
struct Area {
    long left, top, right, bottom;
    size_t brushed;
    int peak;
    float mostSaturated;
};

constexpr int32_t kFree = 0;

// Gathers into queue[0 .. count) the red pixels joined to `first` (8-connected) that are at least
// the share as red and not yet in an area, marking them with label.
Area gatherArea(const Image &image, const uint8_t *brush, int32_t *labels, std::vector<uint32_t> &queue,
                size_t first, int32_t label)
{
    const long width = image.width;
    const int peak = rednessOf(image.at(first));
    const int least = std::max(1, int(std::ceil(kAreaShare * float(peak))));
    Area area{long(first % size_t(width)), long(first / size_t(width)), 0, 0, 0, peak, 0.0f};
    area.right = area.left;
    area.bottom = area.top;
    queue.clear();
    labels[first] = label;
    queue.push_back(uint32_t(first));
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t at = queue[head];
        const long x = long(at % size_t(width)), y = long(at / size_t(width));
        area.left = std::min(area.left, x);
        area.right = std::max(area.right, x);
        area.top = std::min(area.top, y);
        area.bottom = std::max(area.bottom, y);
        area.brushed += !brush || brush[at];
        area.mostSaturated = std::max(area.mostSaturated, saturationOf(image.at(at)));
        for (long ny = std::max(0L, y - 1); ny <= std::min(image.height - 1, y + 1); ++ny)
            for (long nx = std::max(0L, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                if (labels[n] != kFree) continue;
                const Rgb c = image.at(n);
                if (!isRed(c) || rednessOf(c) < least) continue;
                labels[n] = label;
                queue.push_back(uint32_t(n));
            }
    }
    return area;
}

// The median redness (0 for none above) of the area's box widened by a band, less the area itself.
int ringRedness(const Image &image, const int32_t *labels, const Area &area, int32_t label,
                std::vector<uint8_t> &values)
{
    const long longer = std::max(area.right - area.left, area.bottom - area.top) + 1;
    const long band = std::max(kLeastRingWidth, longer / 4);
    values.clear();
    for (long y = std::max(0L, area.top - band); y <= std::min(image.height - 1, area.bottom + band); ++y)
        for (long x = std::max(0L, area.left - band); x <= std::min(image.width - 1, area.right + band); ++x) {
            const size_t i = size_t(y) * size_t(image.width) + size_t(x);
            if (labels[i] == label) continue;
            values.push_back(uint8_t(std::clamp(rednessOf(image.at(i)), 0, 255)));
        }
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Whether the area may be a pupil by what it is made of, where it lies and its box, before what
// rings it and how it fills its box.
bool mayBePupil(const Area &area, size_t count)
{
    const long boxWidth = area.right - area.left + 1, boxHeight = area.bottom - area.top + 1;
    const long longer = std::max(boxWidth, boxHeight), shorter = std::min(boxWidth, boxHeight);
    return double(area.brushed) >= kLeastBrushed * double(count) &&
           5 * longer <= kAspectTimes5 * shorter + 5 * kAspectSlack && area.mostSaturated >= kCoreSaturation &&
           area.peak >= kLeastPupilPeak;
}

// The pixels of the area's box that the area encloses (a glint, or a paler patch in a pupil), by
// flooding the box, a pixel wider, from its edge; they go to holes.
void enclosedPixels(const Image &image, const int32_t *labels, const Area &area, int32_t label,
                    std::vector<uint8_t> &reached, std::vector<uint32_t> &stack, std::vector<uint32_t> &holes)
{
    const long left = area.left - 1, top = area.top - 1;
    const long width = area.right - area.left + 3, height = area.bottom - area.top + 3;
    const auto inArea = [&](long x, long y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height &&
               labels[size_t(y) * size_t(image.width) + size_t(x)] == label;
    };
    reached.assign(size_t(width * height), 0);
    stack.clear();
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            if ((x == 0 || y == 0 || x == width - 1 || y == height - 1) && !inArea(left + x, top + y)) {
                reached[size_t(y * width + x)] = 1;
                stack.push_back(uint32_t(y * width + x));
            }
    while (!stack.empty()) {
        const long at = long(stack.back());
        stack.pop_back();
        const long x = at % width, y = at / width;
        const long next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto &n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
            const size_t k = size_t(n[1] * width + n[0]);
            if (reached[k] || inArea(left + n[0], top + n[1])) continue;
            reached[k] = 1;
            stack.push_back(uint32_t(k));
        }
    }
    holes.clear();
    for (long y = 1; y < height - 1; ++y)
        for (long x = 1; x < width - 1; ++x)
            if (!reached[size_t(y * width + x)] && !inArea(left + x, top + y))
                holes.push_back(uint32_t(size_t(top + y) * size_t(image.width) + size_t(left + x)));
}

bool fillsItsBox(const Area &area, size_t count, size_t holes)
{
    const double box = double(area.right - area.left + 1) * double(area.bottom - area.top + 1);
    return double(count + holes) >= kLeastFill * box;
}

// The weights of a pupil's area and of its rim: pixels beside it that are redder than its ring, by
// how far they are on the way to the area's least red.
void weighPupil(const Image &image, int32_t *labels, std::vector<uint32_t> &queue, const std::vector<uint32_t> &holes,
                uint8_t *weights, int32_t label, const Area &area, int ring)
{
    const int peak = area.peak;
    const long longer = std::max(area.right - area.left, area.bottom - area.top) + 1;
    const long rimWidth = std::max(kLeastRimWidth, longer / kRimWidthShare);
    const float least = std::ceil(kAreaShare * float(peak));
    for (const uint32_t at : holes) {
        labels[at] = label;
        queue.push_back(at);
    }
    for (const uint32_t at : queue) weights[at] = uint8_t(colourWeight(image.at(at)) * 255.0f + 0.5f);
    size_t begin = 0;
    for (long step = 0; step < rimWidth; ++step) {
        const size_t end = queue.size();
        for (size_t k = begin; k < end; ++k) {
            const long x = long(queue[k] % size_t(image.width)), y = long(queue[k] / size_t(image.width));
            for (long ny = std::max(0L, y - 1); ny <= std::min(image.height - 1, y + 1); ++ny)
                for (long nx = std::max(0L, x - 1); nx <= std::min(image.width - 1, x + 1); ++nx) {
                    const size_t n = size_t(ny) * size_t(image.width) + size_t(nx);
                    if (labels[n] == label || weights[n]) continue;
                    const Rgb c = image.at(n);
                    const int redness = rednessOf(c);
                    if (!isRed(c) || redness <= ring) continue;
                    const float reach = std::clamp((float(redness) - float(ring)) / (least - float(ring)), 0.0f, 1.0f);
                    const uint8_t weight = uint8_t(colourWeight(c) * reach * 255.0f + 0.5f);
                    if (!weight) continue;
                    weights[n] = weight;
                    // A rim pixel is the pupil's: it starts no area of its own.
                    if (labels[n] == kFree) labels[n] = label;
                    queue.push_back(uint32_t(n));
                }
        }
        begin = end;
    }
}

} // namespace

namespace tessel::qop_internal {

bool redEyeWeights(const QopColor_t *pixels, size_t width, size_t height, const uint8_t *brush, uint8_t *weights)
{
    const size_t count = width * height;
    int32_t *labels = nullptr;
    if (count == 0 || count > UINT32_MAX || !QopArrayBuild(reinterpret_cast<void **>(&labels), count, sizeof(int32_t)))
        return false;
    const Image image{pixels, long(width), long(height)};
    // Brushed red pixels, reddest first: each not yet in an area starts one.
    std::vector<uint32_t> seeds;
    std::vector<uint32_t> byRedness(256, 0);
    for (size_t i = 0; i < count; ++i) {
        const Rgb c = image.at(i);
        if ((!brush || brush[i]) && isRed(c) && rednessOf(c) >= kLeastPeak) ++byRedness[size_t(rednessOf(c))];
    }
    std::vector<uint32_t> start(257, 0);
    for (int v = 255; v > 0; --v) start[size_t(v - 1)] = start[size_t(v)] + byRedness[size_t(v)];
    seeds.resize(start[0]);
    for (size_t i = 0; i < count; ++i) {
        const Rgb c = image.at(i);
        if ((!brush || brush[i]) && isRed(c) && rednessOf(c) >= kLeastPeak) seeds[start[size_t(rednessOf(c))]++] = uint32_t(i);
    }
    std::vector<uint32_t> queue, stack, holes;
    std::vector<uint8_t> ringValues, reached;
    int32_t label = 0;
    for (const uint32_t seed : seeds) {
        if (labels[seed] != kFree) continue;
        const Area area = gatherArea(image, brush, labels, queue, seed, ++label);
        if (!mayBePupil(area, queue.size())) continue;
        const int ring = ringRedness(image, labels, area, label, ringValues);
        if (float(ring) > kMostRingShare * float(area.peak)) continue;
        enclosedPixels(image, labels, area, label, reached, stack, holes);
        if (fillsItsBox(area, queue.size(), holes.size()))
            weighPupil(image, labels, queue, holes, weights, label, area, ring);
    }
    QopArrayFree(reinterpret_cast<void **>(&labels));
    return true;
}

} // namespace tessel::qop_internal

namespace {

// The mask's alpha sampled at each pixel of an image of width x height (the mask is stretched).
bool brushOf(const QopBitmap_t *mask, size_t width, size_t height, uint8_t **brush)
{
    if (!QopArrayBuild(reinterpret_cast<void **>(brush), width * height, 1)) return false;
    for (size_t y = 0; y < height; ++y) {
        const size_t my = std::min(mask->height - 1, y * mask->height / height);
        for (size_t x = 0; x < width; ++x) {
            const size_t mx = std::min(mask->width - 1, x * mask->width / width);
            (*brush)[y * width + x] = mask->data[my * mask->width + mx].a;
        }
    }
    return true;
}

void correct(QopBitmap_t *bitmap, QopBitmap_t *src, const QopBitmap_t *mask)
{
    if (!bitmap || !src || !bitmap->data || !src->data || bitmap->width != src->width ||
        bitmap->height != src->height || bitmap->height == 0 || bitmap->width == 0)
        return;
    if (mask && (!mask->data || mask->width == 0 || mask->height == 0)) return;
    // The weights are found first from the whole source, so a pixel's area is judged as it was,
    // also when the kernel writes into its source.
    uint8_t *weights = nullptr, *brush = nullptr;
    const size_t count = src->width * src->height;
    if (!QopArrayBuild(reinterpret_cast<void **>(&weights), count, 1)) return;
    if ((!mask || brushOf(mask, src->width, src->height, &brush)) &&
        tessel::qop_internal::redEyeWeights(src->data, src->width, src->height, brush, weights))
        for (size_t i = 0; i < count; ++i)
            bitmap->data[i].r = weights[i] ? redEyeCorrectedRed(src->data[i], weights[i]) : src->data[i].r;
    QopArrayFree(reinterpret_cast<void **>(&brush));
    QopArrayFree(reinterpret_cast<void **>(&weights));
}

} // namespace

extern "C" {

void QopRedEye(QopBitmap_t *bitmap, QopBitmap_t *src) { correct(bitmap, src, nullptr); }

void QopRedEyeUnderMask(QopBitmap_t *bitmap, QopBitmap_t *src, const QopBitmap_t *mask)
{
    if (mask) correct(bitmap, src, mask);
}
}
