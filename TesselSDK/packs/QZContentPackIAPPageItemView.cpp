/*
 * Lays out one column of preview image views. setImageViewsWithImages grows the kept pool and
 * attaches or detaches views, and layoutSubviews frames them from the bounds, rowCount and
 * labelHeight.
 */
#include "TesselSDK/packs/QZContentPackIAPPageItemView.h"

#include <algorithm>

namespace tessel {

void QZContentPackIAPPageItemView::setRowCount(NSInteger rows)
{
    rowCount_ = rows;
    setNeedsLayout();
}

void QZContentPackIAPPageItemView::setImageViewsWithImages(const std::vector<std::shared_ptr<UIImage>>& images)
{
    while (imageViews_.size() < images.size()) imageViews_.push_back(UIView::viewWithFrame<UIImageView>());
    for (std::size_t i = 0; i < imageViews_.size(); ++i) {
        auto view = std::static_pointer_cast<UIImageView>(imageViews_[i]);
        if (i < images.size()) {
            view->setContentMode(UIViewContentModeScaleAspectFit);
            view->setImage(images[i]);
            // The view is only added when it is not already a subview.
            if (view->superview().get() != this) addSubview(view);
        } else {
            view->setImage(nullptr);
            // A detached view stays in the pool for reuse.
            view->removeFromSuperview();
        }
    }
    setNeedsLayout();
}

void QZContentPackIAPPageItemView::layoutSubviews()
{
    QZScrollBarPageItemView::layoutSubviews();
    const CGRect b = bounds();
    // A row count of zero or less is treated as one.
    const CGFloat rows = CGFloat(std::max<NSInteger>(rowCount_, 1));
    const CGFloat label = labelHeight_;
    const CGFloat side =
        std::max(CGFloat(0), std::min((b.size.height - rows * label - 5 - 2.5f * (rows - 1)) / rows, b.size.width - 5));
    // Continuing the example, (200 − 2 × 96.25) / 3 gives a gap of 2.5.
    const CGFloat gap = std::max(CGFloat(0), (b.size.height - rows * (side + label)) / (rows + 1));
    // Every pooled view is framed by its index, including detached ones.
    for (std::size_t i = 0; i < imageViews_.size(); ++i)
        imageViews_[i]->setFrame(CGRectIntegral(
            CGRectMake((b.size.width - side) * 0.5f, CGFloat(i) * (gap + side + label) + gap, side, side + label)));
}

}  // namespace tessel
