/*
 * Sets the flag and mirrors it onto the button, if there is one.
 */
#include "TesselSDK/tools/QZAdjustToolWrapper.h"

namespace tessel {

void QZAdjustToolWrapper::setSelected(bool selected)
{
    selected_ = selected;
    if (button_) button_->setSelected(selected);
}

}  // namespace tessel
