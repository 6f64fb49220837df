/*
 * Declares a processor whose only addition to QZProcessor is a settings-free GPU block; make()
 * builds one through NSObject::create with init.
 */
#pragma once
// The Hi-Def enhance: local contrast.

#include "TesselSDKImaging/Processors/QZProcessor.h"

namespace tessel {

class QZLocalContrastEnhanceProcessor : public QZProcessor {
public:
    using QZProcessor::QZProcessor;
    static std::shared_ptr<QZLocalContrastEnhanceProcessor> make()
    {
        return NSObject::create<QZLocalContrastEnhanceProcessor>(&QZLocalContrastEnhanceProcessor::init);
    }

    QZQopBitmapBlock qopBitmapBlock() const override;
};

}  // namespace tessel
