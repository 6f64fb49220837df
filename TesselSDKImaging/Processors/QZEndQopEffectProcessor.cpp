/*
 * Builds a block that ends the bitmap's GPU effect through the library, which acts only when one
 * is enabled.
 */
#include "TesselSDKImaging/Processors/QZEndQopEffectProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopBitmap.h"

namespace tessel {

QZQopBitmapBlock QZEndQopEffectProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([](QopBitmap_t* bitmap) { QopBitmapEndGLEffectIfEnabled(bitmap); });
}

}  // namespace tessel
