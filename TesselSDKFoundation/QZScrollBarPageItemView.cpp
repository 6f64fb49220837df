/*
 * Sets up an item with a zero frame, then stores its reuse identifier; fails if the frame setup
 * fails.
 */
#include "TesselSDKFoundation/QZScrollBarPageItemView.h"

namespace tessel {

bool QZScrollBarPageItemView::initWithReuseIdentifier(const std::string& reuseIdentifier)
{
    if (!initWithFrame(CGRectZero)) return false;
    reuseIdentifier_ = reuseIdentifier;
    return true;
}

}  // namespace tessel
