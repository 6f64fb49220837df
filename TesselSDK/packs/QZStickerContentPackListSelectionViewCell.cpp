/*
 * Adds an aspect-fit image view to the base download cell's preview container. It shows a pack's
 * preview image and is cleared for an item. Layout runs the base's first, then lifts the preview
 * and the name by kRise points and stretches the image over the preview's bounds.
 */
#include "TesselSDK/packs/QZStickerContentPackListSelectionViewCell.h"

#include "TesselSDK/remote/store/QZContentPack.h"

namespace tessel {

namespace {
constexpr CGFloat kRise = 2;
}  // namespace

bool QZStickerContentPackListSelectionViewCell::initWithStyle(UITableViewCellStyle style,
                                                              const std::string& reuseIdentifier)
{
    if (!QZContentPackDownloadSelectionViewCell::initWithStyle(style, reuseIdentifier)) return false;
    packView_ = UIView::viewWithFrame<UIImageView>(CGRectZero);
    packView_->setContentMode(UIViewContentModeScaleAspectFit);
    previewContainerView()->addSubview(packView_);
    return true;
}

void QZStickerContentPackListSelectionViewCell::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    // A null pack clears the image before the base takes the pack.
    packView_->setImage(pack ? pack->packPreviewImage() : nullptr);
    QZContentPackDownloadSelectionViewCell::setContentPack(std::move(pack));
}

void QZStickerContentPackListSelectionViewCell::setContentPackItem(std::shared_ptr<QZContentPackItem> item)
{
    // A dequeued cell may still hold an earlier pack's image, which must not show for an item.
    packView_->setImage(nullptr);
    QZContentPackDownloadSelectionViewCell::setContentPackItem(std::move(item));
}

void QZStickerContentPackListSelectionViewCell::layoutSubviews()
{
    QZContentPackDownloadSelectionViewCell::layoutSubviews();
    // Runs after the base's layout, so the lift applies to the positions the base just set: a
    // centre at y 40 ends at 38.
    for (const std::shared_ptr<UIView>& moved :
         {std::static_pointer_cast<UIView>(previewContainerView()), std::static_pointer_cast<UIView>(label())}) {
        const CGPoint centre = moved->center();
        moved->setCenter(CGPointMake(centre.x, centre.y - kRise));
    }
    packView_->setFrame(previewContainerView()->bounds());
}

}  // namespace tessel
