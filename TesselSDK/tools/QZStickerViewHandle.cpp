/*
 * Turns knob drags into sticker transforms: the knob acts as a resize handle, and each finger move
 * goes to its sticker, in the sticker's coordinates, while scaling is allowed.
 */
#include "TesselSDK/tools/QZStickerViewHandle.h"

#include "TesselSDK/tools/QZStickerView.h"

#include "UIKit/UITouch.h"

namespace tessel {

void QZStickerViewHandle::prepareView()
{
    QZScalableViewHandle::prepareView();
    setHandleType(QZScalableViewHandleTypeResize);
}

void QZStickerViewHandle::touchesMoved(const UITouchSet& touches, UIEvent*)
{
    auto sticker = std::dynamic_pointer_cast<QZStickerView>(superview());
    if (!sticker || !sticker->isScalingEnabled()) return;
    // Only the first moving touch counts; any others in the set are ignored.
    for (const auto& touch : touches)
        if (touch->phase() == UITouchPhaseMoved) {
            sticker->transformWithHandlePoint(touch->locationInView(sticker.get()));
            return;
        }
}

}  // namespace tessel
