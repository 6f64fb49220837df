/*
 * Gives the module its localised name and builds its processor list: the base module's processors
 * come first, then one auto-enhance processor set to the backlight mode, where the automatic
 * module uses the automatic mode.
 */
#include "TesselSDKImaging/Modules/QZBacklightEnhanceModule.h"

#include "TesselSDKImaging/Processors/QZAutoEnhanceProcessor.h"

#include "TesselSDKFoundation/QZLocalizedString.h"

namespace tessel {

std::string QZBacklightEnhanceModule::name()
{
    return QZLocalizedString("Backlit");
}

void QZBacklightEnhanceModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    auto enhance = QZAutoEnhanceProcessor::make();
    enhance->setMode(QopAutoEnhanceModeBacklight);
    processors.push_back(enhance);
}

}  // namespace tessel
