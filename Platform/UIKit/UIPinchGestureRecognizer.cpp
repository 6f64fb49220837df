/*
 * Derives the scale from the distance between the first two touches. touchesBegan records the
 * starting distance once two fingers are down, touchesMoved divides the current distance by it and
 * moves the state to Began or Changed, touchesEnded fails or ends as fingers lift, and reset
 * clears both values for the next gesture.
 */
#include "UIKit/UIPinchGestureRecognizer.h"

#include <cmath>

namespace tessel {

namespace {

// Two fingers that only turn keep their distance to within rounding; a pinch moves them apart or
// together by more than this before it begins.
constexpr CGFloat kBeginHysteresis = 0.5f;

}  // namespace

CGFloat UIPinchGestureRecognizer::distance() const
{
    // Only the first two touches count, in window coordinates, so callers check that at least two
    // are down.
    CGPoint a = touches()[0]->locationInView(nullptr), b = touches()[1]->locationInView(nullptr);
    return std::hypot(b.x - a.x, b.y - a.y);
}

void UIPinchGestureRecognizer::setScale(CGFloat scale)
{
    scale_ = scale;
    // Rebases the start so the next move carries on from `scale`: at distance 120, setScale(2)
    // makes startDistance_ 60, and 120 / 60 reads 2. A scale of zero or below leaves the base as
    // it is.
    if (startDistance_ > 0 && numberOfTouches() >= 2 && scale > 0) startDistance_ = distance() / scale;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*)
{
    // Floored at 1 so that two fingers landing on one point cannot make touchesMoved divide by
    // zero.
    if (startDistance_ == 0 && numberOfTouches() >= 2) startDistance_ = std::max(distance(), CGFloat(1));
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    if (startDistance_ == 0 || numberOfTouches() < 2) return;
    const CGFloat now = distance();
    if (state() == UIGestureRecognizerStatePossible && std::fabs(now - startDistance_) <= kBeginHysteresis) return;
    CGFloat scale = now / startDistance_;
    if (scale == scale_) return;
    scale_ = scale;
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateBegan
                                                         : UIGestureRecognizerStateChanged);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    NSUInteger remaining = numberOfTouches() - touches.size();
    if (state() == UIGestureRecognizerStatePossible) {
        if (remaining == 0) setState(UIGestureRecognizerStateFailed);
        // Below two fingers before the gesture began, the base is dropped, so the next second
        // finger sets a fresh one.
        if (remaining < 2) startDistance_ = 0;
        return;
    }
    if (remaining < 2) setState(UIGestureRecognizerStateEnded);
}

void UIPinchGestureRecognizer::reset()
{
    startDistance_ = 0;
    scale_ = 1;
}

}  // namespace tessel
