#pragma once
// The JPEG writer behind ImageIOWriteImageFile: a baseline JPEG (libjpeg-turbo, quality 92, colour
// at full resolution (4:4:4, as from quality 90; 4:2:0 below), Huffman tables optimised for the
// picture, a JFIF header and an sRGB profile, no other metadata, so no orientation tag) of the
// pixels as they are given, rows in order. JPEG holds no transparency: a pixel that is not opaque
// is composited over white.

#include "ImageIO/ImageIOCodec.h"

#include <functional>
#include <string>

namespace tessel {

inline constexpr int kImageIOJPEGQuality = 92;

// From quality 90 halving the colour costs more in red and blue edges than it saves in bytes.
constexpr bool ImageIOJPEGChromaIsFull(int quality)
{
    return quality >= 90;
}

// Writes the JPEG through `write` (called with pieces of the file in order; false stops the
// encoding with errno's reason). *composited (when given) tells whether any pixel was not opaque.
// False with the reason on failure.
bool ImageIOEncodeJPEG(const ImageIOPixels& pixels, const std::function<bool(const void*, std::size_t)>& write,
                       bool* composited, std::string* error);

}  // namespace tessel
