/*
 * Sets up the whiten brush on the shared selective-brush controller. The base does the brushing
 * and is handed a factory that makes the whitening processor. Its settings sit under the base's
 * key with ".whiten" appended, and the screen is reported once it has appeared.
 */
#include "TesselSDK/tools/brush/QZWhitenViewController.h"

#include "TesselSDKFoundation/QZAnalytics.h"

#include "TesselSDKImaging/Processors/QZSelectiveWhitenProcessor.h"

namespace tessel {

bool QZWhitenViewController::initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance)
{
    return QZSelectiveBrushViewController::initWithGLInstance(glInstance,
                                                              [] { return QZSelectiveWhitenProcessor::make(); });
}

std::string QZWhitenViewController::customizationKeyPath() const
{
    return QZSelectiveBrushViewController::customizationKeyPath() + ".whiten";
}

void QZWhitenViewController::viewDidAppear(bool animated)
{
    QZSelectiveBrushViewController::viewDidAppear(animated);
    // Reported only after the base's own appearance work has run.
    QZAnalytics::reportScreen("Whiten");
}

}  // namespace tessel
