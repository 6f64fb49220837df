/*
 * Builds a rendering-objects set through NSObject::create, which is handed initWithTextureID as
 * the initializer with the five values; that initializer only stores them, so the read and write
 * textures keep their zero defaults.
 */
#include "TesselSDKImaging/QZOpenGLInstanceRenderingObjects.h"

namespace tessel {

std::shared_ptr<QZOpenGLInstanceRenderingObjects>
QZOpenGLInstanceRenderingObjects::make(GLuint textureID, GLuint processingTexture1, GLuint processingTexture2,
                                       std::int32_t width, std::int32_t height)
{
    return NSObject::create<QZOpenGLInstanceRenderingObjects>(&QZOpenGLInstanceRenderingObjects::initWithTextureID,
                                                              textureID, processingTexture1, processingTexture2, width,
                                                              height);
}

void QZOpenGLInstanceRenderingObjects::initWithTextureID(GLuint textureID, GLuint processingTexture1,
                                                         GLuint processingTexture2, std::int32_t width,
                                                         std::int32_t height)
{
    textureID_ = textureID;
    processingTexture1_ = processingTexture1;
    processingTexture2_ = processingTexture2;
    // Width and height are the set's key in the manager's sharing table, so they must match the
    // size its shared pair was made for.
    width_ = width;
    height_ = height;
}

}  // namespace tessel
