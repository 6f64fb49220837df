/*
 * Names the local-contrast module and yields one QZLocalContrastEnhanceProcessor per build,
 * appended after the base's empty contribution, so each run gets a newly made processor.
 */
#include "TesselSDKImaging/Modules/QZLocalContrastEnhanceModule.h"

#include "TesselSDKImaging/Processors/QZLocalContrastEnhanceProcessor.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZLocalContrastEnhanceModule::name()
{
    return QZLocalizedString("Hi-Def");
}

void QZLocalContrastEnhanceModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    processors.push_back(QZLocalContrastEnhanceProcessor::make());
}

}  // namespace tessel
