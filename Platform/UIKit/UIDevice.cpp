#include "UIKit/UIDevice.h"
#include "Dispatch/DispatchShutdown.h"

namespace tessel {

std::shared_ptr<UIDevice> UIDevice::currentDevice()
{
    // Never destroyed: the GL queue's set-up asks for the device on its own thread, which may still
    // run while a host that gave up early (no resource bundle) runs its exit handlers.
    static const auto* device =
        DispatchShutdown::freedAtUnload(new std::shared_ptr<UIDevice>(NSObject::create<UIDevice>()));
    return *device;
}

bool UIDevice::respondsToSelector(std::string_view selector) const
{
    return selector == "userInterfaceIdiom" || selector == "model" || selector == "systemVersion";
}

}  // namespace tessel
