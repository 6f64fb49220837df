/*
 * Gives the panel its rounded, clipped, translucent black look and switches it between shown and
 * hidden. setVisible records the new state first, then applies alpha and scale either at once or
 * through a 0.2 s animation.
 */
#include "TesselSDKFoundation/QZHUDView.h"

#include "TesselSDKFoundation/QZViewAnimation.h"

namespace tessel {

void QZHUDView::prepareLayer(CALayer& layer)
{
    layer.setCornerRadius(8);
    layer.setMasksToBounds(true);
}

void QZHUDView::prepareView()
{
    QZView::prepareView();
    prepareLayer(*layer());
    setOpaque(false);
    setBackgroundColor(UIColor::colorWithWhite(0, 0.8f));
    setUserInteractionEnabled(false);
    // Because visible_ starts false, this call passes the no-change check and applies full alpha
    // and the identity transform.
    setVisible(true);
}

void QZHUDView::setVisible(bool visible, bool animated, std::function<void()> completion)
{
    if (visible == visible_) return;
    visible_ = visible;
    auto change = [weak = weakSelf<QZHUDView>(), visible] {
        auto hud = weak.lock();
        if (!hud) return;
        hud->setAlpha(visible ? 1.0f : 0.0f);
        hud->setTransform(visible ? CGAffineTransformIdentity : CGAffineTransformMakeScale(1.1f, 1.1f));
    };
    if (animated) {
        QZPerformUIViewAnimation(0.2, change, [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
        return;
    }
    change();
    if (completion) completion();
}

}  // namespace tessel
