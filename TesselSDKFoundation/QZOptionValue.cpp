/*
 * Holds either a fixed value or a block that computes one. blockType_ records which setter ran
 * last, and value() reads only that side, running the block on every call.
 */
#include "TesselSDKFoundation/QZOptionValue.h"

#include "Foundation/NSString.h"

namespace tessel {

std::shared_ptr<QZOptionValue> QZOptionValue::optionValueWithValue(Value value)
{
    return NSObject::create<QZOptionValue>(&QZOptionValue::setOptionValue, std::move(value));
}

std::shared_ptr<QZOptionValue> QZOptionValue::optionValueWithValueBlock(QZOptionValueBlock block)
{
    return NSObject::create<QZOptionValue>(&QZOptionValue::setOptionValueBlock, std::move(block));
}

Value QZOptionValue::value() const
{
    if (!blockType_) return optionValue_;
    // A block entry with an empty block yields nil, which QZOption's validation then refuses.
    return optionValueBlock_ ? optionValueBlock_() : Value();
}

void QZOptionValue::setOptionValue(Value value)
{
    optionValue_ = std::move(value);
    blockType_ = false;
}

void QZOptionValue::setOptionValueBlock(QZOptionValueBlock block)
{
    optionValueBlock_ = std::move(block);
    blockType_ = true;
}

std::string QZOptionValue::description() const { return NSStringWithFormat("%@", value()); }

}  // namespace tessel
