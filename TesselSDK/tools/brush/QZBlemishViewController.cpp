/*
 * A selective-brush tool whose processor, for the preview and every replay alike, comes from the
 * factory handed to the base, here QZSelectiveBlurProcessor::make. It nests its customization key
 * under the base's and reports its screen after the base's appearance has run.
 */
#include "TesselSDK/tools/brush/QZBlemishViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"

#include "TesselSDKImaging/Processors/QZSelectiveBlurProcessor.h"

namespace tessel {

bool QZBlemishViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    return QZSelectiveBrushViewController::initWithGLInstance(glInstance,
                                                              [] { return QZSelectiveBlurProcessor::make(); });
}

std::string QZBlemishViewController::customizationKeyPath() const
{
    return QZSelectiveBrushViewController::customizationKeyPath() + ".blemish";
}

void QZBlemishViewController::viewDidAppear(bool animated)
{
    QZSelectiveBrushViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Blemish");
}

}  // namespace tessel
