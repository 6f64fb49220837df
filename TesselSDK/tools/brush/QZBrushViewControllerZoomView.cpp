/*
 * Gives the brush screen's zoom-mode dimming a translucent black fill, and turns hits and escapes
 * on it into switching the owning screen's zoom off.
 */
#include "TesselSDK/tools/brush/QZBrushViewControllerZoomView.h"

#include "TesselSDK/tools/brush/QZBrushViewController.h"

namespace tessel {

void QZBrushViewControllerZoomView::prepareView()
{
    QZView::prepareView();
    setBackgroundColor(UIColor::colorWithWhite(0, 0.6f));
}

bool QZBrushViewControllerZoomView::accessibilityPerformEscape()
{
    auto controller = controller_.lock();
    // With no controller, or with interaction off, escape is left unhandled, so it goes elsewhere.
    if (!controller || !isUserInteractionEnabled()) return false;
    controller->setZoomEnabled(false);
    return true;
}

std::shared_ptr<UIView> QZBrushViewControllerZoomView::hitTest(CGPoint point, const UIEvent* event)
{
    // A point outside the view leaves zoom mode on.
    if (!QZView::hitTest(point, event)) return nullptr;
    if (auto controller = controller_.lock()) controller->setZoomEnabled(false);
    return nullptr;
}

}  // namespace tessel
