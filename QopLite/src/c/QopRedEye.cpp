// Red-eye: a flash lights the retina red to pink and saturated, while skin sits at orange hues (the
// reddest from about 12 degrees on) or is pink but pale, light skin lit by the same flash included;
// channel ratios cannot tell them apart across skin tones, hue and saturation can. So red moves
// towards the mean of green and blue by a weight of hue and saturation alone, which keeps a corrected
// pupil's own light and dark (the flash's highlight stays the lightest part) and never lightens it.
// The weight fades smoothly at each edge, so a pupil's rim fading into skin or iris leaves no ring.
// The kernel reads one image and writes another, so a processed copy can be made from the original
// without changing it.
#include "QopLite/QopTools.h"

#include <algorithm>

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

float smoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float correctionWeight(float r, float g, float b)
{
    if (r <= std::max(g, b)) return 0.0f;
    const float chroma = r - std::min(g, b);
    const float hue = 60.0f * (g - b) / chroma;
    const float saturation = chroma / r;
    const float orange = 1.0f - smoothStep(kOrangeFull, kOrangeNone, hue);
    const float pink = 1.0f - smoothStep(kPinkFull, kPinkNone, -hue);
    return orange * pink * smoothStep(kPaleNone, kPaleFull, saturation);
}

uint8_t correctedRed(uint8_t r, uint8_t g, uint8_t b)
{
    const float red = static_cast<float>(r), green = static_cast<float>(g), blue = static_cast<float>(b);
    const float weight = correctionWeight(red, green, blue);
    // Red is the largest channel wherever the weight is not 0, so this never rises above r + 0.5.
    return static_cast<uint8_t>(red + weight * ((green + blue) * 0.5f - red) + 0.5f);
}

}  // namespace

extern "C" {

void QopRedEye(QopBitmap_t* bitmap, QopBitmap_t* src)
{
    if (!bitmap || !src || !bitmap->data || !src->data || bitmap->width != src->width ||
        bitmap->height != src->height || bitmap->height == 0)
        return;
    const size_t count = src->width * src->height;
    for (size_t i = 0; i < count; ++i) {
        const QopColor_t c = src->data[i];
        bitmap->data[i].r = correctedRed(c.r, c.g, c.b);
    }
}
}
