#pragma once
// The codec's two readers, behind ImageIODecode. Each decodes the stored pixels and finds the
// picture's orientation before it asks for room, so that a caller who wants the picture upright
// is asked for the upright size.

#include "ImageIO/ImageIOCodec.h"
#include "ImageIO/ImageIOStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tessel {

// Asked once the stored size and the orientation are known; null refuses.
using ImageIOStoredAllocator =
    std::function<void*(std::size_t width, std::size_t height, ImageIOOrientation orientation)>;

inline constexpr char kImageIOTooLarge[] = "the image is too large";

// An allocator that throws is a refusal: nothing may unwind through the decoders.
void* ImageIOAskForPixels(const ImageIOStoredAllocator& allocate, std::size_t width, std::size_t height,
                          ImageIOOrientation orientation) noexcept;

// Each reads the input's stream from its start and tells `rowsDecoded` (when set) of the rows it
// has finished. `premultiply` asks for premultiplied pixels (the PNG reader's only: a JPEG is opaque).
bool ImageIOReadPNG(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, bool premultiply,
                    std::string* error, const ImageIORowsDecoded& rowsDecoded = {});
bool ImageIOReadJPEG(const ImageIOInput& input, const ImageIOStoredAllocator& allocate, std::string* error,
                     const ImageIORowsDecoded& rowsDecoded = {});
// A PNG of a colour type without alpha and no tRNS chunk before its image data.
bool ImageIOPNGDecodesOpaque(const ImageIOInput& input);

}  // namespace tessel
