/*
 * A selective brush whose GPU effect texture is the convolution blur of the image, and which uses
 * the blemish tool on the CPU.
 */
#pragma once
// The blemish brush: the painted areas are blurred.

#include "TesselSDKImaging/Processors/QZSelectiveBrushProcessor.h"

namespace tessel {

class QZSelectiveBlurProcessor : public QZSelectiveBrushProcessor {
public:
    using QZSelectiveBrushProcessor::QZSelectiveBrushProcessor;
    static std::shared_ptr<QZSelectiveBlurProcessor> make()
    {
        return NSObject::create<QZSelectiveBlurProcessor>(&QZSelectiveBlurProcessor::init);
    }

    GLuint runQopPreprocessFunction(QopBitmap_t* bitmap) override;
    QopToolType qopCPUToolType() const override { return QopToolTypeBlemish; }
    bool effectedImageOnTop() const override { return false; }
    // Used as each dab's alpha when the GPU mask is painted; the CPU path paints at alpha 1.
    float brushAlpha() const override { return 0.5f; }
};

}  // namespace tessel
