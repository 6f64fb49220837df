/*
 * Gives the module its localised name and builds its processor list: the base module's processors
 * come first, then one auto-enhance processor set to the automatic mode.
 */
#include "TesselSDKImaging/Modules/QZAutoEnhanceModule.h"

#include "TesselSDKImaging/Processors/QZAutoEnhanceProcessor.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZAutoEnhanceModule::name()
{
    return QZLocalizedString("Auto");
}

void QZAutoEnhanceModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    auto enhance = QZAutoEnhanceProcessor::make();
    enhance->setMode(QopAutoEnhanceModeAuto);
    processors.push_back(enhance);
}

}  // namespace tessel
