/*
 * Keeps the image a GL drawable last presented, behind a mutex because the presenting thread and
 * the readers may differ, and sizes the drawable in whole pixels from the layer's bounds and
 * contentsScale.
 */
#include "GLES/CAEAGLLayer.h"

#include <cmath>

namespace tessel {

namespace {

long wholePixels(CGFloat points, CGFloat scale)
{
    const double pixels = std::round(static_cast<double>(points) * static_cast<double>(scale));
    // Rounds to the nearest pixel, so 100.4 points at scale 2 gives 201; non-positive or huge
    // sizes give 0.
    return pixels > 0 && pixels < 1e9 ? static_cast<long>(pixels) : 0;
}

}  // namespace

std::shared_ptr<CGImage> CAEAGLLayer::contents() const
{
    std::lock_guard lock(mutex_);
    return presented_;
}

void CAEAGLLayer::setContents(std::shared_ptr<CGImage> contents)
{
    {
        std::lock_guard lock(mutex_);
        presented_ = std::move(contents);
    }
    // From the GL thread as well: a host waiting for a change composites the new frame.
    CALayerNoteChangeFromAnyThread();
}

CGImageRef CAEAGLLayer::copyContents() const
{
    std::lock_guard lock(mutex_);
    // The extra retain belongs to the caller.
    return presented_ ? CGImageRetain(presented_.get()) : nullptr;
}

EAGLDrawablePixelSize CAEAGLLayer::drawablePixelSize() const
{
    CGRect b = bounds();
    CGFloat scale = contentsScale();
    return {wholePixels(b.size.width, scale), wholePixels(b.size.height, scale)};
}

void CAEAGLLayer::presentDrawableImage(CGImageRef image)
{
    // The shared_ptr takes its own retain and releases it when replaced, so the caller keeps its
    // reference.
    setContents(std::shared_ptr<CGImage>(CGImageRetain(image), CGImageRelease));
}

}  // namespace tessel
