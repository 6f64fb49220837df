/*
 * Wraps UIView animation with no delay and the editor's default options.
 */
#include "TesselSDKFoundation/QZViewAnimation.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "UIKit/UIView.h"

namespace tessel {

void QZPerformUIViewAnimation(double duration, const std::function<void()>& animations,
                              std::function<void(bool finished)> completion)
{
    // A null completion becomes a no-op, so the animation call gets a callable in every case.
    if (!completion) completion = [](bool) {};
    UIView::animateWithDuration(duration, 0, QZUIViewAnimateDefaultOptions, animations, std::move(completion));
}

}  // namespace tessel
