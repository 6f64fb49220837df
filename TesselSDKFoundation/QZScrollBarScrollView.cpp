/*
 * Only a slider (false) keeps its touches when a drag turns into a scroll.
 */
#include "TesselSDKFoundation/QZScrollBarScrollView.h"

#include "UIKit/UISlider.h"

namespace tessel {

bool QZScrollBarScrollView::touchesShouldCancelInContentView(UIView* view)
{
    return !(view && view->isKindOfClass<UISlider>());
}

}  // namespace tessel
