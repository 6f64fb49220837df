/*
 * Keeps the value within its range; moving one limit past the other drags the other along, then
 * clamps the value again.
 */
#include "UIKit/UISlider.h"

#include <algorithm>

namespace tessel {

void UISlider::setValue(float value)
{
    value_ = std::min(std::max(value, minimumValue_), maximumValue_);
}

void UISlider::setMinimumValue(float value)
{
    minimumValue_ = value;
    // With range 0..1 and value 0.5, setMinimumValue(3) gives range 3..3 and value 3.
    maximumValue_ = std::max(maximumValue_, value);
    setValue(value_);
}

void UISlider::setMaximumValue(float value)
{
    maximumValue_ = value;
    minimumValue_ = std::min(minimumValue_, value);
    setValue(value_);
}

}  // namespace tessel
