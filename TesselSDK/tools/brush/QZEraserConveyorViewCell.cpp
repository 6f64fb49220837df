/*
 * Builds the eraser cell of the colour strip. Init adds an image view holding the eraser's plain
 * and lit images, setDepressed lights it together with the cell, and layout keeps it centred a
 * little above the cell's middle.
 */
#include "TesselSDK/tools/brush/QZEraserConveyorViewCell.h"

#include "TesselSDKFoundation/QZLocalizedString.h"
#include "TesselSDKFoundation/QZSDKResources.h"

namespace tessel {

namespace {

constexpr CGFloat kEraserSide = 26;
constexpr CGFloat kEraserLift = 3;

}  // namespace

bool QZEraserConveyorViewCell::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    if (!QZConveyorViewCell::initWithReuseIdentifier(reuseIdentifier)) return false;
    // The view is 26 points square, and with centre content mode the image keeps its own size
    // inside it.
    eraserView_ = UIView::viewWithFrame<UIImageView>(CGRectMake(0, 0, kEraserSide, kEraserSide));
    eraserView_->setContentMode(UIViewContentModeCenter);
    eraserView_->setImage(QZSDKResources::imageNamed("eraser.png"));
    eraserView_->setHighlightedImage(QZSDKResources::imageNamed("eraser-active.png"));
    contentView()->addSubview(eraserView_);
    setAccessibilityLabel(QZLocalizedString("Eraser"));
    return true;
}

void QZEraserConveyorViewCell::setDepressed(bool depressed)
{
    QZConveyorViewCell::setDepressed(depressed);
    // The check keeps a call made before init has built the view from touching a null pointer.
    if (eraserView_) eraserView_->setHighlighted(depressed);
}

void QZEraserConveyorViewCell::layoutSubviews()
{
    QZConveyorViewCell::layoutSubviews();
    if (!eraserView_) return;
    const CGRect b = bounds();
    // Raised by 3 points: with a 50-point-high cell, midY is 25 and the eraser's centre sits at
    // 22.
    eraserView_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b) - kEraserLift));
}

}  // namespace tessel
