/*
 * Builds the gamma block from the value captured now, so later setGamma calls leave an already
 * built block unchanged.
 */
#include "TesselSDKImaging/Processors/QZAdjustGammaProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopTools.h"

namespace tessel {

QZQopBitmapBlock QZAdjustGammaProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([gamma = gamma_](QopBitmap_t* bitmap) { QopToolBrightness(bitmap, double(gamma)); });
}

}  // namespace tessel
