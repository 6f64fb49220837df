/*
 * Builds cell backgrounds from stretchable images named by type and state, and swaps them as the
 * type, adjacency and pressed state change.
 */
#include "TesselSDKFoundation/QZConveyorViewCell.h"

#include "TesselSDKFoundation/QZGeometry.h"
#include "TesselSDKFoundation/QZSDKResources.h"

#include <cstring>

namespace tessel {

std::shared_ptr<UIImage> QZConveyorBackgroundImage(QZConveyorViewType type, const char* state)
{
    std::string name = type == QZConveyorViewTypeDouble ? "conveyorBackgroundHalf" : "conveyorBackground";
    // Example: Double with "-adjacent" loads conveyorBackgroundHalf-adjacent.png with 2-point left
    // and right caps; "-active" uses 7.
    CGFloat cap = std::strcmp(state, "-active") == 0 ? 7 : 2;
    return QZSDKResources::stretchableImageNamed(name + state + ".png", UIEdgeInsetsMake(0, cap, 0, cap));
}

bool QZConveyorViewCell::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    if (!initWithStyle(UITableViewCellStyleDefault, reuseIdentifier)) return false;
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    backgroundImageView_ = UIView::viewWithFrame<UIImageView>(bounds());
    backgroundImageView_->setAutoresizingMask(QZUIViewAutoresizingFlexibleDimensions);
    // Single images until setType is called.
    backgroundImageView_->setImage(QZConveyorBackgroundImage(QZConveyorViewTypeSingle, ""));
    backgroundImageView_->setHighlightedImage(QZConveyorBackgroundImage(QZConveyorViewTypeSingle, "-active"));
    contentView()->addSubview(backgroundImageView_);
    return true;
}

void QZConveyorViewCell::reset()
{
    setAdjacent(false);
    setDepressed(false);
}

void QZConveyorViewCell::setType(QZConveyorViewType type)
{
    type_ = type;
    // Keeps the adjacent look across a type change.
    backgroundImageView_->setImage(QZConveyorBackgroundImage(type, adjacent_ ? "-adjacent" : ""));
    backgroundImageView_->setHighlightedImage(QZConveyorBackgroundImage(type, "-active"));
}

void QZConveyorViewCell::setAdjacent(bool adjacent)
{
    // While the cell is depressed the highlighted image shows instead, so this change appears once
    // it is released.
    backgroundImageView_->setImage(QZConveyorBackgroundImage(type_, adjacent ? "-adjacent" : ""));
    adjacent_ = adjacent;
}

void QZConveyorViewCell::setDepressed(bool depressed)
{
    // Shows the "-active" image of the current type.
    backgroundImageView_->setHighlighted(depressed);
}

}  // namespace tessel
