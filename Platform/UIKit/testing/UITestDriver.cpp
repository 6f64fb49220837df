/*
 * Drives UIKit from tests on virtual time: while a driver exists the dispatch clock moves only
 * when told. Each gesture is a series of touch inputs posted between steps of that clock, each
 * followed by a drain of the run loop so its effects are in place before the next. Keys, wheel and
 * Escape go through the keyboard, the scroll views and the hardware-key handlers of the key
 * window, a frame after what came before. Views are found by the text they show, frontmost visible
 * first, and tapped at the middle of what shows of them.
 */
#include "UIKit/testing/UITestDriver.h"

#include "Dispatch/DispatchClock.h"
#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIHardwareKeys.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"

#include <chrono>
#include <algorithm>
#include <cmath>

namespace tessel {

namespace {
constexpr double kFrame = 1.0 / 60;
// Each tap or click holds the touch down for kTapDown; successive taps are kTapGap apart, from one
// release to the next press.
constexpr double kTapDown = 0.05;
constexpr double kTapGap = 0.1;

// The point a fraction of the way along a polyline by length: for (0,0), (30,0), (30,40) and 0.5,
// 35 of 70 units land 5 into the second segment, at (30,5). Zero-length segments are skipped, a
// fraction the walk does not reach answers the last point, and the path must not be empty.
CGPoint along(const std::vector<CGPoint>& path, double fraction)
{
    double total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    double wanted = total * fraction;
    for (size_t i = 1; i < path.size(); ++i) {
        double length = std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
        if (wanted <= length && length > 0) {
            double f = wanted / length;
            return CGPointMake(CGFloat(path[i - 1].x + (path[i].x - path[i - 1].x) * f),
                               CGFloat(path[i - 1].y + (path[i].y - path[i - 1].y) * f));
        }
        wanted -= length;
    }
    return path.back();
}

// What the view shows that a person could name it by.
bool showsText(const UIView& view, const std::string& text)
{
    // A matching accessibility label wins; otherwise a button matches by its current title and a
    // label by non-empty text.
    if (view.accessibilityLabel() == text) return true;
    if (auto button = dynamic_cast<const UIButton*>(&view)) return button->currentTitle().value_or("") == text;
    if (auto label = dynamic_cast<const UILabel*>(&view)) return !label->text().empty() && label->text() == text;
    return false;
}

// Depth first, back to front (the order views are painted in): the last match is the frontmost.
void findFrontmost(const std::shared_ptr<UIView>& view, const std::string& text, std::shared_ptr<UIView>& found)
{
    // A hidden or nearly transparent view hides its whole subtree from the search.
    if (view->isHidden() || view->alpha() < 0.01f) return;
    if (showsText(*view, text)) {
        // A match is not searched inside, and one with nothing visible is passed over without its
        // subviews being searched either.
        if (!CGRectIsEmpty(UITestDriver::visibleRect(*view))) found = view;
        return;
    }
    for (const auto& subview : view->subviews()) findFrontmost(subview, text, found);
}

}  // namespace

UITestDriver::UITestDriver()
{
    // Virtual time holds for the driver's life; the destructor turns it off again.
    DispatchClock::useVirtualTime(true);
}

UITestDriver::~UITestDriver()
{
    DispatchClock::useVirtualTime(false);
}

void UITestDriver::turn()
{
    DispatchRunLoop::drain();
}

void UITestDriver::advance(double seconds)
{
    // Work already due runs at the old time before the clock moves, and what the move made due
    // runs after.
    turn();
    // The clock turns the run loop at every frame boundary and due time on the way.
    DispatchClock::advance(seconds);
    turn();
}

bool UITestDriver::runUntil(const std::function<bool()>& predicate, double timeout)
{
    // Virtual frames cost almost nothing, so on a loaded machine the timeout could pass before a
    // GL or CPU queue thread has run at all: past it, the clock stands still and the run loop
    // turns as blocks are posted (DispatchRunLoop::runUntil) until the work has had realPatience_ of real time too.
    const auto start = std::chrono::steady_clock::now();
    const double virtualStart = DispatchClock::nowSeconds();
    for (;;) {
        turn();
        if (predicate()) return true;
        // The nanosecond of slack absorbs drift in summed 1/60 steps: a timeout of 1 lets 60
        // frames pass and checks the predicate 61 times.
        if (DispatchClock::nowSeconds() - virtualStart >= timeout - 1e-9) break;
        DispatchClock::advance(kFrame);
    }
    // Real time already spent on the virtual frames counts against realPatience_; once it is used
    // up, the run loop is still called, with zero time.
    const std::chrono::duration<double> left = realPatience_ - (std::chrono::steady_clock::now() - start);
    return DispatchRunLoop::runUntil(predicate, std::max(0.0, left.count()));
}

std::shared_ptr<UIImage> UITestDriver::snapshot(UIView& view)
{
    return UIViewSnapshot(view);
}

bool UITestDriver::writeSnapshot(UIView& view, const std::string& path)
{
    return UIImageWritePNGToFile(snapshot(view), path);
}

// ---- Touches ----

CGPoint UITestDriver::windowPoint(const UIView& view)
{
    CGRect b = view.bounds();
    return windowPoint(view, CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
}

CGPoint UITestDriver::windowPoint(const UIView& view, CGPoint point)
{
    auto window = view.window();
    if (window.get() == &view) return point;
    return view.convertPointToView(point, window.get());
}

void UITestDriver::touches(std::vector<UITouchInputPoint> points)
{
    // Posted input is delivered only when the run loop turns, hence the turn after each post.
    UITouchInput::post(nullptr, std::move(points));
    turn();
}

void UITestDriver::touchDown(NSInteger number, CGPoint point)
{
    touches({{number, UITouchPhaseBegan, point}});
}

void UITestDriver::touchMove(NSInteger number, CGPoint point)
{
    touches({{number, UITouchPhaseMoved, point}});
}

void UITestDriver::touchUp(NSInteger number, CGPoint point)
{
    touches({{number, UITouchPhaseEnded, point}});
}

void UITestDriver::touchCancel(NSInteger number, CGPoint point)
{
    touches({{number, UITouchPhaseCancelled, point}});
}

// A double tap: down at 0, up at 0.05, down at 0.15, up at 0.2 seconds, all as touch number 0.
void UITestDriver::tap(CGPoint point, int taps)
{
    for (int i = 0; i < taps; ++i) {
        if (i > 0) advance(kTapGap);
        touchDown(0, point);
        advance(kTapDown);
        touchUp(0, point);
    }
}

void UITestDriver::click(CGPoint point, int clicks, double gap)
{
    for (int i = 0; i < clicks; ++i) {
        // The gap runs from one press to the next, so with 0.3 the wait after the previous release
        // is 0.25; a gap under kTapDown leaves no wait.
        if (i > 0) advance(std::max(0.0, gap - kTapDown));
        UITouchInputPoint down{0, UITouchPhaseBegan, point};
        // The click count marks the press as the first, second and so on of a multi-click.
        down.click = i + 1;
        touches({down});
        advance(kTapDown);
        touchUp(0, point);
    }
}

void UITestDriver::clickHeld(CGPoint point, double seconds)
{
    UITouchInputPoint down{0, UITouchPhaseBegan, point};
    down.click = 1;
    if (seconds > 0) {
        touches({down});
        advance(seconds);
        touchUp(0, point);
        return;
    }
    // Without a hold, press and release are posted together and delivered in one turn, with no
    // time between them.
    UITouchInput::post(nullptr, {down});
    UITouchInput::post(nullptr, {{0, UITouchPhaseEnded, point}});
    turn();
}

void UITestDriver::tap(const UIView& view, int taps)
{
    tap(windowPoint(view), taps);
}

void UITestDriver::press(CGPoint point, double seconds)
{
    touchDown(0, point);
    advance(seconds);
    touchUp(0, point);
}

void UITestDriver::moveOver(double seconds, const std::function<std::vector<UITouchInputPoint>(double)>& step)
{
    // One move per frame, at least one: 0.25 s gives 15 moves, each a frame after the last, at
    // fractions 1/15 up to 1, so the last lands on the end.
    int moves = std::max(1, int(std::lround(seconds / kFrame)));
    for (int i = 1; i <= moves; ++i) {
        advance(kFrame);
        touches(step(double(i) / moves));
    }
}

void UITestDriver::drag(const std::vector<CGPoint>& path, double seconds, double hold)
{
    if (path.empty()) return;
    touchDown(0, path.front());
    moveOver(seconds, [&](double f) { return std::vector<UITouchInputPoint>{{0, UITouchPhaseMoved, along(path, f)}}; });
    if (hold > 0) advance(hold);
    touchUp(0, path.back());
}

void UITestDriver::pinch(CGPoint centre, CGFloat from, CGFloat to, double seconds)
{
    auto fingers = [&](double f, UITouchPhase phase) {
        // The fingers stay on a horizontal line through the centre, from apart at first and to
        // apart at the end: 100 to 200 starts them 50 either side and ends them 100 either side.
        CGFloat half = CGFloat(from + (to - from) * f) / 2;
        return std::vector<UITouchInputPoint>{{0, phase, CGPointMake(centre.x - half, centre.y)},
                                              {1, phase, CGPointMake(centre.x + half, centre.y)}};
    };
    touches(fingers(0, UITouchPhaseBegan));
    moveOver(seconds, [&](double f) { return fingers(f, UITouchPhaseMoved); });
    touches(fingers(1, UITouchPhaseEnded));
}

void UITestDriver::rotate(CGPoint centre, CGFloat radius, CGFloat angle, double seconds)
{
    auto fingers = [&](double f, UITouchPhase phase) {
        // The fingers stay opposite each other at radius from the centre, starting on the
        // horizontal and turning through angle, in radians.
        double a = angle * f;
        CGFloat dx = CGFloat(radius * std::cos(a)), dy = CGFloat(radius * std::sin(a));
        return std::vector<UITouchInputPoint>{{0, phase, CGPointMake(centre.x - dx, centre.y - dy)},
                                              {1, phase, CGPointMake(centre.x + dx, centre.y + dy)}};
    };
    touches(fingers(0, UITouchPhaseBegan));
    moveOver(seconds, [&](double f) { return fingers(f, UITouchPhaseMoved); });
    touches(fingers(1, UITouchPhaseEnded));
}

// ---- Keys ----

bool UITestDriver::typeText(const std::string& utf8)
{
    // The keyboard is handed a step that advances one frame, to call while it types.
    const bool typed = UIKeyboard::sharedKeyboard()->typeText(utf8, [this] { advance(kFrame); });
    turn();
    return typed;
}

bool UITestDriver::pressReturn()
{
    auto keyboard = UIKeyboard::sharedKeyboard();
    // With no key responder nothing is pressed and time does not move; otherwise the key comes a
    // frame after what preceded it, as for the keys below.
    if (!keyboard->keyResponder()) return false;
    advance(kFrame);
    const bool pressed = keyboard->pressReturn();
    turn();
    return pressed;
}

bool UITestDriver::pressBackspace()
{
    auto keyboard = UIKeyboard::sharedKeyboard();
    if (!keyboard->keyResponder()) return false;
    advance(kFrame);
    const bool pressed = keyboard->pressBackspace();
    turn();
    return pressed;
}

bool UITestDriver::pressEditingKey(UIKeyInputEditingKey key, bool extendSelection)
{
    auto keyboard = UIKeyboard::sharedKeyboard();
    if (!keyboard->keyResponder()) return false;
    advance(kFrame);
    const bool pressed = keyboard->pressEditingKey(key, extendSelection);
    turn();
    return pressed;
}

bool UITestDriver::wheel(CGPoint point, CGPoint delta)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Wheel, zoom and Escape need a key window; without one they answer false and time does not
    // move.
    if (!window) return false;
    advance(kFrame);
    const bool scrolled = UIScrollView::scrollByWheelInWindow(*window, point, delta);
    turn();
    return scrolled;
}

bool UITestDriver::zoomWheel(CGPoint point, CGFloat factor)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return false;
    advance(kFrame);
    const bool zoomed = UIScrollView::zoomByWheelInWindow(*window, point, factor);
    turn();
    return zoomed;
}

bool UITestDriver::pressEscape()
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return false;
    advance(kFrame);
    const bool pressed = UIHardwareKeyEscape(*window);
    turn();
    return pressed;
}

bool UITestDriver::pressReturnOutsideText()
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Only while no text input is key responder, so the Return reaches the window's own key
    // handling rather than the keyboard.
    if (!window || UIKeyboard::sharedKeyboard()->keyResponder()) return false;
    advance(kFrame);
    const bool pressed = UIHardwareKeyReturn(*window);
    turn();
    return pressed;
}

CGRect UITestDriver::keyboardFrame()
{
    return UIKeyboard::sharedKeyboard()->frame();
}

// ---- Views by what they show ----

CGRect UITestDriver::visibleRect(const UIView& view)
{
    auto window = view.window();
    if (!window) return CGRectNull;
    CGRect visible = view.convertRectToView(view.bounds(), window.get());
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        // A hidden or nearly transparent ancestor hides the view entirely; each clipping ancestor
        // short of the window cuts the rectangle to its own bounds.
        if (ancestor->isHidden() || ancestor->alpha() < 0.01f) return CGRectNull;
        if (ancestor->clipsToBounds() && ancestor != window)
            visible = CGRectIntersection(visible, ancestor->convertRectToView(ancestor->bounds(), window.get()));
    }
    visible = CGRectIntersection(visible, window->bounds());
    // The keyboard spans the window's width from its top edge down: only what is above it shows.
    auto keyboard = UIKeyboard::sharedKeyboard();
    // Views inside the keyboard are not trimmed by it; another keeps only what lies above its top.
    // A view at y 500 with height 100, under a top of 560, keeps height 60; one starting below the
    // top ends with height 0 and so answers null.
    if (keyboard->window() == window && !keyboard->containsView(view) && !CGRectIsNull(visible)) {
        const CGFloat top = CGRectGetMinY(keyboard->frame());
        if (CGRectGetMaxY(visible) > top) visible.size.height = std::max<CGFloat>(0, top - visible.origin.y);
    }
    return CGRectIsEmpty(visible) ? CGRectNull : visible;
}

std::shared_ptr<UIView> UITestDriver::visibleViewWithLabel(const std::string& text)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window || text.empty()) return nullptr;
    // Lays out first so that the frames searched are current.
    window->layoutIfNeeded();
    std::shared_ptr<UIView> found;
    findFrontmost(window, text, found);
    return found;
}

bool UITestDriver::tapViewWithLabel(const std::string& text)
{
    auto view = visibleViewWithLabel(text);
    if (!view) return false;
    CGRect visible = visibleRect(*view);
    // The middle of the visible part rather than of the bounds, so a view partly clipped or under
    // the keyboard is tapped where it shows.
    tap(CGPointMake(CGRectGetMidX(visible), CGRectGetMidY(visible)));
    return true;
}

bool UITestDriver::pressAlertButton(const std::string& title)
{
    auto alert = UIAlertView::visibleAlert();
    if (!alert) return false;
    auto button = alert->buttonWithTitle(title);
    if (!button) return false;
    tap(*button);
    return true;
}

}  // namespace tessel
