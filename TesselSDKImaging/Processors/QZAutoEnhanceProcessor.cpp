/*
 * Builds the enhance block with the mode captured now, so later setMode calls leave a built block
 * unchanged.
 */
#include "TesselSDKImaging/Processors/QZAutoEnhanceProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

namespace tessel {

QZQopBitmapBlock QZAutoEnhanceProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([mode = mode_](QopBitmap_t* bitmap) { QopAutoEnhance(bitmap, mode); });
}

}  // namespace tessel
