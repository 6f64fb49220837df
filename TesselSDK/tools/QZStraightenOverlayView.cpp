/*
 * Runs the straighten overlay. A touch-down on the knob starts editing and shows the grid. Each
 * slider value is forwarded to the delegate, and the first one of a hold dims everything outside
 * the picture. The touch-up hides the grid and may snap back to zero. setImageSliderFrame must be
 * called once the picture's frame is known, since it creates the grid, places the track and cuts
 * the dimming's hole.
 */
#include "TesselSDK/tools/QZStraightenOverlayView.h"

#include "TesselSDKFoundation/QZViewAnimation.h"

#include "CoreGraphics/CGObjectValue.h"
#include "UIKit/UIColor.h"

#include <cmath>

namespace tessel {

namespace {

constexpr CGFloat kTrackHeight = 44;
constexpr CGFloat kDimmedAlpha = 0.7f;
constexpr double kFadeSeconds = 0.2;
constexpr double kTrackFadeSeconds = 0.25;
// Released this close to the centre, the knob means "no straightening".
constexpr float kSnapBackValue = 0.01f;

std::shared_ptr<UIColor> blackWithAlpha(CGFloat alpha)
{
    return UIColor::colorWithWhite(0, alpha);
}

}  // namespace

void QZStraightenOverlayView::prepareView()
{
    QZOverlayView::prepareView();
    setUserInteractionEnabled(true);

    dimmedLayer_ = CAShapeLayer::layer();
    // Even-odd fill: the path holds both the bounds and the picture's frame, so only the area
    // between them is filled. The fill starts fully transparent.
    dimmedLayer_->setFillRule(kCAFillRuleEvenOdd);
    dimmedLayer_->setFillColor(blackWithAlpha(0)->CGColor());
    layer()->addSublayer(dimmedLayer_);

    slider_ = UIView::viewWithFrame<QZStraightenSlider>(CGRectZero);
    addSubview(slider_);
    // The slider reports values through its delegate, while the knob's own touch events start and
    // end editing. The slider also sends those touch-up events when a pan ends.
    auto me = self<QZStraightenOverlayView>();
    slider_->setDelegate(std::static_pointer_cast<QZStraightenSliderDelegate>(me));
    slider_->handle()->addTarget(me, &QZStraightenOverlayView::beginEditing, UIControlEventTouchDown);
    slider_->handle()->addTarget(me, &QZStraightenOverlayView::endEditing,
                                 UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    dimmed_ = false;
    sliderVisible_ = true;
}

void QZStraightenOverlayView::setImageSliderFrame(CGRect frame)
{
    if (straightenHUD_) {
        straightenHUD_->setFrame(frame);
    } else {
        straightenHUD_ = UIView::viewWithFrame<QZStraightenOverlayHUDView>(frame);
        addSubview(straightenHUD_);
        // The new grid is added above the slider, so the slider is brought back to the front to
        // keep the knob over the grid.
        bringSubviewToFront(slider_.get());
    }
    initializeSlider(frame);
    imageFrame_ = frame;

    CGMutablePathRef outside = CGPathCreateMutable();
    CGPathAddRect(outside, nullptr, bounds());
    CGPathAddRect(outside, nullptr, frame);
    dimmedLayer_->setPath(outside);
    CGPathRelease(outside);
    dimmedLayer_->setFrame(bounds());
}

void QZStraightenOverlayView::initializeSlider(CGRect frame)
{
    // Centred vertically on the picture's bottom edge: for a picture ending at y = 400, the
    // 44-high track spans 378 to 422.
    slider_->setFrame(CGRectMake(0, CGRectGetMaxY(frame) - kTrackHeight / 2, this->frame().size.width, kTrackHeight));
    slider_->resetHandle();
    slider_->setImgWidth(float(frame.size.width));
}

void QZStraightenOverlayView::beginEditing()
{
    editing_ = true;
    setHUDGridVisible(true);
}

void QZStraightenOverlayView::straigthenSliderValueDidChange(float value)
{
    // Ignored unless the knob is held, so values from outside a hold reach no one and dim nothing.
    if (!editing_) return;
    if (auto delegate = delegate_.lock()) delegate->straightenWithValue(value);
    if (!dimmed_) {
        dimmed_ = true;
        fadeDimmingTo(kDimmedAlpha);
    }
}

void QZStraightenOverlayView::endEditing()
{
    // Guards against a second touch-up, since disabling the recogniser below makes the slider send
    // touch-up events again.
    if (!editing_) return;
    editing_ = false;
    // For example, a value of 0.005 snaps back to 0, while 0.02 is kept and the outside stays
    // dimmed.
    if (std::fabs(slider_->value()) < kSnapBackValue) {
        dimmed_ = false;
        if (auto delegate = delegate_.lock()) delegate->straightenWithValue(0);
        slider_->resetHandle();
        fadeDimmingTo(0);
    }
    setHUDGridVisible(false);
    // Ends a drag still under way (its end comes back here and finds editing over).
    slider_->panRecognizer()->setEnabled(false);
    slider_->panRecognizer()->setEnabled(true);
}

void QZStraightenOverlayView::fadeDimmingTo(CGFloat alpha)
{
    auto fade = CABasicAnimation::animationWithKeyPath("fillColor");
    fade->setToValue(CGObjectValue::valueWithCGColor(blackWithAlpha(alpha)->CGColor()));
    fade->setDuration(kFadeSeconds);
    dimmedLayer_->addAnimation(fade, "fillColor");
    // The model value is set as well, so the layer keeps the new colour after the animation ends.
    dimmedLayer_->setFillColor(blackWithAlpha(alpha)->CGColor());
}

void QZStraightenOverlayView::setHUDGridVisible(bool visible)
{
    bringSubviewToFront(slider_.get());
    std::weak_ptr<QZStraightenOverlayHUDView> grid = straightenHUD_;
    QZPerformUIViewAnimation(
        kFadeSeconds,
        [grid, visible] {
            if (auto view = grid.lock()) view->setAlpha(visible ? 1 : 0);
        },
        nullptr);
}

void QZStraightenOverlayView::setOverlayVisible(bool visible, bool animated)
{
    // Dropping any fade under way first keeps it from briefly showing the old colour over the
    // transparent fill.
    dimmedLayer_->removeAnimationForKey("fillColor");
    dimmedLayer_->setFillColor(blackWithAlpha(0)->CGColor());
    dimmed_ = false;
    if (visible) {
        // Below the grid and the track: the knob half outside the picture stays bright.
        if (!dimmedLayer_->superlayer()) layer()->insertSublayerAtIndex(dimmedLayer_, 0);
    } else {
        dimmedLayer_->removeFromSuperlayer();
    }
    std::weak_ptr<QZStraightenSlider> track = slider_;
    auto show = [track, visible] {
        if (auto view = track.lock()) view->setAlpha(visible ? 1 : 0);
    };
    if (animated)
        QZPerformUIViewAnimation(kTrackFadeSeconds, show, nullptr);
    else
        show();
}

void QZStraightenOverlayView::resetHandle()
{
    slider_->resetHandle();
}

}  // namespace tessel
