/*
 * Builds a block that calls the library's local contrast with no parameters; the processor has no
 * settings to capture.
 */
#include "TesselSDKImaging/Processors/QZLocalContrastEnhanceProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopEnhance.h"

namespace tessel {

QZQopBitmapBlock QZLocalContrastEnhanceProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([](QopBitmap_t* bitmap) { QopLocalContrastEnhance(bitmap); });
}

}  // namespace tessel
