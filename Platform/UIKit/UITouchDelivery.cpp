/*
 * Turns each batch of input points into UITouch objects and delivers them, phase by phase, first
 * to gesture recognisers, deepest view first, then to the hit views. Touch-down hit-tests once,
 * counts taps, applies the exclusive and multi-touch rules and attaches each accepted recogniser
 * up the view chain. A recogniser that delays touches makes the view's began or ended wait in
 * held_, and each touch's viewState_ records what its view has been told. Batches nest through
 * depth_, and when the outermost Batch ends, settle releases held deliveries that nothing holds
 * any more.
 */
#include "UIKit/UITouchDelivery.h"
#include "Dispatch/DispatchShutdown.h"

#include "QuartzCore/CABase.h"
#include "UIKit/UIGestureConstants.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

int depthOf(const UIView* view)
{
    int depth = 0;
    for (auto v = view ? view->superview() : nullptr; v; v = v->superview()) ++depth;
    // The view itself counts along with its ancestors, so a root view gives 1 and null gives 0.
    return view ? depth + 1 : 0;
}

bool contains(const UITouchSet& touches, const UITouch* touch)
{
    return std::any_of(touches.begin(), touches.end(), [&](const auto& t) { return t.get() == touch; });
}

}  // namespace

UITouchDelivery& UITouchDelivery::shared()
{
    static auto* delivery = DispatchShutdown::freedAtUnload(new UITouchDelivery);
    return *delivery;
}

UITouchDelivery::Batch::Batch()
{
    ++shared().depth_;
}

UITouchDelivery::Batch::~Batch()
{
    auto& delivery = shared();
    // Only the outermost Batch's end runs settle, so held touches are released once, after all the
    // calls inside it.
    if (--delivery.depth_ == 0) delivery.settle();
}

void UITouchDelivery::deliver(UIWindow& window, const std::vector<UITouchInputPoint>& points)
{
    // Held deliveries are settled only after every phase of this batch has gone out.
    Batch batch;
    double now = CACurrentMediaTime();
    // One event object serves every delivery; only its timestamp and touches change.
    if (!event_) event_ = NSObject::create<UIEvent>();
    event_->timestamp_ = now;
    auto activeTouches = [this] {
        UITouchSet all;
        for (const auto& [number, touch] : active_) all.push_back(touch);
        return all;
    };
    // Phases run in this fixed order whatever the points' order, so in one batch a new finger's
    // began goes out before another finger's end.
    for (UITouchPhase phase : {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded, UITouchPhaseCancelled}) {
        UITouchSet changed;
        for (const auto& p : points) {
            // Stationary points travel with the moved group but keep Stationary as their own
            // phase.
            UITouchPhase group = p.phase == UITouchPhaseStationary ? UITouchPhaseMoved : p.phase;
            if (group != phase) continue;
            if (phase == UITouchPhaseBegan) {
                // A number that is already active is not started again.
                if (active_.count(p.number)) continue;
                if (auto touch = touchDown(window, p, now)) changed.push_back(touch);
                continue;
            }
            auto it = active_.find(p.number);
            // Points for numbers that are not active are dropped, so a finger refused at
            // touch-down gets no later phases either.
            if (it == active_.end()) continue;
            auto& touch = it->second;
            touch->previousLocation_ = touch->location_;
            touch->location_ = p.location;
            touch->phase_ = p.phase;
            touch->timestamp_ = now;
            changed.push_back(touch);
        }
        if (changed.empty()) continue;
        // The event lists every active touch, including those ending now; they leave active_ only
        // after delivery.
        event_->touches_ = activeTouches();
        deliverToRecognizers(phase, changed);
        // Recognisers hear the touches before views, so one that begins or fails can change
        // whether the view's copy is held or released.
        deliverToViews(phase, changed);
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) {
            std::vector<std::shared_ptr<UIGestureRecognizer>> involved;
            for (const auto& touch : changed) {
                active_.erase(touch->number_);
                for (const auto& taker : touch->takers_) {
                    if (auto r = taker.recognizer.lock()) {
                        r->forgetTouch(touch.get());
                        involved.push_back(r);
                    }
                }
            }
            // Resets are tried only after every ending touch has been forgotten by every
            // recogniser that took it.
            for (const auto& r : involved) r->maybeReset();
        }
    }
    event_->touches_ = activeTouches();
}

std::shared_ptr<UITouch> UITouchDelivery::touchDown(UIWindow& window, const UITouchInputPoint& point, double now)
{
    auto hit = window.hitTest(point.location, event_.get());
    // No hit view means no touch; its later points are then dropped.
    if (!hit) return nullptr;
    if (point.click == 1) firstClickView_ = hit;
    // A first click records its view, and a later click (click > 1) that hits another view is
    // refused.
    if (point.click > 1 && hit != firstClickView_.lock()) return nullptr;
    for (const auto& [number, other] : active_)
        if (other->view_ != hit && (other->view_->isExclusiveTouch() || hit->isExclusiveTouch())) return nullptr;

    auto touch = NSObject::create<UITouch>();
    touch->number_ = point.number;
    touch->phase_ = UITouchPhaseBegan;
    touch->location_ = touch->previousLocation_ = point.location;
    touch->timestamp_ = now;
    touch->view_ = hit;
    touch->window_ = window.self<UIWindow>();

    CGFloat dx = point.location.x - lastDownLocation_.x, dy = point.location.y - lastDownLocation_.y;
    // Only accepted touch-downs count: one within UIMultiTapInterval of the previous and within
    // UITapAllowableMovement of its place adds a tap, and any other starts again at 1.
    bool again = now - lastDownTime_ <= UIMultiTapInterval && std::hypot(dx, dy) <= UITapAllowableMovement;
    touch->tapCount_ = again ? lastTapCount_ + 1 : 1;
    lastTapCount_ = touch->tapCount_;
    lastDownTime_ = now;
    lastDownLocation_ = point.location;

    if (!hit->isMultipleTouchEnabled()) {
        for (const auto& [number, other] : active_) {
            bool holding =
                other->viewState_ == UITouch::ViewState::Pending || other->viewState_ == UITouch::ViewState::Delivered;
            // On a view without multi-touch, a second finger while another touch there is pending
            // or delivered is never shown to the view, though recognisers still get it.
            if (other->view_ == hit && holding) touch->viewState_ = UITouch::ViewState::Withheld;
        }
    }
    for (auto v = hit; v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->enabled_ || r->isFinished()) continue;
            if (auto d = r->delegate_.lock())
                if (!d->gestureRecognizerShouldReceiveTouch(r.get(), touch.get()).value_or(true)) continue;
            // The recogniser's session is recorded so beganHeld and endHeld can ignore a
            // recogniser that has reset since.
            touch->takers_.push_back({r, r->session_});
            r->touches_.push_back(touch);
            r->engaged_ = true;
            r->sessionTouches_.push_back(touch);
        }
    }
    // Keyed by the input's finger number, which later points use to find the touch.
    active_[point.number] = touch;
    return touch;
}

void UITouchDelivery::deliverToRecognizers(UITouchPhase phase, const UITouchSet& touches)
{
    std::vector<std::pair<int, std::shared_ptr<UIGestureRecognizer>>> involved;
    for (const auto& touch : touches) {
        for (const auto& taker : touch->takers_) {
            auto r = taker.recognizer.lock();
            // Each recogniser is listed once, even when it holds several of the changed touches.
            if (!r || std::any_of(involved.begin(), involved.end(), [&](const auto& e) { return e.second == r; }))
                continue;
            involved.emplace_back(depthOf(r->view().get()), r);
        }
    }
    // Deepest views come first; recognisers at the same depth keep the order they were found in.
    std::stable_sort(involved.begin(), involved.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    auto deliver = [&](UIGestureRecognizer& r) {
        UITouchSet mine;
        for (const auto& touch : touches)
            if (r.holdsTouch(touch.get())) mine.push_back(touch);
        if (mine.empty()) return;
        switch (phase) {
        case UITouchPhaseBegan: r.touchesBegan(mine, event_.get()); break;
        case UITouchPhaseMoved: r.touchesMoved(mine, event_.get()); break;
        case UITouchPhaseEnded: r.touchesEnded(mine, event_.get()); break;
        default: r.touchesCancelled(mine, event_.get()); break;
        }
        r.noteLocation();
    };
    std::vector<std::shared_ptr<UIGestureRecognizer>> waiting;
    for (const auto& [depth, r] : involved) {
        if (!r->enabled_ || r->isFinished()) continue;
        // A recogniser waiting for another's failure is put off until every other has had these
        // touches.
        if (r->pending_) {
            waiting.push_back(r);
            continue;
        }
        deliver(*r);
    }
    // One that waited for another's failure and began on it during this delivery hears these
    // touches too, whatever came first: a lift that let it begin also ends it.
    for (const auto& r : waiting)
        if (r->enabled_ && !r->isFinished() && !r->pending_ && r->state_ != UIGestureRecognizerStatePossible)
            deliver(*r);
}

// True while a recogniser that took the touch in its current session is enabled, delays
// touchesBegan and is still Possible.
bool UITouchDelivery::beganHeld(const UITouch& touch) const
{
    for (const auto& taker : touch.takers_) {
        auto r = taker.recognizer.lock();
        if (r && r->session_ == taker.session && r->enabled_ && r->delaysTouchesBegan_ &&
            r->state_ == UIGestureRecognizerStatePossible)
            return true;
    }
    return false;
}

// The same test as beganHeld, for recognisers that delay touchesEnded.
bool UITouchDelivery::endHeld(const UITouch& touch) const
{
    for (const auto& taker : touch.takers_) {
        auto r = taker.recognizer.lock();
        if (r && r->session_ == taker.session && r->enabled_ && r->delaysTouchesEnded_ &&
            r->state_ == UIGestureRecognizerStatePossible)
            return true;
    }
    return false;
}

void UITouchDelivery::deliverToViews(UITouchPhase phase, const UITouchSet& touches)
{
    using State = UITouch::ViewState;
    UITouchSet send;
    auto hold = [this](const std::shared_ptr<UITouch>& touch) {
        if (!contains(held_, touch.get())) held_.push_back(touch);
    };
    for (const auto& touch : touches) {
        if (phase == UITouchPhaseBegan) {
            // Only a touch whose view has not yet heard of it can have its began sent; withheld
            // touches are skipped.
            if (touch->viewState_ != State::Pending) continue;
            if (beganHeld(*touch))
                hold(touch);
            else
                send.push_back(touch);
        } else if (phase == UITouchPhaseMoved) {
            // Moves go only to views that have heard the began; moves of a held touch are dropped,
            // not replayed.
            if (touch->viewState_ == State::Delivered) send.push_back(touch);
        } else if (touch->viewState_ == State::Pending) {
            if (phase == UITouchPhaseCancelled) {
                // The view never heard of the touch, so a cancel has nothing to undo.
                touch->viewState_ = State::Withheld;
            } else {
                touch->endHeld_ = true;
                // The end is remembered so settle can send the began and then this end.
                touch->heldEnd_ = phase;
                hold(touch);
            }
        } else if (touch->viewState_ == State::Delivered) {
            // Only an end can wait on a delaying recogniser; a cancel always goes out at once.
            if (phase == UITouchPhaseEnded && endHeld(*touch)) {
                touch->endHeld_ = true;
                touch->heldEnd_ = phase;
                hold(touch);
            } else {
                send.push_back(touch);
            }
        }
    }
    sendToViews(phase, send);
}

void UITouchDelivery::sendToViews(UITouchPhase phase, const UITouchSet& touches)
{
    using State = UITouch::ViewState;
    std::vector<std::pair<std::shared_ptr<UIView>, UITouchSet>> byView;
    for (const auto& touch : touches) {
        // States change for every touch before any view is called.
        if (phase == UITouchPhaseBegan) touch->viewState_ = State::Delivered;
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) {
            touch->viewState_ = State::Done;
            touch->endHeld_ = false;
        }
        // Touches are grouped by hit view, and views are called in the order of their first touch.
        auto it = std::find_if(byView.begin(), byView.end(), [&](const auto& e) { return e.first == touch->view_; });
        if (it == byView.end())
            byView.push_back({touch->view_, {touch}});
        else
            it->second.push_back(touch);
    }
    for (auto& [view, group] : byView) {
        // A touch released late reads the phase it is delivered with, for the call.
        std::vector<UITouchPhase> real;
        for (const auto& touch : group) real.push_back(std::exchange(touch->phase_, phase));
        switch (phase) {
        case UITouchPhaseBegan: view->touchesBegan(group, event_.get()); break;
        case UITouchPhaseMoved: view->touchesMoved(group, event_.get()); break;
        case UITouchPhaseEnded: view->touchesEnded(group, event_.get()); break;
        default: view->touchesCancelled(group, event_.get()); break;
        }
        // Restores each touch's own phase, so a held began sent after the finger moved reads Moved
        // again after touchesBegan.
        for (size_t i = 0; i < group.size(); ++i) group[i]->phase_ = real[i];
    }
}

void UITouchDelivery::cancelViewTouches(const UITouchSet& touches)
{
    using State = UITouch::ViewState;
    UITouchSet send;
    for (const auto& touch : touches) {
        // A pending touch is only withheld; a delivered one gets a cancel; one already done or
        // withheld is left alone.
        if (touch->viewState_ == State::Pending)
            touch->viewState_ = State::Withheld;
        else if (touch->viewState_ == State::Delivered)
            send.push_back(touch);
    }
    sendToViews(UITouchPhaseCancelled, send);
}

void UITouchDelivery::withholdFromView(UITouch& touch)
{
    // The single-touch form of cancelViewTouches.
    if (touch.viewState_ == UITouch::ViewState::Pending)
        touch.viewState_ = UITouch::ViewState::Withheld;
    else if (touch.viewState_ == UITouch::ViewState::Delivered)
        cancelViewTouches({touch.self<UITouch>()});
}

void UITouchDelivery::settle()
{
    using State = UITouch::ViewState;
    // Raising depth_ keeps Batches opened by view callbacks during settle from running settle
    // again inside it.
    ++depth_;
    // Repeats until a pass releases nothing, since one release can change recognisers' states and
    // free another touch.
    for (bool changed = true; changed;) {
        changed = false;
        // Iterates over a copy because the loop erases from held_ as it goes.
        auto held = held_;
        for (const auto& touch : held) {
            if (touch->viewState_ == State::Pending && !beganHeld(*touch)) {
                sendToViews(UITouchPhaseBegan, {touch});
                changed = true;
            }
            if (touch->viewState_ == State::Delivered && touch->endHeld_ &&
                !(touch->heldEnd_ == UITouchPhaseEnded && endHeld(*touch))) {
                // Runs in the same pass as the began, so a tap held through its lift reaches the
                // view as began, then ended.
                sendToViews(touch->heldEnd_, {touch});
                changed = true;
            }
            bool waiting = touch->viewState_ == State::Pending || touch->endHeld_;
            // A touch leaves held_ once its view has no began and no end still waiting.
            if (!waiting) std::erase(held_, touch);
        }
    }
    --depth_;
}

}  // namespace tessel
