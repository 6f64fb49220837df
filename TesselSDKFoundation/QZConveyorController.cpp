/*
 * Binds a conveyor view to this controller as its delegate and announces each change of view to
 * key-value observers.
 */
#include "TesselSDKFoundation/QZConveyorController.h"

namespace tessel {

bool QZConveyorController::initWithConveyorView(const std::shared_ptr<QZConveyorView>& view)
{
    if (view) view->setDelegate(self<QZConveyorController>());
    setConveyorView(view);
    return true;
}

void QZConveyorController::setConveyorView(std::shared_ptr<QZConveyorView> view)
{
    // Passing the same view again neither announces a change nor re-sets the delegate.
    if (view == conveyorView_) return;
    willChangeValueForKey("conveyorView");
    conveyorView_ = std::move(view);
    didChangeValueForKey("conveyorView");
    if (conveyorView_) conveyorView_->setDelegate(self<QZConveyorController>());
}

}  // namespace tessel
