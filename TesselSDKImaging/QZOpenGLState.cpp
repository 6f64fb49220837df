/*
 * Moves one GL instance's image data, rendering mode and rendering objects between the state and
 * the shared record, and frees the textures the state names. Across every copy, the record's
 * offscreen framebuffer stays the record's own, whatever framebuffer the state is holding.
 */
#include "TesselSDKImaging/QZOpenGLState.h"

#include "QopLite/QopGL.h"

namespace tessel {

void QZOpenGLState::setWithGLData(const QopGLData_t* glData)
{
    glImageData = glData->glImageData;
    renderingMode = glData->renderingMode;
    glRenderingObjects = glData->glRenderingObjects;
}

void QZOpenGLState::configureGLData(QopGLData_t* glData) const
{
    // Saved before the whole rendering-objects struct is overwritten and put back after it, so the
    // framebuffer name the state carries never replaces the record's.
    const GLuint offscreenFramebuffer = glData->glRenderingObjects.offscreenFramebuffer;
    glData->glImageData = glImageData;
    glData->renderingMode = renderingMode;
    glData->glRenderingObjects = glRenderingObjects;
    glData->glRenderingObjects.offscreenFramebuffer = offscreenFramebuffer;
}

void QZOpenGLState::setFreshFromGLData(const QopGLData_t* glData, QopGLRenderingMode mode)
{
    glImageData = {0, 0, 0, QopGLImageOrientationUp, QopGLImagePixelFormatRGBA};
    renderingMode = mode;
    glRenderingObjects = {};
    glRenderingObjects.offscreenFramebuffer = glData->glRenderingObjects.offscreenFramebuffer;
}

void QZOpenGLState::destroyAssociatedObjectsInGLData(QopGLData_t* glData)
{
    // The record is passed along with the three texture names. Resetting afterwards keeps the
    // state from holding names that were just deleted, while its rendering mode stays as it was.
    QopGLDeleteProcessingObjects(glImageData.texID, glRenderingObjects.processedTexture1,
                                 glRenderingObjects.processedTexture2, glData);
    setFreshFromGLData(glData, renderingMode);
}

}  // namespace tessel
