#include "UIKit/UIHardwareKeys.h"

#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIWindow.h"

namespace tessel {

namespace {

// A press as a tap gives it: only what a person could tap now.
bool press(const std::shared_ptr<UIView>& view)
{
    auto control = std::dynamic_pointer_cast<UIControl>(view);
    if (!control || !control->isEnabled()) return false;
    for (const UIView* v = control.get(); v; v = v->superview().get())
        if (v->isHidden() || v->alpha() < 0.01f || !v->isUserInteractionEnabled()) return false;
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    return true;
}

// A tap at the view's centre would land on it, not on a panel or a dimming laid over it.
bool reachable(UIWindow& window, const UIView& view)
{
    const CGRect b = view.bounds();
    const CGPoint centre = window.convertPointFromView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), &view);
    const std::shared_ptr<UIView> hit = window.hitTest(centre, nullptr);
    return hit && (hit.get() == &view || hit->isDescendantOfView(&view));
}

// The front-most visible view, in drawing order from the front, that `answer` answers.
bool frontmostAnswer(const std::shared_ptr<UIView>& view, bool (UIView::*answer)())
{
    if (view->isHidden() || view->alpha() < 0.01f) return false;
    const std::vector<std::shared_ptr<UIView>> subviews = view->subviews();  // answering may change them
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (frontmostAnswer(*it, answer)) return true;
    return ((*view).*answer)();
}

bool pressAlertButton(UIAlertView& alert, NSInteger index)
{
    if (index < 0 || index >= alert.numberOfButtons()) return false;
    return press(alert.buttonWithTitle(alert.buttonTitleAtIndex(index)));
}

// The last visible navigation bar in drawing order: the one in front.
std::shared_ptr<UINavigationBar> frontmostBar(const std::shared_ptr<UIView>& view)
{
    if (view->isHidden() || view->alpha() < 0.01f) return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto bar = frontmostBar(*it)) return bar;
    return std::dynamic_pointer_cast<UINavigationBar>(view);
}

}  // namespace

bool UIHardwareKeyEscape(UIWindow& window)
{
    if (auto responder = UIKeyboard::sharedKeyboard()->keyResponder()) return responder->resignFirstResponder();
    if (auto alert = UIAlertView::visibleAlert()) return pressAlertButton(*alert, alert->cancelButtonIndex());
    if (frontmostAnswer(window.self<UIView>(), &UIView::accessibilityPerformEscape)) return true;
    auto bar = frontmostBar(window.self<UIView>());
    if (!bar || !bar->topItem() || !bar->topItem()->leftBarButtonItem()) return false;
    const std::shared_ptr<UIView> button = bar->topItem()->leftBarButtonItem()->itemView();
    return button && reachable(window, *button) && press(button);
}

bool UIHardwareKeyReturn(UIWindow& window)
{
    auto alert = UIAlertView::visibleAlert();
    if (!alert) return frontmostAnswer(window.self<UIView>(), &UIView::performDefaultAnswer);
    const NSInteger cancel = alert->cancelButtonIndex();
    const NSInteger defaultButton = alert->numberOfButtons() == 1 ? 0 : (cancel == 0 ? 1 : 0);
    return pressAlertButton(*alert, defaultButton);
}

}  // namespace tessel
