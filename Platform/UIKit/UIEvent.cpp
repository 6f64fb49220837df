/*
 * Filters the event's touches to those whose view is exactly the given one, keeping their order.
 */
#include "UIKit/UIEvent.h"

#include "UIKit/UIView.h"

namespace tessel {

UITouchSet UIEvent::touchesForView(const UIView* view) const
{
    UITouchSet touches;
    for (const auto& touch : touches_)
        if (touch->view().get() == view) touches.push_back(touch);
    return touches;
}

}  // namespace tessel
