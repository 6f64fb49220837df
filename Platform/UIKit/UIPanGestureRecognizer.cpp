/*
 * Tracks the centroid of the current touches in window coordinates. start_ is where the pan is
 * measured from, current_ is the latest centroid, and velocity_ keeps time-stamped samples. When a
 * finger is added or lifted, both start_ and current_ shift by the centroid's jump, so the
 * translation does not change. The pan begins once the centroid moves past UIPanHysteresis with an
 * allowed number of fingers. Results are converted into a caller's view only when asked.
 */
#include "UIKit/UIPanGestureRecognizer.h"

#include "QuartzCore/CABase.h"
#include "UIKit/UIGestureConstants.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

// A vector of window coordinates in `view`'s coordinate system.
CGPoint vectorInView(CGPoint vector, const UIView* view)
{
    // A null view leaves the vector in window coordinates.
    if (!view) return vector;
    auto window = view->window();
    CGPoint a = view->convertPointFromView(CGPointZero, window.get());
    CGPoint b = view->convertPointFromView(vector, window.get());
    // Subtracting the converted origin turns a position mapping into a direction mapping, so the
    // view's offset cancels: in an unscaled view at (100, 50), (10, 0) stays (10, 0).
    return CGPointMake(b.x - a.x, b.y - a.y);
}

CGPoint vectorToWindow(CGPoint vector, const UIView* view)
{
    if (!view) return vector;
    auto window = view->window();
    CGPoint a = view->convertPointToView(CGPointZero, window.get());
    CGPoint b = view->convertPointToView(vector, window.get());
    return CGPointMake(b.x - a.x, b.y - a.y);
}

}  // namespace

CGPoint UIPanGestureRecognizer::centroid(const UITouchSet& excluding) const
{
    CGPoint sum = CGPointZero;
    int count = 0;
    for (const auto& touch : touches()) {
        if (std::find(excluding.begin(), excluding.end(), touch) != excluding.end()) continue;
        CGPoint p = touch->locationInView(nullptr);
        sum.x += p.x, sum.y += p.y;
        ++count;
    }
    // With every touch excluded, the last centroid is kept, so track then moves nothing.
    if (count == 0) return current_;
    return CGPointMake(sum.x / CGFloat(count), sum.y / CGFloat(count));
}

// Follows the centroid; when fingers are added or lifted it jumps, and the start moves with it.
void UIPanGestureRecognizer::track(const UITouchSet& excluding)
{
    CGPoint now = centroid(excluding);
    // Example: a second finger moving the centroid from (100, 100) to (150, 100) moves start_ by
    // 50 too, so the translation is unchanged.
    start_.x += now.x - current_.x, start_.y += now.y - current_.y;
    velocity_.shift(now.x - current_.x, now.y - current_.y);
    current_ = now;
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // Every touch is new, so this is a fresh pan: start, current and velocity all restart from the
    // centroid.
    if (numberOfTouches() == touches.size()) {
        current_ = start_ = centroid();
        velocity_.clear();
        velocity_.add(CACurrentMediaTime(), current_);
        return;
    }
    track();
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    current_ = centroid();
    velocity_.add(CACurrentMediaTime(), current_);
    if (state() == UIGestureRecognizerStatePossible) {
        NSUInteger n = numberOfTouches();
        if (n < minimumTouches_ || n > maximumTouches_) return;
        if (std::hypot(current_.x - start_.x, current_.y - start_.y) > UIPanHysteresis)
            setState(UIGestureRecognizerStateBegan);
    } else {
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    if (numberOfTouches() > touches.size()) {
        // Lifted touches are excluded because they still count among the recognizer's touches
        // during this call.
        track(touches);
        return;
    }
    velocity_.add(CACurrentMediaTime(), current_);
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                         : UIGestureRecognizerStateEnded);
}

void UIPanGestureRecognizer::reset()
{
    // Only the velocity history is cleared; start_ and current_ are set again by the next first
    // touch.
    velocity_.clear();
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const
{
    return vectorInView(CGPointMake(current_.x - start_.x, current_.y - start_.y), view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view)
{
    CGPoint t = vectorToWindow(translation, view);
    // Rebases start_ so translationInView answers the given value from here on; (0, 0) puts start_
    // at the current centroid.
    start_ = CGPointMake(current_.x - t.x, current_.y - t.y);
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const
{
    return vectorInView(velocity_.velocityAt(CACurrentMediaTime()), view);
}

}  // namespace tessel
