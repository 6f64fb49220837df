/*
 * Turns the stored warmth value into a QopLite call that warms or cools the bitmap by it.
 */
#include "TesselSDKImaging/Processors/QZWarmthProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopTools.h"

namespace tessel {

QZQopBitmapBlock QZWarmthProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([value = value_](QopBitmap_t* bitmap) { QopToolWarmth(bitmap, double(value)); });
}

}  // namespace tessel
