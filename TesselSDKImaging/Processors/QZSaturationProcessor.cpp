/*
 * Builds a QZQopCallBlock that applies the saturation tool with the value copied when the block is
 * made.
 */
#include "TesselSDKImaging/Processors/QZSaturationProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopTools.h"

namespace tessel {

QZQopBitmapBlock QZSaturationProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([value = value_](QopBitmap_t* bitmap) { QopToolSaturation(bitmap, double(value)); });
}

}  // namespace tessel
