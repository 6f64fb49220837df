/*
 * Names the dark-photo correction and builds it as one auto-enhance processor switched to night
 * mode, replacing that processor's default clarity mode, with a new processor each build.
 */
#include "TesselSDKImaging/Modules/QZNightEnhanceModule.h"

#include "TesselSDKImaging/Processors/QZAutoEnhanceProcessor.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZNightEnhanceModule::name()
{
    return QZLocalizedString("Illuminate");
}

void QZNightEnhanceModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    auto enhance = QZAutoEnhanceProcessor::make();
    enhance->setMode(QopAutoEnhanceModeNight);
    processors.push_back(enhance);
}

}  // namespace tessel
