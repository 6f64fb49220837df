/*
 * Sets up the focus overlay with a transparent, non-interactive helper view that fills it, resizes
 * with it and draws the guide from this overlay's geometry. The overlay also relays touch-down and
 * touch-up to its delegate. The helper holds the overlay only weakly.
 */
#include "TesselSDK/tools/QZTiltShiftOverlayView.h"

#include "TesselSDKFoundation/QZGeometry.h"

#include "UIKit/UIColor.h"

namespace tessel {

void QZTiltShiftOverlayView::prepareView()
{
    QZOverlayView::prepareView();
    auto helper = UIView::viewWithFrame<QZTiltShiftOverlayHelperView>(bounds());
    helper->setBackgroundColor(UIColor::clearColor());
    helper->setUserInteractionEnabled(false);
    // Flexible dimensions keep the guide covering the whole overlay whenever the overlay is
    // resized.
    helper->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
    helper->setHostView(weakSelf<QZTiltShiftOverlayView>());
    helperView_ = helper;
    addSubview(helper);
    // The gestures land on the overlay itself, anywhere over the photo.
    setUserInteractionEnabled(true);
    setAllowsTouchesOnlyInSubviews(false);
}

void QZTiltShiftOverlayView::setGuideAlpha(CGFloat alpha)
{
    // Before prepareView has made the helper, this call does nothing.
    if (helperView_) helperView_->setAlpha(alpha);
}

void QZTiltShiftOverlayView::updateGuide()
{
    if (helperView_) helperView_->setNeedsDisplay();
}

void QZTiltShiftOverlayView::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    QZOverlayView::touchesBegan(touches, event);
    if (auto delegate = this->delegate()) delegate->tiltShiftOverlayTouchedDown(this);
}

void QZTiltShiftOverlayView::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    QZOverlayView::touchesEnded(touches, event);
    if (auto delegate = this->delegate()) delegate->tiltShiftOverlayTouchedUp(this);
}

}  // namespace tessel
