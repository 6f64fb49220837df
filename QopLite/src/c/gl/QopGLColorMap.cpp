// GPU lookup-table passes: the per-channel colour map and the intensity map.
#include "QopLite/QopGLColor.h"

#include "QopLite/QopGL.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"
#include "gl/QopGLHelpers.h"

#include <cstdio>

namespace {

// One None pass of a program that reads the table from a map texture on a claimed unit.
template <class Program, class Extra>
void mapPass(const QopHistMap_t *map, QopGLData_t *glData, Program *program, QopGLSetupFunction setup,
             const char *fragmentShader, Extra extra)
{
    QopGLLoadShaderProgramIfNecessary(&program->programID, setup, VertexShader, fragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    const int unit = QopGLClaimFreeTexture(glData);
    if (unit < 0) {
        std::printf("No free texture unit for the lookup table: the pass is skipped.\n");
        return;
    }
    // The table texture is made before the render starts; createColorMapTexture leaves unit 0
    // active again.
    GLuint mapTexture = createColorMapTexture(map->r, map->g, map->b, glData, static_cast<GLuint>(unit));
    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNone);
    glUniform1i(static_cast<GLint>(program->colorMapSamplerSlot), unit);
    // extra runs between the start and the finish, while the program is in use, to set uniforms
    // that only some programs have.
    extra(program);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, true);
    // Unbinds and deletes on the claimed unit, returns to unit 0, then frees the unit for the next
    // claim.
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &mapTexture);
    glActiveTexture(GL_TEXTURE0);
    QopGLResetTextureToFree(glData, unit);
}

} // namespace

extern "C" {

// Builds a 1 x 256 texture whose row i holds entry i of the red, green and blue tables, so each
// array must have 256 entries; alpha is 0. Nearest filtering and clamping make each lookup return
// a single entry unblended. The texture is created on unit texIndex, and unit 0 is active again on
// return.
GLuint createColorMapTexture(const uint8_t *red, const uint8_t *green, const uint8_t *blue, QopGLData_t *glData,
                             GLuint texIndex)
{
    // Holds 256 texels of 4 bytes each. Each row is 4 bytes, so the default unpack alignment needs
    // no padding.
    uint8_t texels[256][4];
    for (int i = 0; i < 256; ++i) {
        texels[i][0] = red[i];
        texels[i][1] = green[i];
        texels[i][2] = blue[i];
        texels[i][3] = 0;
    }
    glActiveTexture(QopGLGetTextureEnumForIndex(static_cast<int>(texIndex)));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    QopGLSetCurrentlyBoundTexture2DProperties(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glActiveTexture(GL_TEXTURE0);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    return texture;
}

void QopGLAddColorMap(const QopHistMap_t *map, QopGLData_t *glData)
{
    if (!map || !glData)
        return;
    mapPass(map, glData, &glData->glPrograms.colorMapProgram, QopGLSetupColorMapProgram, ColorMapFragmentShader,
            [](QopGLColorMapProgram_t *) {});
}

// Normal, Overlay and Multiply each have their own program; any other mode prints a message and
// skips the pass. alpha is narrowed to float and sent as the intensity uniform.
void QopGLAddIntensityMap(const QopHistMap_t *map, QopBlendMode_t blendMode, double alpha, QopGLData_t *glData)
{
    if (!map || !glData)
        return;
    QopGLIntensityMapProgram_t *program;
    const char *fragmentShader;
    switch (blendMode) {
    case QopBlendModeNormal:
        program = &glData->glPrograms.intensityMapProgram;
        fragmentShader = IntensityMapFragmentShader;
        break;
    case QopBlendModeOverlay:
        program = &glData->glPrograms.intensityMapOverlayProgram;
        fragmentShader = IntensityMapOverlayFragmentShader;
        break;
    case QopBlendModeMultiply:
        program = &glData->glPrograms.intensityMapMultiplyProgram;
        fragmentShader = IntensityMapMultiplyFragmentShader;
        break;
    default:
        std::printf("The blend mode you're trying to use isn't implemented in GL yet in QopGLAddIntensityMap.\n");
        return;
    }
    const float intensity = static_cast<float>(alpha);
    mapPass(map, glData, program, QopGLSetupIntensityMapProgram, fragmentShader,
            [intensity](QopGLIntensityMapProgram_t *p) {
                glUniform1f(static_cast<GLint>(p->intensitySlot), intensity);
            });
}

}
