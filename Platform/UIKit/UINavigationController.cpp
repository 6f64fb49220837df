/*
 * Holds the screen stack and a navigation bar it makes and acts as delegate for, keeping the bar's
 * items in step. Push and pop change viewControllers_ first, then the bar, then slide the views if
 * this controller's view is loaded. A pop started by the bar is turned into a controller pop
 * through navigationBarShouldPopItem, and poppingFromController_ tells the two routes apart.
 * transitioning_ blocks new pushes and pops until the slide's completion clears it. Each screen's
 * navigationController_ back pointer is set when it joins and cleared when it leaves or this
 * controller is destroyed.
 */
#include "UIKit/UINavigationController.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSLog.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <algorithm>

namespace tessel {

namespace {
constexpr double kSlide = 0.3;
constexpr CGFloat kBarHeight = 44;
constexpr UIViewAutoresizing kFlexibleDimensions = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
}  // namespace

UINavigationController::~UINavigationController()
{
    // The stack's screens may outlive it: their back pointers read as none from now on.
    for (const auto& controller : viewControllers_) controller->navigationController_.reset();
}

bool UINavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root)
{
    // A null root fails initialisation, and pops stop at one screen, so the topViewController
    // calls below have a screen to use.
    if (!init() || !root) return false;
    navigationBar_ = UIView::viewWithFrame<UINavigationBar>(
        CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, kBarHeight));
    navigationBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The controller is its own bar delegate, held weakly by the bar.
    navigationBar_->setDelegate(std::static_pointer_cast<UINavigationBarDelegate>(self<UINavigationController>()));
    viewControllers_.push_back(root);
    root->navigationController_ = self<UINavigationController>();
    navigationBar_->pushNavigationItem(root->navigationItem(), false);
    return true;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const
{
    return viewControllers_.empty() ? nullptr : viewControllers_.back();
}

CGRect UINavigationController::contentFrame()
{
    CGRect b = view()->bounds();
    // Example: bounds 320×480 give (0, 44, 320, 436); a container shorter than 44 gives height 0
    // rather than a negative one.
    return CGRectMake(0, kBarHeight, b.size.width, std::max(CGFloat(0), b.size.height - kBarHeight));
}

void UINavigationController::loadView()
{
    auto container = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    // Clipping hides views while they sit a full width off to either side during a slide.
    container->setClipsToBounds(true);
    setView(container);
    navigationBar_->setFrame(CGRectMake(0, 0, container->bounds().size.width, kBarHeight));
    const auto& top = topViewController()->view();
    top->setAutoresizingMask(kFlexibleDimensions);
    top->setFrame(contentFrame());
    container->addSubview(top);
    // The bar is added after the top view, so it lies above it.
    container->addSubview(navigationBar_);
}

void UINavigationController::viewWillAppear(bool animated)
{
    topViewController()->viewWillAppear(animated);
}

void UINavigationController::viewDidAppear(bool animated)
{
    topViewController()->viewDidAppear(animated);
}

void UINavigationController::viewWillDisappear(bool animated)
{
    topViewController()->viewWillDisappear(animated);
}

void UINavigationController::viewDidDisappear(bool animated)
{
    topViewController()->viewDidDisappear(animated);
}

bool UINavigationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation)
{
    return topViewController()->shouldAutorotateToInterfaceOrientation(orientation);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated)
{
    DispatchMainQueue::requireMainThread("-[UINavigationController pushViewController:animated:]");
    const char* method = "-[UINavigationController pushViewController:animated:]";
    if (!controller) return;
    if (transitioning_) {
        NSLog("%s %@", method, "a push or pop is under way");
        return;
    }
    // The back pointer is set only while a controller is in a stack, so this also rejects this
    // stack's own screens.
    if (controller->navigationController()) {
        NSLog("%s %@", method, "the controller is in a navigation stack already");
        return;
    }
    std::shared_ptr<UIViewController> outgoing = topViewController();
    viewControllers_.push_back(controller);
    controller->navigationController_ = self<UINavigationController>();
    // The bar item is pushed before the slide, so when animated both move together.
    navigationBar_->pushNavigationItem(controller->navigationItem(), animated);
    // With no loaded view, only the stack and bar change, and loadView later shows the top screen.
    if (isViewLoaded()) transition(controller, outgoing, 1, animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    DispatchMainQueue::requireMainThread("-[UINavigationController popViewControllerAnimated:]");
    if (viewControllers_.size() < 2) return nullptr;
    if (transitioning_) {
        NSLog("%s %@", "-[UINavigationController popViewControllerAnimated:]", "a push or pop is under way");
        return nullptr;
    }
    std::shared_ptr<UIViewController> outgoing = viewControllers_.back();
    viewControllers_.pop_back();
    // Set around the bar pop, so navigationBarShouldPopItem lets this pop through instead of
    // starting another.
    poppingFromController_ = true;
    navigationBar_->popNavigationItemAnimated(animated);
    poppingFromController_ = false;
    if (isViewLoaded()) transition(topViewController(), outgoing, -1, animated);
    // Cleared only after the transition, so the popped screen can be pushed onto a stack again.
    outgoing->navigationController_.reset();
    return outgoing;
}

std::optional<bool> UINavigationController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*)
{
    if (poppingFromController_) return true;
    // A pop the bar starts goes through the stack, which pops the item itself.
    popViewControllerAnimated(true);
    return false;
}

void UINavigationController::transition(const std::shared_ptr<UIViewController>& incoming,
                                        const std::shared_ptr<UIViewController>& outgoing, int direction, bool animated)
{
    const std::shared_ptr<UIView>& container = view();
    // Appearance calls are sent only while the container is in a window; the flag is captured so
    // the completion matches the start.
    const bool inWindow = container->window() != nullptr;
    const CGRect shown = contentFrame();
    const CGFloat width = shown.size.width;

    const std::shared_ptr<UIView>& incomingView = incoming->view();
    incomingView->setAutoresizingMask(kFlexibleDimensions);
    // Animated, the incoming view starts one width off: at x 320 for a push on a 320-wide content
    // area, at -320 for a pop.
    incomingView->setFrame(animated ? CGRectOffset(shown, direction * width, 0) : shown);
    // Inserted below the bar so the sliding views pass under it.
    container->insertSubviewBelowSubview(incomingView, navigationBar_.get());

    if (inWindow) {
        incoming->viewWillAppear(animated);
        outgoing->viewWillDisappear(animated);
    }
    transitioning_ = true;
    std::weak_ptr<UINavigationController> weakSelf = self<UINavigationController>();
    // The completion holds both screens strongly so they survive the slide, but the controller
    // only weakly.
    auto finish = [weakSelf, incoming, outgoing, animated, inWindow](bool) {
        outgoing->view()->removeFromSuperview();
        // If the controller is gone, the outgoing view is still removed and the screens are still
        // told.
        if (auto controller = weakSelf.lock()) controller->transitioning_ = false;
        if (inWindow) {
            incoming->viewDidAppear(animated);
            outgoing->viewDidDisappear(animated);
        }
    };
    if (!animated) {
        // Unanimated, the completion runs at once, so transitioning_ is false again before
        // transition returns.
        finish(true);
        return;
    }
    const std::shared_ptr<UIView>& outgoingView = outgoing->view();
    UIView::animateWithDuration(
        kSlide, 0, UIViewAnimationOptionCurveEaseInOut,
        [&] {
            incomingView->setFrame(shown);
            // The outgoing view leaves the opposite way: to x -320 on a push, +320 on a pop.
            outgoingView->setFrame(CGRectOffset(shown, -direction * width, 0));
        },
        std::move(finish));
}

}  // namespace tessel
