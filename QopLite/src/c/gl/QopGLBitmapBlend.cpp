// GPU passes that copy, redraw, composite and blend whole images.
#include "QopLite/QopGLBitmapBlend.h"

#include "QopGLInternal.h"
#include "QopLite/QopBitmap.h"
#include "QopLite/QopGL.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A second texture of a pass, on a claimed unit.
struct PassTexture {
    // release() returns at once while this is negative, so a PassTexture whose claim failed, or
    // one never claimed, can be released without touching GL state.
    int unit = -1;      // claimed unit; -1 when none was free
    GLint sampler = 0;  // the unit the program samples it from
    // release() deletes this name only when it is nonzero, so a texture bound here with
    // bindTexture() or owned by the caller must leave it at 0.
    GLuint texture = 0; // uploaded for this pass (deleted afterwards); 0 when borrowed
};

// Asks the GL data for a free unit. On failure it prints a note and returns false, leaving unit at
// -1 so a later release() does nothing; on success the sampler starts out equal to the claimed
// unit.
bool claimUnit(QopGLData_t *glData, PassTexture *pass, const char *what)
{
    pass->unit = QopGLClaimFreeTexture(glData);
    if (pass->unit < 0) {
        std::printf("No free texture unit for %s: the pass is skipped.\n", what);
        return false;
    }
    // bindSource() may later point the sampler at unit 0 instead; the unit stays claimed either
    // way.
    pass->sampler = pass->unit;
    return true;
}

// The source of a two-image pass (see the header), once the pass is prepared: uploaded when the
// bitmap has pixels, else the effect's source image, read from unit 0 when the pass samples the
// source there anyway.
void bindSource(QopBitmap_t *srcBitmap, QopGLData_t *glData, PassTexture *pass)
{
    // A bitmap with pixels is uploaded onto the claimed unit and its name is kept, so release()
    // deletes it after the pass.
    if (srcBitmap && srcBitmap->data) {
        pass->texture = createTextureFromBitmap(srcBitmap, pass->unit, glData);
    } else if (glData->glRenderingObjects.readTexture == glData->glImageData.texID &&
               glData->currentBlendMode == QopGLBlendModeNone) {
        // The claimed unit stays reserved but empty here; release() still clears it and returns it
        // to the free pool.
        pass->sampler = 0;
    } else {
        // The effect's image texture is borrowed: pass->texture stays 0, so release() unbinds it
        // without deleting it.
        glActiveTexture(QopGLGetTextureEnumForIndex(pass->unit));
        glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    }
    // Every branch ends with unit 0 active, so later glBindTexture calls that do not select a unit
    // land on unit 0.
    glActiveTexture(GL_TEXTURE0);
}

// Binds a texture owned elsewhere on the pass's unit without recording it, so release() never
// deletes it. The active unit is then reset to 0.
void bindTexture(PassTexture *pass, GLuint texture)
{
    glActiveTexture(QopGLGetTextureEnumForIndex(pass->unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
}

// Clears the unit's binding, deletes an uploaded texture and frees the unit.
void release(QopGLData_t *glData, PassTexture *pass)
{
    // The unit is unbound before it is freed, so a later claimer of the same unit does not find
    // this pass's texture still attached.
    if (pass->unit < 0)
        return;
    glActiveTexture(QopGLGetTextureEnumForIndex(pass->unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (pass->texture != 0)
        glDeleteTextures(1, &pass->texture);
    // The pass is then reset to its defaults (unit -1), which makes a second release() a no-op.
    QopGLResetTextureToFree(glData, pass->unit);
    *pass = PassTexture{};
}

// glUniform1i writes into the program in use, so every caller selects its program with
// glUseProgram before calling this.
void setSampler(GLuint slot, GLint unit) { glUniform1i(static_cast<GLint>(slot), unit); }

// Loads quad into the array buffer (static usage) and records it as the current vertices.
void loadQuad(QopGLData_t *glData, const Vertex quad[4])
{
    // The CPU copy in currentVertices is kept in step with the buffer. Every caller in this file
    // calls QopGLResetVertexBufferVertices after its draws to restore the default quad.
    glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 4, quad, GL_STATIC_DRAW);
    std::memcpy(glData->currentVertices, quad, sizeof(Vertex) * 4);
}

// A clip-space quadrilateral showing the whole texture, in the standard vertex order.
void positionQuad(Vertex quad[4], QopBitmapCoord_t lowerRight, QopBitmapCoord_t upperRight, QopBitmapCoord_t upperLeft,
                  QopBitmapCoord_t lowerLeft)
{
    // Texture coordinates are fixed to the texture's corners and only positions come from the
    // arguments. For example, lowerLeft (-1,-1), lowerRight (0,-1), upperRight (0,0) and upperLeft
    // (-1,0) draw the whole source into the lower-left quarter of the output.
    quad[0] = Vertex{{lowerRight.x, lowerRight.y, 0}, {1, 0}};
    quad[1] = Vertex{{upperRight.x, upperRight.y, 0}, {1, 1}};
    quad[2] = Vertex{{upperLeft.x, upperLeft.y, 0}, {0, 1}};
    quad[3] = Vertex{{lowerLeft.x, lowerLeft.y, 0}, {0, 0}};
}

QopGLBitmapIdentityProgram_t *identityProgram(QopGLData_t *glData)
{
    QopGLBitmapIdentityProgram_t *identity = &glData->glPrograms.bitmapIdentityProgram;
    // The program is compiled on first use only; a failure shows up as QopGLStateFailed, which
    // turns into a null return here.
    QopGLLoadShaderProgramIfNecessary(&identity->programID, QopGLSetupBitmapIdentityProgram, VertexShader,
                                      BitmapIdentityFragmentShader, glData, false);
    return glData->state == QopGLStateFailed ? nullptr : identity;
}

// The composite passes share their shape: identity program, premultiplied-alpha blending over the
// current result, the source on its own unit; draw() issues the draws.
template <class Draw>
void compositePass(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap, Draw draw)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLBitmapIdentityProgram_t *identity = identityProgram(glData);
    if (!identity)
        return;
    // The unit is claimed before any render setup, so when none is free nothing is drawn and no
    // blend state is changed.
    PassTexture source;
    if (!claimUnit(glData, &source, "the composite source"))
        return;
    QopGLStartRender(identity->programID, &identity->sharedUnisAndAttribs, glData, QopGLBlendModePremultipliedAlpha);
    bindSource(srcBitmap, glData, &source);
    glUseProgram(identity->programID);
    setSampler(identity->sharedUnisAndAttribs.samplerSlot, source.sampler);
    // The draws run while premultiplied-alpha blending over the current result is set up. The
    // source stays bound on its unit until release() below.
    draw(glData, identity);
    release(glData, &source);
    // The identity program samples unit 0 everywhere else.
    setSampler(identity->sharedUnisAndAttribs.samplerSlot, 0);
    // Blending is switched off so that later passes in this file start unblended.
    glDisable(GL_BLEND);
}

// One None pass with the source on its own unit: the weighted and overlay blends.
template <class Program, class SetUniforms>
void twoImagePass(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap, Program *program, QopGLSetupFunction setup,
                  const char *fragmentShader, SetUniforms setUniforms)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    // Each program struct passed in keeps its own programID, so the weighted, overlay and
    // reverse-overlay programs are compiled once each and cached separately.
    QopGLLoadShaderProgramIfNecessary(&program->programID, setup, VertexShader, fragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    PassTexture source;
    if (!claimUnit(glData, &source, "the blend source"))
        return;
    glUseProgram(program->programID);
    // The blend mode is None: the shader itself combines the source with the current image, with
    // no fixed-function blending.
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    bindSource(srcBitmap, glData, &source);
    // This is the program's own source sampler, separate from the shared sampler slot, which keeps
    // reading unit 0.
    setSampler(program->srcSamplerSlot, source.sampler);
    setUniforms(program);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
    // The source is released only after the render has finished, because it must stay bound for
    // the draw.
    release(glData, &source);
}

} // namespace

extern "C" {

// Draws the current image through the identity program unchanged, without blending and with the
// default quad.
void QopGLDrawCurrentBitmapIdentity(QopGLData_t *glData)
{
    if (!glData)
        return;
    QopGLBitmapIdentityProgram_t *identity = identityProgram(glData);
    if (!identity)
        return;
    glUseProgram(identity->programID);
    QopGLStartRender(identity->programID, &identity->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    QopGLFinishRender(&identity->sharedUnisAndAttribs, glData, 1, true);
}

// The positions cover the whole clip square while the texture coordinates come from resizeRect.
// For example, lowerLeft (0,0) and upperRight (0.5,0.5) stretch the lower-left quarter of the
// image over the whole output.
void QopGLDrawCurrentBitmapWithResizeRect(QopGLData_t *glData, const QopBitmapResizeRect_t *resizeRect)
{
    if (!glData || !resizeRect)
        return;
    QopGLBitmapIdentityProgram_t *identity = identityProgram(glData);
    if (!identity)
        return;
    glUseProgram(identity->programID);
    QopGLStartRender(identity->programID, &identity->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    const Vertex quad[4] = {
        {{1, -1, 0}, {resizeRect->lowerRight.x, resizeRect->lowerRight.y}},
        {{1, 1, 0}, {resizeRect->upperRight.x, resizeRect->upperRight.y}},
        {{-1, 1, 0}, {resizeRect->upperLeft.x, resizeRect->upperLeft.y}},
        {{-1, -1, 0}, {resizeRect->lowerLeft.x, resizeRect->lowerLeft.y}},
    };
    loadQuad(glData, quad);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    // Linear filtering smooths the resampling while the region is being stretched.
    QopGLSetCurrentlyBoundTexture2DFilterProperties(GL_LINEAR, GL_LINEAR);
    QopGLFinishRender(&identity->sharedUnisAndAttribs, glData, 0, true);
    // The image texture is bound again before the filter is changed, so that the nearest filter
    // always lands on it, whatever the render left bound on unit 0.
    glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    // Nearest filtering is restored so that later passes sampling the image read texels
    // unfiltered.
    QopGLSetCurrentlyBoundTexture2DFilterProperties(GL_NEAREST, GL_NEAREST);
    QopGLResetVertexBufferVertices(glData);
}

// Composites the source over the whole output with the default quad.
void QopGLBitmapComposite(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap)
{
    compositePass(bitmap, srcBitmap, [](QopGLData_t *glData, QopGLBitmapIdentityProgram_t *identity) {
        QopGLFinishRender(&identity->sharedUnisAndAttribs, glData, 1, false);
    });
}

void QopGLBitmapCompositeWithPosition(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap,
                                      const QopBitmapResizeRect_t *srcPosition)
{
    // A null position returns before any GL work or texture claim.
    if (!srcPosition)
        return;
    compositePass(bitmap, srcBitmap, [srcPosition](QopGLData_t *glData, QopGLBitmapIdentityProgram_t *identity) {
        Vertex quad[4];
        positionQuad(quad, srcPosition->lowerRight, srcPosition->upperRight, srcPosition->upperLeft,
                     srcPosition->lowerLeft);
        loadQuad(glData, quad);
        QopGLFinishRender(&identity->sharedUnisAndAttribs, glData, 0, false);
        QopGLResetVertexBufferVertices(glData);
    });
}

// The composite runs between effect creation and finalization. Both of these still run when
// srcPosition is null, even though the composite itself then draws nothing.
void QopGLEffectBitmapCompositeWithPosition(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap,
                                            const QopBitmapResizeRect_t *srcPosition)
{
    QopGLCreateEffect(bitmap);
    QopGLBitmapCompositeWithPosition(bitmap, srcBitmap, srcPosition);
    QopGLFinalizeEffect(bitmap);
}

void QopGLBitmapCompositeWithPositionAndTiling(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap,
                                               const QopBitmapResizeRect_t *srcPosition, float tileX, float tileY)
{
    // Written so that NaN counts draw nothing too.
    if (!srcPosition || !(tileX > 0.0f) || !(tileY > 0.0f))
        return;
    // The whole grid is drawn inside one composite pass, so the source is uploaded and its unit
    // claimed once, not once per tile.
    compositePass(bitmap, srcBitmap, [&](QopGLData_t *glData, QopGLBitmapIdentityProgram_t *identity) {
        const float x0 = srcPosition->lowerLeft.x, y0 = srcPosition->lowerLeft.y;
        // Only lowerLeft, lowerRight.x and upperLeft.y are read, so the tiles form an axis-aligned
        // grid and upperRight is ignored. For example, lowerLeft (-1,-1), lowerRight.x 1,
        // upperLeft.y 1 with tileX 3 and tileY 2 give dx = 2/3 and dy = 1.
        const float dx = (srcPosition->lowerRight.x - x0) / tileX, dy = (srcPosition->upperLeft.y - y0) / tileY;
        // 64-bit counters: a count beyond the int range must not overflow the loop.
        for (long long i = 0; static_cast<double>(i) < tileX; ++i) {
            for (long long j = 0; static_cast<double>(j) < tileY; ++j) {
                // Each edge is computed from its index rather than by adding dx repeatedly. This
                // keeps neighbouring tiles sharing exactly the same edge values.
                const float left = x0 + static_cast<float>(i) * dx, right = x0 + static_cast<float>(i + 1) * dx;
                const float bottom = y0 + static_cast<float>(j) * dy, top = y0 + static_cast<float>(j + 1) * dy;
                Vertex quad[4];
                positionQuad(quad, {right, bottom}, {right, top}, {left, top}, {left, bottom});
                loadQuad(glData, quad);
                // There is one draw per tile, each with freshly uploaded vertices. The default
                // quad is restored only once, after the whole grid.
                QopGLFinishRender(&identity->sharedUnisAndAttribs, glData, 0, false);
            }
        }
        QopGLResetVertexBufferVertices(glData);
    });
}

// Like the untiled effect variant, the effect is created and finalized even when the tiling
// arguments make the composite return early.
void QopGLEffectBitmapCompositeWithPositionAndTiling(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap,
                                                     const QopBitmapResizeRect_t *srcPosition, float tileX,
                                                     float tileY)
{
    QopGLCreateEffect(bitmap);
    QopGLBitmapCompositeWithPositionAndTiling(bitmap, srcBitmap, srcPosition, tileX, tileY);
    QopGLFinalizeEffect(bitmap);
}

// Both weights go to the blend shader unchanged; neither is clamped here.
void QopGLBitmapBlendSeparate(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap, float dstAmount, float srcAmount)
{
    if (!bitmap || !bitmap->glData)
        return;
    twoImagePass(bitmap, srcBitmap, &bitmap->glData->glPrograms.bitmapBlendProgram, QopGLSetupBitmapBlendProgram,
                 BitmapBlendFragmentShader, [dstAmount, srcAmount](QopGLBitmapBlendProgram_t *program) {
                     glUniform1f(static_cast<GLint>(program->srcAmountSlot), srcAmount);
                     glUniform1f(static_cast<GLint>(program->dstAmountSlot), dstAmount);
                 });
}

// Normal maps onto the weighted blend. For example, alpha 0.25 gives dstAmount 0.75 and srcAmount
// 0.25.
void QopGLBitmapBlend(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap, float alpha, QopBlendMode_t blendMode)
{
    if (!bitmap || !bitmap->glData)
        return;
    if (blendMode == QopBlendModeNormal) {
        QopGLBitmapBlendSeparate(bitmap, srcBitmap, 1.0f - alpha, alpha);
        return;
    }
    // Every mode other than Normal takes the overlay program, with alpha as its factor; blendMode
    // itself is not passed to the shader.
    twoImagePass(bitmap, srcBitmap, &bitmap->glData->glPrograms.bitmapBlendOverlayProgram,
                 QopGLSetupBitmapBlendOverlayProgram, BitmapBlendOverlayFragmentShader,
                 [alpha](QopGLBitmapBlendOverlayProgram_t *program) {
                     glUniform1f(static_cast<GLint>(program->factorSlot), alpha);
                 });
}

void QopGLBitmapBlendOverlayReverse(QopBitmap_t *bitmap, QopBitmap_t *srcBitmap, float alpha)
{
    if (!bitmap || !bitmap->glData)
        return;
    // This reuses the overlay setup function and struct type but has its own program slot and
    // shader, so both compiled programs are kept side by side.
    twoImagePass(bitmap, srcBitmap, &bitmap->glData->glPrograms.bitmapBlendOverlayReverseProgram,
                 QopGLSetupBitmapBlendOverlayProgram, BitmapBlendOverlayReverseFragmentShader,
                 [alpha](QopGLBitmapBlendOverlayProgram_t *program) {
                     glUniform1f(static_cast<GLint>(program->factorSlot), alpha);
                 });
}

// This is a single-image pass: no texture unit is claimed, and the colour, amount and alpha reach
// the shader only as uniforms.
void QopGLBitmapColorBlendColor(QopBitmap_t *bitmap, const QopColor_hsl *hslColor, float hslAlpha, float amount)
{
    // A null colour returns before the program is loaded.
    if (!bitmap || !bitmap->glData || !hslColor)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLColorBlendColorProgram_t *program = &glData->glPrograms.colorBlendColorProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupColorBlendColorProgram, VertexShader,
                                      BitmapColorBlendColorFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    glUniform3f(static_cast<GLint>(program->blendColorSlot), hslColor->h, hslColor->s, hslColor->l);
    glUniform1f(static_cast<GLint>(program->blendAmountSlot), amount);
    glUniform1f(static_cast<GLint>(program->blendColorAlphaSlot), hslAlpha);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
}

// The new texture is left bound on unit texIndex and that unit stays active. The caller owns the
// returned name and must delete it.
GLuint createTextureFromBitmap(QopBitmap_t *bitmap, int texIndex, QopGLData_t *glData)
{
    if (!bitmap || !glData)
        return 0;
    glActiveTexture(QopGLGetTextureEnumForIndex(texIndex));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    QopGLSetCurrentlyBoundTexture2DProperties(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    // The upload reads bitmap->data in the image's pixel format and stores it as RGBA at the
    // bitmap's size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(bitmap->width), static_cast<GLsizei>(bitmap->height),
                 0, glData->glImageData.pixelFormat, GL_UNSIGNED_BYTE, bitmap->data);
    // Returns 0 without touching GL when either pointer is null.
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    return texture;
}

// The mask data is read as RGBA bytes, so it must hold width*height*4 bytes (a 100x50 mask needs
// 20000). The float sizes are truncated to integers.
GLuint createTextureFromMaskBitmap(const uint8_t *data, float width, float height, int texIndex)
{
    glActiveTexture(QopGLGetTextureEnumForIndex(texIndex));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    QopGLSetCurrentlyBoundTexture2DProperties(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data);
    // glFinish blocks until the upload has completed before the texture name is returned.
    glFinish();
    return texture;
}

}

namespace {

// The masked draw: the mask on one unit (uploaded when maskBitmap is given, else maskID), the image
// on another, painted over the current result with coverage 1 - m.
void drawWithMask(QopBitmap_t *bitmap, const uint8_t *maskBitmap, GLuint maskID)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLBitmapDrawWithMaskProgram_t *program = &glData->glPrograms.bitmapDrawWithMaskProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupBitmapDrawWithMaskProgram, VertexShader,
                                      BitmapDrawWithMaskFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    PassTexture mask, image;
    // When the second claim fails, the first unit is released so it is not left reserved.
    if (!claimUnit(glData, &mask, "the mask") || !claimUnit(glData, &image, "the masked image")) {
        release(glData, &mask);
        return;
    }
    if (maskBitmap) {
        // The mask is uploaded at the bitmap's own size, so maskBitmap must match the bitmap's
        // dimensions.
        mask.texture = createTextureFromMaskBitmap(maskBitmap, static_cast<float>(bitmap->width),
                                                   static_cast<float>(bitmap->height), mask.unit);
        // createTextureFromMaskBitmap leaves the mask's unit active, so unit 0 is selected again
        // here.
        glActiveTexture(GL_TEXTURE0);
    } else {
        bindTexture(&mask, maskID);
    }
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNormal);
    // The bitmap itself is the image source: it is uploaded when it has pixel data, otherwise the
    // effect's image texture is used.
    bindSource(bitmap, glData, &image);
    glUseProgram(program->programID);
    setSampler(program->sharedUnisAndAttribs.samplerSlot, image.sampler);
    setSampler(program->maskSamplerSlot, mask.sampler);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, false);
    // Normal blending was requested for this draw and is switched off once it has been issued.
    glDisable(GL_BLEND);
    release(glData, &image);
    if (!maskBitmap)
        mask.texture = 0; // the caller's
    release(glData, &mask);
}

} // namespace

extern "C" {

// Unlike the GL-mask variant, a null mask returns here without drawing anything.
void QopGLDrawBitmapWithMask(QopBitmap_t *bitmap, const uint8_t *maskBitmap)
{
    if (!maskBitmap)
        return;
    drawWithMask(bitmap, maskBitmap, 0);
}

// The caller's mask texture is only borrowed for the draw and is never deleted.
void QopGLDrawBitmapWithGLMask(QopBitmap_t *bitmap, GLuint maskID) { drawWithMask(bitmap, nullptr, maskID); }

void QopGLRedrawBitmapWithGLMask(QopBitmap_t *bitmap, GLuint maskID, GLuint texID, bool flip)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLRedrawWithMaskProgram_t *program = &glData->glPrograms.redrawWithMaskProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupRedrawWithMaskProgram, VertexShader,
                                      BitmapRedrawWithMaskFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    PassTexture mask, texture;
    if (!claimUnit(glData, &mask, "the mask") || !claimUnit(glData, &texture, "the processed image")) {
        release(glData, &mask);
        return;
    }
    // Both textures belong to the caller and are bound without being recorded, so releasing the
    // units leaves them alive.
    bindTexture(&mask, maskID);
    bindTexture(&texture, texID);
    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    setSampler(program->maskSamplerSlot, mask.sampler);
    // flip swaps which of the two samplers reads texID. When flip is true, the shared sampler
    // reads texID's unit and the source sampler reads unit 0; when it is false, the roles are
    // reversed.
    setSampler(program->sharedUnisAndAttribs.samplerSlot, flip ? texture.sampler : 0);
    setSampler(program->sourceSamplerSlot, flip ? 0 : texture.sampler);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
    // The units are released in the reverse order of their claims.
    release(glData, &texture);
    release(glData, &mask);
}

void QopGLBitmapDrawExistingProcessedTextureWithMaskTexture(QopBitmap_t *bitmap, GLuint texID, GLuint maskID,
                                                            bool flip)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    // Any pending GL work is finished before the processing textures are reassigned.
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    // The flag is set before any texture fields change or GL calls are made.
    qopgl::storeFlag(glData->isMakingGLCalls, true);
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    // The effect's image texture becomes the read texture for the redraw below, which receives the
    // same glData.
    objects.readTexture = glData->glImageData.texID;
    // The other processing texture. A texID that is neither (a texture of the caller's own) still
    // needs a real target: texture 0 would leave the framebuffer incomplete and draw nothing.
    objects.writeTexture =
        texID == objects.processedTexture1 ? objects.processedTexture2 : objects.processedTexture1;
    QopGLRedrawBitmapWithGLMask(bitmap, maskID, texID, flip);
    // The effect is ended only after the masked redraw has been issued.
    QopBitmapEndGLEffectIfEnabled(bitmap);
}

}
