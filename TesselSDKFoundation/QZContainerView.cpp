/*
 * Hit-tests only the interactive subviews; an empty result becomes null, so the touch passes on
 * beyond the container.
 */
#include "TesselSDKFoundation/QZContainerView.h"

#include "TesselSDKFoundation/QZOverlayView.h"

namespace tessel {

std::shared_ptr<UIView> QZContainerView::hitTest(CGPoint point, const UIEvent* event)
{
    return QZHitTestInteractiveSubviews(*this, point, event).value_or(nullptr);
}

}  // namespace tessel
