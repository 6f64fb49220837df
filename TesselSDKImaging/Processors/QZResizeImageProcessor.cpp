/*
 * Builds a GPU block that resamples the image through four stored corners into a size derived from
 * factors or from a crop ratio; the CPU block is empty. Parameters are copied when the block is
 * made, and pixel sizes come from the bitmap each run receives.
 */
#include "TesselSDKImaging/Processors/QZResizeImageProcessor.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLData.h"

#include <algorithm>
#include <cmath>

namespace tessel {

QZBitmapBlock QZResizeImageProcessor::bitmapBlock() const
{
    return [](CGContextRef, const std::atomic<bool>*) {};
}

QZQopBitmapBlock QZResizeImageProcessor::qopBitmapBlock() const
{
    const QopBitmapResizeRect_t given{{lowerLeft_.x, lowerLeft_.y},
                                      {lowerRight_.x, lowerRight_.y},
                                      {upperRight_.x, upperRight_.y},
                                      {upperLeft_.x, upperLeft_.y}};
    const CGSize factors = newImageSize_;
    const QZCropRatio aspect = cropRatio_;
    return [given, factors, aspect](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        if ((stop && stop->load()) || !bitmap->glData) return;
        // A factor of zero or less (or NaN) names no image: nothing changes. A positive one keeps
        // at least a pixel, as the CPU straightening does for the same edit.
        if (!(factors.width > 0) || !(factors.height > 0)) return;
        QopBitmapResizeRect_t corners = given;
        // Example: 1000 x 800 with factors 0.5 x 0.25 gives 500 x 200, while a factor of 0.0001 on
        // 1000 rounds to 0 and becomes 1.
        float width = std::max(1.0f, std::round(float(bitmap->width) * factors.width));
        float height = std::max(1.0f, std::round(float(bitmap->height) * factors.height));
        if (aspect.holds()) {
            const CGSize size = CGSizeMake(CGFloat(bitmap->width), CGFloat(bitmap->height));
            // The nominal rectangle starts at the lower-left corner, takes its width to the lower
            // right and its height to the upper left, in pixels of the current image.
            const CGRect nominal =
                CGRectMake(CGFloat(given.lowerLeft.x) * size.width, CGFloat(given.lowerLeft.y) * size.height,
                           CGFloat(given.lowerRight.x - given.lowerLeft.x) * size.width,
                           CGFloat(given.upperLeft.y - given.lowerLeft.y) * size.height);
            const CGRect pixels = QZCropRatioPixelRect(size, nominal, aspect);
            if (!CGRectIsNull(pixels)) {
                // The whole-pixel rectangle is turned back into relative corners, so the corners
                // and the size describe the same area.
                const double left = pixels.origin.x / size.width, right = CGRectGetMaxX(pixels) / size.width;
                const double bottom = pixels.origin.y / size.height, top = CGRectGetMaxY(pixels) / size.height;
                const float l = float(left), r = float(right), b = float(bottom), t = float(top);
                corners = {{l, b}, {r, b}, {r, t}, {l, t}};
                width = float(pixels.size.width);
                height = float(pixels.size.height);
            }
        }
        if (!std::isfinite(width) || !std::isfinite(height)) return;
        QopGLData_t* record = bitmap->glData;
        // Overwrite mode sets the destination size both before and after the resize; otherwise
        // only the original size is set afterwards, from the bitmap's width and height at that
        // point.
        const bool overwrite = record->renderingMode == QopGLRenderingModeOverwriteOriginal;
        if (overwrite) QopGLSetDestinationImageSizeAndClear(record, width, height);
        QopGLSetBitmapBilinearSampling(record, true);
        QopBitmapEffectBitmapResize(bitmap, &corners);
        if (overwrite)
            QopGLSetDestinationImageSizeAndClear(record, width, height);
        else
            QopGLSetOriginalImageSizeAndClear(record, float(bitmap->width), float(bitmap->height));
        // Bilinear sampling stays on only around the resize call.
        QopGLSetBitmapBilinearSampling(record, false);
    };
}

}  // namespace tessel
