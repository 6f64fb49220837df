/*
 * An effects-strip cell with three layers in its preview container, from bottom to top: the
 * preview image, an outline wrapper and a spinner. It shows either an item, whose thumbnail
 * arrives later through the context set by setImageViewContext, or a pack, whose store preview is
 * shown at once. For an item the context must be set before the item: setImageViewContext stops
 * the spinner and setContentPackItem starts it. finishedLoadingPreviewWithContext stops the
 * spinner again, but only for the context the preview view still holds.
 */
#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewCell.h"

#include "TesselSDK/remote/store/QZContentPack.h"

#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZView.h"
#include "TesselSDKImaging/QZDeviceInfo.h"

#include "UIKit/UIDevice.h"

namespace tessel {

namespace {
// The outline lies this far outside the preview on every side.
constexpr CGFloat kOutlineOutset = 5;
// The corner radius of the preview image on the round layout.
constexpr CGFloat kRoundCorner = 6;
// Stretch caps of the wrapper image: 8 points at the top, 10 at each side and 18 at the bottom
// stay unscaled when the outline is stretched.
const UIEdgeInsets kWrapperCaps = UIEdgeInsetsMake(8, 10, 18, 10);

// Round previews where the GPU is fast enough for the masking, and never on a tablet.
bool usesRoundWrapper()
{
    // This is decided once per cell at init. A fast GPU on a phone gives the round wrapper;
    // anything else gives the square one.
    return QZDeviceInfo::detecteDeviceGPUSpeed() == QopGLDeviceGPUSpeedFast &&
           UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad;
}
}  // namespace

bool QZEffectContentPackUnifiedSelectionViewCell::initWithStyle(UITableViewCellStyle style,
                                                                const std::string& reuseIdentifier)
{
    if (!QZContentPackUnifiedSelectionViewCell::initWithStyle(style, reuseIdentifier)) return false;
    const std::shared_ptr<QZView>& container = previewContainerView();
    // Clipping is turned off because the outline reaches 5 points outside the container.
    container->setClipsToBounds(false);
    const bool round = usesRoundWrapper();

    previewImageView_ = UIView::viewWithFrame<QZImageView>(container->bounds());
    previewImageView_->setContentMode(UIViewContentModeScaleAspectFill);
    // The image is clipped to 6-point corners only on the round layout, to match the round wrapper
    // image.
    if (round) {
        previewImageView_->layer()->setCornerRadius(kRoundCorner);
        previewImageView_->layer()->setMasksToBounds(true);
    }
    outlineImageView_ = UIView::viewWithFrame<UIImageView>(container->bounds());
    outlineImageView_->setImage(QZSDKResources::stretchableImageNamed(
        round ? "effect_wrapper_round.png" : "effect_wrapper_square.png", kWrapperCaps));
    // The autoresizing mask keeps the outline following the container between layouts.
    // layoutSubviews then gives it its outset frame.
    outlineImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    outlineImageView_->setContentMode(UIViewContentModeScaleToFill);
    activityIndicator_ = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleWhite);

    // The order of adding sets the stacking: the outline draws over the image, and the spinner
    // over both.
    container->addSubview(previewImageView_);
    container->addSubview(outlineImageView_);
    container->addSubview(activityIndicator_);
    return true;
}

void QZEffectContentPackUnifiedSelectionViewCell::setImageViewContext(std::shared_ptr<QZImageViewContext> context)
{
    // A nil image also lets go of the old context: what it delivers later is not shown.
    previewImageView_->setImage(nullptr);
    activityIndicator_->stopAnimating();
    previewImageView_->setContext(std::move(context));
}

void QZEffectContentPackUnifiedSelectionViewCell::setContentPackItem(std::shared_ptr<QZContentPackItem> item)
{
    QZContentPackUnifiedSelectionViewCell::setContentPackItem(std::move(item));
    // The spinner runs until finishedLoadingPreviewWithContext accepts a context, or until the
    // cell is given a new context or a pack.
    activityIndicator_->startAnimating();
    outlineImageView_->setHidden(false);
}

void QZEffectContentPackUnifiedSelectionViewCell::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    QZContentPackUnifiedSelectionViewCell::setContentPack(std::move(pack));
    // A pack cell shows no outline and no spinner, whatever state an earlier item left behind.
    outlineImageView_->setHidden(true);
    activityIndicator_->stopAnimating();
    // Through nil first: an item's thumbnail still on its way must not land on the pack.
    previewImageView_->setImage(nullptr);
    // A nil pack leaves the preview empty.
    previewImageView_->setImage(contentPack() ? contentPack()->packPreviewImage() : nullptr);
}

void QZEffectContentPackUnifiedSelectionViewCell::finishedLoadingPreviewWithContext(
    const std::shared_ptr<QZImageViewContext>& context)
{
    // The call is ignored when the cell now shows a pack (no item), when the context is nil, or
    // when it is not the context the preview view holds.
    if (!contentPackItem() || !context || context != previewImageView_->context()) return;
    outlineImageView_->setHidden(false);
    activityIndicator_->stopAnimating();
}

void QZEffectContentPackUnifiedSelectionViewCell::layoutSubviews()
{
    QZContentPackUnifiedSelectionViewCell::layoutSubviews();
    const CGRect bounds = previewContainerView()->bounds();
    // The outline sits 5 points outside the preview on every side: a 60-by-60 container gives an
    // outline frame at (-5, -5) of 70 by 70.
    outlineImageView_->setFrame(CGRectInset(bounds, -kOutlineOutset, -kOutlineOutset));
    previewImageView_->setFrame(bounds);
    activityIndicator_->sizeToFit();
    // The spinner keeps its natural size and is centred on the preview.
    activityIndicator_->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
}

}  // namespace tessel
