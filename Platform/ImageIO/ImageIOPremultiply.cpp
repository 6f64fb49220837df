/*
 * Scales each pixel's three colour bytes by its alpha, rounded to nearest, skipping opaque ones:
 * 200 under alpha 128 becomes 100.
 */
#include "ImageIO/ImageIOCodec.h"

#include <cstdint>

namespace tessel {

void ImageIOPremultiply(void* rgba, std::size_t count)
{
    auto* pixel = static_cast<std::uint8_t*>(rgba);
    for (std::size_t i = 0; i < count; ++i, pixel += 4) {
        const unsigned a = pixel[3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) pixel[k] = std::uint8_t((pixel[k] * a + 127) / 255);
    }
}

}  // namespace tessel
