/*
 * Adds up the angle steps between moves. touchesBegan records the line's angle once two fingers
 * are down, touchesMoved adds each step to rotation_ and moves the state to Began or Changed,
 * touchesEnded fails or ends as fingers lift, and reset clears the state for the next gesture.
 */
#include "UIKit/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace tessel {

double UIRotationGestureRecognizer::angle() const
{
    CGPoint a = touches()[0]->locationInView(nullptr), b = touches()[1]->locationInView(nullptr);
    // atan2 answers from -pi to pi. With y growing downward in window coordinates, clockwise turns
    // come out positive.
    return std::atan2(double(b.y) - a.y, double(b.x) - a.x);
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*)
{
    if (!tracking_ && numberOfTouches() >= 2) {
        tracking_ = true;
        lastAngle_ = angle();
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    if (!tracking_ || numberOfTouches() < 2) return;
    double now = angle();
    // The step from the last angle, the short way round, so that whole turns add up.
    double step = std::remainder(now - lastAngle_, 2 * std::numbers::pi);
    lastAngle_ = now;
    if (step == 0) return;
    rotation_ += CGFloat(step);
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateBegan
                                                         : UIGestureRecognizerStateChanged);
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    NSUInteger remaining = numberOfTouches() - touches.size();
    if (state() == UIGestureRecognizerStatePossible) {
        if (remaining == 0) setState(UIGestureRecognizerStateFailed);
        // Below two fingers before the gesture began, tracking stops, so a new second finger sets
        // a new base angle.
        if (remaining < 2) tracking_ = false;
        return;
    }
    if (remaining < 2) setState(UIGestureRecognizerStateEnded);
}

void UIRotationGestureRecognizer::reset()
{
    tracking_ = false;
    rotation_ = 0;
}

}  // namespace tessel
