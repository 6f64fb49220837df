/*
 * Connects a scroll view's own pan, pinch and content-delay recognisers to it through weak
 * references. The pan reports a finger's arrival and departure and asks the view whether to begin,
 * and the pinch asks likewise; if the view is gone, neither begins. The content delay holds the
 * content's touch-downs until it fails.
 */
#include "UIKit/UIScrollViewRecognizers.h"

#include "UIKit/UIGestureConstants.h"
#include "UIKit/UIScrollView.h"

namespace tessel {

namespace {

// True only for one of the three scroll-view recogniser kinds on the same view, so one scroll
// view's pan and pinch run together but not alongside a nested scroll view's.
bool isOwnSibling(const UIGestureRecognizer& self, const UIGestureRecognizer& other)
{
    if (self.view() != other.view()) return false;
    return dynamic_cast<const UIScrollViewPan*>(&other) || dynamic_cast<const UIScrollViewPinch*>(&other) ||
           dynamic_cast<const UIScrollViewContentDelay*>(&other);
}

}  // namespace

void UIScrollViewPan::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    // The view learns of every touch-down, including later fingers, before the pan's own handling
    // of it.
    if (auto view = scrollView.lock()) view->trackingBegan(touches);
    UIPanGestureRecognizer::touchesBegan(touches, event);
}

// Runs once the pan's touches have all lifted (or it was disabled): the finger has left.
void UIScrollViewPan::reset()
{
    UIPanGestureRecognizer::reset();
    if (auto view = scrollView.lock()) view->trackingEnded();
}

bool UIScrollViewPan::canBegin()
{
    auto view = scrollView.lock();
    return view && view->panMayBegin(touches());
}

bool UIScrollViewPan::recognizesSimultaneouslyWith(const UIGestureRecognizer& other) const
{
    return isOwnSibling(*this, other);
}

bool UIScrollViewPinch::canBegin()
{
    auto view = scrollView.lock();
    return view && view->pinchMayBegin();
}

bool UIScrollViewPinch::recognizesSimultaneouslyWith(const UIGestureRecognizer& other) const
{
    return isOwnSibling(*this, other);
}

void UIScrollViewContentDelay::didConstruct()
{
    UIGestureRecognizer::didConstruct();
    setDelaysTouchesBegan(true);
    setDelaysTouchesEnded(false);
    setCancelsTouchesInView(false);
}

void UIScrollViewContentDelay::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // The first finger gives 1 touch and a set of 1; a second finger gives 2 against 1, so it
    // neither restarts the wait nor fails it.
    if (numberOfTouches() != touches.size()) return;  // only the first finger starts the wait
    auto view = scrollView.lock();
    // Without the delay, or with the view gone, failing at once lets the content's touch-down
    // through immediately.
    if (!view || !view->delaysContentTouches()) return setState(UIGestureRecognizerStateFailed);
    // Failing when the delay ends is what releases the held touch-down to the content.
    performAfterDelay(UIScrollViewContentTouchDelay, [this] { setState(UIGestureRecognizerStateFailed); });
}

void UIScrollViewContentDelay::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    // Only the last lift fails it; touch-ends are not delayed, so a quick tap reaches the content
    // as began and ended together.
    if (numberOfTouches() == touches.size()) setState(UIGestureRecognizerStateFailed);
}

void UIScrollViewContentDelay::touchesCancelled(const UITouchSet&, UIEvent*)
{
    setState(UIGestureRecognizerStateFailed);
}

}  // namespace tessel
