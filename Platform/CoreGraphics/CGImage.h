#pragma once
// Immutable images: 8 bits per component, bytes R, G, B, A per pixel, premultiplied alpha, rows
// top to bottom. Creating one copies the pixels, so later drawing into the source never shows.

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGGeometry.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tessel {

struct CGImage;
typedef CGImage* CGImageRef;

enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};

typedef uint32_t CGBitmapInfo;
constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder16Little = 1 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder16Big = 3 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;

// Allocates as std::allocator does, but leaves bytes that a vector grows by uninitialised: a
// full-size image's storage is written whole by whoever fills it, so zeroing it first is a wasted
// pass over it.
template <typename T>
struct CGUninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = CGUninitializedAllocator<U>;
    };
    CGUninitializedAllocator() = default;
    template <typename U>
    CGUninitializedAllocator(const CGUninitializedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
// An image's pixel storage: resize() leaves the new bytes for the caller to write.
using CGImageBytes = std::vector<uint8_t, CGUninitializedAllocator<uint8_t>>;

// Our entry point for decoders and tests: copies width x height pixels of premultiplied R, G, B,
// A bytes. Null for an empty size, a null buffer or a row stride shorter than the row.
CGImageRef CGImageCreateWithRGBABytes(size_t width, size_t height, size_t bytesPerRow, const uint8_t* bytes);
// Takes the pixels over instead of copying them: `bytes` holds exactly width x height x 4 bytes,
// rows packed (left empty on success). Null, with `bytes` untouched, otherwise.
CGImageRef CGImageCreateWithRGBAVector(size_t width, size_t height, CGImageBytes&& bytes);
// An image made before its pixels, for a decoder that writes them row by row, top to bottom, into
// *rows (premultiplied R, G, B, A, rows packed, not zero-filled) and says how far it got. Whatever
// reads the pixels (CGImageGetBytes, copies, drawing in general) waits for the writer's end;
// drawing it upright and scaled into a bitmap context draws each band as soon as the rows it
// needs are written. Null for a size CGImageCreateWithRGBAVector refuses.
CGImageRef CGImageCreateForRows(size_t width, size_t height, uint8_t** rows);
// The first `rows` rows hold their final pixels (a count that does not grow is ignored).
void CGImageRowsWritten(CGImageRef image, size_t rows);
// The writer is done: with every row, or not (`whole` false), when the rows it did not write
// become transparent.
void CGImageEndRows(CGImageRef image, bool whole);
// Releases the image; when that was its last reference, its pixel storage moves into *bytes (a
// buffer for the caller to fill again) instead of being freed. *bytes is emptied otherwise.
void CGImageReleaseReclaimingBytes(CGImageRef image, CGImageBytes* bytes);
// Releases the image and gives its pixels (rows packed) to *bytes: moved out when that was its last
// reference, else copied. *bytes is emptied for a null image.
void CGImageReleaseTakingBytes(CGImageRef image, CGImageBytes* bytes);
// The part of the image inside `rect` (pixels, top-left origin), clipped to the image; null when
// nothing is left.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
// The pixels (premultiplied R, G, B, A, CGImageGetBytesPerRow apart); read-only.
const uint8_t* CGImageGetBytes(CGImageRef image);

}  // namespace tessel
