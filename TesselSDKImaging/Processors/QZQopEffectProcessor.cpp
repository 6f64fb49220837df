/*
 * Stores one effect function and its parameters under a mutex, and builds a block that calls the
 * function with its own copy of the parameters.
 */
#include "TesselSDKImaging/Processors/QZQopEffectProcessor.h"

#include "Foundation/NSLog.h"

#include <memory>

namespace tessel {

void QZQopEffectProcessor::initWithEffectFunction(QZQopEffectFunction function, QopEffectParams_t params)
{
    // Base init comes first (scale factor, setDefaults), so the given function and parameters
    // override any defaults.
    init();
    setFunction(function);
    setParams(params);
}

QZQopEffectFunction QZQopEffectProcessor::function() const
{
    std::lock_guard lock(mutex_);
    return function_;
}

void QZQopEffectProcessor::setFunction(QZQopEffectFunction function)
{
    std::lock_guard lock(mutex_);
    function_ = function;
}

QopEffectParams_t QZQopEffectProcessor::params() const
{
    std::lock_guard lock(mutex_);
    return params_;
}

void QZQopEffectProcessor::setParams(QopEffectParams_t params)
{
    std::lock_guard lock(mutex_);
    params_ = params;
}

QZQopBitmapBlock QZQopEffectProcessor::qopBitmapBlock() const
{
    // Read once through the locked getters, so the block keeps this moment's values even if a
    // setter runs later.
    const QZQopEffectFunction effect = function();
    if (!effect) NSLog("%s %@", "-[QZQopEffectProcessor qopBitmapBlock]", "Expected non-nil effect function");
    // One copy for every run of the block: an effect may change what it is given.
    auto copy = std::make_shared<QopEffectParams_t>(params());
    return [effect, copy](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        // With a null function, every run does nothing; the stop flag is checked only before the
        // call.
        if ((stop && stop->load()) || !effect) return;
        effect(bitmap, copy.get());
    };
}

}  // namespace tessel
