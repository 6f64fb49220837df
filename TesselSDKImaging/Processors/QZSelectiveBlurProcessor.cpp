/*
 * Produces, through the convolution blur, the effect texture that the brush composites through its
 * mask.
 */
#include "TesselSDKImaging/Processors/QZSelectiveBlurProcessor.h"

#include "QopLite/QopGLConvolution.h"

namespace tessel {

GLuint QZSelectiveBlurProcessor::runQopPreprocessFunction(QopBitmap_t* bitmap)
{
    GLuint texture = 0;
    QopConvolutionEffectBlurProcess(bitmap, &texture);
    return texture;
}

}  // namespace tessel
