/*
 * Adds a download progress bar to the unified strip cell and ties its visibility to the pack's
 * high-resolution provider. The bar is created hidden and is framed over the lower part of the
 * preview on every layout. It is refreshed without animation whenever the cell receives a new pack
 * or item, and with animation from update().
 */
#include "TesselSDK/packs/QZContentPackDownloadSelectionViewCell.h"

#include "TesselSDK/packs/QZContentPackDisplayState.h"

namespace tessel {

namespace {
// The duration in seconds of the fade back.
constexpr double kFade = 0.1;
// The preview's alpha while the download runs.
constexpr CGFloat kDimmedPreview = 0.6f;
}  // namespace

bool QZContentPackDownloadSelectionViewCell::initWithStyle(UITableViewCellStyle style,
                                                           const std::string& reuseIdentifier)
{
    if (!QZContentPackUnifiedSelectionViewCell::initWithStyle(style, reuseIdentifier)) return false;
    downloadProgressView_ = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    // The bar starts invisible, so nothing shows until a pack proves to be downloading.
    downloadProgressView_->setAlpha(0);
    addSubview(downloadProgressView_);
    return true;
}

void QZContentPackDownloadSelectionViewCell::layoutSubviews()
{
    QZContentPackUnifiedSelectionViewCell::layoutSubviews();
    const CGRect preview = previewContainerView()->frame();
    // For example, a preview at (10, 0) sized 100 by 80 gives a bar at x 12, y 60, 96 wide and 5
    // high.
    downloadProgressView_->setFrame(
        CGRectMake(preview.origin.x + 2, 0.75f * CGRectGetMaxY(preview), preview.size.width - 4, 5));
}

void QZContentPackDownloadSelectionViewCell::setContentPack(std::shared_ptr<QZContentPack> pack)
{
    QZContentPackUnifiedSelectionViewCell::setContentPack(std::move(pack));
    // There is no animation here, so a reused cell does not visibly fade out its previous pack's
    // state.
    updateProgressViewAnimated(false);
}

void QZContentPackDownloadSelectionViewCell::setContentPackItem(std::shared_ptr<QZContentPackItem> item)
{
    QZContentPackUnifiedSelectionViewCell::setContentPackItem(std::move(item));
    updateProgressViewAnimated(false);
}

void QZContentPackDownloadSelectionViewCell::update()
{
    // Progress reports animate, so the bar moves smoothly between values.
    updateProgressViewAnimated(true);
}

void QZContentPackDownloadSelectionViewCell::updateProgressViewAnimated(bool animated)
{
    const std::shared_ptr<QZContentPack>& pack = contentPack();
    // The provider is only dereferenced after requiresDownload is true.
    if (pack && QZContentPackRequiresDownload(*pack) &&
        pack->highResolutionResourceProvider()->state() == QZContentPackResourceProviderStateDownloading) {
        downloadProgressView_->setAlpha(1);
        previewContainerView()->setAlpha(kDimmedPreview);
        downloadProgressView_->setProgress(pack->highResolutionResourceProvider()->downloadProgress(), animated);
        return;
    }
    auto bar = downloadProgressView_;
    auto preview = previewContainerView();
    // Already there (a later progress report): an animation now would cut short the preview's
    // own, such as the fly-in of an item cell that has just replaced the pack's.
    if (bar->alpha() == 0 && preview->alpha() == 1) return;
    // Both views fade back even when only one of them is off, for example a hidden bar over a
    // preview still at 0.6.
    UIView::animateWithDuration(kFade, [&] {
        bar->setAlpha(0);
        preview->setAlpha(1);
    });
}

}  // namespace tessel
