/*
 * Returns the texture QopMaskEffectWhiten writes for the bitmap, or 0 if it writes none.
 */
#include "TesselSDKImaging/Processors/QZSelectiveWhitenProcessor.h"

#include "QopLite/QopGLMask.h"

namespace tessel {

GLuint QZSelectiveWhitenProcessor::runQopPreprocessFunction(QopBitmap_t* bitmap)
{
    GLuint texture = 0;
    QopMaskEffectWhiten(bitmap, &texture);
    return texture;
}

}  // namespace tessel
