/*
 * Builds a block that runs the library's auto-enhance with the mode copied now; later setMode
 * calls do not reach it.
 */
#include "TesselSDKImaging/Processors/QZHistogramEqualizationProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

namespace tessel {

QZQopBitmapBlock QZHistogramEqualizationProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([mode = mode_](QopBitmap_t* bitmap) { QopAutoEnhance(bitmap, mode); });
}

}  // namespace tessel
