/*
 * Implements the window: making it key and visible, swapping its root controller with appearance
 * calls, answering as the end of the responder chain, and taking snapshots. A root controller is
 * told it appears only while the window is visible: when makeKeyAndVisible runs for the first
 * time, or when it is set on a window that is already visible. Each added subview goes through the
 * keyboard so the keyboard stays in front.
 */
#include "UIKit/UIWindow.h"

#include "Dispatch/DispatchMainQueue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"

namespace tessel {

std::shared_ptr<UIWindow> UIWindow::window()
{
    return UIView::viewWithFrame<UIWindow>(UIScreen::mainScreen()->bounds());
}

UIWindow::~UIWindow() = default;

void UIWindow::makeKeyAndVisible()
{
    DispatchMainQueue::requireMainThread("-[UIWindow makeKeyAndVisible]");
    // Only the first call sends appearance calls; later calls just show the window again and make
    // it key.
    const bool appearing = !visible_;
    visible_ = true;
    auto root = rootViewController_;
    // The root hears viewWillAppear before the window shows and becomes key, and viewDidAppear
    // after.
    if (appearing && root) root->viewWillAppear(false);
    setHidden(false);
    UIApplication::sharedApplication()->windowBecameKey(self<UIWindow>());
    if (appearing && root) root->viewDidAppear(false);
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller)
{
    DispatchMainQueue::requireMainThread("-[UIWindow setRootViewController:]");
    // Setting the same controller again sends no appearance calls.
    if (controller == rootViewController_) return;
    auto old = std::move(rootViewController_);
    rootViewController_ = std::move(controller);
    if (old) {
        if (visible_) old->viewWillDisappear(false);
        // The old view is removed only while it is still a direct subview of this window; checking
        // isViewLoaded keeps this from loading it.
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (visible_) old->viewDidDisappear(false);
    }
    if (auto root = rootViewController_) {
        const std::shared_ptr<UIView>& view = root->view();
        // The new root's view fills the window and follows its size.
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        if (visible_) root->viewWillAppear(false);
        addSubview(view);
        if (visible_) root->viewDidAppear(false);
    }
}

bool UIWindow::isKeyWindow() const
{
    return UIApplication::sharedApplication()->keyWindow().get() == this;
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const
{
    return UIApplication::sharedApplication();
}

std::shared_ptr<UIWindow> UIWindow::windowForFirstResponder() const
{
    return std::const_pointer_cast<UIWindow>(self<const UIWindow>());
}

void UIWindow::didAddSubview(UIView* view)
{
    UIView::didAddSubview(view);
    // Runs after the base bookkeeping so the keyboard can move back in front of the view just
    // added.
    UIKeyboard::sharedKeyboard()->keepFrontmostIn(*this, view);
}

void UIWindow::resignFirstResponderInside(const UIView& view)
{
    auto responder = firstResponder();
    auto responderView = std::dynamic_pointer_cast<UIView>(responder);
    // Only a first responder that is a view within the given view is resigned.
    if (!responderView || !responderView->isDescendantOfView(&view)) return;
    responder->leaveFirstResponder(*this);
    UIKeyboard::sharedKeyboard()->update();
}

std::shared_ptr<UIImage> UIViewSnapshot(UIView& view)
{
    DispatchMainQueue::requireMainThread("UIViewSnapshot");
    view.layoutIfNeeded();
    CGRect b = view.bounds();
    UIGraphicsBeginImageContextWithOptions(b.size, false, 0);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    // Moves the bounds origin to the context's origin, so a view scrolled to (0, 100) is drawn
    // from its visible part.
    CGContextTranslateCTM(context, -b.origin.x, -b.origin.y);
    view.layer()->renderInContext(context);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIImage> UIWindow::snapshot()
{
    return UIViewSnapshot(*this);
}

bool UIWindow::writeSnapshotPNG(const std::string& path)
{
    return UIImageWritePNGToFile(snapshot(), path);
}

}  // namespace tessel
