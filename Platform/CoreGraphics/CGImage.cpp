#include "CoreGraphics/CGImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CGInternal.h"

namespace tessel {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cairo's ARGB32 is B, G, R, A in memory only on little-endian hosts");

void CGSwapRedBlue(uint8_t* data, size_t width, size_t height, size_t bytesPerRow)
{
    // Whole pixels as words (rows are 4-byte aligned), so the loop vectorises.
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = data + y * bytesPerRow;
        for (size_t x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, row + x * 4, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(row + x * 4, &v, 4);
        }
    }
}

cairo_surface_t* CGCreateCairoSurfaceFromRGBA(const uint8_t* bytes, size_t width, size_t height, size_t bytesPerRow)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    uint8_t* dst = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    for (size_t y = 0; y < height; ++y) std::memcpy(dst + y * stride, bytes + y * bytesPerRow, width * 4);
    CGSwapRedBlue(dst, width, height, stride);
    cairo_surface_mark_dirty(surface);
    return surface;
}

CGImage::~CGImage()
{
    if (surface_) cairo_surface_destroy(surface_);
    if (scaled.surface) cairo_surface_destroy(scaled.surface);
    if (scaled.inCairoOrder) cairo_surface_destroy(scaled.inCairoOrder);
}

cairo_surface_t* CGImage::cairoSurface()
{
    waitUntilWhole();
    std::call_once(surfaceOnce_, [this] { surface_ = CGCreateCairoSurfaceFromRGBA(bytes.data(), width, height, width * 4); });
    return surface_;
}

CGImageRef CGImageCreateWithRGBABytes(size_t width, size_t height, size_t bytesPerRow, const uint8_t* bytes)
{
    // Cairo addresses rows with int strides: larger images cannot be drawn.
    if (!bytes || width == 0 || height == 0 || width > 32767 || height > 32767 || bytesPerRow < width * 4) return nullptr;
    auto* image = new CGImage;
    image->width = width;
    image->height = height;
    image->bytes.resize(width * height * 4);
    for (size_t y = 0; y < height; ++y) std::memcpy(&image->bytes[y * width * 4], bytes + y * bytesPerRow, width * 4);
    return image;
}

size_t CGImage::waitForRows(size_t count)
{
    if (!writing) return height;
    std::unique_lock lock(writing->mutex);
    count = std::min(count, height);
    writing->wanted = count;
    writing->changed.wait(lock, [&] { return writing->ended || writing->rows >= count; });
    return writing->ended ? height : writing->rows;
}

CGImageRef CGImageCreateForRows(size_t width, size_t height, uint8_t** rows)
{
    if (width == 0 || height == 0 || width > 32767 || height > 32767) return nullptr;
    CGImageBytes bytes;
    bytes.resize(width * height * 4);
    CGImageRef image = CGImageCreateWithRGBAVector(width, height, std::move(bytes));
    image->writing = std::make_unique<CGImage::RowsWritten>();
    image->whole.store(false, std::memory_order_release);
    *rows = image->bytes.data();
    return image;
}

void CGImageRowsWritten(CGImageRef image, size_t rows)
{
    if (!image || !image->writing) return;
    std::lock_guard lock(image->writing->mutex);
    if (image->writing->ended || rows <= image->writing->rows) return;
    image->writing->rows = std::min(rows, image->height);
    // A reader waiting for more rows than these sleeps on.
    if (image->writing->rows >= image->writing->wanted) image->writing->changed.notify_all();
}

void CGImageEndRows(CGImageRef image, bool whole)
{
    if (!image || !image->writing) return;
    std::lock_guard lock(image->writing->mutex);
    if (image->writing->ended) return;
    if (!whole) {
        const size_t written = image->writing->rows * image->width * 4;
        std::memset(image->bytes.data() + written, 0, image->bytes.size() - written);
    }
    image->writing->rows = image->height;
    image->writing->ended = true;
    image->whole.store(true, std::memory_order_release);
    image->writing->changed.notify_all();
}

CGImageRef CGImageCreateWithRGBAVector(size_t width, size_t height, CGImageBytes&& bytes)
{
    if (width == 0 || height == 0 || width > 32767 || height > 32767 || bytes.size() != width * height * 4) return nullptr;
    auto* image = new CGImage;
    image->width = width;
    image->height = height;
    image->bytes = std::move(bytes);
    bytes.clear();
    return image;
}

void CGImageReleaseReclaimingBytes(CGImageRef image, CGImageBytes* bytes)
{
    bytes->clear();
    if (!image) return;
    image->waitUntilWhole();
    // Only the caller's reference is left, so nobody can see the pixels go.
    if (image->isUniquelyReferenced()) *bytes = std::move(image->bytes);
    image->release();
}

void CGImageReleaseTakingBytes(CGImageRef image, CGImageBytes* bytes)
{
    bytes->clear();
    if (!image) return;
    image->waitUntilWhole();
    if (image->isUniquelyReferenced())
        *bytes = std::move(image->bytes);
    else
        bytes->assign(image->bytes.begin(), image->bytes.end());
    image->release();
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect)
{
    if (!image) return nullptr;
    image->waitUntilWhole();
    CGRect r = CGRectIntersection(CGRectIntegral(rect), CGRectMake(0, 0, CGFloat(image->width), CGFloat(image->height)));
    if (CGRectIsEmpty(r)) return nullptr;
    size_t x = size_t(r.origin.x), y = size_t(r.origin.y);
    return CGImageCreateWithRGBABytes(size_t(r.size.width), size_t(r.size.height), image->width * 4,
                                      &image->bytes[(y * image->width + x) * 4]);
}

CGImageRef CGImageRetain(CGImageRef image)
{
    if (image) image->retain();
    return image;
}

void CGImageRelease(CGImageRef image)
{
    if (image) image->release();
}

size_t CGImageGetWidth(CGImageRef image) { return image ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->height : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? 8 : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? 32 : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image ? image->width * 4 : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) { return image ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNone; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) { return image ? CGBitmapInfo(kCGImageAlphaPremultipliedLast) : 0; }
const uint8_t* CGImageGetBytes(CGImageRef image)
{
    if (!image) return nullptr;
    image->waitUntilWhole();
    return image->bytes.data();
}

}  // namespace tessel
