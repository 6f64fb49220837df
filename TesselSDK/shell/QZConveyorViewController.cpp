/*
 * Builds the tool screen's cell strip while the view loads, and lays the conveyor overlay over it
 * once the view has loaded. The overlay is added in the later step, so it sits above the strip
 * among the view's subviews.
 */
#include "TesselSDK/shell/QZConveyorViewController.h"

#include "TesselSDKFoundation/QZConveyorOverlayView.h"
#include "TesselSDKFoundation/QZGeometry.h"

namespace tessel {

void QZConveyorViewController::loadView()
{
    QZToolViewController::loadView();
    createConveyorOverlay();
}

void QZConveyorViewController::viewDidLoad()
{
    QZToolViewController::viewDidLoad();
    setupConveyorOverlay();
}

void QZConveyorViewController::createConveyorOverlay()
{
    const std::shared_ptr<UIView>& view = this->view();
    CGRect frame = view->bounds();
    // In the split layout the strip takes the upper half: for example, bounds of 320 x 480 give a
    // 320 x 240 strip at the top.
    if (usesSplitConveyorLayout()) frame.size.height *= 0.5f;
    // A positive cellWidth_ goes to the strip's factory, while 0 leaves the strip's own default,
    // so the width only counts if it is set before loadView.
    std::shared_ptr<QZConveyorView> strip =
        cellWidth_ > 0 ? QZConveyorView::make(frame, cellWidth_) : UIView::viewWithFrame<QZConveyorView>(frame);
    strip->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
    // The screen is the strip's delegate, so the strip's item and cell queries land in the
    // overrides above.
    strip->setDelegate(std::static_pointer_cast<QZConveyorViewDelegate>(self<QZConveyorViewController>()));
    view->addSubview(strip);
    conveyorView_ = strip;
}

void QZConveyorViewController::setupConveyorOverlay()
{
    const std::shared_ptr<UIView>& view = this->view();
    auto overlay = QZConveyorOverlayView::make(view->bounds(), usesSplitConveyorLayout() ? QZConveyorOverlayTypeSplit
                                                                                         : QZConveyorOverlayTypeSingle);
    // Only the width follows the view; the overlay keeps its starting height.
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(overlay);
}

}  // namespace tessel
