/*
 * Supplies the colour splash's GPU preprocessing: the library desaturates the bitmap into a
 * texture, whose handle is returned.
 */
#include "TesselSDKImaging/Processors/QZColorSplashProcessor.h"

#include "QopLite/QopGLMask.h"

namespace tessel {

GLuint QZColorSplashProcessor::runQopPreprocessFunction(QopBitmap_t* bitmap)
{
    GLuint texture = 0;
    QopMaskEffectDesaturateProcess(bitmap, &texture);
    return texture;
}

}  // namespace tessel
