// Red-eye: a pixel whose red dominates green and blue in hue gets the mean of green and blue as its
// red, so a corrected pupil keeps its own light and dark (the flash's highlight stays the lightest
// part). Red is weighed down against green, and blue much further down, because a flash lights the
// retina pink with blue often above green; skin's pinkish beige stays below the ramp. Between the
// ramp's ends the correction fades in, so a pupil's edge leaves no pink ring. A pixel whose red
// outweighs green and blue together never ends lighter than the plain mean. The test reads one
// image and writes another, so a processed copy can be made from the original without changing it.
#include "QopLite/QopTools.h"

#include <algorithm>

namespace {

// The GL program RedeyeFragmentShader holds the same numbers.
constexpr float kRedWeight = 0.5133f;
constexpr float kBlueWeight = 0.1933f;
// Weighed red over the larger of green and weighed blue: no correction up to the first, full from
// the second. Skin lies near 0.65, flash-lit pupils from 0.82 up.
constexpr float kNoneRatio = 0.7f;
constexpr float kFullRatio = 0.8f;
// Keeps the ramp finite on black and pure red.
constexpr float kRampFloor = 0.5f;

uint8_t correctedRed(uint8_t r, uint8_t g, uint8_t b)
{
    const float weighedRed = static_cast<float>(r) * kRedWeight;
    const float weighedBlue = static_cast<float>(b) * kBlueWeight;
    const float rival = std::max(static_cast<float>(g), weighedBlue);
    const float ramp = std::max(rival * (kFullRatio - kNoneRatio), kRampFloor);
    const float strength = std::clamp((weighedRed - rival * kNoneRatio) / ramp, 0.0f, 1.0f);
    const float greenBlue = static_cast<float>(g + b) * 0.5f;
    const float target = std::min(static_cast<float>(r), greenBlue);
    // At most r + 0.5, so it always fits a byte once truncated.
    uint8_t red = static_cast<uint8_t>(static_cast<float>(r) + strength * (target - static_cast<float>(r)) + 0.5f);
    if (r >= g + b) red = std::min(red, static_cast<uint8_t>(greenBlue + 0.5f));
    return red;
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
