// The GPU whiten and red-eye passes, and the preprocessors that render a brush tool's processed
// image (whitened, red-eye corrected or desaturated) once for a brush session.
#include "QopLite/QopGLMask.h"

#include "QopRedEyeWeights.h"

#include "QopLite/QopAlloc.h"
#include "QopLite/QopGLBitmapBlend.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopColorMatrix.h"
#include "QopLite/QopGL.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <algorithm>
#include <cassert>

namespace {

// One None pass of a program that reads only the image; setUniforms sets the program's own.
template <class Program, class SetUniforms>
void fullImagePass(QopBitmap_t *bitmap, Program *program, QopGLSetupFunction setup, const char *fragmentShader,
                   SetUniforms setUniforms)
{
    QopGLData_t *glData = bitmap->glData;
    QopGLLoadShaderProgramIfNecessary(&program->programID, setup, VertexShader, fragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    glUseProgram(program->programID);
    setUniforms(program->programID, glData);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
}

// Renders one pass from the source into the record's read texture without showing or reading
// anything back, and hands that texture out.
template <class Pass>
void renderProcessedTexture(QopBitmap_t *bitmap, GLuint *texID, Pass pass)
{
    QopGLData_t *glData = bitmap->glData;
    assert(glData->effectDepth == 0 && "the rendering mode may only change with no effect open");
    const QopGLRenderingMode mode = glData->renderingMode;
    glData->renderingMode = QopGLRenderingModeReadSourceWriteNone;
    QopBitmapBeginGLEffectIfEnabled(bitmap);
    pass(bitmap);
    if (texID)
        *texID = glData->glRenderingObjects.readTexture;
    QopBitmapEndGLEffectIfEnabled(bitmap);
    glData->renderingMode = mode;
}

// Red areas are judged whole, which a fragment shader cannot do: the pupils are found on the CPU,
// as QopRedEye finds them, from the current image read back (and what the brush painted into the
// mask, when there is one), and the pass applies their weights. The source texture is copied
// first, as a processing texture reads back as RGBA.
void redeyePass(QopBitmap_t *bitmap, GLuint maskID, int maskWidth, int maskHeight)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLRedeyeProgram_t *program = &glData->glPrograms.redeyeProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupRedeyeProgram, VertexShader,
                                      RedeyeFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    if (objects.readTexture == glData->glImageData.texID)
        QopGLDrawCurrentBitmapIdentity(glData);
    const size_t width = glData->glImageData.width, height = glData->glImageData.height;
    QopColor_t *pixels = nullptr, *maskPixels = nullptr;
    uint8_t *weights = nullptr, *brush = nullptr;
    const auto freeAll = [&] {
        QopArrayFree(reinterpret_cast<void **>(&pixels));
        QopArrayFree(reinterpret_cast<void **>(&maskPixels));
        QopArrayFree(reinterpret_cast<void **>(&brush));
        QopArrayFree(reinterpret_cast<void **>(&weights));
    };
    if (width == 0 || height == 0 ||
        !QopArrayBuild2(reinterpret_cast<void **>(&pixels), width, height, sizeof(QopColor_t)) ||
        !QopArrayBuild2(reinterpret_cast<void **>(&weights), width, height, 1) ||
        (maskID && (!QopArrayBuild2(reinterpret_cast<void **>(&maskPixels), size_t(maskWidth), size_t(maskHeight),
                                    sizeof(QopColor_t)) ||
                    !QopArrayBuild2(reinterpret_cast<void **>(&brush), width, height, 1)))) {
        freeAll();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, objects.offscreenFramebuffer);
    if (maskID) {
        // The mask's rows lie as the image's do; it is stretched to the image as the composite does.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskID, 0);
        glReadPixels(0, 0, maskWidth, maskHeight, GL_RGBA, GL_UNSIGNED_BYTE, maskPixels);
        for (size_t y = 0; y < height; ++y) {
            const size_t my = std::min(size_t(maskHeight) - 1, y * size_t(maskHeight) / height);
            for (size_t x = 0; x < width; ++x) {
                const size_t mx = std::min(size_t(maskWidth) - 1, x * size_t(maskWidth) / width);
                brush[y * width + x] = maskPixels[my * size_t(maskWidth) + mx].r;
            }
        }
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.readTexture, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const bool found = tessel::qop_internal::redEyeWeights(pixels, width, height, brush, weights);
    const int unit = found ? QopGLClaimFreeTexture(glData) : -1;
    if (unit < 0) {
        freeAll();
        return;
    }
    // The weights sit row for row where the pixels were read from, one byte each.
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    GLuint weightTexture = 0;
    glGenTextures(1, &weightTexture);
    glBindTexture(GL_TEXTURE_2D, weightTexture);
    QopGLSetCurrentlyBoundTexture2DProperties(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_LUMINANCE, GL_UNSIGNED_BYTE, weights);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
    freeAll();

    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    glUniform1i(glGetUniformLocation(program->programID, "u_weightSampler"), unit);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &weightTexture);
    glActiveTexture(GL_TEXTURE0);
    QopGLResetTextureToFree(glData, unit);
}

} // namespace

extern "C" {

void QopGLWhiten(QopBitmap_t *bitmap)
{
    if (!bitmap || !bitmap->glData)
        return;
    fullImagePass(bitmap, &bitmap->glData->glPrograms.whitenProgram, QopGLSetupWhitenProgram, WhitenFragmentShader,
                  [](GLuint, QopGLData_t *) {});
}

void QopGLRedeye(QopBitmap_t *bitmap) { redeyePass(bitmap, 0, 0, 0); }

void QopGLRedeyeUnderMask(QopBitmap_t *bitmap, GLuint maskID, int maskWidth, int maskHeight)
{
    if (maskID && maskWidth > 0 && maskHeight > 0)
        redeyePass(bitmap, maskID, maskWidth, maskHeight);
}

void QopMaskEffectWhiten(QopBitmap_t *bitmap, GLuint *texID)
{
    if (!bitmap || !bitmap->glData)
        return;
    renderProcessedTexture(bitmap, texID, QopGLWhiten);
}

void QopMaskEffectRedeye(QopBitmap_t *bitmap, GLuint *texID)
{
    if (!bitmap || !bitmap->glData)
        return;
    renderProcessedTexture(bitmap, texID, QopGLRedeye);
}

void QopMaskEffectRedeyeUnderMask(QopBitmap_t *bitmap, GLuint maskID, int maskWidth, int maskHeight, GLuint *texID)
{
    if (!bitmap || !bitmap->glData || !maskID || maskWidth <= 0 || maskHeight <= 0)
        return;
    renderProcessedTexture(bitmap, texID, [&](QopBitmap_t *image) {
        QopGLRedeyeUnderMask(image, maskID, maskWidth, maskHeight);
    });
}

void QopMaskEffectDesaturateProcess(QopBitmap_t *bitmap, GLuint *texID)
{
    if (!bitmap)
        return;
    if (bitmap->glData) {
        renderProcessedTexture(bitmap, texID, [](QopBitmap_t *image) {
            QopColorMatrix_t cm;
            QopColorMatrixSetIdentity(cm);
            QopColorMatrixAdjSaturation(cm, 0.0f);
            QopBitmapColorMatrixTransform(image, cm);
        });
    }
    // The brush session's effect: its masked redraw finishes it.
    QopBitmapBeginGLEffectIfEnabled(bitmap);
}

}
