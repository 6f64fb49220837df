/*
 * Builds a block that runs the library's contrast with value_ copied now, so later setValue calls
 * never reach it.
 */
#include "TesselSDKImaging/Processors/QZContrastCurveProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopTools.h"

namespace tessel {

QZQopBitmapBlock QZContrastCurveProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([value = value_](QopBitmap_t* bitmap) { QopToolContrast(bitmap, double(value)); });
}

}  // namespace tessel
