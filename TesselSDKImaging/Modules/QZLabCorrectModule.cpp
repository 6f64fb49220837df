/*
 * Names the colour-fix module and yields one fresh QZLabCorrectProcessor per build, after the
 * base's empty contribution, so each run gets its own processor.
 */
#include "TesselSDKImaging/Modules/QZLabCorrectModule.h"

#include "TesselSDKImaging/Processors/QZLabCorrectProcessor.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZLabCorrectModule::name()
{
    return QZLocalizedString("Color Fix");
}

void QZLabCorrectModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    processors.push_back(QZLabCorrectProcessor::make());
}

}  // namespace tessel
