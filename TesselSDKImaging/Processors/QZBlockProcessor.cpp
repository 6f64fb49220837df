/*
 * Initialises the base, then stores the given block for bitmapBlock to return.
 */
#include "TesselSDKImaging/Processors/QZBlockProcessor.h"

namespace tessel {

void QZBlockProcessor::initWithBlock(QZBitmapBlock block)
{
    init();
    block_ = std::move(block);
}

}  // namespace tessel
