/*
 * Draws the normal button, then the more_icon image inset 14 points on every side, or nothing if
 * the image isn't found.
 */
#include "TesselSDK/packs/QZContentPackUnifiedGetMoreButton.h"

#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

void QZContentPackUnifiedGetMoreButton::drawRect(CGRect rect)
{
    UIButton::drawRect(rect);
    if (auto mark = QZSDKResources::imageNamed("more_icon.png")) mark->drawInRect(CGRectInset(bounds(), 14, 14));
}

}  // namespace tessel
