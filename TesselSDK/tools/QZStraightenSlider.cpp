/*
 * Moves the straighten knob along its track under a pan and turns the knob's place into a value.
 * setImgWidth must run after the track has its frame, because the travel limits come from the
 * track's width; until then value answers 0.
 */
#include "TesselSDK/tools/QZStraightenSlider.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

constexpr CGFloat kHandleSide = 44;

}  // namespace

void QZStraightenSlider::prepareView()
{
    QZView::prepareView();
    handlePos_ = 0;
    handle_ = UIView::viewWithFrame<QZStraightenHandle>(CGRectMake(0, 0, kHandleSide, kHandleSide));
    auto me = self<QZStraightenSlider>();
    panRecognizer_ =
        UIGestureRecognizer::recognizerWithTarget<UIPanGestureRecognizer>(me, &QZStraightenSlider::panDetected);
    panRecognizer_->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(me));
    handle_->addGestureRecognizer(panRecognizer_);
    handle_->setCenter(QZCGRectGetCenter(bounds()));
    addSubview(handle_);
    handle_->setExclusiveTouch(true);
}

float QZStraightenSlider::value() const
{
    const float travel = rBound_ - lBound_;
    if (!(travel > 0)) return 0;
    const float x = float(handle_->center().x);
    const float d = 2 * ((x - lBound_) / travel - 0.5f);
    const float pi = float(M_PI);
    // Worked example: a knob a quarter of the way along gives d = -0.5 and cos(-pi/2) = 0, so the
    // value is 1 x 0.25 = 0.25. At the right end, d = 1 gives 2 x -0.25 = -0.5.
    return (1 - std::cos(pi * d)) * (d > 0 ? -0.25f : 0.25f);
}

void QZStraightenSlider::setImgWidth(float width)
{
    imgWidth_ = width;
    // For a 375-wide track and a 300-wide picture, lBound = 37.5 and rBound = 337.5.
    lBound_ = (float(bounds().size.width) - width) * 0.5f;
    rBound_ = float(bounds().size.width) - lBound_;
}

void QZStraightenSlider::panDetected(UIPanGestureRecognizer* recognizer)
{
    switch (recognizer->state()) {
    // The start point is saved so that each change applies the whole translation since the drag
    // began, not a step.
    case UIGestureRecognizerStateBegan: initialPoint_ = handle_->center(); break;
    case UIGestureRecognizerStateChanged: moveHandleWithTranslation(recognizer->translationInView(this)); break;
    default:
        initialPoint_ = CGPointMake(0, 0);
        handle_->sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
        break;
    }
}

void QZStraightenSlider::moveHandleWithTranslation(CGPoint translation)
{
    // Clamped so the knob's centre never leaves the picture's width.
    const CGFloat x = std::min(std::max(CGFloat(lBound_), initialPoint_.x + translation.x), CGFloat(rBound_));
    handle_->setCenter(CGPointMake(x, initialPoint_.y));
    if (auto delegate = delegate_.lock()) delegate->straigthenSliderValueDidChange(value());
}

void QZStraightenSlider::resetHandle()
{
    handle_->setCenter(QZCGRectGetCenter(bounds()));
}

}  // namespace tessel
