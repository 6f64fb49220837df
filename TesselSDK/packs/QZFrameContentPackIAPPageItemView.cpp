/*
 * Builds a column of frame previews: the base lays out default-frame placeholders, and each
 * placeholder gets one thumbnail view, made on first use and kept in a map.
 */
#include "TesselSDK/packs/QZFrameContentPackIAPPageItemView.h"

#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

void QZFrameContentPackIAPPageItemView::setImageViewsWithImages(const std::vector<std::shared_ptr<UIImage>>& images)
{
    // One copy of the default frame picture per image, so the base is handed as many placeholders
    // as there are thumbnails.
    std::vector<std::shared_ptr<UIImage>> placeholders(images.size(),
                                                       QZSDKResources::imageNamed("frame_thumbnail_default.png"));
    QZContentPackIAPPageItemView::setImageViewsWithImages(placeholders);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::shared_ptr<UIView>& placeholder = imageViews()[i];
        // The map is keyed by the placeholder's address, so a reused placeholder keeps its
        // thumbnail view and later calls only swap the image.
        std::shared_ptr<UIImageView>& thumbnail = thumbnailViews_[placeholder.get()];
        if (!thumbnail) {
            thumbnail = UIView::viewWithFrame<UIImageView>(placeholder->bounds());
            thumbnail->setContentMode(UIViewContentModeScaleAspectFit);
            thumbnail->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            placeholder->addSubview(thumbnail);
        }
        thumbnail->setImage(images[i]);
    }
}

std::shared_ptr<UIImageView> QZFrameContentPackIAPPageItemView::thumbnailViewAtIndex(std::size_t index) const
{
    // An out-of-range row, or a placeholder with no thumbnail yet, gives null.
    if (index >= imageViews().size()) return nullptr;
    auto found = thumbnailViews_.find(imageViews()[index].get());
    return found == thumbnailViews_.end() ? nullptr : found->second;
}

}  // namespace tessel
