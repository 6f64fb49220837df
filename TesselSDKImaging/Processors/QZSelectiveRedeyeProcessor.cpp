/*
 * Hands the red-eye textures to the selective brush. Each method starts from texture 0 and returns
 * whatever the QopLite red-eye call writes, so 0 comes back when the call writes nothing.
 */
#include "TesselSDKImaging/Processors/QZSelectiveRedeyeProcessor.h"

#include "QopLite/QopGLMask.h"

namespace tessel {

GLuint QZSelectiveRedeyeProcessor::runQopPreprocessFunction(QopBitmap_t* bitmap)
{
    GLuint texture = 0;
    QopMaskEffectRedeye(bitmap, &texture);
    return texture;
}

GLuint QZSelectiveRedeyeProcessor::runQopPreprocessFunctionUnderMask(QopBitmap_t* bitmap, GLuint maskID, int maskWidth,
                                                                     int maskHeight)
{
    GLuint texture = 0;
    QopMaskEffectRedeyeUnderMask(bitmap, maskID, maskWidth, maskHeight, &texture);
    return texture;
}

}  // namespace tessel
