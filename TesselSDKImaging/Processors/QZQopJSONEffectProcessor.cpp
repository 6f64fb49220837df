/*
 * Holds a JSON effect recipe and its parameters under one mutex. It builds a block that loads,
 * runs and unloads the recipe at each invocation, falling back to a recipe that lists no
 * processors when loading fails.
 */
#include "TesselSDKImaging/Processors/QZQopJSONEffectProcessor.h"

#include "Foundation/NSLog.h"
#include "QopLite/QLPL.h"

#include <memory>

namespace tessel {

namespace {

// The fallback recipe, which lists no processors.
constexpr const char* kNoProcessors = R"({"identifier": "", "processors": []})";

}  // namespace

void QZQopJSONEffectProcessor::initWithEffectJSONString(std::optional<std::string> json, QopEffectParams_t params)
{
    init();
    setJson(std::move(json));
    setParams(params);
}

QopEffectParams_t QZQopJSONEffectProcessor::params() const
{
    std::lock_guard lock(mutex_);
    return params_;
}

void QZQopJSONEffectProcessor::setParams(QopEffectParams_t params)
{
    std::lock_guard lock(mutex_);
    params_ = params;
}

std::optional<std::string> QZQopJSONEffectProcessor::json() const
{
    std::lock_guard lock(mutex_);
    return json_;
}

void QZQopJSONEffectProcessor::setJson(std::optional<std::string> json)
{
    std::lock_guard lock(mutex_);
    json_ = std::move(json);
}

QZQopBitmapBlock QZQopJSONEffectProcessor::qopBitmapBlock() const
{
    // A missing recipe leaves this pointer null, so the block takes the fallback at every run.
    std::shared_ptr<const std::string> recipe;
    if (std::optional<std::string> text = json())
        recipe = std::make_shared<const std::string>(std::move(*text));
    else
        NSLog("%s %@", "-[QZQopJSONEffectProcessor qopBitmapBlock]", "Expected non-nil effect string");
    // One shared parameter copy serves all runs, read through the locked getter.
    auto copy = std::make_shared<QopEffectParams_t>(params());
    return [recipe, copy](QopBitmap_t* bitmap, const std::atomic<bool>* stop) {
        if (stop && stop->load()) return;
        // Parsing happens inside the block, so each run works on its own loaded effect.
        QopJSONEffect effect = recipe ? QLPLLoadEffect(recipe->c_str()) : nullptr;
        if (!effect) {
            NSLog("%s %@", "-[QZQopJSONEffectProcessor qopBitmapBlock]_block_invoke", "Expected non-nil effect effect");
            // Run as a recipe of no processors, as one whose processors are unknown is: on the GPU
            // the effect's begin and end still draw the photo into the output.
            effect = QLPLLoadEffect(kNoProcessors);
        }
        QLPLRunEffect(effect, bitmap, copy.get());
        // Unloaded at every run, fallback included, so no loaded effect outlives one invocation.
        QLPLUnloadEffect(&effect);
    };
}

}  // namespace tessel
