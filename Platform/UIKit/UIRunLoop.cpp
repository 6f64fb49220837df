/*
 * Registers UIKit's two run-loop observers once through call_once. The input stage delivers posted
 * touches, and the layout stage lays out the layer tree of each window the application lists.
 */
#include "UIKit/UIRunLoop.h"

#include "Dispatch/DispatchRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIWindow.h"

#include <mutex>

namespace tessel {

void UIKitInstallRunLoopStages()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        DispatchRunLoop::addObserver(DispatchRunLoopStage::Input, [] { UITouchInput::deliverPosted(); });
        DispatchRunLoop::addObserver(DispatchRunLoopStage::Layout, [] {
            for (const auto& window : UIApplication::sharedApplication()->windows()) window->layer()->layoutIfNeeded();
        });
    });
}

}  // namespace tessel
