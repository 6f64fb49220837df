/*
 * Builds the zoom button. Init runs prepareView, which shows the button, sets zoom on and adds a
 * centred image view holding plain and lit magnifier images. setZoomEnabled keeps the lit image in
 * step with the flag. setVisible fades the alpha and switches touches on or off at once.
 */
#include "TesselSDK/tools/brush/QZSpotEditingZoomButton.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

namespace tessel {

namespace {

constexpr double kFadeSeconds = 0.1;

}  // namespace

bool QZSpotEditingZoomButton::initWithFrame(CGRect frame)
{
    if (!UIControl::initWithFrame(frame)) return false;
    prepareView();
    return true;
}

void QZSpotEditingZoomButton::prepareView()
{
    // visible_ starts out false, so this call really sets alpha to 1 and turns touches on rather
    // than returning early.
    setVisible(true);
    // No image view yet: nothing lights up; the screen turns zoom mode off when it loads.
    setZoomEnabled(true);
    // The frame is taken from the bounds at prepare time, and layoutSubviews recentres it after
    // any later resize.
    zoomImageView_ = UIView::viewWithFrame<UIImageView>(bounds());
    zoomImageView_->setContentMode(UIViewContentModeCenter);
    zoomImageView_->setImage(QZSDKResources::imageNamed("zoom.png"));
    zoomImageView_->setHighlightedImage(QZSDKResources::imageNamed("zoom-active.png"));
    addSubview(zoomImageView_);
    setAccessibilityLabel(QZLocalizedString("Zoom"));
}

void QZSpotEditingZoomButton::layoutSubviews()
{
    UIControl::layoutSubviews();
    if (zoomImageView_) zoomImageView_->setCenter(CGPointMake(CGRectGetMidX(bounds()), CGRectGetMidY(bounds())));
}

void QZSpotEditingZoomButton::setZoomEnabled(bool enabled)
{
    zoomEnabled_ = enabled;
    if (zoomImageView_) zoomImageView_->setHighlighted(enabled);
}

void QZSpotEditingZoomButton::setVisible(bool visible, bool animated)
{
    // Returning early keeps a repeated call from restarting a fade that is already running.
    if (visible == visible_) return;
    visible_ = visible;
    std::weak_ptr<QZSpotEditingZoomButton> weak = weakSelf<QZSpotEditingZoomButton>();
    auto fade = [weak, visible] {
        if (auto button = weak.lock()) button->setAlpha(visible ? 1 : 0);
    };
    if (animated)
        QZPerformUIViewAnimation(kFadeSeconds, fade, nullptr);
    else
        fade();
    // This is set outside the fade, so a button that is hiding stops taking touches as its fade
    // begins, and one that is showing takes them while it is still faint.
    setUserInteractionEnabled(visible);
}

}  // namespace tessel
