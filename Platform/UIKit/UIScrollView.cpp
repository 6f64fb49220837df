/*
 * Scrolls by moving its bounds origin, the content offset. initWithFrame adds a content-delay, a
 * pan and a pinch recognizer, and the pan and pinch report to handlePan and handlePinch. Wheel
 * input comes in through scrollByWheel and zoomByWheel. When a drag ends, endDragging picks a
 * target and starts a Motion, as do animated offset and zoom changes. UIScrollViewMotions lists
 * the views in motion and steps each of them once per animation-stage turn. stepMotion finishes a
 * motion and tells the delegate, checking the motion id so that a motion started from a callback
 * is not cleared.
 */
#include "UIKit/UIScrollView.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchRunLoop.h"
#include "QuartzCore/CABase.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGestureConstants.h"
#include "UIKit/UIScrollViewRecognizers.h"
#include "UIKit/UITouchDelivery.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace tessel {

// The scroll views in motion, stepped once a run-loop turn in the animation stage.
struct UIScrollViewMotions {
    // Holds weak references, so being listed does not keep a view alive.
    static std::vector<std::weak_ptr<UIScrollView>>& moving()
    {
        static auto* views = DispatchShutdown::freedAtUnload(new std::vector<std::weak_ptr<UIScrollView>>);
        return *views;
    }

    static void add(UIScrollView& view)
    {
        // The animation-stage observer is installed on the first add only.
        static std::once_flag installed;
        std::call_once(installed, [] { DispatchRunLoop::addObserver(DispatchRunLoopStage::Animation, tick); });
        auto& views = moving();
        auto self = view.weakSelf<UIScrollView>();
        // owner_before false both ways means the same object, so a view already listed is not
        // added twice.
        for (const auto& w : views)
            if (!w.owner_before(self) && !self.owner_before(w)) return;
        views.push_back(self);
    }

    static void tick()
    {
        double now = CACurrentMediaTime();
        // Steps a copy, because a delegate callback may start motion on another view and grow the
        // list mid-loop. The erase on the live list then drops views that are gone or have no
        // motion, and keeps views added meanwhile.
        auto views = moving();
        for (const auto& weak : views)
            if (auto view = weak.lock()) view->stepMotion(now);
        std::erase_if(moving(), [](const auto& weak) {
            auto view = weak.lock();
            return !view || !view->motion_;
        });
    }
};

namespace {

CGPoint plus(CGPoint a, CGPoint b)
{
    return CGPointMake(a.x + b.x, a.y + b.y);
}

CGPoint minus(CGPoint a, CGPoint b)
{
    return CGPointMake(a.x - b.x, a.y - b.y);
}

CGPoint halfOf(CGSize size)
{
    return CGPointMake(size.width / 2, size.height / 2);
}

// When low exceeds high, the answer is low.
CGFloat between(CGFloat value, CGFloat low, CGFloat high)
{
    return std::max(low, std::min(value, high));
}

double eased(const char* curve, double progress)
{
    return CAMediaTimingFunction::functionWithName(curve)->valueAt(progress);
}

}  // namespace

UIScrollView::~UIScrollView() = default;

bool UIScrollView::initWithFrame(CGRect frame)
{
    if (!UIView::initWithFrame(frame)) return false;
    setClipsToBounds(true);
    auto me = self<UIScrollView>();
    auto delay = NSObject::create<UIScrollViewContentDelay>();
    delay->scrollView = me;
    contentDelay_ = delay;
    addGestureRecognizer(delay);
    auto pan = NSObject::create<UIScrollViewPan>();
    pan->scrollView = me;
    pan->addTarget(me, &UIScrollView::handlePan);
    pan_ = pan;
    addGestureRecognizer(pan);
    auto pinch = NSObject::create<UIScrollViewPinch>();
    pinch->scrollView = me;
    pinch->addTarget(me, &UIScrollView::handlePinch);
    pinch_ = pinch;
    addGestureRecognizer(pinch);
    return true;
}

void UIScrollView::setDecelerationRate(CGFloat rate)
{
    // Any rate outside the fast-to-normal span is pulled to the nearer end.
    decelerationRate_ = between(rate, UIScrollViewDecelerationRateFast, UIScrollViewDecelerationRateNormal);
}

bool UIScrollView::touchesShouldCancelInContentView(UIView* view)
{
    // A UIControl keeps its touches, so a pan never takes over a touch in a control.
    return !dynamic_cast<UIControl*>(view);
}

// ---- Offsets ----

UIScrollView::Range UIScrollView::offsetRange(CGSize contentSize) const
{
    // For content 1000 wide, bounds 300 and no insets, x runs 0 to 700. For content 200 wide, high
    // is held at low, so x runs 0 to 0.
    CGSize b = bounds().size;
    CGPoint low = CGPointMake(-contentInset_.left, -contentInset_.top);
    CGPoint high = CGPointMake(std::max(low.x, contentSize.width + contentInset_.right - b.width),
                               std::max(low.y, contentSize.height + contentInset_.bottom - b.height));
    return {low, high};
}

bool UIScrollView::canScrollHorizontally() const
{
    // Scrolls when content plus insets is wider than the bounds, or when always-bounce is set even
    // if the content is narrower.
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool UIScrollView::canScrollVertically() const
{
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

CGPoint UIScrollView::clampOffset(CGPoint offset, CGSize contentSize) const
{
    Range r = offsetRange(contentSize);
    return CGPointMake(between(offset.x, r.min.x, r.max.x), between(offset.y, r.min.y, r.max.y));
}

void UIScrollView::setContentSize(CGSize size)
{
    // An unchanged size returns early, so observers hear of no non-change.
    if (CGSizeEqualToSize(size, contentSize_)) return;
    willChangeValueForKey("contentSize");
    contentSize_ = size;
    didChangeValueForKey("contentSize");
}

void UIScrollView::willChangeGeometry(bool frame, bool origin)
{
    // The offset is the bounds origin, so an origin change is reported under the contentOffset
    // key.
    if (origin) willChangeValueForKey("contentOffset");
    if (frame) willChangeValueForKey("frame");
}

void UIScrollView::didChangeGeometry(bool frame, bool origin)
{
    if (origin) didChangeValueForKey("contentOffset");
    if (frame) didChangeValueForKey("frame");
}

void UIScrollView::setContentOffset(CGPoint offset)
{
    // Equal offsets return early. Otherwise every change schedules layout and calls
    // scrollViewDidScroll, with no clamping.
    if (CGPointEqualToPoint(offset, contentOffset())) return;
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    if (auto d = liveDelegate()) d->scrollViewDidScroll(this);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated)
{
    // Only a running scrolling animation is stopped here; an unanimated call leaves a deceleration
    // or zoom motion running.
    if (motion_ && motion_->kind == Motion::Kind::ScrollingAnimation) stopMotion();
    if (!animated) return setContentOffset(offset);
    if (CGPointEqualToPoint(offset, contentOffset())) return;
    stopMotion();
    // Eases the offset over UIScrollViewAnimationDuration with the zoom held still.
    Motion m{Motion::Kind::ScrollingAnimation};
    m.eased = true;
    m.duration = UIScrollViewAnimationDuration;
    m.from = contentOffset();
    m.to = offset;
    m.zoomFrom = m.zoomTo = zoomScale_;
    startMotion(m);
}

// ---- Dragging ----

void UIScrollView::trackingBegan(const UITouchSet& touches)
{
    // A touch landing during deceleration stops it without stopMotion, so decelerating_ stays
    // true. It also sets stoppedByTouch_, and while that is set the new touches are withheld from
    // content through UITouchDelivery, so the tap that stops a fling does not also hit content.
    tracking_ = true;
    if (motion_ && motion_->kind == Motion::Kind::Decelerating) {
        motion_.reset();
        stoppedByTouch_ = true;
    }
    if (stoppedByTouch_)
        for (const auto& touch : touches) UITouchDelivery::shared().withholdFromView(*touch);
}

void UIScrollView::trackingEnded()
{
    tracking_ = false;
    // A touch that stopped a fling and never became a drag clears both flags as it lifts.
    if (stoppedByTouch_) {
        stoppedByTouch_ = false;
        decelerating_ = false;
    }
}

bool UIScrollView::panMayBegin(const UITouchSet& touches)
{
    // Fails at once when scrolling is off or neither axis can scroll.
    if (!scrollEnabled_ || !(canScrollHorizontally() || canScrollVertically())) return false;
    for (const auto& touch : touches) {
        UIView* content = touch->view().get();
        // Touches on the scroll view itself, or ones no content view holds, never block the pan.
        if (content == this || !UITouchDelivery::shared().viewHolds(*touch)) continue;
        // A touch held by content blocks the pan unless content touches may be cancelled and
        // touchesShouldCancelInContentView agrees for that view.
        if (!canCancelContentTouches_ || !touchesShouldCancelInContentView(content)) return false;
    }
    return true;
}

void UIScrollView::handlePan(UIPanGestureRecognizer* pan)
{
    // Stays alive through delegate callbacks that might release it.
    auto keep = self<UIScrollView>();
    switch (pan->state()) {
    case UIGestureRecognizerStateBegan:
        // Began stops any motion, takes the current offset as the drag origin and falls through,
        // so the first translation applies at once.
        stopMotion();
        stoppedByTouch_ = false;
        decelerating_ = false;
        dragging_ = true;
        dragOrigin_ = contentOffset();
        if (auto d = liveDelegate()) d->scrollViewWillBeginDragging(this);
        [[fallthrough]];
    case UIGestureRecognizerStateChanged: {
        CGPoint t = pan->translationInView(this);
        if (zooming_) {
            // The pinch places the content; the drag goes on from wherever it leaves it.
            dragOrigin_ = plus(contentOffset(), t);
            return;
        }
        Range r = offsetRange(contentSize_);
        // Rubber band: past an edge the content moves half as far. With low 0 and the finger 40
        // points past the edge, raw is -40 and the offset becomes -20, or 0 without bounces.
        auto follow = [&](CGFloat origin, CGFloat moved, CGFloat low, CGFloat high) {
            CGFloat raw = origin - moved;
            if (raw < low) return bounces_ ? low - (low - raw) / 2 : low;
            if (raw > high) return bounces_ ? high + (raw - high) / 2 : high;
            return raw;
        };
        CGPoint offset = contentOffset();
        // An axis that cannot scroll keeps its offset.
        if (canScrollHorizontally()) offset.x = follow(dragOrigin_.x, t.x, r.min.x, r.max.x);
        if (canScrollVertically()) offset.y = follow(dragOrigin_.y, t.y, r.min.y, r.max.y);
        setContentOffset(offset);
        break;
    }
    case UIGestureRecognizerStateEnded: endDragging(pan->velocityInView(this)); break;
    // A cancelled drag ends with zero velocity, so nothing flings; an offset past an edge still
    // eases back inside.
    case UIGestureRecognizerStateCancelled: endDragging(CGPointZero); break;
    default: break;
    }
}

bool UIScrollView::scrollByWheel(CGPoint delta)
{
    // Wheel scrolling is refused during a zoom or a drag.
    if (!scrollEnabled_ || zooming_ || dragging_) return false;
    const bool scrollsX = canScrollHorizontally(), scrollsY = canScrollVertically();
    // A scroll view that moves on one axis only takes the other axis's wheel motion: on a
    // horizontal-only view, (0, 30) becomes (30, 0).
    if (scrollsX && !scrollsY && delta.x == 0) delta = CGPointMake(delta.y, 0);
    if (scrollsY && !scrollsX && delta.y == 0) delta = CGPointMake(0, delta.x);
    const CGPoint from = contentOffset();
    const CGPoint to = clampOffset(
        CGPointMake(scrollsX ? from.x + delta.x : from.x, scrollsY ? from.y + delta.y : from.y), contentSize_);
    // Nothing moves at an edge, so it answers false and an outer scroll view gets the chance.
    if (CGPointEqualToPoint(to, from)) return false;
    auto keep = self<UIScrollView>();
    stopMotion();
    decelerating_ = false;
    // Runs a whole drag in one call (will-begin, move, end with zero velocity), so the delegate
    // sees wheel scrolling as a drag. wheelScrolling_ is set only for the length of this call.
    dragging_ = true;
    wheelScrolling_ = true;
    if (auto d = liveDelegate()) d->scrollViewWillBeginDragging(this);
    setContentOffset(to);
    endDragging(CGPointZero);
    wheelScrolling_ = false;
    return true;
}

bool UIScrollView::scrollByWheelInWindow(UIWindow& window, CGPoint point, CGPoint delta)
{
    // Walks from the hit view up through superviews; the innermost scroll view that actually moves
    // takes the wheel.
    for (std::shared_ptr<UIView> view = window.hitTest(point, nullptr); view; view = view->superview())
        if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view))
            if (scroll->scrollByWheel(delta)) return true;
    return false;
}

bool UIScrollView::zoomByWheel(CGFloat factor, CGPoint point)
{
    UIView* view = zoomView();
    if (!view || !pinchMayBegin() || zooming_ || dragging_ || factor <= 0) return false;
    auto keep = self<UIScrollView>();
    // Clamped with no bounce. At a limit the call still answers true, so the wheel is taken and
    // not passed on.
    const CGFloat scale = std::max(minimumZoomScale_, std::min(zoomScale_ * factor, maximumZoomScale_));
    if (scale == zoomScale_) return true;
    stopMotion();
    zooming_ = true;
    // Keeps the content point under the pointer fixed. With the pointer at (150, 100), offset (0,
    // 0) and the view at the origin, scale 2 puts that point at (300, 200), and the new offset
    // becomes (150, 100).
    const CGPoint anchor = view->convertPointFromView(point, this);
    const CGPoint onScreen = minus(point, contentOffset());
    if (auto d = liveDelegate()) d->scrollViewWillBeginZoomingWithView(this, view);
    applyZoomScale(*view, scale);
    setContentOffset(clampOffset(minus(contentPointAtScale(*view, anchor, scale), onScreen), contentSize_));
    tellDidZoom();
    zooming_ = false;
    if (auto d = liveDelegate()) d->scrollViewDidEndZoomingWithViewAtScale(this, view, zoomScale_);
    return true;
}

bool UIScrollView::zoomByWheelInWindow(UIWindow& window, CGPoint point, CGFloat factor)
{
    for (std::shared_ptr<UIView> view = window.hitTest(point, nullptr); view; view = view->superview())
        if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view))
            if (scroll->zoomByWheel(factor, window.convertPointToView(point, scroll.get()))) return true;
    return false;
}

void UIScrollView::endDragging(CGPoint fingerVelocity)
{
    bool scrollsX = canScrollHorizontally(), scrollsY = canScrollVertically();
    // The offset moves against the finger; points per millisecond.
    CGPoint v = CGPointMake(scrollsX ? -fingerVelocity.x / 1000 : 0, scrollsY ? -fingerVelocity.y / 1000 : 0);
    CGPoint offset = contentOffset();
    CGPoint inside = clampOffset(offset, contentSize_);
    bool outside = !CGPointEqualToPoint(inside, offset);
    CGPoint target = inside;
    if (!outside && pagingEnabled_) {
        CGSize page = bounds().size;
        auto snap = [](CGFloat at, CGFloat speed, CGFloat extent) {
            if (extent <= 0) return at;
            // Page 300, offset 420: slow rounds to page 1 (300); a fast positive flick goes to
            // floor(1.4) + 1 = 2 (600); a fast negative one to ceil(1.4) - 1 = 1 (300).
            if (std::abs(speed) > UIScrollViewFlickSpeed)
                return CGFloat((speed > 0 ? std::floor(at / extent) + 1 : std::ceil(at / extent) - 1) * extent);
            return CGFloat(std::round(at / extent) * extent);
        };
        if (scrollsX) target.x = snap(offset.x, v.x, page.width);
        if (scrollsY) target.y = snap(offset.y, v.y, page.height);
        target = clampOffset(target, contentSize_);
    } else if (!outside) {
        // Speed v r^t summed over all t milliseconds comes to v / -ln r. With r = 0.998 that is
        // about 500 ms of travel, so 1.5 points/ms glides about 750 points before clamping.
        double travel = 1 / -std::log(double(decelerationRate_));
        target =
            clampOffset(CGPointMake(CGFloat(offset.x + v.x * travel), CGFloat(offset.y + v.y * travel)), contentSize_);
    }
    CGPoint proposed = target;
    // The delegate may move the target; the proposed value is kept to detect that.
    if (auto d = liveDelegate()) d->scrollViewWillEndDraggingWithVelocityTargetContentOffset(this, v, &target);
    dragging_ = false;
    // Decelerates when the offset is past an edge, or when the target is at least half a point
    // away on either axis.
    bool decelerate = outside || std::abs(target.x - offset.x) >= 0.5f || std::abs(target.y - offset.y) >= 0.5f;
    decelerating_ = decelerate;
    if (auto d = liveDelegate()) d->scrollViewDidEndDraggingWillDecelerate(this, decelerate);
    if (!decelerate) return;
    if (auto d = liveDelegate()) d->scrollViewWillBeginDecelerating(this);
    if (!decelerating_) return;  // the delegate stopped it
    Motion m{Motion::Kind::Decelerating};
    // Back from past an edge: eased; otherwise at the rate, reaching the (possibly moved) target.
    m.eased = outside && CGPointEqualToPoint(target, proposed);
    m.duration = UIScrollViewBounceDuration;
    m.from = contentOffset();
    m.to = target;
    m.zoomFrom = m.zoomTo = zoomScale_;
    startMotion(m);
}

// ---- Motion ----

void UIScrollView::startMotion(Motion motion)
{
    motion.start = CACurrentMediaTime();
    motion.rate = decelerationRate_;
    // Each motion gets a new id, so stepMotion can tell whether the motion it finished is still
    // the current one.
    motion.id = ++motions_;
    motion_ = motion;
    UIScrollViewMotions::add(*this);
}

void UIScrollView::stopMotion()
{
    if (!motion_) return;
    // Clears the flag matching the motion's kind; an interrupted motion gets no delegate end call.
    if (motion_->kind == Motion::Kind::Decelerating) decelerating_ = false;
    if (motion_->kind == Motion::Kind::Zooming) zooming_ = false;
    motion_.reset();
}

void UIScrollView::stepMotion(double now)
{
    if (!motion_) return;
    auto keep = self<UIScrollView>();
    Motion m = *motion_;
    CGPoint offset;
    CGFloat zoom = m.zoomTo;
    bool done;
    if (m.eased) {
        // A zero duration finishes at once.
        double p = m.duration > 0 ? std::clamp((now - m.start) / m.duration, 0.0, 1.0) : 1.0;
        double e = eased(m.kind == Motion::Kind::ScrollingAnimation ? kCAMediaTimingFunctionEaseInEaseOut
                                                                    : kCAMediaTimingFunctionEaseOut,
                         p);
        offset = CGPointMake(CGFloat(m.from.x + (m.to.x - m.from.x) * e), CGFloat(m.from.y + (m.to.y - m.from.y) * e));
        zoom = CGFloat(m.zoomFrom + (m.zoomTo - m.zoomFrom) * e);
        done = p >= 1;
    } else {
        // Speed v0 r^t: the distance covered by t ms is the whole way times 1 - r^t.
        double covered = 1 - std::pow(double(m.rate), (now - m.start) * 1000);
        offset = CGPointMake(CGFloat(m.from.x + (m.to.x - m.from.x) * covered),
                             CGFloat(m.from.y + (m.to.y - m.from.y) * covered));
        // The rate curve never quite arrives, so the motion ends within half a point on both axes
        // and snaps to the target.
        done = std::abs(m.to.x - offset.x) < 0.5f && std::abs(m.to.y - offset.y) < 0.5f;
    }
    if (done) offset = m.to, zoom = m.zoomTo;
    if (m.kind == Motion::Kind::Zooming) {
        // The scale is applied first so the content size matches the scale the offset was computed
        // for.
        if (UIView* view = zoomView()) applyZoomScale(*view, zoom);
        setContentOffset(offset);
        tellDidZoom();
    } else {
        setContentOffset(offset);
    }
    if (!done || !motion_ || motion_->id != m.id) return;  // a delegate may have started another
    // Cleared before the delegate is told, so its callbacks see no motion running.
    motion_.reset();
    auto d = liveDelegate();
    switch (m.kind) {
    case Motion::Kind::Decelerating:
        decelerating_ = false;
        if (d) d->scrollViewDidEndDecelerating(this);
        break;
    case Motion::Kind::ScrollingAnimation:
        if (d) d->scrollViewDidEndScrollingAnimation(this);
        break;
    case Motion::Kind::Zooming:
        zooming_ = false;
        if (d) d->scrollViewDidEndZoomingWithViewAtScale(this, zoomView(), zoomScale_);
        break;
    }
}

// ---- Zooming ----

UIView* UIScrollView::zoomView()
{
    auto d = liveDelegate();
    // Asked of the delegate on each call; without a delegate there is nothing to zoom.
    return d ? d->viewForZoomingInScrollView(this) : nullptr;
}

void UIScrollView::applyZoomScale(UIView& view, CGFloat scale)
{
    // The transform scales about the centre, so the centre is shifted back by the origin's move to
    // keep the top-left fixed. A 100×100 view at (0, 0) at scale 2 first spans (-50, -50, 200,
    // 200), then moves back to (0, 0).
    CGPoint origin = view.frame().origin;
    view.setTransform(CGAffineTransformMakeScale(scale, scale));
    CGRect moved = view.frame();
    view.setCenter(plus(view.center(), minus(origin, moved.origin)));
    zoomScale_ = scale;
    setContentSize(view.frame().size);
}

CGPoint UIScrollView::contentPointAtScale(UIView& view, CGPoint point, CGFloat scale) const
{
    CGPoint origin = view.frame().origin, b = view.bounds().origin;
    // Maps a point in the view's bounds to scroll content at `scale`: the frame origin plus the
    // offset from the bounds origin, scaled.
    return CGPointMake(origin.x + (point.x - b.x) * scale, origin.y + (point.y - b.y) * scale);
}

void UIScrollView::tellDidZoom()
{
    setNeedsLayout();
    if (auto d = liveDelegate()) d->scrollViewDidZoom(this);
}

void UIScrollView::setZoomScale(CGFloat scale)
{
    setZoomScale(scale, false);
}

void UIScrollView::setZoomScale(CGFloat scale, bool animated)
{
    UIView* view = zoomView();
    if (!view) return;
    scale = std::max(minimumZoomScale_, std::min(scale, maximumZoomScale_));
    CGSize b = bounds().size;
    // The content point at the centre of what is shown stays there.
    CGPoint centre = view->convertPointFromView(plus(contentOffset(), halfOf(b)), this);
    // The content size at the new scale is worked out here, so the target offset is clamped before
    // the zoom has happened.
    CGSize size = CGSizeMake(view->bounds().size.width * scale, view->bounds().size.height * scale);
    zoomTo(scale, clampOffset(minus(contentPointAtScale(*view, centre, scale), halfOf(b)), size), animated);
}

void UIScrollView::zoomToRect(CGRect rect, bool animated)
{
    UIView* view = zoomView();
    if (!view || rect.size.width <= 0 || rect.size.height <= 0) return;
    CGSize b = bounds().size;
    // Takes the smaller ratio so the whole rect fits: bounds 300×600 and a 100×100 rect give
    // min(3, 6) = 3.
    CGFloat scale = std::min(b.width / rect.size.width, b.height / rect.size.height);
    scale = std::max(minimumZoomScale_, std::min(scale, maximumZoomScale_));
    CGPoint centre = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    CGSize size = CGSizeMake(view->bounds().size.width * scale, view->bounds().size.height * scale);
    zoomTo(scale, clampOffset(minus(contentPointAtScale(*view, centre, scale), halfOf(b)), size), animated);
}

void UIScrollView::zoomTo(CGFloat scale, CGPoint offset, bool animated)
{
    UIView* view = zoomView();
    if (!view) return;
    if (!animated) {
        // An unanimated zoom stops only a running zoom motion.
        if (motion_ && motion_->kind == Motion::Kind::Zooming) stopMotion();
        applyZoomScale(*view, scale);
        setContentOffset(offset);
        tellDidZoom();
        return;
    }
    // An animated zoom to the current scale and offset starts nothing.
    if (scale == zoomScale_ && CGPointEqualToPoint(offset, contentOffset())) return;
    stopMotion();
    Motion m{Motion::Kind::Zooming};
    m.eased = true;
    m.duration = UIScrollViewAnimationDuration;
    m.from = contentOffset();
    m.to = offset;
    m.zoomFrom = zoomScale_;
    m.zoomTo = scale;
    startMotion(m);
}

bool UIScrollView::pinchMayBegin()
{
    // A pinch needs a zoom view and a real range between the limits.
    return zoomView() && minimumZoomScale_ < maximumZoomScale_;
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer* pinch)
{
    auto keep = self<UIScrollView>();
    UIView* view = zoomView();
    if (!view) return;
    switch (pinch->state()) {
    case UIGestureRecognizerStateBegan:
        stopMotion();
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        // The content point under the fingers is fixed at Began. pinchOnScreen_ is refreshed on
        // every change, so moving both fingers also pans.
        pinchAnchor_ = view->convertPointFromView(pinch->locationInView(this), this);
        if (auto d = liveDelegate()) d->scrollViewWillBeginZoomingWithView(this, view);
        [[fallthrough]];
    case UIGestureRecognizerStateChanged: {
        pinchOnScreen_ = minus(pinch->locationInView(this), contentOffset());
        CGFloat raw = pinchStartScale_ * pinch->scale(), scale = raw;
        // Past a limit only with bouncesZoom, and then by the square root of the overshoot.
        if (raw > maximumZoomScale_)
            scale = bouncesZoom_ ? maximumZoomScale_ * std::sqrt(raw / maximumZoomScale_) : maximumZoomScale_;
        else if (raw < minimumZoomScale_)
            scale = bouncesZoom_ ? minimumZoomScale_ * std::sqrt(raw / minimumZoomScale_) : minimumZoomScale_;
        applyZoomScale(*view, scale);
        setContentOffset(
            clampOffset(minus(contentPointAtScale(*view, pinchAnchor_, scale), pinchOnScreen_), contentSize_));
        tellDidZoom();
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        // Inside the limits the zoom ends now; past one, an eased bounce returns to the nearer
        // limit with the anchor kept under the last finger position.
        CGFloat target = std::max(minimumZoomScale_, std::min(zoomScale_, maximumZoomScale_));
        if (target == zoomScale_) {
            zooming_ = false;
            if (auto d = liveDelegate()) d->scrollViewDidEndZoomingWithViewAtScale(this, view, zoomScale_);
            break;
        }
        CGSize size = CGSizeMake(view->bounds().size.width * target, view->bounds().size.height * target);
        Motion m{Motion::Kind::Zooming};
        m.eased = true;
        m.duration = UIScrollViewBounceDuration;
        m.from = contentOffset();
        m.to = clampOffset(minus(contentPointAtScale(*view, pinchAnchor_, target), pinchOnScreen_), size);
        m.zoomFrom = zoomScale_;
        m.zoomTo = target;
        startMotion(m);
        break;
    }
    default: break;
    }
}

}  // namespace tessel
