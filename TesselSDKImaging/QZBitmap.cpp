/*
 * Makes the RGBA bitmap contexts the editor draws into and walks their pixels with per-pixel
 * blocks. Every context is made by QZCGContextCreateWithData, which first checks the size with
 * QZPixelSizeFromCGSize; the copying variant makes a new context that way and copies the old one's
 * bytes into it. The pixel walk turns a per-pixel block into a whole-context bitmap block, keeping
 * column and row itself and reading the stop flag every thousand pixels.
 */
#include "TesselSDKImaging/QZBitmap.h"

#include "TesselSDKImaging/QZPixelSize.h"

#include "Foundation/NSLog.h"

#include <cstring>

namespace tessel {

namespace {

// How often the walk looks at the stop flag: reading it costs more than most pixel blocks.
constexpr std::size_t kPixelsBetweenStopChecks = 1000;

}  // namespace

CGContextRef QZCGContextCreateWithData(void* data, CGSize size)
{
    CGContextRef context = nullptr;
    // A size that is no pixel size skips creation, so the context stays null and is logged below.
    if (std::optional<QZPixelSize> pixels = QZPixelSizeFromCGSize(size)) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(data, pixels->width, pixels->height, kQZBitsPerComponent,
                                        pixels->width * kQZBytesPerPixel, space, kQZBitmapInfo);
        CGColorSpaceRelease(space);
    }
    if (!context) NSLog("%s %@", "CGContextRef QZCGContextCreateWithData(void *, CGSize)", "NULL context encountered");
    return context;
}

CGContextRef QZCGContextCreate(CGSize size)
{
    return QZCGContextCreateWithData(nullptr, size);
}

CGContextRef QZCGContextCreateWithContext(CGContextRef oldContext)
{
    if (!oldContext) return nullptr;
    const std::size_t width = CGBitmapContextGetWidth(oldContext);
    const std::size_t height = CGBitmapContextGetHeight(oldContext);
    CGContextRef context = QZCGContextCreate(CGSizeMake(CGFloat(width), CGFloat(height)));
    void* to = CGBitmapContextGetData(context);
    const void* from = CGBitmapContextGetData(oldContext);
    // A size that does not survive the trip through floats gives a context of another size.
    if (!to || !from || CGBitmapContextGetWidth(context) != width || CGBitmapContextGetHeight(context) != height) {
        CGContextRelease(context);
        return nullptr;
    }
    // Rows have no gaps, so one copy of width x height x 4 bytes moves every pixel: a 3 x 2
    // context copies 24 bytes.
    std::memcpy(to, from, width * height * kQZBytesPerPixel);
    return context;
}

void QZBitmapRunPixelBlock(CGContextRef context, const std::atomic<bool>* stop, const QZBitmapPixelBlock& block)
{
    if (!block) return;
    const std::size_t width = CGBitmapContextGetWidth(context);
    const std::size_t height = CGBitmapContextGetHeight(context);
    auto* pixel = static_cast<QZPixel*>(CGBitmapContextGetData(context));
    // A context without its own memory, or a null context, runs the block on no pixel.
    if (!pixel) return;
    QZPixelContext position{0, 0, width, height, nullptr};
    const std::size_t count = width * height;
    for (std::size_t i = 0; i < count; ++i, ++pixel) {
        // The flag is read at indices 0, 1000, 2000 and so on, so after a stop up to 999 more
        // pixels can still change before the walk ends.
        if (i % kPixelsBetweenStopChecks == 0 && stop && stop->load()) return;
        block(pixel, &position);
        // The position wraps at each row's end: with width 3, index 4 is passed as x 1, y 1.
        if (++position.x == width) {
            position.x = 0;
            ++position.y;
        }
    }
}

QZBitmapBlock QZBitmapBlockCreateWithPixelBlock(QZBitmapPixelBlock block)
{
    if (!block) return nullptr;
    // The pixel block is moved into the closure, so the returned bitmap block owns its own copy.
    return [block = std::move(block)](CGContextRef context, const std::atomic<bool>* stop) {
        QZBitmapRunPixelBlock(context, stop, block);
    };
}

}  // namespace tessel
