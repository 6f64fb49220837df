/*
 * Implements the application singleton's bookkeeping and the simulated device events. Windows are
 * held weakly in the order they became key, so windows() and every event that walks them skip
 * windows already freed. turnDeviceToOrientation and simulateMemoryWarning reach controllers
 * through controllersShownIn, which follows the presented chain from each root. The lifecycle,
 * turn and memory events require the main thread. The turn also drives the shared keyboard, reads
 * the main screen size, and makes its state change inside a UIView animation whose completion
 * finishes it.
 */
#include "UIKit/UIApplication.h"
#include "Dispatch/DispatchShutdown.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace tessel {

namespace {
// The root controller and the chain of controllers presented over it, bottom first.
std::vector<std::shared_ptr<UIViewController>> controllersShownIn(const UIWindow& window)
{
    std::vector<std::shared_ptr<UIViewController>> chain;
    // Follows presentedViewController from the root until it is null. A window without a root
    // controller gives an empty chain, so callers must check it before taking back().
    for (auto c = window.rootViewController(); c; c = c->presentedViewController()) chain.push_back(c);
    return chain;
}
}  // namespace

std::shared_ptr<UIApplication> UIApplication::sharedApplication()
{
    // The shared pointer is heap-allocated and handed to DispatchShutdown::freedAtUnload rather
    // than being a plain static. As a function-local static it is created once, on the first call,
    // and C++ guards that initialization across threads.
    static auto* app =
        DispatchShutdown::freedAtUnload(new std::shared_ptr<UIApplication>(NSObject::create<UIApplication>()));
    return *app;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const
{
    std::vector<std::shared_ptr<UIWindow>> alive;
    // lock() fails for a window already destroyed, so such entries are skipped rather than
    // returned as null. windows_ itself is pruned only in windowBecameKey.
    for (const auto& w : windows_)
        if (auto window = w.lock()) alive.push_back(window);
    return alive;
}

void UIApplication::windowBecameKey(const std::shared_ptr<UIWindow>& window)
{
    keyWindow_ = window;
    // Drops both dead entries and any earlier entry for this window before appending it. Each live
    // window then appears once and the list ends with the latest key window; for example, key
    // order A, B, A leaves [B, A].
    std::erase_if(windows_, [&](const auto& w) { return w.expired() || w.lock() == window; });
    windows_.push_back(window);
    UIKeyboard::sharedKeyboard()->update();
}

bool UIApplication::openURL(const std::string& url)
{
    openedURLs_.push_back(url);
    return true;
}

void UIApplication::enterBackground()
{
    DispatchMainQueue::requireMainThread("-[UIApplication enterBackground]");
    auto center = NSNotificationCenter::defaultCenter();
    // Resign-active comes before did-enter-background. enterForeground posts the mirror pair:
    // will-enter-foreground, then did-become-active.
    center->postNotificationName(UIApplicationWillResignActiveNotification, self());
    center->postNotificationName(UIApplicationDidEnterBackgroundNotification, self());
}

void UIApplication::enterForeground()
{
    DispatchMainQueue::requireMainThread("-[UIApplication enterForeground]");
    auto center = NSNotificationCenter::defaultCenter();
    center->postNotificationName(UIApplicationWillEnterForegroundNotification, self());
    center->postNotificationName(UIApplicationDidBecomeActiveNotification, self());
}

bool UIApplication::turnDeviceToOrientation(UIInterfaceOrientation orientation, double duration)
{
    DispatchMainQueue::requireMainThread("-[UIApplication turnDeviceToOrientation:]");
    // Values outside 1 to 4 are refused, which also keeps the mask shift below within the four
    // orientation bits.
    if (orientation < UIInterfaceOrientationPortrait || orientation > UIInterfaceOrientationLandscapeLeft) return false;
    if (orientation == statusBarOrientation_) return false;
    std::shared_ptr<UIViewController> top;
    if (auto key = keyWindow()) {
        auto chain = controllersShownIn(*key);
        if (!chain.empty()) top = chain.back();
    }
    // For example, LandscapeLeft (4) tests bit 1<<4, which AllButUpsideDown contains, so the turn
    // is allowed, while a controller supporting only Portrait refuses it. With no key window or no
    // root controller there is no top, and any valid orientation is accepted.
    if (top && (!top->shouldAutorotate() ||
                !(top->supportedInterfaceOrientations() & (UIInterfaceOrientationMask(1) << orientation))))
        return false;

    // Kept because the animation block overwrites statusBarOrientation_, and
    // didRotateFromInterfaceOrientation needs the old value.
    const UIInterfaceOrientation from = statusBarOrientation_;
    // The keyboard goes before the turn and comes back after it, at the new size.
    UIKeyboard::sharedKeyboard()->deviceWillTurn();
    if (top) top->willRotateToInterfaceOrientation(orientation, duration);
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The screen bounds are swapped for a landscape target and used as they are otherwise; for
    // example, 320x480 becomes 480x320. Window origins are kept.
    CGSize turned = UIInterfaceOrientationIsLandscape(orientation) ? CGSizeMake(screen.height, screen.width) : screen;
    UIView::animateWithDuration(
        duration,
        [&] {
            statusBarOrientation_ = orientation;
            for (const auto& window : windows()) {
                CGRect b = window->bounds();
                window->setBounds(CGRectMake(b.origin.x, b.origin.y, turned.width, turned.height));
            }
            if (top) top->willAnimateRotationToInterfaceOrientation(orientation, duration);
        },
        [top, from](bool) {
            if (top) top->didRotateFromInterfaceOrientation(from);
            UIKeyboard::sharedKeyboard()->deviceDidTurn();
        });
    return true;
}

void UIApplication::simulateMemoryWarning()
{
    DispatchMainQueue::requireMainThread("-[UIApplication simulateMemoryWarning]");
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidReceiveMemoryWarningNotification,
                                                                self());
    // Every live window is visited, not only the key one. The notification goes out first, then
    // each window's controllers are told, root first.
    for (const auto& window : windows())
        for (const auto& controller : controllersShownIn(*window)) controller->didReceiveMemoryWarning();
}

}  // namespace tessel
