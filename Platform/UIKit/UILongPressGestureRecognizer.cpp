/*
 * Records each touch's window start point and waits for exactly the required number of fingers. It
 * then begins at once, or after a delayed check that the press is still possible. Moving too far
 * from a start point, or lifting before it began, fails it.
 */
#include "UIKit/UILongPressGestureRecognizer.h"

#include <cmath>

namespace tessel {

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    for (const auto& touch : touches) starts_[touch.get()] = touch->locationInView(nullptr);
    if (state() != UIGestureRecognizerStatePossible) return;
    NSUInteger down = numberOfTouches();
    // One finger too many fails the press outright; too few just waits for more.
    if (down > touchesRequired_) return setState(UIGestureRecognizerStateFailed);
    if (down < touchesRequired_) return;
    if (minimumPressDuration_ <= 0) return setState(UIGestureRecognizerStateBegan);
    // The delayed block re-checks the state because the press may have failed or been reset during
    // the wait.
    performAfterDelay(minimumPressDuration_, [this] {
        if (state() == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateBegan);
    });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*)
{
    if (state() != UIGestureRecognizerStatePossible) return setState(UIGestureRecognizerStateChanged);
    for (const auto& touch : touches) {
        CGPoint start = starts_[touch.get()], now = touch->locationInView(nullptr);
        if (std::hypot(now.x - start.x, now.y - start.y) > allowableMovement_)
            return setState(UIGestureRecognizerStateFailed);
    }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    for (const auto& touch : touches) starts_.erase(touch.get());
    if (state() == UIGestureRecognizerStatePossible) return setState(UIGestureRecognizerStateFailed);
    // Example: with two required and two down, lifting one leaves 2 - 1 = 1 < 2, so it ends.
    if (numberOfTouches() - touches.size() < touchesRequired_) setState(UIGestureRecognizerStateEnded);
}

}  // namespace tessel
