/*
 * Touch methods hand events up the chain by nextResponder. The window's first responder is written
 * here by becomeFirstResponder and leaveFirstResponder. Every change that actually happens ends
 * with a call to the shared keyboard's update, so the keyboard follows the responder.
 */
#include "UIKit/UIResponder.h"

#include "Dispatch/DispatchMainQueue.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"

namespace tessel {

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::isFirstResponder() const
{
    auto window = windowForFirstResponder();
    // Compared by identity; a responder outside a window answers false.
    return window && window->firstResponder().get() == this;
}

bool UIResponder::becomeFirstResponder()
{
    DispatchMainQueue::requireMainThread("-[UIResponder becomeFirstResponder]");
    auto window = windowForFirstResponder();
    if (!window || !canBecomeFirstResponder()) return false;
    auto current = window->firstResponder();
    // A responder that is already first answers true without telling the hook or the keyboard
    // again.
    if (current.get() == this) return true;
    // A switch between two responders moves the keyboard once, after both have been told.
    if (current) {
        // If the current responder refuses, this call fails and the current one stays first.
        if (!current->canResignFirstResponder()) return false;
        current->leaveFirstResponder(*window);
    }
    // Set only after the previous responder has been told, so its hook ran while it was no longer
    // first.
    window->firstResponder_ = weakSelf<UIResponder>();
    didBecomeFirstResponder();
    UIKeyboard::sharedKeyboard()->update();
    return true;
}

bool UIResponder::resignFirstResponder()
{
    DispatchMainQueue::requireMainThread("-[UIResponder resignFirstResponder]");
    auto window = windowForFirstResponder();
    if (!window || window->firstResponder().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    leaveFirstResponder(*window);
    UIKeyboard::sharedKeyboard()->update();
    return true;
}

void UIResponder::leaveFirstResponder(UIWindow& window)
{
    // A strong reference keeps this alive through didResignFirstResponder, even if code run by the
    // hook drops the last other reference.
    auto keep = self<UIResponder>();
    window.firstResponder_.reset();
    didResignFirstResponder();
}

}  // namespace tessel
