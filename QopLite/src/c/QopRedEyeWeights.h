// How much each pixel of an image is a red pupil, for the red-eye kernel and its GPU pass: the CPU
// kernel applies the weights itself; the GPU pass finds them from a read-back of its image and
// applies them in its shader, so both correct the same pixels by the same amounts.
#pragma once

#include "QopLite/QopTypes.h"

#include <cstddef>
#include <cstdint>

namespace tessel::qop_internal {

// weights[i] (0..255, zero-filled by the caller) for each of the width x height pixels, row by row,
// judging what brush (one byte a pixel, above 0 where the brush painted; null for the whole image)
// covers. False when no working buffer can be made (the weights are then all 0).
bool redEyeWeights(const QopColor_t *pixels, size_t width, size_t height, const uint8_t *brush, uint8_t *weights);

// The red a pixel keeps at a weight: it moves towards the mean of green and blue by weight / 255,
// rounded, never above the red it had. The shader RedeyeFragmentShader does the same in floats.
inline uint8_t redEyeCorrectedRed(QopColor_t c, uint8_t weight)
{
    const float red = float(c.r), w = float(weight) / 255.0f;
    const float moved = red + w * ((float(c.g) + float(c.b)) * 0.5f - red) + 0.5f;
    const float kept = moved < red ? moved : red;
    return static_cast<uint8_t>(kept < 0.0f ? 0.0f : kept);
}

} // namespace tessel::qop_internal
