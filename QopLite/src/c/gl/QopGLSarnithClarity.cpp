// GPU clarity: the local grey averages of the image before and after its tone table, each a box
// blur of the grey image, drive one pass that moves each pixel by the table's local change and
// sharpens it against its own local average.
#include "QopLite/QopGLEnhance.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopColorMatrix.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "QopLite/QopGLConvolution.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Makes an uninitialised RGBA texture of the given size, linearly filtered and clamped at the
// edges, so blur taps near the border repeat the edge pixel instead of wrapping round. It is bound
// on the given unit only while its parameters and storage are set, then unbound, and unit 0 is
// made active again. The caller owns the name and must delete it.
GLuint createEmptyTexture(int unit, GLsizei width, GLsizei height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    QopGLSetCurrentlyBoundTexture2DProperties(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

} // namespace

extern "C" {

// Leaves in outTexture a box-blurred grey copy of inTexture. The image is first copied into
// spareTexture, then the two box passes and the zero-saturation colour pass take their source and
// target from the read/write pair. The window is 2*winSize+1 pixels on each axis, so winSize 3
// averages a 7 by 7 square centred on each pixel. Both spare and out are overwritten and must be
// the image's size.
void QopGLAvgGrayImage(QopBitmap_t *bitmap, GLuint inTexture, GLuint spareTexture, GLuint outTexture, int winSize)
{
    QopGLData_t *glData = bitmap->glData;
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    // The copy reads inTexture and writes spareTexture, so inTexture itself is never drawn into.
    objects.readTexture = inTexture;
    objects.writeTexture = spareTexture;
    QopGLDrawCurrentBitmapIdentity(glData);
    // After the copy, spare holds the image and becomes the source, with out as the target.
    objects.processedTexture1 = objects.readTexture = spareTexture;
    objects.processedTexture2 = objects.writeTexture = outTexture;
    QopGLAddBoxBlur(2 * winSize + 1, QopGLConvolutionDirectionHorizontal, glData);
    QopGLAddBoxBlur(2 * winSize + 1, QopGLConvolutionDirectionVertical, glData);
    QopColorMatrix_t grey;
    QopColorMatrixSetIdentity(grey);
    // Saturation 0 collapses every pixel to its grey value, so the averages compare brightness
    // only.
    QopColorMatrixAdjSaturation(grey, 0.0f);
    QopBitmapColorMatrixTransform(bitmap, grey);
    // A box that factors into several passes leaves an even count of passes behind it; the
    // average must still end in outTexture.
    if (objects.readTexture != outTexture)
        QopGLDrawCurrentBitmapIdentity(glData);
}

// Runs the tone table on the current image only to measure it. The grey averages of the image
// after and before the table go into two temporary textures, and the final pass draws from the
// image as it was, with those averages, gain and sharpenAmount handed to the shader. dWindow is
// the half-width given to QopGLAvgGrayImage. If the program fails to load or two texture units
// cannot be claimed, the function returns without drawing.
void QopGLApplyClarity(QopBitmap_t *bitmap, const QopHistMap_t *histMap, int dWindow, float gain,
                       float sharpenAmount)
{
    QopGLData_t *glData = bitmap->glData;
    QopGLSarnithClarityProgram_t *program = &glData->glPrograms.sarnithClarityProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGLSetupSarnithClarityProgram, VertexShader,
                                      SarnithClarityFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    QopGLRenderingObjects_t &objects = glData->glRenderingObjects;
    // The read, write and processed textures are saved now because the table pass and both
    // averaging calls reassign them; they are put back before the final pass.
    const GLuint processed1 = objects.processedTexture1;
    const GLuint processed2 = objects.processedTexture2;
    const GLuint before = objects.readTexture;
    const GLuint scratch = objects.writeTexture;

    // Two units are needed at once, one per average. If either claim fails, both are handed back
    // and nothing is drawn.
    const int outUnit = QopGLClaimFreeTexture(glData);
    const int spareUnit = QopGLClaimFreeTexture(glData);
    if (outUnit < 0 || spareUnit < 0) {
        std::fputs("QopGLApplyClarity: no free texture unit\n", stderr);
        QopGLResetTextureToFree(glData, outUnit);
        QopGLResetTextureToFree(glData, spareUnit);
        return;
    }

    // After the table pass the read texture holds the mapped image; only its name is kept, for
    // averaging.
    QopBitmapHistogramTransform(bitmap, histMap);
    const GLuint mapped = objects.readTexture;
    const GLsizei width = static_cast<GLsizei>(glData->glImageData.width);
    const GLsizei height = static_cast<GLsizei>(glData->glImageData.height);
    GLuint out = createEmptyTexture(outUnit, width, height);
    GLuint spare = createEmptyTexture(spareUnit, width, height);

    // The mapped average lands in out, with spare as scratch. Only after that can spare take the
    // average of the original image, with the saved write texture as its scratch, so the two calls
    // must stay in this order.
    QopGLAvgGrayImage(bitmap, mapped, spare, out, dWindow);
    QopGLAvgGrayImage(bitmap, before, scratch, spare, dWindow);

    // Pointing the pass back at the saved textures makes the final draw read the image as it was
    // before the table, which reaches the output only through the average held in out.
    objects.readTexture = before;
    objects.writeTexture = scratch;
    objects.processedTexture1 = processed1;
    objects.processedTexture2 = processed2;

    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    // spare (the original's average) and out (the mapped average) are bound on their claimed
    // units, and the samplers are given those unit indices; unit 0 is made active again
    // afterwards.
    glActiveTexture(QopGLGetTextureEnumForIndex(spareUnit));
    glBindTexture(GL_TEXTURE_2D, spare);
    glActiveTexture(QopGLGetTextureEnumForIndex(outUnit));
    glBindTexture(GL_TEXTURE_2D, out);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(static_cast<GLint>(program->avgImgSamplerSlot), spareUnit);
    glUniform1i(static_cast<GLint>(program->effectedAvgImgSamplerSlot), outUnit);
    glUniform1f(static_cast<GLint>(program->gainSlot), gain);
    glUniform1f(static_cast<GLint>(program->sharpenAmountSlot), sharpenAmount);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);

    // Each unit is unbound before it is freed, and the textures are deleted only after that, so no
    // unit is left holding a deleted name; nothing is kept between calls.
    for (int unit : {spareUnit, outUnit}) {
        glActiveTexture(QopGLGetTextureEnumForIndex(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        QopGLResetTextureToFree(glData, unit);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &out);
    glDeleteTextures(1, &spare);
}

}
