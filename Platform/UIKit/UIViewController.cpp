/*
 * Lazily loads a controller's view and runs modal presentation and dismissal.
 * presentViewController links presenter and presented (presented_ and presenting_), adds the
 * presented view and, on a tablet form sheet, a dimming view to the window, then slides it up.
 * transitioning_ blocks other presentations and dismissals until the slide's finish closure clears
 * it. dismissViewControllerAnimated puts back the presenter's view, which a full-screen
 * presentation removed and remembered in coveredSuperview_, slides the cover down, and clears the
 * links only when the slide ends. The appearance calls wrap each transition in will and did pairs.
 */
#include "UIKit/UIViewController.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILayoutBuilder.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <cmath>

namespace tessel {

namespace {
constexpr double kModalSlide = 0.3;
constexpr CGFloat kFormSheetWidth = 540;
constexpr CGFloat kFormSheetHeight = 620;
constexpr CGFloat kDimmingAlpha = 0.4f;
constexpr UIViewAutoresizing kFlexibleDimensions = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

// Centres the sheet in the window and rounds its origin to whole points: a 1024 x 768 window gives
// the origin (252, 74).
CGRect formSheetFrame(CGRect windowBounds)
{
    return CGRectMake(std::round(CGRectGetMidX(windowBounds) - kFormSheetWidth / 2),
                      std::round(CGRectGetMidY(windowBounds) - kFormSheetHeight / 2), kFormSheetWidth,
                      kFormSheetHeight);
}
}  // namespace

bool UIViewController::presentsAsPanel() const
{
    return modalPresentationStyle_ == UIModalPresentationFormSheet &&
           UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}

UIViewController::~UIViewController() = default;

bool UIViewController::initWithNibName(const std::string& nibName, std::shared_ptr<NSBundle> bundle)
{
    nibName_ = nibName;
    nibBundle_ = std::move(bundle);
    return true;
}

const std::shared_ptr<UIView>& UIViewController::view()
{
    // Only the first call loads; later calls return the stored view.
    if (!view_) {
        DispatchMainQueue::requireMainThread("-[UIViewController view]");
        loadView();
        // A loadView override that sets no view still leaves the controller with a view the size
        // of the screen.
        if (!view_) view_ = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view)
{
    view_ = std::move(view);
}

void UIViewController::loadView()
{
    if (!nibName_.empty()) {
        // A nib name with no layout builder is logged and falls through to the plain view.
        if (UILayoutBuilder builder = UILayoutBuilderForNibName(nibName_)) {
            setView(builder(*this));
            return;
        }
        NSLog("%s %@", "-[UIViewController loadView]", "no layout builder for the nib named " + nibName_);
    }
    setView(UIView::viewWithFrame(UIScreen::mainScreen()->bounds()));
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem()
{
    // Made from the title at that time; later title changes do not reach an item already made.
    if (!navigationItem_) navigationItem_ = UINavigationItem::makeWithTitle(title_);
    return navigationItem_;
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad
               ? UIInterfaceOrientationMaskAll
               : UIInterfaceOrientationMaskAllButUpsideDown;
}

bool UIViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation)
{
    // Each orientation is a single bit of the mask, at the position given by its value.
    return (supportedInterfaceOrientations() & (UIInterfaceOrientationMask(1) << orientation)) != 0;
}

UIInterfaceOrientation UIViewController::interfaceOrientation() const
{
    return UIApplication::sharedApplication()->statusBarOrientation();
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const
{
    // The owning window or parent view, or null while the view is not loaded or not in a
    // hierarchy.
    return view_ ? std::static_pointer_cast<UIResponder>(view_->superview()) : nullptr;
}

// ---- Modal presentation ----

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             std::function<void()> completion)
{
    DispatchMainQueue::requireMainThread("-[UIViewController presentViewController:animated:completion:]");
    const char* method = "-[UIViewController presentViewController:animated:completion:]";
    // Presenting null or itself is ignored without a log.
    if (!controller || controller.get() == this) return;
    // A controller presents one at a time, and not while a transition it drives is running.
    if (presented_ || transitioning_) {
        NSLog("%s %@", method, "this controller presents another already");
        return;
    }
    if (controller->presentingViewController()) {
        NSLog("%s %@", method, "the controller is presented already");
        return;
    }
    // Asking isViewLoaded first keeps this from loading the presenter's view just to find a
    // window.
    std::shared_ptr<UIWindow> window = isViewLoaded() ? view_->window() : nullptr;
    if (!window) window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        NSLog("%s %@", method, "there is no window to present in");
        return;
    }

    // The links and transitioning_ are set before the presented view loads, so its viewDidLoad
    // already sees them.
    auto presenter = self<UIViewController>();
    presented_ = controller;
    controller->presenting_ = presenter;
    transitioning_ = true;

    const bool panel = controller->presentsAsPanel();
    // May load the presented controller's view here, running its loadView and viewDidLoad.
    const std::shared_ptr<UIView>& cover = controller->view();
    const CGRect windowBounds = window->bounds();
    const CGRect shown = panel ? formSheetFrame(windowBounds) : windowBounds;
    if (panel) {
        controller->dimmingView_ = UIView::viewWithFrame(windowBounds);
        controller->dimmingView_->setAutoresizingMask(kFlexibleDimensions);
        controller->dimmingView_->setBackgroundColor(UIColor::blackColor());
        // Animated, it starts clear and fades to the dimming alpha with the slide.
        controller->dimmingView_->setAlpha(animated ? 0 : kDimmingAlpha);
        window->addSubview(controller->dimmingView_);
        // Flexible margins keep the fixed-size panel centred when the window resizes.
        cover->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                   UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    } else {
        cover->setAutoresizingMask(kFlexibleDimensions);
    }
    // Starts offset so its top sits at the window's bottom: a full-screen cover in a 480 point
    // window starts at y = 480, a panel at y = 74 in a 768 point window moves down by 694.
    cover->setFrame(animated ? CGRectOffset(shown, 0, CGRectGetMaxY(windowBounds) - shown.origin.y) : shown);
    window->addSubview(cover);

    controller->viewWillAppear(animated);
    // A panel leaves the presenter in view, so it gets no appearance calls.
    if (!panel) viewWillDisappear(animated);
    auto finish = [presenter, controller, animated, panel, completion = std::move(completion)](bool) {
        presenter->transitioning_ = false;
        // Full screen only: the covered view leaves the hierarchy, and its superview is kept
        // weakly so dismissal can put it back.
        if (!panel && presenter->isViewLoaded() && presenter->view_->superview()) {
            presenter->coveredSuperview_ = presenter->view_->superview();
            presenter->view_->removeFromSuperview();
        }
        controller->viewDidAppear(animated);
        if (!panel) presenter->viewDidDisappear(animated);
        if (completion) completion();
    };
    if (!animated) {
        // Without animation everything, completion included, happens before this call returns.
        finish(true);
        return;
    }
    UIView::animateWithDuration(
        kModalSlide,
        [&] {
            cover->setFrame(shown);
            if (panel) controller->dimmingView_->setAlpha(kDimmingAlpha);
        },
        std::move(finish));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    DispatchMainQueue::requireMainThread("-[UIViewController dismissViewControllerAnimated:completion:]");
    // What this controller presented, else this controller from its presenter.
    std::shared_ptr<UIViewController> presenter = presented_ ? self<UIViewController>() : presentingViewController();
    // Nothing presented: the call does nothing, and the completion never runs.
    if (!presenter || !presenter->presented_) return;
    if (presenter->transitioning_) {
        NSLog("%s %@", "-[UIViewController dismissViewControllerAnimated:completion:]",
              "a presentation or dismissal is under way");
        return;
    }
    std::shared_ptr<UIViewController> controller = presenter->presented_;
    presenter->transitioning_ = true;
    // A panel is recognised by the dimming view presentation made, not by asking the style again.
    const bool panel = controller->dimmingView_ != nullptr;

    // The presenter's view goes back under the cover before the cover slides away.
    const std::shared_ptr<UIView>& cover = controller->view();
    // The view goes below the cover when both share the superview, so the cover still slides over
    // it; otherwise it is just added back.
    if (auto superview = presenter->coveredSuperview_.lock(); superview && presenter->isViewLoaded()) {
        if (cover->superview() == superview)
            superview->insertSubviewBelowSubview(presenter->view_, cover.get());
        else
            superview->addSubview(presenter->view_);
    }
    // Cleared even when the superview is gone, so a later dismissal does not reuse it.
    presenter->coveredSuperview_.reset();

    controller->viewWillDisappear(animated);
    if (!panel) presenter->viewWillAppear(animated);
    auto finish = [presenter, controller, animated, panel, completion = std::move(completion)](bool) {
        // The links stay in place until the slide ends, so presentedViewController still answers
        // during the animation.
        controller->view()->removeFromSuperview();
        if (controller->dimmingView_) controller->dimmingView_->removeFromSuperview();
        controller->dimmingView_.reset();
        presenter->presented_.reset();
        controller->presenting_.reset();
        presenter->transitioning_ = false;
        controller->viewDidDisappear(animated);
        if (!panel) presenter->viewDidAppear(animated);
        if (completion) completion();
    };
    // A cover already out of any superview has nothing to slide, so the dismissal finishes at
    // once.
    if (!animated || !cover->superview()) {
        finish(true);
        return;
    }
    const CGRect windowBounds = cover->superview()->bounds();
    // The mirror of presenting: the frame moves down until its top meets the bottom of the
    // superview's bounds.
    const CGRect away = CGRectOffset(cover->frame(), 0, CGRectGetMaxY(windowBounds) - cover->frame().origin.y);
    UIView::animateWithDuration(
        kModalSlide,
        [&] {
            cover->setFrame(away);
            if (controller->dimmingView_) controller->dimmingView_->setAlpha(0);
        },
        std::move(finish));
}

}  // namespace tessel
