// The GPU record and effect passes: set-up, uploads, read-backs, effect begin and finish, pass
// preparation and tiled drawing, texture units and the pause protocol.
#include "QopGLInternal.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The identity mapping: clip-space corners with the image's texture coordinates.
constexpr Vertex kStandardQuad[4] = {
    {{1, -1, 0}, {1, 0}},
    {{1, 1, 0}, {1, 1}},
    {{-1, 1, 0}, {0, 1}},
    {{-1, -1, 0}, {0, 0}},
};

// The same corners with the texture turned a quarter (orientations Down and Right).
constexpr Vertex kQuarterTurnQuad[4] = {
    {{1, -1, 0}, {0, 0}},
    {{1, 1, 0}, {1, 0}},
    {{-1, 1, 0}, {1, 1}},
    {{-1, -1, 0}, {0, 1}},
};

// Two triangles over the four quad corners, 0-1-2 and 2-3-0; every glDrawElements call in this
// file draws these 6 unsigned-byte indices from the bound element buffer.
constexpr GLubyte kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// Turns a unit index from QopGLClaimFreeTexture into its GL enum; QopGLGetTextureEnumForIndex
// bounds-checks against these same 8 entries.
constexpr GLenum kTextureUnits[8] = {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3,
                                     GL_TEXTURE4, GL_TEXTURE5, GL_TEXTURE6, GL_TEXTURE7};

// One tile row or column per started 1,048,577 pixels.
constexpr uint32_t kPixelsPerTileStep = 1048577u;

// Every quad goes into the single vertexBufferFlipped buffer: the standard one, the turned one,
// the centring quad and the tiles. So each non-standard load must be undone with
// QopGLResetVertexBufferVertices before the next plain pass.
void loadQuad(QopGLData_t *glData, const Vertex quad[4], GLenum usage)
{
    glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 4, quad, usage);
}

// Marks units 0 and 1 as taken and units 2 to 7 as free. Every pass samples readTexture on unit 0,
// so the first claim after a reset returns index 2.
void resetFreeTextures(QopGLData_t *glData)
{
    static constexpr int kReserved[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    memcpy(glData->freeTextures, kReserved, sizeof kReserved);
}

// Binds a new texture on the active unit with clamp-to-edge wrapping and the given filter.
GLuint generateTexture(GLint filter)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The new name is left bound on the currently active unit, so callers pick the unit first and
    // the following specifyTexture applies to this texture.
    glBindTexture(GL_TEXTURE_2D, texture);
    QopGLSetCurrentlyBoundTexture2DProperties(filter, filter, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    return texture;
}

// (Re)allocates the texture bound to GL_TEXTURE_2D: internal format always RGBA.
void specifyTexture(GLsizei width, GLsizei height, GLenum clientFormat, const void *pixels)
{
    // Only level 0 is specified. With a null pixels pointer GL allocates storage of the new size
    // but leaves its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, clientFormat, GL_UNSIGNED_BYTE, pixels);
}

// Creates the offscreen framebuffer on demand while its name is still 0, then binds it. All
// texture and renderbuffer attachments in this file go through this one framebuffer.
void bindFramebuffer(QopGLData_t *glData)
{
    if (glData->glRenderingObjects.offscreenFramebuffer == 0)
        glGenFramebuffers(1, &glData->glRenderingObjects.offscreenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, glData->glRenderingObjects.offscreenFramebuffer);
}

// Replaces colour attachment 0, so whatever was attached before is detached, whether a texture or
// the renderbuffer.
void attachTexture(QopGLData_t *glData, GLuint texture)
{
    bindFramebuffer(glData);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// Reads width x height RGBA bytes of a texture (row 0 first, as uploaded) into pixels.
void readTexturePixels(QopGLData_t *glData, GLuint texture, GLsizei width, GLsizei height, void *pixels)
{
    // glReadPixels reads from the bound framebuffer's colour attachment, so the texture is
    // attached first and stays attached afterwards. The destination must hold width * height * 4
    // bytes.
    attachTexture(glData, texture);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// Compiles the identity program only if it is not built yet. A failure shows only through
// glData->state, so callers skip their draw instead of using an unlinked program.
bool identityProgramReady(QopGLData_t *glData)
{
    QopGLBitmapIdentityProgram_t *identity = &glData->glPrograms.bitmapIdentityProgram;
    QopGLLoadShaderProgramIfNecessary(&identity->programID, QopGLSetupBitmapIdentityProgram, VertexShader,
                                      BitmapIdentityFragmentShader, glData, false);
    return glData->state == QopGLStateOk;
}

// Draws the quad in the array buffer once with the identity program, sampling unit 0.
void drawIdentityQuadOnce(QopGLData_t *glData)
{
    QopGLBitmapIdentityProgram_t *identity = &glData->glPrograms.bitmapIdentityProgram;
    glUseProgram(identity->programID);
    glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glData->glBuffers.indexBuffer);
    QopGLConfigureVertexArraysforDraw(&identity->sharedUnisAndAttribs);
    glUniform1i(static_cast<GLint>(identity->sharedUnisAndAttribs.samplerSlot), 0);
    // A single untiled draw with no glFinish after it; the caller's closing bracket or finish step
    // waits for it.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
}

void allocateProcessingTexture(QopGLData_t *glData, GLuint *texture, GLsizei width, GLsizei height)
{
    // Always works on unit 0. An existing name is rebound and reallocated at the new size; its old
    // contents are lost.
    glActiveTexture(GL_TEXTURE0);
    if (*texture == 0)
        *texture = generateTexture(GL_NEAREST);
    else
        glBindTexture(GL_TEXTURE_2D, *texture);
    specifyTexture(width, height, GL_RGBA, nullptr);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
}

// The texture takes the bitmap's size and the recorded pixelFormat as its client format. The
// returned name is not stored anywhere in glData.
GLuint createBitmapTexture(QopBitmap_t *bitmap, QopGLData_t *glData)
{
    glActiveTexture(GL_TEXTURE0);
    GLuint texture = generateTexture(GL_NEAREST);
    specifyTexture(static_cast<GLsizei>(bitmap->width), static_cast<GLsizei>(bitmap->height),
                   glData->glImageData.pixelFormat, bitmap->data);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    return texture;
}

void createFramebuffersAndTexturesForMultipass(GLsizei width, GLsizei height, QopGLData_t *glData)
{
    // Both ping-pong targets get the same size. processedTexture1 is then attached, matching the
    // writeTexture that QopGLCreateEffect sets for the first pass.
    allocateProcessingTexture(glData, &glData->glRenderingObjects.processedTexture1, width, height);
    allocateProcessingTexture(glData, &glData->glRenderingObjects.processedTexture2, width, height);
    attachTexture(glData, glData->glRenderingObjects.processedTexture1);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
}

// The finish step of the rendering mode: where the effect's result goes.
void presentResult(QopBitmap_t *bitmap, QopGLData_t *glData)
{
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    QopGLImageData_t &image = glData->glImageData;
    switch (glData->renderingMode) {
    case QopGLRenderingModeOverwriteOriginal:
        // The result becomes the new source by exchanging names. Example: read A, write B, source
        // S ends as texID A, processedTexture1 S, processedTexture2 B. When readTexture is one of
        // the processing textures, the three names stay in three slots and nothing is deleted.
        if (objects.readTexture != image.texID) {
            const GLuint oldSource = image.texID;
            image.texID = objects.readTexture;
            objects.processedTexture1 = oldSource;
            objects.processedTexture2 = objects.writeTexture;
        }
        break;
    case QopGLRenderingModeDefault:
    case QopGLRenderingModeReadLastWriteTarget:
        // With an on-screen renderbuffer the result is drawn into it at the renderbuffer's
        // recorded size. Without one, the result is read back into bitmap->data when that is
        // present.
        if (objects.renderbuffer != 0) {
            bindFramebuffer(glData);
            glBindRenderbuffer(GL_RENDERBUFFER, objects.renderbuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, objects.renderbuffer);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, objects.readTexture);
            glDisable(GL_BLEND);
            glClear(GL_COLOR_BUFFER_BIT);
            glViewport(0, 0, static_cast<GLsizei>(objects.renderbufferWidth),
                       static_cast<GLsizei>(objects.renderbufferHeight));
            // Only draws when the identity program already exists; this path never compiles it.
            if (glData->state == QopGLStateOk && glData->glPrograms.bitmapIdentityProgram.programID != 0)
                drawIdentityQuadOnce(glData);
        } else if (bitmap->data) {
            const size_t imagePixels = static_cast<size_t>(image.width) * image.height;
            // Compares pixel counts, not sides. A 100 x 100 bitmap (10,000 pixels) refuses a 200 x
            // 60 result (12,000), while a 50 x 400 bitmap accepts a 200 x 100 result.
            if (bitmap->width * bitmap->height < imagePixels) {
                printf("QopLite: the bitmap (%zu x %zu) cannot hold the %u x %u result; it is left unchanged.\n",
                       bitmap->width, bitmap->height, image.width, image.height);
                break;
            }
            // The result is read from readTexture itself: the attachment may be anything the
            // previous operation left (the on-screen renderbuffer, a stale processing texture),
            // and an effect that ran no pass has its result in the source.
            readTexturePixels(glData, objects.readTexture, static_cast<GLsizei>(image.width),
                        static_cast<GLsizei>(image.height), bitmap->data);
        }
        break;
    // These modes leave the result in the record's textures, where a later effect or an explicit
    // read-back finds it.
    case QopGLRenderingModeReadSourceWriteNone:
    case QopGLRenderingModeReadLastWriteNone:
        break;
    }
}

void finishGLActions(QopGLData_t *glData)
{
    // glFinish and any pending pause come before endGLActions, so isMakingGLCalls is only cleared
    // after the GPU has completed the calls.
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    qopgl::endGLActions(glData);
}

// The quarter-turn redraw of orientations Down and Right at the start of an effect.
void redrawQuarterTurned(QopBitmap_t *bitmap, QopGLData_t *glData)
{
    // The turned coordinates stay in the buffer for just the one identity draw below; they are
    // restored right after it.
    loadQuad(glData, kQuarterTurnQuad, GL_STATIC_DRAW);
    // The caller's bitmap gets the turned size: a 300 x 200 image gives a 200 x 300 bitmap.
    // glImageData's own width and height are not changed here.
    bitmap->width = glData->glImageData.height;
    bitmap->height = glData->glImageData.width;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    // Linear filtering for the turned draw. Orientation Up sets nearest filtering again at the
    // next effect.
    QopGLSetCurrentlyBoundTexture2DFilterProperties(GL_LINEAR, GL_LINEAR);
    QopGLDrawCurrentBitmapIdentity(glData);
    QopGLResetVertexBufferVertices(glData);
}

} // namespace

namespace tessel::qopgl {

void endGLActions(QopGLData_t *glData)
{
    // Inside an effect (effectDepth above 0) the flag stays set through every inner bracket. It is
    // cleared only at the outermost finish.
    if (glData->effectDepth == 0)
        storeFlag(glData->isMakingGLCalls, false);
}

// Each public entry point below wraps its GL work in these two calls. Opening waits out a
// requested pause before marking that GL calls are being made.
void openBracket(QopGLData_t *glData) { QopGLBeginGLActionsANDPauseExecutionIfNecessary(glData); }

void closeBracket(QopGLData_t *glData) { finishGLActions(glData); }

} // namespace tessel::qopgl

using qopgl::closeBracket;
using qopgl::openBracket;

extern "C" {

// Needs a current GL context and must come before every other call. The memset zeroes the whole
// record, so all GL names, effectDepth and the read/write pair start at 0.
bool QopGLInitialize(QopGLData_t *glData, QopGLDeviceGPUSpeed gpuSpeed, QopGLRenderingMode renderingMode)
{
    memset(glData, 0, sizeof *glData);
    glData->glImageData.pixelFormat = QopGLImagePixelFormatRGBA;
    QopGLPauseExecutionIfNecessary(glData);
    qopgl::storeFlag(glData->isMakingGLCalls, true);
    qopgl::storeFlag(glData->shouldPauseGLRendering, false);
    qopgl::storeFlag(glData->hasPausedGLRendering, false);
    glData->gpuSpeed = gpuSpeed;
    glData->renderingMode = renderingMode;

    // bindFramebuffer would also create this framebuffer lazily; creating it here gives later
    // attachments a name from the start.
    glGenFramebuffers(1, &glData->glRenderingObjects.offscreenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, glData->glRenderingObjects.offscreenFramebuffer);

    glGenBuffers(1, &glData->glBuffers.vertexBufferFlipped);
    // Fills the newly generated vertex buffer with the standard quad and mirrors it into
    // currentVertices.
    QopGLResetVertexBufferVertices(glData);
    glGenBuffers(1, &glData->glBuffers.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glData->glBuffers.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kQuadIndices, kQuadIndices, GL_STATIC_DRAW);
    QopGLFinishAndPauseExecutionIfNecessary(glData);

    resetFreeTextures(glData);
    // Opaque black is used by every glClear in this file. The tiled additive path in
    // QopGLFinishRender relies on its colour part being 0.
    glClearColor(0, 0, 0, 1);
    // On a shader failure all programs are deleted and false is returned; the buffers and
    // framebuffer made above remain in the record.
    if (!QopGLLoadIdentityShader(glData, false)) {
        printf("QopLite: Error: One or more shader programs failed to compile in the GL initialize function.\n");
        QopGLDeleteAllShaders(glData);
        return false;
    }
    return true;
}

void QopGLDestroy(QopGLData_t *glData)
{
    // glDelete calls ignore a name of 0, so slots that were never filled need no check. Units 0
    // and 1 are unbound first, as they are the units this file binds.
    openBracket(glData);
    glUseProgram(0);
    QopGLDeleteAllShaders(glData);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &glData->glBuffers.vertexBufferFlipped);
    glDeleteBuffers(1, &glData->glBuffers.indexBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &glData->glRenderingObjects.offscreenFramebuffer);
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &glData->glRenderingObjects.processedTexture1);
    glDeleteTextures(1, &glData->glRenderingObjects.processedTexture2);
    glDeleteTextures(1, &glData->glImageData.texID);
    closeBracket(glData);
}

bool QopGLWillAcceptImageOfSize(float width, float height)
{
    const float maximum = QopGLMaxImageDimension();
    // Each side must lie in (0, maximum]. With a maximum of 4096, 4096 x 1 passes and 4097 x 1
    // fails; a NaN fails every comparison and is refused.
    return width > 0 && height > 0 && width <= maximum && height <= maximum;
}

float QopGLMaxImageDimension(void)
{
    GLint maximum = 0;
    // Needs a current context. If the query writes nothing the value stays 0, and
    // QopGLWillAcceptImageOfSize then refuses every size.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    return static_cast<float>(maximum);
}

void QopGLSetRenderbuffer(QopGLData_t *glData, GLuint renderBuffer, float width, float height)
{
    // Only records the values; no GL calls are made. A renderbuffer of 0 makes presentResult read
    // the result back into the bitmap instead of drawing it.
    glData->glRenderingObjects.renderbuffer = renderBuffer;
    glData->glRenderingObjects.renderbufferWidth = width;
    glData->glRenderingObjects.renderbufferHeight = height;
}

void QopGLSetBitmapFormat(QopGLData_t *glData, QopGLImageOrientation orientation, QopGLImagePixelFormat format)
{
    // The orientation takes effect at the next QopGLCreateEffect. The format is the client format
    // of later uploads; the internal format stays RGBA.
    glData->glImageData.orientation = orientation;
    glData->glImageData.pixelFormat = format;
}

void QopGLSetBitmap(QopBitmap_t *bitmap, QopGLData_t *glData)
{
    // Passes true, so processing textures are resized at once whenever the size changes.
    QopGLSetBitmapWithOptionToDeferObjectCreation(bitmap, glData, true);
}

void QopGLSetBitmapWithOptionToDeferObjectCreation(QopBitmap_t *bitmap, QopGLData_t *glData,
                                                   bool createFramebuffersAndTextures)
{
    openBracket(glData);
    QopGLImageData_t &image = glData->glImageData;
    // The source always lives on unit 0. Its name is kept across calls and only its storage is
    // specified again.
    glActiveTexture(GL_TEXTURE0);
    if (image.texID == 0)
        image.texID = generateTexture(GL_NEAREST);
    else
        glBindTexture(GL_TEXTURE_2D, image.texID);
    const GLsizei width = static_cast<GLsizei>(bitmap->width);
    const GLsizei height = static_cast<GLsizei>(bitmap->height);
    specifyTexture(width, height, image.pixelFormat, bitmap->data);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    // Processing textures are resized only when the size differs from the recorded one. With the
    // option false, the caller must later call
    // QopGLCreateProcessingFramebuffersAndTexturesForCurrentImage.
    if (image.width != static_cast<GLuint>(width) || image.height != static_cast<GLuint>(height)) {
        image.width = static_cast<GLuint>(width);
        image.height = static_cast<GLuint>(height);
        if (createFramebuffersAndTextures)
            createFramebuffersAndTexturesForMultipass(width, height, glData);
    }
    closeBracket(glData);
}

void QopGLSetBitmapWithSizeAndOptionToDeferObjectCreation(QopBitmap_t *bitmap, float width, float height,
                                                          QopGLData_t *glData, bool createFramebuffersAndTextures)
{
    // The request goes ahead when either the target size or the bitmap's own size is acceptable.
    if (!QopGLWillAcceptImageOfSize(width, height) &&
        !QopGLWillAcceptImageOfSize(static_cast<float>(bitmap->width), static_cast<float>(bitmap->height))) {
        printf("QopLite cannot handle an image with dimensions %d x %d, even for resizing purposes.\n",
               static_cast<int>(width), static_cast<int>(height));
        return;
    }
    const GLsizei newWidth = static_cast<GLsizei>(width);
    const GLsizei newHeight = static_cast<GLsizei>(height);
    // An unchanged size needs no resampling and becomes a plain upload.
    if (static_cast<size_t>(newWidth) == bitmap->width && static_cast<size_t>(newHeight) == bitmap->height) {
        QopGLSetBitmapWithOptionToDeferObjectCreation(bitmap, glData, createFramebuffersAndTextures);
        return;
    }
    openBracket(glData);
    QopGLImageData_t &image = glData->glImageData;
    glActiveTexture(GL_TEXTURE0);
    if (image.texID == 0)
        image.texID = generateTexture(GL_NEAREST);
    else
        glBindTexture(GL_TEXTURE_2D, image.texID);
    // The source is reallocated at the target size with no data; it becomes the draw target.
    specifyTexture(newWidth, newHeight, image.pixelFormat, nullptr);
    QopGLFinishAndPauseExecutionIfNecessary(glData);

    // The bitmap is uploaded into a temporary linear-filtered texture. generateTexture leaves it
    // bound on unit 0, so the identity draw samples it and resamples it to the new size.
    GLuint temporary = generateTexture(GL_LINEAR);
    specifyTexture(static_cast<GLsizei>(bitmap->width), static_cast<GLsizei>(bitmap->height), image.pixelFormat,
                   bitmap->data);
    QopGLFinishAndPauseExecutionIfNecessary(glData);

    // Attaching the source as the target while the temporary is the bound texture keeps the draw
    // from sampling the texture it writes.
    attachTexture(glData, image.texID);
    QopGLFinishAndPauseExecutionIfNecessary(glData);

    // The recorded size is updated before drawing because QopGLFinishRender derives its tile count
    // from it.
    const bool sizeChanged = image.width != static_cast<GLuint>(newWidth) || image.height != static_cast<GLuint>(newHeight);
    image.width = static_cast<GLuint>(newWidth);
    image.height = static_cast<GLuint>(newHeight);

    if (identityProgramReady(glData)) {
        QopGLBitmapIdentityProgram_t *identity = &glData->glPrograms.bitmapIdentityProgram;
        glUseProgram(identity->programID);
        glDisable(GL_BLEND);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, newWidth, newHeight);
        // With QopGLBlendModeNone, a tiled QopGLFinishRender adds its tiles onto the cleared
        // target.
        glData->currentBlendMode = QopGLBlendModeNone;
        glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glData->glBuffers.indexBuffer);
        QopGLConfigureVertexArraysforDraw(&identity->sharedUnisAndAttribs);
        glUniform1i(static_cast<GLint>(identity->sharedUnisAndAttribs.samplerSlot), 0);
        // tilingConst 1 and no buffer swap: readTexture and writeTexture keep their values.
        QopGLFinishRender(&identity->sharedUnisAndAttribs, glData, 1, false);
    }
    // The temporary is unbound before deletion; the source stays attached to the framebuffer.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &temporary);
    // sizeChanged was taken before the size fields were overwritten, so it compares against the
    // previous size.
    if (sizeChanged && createFramebuffersAndTextures)
        createFramebuffersAndTexturesForMultipass(newWidth, newHeight, glData);
    closeBracket(glData);
}

void QopGLCreateProcessingFramebuffersAndTexturesForCurrentImage(QopGLData_t *glData)
{
    openBracket(glData);
    // Uses the recorded size, for callers that deferred creation in a SetBitmap call.
    createFramebuffersAndTexturesForMultipass(static_cast<GLsizei>(glData->glImageData.width),
                                              static_cast<GLsizei>(glData->glImageData.height), glData);
    closeBracket(glData);
}

void QopGLCreateBitmapProcessingObjectOnly(QopBitmap_t *bitmap, GLuint *texID, QopGLData_t *glData)
{
    openBracket(glData);
    *texID = createBitmapTexture(bitmap, glData);
    closeBracket(glData);
}

void QopGLCreateProcessingObjects(QopBitmap_t *bitmap, GLuint *texID, GLuint *processingTexture1,
                                  GLuint *processingTexture2, QopGLData_t *glData)
{
    // Hands out names only; glData's own slots are untouched until
    // QopGLSetBitmapWithPrecreatedObjects adopts them.
    openBracket(glData);
    *texID = createBitmapTexture(bitmap, glData);
    *processingTexture1 = 0;
    *processingTexture2 = 0;
    allocateProcessingTexture(glData, processingTexture1, static_cast<GLsizei>(bitmap->width),
                              static_cast<GLsizei>(bitmap->height));
    allocateProcessingTexture(glData, processingTexture2, static_cast<GLsizei>(bitmap->width),
                              static_cast<GLsizei>(bitmap->height));
    closeBracket(glData);
}

void QopGLSetBitmapWithPrecreatedObjects(GLuint texID, GLuint procTex1, GLuint procTex2, GLuint width, GLuint height,
                                         QopGLData_t *glData)
{
    openBracket(glData);
    // Adopts existing names without allocating anything. width and height must match those
    // textures, because passes set the viewport and tile count from them.
    glData->glImageData.texID = texID;
    glData->glImageData.width = width;
    glData->glImageData.height = height;
    glData->glRenderingObjects.processedTexture1 = procTex1;
    glData->glRenderingObjects.processedTexture2 = procTex2;
    // procTex1 is attached as the first write target.
    attachTexture(glData, procTex1);
    closeBracket(glData);
}

void QopGLDeleteBitmapProcessingObjectOnly(GLuint texID, QopGLData_t *glData)
{
    QopGLDeleteProcessingObjects(texID, 0, 0, glData);
}

void QopGLDeleteProcessingObjects(GLuint texID, GLuint procTex1, GLuint procTex2, QopGLData_t *glData)
{
    openBracket(glData);
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    for (GLuint texture : {texID, procTex1, procTex2}) {
        // Zero names are skipped. After a deletion, each record slot holding that name is set to
        // 0, so later calls regenerate or skip it. Deleting the source before any pass also clears
        // readTexture.
        if (texture == 0)
            continue;
        glDeleteTextures(1, &texture);
        for (GLuint *slot : {&glData->glImageData.texID, &objects.processedTexture1, &objects.processedTexture2,
                             &objects.readTexture, &objects.writeTexture})
            if (*slot == texture)
                *slot = 0;
    }
    closeBracket(glData);
}

GLuint QopGLCreateCopyOfSourceTexture(QopGLData_t *glData)
{
    // Queued work finishes before the bracket opens. The returned copy is kept nowhere in glData,
    // so the caller owns it.
    glFinish();
    openBracket(glData);
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    glActiveTexture(GL_TEXTURE0);
    GLuint copy = generateTexture(GL_NEAREST);
    specifyTexture(static_cast<GLsizei>(glData->glImageData.width), static_cast<GLsizei>(glData->glImageData.height),
                   GL_RGBA, nullptr);
    attachTexture(glData, copy);
    // The identity draw reads the source and writes the copy. Afterwards the pair is set back to
    // the start-of-effect state: read the source, write processedTexture1.
    objects.readTexture = glData->glImageData.texID;
    objects.writeTexture = copy;
    QopGLDrawCurrentBitmapIdentity(glData);
    objects.readTexture = glData->glImageData.texID;
    objects.writeTexture = objects.processedTexture1;
    closeBracket(glData);
    return copy;
}

void QopGLSetSourceTexture(GLuint sourceTexture, GLuint width, GLuint height, QopGLData_t *glData)
{
    glFinish();
    openBracket(glData);
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    QopGLImageData_t &image = glData->glImageData;
    image.width = width;
    image.height = height;
    glActiveTexture(GL_TEXTURE0);
    // Processing textures are resized (skipped when 0) and the source last, being generated if
    // missing. All get the new size with no data, which is why the draw below is needed.
    for (GLuint *texture : {&objects.processedTexture1, &objects.processedTexture2, &image.texID}) {
        if (*texture == 0) {
            if (texture != &image.texID)
                continue;
            *texture = generateTexture(GL_NEAREST);
        } else {
            glBindTexture(GL_TEXTURE_2D, *texture);
        }
        specifyTexture(static_cast<GLsizei>(width), static_cast<GLsizei>(height), image.pixelFormat, nullptr);
    }
    // The external texture is drawn into the source through the identity program; sourceTexture
    // itself is not kept or deleted.
    objects.readTexture = sourceTexture;
    objects.writeTexture = image.texID;
    QopGLDrawCurrentBitmapIdentity(glData);
    // Read/write return to the start-of-effect pair.
    objects.readTexture = image.texID;
    objects.writeTexture = objects.processedTexture1;
    closeBracket(glData);
}

void QopGLSetBitmapBilinearSampling(QopGLData_t *glData, bool bilinearSample)
{
    openBracket(glData);
    const GLint filter = bilinearSample ? GL_LINEAR : GL_NEAREST;
    glActiveTexture(GL_TEXTURE0);
    // Applies to whichever of the three record textures exist. Textures made later by
    // generateTexture start with nearest filtering again.
    for (GLuint texture : {glData->glRenderingObjects.processedTexture1, glData->glRenderingObjects.processedTexture2,
                           glData->glImageData.texID}) {
        if (texture == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, texture);
        QopGLSetCurrentlyBoundTexture2DFilterProperties(filter, filter);
    }
    closeBracket(glData);
}

void QopGLSetDestinationImageSizeAndClear(QopGLData_t *glData, float width, float height)
{
    openBracket(glData);
    // Resizes only the processing textures and the recorded size; the source texture keeps its
    // storage.
    createFramebuffersAndTexturesForMultipass(static_cast<GLsizei>(width), static_cast<GLsizei>(height), glData);
    glData->glImageData.width = static_cast<GLuint>(width);
    glData->glImageData.height = static_cast<GLuint>(height);
    closeBracket(glData);
}

void QopGLSetOriginalImageSizeAndClear(QopGLData_t *glData, float width, float height)
{
    openBracket(glData);
    glActiveTexture(GL_TEXTURE0);
    if (glData->glImageData.texID == 0)
        glData->glImageData.texID = generateTexture(GL_NEAREST);
    else
        glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    // Resizes only the source texture; the recorded width and height are left as they are.
    specifyTexture(static_cast<GLsizei>(width), static_cast<GLsizei>(height), glData->glImageData.pixelFormat, nullptr);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    closeBracket(glData);
}

void QopGLGetBitmapFromFramebuffer(QopBitmap_t *bitmap, QopGLData_t *glData)
{
    if (!bitmap->data)
        return;
    openBracket(glData);
    // Reads the source texture at the bitmap's size, not the recorded one. A bitmap without data
    // makes no GL call.
    readTexturePixels(glData, glData->glImageData.texID, static_cast<GLsizei>(bitmap->width),
                static_cast<GLsizei>(bitmap->height), bitmap->data);
    closeBracket(glData);
}

void QopGLGetLastDrawnBitmap(QopBitmap_t *bitmap, QopGLData_t *glData)
{
    if (!bitmap->data)
        return;
    openBracket(glData);
    // Reads whatever readTexture names now: the latest result after swapped passes, or the source
    // if no pass ran.
    readTexturePixels(glData, glData->glRenderingObjects.readTexture, static_cast<GLsizei>(bitmap->width),
                static_cast<GLsizei>(bitmap->height), bitmap->data);
    closeBracket(glData);
}

void QopGLCommitContentsOfFramebuffer(QopGLData_t *glData)
{
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    QopGLImageData_t &image = glData->glImageData;
    // When no pass has run the source already is the result; exchanging it with itself would put
    // the source's name into a processing slot and lose that processing texture.
    if (objects.readTexture == image.texID)
        return;
    // Example: readTexture B held in processedTexture2, source S. Afterwards texID is B,
    // processedTexture2 is S and readTexture is S; writeTexture is untouched.
    const GLuint oldSource = image.texID;
    image.texID = objects.readTexture;
    if (objects.readTexture == objects.processedTexture2)
        objects.processedTexture2 = oldSource;
    else
        objects.processedTexture1 = oldSource;
    objects.readTexture = oldSource;
}

void QopGLShowTexture(QopGLData_t *glData, GLuint texture)
{
    // readTexture is swapped for the given texture and restored afterwards, so the record's
    // read/write state is unchanged.
    const GLuint saved = glData->glRenderingObjects.readTexture;
    glData->glRenderingObjects.readTexture = texture;
    // The empty bitmap skips the read-back branch of presentResult. Only the renderbuffer draw can
    // happen, and without a renderbuffer nothing is shown.
    QopBitmap_t bitmap = {nullptr, 0, 0, glData};
    presentResult(&bitmap, glData);
    finishGLActions(glData);
    glData->glRenderingObjects.readTexture = saved;
}

void QopGLClearCurrentRenderbuffer(QopGLData_t *glData)
{
    // Without a renderbuffer the framebuffer would be left with no attachment and the clear
    // rejected; there is nothing on screen to clear.
    if (glData->glRenderingObjects.renderbuffer == 0)
        return;
    openBracket(glData);
    // The renderbuffer stays attached to the offscreen framebuffer afterwards.
    bindFramebuffer(glData);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              glData->glRenderingObjects.renderbuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    closeBracket(glData);
}

void QopGLDrawCurrentImageCenteredInTextureOfSize(QopGLData_t *glData, GLuint textureID, float newWidth,
                                                  float newHeight)
{
    openBracket(glData);
    // The target texture is filled with the source scaled to cover it; the part that does not fit
    // is cut off equally on both sides.
    attachTexture(glData, textureID);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    if (identityProgramReady(glData)) {
        glUseProgram(glData->glPrograms.bitmapIdentityProgram.programID);
        glDisable(GL_BLEND);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, static_cast<GLsizei>(newWidth), static_cast<GLsizei>(newHeight));
        const float imageWidth = static_cast<float>(glData->glImageData.width);
        const float imageHeight = static_cast<float>(glData->glImageData.height);
        float visibleWidth = imageWidth;
        float visibleHeight = imageHeight;
        // Example: image 1000 x 500 (ratio 2) into 400 x 100 (ratio 4) keeps the full width and
        // 250 rows, so b = 0.25 and rows 0.25 to 0.75 are shown. Into 100 x 400, visibleWidth =
        // 125 and a = 0.4375.
        if (newWidth / newHeight > imageWidth / imageHeight)
            visibleHeight = static_cast<float>(static_cast<int>(newHeight * imageWidth / newWidth));
        else
            visibleWidth = static_cast<float>(static_cast<int>(newWidth * imageHeight / newHeight));
        // a and b are the fractions of texture coordinates trimmed from each side; the truncation
        // to int makes the visible size whole pixels.
        const float a = (1 - visibleWidth / imageWidth) / 2;
        const float b = (1 - visibleHeight / imageHeight) / 2;
        const Vertex quad[4] = {
            {{1, -1, 0}, {1 - a, b}},
            {{1, 1, 0}, {1 - a, 1 - b}},
            {{-1, 1, 0}, {a, 1 - b}},
            {{-1, -1, 0}, {a, b}},
        };
        loadQuad(glData, quad, GL_STREAM_DRAW);
        drawIdentityQuadOnce(glData);
        // The standard quad is restored for the next pass.
        QopGLResetVertexBufferVertices(glData);
    }
    closeBracket(glData);
}

void QopGLCreateEffect(QopBitmap_t *bitmap)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    // Effects nest. Inner calls only count depth, and the matching QopGLFinalizeEffect calls count
    // back down; only the outermost call prepares the GPU.
    if (glData->effectDepth > 0) {
        ++glData->effectDepth;
        return;
    }
    glData->effectDepth = 1;
    // Claimable units are freed at the start of each outermost effect.
    resetFreeTextures(glData);
    QopGLBeginGLActionsANDPauseExecutionIfNecessary(glData);
    // A bitmap with data is uploaded first, and the processing textures are resized if the size
    // changed.
    if (bitmap->data)
        QopGLSetBitmapWithOptionToDeferObjectCreation(bitmap, glData, true);
    bindFramebuffer(glData);
    glActiveTexture(GL_TEXTURE0);
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    // The ReadLast modes continue from the previous effect's result; with none yet (a fresh
    // record) they start from the source like the others instead of sampling texture 0.
    const bool readLast = glData->renderingMode == QopGLRenderingModeReadLastWriteNone ||
                          glData->renderingMode == QopGLRenderingModeReadLastWriteTarget;
    if (!readLast || objects.readTexture == 0 || objects.writeTexture == 0) {
        objects.readTexture = glData->glImageData.texID;
        objects.writeTexture = objects.processedTexture1;
    }
    switch (glData->glImageData.orientation) {
    case QopGLImageOrientationUp:
        // Up samples the source with nearest filtering, undoing the linear filter a turned effect
        // may have set.
        glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
        QopGLSetCurrentlyBoundTexture2DFilterProperties(GL_NEAREST, GL_NEAREST);
        break;
    case QopGLImageOrientationLeft:
        // Left only restores the standard quad.
        QopGLResetVertexBufferVertices(glData);
        break;
    case QopGLImageOrientationDown:
    case QopGLImageOrientationRight:
        redrawQuarterTurned(bitmap, glData);
        break;
    }
}

void QopGLFinalizeEffect(QopBitmap_t *bitmap)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    // Only the call that ends the outermost effect presents the result and ends GL actions; a
    // depth of 1 or 0 both reach it.
    if (glData->effectDepth > 1) {
        --glData->effectDepth;
        return;
    }
    glData->effectDepth = 0;
    presentResult(bitmap, glData);
    finishGLActions(glData);
}

void QopGLStartRender(GLuint programID, QopGLSharedUniformsAndAttribs_t *sharedUnisAndAttribs, QopGLData_t *glData,
                      QopGLBlendMode blendMode)
{
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    glData->currentBlendMode = blendMode;
    // Replace modes render into a separate target: writeTexture is attached and readTexture bound.
    // NoneDontClear keeps the target's earlier contents.
    if (blendMode == QopGLBlendModeNone || blendMode == QopGLBlendModeNoneDontClear) {
        assert(objects.writeTexture != 0 && objects.writeTexture != objects.readTexture &&
               "a pass must not render into the texture it samples");
        glDisable(GL_BLEND);
        attachTexture(glData, objects.writeTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, objects.readTexture);
        if (blendMode == QopGLBlendModeNone)
            glClear(GL_COLOR_BUFFER_BIT);
    } else {
        // Blend modes draw onto the current result itself instead of writeTexture.
        // currentBlendMode is set again after the preparation, which may itself draw.
        QopGLPrepareDrawOverCurrentResult(glData);
        glData->currentBlendMode = blendMode;
        glUseProgram(programID);
        assert((glData->state == QopGLStateFailed || objects.readTexture != glData->glImageData.texID) &&
               "the source is never drawn over");
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        switch (blendMode) {
        // In the separate-factor modes the GL_ZERO, GL_ONE alpha factors keep the destination
        // alpha. Normal gives colour src * srcA + dst * (1 - srcA).
        case QopGLBlendModeNormal:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case QopGLBlendModeOverlay:
            glBlendFuncSeparate(GL_DST_COLOR, GL_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case QopGLBlendModePremultipliedAlpha:
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        // DrawOver and DrawBehind use the same factors for alpha as for colour.
        case QopGLBlendModeDrawOver:
            glBlendFunc(GL_SRC_ALPHA, GL_SRC_ALPHA);
            break;
        case QopGLBlendModeDrawBehind:
            glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
            break;
        default:
            break;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glData->glBuffers.indexBuffer);
    // The viewport always follows the recorded image size, whichever texture is the target.
    glViewport(0, 0, static_cast<GLsizei>(glData->glImageData.width), static_cast<GLsizei>(glData->glImageData.height));
    QopGLConfigureVertexArraysforDraw(sharedUnisAndAttribs);
    if (sharedUnisAndAttribs)
        glUniform1i(static_cast<GLint>(sharedUnisAndAttribs->samplerSlot), 0);
}

void QopGLPrepareDrawOverCurrentResult(QopGLData_t *glData)
{
    if (glData->glRenderingObjects.readTexture == glData->glImageData.texID) {
        const QopGLBlendMode blendMode = glData->currentBlendMode;
        QopGLDrawCurrentBitmapIdentity(glData);
        glData->currentBlendMode = blendMode;
    }
    // Draw over the result itself, whatever the last operation left attached.
    attachTexture(glData, glData->glRenderingObjects.readTexture);
}

void QopGLFinishRender(QopGLSharedUniformsAndAttribs_t *sharedUnisAndAttribs, QopGLData_t *glData, int tilingConst,
                       bool swapBuffers)
{
    (void)sharedUnisAndAttribs;
    // Tile count example: 2048 x 2048 is 4,194,304 pixels, / 1,048,577 = 3, + 1 = 4. With
    // tilingConst 1 and a gpuSpeed value of 1 that is 4 tiles per side, 16 draws. 1024 x 1024
    // gives 1, and a gpuSpeed value of 0 gives 0; both take the single draw.
    const uint32_t pixels = glData->glImageData.width * glData->glImageData.height;
    const uint32_t tiles = static_cast<uint32_t>(tilingConst) * (pixels / kPixelsPerTileStep + 1) *
                           static_cast<uint32_t>(glData->gpuSpeed);
    if (tiles <= 1) {
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
        QopGLFinishAndPauseExecutionIfNecessary(glData);
    } else {
        // Only replace-mode passes add their tiles together. Blend-mode passes keep the blend
        // state set in QopGLStartRender, and their tiles draw over the result.
        const bool additive = glData->currentBlendMode == QopGLBlendModeNone;
        if (additive) {
            // The tiles fill the cleared target side by side. Colour adds onto the cleared black;
            // alpha is taken from the pass itself, as an untiled pass would leave it (adding it to
            // the clear alpha of 1 would make every tiled result opaque).
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
            glBlendEquation(GL_FUNC_ADD);
        }
        // Shared tile edges come from one expression, so neighbouring tiles meet exactly and the
        // rasteriser covers every pixel once.
        const auto edge = [tiles](uint32_t k) { return 2.0f * static_cast<float>(k) / static_cast<float>(tiles) - 1.0f; };
        const auto coord = [tiles](uint32_t k) { return static_cast<float>(k) / static_cast<float>(tiles); };
        for (uint32_t i = 0; i < tiles; ++i) {
            for (uint32_t j = 0; j < tiles; ++j) {
                const Vertex tile[4] = {
                    {{edge(i + 1), edge(j), 0}, {coord(i + 1), coord(j)}},
                    {{edge(i + 1), edge(j + 1), 0}, {coord(i + 1), coord(j + 1)}},
                    {{edge(i), edge(j + 1), 0}, {coord(i), coord(j + 1)}},
                    {{edge(i), edge(j), 0}, {coord(i), coord(j)}},
                };
                loadQuad(glData, tile, GL_STREAM_DRAW);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
                // Finishing after every tile lets a pause request take effect between tiles.
                QopGLFinishAndPauseExecutionIfNecessary(glData);
            }
        }
        if (additive)
            glDisable(GL_BLEND);
        // The tile quads replaced the standard quad, so it is restored.
        QopGLResetVertexBufferVertices(glData);
    }
    if (swapBuffers)
        QopGLSwapRenderBuffers(glData);
}

void QopGLSwapRenderBuffers(QopGLData_t *glData)
{
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    // After an effect's first pass (read the source, write processedTexture1), the else branch
    // gives read processedTexture1, write processedTexture2; each later swap flips the pair.
    if (objects.writeTexture == objects.processedTexture2) {
        objects.writeTexture = objects.processedTexture1;
        objects.readTexture = objects.processedTexture2;
    } else {
        objects.writeTexture = objects.processedTexture2;
        objects.readTexture = objects.processedTexture1;
    }
}

void QopGLResetVertexBufferVertices(QopGLData_t *glData)
{
    loadQuad(glData, kStandardQuad, GL_STATIC_DRAW);
    // currentVertices mirrors the buffer contents.
    memcpy(glData->currentVertices, kStandardQuad, sizeof kStandardQuad);
}

void QopGLConfigureVertexArraysforDraw(const QopGLSharedUniformsAndAttribs_t *sharedUnisAndAttribs)
{
    // A null set of slots configures nothing.
    if (!sharedUnisAndAttribs)
        return;
    // A program that does not use an attribute has slot -1 (stored as 0xFFFFFFFF); GL would
    // reject it as an index.
    const GLint position = static_cast<GLint>(sharedUnisAndAttribs->positionSlot);
    const GLint texCoord = static_cast<GLint>(sharedUnisAndAttribs->texCoordSlot);
    if (position >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void *>(offsetof(Vertex, Position)));
    }
    if (texCoord >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(texCoord));
        glVertexAttribPointer(static_cast<GLuint>(texCoord), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void *>(offsetof(Vertex, Tex)));
    }
}

int QopGLClaimFreeTexture(QopGLData_t *glData)
{
    // Returns the lowest free index and marks it taken, or -1 when all 8 are taken.
    for (int index = 0; index < 8; ++index) {
        if (glData->freeTextures[index] == 0) {
            glData->freeTextures[index] = 1;
            return index;
        }
    }
    return -1;
}

GLenum QopGLGetTextureEnumForIndex(int index)
{
    // Out-of-range indices, including -1 from a failed claim, give 0.
    if (index < 0 || index >= 8)
        return 0;
    return kTextureUnits[index];
}

void QopGLResetTextureToFree(QopGLData_t *glData, int texIndex)
{
    // Out-of-range indices are ignored. Freeing 0 or 1 makes them claimable until the next
    // resetFreeTextures.
    if (texIndex < 0 || texIndex >= 8)
        return;
    glData->freeTextures[texIndex] = 0;
}

void QopGLPauseExecutionIfNecessary(QopGLData_t *glData)
{
    // Returns at once when no pause is requested. Otherwise it sleeps in 10 µs steps with
    // hasPausedGLRendering set, so the requester can see that GL calls have stopped, and clears it
    // once the request is withdrawn.
    if (!qopgl::loadFlag(glData->shouldPauseGLRendering))
        return;
    while (qopgl::loadFlag(glData->shouldPauseGLRendering)) {
        qopgl::storeFlag(glData->hasPausedGLRendering, true);
        usleep(10);
    }
    qopgl::storeFlag(glData->hasPausedGLRendering, false);
}

void QopGLBeginGLActionsANDPauseExecutionIfNecessary(QopGLData_t *glData)
{
    // Waits out any pause first, then marks that GL calls are in progress.
    QopGLPauseExecutionIfNecessary(glData);
    qopgl::storeFlag(glData->isMakingGLCalls, true);
}

void QopGLFinishAndPauseExecutionIfNecessary(QopGLData_t *glData)
{
    // glFinish comes first, so all queued GL work is complete before a pause can begin.
    glFinish();
    QopGLPauseExecutionIfNecessary(glData);
}

}
