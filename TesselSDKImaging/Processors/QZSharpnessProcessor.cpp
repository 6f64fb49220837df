/*
 * Builds the step that runs QopToolSharpness on a bitmap at the strength captured when the block
 * is made.
 */
#include "TesselSDKImaging/Processors/QZSharpnessProcessor.h"

#include "TesselSDKImaging/Processors/QZQopCallBlock.h"

#include "QopLite/QopTools.h"

namespace tessel {

QZQopBitmapBlock QZSharpnessProcessor::qopBitmapBlock() const
{
    return QZQopCallBlock(
        [inputSharpness = inputSharpness_](QopBitmap_t* bitmap) { QopToolSharpness(bitmap, double(inputSharpness)); });
}

}  // namespace tessel
