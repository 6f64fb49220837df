/*
 * Lays out a frames-strip cell from three image views stacked in the preview container: the
 * default frame picture, the frame's or pack's thumbnail over it, and a stretchable wrapper
 * outline on top. An item shows all three. A pack hides the default picture and the outline and
 * shows its store preview instead. Layout lifts both pictures 2 points and spreads the outline 5
 * points past the container on every side.
 */
#include "TesselSDK/packs/QZFrameContentPackUnifiedSelectionViewCell.h"

#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/store/QZContentPackItem.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKFoundation/QZView.h"

namespace tessel {

namespace {
// The thumbnail sits a little higher than the container; the outline lies this far around it.
constexpr CGFloat kPreviewLift = 2;
constexpr CGFloat kOutlineOutset = 5;
// Cap insets of the wrapper image, which stay unstretched when it is scaled: 8 top, 10 on each
// side, 18 bottom.
const UIEdgeInsets kWrapperCaps = UIEdgeInsetsMake(8, 10, 18, 10);
}  // namespace

bool QZFrameContentPackUnifiedSelectionViewCell::initWithStyle(UITableViewCellStyle style,
                                                               const std::string& reuseIdentifier)
{
    if (!QZContentPackDownloadSelectionViewCell::initWithStyle(style, reuseIdentifier)) return false;
    const std::shared_ptr<QZView>& container = previewContainerView();
    // The outline reaches 5 points outside the container, so clipping would cut it off.
    container->setClipsToBounds(false);
    previewContentView_ = UIImageView::imageViewWithImage(QZSDKResources::imageNamed("frame_thumbnail_default.png"));
    previewContentView_->setContentMode(UIViewContentModeScaleAspectFill);
    previewImageView_ = UIView::viewWithFrame<UIImageView>(container->bounds());
    previewImageView_->setContentMode(UIViewContentModeScaleAspectFill);
    outlineImageView_ = UIView::viewWithFrame<UIImageView>(container->bounds());
    outlineImageView_->setImage(QZSDKResources::stretchableImageNamed("effect_wrapper_square.png", kWrapperCaps));
    outlineImageView_->setContentMode(UIViewContentModeScaleToFill);
    container->addSubview(previewContentView_);
    container->addSubview(previewImageView_);
    container->addSubview(outlineImageView_);
    return true;
}

void QZFrameContentPackUnifiedSelectionViewCell::setContentPackItem(std::shared_ptr<QZContentPackItem> item)
{
    QZContentPackDownloadSelectionViewCell::setContentPackItem(std::move(item));
    previewContentView_->setHidden(false);
    const std::shared_ptr<QZContentPackItem>& shown = contentPackItem();
    // Only the "original" item is retitled; other titles stay as the base set them.
    if (shown && shown->identifier() == "original") setTitle(QZLocalizedString("None"));
    previewImageView_->setImage(shown ? shown->thumbnailImage() : nullptr);
    outlineImageView_->setAlpha(1);
    setNeedsLayout();
}

void QZFrameContentPackUnifiedSelectionViewCell::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    QZContentPackDownloadSelectionViewCell::setContentPack(std::move(pack));
    previewContentView_->setHidden(true);
    // A pack shows its store preview with no placeholder and no outline; an item set later on this
    // reused cell brings both back.
    previewImageView_->setImage(contentPack() ? contentPack()->packPreviewImage() : nullptr);
    outlineImageView_->setAlpha(0);
}

void QZFrameContentPackUnifiedSelectionViewCell::layoutSubviews()
{
    QZContentPackDownloadSelectionViewCell::layoutSubviews();
    const CGRect bounds = previewContainerView()->bounds();
    const CGRect lifted = CGRectOffset(bounds, 0, -kPreviewLift);
    previewImageView_->setFrame(lifted);
    previewContentView_->setFrame(lifted);
    // A negative inset grows the rect: 60x60 bounds give a 70x70 outline that starts 5 points up
    // and to the left.
    outlineImageView_->setFrame(CGRectInset(bounds, -kOutlineOutset, -kOutlineOutset));
}

}  // namespace tessel
