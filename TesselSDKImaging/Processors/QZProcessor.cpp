/*
 * Base initialisation, and the factory that wraps a bare bitmap block in a QZBlockProcessor.
 */
#include "TesselSDKImaging/Processors/QZProcessor.h"

#include "TesselSDKImaging/Processors/QZBlockProcessor.h"

namespace tessel {

std::shared_ptr<QZProcessor> QZProcessor::processorWithBitmapBlock(QZBitmapBlock block)
{
    return QZBlockProcessor::blockProcessorWithBlock(std::move(block));
}

void QZProcessor::init()
{
    scaleFactor_ = 1.0f;
    // Runs last, so a subclass's defaults can still change the base scale.
    setDefaults();
}

}  // namespace tessel
