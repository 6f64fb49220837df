/*
 * Builds a block with no captured state that calls the library's begin-GL-effect-if-enabled
 * function on each bitmap it runs on.
 */
#include "TesselSDKImaging/Processors/QZBeginQopEffectProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopBitmap.h"

namespace tessel {

QZQopBitmapBlock QZBeginQopEffectProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock([](QopBitmap_t* bitmap) { QopBitmapBeginGLEffectIfEnabled(bitmap); });
}

}  // namespace tessel
