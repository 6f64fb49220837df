// GPU passes of the legacy recipe effects: gritty dots and the selective black and white.
#include "QopLite/QopGLColor.h"

#include "QopLite/QopGL.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cstdio>

extern "C" {

// Draws the dots over the current image with normal blending. dotAlpha goes straight to the
// shader, and the image width and height are sent as floats. Returns without drawing when the
// program fails to load or no texture unit is free.
void QopGLGrittyDots(QopBitmap_t *bitmap, float dotAlpha)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLGrittyDotsProgram_t *program = &glData->glPrograms.grittyDotsProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupGrittyDotsProgram, VertexShader,
                                      SarnithGrittyDotsFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    // The dots overlay white on the pixel beneath, so the program reads the current result while
    // blending over it. Sampling the texture being drawn into is undefined in GL, so the result is
    // copied first: the copy is drawn over while the previous result is read.
    const int unit = QopGLClaimFreeTexture(glData);
    if (unit < 0) {
        std::printf("No free texture unit for the gritty dots: the pass is skipped.\n");
        return;
    }
    // The name is taken before the identity copy, which reassigns the read and write textures;
    // after the copy, previous is no longer the texture drawn into.
    const GLuint previous = glData->glRenderingObjects.readTexture;
    QopGLDrawCurrentBitmapIdentity(glData);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNormal);
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, previous);
    glActiveTexture(GL_TEXTURE0);
    // The shared sampler is pointed at the claimed unit holding previous rather than at the
    // texture being drawn into.
    glUniform1i(static_cast<GLint>(program->sharedUnisAndAttribs.samplerSlot), unit);
    glUniform1f(static_cast<GLint>(program->widthSlot), static_cast<float>(glData->glImageData.width));
    glUniform1f(static_cast<GLint>(program->heightSlot), static_cast<float>(glData->glImageData.height));
    glUniform1f(static_cast<GLint>(program->alphaSlot), dotAlpha);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, false);
    // Blending turned on by the normal blend mode is switched off so later draws are not blended.
    glDisable(GL_BLEND);
    // The claimed unit is unbound before it is freed so previous does not stay bound on it.
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    QopGLResetTextureToFree(glData, unit);
}

// Picks one of two programs by blend mode, Normal or Overlay; any other mode returns without
// drawing. Both records use the same set-up function, so the same uniforms are sent either way.
// weights must hold six floats, sent together as one array uniform.
void QopGLStilbrushSatBW(QopBitmap_t *bitmap, const float weights[6], float transitionWidth, float regionWidth,
                         bool saturationMode, float alpha, QopBlendMode_t blendMode)
{
    if (!bitmap || !bitmap->glData || !weights)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLStilbrushSatBWProgram_t *program;
    const char *fragmentShader;
    if (blendMode == QopBlendModeNormal) {
        program = &glData->glPrograms.stilbrushSatBWProgram;
        fragmentShader = SarnithStilbrushSatBWShader;
    } else if (blendMode == QopBlendModeOverlay) {
        program = &glData->glPrograms.stilbrushSatBWOverlayProgram;
        fragmentShader = SarnithStilbrushSatBWOverlayShader;
    } else {
        return;
    }
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupStilbrushSatBWProgram, VertexShader,
                                      fragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    glUniform1f(static_cast<GLint>(program->transitionWidthSlot), transitionWidth);
    glUniform1f(static_cast<GLint>(program->regionWidthSlot), regionWidth);
    glUniform1fv(static_cast<GLint>(program->weightsSlot), 6, weights);
    // The flag is sent as the integer 1 or 0.
    glUniform1i(static_cast<GLint>(program->saturationModeSlot), saturationMode ? 1 : 0);
    glUniform1f(static_cast<GLint>(program->alphaSlot), alpha);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
}

}
