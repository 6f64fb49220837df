/*
 * Builds the red-eye tool on top of the selective brush. Init gives the base a factory of red-eye
 * processors, the key path adds ".redeye" to the base's key, and appearing reports the screen
 * after the base has done its own work.
 */
#include "TesselSDK/tools/brush/QZRedeyeViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"

#include "TesselSDKImaging/Processors/QZSelectiveRedeyeProcessor.h"

namespace tessel {

bool QZRedeyeViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    // The base keeps this factory and calls it again for the live processor and for every replay.
    return QZSelectiveBrushViewController::initWithGLInstance(glInstance,
                                                              [] { return QZSelectiveRedeyeProcessor::make(); });
}

std::string QZRedeyeViewController::customizationKeyPath() const
{
    return QZSelectiveBrushViewController::customizationKeyPath() + ".redeye";
}

void QZRedeyeViewController::viewDidAppear(bool animated)
{
    QZSelectiveBrushViewController::viewDidAppear(animated);
    QZAnalytics::reportScreen("Redeye");
}

}  // namespace tessel
