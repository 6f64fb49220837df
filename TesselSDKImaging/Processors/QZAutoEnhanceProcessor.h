/*
 * Declares a processor holding one library auto-enhance mode, which its block passes to the
 * library's enhance call.
 */
#pragma once
// The one-tap automatic corrections (auto, night, backlight, clarity), by mode.

#include "TesselSDKImaging/Processors/QZProcessor.h"

#include "QopLite/QopEnhance.h"

namespace tessel {

class QZAutoEnhanceProcessor : public QZProcessor {
public:
    using QZProcessor::QZProcessor;
    static std::shared_ptr<QZAutoEnhanceProcessor> make()
    {
        return NSObject::create<QZAutoEnhanceProcessor>(&QZAutoEnhanceProcessor::init);
    }

    QopAutoEnhanceMode mode() const { return mode_; }
    void setMode(QopAutoEnhanceMode mode) { mode_ = mode; }

    QZQopBitmapBlock qopBitmapBlock() const override;

private:
    // Clarity until setMode is called; the night module replaces it with the night mode.
    QopAutoEnhanceMode mode_ = QopAutoEnhanceModeClarity;
};

}  // namespace tessel
