/*
 * Plugs the whitening effect into the selective brush. It keeps the base's single effect image
 * made once, with no under-mask remake, and names the whiten tool for CPU rendering.
 */
#pragma once
// The whiten brush: yellowish teeth under the painted areas are whitened.

#include "TesselSDKImaging/Processors/QZSelectiveBrushProcessor.h"

namespace tessel {

class QZSelectiveWhitenProcessor : public QZSelectiveBrushProcessor {
public:
    using QZSelectiveBrushProcessor::QZSelectiveBrushProcessor;
    static std::shared_ptr<QZSelectiveWhitenProcessor> make()
    {
        return NSObject::create<QZSelectiveWhitenProcessor>(&QZSelectiveWhitenProcessor::init);
    }

    GLuint runQopPreprocessFunction(QopBitmap_t* bitmap) override;
    QopToolType qopCPUToolType() const override { return QopToolTypeWhiten; }
    bool effectedImageOnTop() const override { return false; }
    // Half the base's full-opacity dab, matching the red-eye brush.
    float brushAlpha() const override { return 0.5f; }
};

}  // namespace tessel
