/*
 * Builds a colour-strip cell: init adds a 26-point chip view, and each layout pass recentres the
 * chip a point above the middle.
 */
#include "TesselSDK/tools/brush/QZColorConveyorViewCell.h"

namespace tessel {

namespace {

constexpr CGFloat kChipSide = 26;
constexpr CGFloat kChipLift = 1;

}  // namespace

bool QZColorConveyorViewCell::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    if (!QZConveyorViewCell::initWithReuseIdentifier(reuseIdentifier)) return false;
    colorChipView_ = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, kChipSide, kChipSide));
    // Centre content mode draws the chip image at its own size.
    colorChipView_->setContentMode(UIViewContentModeCenter);
    contentView()->addSubview(colorChipView_);
    return true;
}

void QZColorConveyorViewCell::layoutSubviews()
{
    QZConveyorViewCell::layoutSubviews();
    // Layout can run before the chip exists.
    if (!colorChipView_) return;
    const CGRect b = bounds();
    colorChipView_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b) - kChipLift));
}

}  // namespace tessel
