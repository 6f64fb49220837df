/*
 * Builds the logo button from a normal and an active logo image, and mirrors the button's
 * highlight onto the logo so the active image shows while pressed. The logo keeps its fitted size
 * inside the button's bounds.
 */
#include "TesselSDK/shell/QZLogoButton.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

bool QZLogoButton::initWithFrame(CGRect frame)
{
    if (!UIButton::initWithFrame(frame)) return false;
    logoView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("poweredByTessel.png"));
    logoView_->setHighlightedImage(QZSDKResources::imageNamed("poweredByTessel-Active.png"));
    logoView_->sizeToFit();
    logoView_->setContentMode(UIViewContentModeCenter);
    addSubview(logoView_);
    setBackgroundColor(UIColor::clearColor());
    setAccessibilityLabel(QZLocalizedString("Powered by Tessel"));
    return true;
}

void QZLogoButton::setHighlighted(bool highlighted)
{
    UIButton::setHighlighted(highlighted);
    // logoView_ is only set after the base initialiser returns, so a highlight change before then
    // finds it empty.
    if (logoView_) logoView_->setHighlighted(highlighted);
}

void QZLogoButton::layoutSubviews()
{
    UIButton::layoutSubviews();
    // QZCGRectCenterInRect places the logo from its own current frame and the button's bounds.
    logoView_->setFrame(QZCGRectCenterInRect(logoView_->frame(), bounds()));
}

}  // namespace tessel
