/*
 * Plugs a sharpness processor into the generic slider tool: each slider value goes straight into
 * its inputSharpness, while the key path and screen report extend the slider base's.
 */
#include "TesselSDK/tools/QZSharpnessViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"

namespace tessel {

QZSliderViewController::ProcessorFactory QZSharpnessViewController::processorClass() const
{
    return []() -> std::shared_ptr<QZProcessor> { return QZSharpnessProcessor::make(); };
}

std::string QZSharpnessViewController::customizationKeyPath() const
{
    return QZSliderViewController::customizationKeyPath() + ".sharpness";
}

void QZSharpnessViewController::adjustProcessorWithValue(float value)
{
    // If processor() holds another class, the cast yields null and the value is dropped.
    if (auto sharpness = std::dynamic_pointer_cast<QZSharpnessProcessor>(processor()))
        sharpness->setInputSharpness(value);
}

void QZSharpnessViewController::viewDidAppear(bool animated)
{
    QZSliderViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Sharpness");
}

}  // namespace tessel
