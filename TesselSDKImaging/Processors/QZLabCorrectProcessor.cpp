/*
 * Builds a block that calls the library's correction with no parameters, so every run of it does
 * the same.
 */
#include "TesselSDKImaging/Processors/QZLabCorrectProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopEnhance.h"

namespace tessel {

QZQopBitmapBlock QZLabCorrectProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([](QopBitmap_t* bitmap) { QopLabCorrect(bitmap); });
}

}  // namespace tessel
