/*
 * Builds one cell of the size strip. Init adds a 34-point image view for the size's dot,
 * setDepressed switches the view to its active image, and layout centres the dot, 4 points lower
 * in a double-type cell.
 */
#include "TesselSDK/tools/brush/QZSpotConveyorViewCell.h"

namespace tessel {

namespace {

constexpr CGFloat kBrushSide = 34;
// A half-height cell's background leaves more room below its middle.
constexpr CGFloat kDoubleTypeDrop = 4;

}  // namespace

bool QZSpotConveyorViewCell::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    if (!QZConveyorViewCell::initWithReuseIdentifier(reuseIdentifier)) return false;
    brushImageView_ = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, kBrushSide, kBrushSide));
    brushImageView_->setContentMode(UIViewContentModeCenter);
    contentView()->addSubview(brushImageView_);
    return true;
}

void QZSpotConveyorViewCell::setDepressed(bool depressed)
{
    QZConveyorViewCell::setDepressed(depressed);
    // The highlighted state shows the image given through setActiveBrushImage.
    if (brushImageView_) brushImageView_->setHighlighted(depressed);
}

void QZSpotConveyorViewCell::layoutSubviews()
{
    QZConveyorViewCell::layoutSubviews();
    if (!brushImageView_) return;
    const CGRect b = bounds();
    // For example, with a height of 60 the dot's centre sits at y 30, or at 34 in a double-type
    // cell.
    const CGFloat drop = type() == QZConveyorViewTypeDouble ? kDoubleTypeDrop : 0;
    brushImageView_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b) + drop));
}

}  // namespace tessel
