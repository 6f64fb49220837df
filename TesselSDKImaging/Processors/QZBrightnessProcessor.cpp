/*
 * Builds the brightness block from a copy of the float value taken now, widened to double for the
 * library call.
 */
#include "TesselSDKImaging/Processors/QZBrightnessProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopTools.h"

namespace tessel {

QZQopBitmapBlock QZBrightnessProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([value = value_](QopBitmap_t* bitmap) { QopToolBrightness(bitmap, double(value)); });
}

}  // namespace tessel
