// GPU passes of the box-hybrid filter: a box of width w as a cascade of 3-, 5- and 7-tap box passes
// (strides 1, 3, 3 x 5, ... so the boxes multiply), then one 9-tap Gaussian pass at a spacing of w.
#include "QopLite/QopGLConvolution.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopConvolution.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cassert>
#include <initializer_list>

namespace {

// Divides out every factor of 3, 5 and 7 and checks that 1 is left: 45 = 3 x 3 x 5 passes and 22
// fails. n = 1 also counts as a product.
bool isProductOf357(int n)
{
    for (int f : {3, 5, 7})
        while (n % f == 0)
            n /= f;
    return n == 1;
}

struct BoxProgramSource {
    const char *vertex;
    const char *fragment;
};

// Per tap count (3, 5, 7): horizontal and vertical sources.
constexpr BoxProgramSource kBoxHorizontal[3] = {
    {ConvolutionHorizontalBoxBlur3VertexShader, ConvolutionBoxBlur3FragmentShader},
    {ConvolutionHorizontalBoxBlur5VertexShader, ConvolutionBoxBlur5FragmentShader},
    {ConvolutionHorizontalBoxBlur7VertexShader, ConvolutionBoxBlur7FragmentShader},
};
constexpr BoxProgramSource kBoxVertical[3] = {
    {ConvolutionVerticalBoxBlur3VertexShader, ConvolutionBoxBlur3FragmentShader},
    {ConvolutionVerticalBoxBlur5VertexShader, ConvolutionBoxBlur5FragmentShader},
    {ConvolutionVerticalBoxBlur7VertexShader, ConvolutionBoxBlur7FragmentShader},
};

// index 0, 1 and 2 pick the 3-, 5- and 7-tap program for the direction, in the same order as
// kBoxHorizontal and kBoxVertical.
QopGLBoxBlurProgram_t *boxProgram(QopGLData_t *glData, QopGLConvolutionDirection direction, int index)
{
    QopGLPrograms_t &p = glData->glPrograms;
    if (direction == QopGLConvolutionDirectionHorizontal) {
        QopGLBoxBlurProgram_t *programs[3] = {&p.horizontalBoxBlur3Program, &p.horizontalBoxBlur5Program,
                                              &p.horizontalBoxBlur7Program};
        return programs[index];
    }
    QopGLBoxBlurProgram_t *programs[3] = {&p.verticalBoxBlur3Program, &p.verticalBoxBlur5Program,
                                          &p.verticalBoxBlur7Program};
    return programs[index];
}

// One pass that samples its input with linear filtering, which goes back to nearest afterwards.
template <typename SetUniforms>
void drawLinear(GLuint programID, QopGLSharedUniformsAndAttribs_t *shared, QopGLData_t *glData, SetUniforms setUniforms)
{
    glUseProgram(programID);
    QopGLStartRender(programID, shared, glData, QopGLBlendModeNone);
    const GLuint sampled = glData->glRenderingObjects.readTexture; // bound on unit 0 by the start
    QopGLSetCurrentlyBoundTexture2DFilterProperties(GL_LINEAR, GL_LINEAR);
    setUniforms();
    QopGLFinishRender(shared, glData, 1, true);
    glActiveTexture(GL_TEXTURE0);
    // The texture id was read before the finish, so the texture set back to nearest on unit 0 is
    // the one this pass sampled.
    glBindTexture(GL_TEXTURE_2D, sampled);
    QopGLSetCurrentlyBoundTexture2DFilterProperties(GL_NEAREST, GL_NEAREST);
}

// Gives one texel in texture coordinates along the direction; a zero extent gives 0 instead of
// dividing by zero.
float texelSize(const QopGLData_t *glData, QopGLConvolutionDirection direction)
{
    const GLuint extent =
        direction == QopGLConvolutionDirectionHorizontal ? glData->glImageData.width : glData->glImageData.height;
    return extent ? 1.0f / static_cast<float>(extent) : 0.0f;
}

} // namespace

extern "C" {

// Worked example, number = 11: the candidates 11, 10 and 12 fail, and 9 = 3 x 3 succeeds, giving
// factors {2, 0, 0}. For number = 2, the candidates 2 and 1 are skipped and the search stops at 3
// with {1, 0, 0}. outDiff is never written.
void QopGLGet357FactorsOfClosestFactorableNumber(int number, int *outDiff, int *factors)
{
    (void)outDiff;
    factors[0] = factors[1] = factors[2] = 0;
    // number, number - 1, number + 1, number - 2, ...; upward candidates always reach 3 or more.
    int candidate = number;
    for (int step = 0;; ++step) {
        // Odd steps go below number and even steps above it, so step 1 gives number - 1, step 2
        // number + 1 and step 3 number - 2.
        candidate = step % 2 ? number - (step + 1) / 2 : number + step / 2;
        if (candidate >= 3 && isProductOf357(candidate))
            break;
    }
    const int primes[3] = {3, 5, 7};
    for (int i = 0; i < 3; ++i)
        while (candidate % primes[i] == 0) {
            candidate /= primes[i];
            ++factors[i];
        }
}

// Sizes below 2 draw nothing. Otherwise the size is rounded to the nearest product of 3, 5 and 7,
// and all three programs for the direction are loaded even when a factor count is zero.
void QopGLAddBoxBlur(int size, QopGLConvolutionDirection direction, QopGLData_t *glData)
{
    if (size < 2)
        return;
    int factors[3];
    QopGLGet357FactorsOfClosestFactorableNumber(size, nullptr, factors);
    const BoxProgramSource *sources = direction == QopGLConvolutionDirectionHorizontal ? kBoxHorizontal : kBoxVertical;
    for (int i = 0; i < 3; ++i) {
        QopGLBoxBlurProgram_t *program = boxProgram(glData, direction, i);
        QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupBoxBlurProgram, sources[i].vertex,
                                          sources[i].fragment, glData, false);
    }
    if (glData->state == QopGLStateFailed)
        return;
    float stride = texelSize(glData, direction);
    const int taps[3] = {3, 5, 7};
    for (int i = 0; i < 3; ++i) {
        QopGLBoxBlurProgram_t *program = boxProgram(glData, direction, i);
        // Worked example, size 45 = 3 x 3 x 5: a 3-tap pass at stride 1 texel, another 3-tap pass
        // at 3 and a 5-tap pass at 9 make a 45-texel box, with the stride ending at 45.
        for (int pass = 0; pass < factors[i]; ++pass) {
            drawLinear(program->programID, &program->sharedUnisAndAttribs, glData,
                       [&] { glUniform1f(static_cast<GLint>(program->texelStrideSlot), stride); });
            stride *= static_cast<float>(taps[i]);
        }
    }
}

// Runs the box cascade when size is above 1, then one 9-tap Gaussian pass whose taps are size
// texels apart (one texel when size is 0 or 1). convolutionData must hold at least five weights,
// and they reach the uniforms in reverse: weight0 comes from index 4 and weight4 from index 0.
void QopGLAddConvolution(const float *convolutionData, int size, QopGLConvolutionDirection direction,
                         QopGLData_t *glData)
{
    if (size > 1)
        QopGLAddBoxBlur(size, direction, glData);
    QopGLGaussianBlurProgram_t *program = direction == QopGLConvolutionDirectionHorizontal
                                              ? &glData->glPrograms.gaussianBlurHorizontalProgram
                                              : &glData->glPrograms.gaussianBlurVerticalProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupGaussianBlurProgram,
                                      direction == QopGLConvolutionDirectionHorizontal
                                          ? ConvolutionHorizontalGaussian9VertexShader
                                          : ConvolutionVerticalGaussian9VertexShader,
                                      ConvolutionGaussian9FragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    const float spacing = static_cast<float>(size == 0 ? 1 : size);
    drawLinear(program->programID, &program->sharedUnisAndAttribs, glData, [&] {
        glUniform1f(static_cast<GLint>(program->texelStrideSlot), texelSize(glData, direction) * spacing);
        glUniform1f(static_cast<GLint>(program->weight0Slot), convolutionData[4]);
        glUniform1f(static_cast<GLint>(program->weight1Slot), convolutionData[3]);
        glUniform1f(static_cast<GLint>(program->weight2Slot), convolutionData[2]);
        glUniform1f(static_cast<GLint>(program->weight3Slot), convolutionData[1]);
        glUniform1f(static_cast<GLint>(program->weight4Slot), convolutionData[0]);
    });
}

// Blurs in both directions inside one effect under QopGLRenderingModeReadSourceWriteNone, hands
// back the read texture left by the second pass, and restores the caller's mode. The assert
// requires that no effect is open, because the mode must not change inside one.
void QopConvolutionEffectBlurProcess(QopBitmap_t *bitmap, GLuint *texID)
{
    QopGLData_t *glData = bitmap->glData;
    if (!glData)
        return;
    assert(glData->effectDepth == 0 && "the rendering mode may only change with no effect open");
    const QopGLRenderingMode mode = glData->renderingMode;
    glData->renderingMode = QopGLRenderingModeReadSourceWriteNone;
    QopBitmapBeginGLEffectIfEnabled(bitmap);
    QopBoxHybridSharpenX(bitmap, -100.0f);
    QopBoxHybridSharpenY(bitmap, -100.0f);
    *texID = glData->glRenderingObjects.readTexture;
    QopBitmapEndGLEffectIfEnabled(bitmap);
    glData->renderingMode = mode;
}

// Runs the same two blur passes inside one effect; when GL data exists, it then draws through the
// mask texture maskID before the effect closes.
void QopConvolutionEffectBlurWithGLMask(QopBitmap_t *bitmap, GLuint maskID)
{
    QopBitmapBeginGLEffectIfEnabled(bitmap);
    QopBoxHybridSharpenX(bitmap, -100.0f);
    QopBoxHybridSharpenY(bitmap, -100.0f);
    if (bitmap->glData)
        QopGLDrawBitmapWithGLMask(bitmap, maskID);
    QopBitmapEndGLEffectIfEnabled(bitmap);
}

}
