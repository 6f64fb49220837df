/*
 * Runs each recogniser's state machine and the arbitration between recognisers that share touches.
 * Subclasses call setState. Leaving possible goes through leavePossible, which checks required
 * recognisers, canBegin, the delegate and any active rival before committing the state, then fails
 * conflicting possible rivals and tells dependents. fail and finish end a session, and maybeReset
 * returns a finished recogniser to possible once touches_ is empty. resetNow bumps session_ and,
 * through timerGeneration_, voids delayed blocks. setEnabled and setState open a
 * UITouchDelivery::Batch and hold a strong self while callbacks run.
 */
#include "UIKit/UIGestureRecognizer.h"

#include "Dispatch/Dispatch.h"
#include "UIKit/UITouchDelivery.h"
#include "UIKit/UIWindow.h"

#include <algorithm>

namespace tessel {

namespace {

bool isActive(UIGestureRecognizerState state)
{
    return state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
}

CGPoint fromWindow(CGPoint point, const UIView* view)
{
    if (!view) return point;
    auto window = view->window();
    if (view == window.get()) return point;
    return view->convertPointFromView(point, window.get());
}

}  // namespace

UIGestureRecognizer::~UIGestureRecognizer() = default;

bool UIGestureRecognizer::isFinished() const
{
    return state_ == UIGestureRecognizerStateEnded || state_ == UIGestureRecognizerStateCancelled ||
           state_ == UIGestureRecognizerStateFailed;
}

void UIGestureRecognizer::removeTargets(const UITargetAction::Matcher& matcher)
{
    std::erase_if(targets_, [&](const UITargetAction& pair) { return matcher.matches(pair); });
}

void UIGestureRecognizer::setEnabled(bool enabled)
{
    // Only a switch to disabled does work. Touches are dropped first so that the maybeReset inside
    // finish or fail can reset. resetNow then runs regardless, so a recogniser that had already
    // ended or failed also returns to possible.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) return;
    UITouchDelivery::Batch batch;
    auto keep = self<UIGestureRecognizer>();
    touches_.clear();
    if (isActive(state_))
        finish(UIGestureRecognizerStateCancelled);
    else if (state_ == UIGestureRecognizerStatePossible)
        fail();
    resetNow();
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other)
{
    // A null pointer or this recogniser itself is ignored. The link is kept weakly in both
    // directions: requirements_ lets this recogniser wait, and other's dependents_ lets other wake
    // it.
    if (!other || other.get() == this) return;
    requirements_.push_back(other);
    other->dependents_.push_back(weakSelf<UIGestureRecognizer>());
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const
{
    CGPoint p = lastLocation_;
    // With touches down the location is their mean: touches at (0, 0) and (10, 20) give (5, 10).
    // With none down it falls back to lastLocation_, which noteLocation refreshes while touches
    // remain.
    if (!touches_.empty()) {
        p = CGPointZero;
        for (const auto& t : touches_) p.x += t->location_.x, p.y += t->location_.y;
        p.x /= CGFloat(touches_.size()), p.y /= CGFloat(touches_.size());
    }
    return fromWindow(p, view);
}

CGPoint UIGestureRecognizer::locationOfTouchInView(NSUInteger index, const UIView* view) const
{
    if (index >= touches_.size()) return CGPointZero;
    return fromWindow(touches_[index]->location_, view);
}

void UIGestureRecognizer::noteLocation()
{
    if (!touches_.empty()) lastLocation_ = locationInView(nullptr);
}

// ---- States ----

void UIGestureRecognizer::setState(UIGestureRecognizerState state)
{
    UITouchDelivery::Batch batch;
    auto keep = self<UIGestureRecognizer>();
    // From possible, only Began or Ended enters arbitration. Changed is ignored there, and Failed
    // or Cancelled both become failure. A finished recogniser does not change state here.
    if (state_ == UIGestureRecognizerStatePossible) {
        if (pending_) return;  // already decided; waiting for required failures
        if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded)
            leavePossible(state);
        else if (state == UIGestureRecognizerStateFailed || state == UIGestureRecognizerStateCancelled)
            fail();
    } else if (isActive(state_)) {
        if (state == UIGestureRecognizerStateChanged) {
            state_ = state;
            sendActions();
        } else if (state == UIGestureRecognizerStateEnded) {
            finish(state);
        } else if (state == UIGestureRecognizerStateCancelled || state == UIGestureRecognizerStateFailed) {
            // A gesture under way does not fail; a Failed request ends it as Cancelled.
            finish(UIGestureRecognizerStateCancelled);
        }
    }
}

bool UIGestureRecognizer::requirementsFailed(bool* anySucceeded)
{
    bool allFailed = true;
    for (const auto& weak : requirements_) {
        auto r = weak.lock();
        // A requirement that is gone or has failed counts as failed. One that has left possible
        // counts as succeeded and blocks. A possible one blocks only while engaged.
        if (!r || r->state_ == UIGestureRecognizerStateFailed) continue;
        if (r->state_ != UIGestureRecognizerStatePossible) {
            *anySucceeded = true;
            allFailed = false;
        } else if (r->engaged_) {
            allFailed = false;  // still deciding
        }
        // A possible one that has taken no touch since it last reset is not in this gesture.
    }
    return allFailed;
}

void UIGestureRecognizer::leavePossible(UIGestureRecognizerState state)
{
    pending_.reset();
    bool anySucceeded = false;
    // While requirements still block, a succeeded one fails this recogniser outright. Otherwise
    // the wanted state is parked in pending_, and requirementDidFail resumes it later.
    if (!requirementsFailed(&anySucceeded)) {
        if (anySucceeded)
            fail();
        else
            pending_ = state;
        return;
    }
    bool begin = canBegin();
    if (begin)
        if (auto d = delegate_.lock()) begin = d->gestureRecognizerShouldBegin(this).value_or(true);
    // The subclass's canBegin is asked first, then the delegate; a delegate that gives no answer
    // counts as yes.
    if (!begin) return fail();
    // An active rival that cannot run alongside keeps the touches, and this recogniser fails
    // instead.
    for (const auto& other : others())
        if (isActive(other->state_) && !mayRunWith(*other)) return fail();

    // The state is committed before rivals fail and dependents are told, so anything those calls
    // trigger finds this recogniser out of possible.
    state_ = state;
    for (const auto& other : others())
        if (other->state_ == UIGestureRecognizerStatePossible && !mayRunWith(*other)) other->fail();
    for (const auto& weak : dependents_)
        if (auto d = weak.lock()) d->requirementDidSucceed();
    // Every touch still alive from this session is cancelled in its views, including touches taken
    // earlier that it no longer holds.
    if (cancelsTouchesInView_) {
        UITouchSet taken;
        for (const auto& weak : sessionTouches_)
            if (auto t = weak.lock()) taken.push_back(t);
        UITouchDelivery::shared().cancelViewTouches(taken);
    }
    sendActions();
    maybeReset();
}

void UIGestureRecognizer::fail()
{
    // keep holds the object while dependents' callbacks run. The loop runs over a copy so that a
    // callback changing dependents_ cannot disturb it.
    auto keep = self<UIGestureRecognizer>();
    state_ = UIGestureRecognizerStateFailed;
    pending_.reset();
    cancelDelayedPerforms();
    auto dependents = dependents_;
    for (const auto& weak : dependents)
        if (auto d = weak.lock()) d->requirementDidFail();
    maybeReset();
}

void UIGestureRecognizer::finish(UIGestureRecognizerState state)
{
    state_ = state;
    cancelDelayedPerforms();
    sendActions();
    maybeReset();
}

void UIGestureRecognizer::requirementDidFail()
{
    // Only a recogniser parked in possible with a pending state resumes. It re-runs the whole
    // arbitration, which may park it again if other requirements remain.
    if (state_ != UIGestureRecognizerStatePossible || !pending_) return;
    UIGestureRecognizerState waiting = *pending_;
    leavePossible(waiting);
}

void UIGestureRecognizer::requirementDidSucceed()
{
    if (state_ == UIGestureRecognizerStatePossible && pending_) fail();
}

bool UIGestureRecognizer::mayRunWith(UIGestureRecognizer& other)
{
    // Either side's built-in pairing, or either delegate, can allow both to run. A delegate that
    // gives no answer counts as no.
    if (recognizesSimultaneouslyWith(other) || other.recognizesSimultaneouslyWith(*this)) return true;
    if (auto d = delegate_.lock())
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(this, &other).value_or(false))
            return true;
    if (auto d = other.delegate_.lock())
        if (d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(&other, this).value_or(false))
            return true;
    return false;
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UIGestureRecognizer::others()
{
    std::vector<std::shared_ptr<UIGestureRecognizer>> found;
    // Rivals are the recognisers holding at least one of this recogniser's touches. They are found
    // through each touch's takers_ and listed once each.
    for (const auto& touch : touches_) {
        for (const auto& taker : touch->takers_) {
            auto r = taker.recognizer.lock();
            if (!r || r.get() == this || !r->holdsTouch(touch.get())) continue;
            if (std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
        }
    }
    return found;
}

bool UIGestureRecognizer::holdsTouch(const UITouch* touch) const
{
    return std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.get() == touch; });
}

void UIGestureRecognizer::forgetTouch(const UITouch* touch)
{
    std::erase_if(touches_, [&](const auto& t) { return t.get() == touch; });
}

void UIGestureRecognizer::sendActions()
{
    auto pairs = targets_;
    for (const auto& pair : pairs) pair.send(this, nullptr);
    // Actions run from a copy, so an action that adds or removes targets cannot disturb the loop.
    // Targets that have died are pruned afterwards.
    std::erase_if(targets_, [](const UITargetAction& pair) { return !pair.isTargetAlive(); });
}

void UIGestureRecognizer::maybeReset()
{
    if (isFinished() && touches_.empty()) resetNow();
}

void UIGestureRecognizer::resetNow()
{
    state_ = UIGestureRecognizerStatePossible;
    pending_.reset();
    cancelDelayedPerforms();
    ++session_;
    engaged_ = false;
    sessionTouches_.clear();
    // The subclass hook runs last, when the base state is already back at possible.
    reset();
}

// ---- Subclass interface ----

void UIGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*)
{
    // A cancelled touch cancels an active gesture and fails a possible one. Through setState, a
    // finished recogniser is left as it is.
    setState(isActive(state_) ? UIGestureRecognizerStateCancelled : UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::performAfterDelay(double seconds, std::function<void()> block)
{
    // Each block records the generation current when it was scheduled. cancelDelayedPerforms,
    // called from fail, finish and resetNow, bumps timerGeneration_, so an older block finds a
    // mismatch and does nothing. The weak reference keeps a pending timer from holding the
    // recogniser alive.
    unsigned long generation = timerGeneration_;
    auto weak = weakSelf<UIGestureRecognizer>();
    // A negative delay is clamped to zero; 0.35 seconds becomes 350000000 nanoseconds.
    auto due = dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(std::max(0.0, seconds) * 1e9));
    dispatch_after(due, dispatch_get_main_queue(), [weak, generation, block = std::move(block)] {
        auto recognizer = weak.lock();
        if (!recognizer || recognizer->timerGeneration_ != generation) return;
        UITouchDelivery::Batch batch;
        block();
    });
}

}  // namespace tessel
