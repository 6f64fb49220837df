/*
 * Holds one slider value and turns it into a bitmap block. The value is copied into each block, so
 * a later setter call affects only blocks made after it.
 */
#pragma once
// The sharpness slider: positive values sharpen, negative ones soften.

#include "TesselSDKImaging/Processors/QZProcessor.h"

namespace tessel {

class QZSharpnessProcessor : public QZProcessor {
public:
    using QZProcessor::QZProcessor;
    static std::shared_ptr<QZSharpnessProcessor> make()
    {
        return NSObject::create<QZSharpnessProcessor>(&QZSharpnessProcessor::init);
    }

    float inputSharpness() const { return inputSharpness_; }
    void setInputSharpness(float inputSharpness) { inputSharpness_ = inputSharpness; }

    QZQopBitmapBlock qopBitmapBlock() const override;
    // Not at 0.
    bool changesTheImage() const override { return inputSharpness_ != 0; }

private:
    // Starts at 0, so a fresh processor reports no change to the image until the slider moves.
    float inputSharpness_ = 0;
};

}  // namespace tessel
