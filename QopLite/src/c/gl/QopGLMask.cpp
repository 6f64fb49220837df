// GPU masks of the brush and focus tools: mask textures, the radial and linear focus fills, and
// brush dots drawn as point sprites. Each call lends the mask the record's write target and image
// size for its one pass and then puts back what it found - the read texture included, so a mask
// painted inside an open effect leaves the effect's ping-pong pair intact (the pass's swap would
// otherwise leave readTexture naming processedTexture1 whatever it held before).
#include "QopLite/QopGLMask.h"

#include "QopLite/QopColor.h"
#include "QopLite/QopGL.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include "QopGLInternal.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Where the dot's falloff ends, in half-radii beyond sigmaR (as the CPU dab).
constexpr float kEdgeFactor = 0.8599719915971991f;

// The record's target, read/write pair and image size while a mask borrows them.
struct SavedTarget {
    // The read texture is saved although the lend does not change it, because the pass's swap does
    // and the restore must undo that.
    GLuint readTexture;
    GLuint writeTexture;
    GLuint width;
    GLuint height;
};

// The returned value must be passed to restoreTarget after the pass. Between the two calls, the
// record's write target and image size describe the mask.
SavedTarget lendTargetToMask(QopGLData_t *glData, GLuint maskID, int width, int height)
{
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    const SavedTarget saved{objects.readTexture, objects.writeTexture, glData->glImageData.width,
                            glData->glImageData.height};
    objects.writeTexture = maskID;
    glData->glImageData.width = static_cast<GLuint>(width);
    glData->glImageData.height = static_cast<GLuint>(height);
    return saved;
}

// Writes back all four saved values. The assert then checks, in debug builds, that a nonzero write
// texture differs from the read texture.
void restoreTarget(QopGLData_t *glData, const SavedTarget &saved)
{
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    objects.readTexture = saved.readTexture;
    objects.writeTexture = saved.writeTexture;
    glData->glImageData.width = saved.width;
    glData->glImageData.height = saved.height;
    assert((objects.writeTexture == 0 || objects.writeTexture != objects.readTexture) &&
           "a mask call must leave the read and write textures apart");
}

// A mask needs a nonzero texture name and a positive size on both axes.
bool maskArgumentsUsable(GLuint maskID, int width, int height) { return maskID != 0 && width > 0 && height > 0; }

// One full-mask pass of a focus program; uniforms() sets the program's own values.
template <class Program, class Uniforms>
void fillMask(GLuint maskID, int width, int height, QopGLData_t *glData, Program *program, QopGLSetupFunction setup,
              const char *fragmentShader, Uniforms uniforms)
{
    if (!glData)
        return;
    QopGLLoadShaderProgramIfNecessary(&program->programID, setup, VertexShader, fragmentShader, glData, false);
    // The program is built even when the arguments are unusable. The return comes before the
    // bracket opens, so nothing needs closing.
    if (glData->state == QopGLStateFailed || !maskArgumentsUsable(maskID, width, height))
        return;
    // The order matters: open the bracket, lend, render, restore, then close. Closing before the
    // restore would let the background handler run while the record still points at the mask.
    qopgl::openBracket(glData);
    const SavedTarget saved = lendTargetToMask(glData, maskID, width, height);
    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    // The program-specific uniforms are set after StartRender, while the program is current.
    uniforms(program);
    glUniform1f(static_cast<GLint>(program->widthSlot), static_cast<float>(width));
    glUniform1f(static_cast<GLint>(program->heightSlot), static_cast<float>(height));
    // The mask is cleared to transparent black, and then the clear colour goes back to opaque
    // black for later clears.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
    restoreTarget(glData, saved);
    qopgl::closeBracket(glData);
}

} // namespace

extern "C" {

void QopGLMaskCreate(GLuint *maskID, int sizeX, int sizeY, QopGLData_t *glData)
{
    // The output is zeroed first, so every early return reports 0 as no mask.
    if (!maskID)
        return;
    *maskID = 0;
    // The size must be positive and accepted by QopGLWillAcceptImageOfSize before any GL work.
    if (!glData || sizeX <= 0 || sizeY <= 0 ||
        !QopGLWillAcceptImageOfSize(static_cast<float>(sizeX), static_cast<float>(sizeY)))
        return;
    qopgl::openBracket(glData);
    const int unit = QopGLClaimFreeTexture(glData);
    if (unit < 0) {
        std::printf("No free texture unit for a new mask: none is made.\n");
        // The bracket is closed on this exit as well, since it was opened above.
        qopgl::closeBracket(glData);
        return;
    }
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    QopGLSetCurrentlyBoundTexture2DProperties(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    // A null data pointer gives storage with undefined contents, which is cleared below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sizeX, sizeY, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // The unit was needed only while the texture was created and is freed at once. The texture
    // itself lives on.
    QopGLResetTextureToFree(glData, unit);
    // Brushes paint into a new mask as into an empty one, so it must start empty: GL leaves the
    // contents of storage made without data undefined.
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    glBindFramebuffer(GL_FRAMEBUFFER, objects.offscreenFramebuffer);
    // The new mask is attached briefly so the clear reaches it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The offscreen framebuffer is then attached to the record's read texture again.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.readTexture, 0);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    *maskID = texture;
    qopgl::closeBracket(glData);
}

void QopGLMaskDestroy(GLuint maskID)
{
    // A zero name, which QopGLMaskCreate reports on failure, is ignored.
    if (maskID != 0)
        glDeleteTextures(1, &maskID);
}

void QopGLMaskFillRadial(GLuint maskID, int width, int height, double posX, double posY, double sigmaR,
                         QopGLData_t *glData)
{
    if (!glData)
        return;
    fillMask(maskID, width, height, glData, &glData->glPrograms.maskRadialProgram, QopGLSetupMaskRadialProgram,
             MaskRadialFragmentShader, [&](QopGLMaskRadialProgram_t *program) {
                 glUniform2f(static_cast<GLint>(program->centerPointSlot), static_cast<float>(posX),
                             static_cast<float>(posY));
                 // The shader gets sigmaR squared. For example, sigmaR 20 is sent as 400.
                 glUniform1f(static_cast<GLint>(program->sigmaR2Slot), static_cast<float>(sigmaR * sigmaR));
             });
}

void QopGLMaskFillLinear(GLuint maskID, int width, int height, double posX, double posY, double sigmaR, double angle,
                         QopGLData_t *glData)
{
    if (!glData)
        return;
    fillMask(maskID, width, height, glData, &glData->glPrograms.maskLinearProgram, QopGLSetupMaskLinearProgram,
             MaskLinearFragmentShader, [&](QopGLMaskLinearProgram_t *program) {
                 glUniform2f(static_cast<GLint>(program->centerPointSlot), static_cast<float>(posX),
                             static_cast<float>(posY));
                 glUniform1f(static_cast<GLint>(program->sigmaR2Slot), static_cast<float>(sigmaR * sigmaR));
                 // The normal to the line at the given angle is (-sin, cos): angle 0 gives (0, 1),
                 // and angle pi/2 gives (-1, 0).
                 glUniform1f(static_cast<GLint>(program->normXSlot), static_cast<float>(-std::sin(angle)));
                 glUniform1f(static_cast<GLint>(program->normYSlot), static_cast<float>(std::cos(angle)));
             });
}

void QopGLMaskAddPoints(GLuint maskID, int width, int height, float *positions, int positionsLength, float sigmaR,
                        float sigmaC, float alpha, QopGLMaskType type, const QopColor_rgba *color, bool erase,
                        QopGLData_t *glData)
{
    if (!glData)
        return;
    // Both dot programs share their leading slots (position, point size, radius, width, height,
    // alpha, edge) in one order; the splash program adds the colour.
    QopGLMaskDotsProgram_t *dots = &glData->glPrograms.maskDotsProgram;
    QopGLColorSplashAutoProgram_t *splash = &glData->glPrograms.colorSplashAutoProgram;
    GLuint programID;
    // The program is built before the arguments are checked, as in fillMask.
    switch (type) {
    case QopGLMaskTypeNormal:
        QopGLLoadShaderProgramIfNecessary(&dots->programID, QopGLSetupMaskDotsProgram, MaskDotsVertexShader,
                                          MaskDotFragmentShader, glData, false);
        programID = dots->programID;
        break;
    case QopGLMaskTypeSplash:
        QopGLLoadShaderProgramIfNecessary(&splash->programID, QopGLSetupColorSplashAutoProgram, MaskDotsVertexShader,
                                          ColorSplashAutoFragmentShader, glData, false);
        programID = splash->programID;
        break;
    default:
        // A programming error of the caller, but not worth the process: nothing is drawn.
        std::printf("Error, invalid GL Mask Type\n");
        return;
    }
    if (glData->state == QopGLStateFailed)
        return;
    // Positions come in x, y pairs. An odd length drops the last value: 5 gives 2 points.
    const int count = positionsLength / 2;
    // A splash needs a colour. Any unusable argument returns before the bracket opens.
    if (!positions || count < 1 || !maskArgumentsUsable(maskID, width, height) ||
        (type == QopGLMaskTypeSplash && !color))
        return;

    const bool isSplash = type == QopGLMaskTypeSplash;
    QopGLSharedUniformsAndAttribs_t *shared = isSplash ? &splash->sharedUnisAndAttribs : &dots->sharedUnisAndAttribs;
    const GLint positionSlot = static_cast<GLint>(isSplash ? splash->positionSlot : dots->positionSlot);
    qopgl::openBracket(glData);
    const SavedTarget saved = lendTargetToMask(glData, maskID, width, height);
    glUseProgram(programID);
    // NoneDontClear keeps what is already painted in the mask, so the dots add to earlier strokes.
    QopGLStartRender(programID, shared, glData, QopGLBlendModeNoneDontClear);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Painting blends with ONE over (1 - srcAlpha). Erasing uses ZERO, so each dot scales existing
    // coverage down: source alpha 0.5 over 0.8 leaves 0.4.
    glBlendFunc(erase ? GL_ZERO : GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // The caller's relative positions become clip space in a copy of our own.
    std::vector<float> clip(static_cast<size_t>(count) * 2);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = positions[i] * 2.0f - 1.0f;
    // With no buffer bound, the attribute pointer below refers to client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(static_cast<GLuint>(positionSlot));
    glVertexAttribPointer(static_cast<GLuint>(positionSlot), 2, GL_FLOAT, GL_FALSE, 0, clip.data());

    const float h = sigmaR / 2.0f;
    // Example: sigmaR 10 gives h = 5 and R of about 14.3, so each sprite is ceil(28.6) = 29 pixels
    // across.
    const float R = h * kEdgeFactor + sigmaR;
    glActiveTexture(GL_TEXTURE0);
    // The image texture is bound on unit 0 for the pass.
    glBindTexture(GL_TEXTURE_2D, glData->glImageData.texID);
    if (isSplash) {
        glUniform1f(static_cast<GLint>(splash->pointSizeSlot), std::ceil(2.0f * R));
        glUniform1f(static_cast<GLint>(splash->radiusSlot), sigmaR);
        glUniform1f(static_cast<GLint>(splash->widthSlot), static_cast<float>(width));
        glUniform1f(static_cast<GLint>(splash->heightSlot), static_cast<float>(height));
        glUniform1f(static_cast<GLint>(splash->alphaSlot), alpha);
        glUniform1f(static_cast<GLint>(splash->dEdgeSlot), h);
        double l, a, b;
        // The splash colour goes to the shader as L*a*b* values.
        QopColorRGB2LABDoublesWithCbrtMapping(color, &l, &a, &b);
        glUniform1f(static_cast<GLint>(splash->lSlot), static_cast<float>(l));
        glUniform1f(static_cast<GLint>(splash->aSlot), static_cast<float>(a));
        glUniform1f(static_cast<GLint>(splash->bSlot), static_cast<float>(b));
        glUniform1f(static_cast<GLint>(splash->sigmaCSlot), sigmaC);
    } else {
        glUniform1f(static_cast<GLint>(dots->pointSizeSlot), std::ceil(2.0f * R));
        glUniform1f(static_cast<GLint>(dots->radiusSlot), sigmaR);
        glUniform1f(static_cast<GLint>(dots->widthSlot), static_cast<float>(width));
        glUniform1f(static_cast<GLint>(dots->heightSlot), static_cast<float>(height));
        glUniform1f(static_cast<GLint>(dots->alphaSlot), alpha);
        glUniform1f(static_cast<GLint>(dots->dEdgeSlot), h);
    }
    glDrawArrays(GL_POINTS, 0, count);
    QopGLFinishAndPauseExecutionIfNecessary(glData);

    // The client array dies with this call: no later draw may find it enabled.
    glDisableVertexAttribArray(static_cast<GLuint>(positionSlot));
    restoreTarget(glData, saved);
    // Blending is switched off, and the framebuffer and the shared vertex and index buffers
    // unbound above are put back.
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, glData->glRenderingObjects.offscreenFramebuffer);
    glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glData->glBuffers.indexBuffer);
    qopgl::closeBracket(glData);
}

// Unlike lendTargetToMask, this does not save the read texture. The three cached values must later
// be handed to QopGLUnsetMaskActive.
void QopGLSetMaskActive(GLuint maskID, int width, int height, GLuint *cachedWriteTex, int *cachedWidth,
                        int *cachedHeight, QopGLData_t *glData)
{
    // Any null pointer leaves the record untouched.
    if (!glData || !cachedWriteTex || !cachedWidth || !cachedHeight)
        return;
    *cachedWriteTex = glData->glRenderingObjects.writeTexture;
    *cachedWidth = static_cast<int>(glData->glImageData.width);
    *cachedHeight = static_cast<int>(glData->glImageData.height);
    glData->glRenderingObjects.writeTexture = maskID;
    glData->glImageData.width = static_cast<GLuint>(width);
    glData->glImageData.height = static_cast<GLuint>(height);
}

void QopGLUnsetMaskActive(GLuint cachedWriteTex, int cachedWidth, int cachedHeight, QopGLData_t *glData)
{
    if (!glData)
        return;
    // Puts back only what QopGLSetMaskActive changed: the write texture and the image size.
    glData->glRenderingObjects.writeTexture = cachedWriteTex;
    glData->glImageData.width = static_cast<GLuint>(cachedWidth);
    glData->glImageData.height = static_cast<GLuint>(cachedHeight);
}

}
