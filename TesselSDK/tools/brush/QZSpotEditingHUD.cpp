/*
 * Builds the spot HUD. prepareView stretches a glass image over the whole panel and adds a spot
 * view at size 10. setSpotSize centres a square of the size plus 2 in the current bounds and moves
 * the spot there, either at once or over 0.1 s.
 */
#include "TesselSDK/tools/brush/QZSpotEditingHUD.h"

#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZViewAnimation.h"

namespace tessel {

namespace {

constexpr double kSpotResizeSeconds = 0.1;

}  // namespace

void QZSpotEditingHUD::prepareView()
{
    QZHUDView::prepareView();
    setBackgroundColor(UIColor::clearColor());
    glassView_ = addSubviewOfClass<UIImageView>(QZUIViewAutoresizingFlexibleDimensions);
    glassView_->setImage(QZSDKResources::stretchableImageNamed("glass_box.png", UIEdgeInsetsMake(14, 14, 14, 16)));
    spotView_ = addSubviewOfClass<QZSpotView>(QZUIViewAutoresizingFlexibleMargins, CGRectZero);
    // The start size of 10 gives a 12-point spot frame.
    spotSize_ = 10;
    setSpotSize(spotSize_, false);
}

void QZSpotEditingHUD::setSpotSize(CGFloat size, bool animated)
{
    spotSize_ = size;
    // For example, a size of 25 gives a 27-point square, placed from the bounds as they are at the
    // time of the call.
    const CGFloat side = size + 2;
    const CGRect frame = QZCGRectCenterInRect(CGRectMake(0, 0, side, side), bounds());
    std::weak_ptr<QZSpotView> spot = spotView_;
    // The block holds the spot weakly and does nothing once the spot is gone.
    auto place = [spot, frame] {
        if (auto view = spot.lock()) view->setFrame(frame);
    };
    if (animated)
        QZPerformUIViewAnimation(kSpotResizeSeconds, place, nullptr);
    else
        place();
}

void QZSpotEditingHUD::setSpotColor(std::shared_ptr<UIColor> color)
{
    spotView_->setSpotColor(std::move(color));
}

}  // namespace tessel
