// GPU passes of the border engine: the inset styles and the vignette as full-image passes, the
// hard-random frame from a texture of its four lines, and the side styles as triangle strips
// drawn straight over the current result.
#include "QopLite/QopGLBorders.h"

#include "QopGLInternal.h"

#include "QopLite/QopAlloc.h"
#include "QopLite/QopGL.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using qopgl::slot;

// Strip vertices: x, y (clip space), alpha, and a fourth float nobody reads (16-byte stride).
constexpr int kFloatsPerVertex = 4;
// Both attribute pointers in drawStrip step by this stride: position starts at the vertex and
// alpha starts two floats in. buildVertices sizes each vertex with the same float count, so
// putVertex, drawStrip and the allocations all change together if the layout does.
constexpr GLsizei kStride = kFloatsPerVertex * sizeof(float);

// A clip coordinate from a pixel coordinate p across a side of m pixels: pixel centres, so that
// the rasteriser samples the strip where the CPU walk evaluates each pixel. Lines far beyond the
// image (huge amplitudes, infinite noise draws) stay finite for the rasteriser; anything past +-2
// is clipped away all the same.
inline float clipOf(float p, int m)
{
    // Worked example with m = 4: p = 0 gives (0 + 1) / 4 - 1 = -0.75, the first pixel centre. p =
    // -0.5, the leading edge, gives -1, and p = 3.5, the trailing edge, gives +1.
    const float c = (2.0f * p + 1.0f) / static_cast<float>(m) - 1.0f;
    // Only NaN fails c == c, and it lands on the clip-space centre; infinities go on to the clamp
    // below.
    if (!(c == c))
        return 0.0f;
    return std::clamp(c, -1.0e4f, 1.0e4f);
}

// Uses the same guard as clipOf, but for strip alphas: NaN becomes 0 and huge or infinite values
// are held to +-1e4. Values just above 1, such as a ramp continued past its end, pass through
// unchanged.
inline float finiteAlpha(float a)
{
    if (!(a == a))
        return 0.0f;
    return std::clamp(a, -1.0e4f, 1.0e4f);
}

// n is the length of the run along the side, and m is the image extent across it, the value clipOf
// divides by.
struct StripSide {
    int n, m;
    bool vertical; // left and right sides run along the rows
    float dirMult; // +1 for left and top (inwards is +), -1 for bottom and right
    float edge;    // pixel coordinate of the side's outer border (half a pixel outside its edge pixels)
};

// Sides 0 and 3 are the vertical ones, and sides 0 and 1 the leading ones. For W = 100 and H = 50,
// side 3 gives n = 50, m = 100, dirMult -1 and edge 99.5, while side 1 gives n = 100, m = 50,
// dirMult +1 and edge -0.5.
StripSide stripSide(int side, int W, int H)
{
    const bool vertical = side == 0 || side == 3;
    const bool leading = side == 0 || side == 1;
    const int m = vertical ? W : H;
    return {vertical ? H : W, m, vertical, leading ? 1.0f : -1.0f, leading ? -0.5f : static_cast<float>(m) - 0.5f};
}

// One strip vertex pair per run position at the pixel centres, plus a pair at each end of the
// run (on the image border) so that the strip covers the whole run: n + 2 pairs.
inline int stripPairs(const StripSide &s) { return s.n + 2; }

// With n = 4, k = 0 and k = 5 sit on the image border at -1 and +1. k = 1 gives -0.75 and k = 4
// gives 0.75, the centres of run pixels 0 and 3.
inline float runClip(int k, int n)
{
    if (k == 0)
        return -1.0f;
    if (k == n + 1)
        return 1.0f;
    return (2.0f * static_cast<float>(k - 1) + 1.0f) / static_cast<float>(n) - 1.0f;
}

// The two border pairs reuse the nearest line sample: k = 0 reads index 0 and k = n + 1 reads n -
// 1. This keeps the strip's ends flat instead of reading outside the line.
inline int runIndex(int k, int n) { return std::clamp(k - 1, 0, n - 1); }

// Vertical sides run along y, so the run position becomes y and the across position becomes x;
// horizontal sides swap them.
inline void putVertex(float *v, const StripSide &s, float run, float across, float alpha)
{
    v[0] = s.vertical ? across : run;
    v[1] = s.vertical ? run : across;
    v[2] = alpha;
    v[3] = 0.0f;
}

// The pointers address client memory. This only works while no GL_ARRAY_BUFFER is bound and both
// attribute arrays are enabled, which is how QopGLBeginSideBorder leaves them; the program and
// colour are also whatever that call set.
void drawStrip(QopGLData_t *glData, const float *vertices, int count)
{
    const QopGLBorderSideProgram_t &program = glData->glPrograms.borderSideProgram;
    glVertexAttribPointer(program.positionSlot, 2, GL_FLOAT, GL_FALSE, kStride, vertices);
    glVertexAttribPointer(program.alphaSlot, 1, GL_FLOAT, GL_FALSE, kStride, vertices + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
}

// Allocates two vertices per pair, each kFloatsPerVertex floats. A false return means nothing was
// built, and the caller then gives up the side.
bool buildVertices(float **vertices, int pairs)
{
    return QopArrayBuild(reinterpret_cast<void **>(vertices), static_cast<size_t>(pairs) * 2,
                         kFloatsPerVertex * sizeof(float));
}

} // namespace

extern "C" {

// Runs one full-image pass with GL Normal blending. startColourPass fills colour from the
// QopColor_t; if it reports failure, the function returns before any uniform is set. The image
// size is sent as floats and the style as an int.
void QopGLAddBorderTheta(QopBitmap_t *bitmap, const QopColor_t *color, QopBorderStyle_t style, float dw,
                         float rFactor, float offsetL, float offsetR, float offsetT, float offsetB, float offsetX,
                         float offsetY, float lineScale, float dotScale)
{
    if (!bitmap || !bitmap->glData || !color)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLBorderThetaProgram_t *program = &glData->glPrograms.borderThetaProgram;
    float colour[4];
    if (!qopgl::startColourPass(glData, program, QopGlSetupBorderThetaProgram, BordersThetaFragmentShader, color,
                                QopGLBlendModeNormal, colour))
        return;
    glUniform1f(slot(program->dwSlot), dw);
    glUniform1f(slot(program->rFactorSlot), rFactor);
    glUniform1f(slot(program->widthSlot), static_cast<float>(bitmap->width));
    glUniform1f(slot(program->heightSlot), static_cast<float>(bitmap->height));
    glUniform1i(slot(program->borderStyleSlot), static_cast<int>(style));
    glUniform4fv(slot(program->borderColorSlot), 1, colour);
    glUniform1f(slot(program->linesScaleSlot), lineScale);
    glUniform1f(slot(program->dotScaleSlot), dotScale);
    glUniform1f(slot(program->offsetLSlot), offsetL);
    glUniform1f(slot(program->offsetRSlot), offsetR);
    glUniform1f(slot(program->offsetTSlot), offsetT);
    glUniform1f(slot(program->offsetBSlot), offsetB);
    glUniform1f(slot(program->offsetXSlot), offsetX);
    glUniform1f(slot(program->offsetYSlot), offsetY);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, false);
}

// Overlay and Multiply use programs whose shaders mix with the image themselves, so GL blending is
// None and blendsItself is passed to the finish. Every other mode falls back to the plain program
// with GL Normal blending, and a warning is printed unless the mode already was Normal.
void QopGLAddBorderVignette(QopBitmap_t *bitmap, const QopBorderParams_t *params)
{
    if (!bitmap || !bitmap->glData || !params)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLBorderVignetteProgram_t *program;
    const char *fragmentShader;
    bool blendsItself = true;
    switch (params->blendMode) {
    case QopBlendModeOverlay:
        program = &glData->glPrograms.borderVignetteOverlayProgram;
        fragmentShader = BordersVignetteOverlayFragmentShader;
        break;
    case QopBlendModeMultiply:
        program = &glData->glPrograms.borderVignetteMultiplyProgram;
        fragmentShader = BordersVignetteMultiplyFragmentShader;
        break;
    default:
        if (params->blendMode != QopBlendModeNormal)
            std::printf("\nWarning: The QopBlendMode you are trying to use in QopGLAddBorderVignette isn't "
                        "implemented yet. Using QopBlendModeNormal.");
        program = &glData->glPrograms.borderVignetteProgram;
        fragmentShader = BordersVignetteFragmentShader;
        blendsItself = false;
        break;
    }
    float colour[4];
    if (!qopgl::startColourPass(glData, program, QopGlSetupBorderVignetteProgram, fragmentShader, &params->color,
                                blendsItself ? QopGLBlendModeNone : QopGLBlendModeNormal, colour))
        return;
    glUniform1f(slot(program->widthSlot), static_cast<float>(bitmap->width));
    glUniform1f(slot(program->heightSlot), static_cast<float>(bitmap->height));
    glUniform1f(slot(program->vignetteScaleSlot), static_cast<float>(params->vignetteScale));
    // The dx_2 and dy_2 uniforms take half of params->dx and params->dy, computed in double before
    // narrowing: dx = 10 sends 5.
    glUniform1f(slot(program->dx_2Slot), static_cast<float>(params->dx * 0.5));
    glUniform1f(slot(program->dy_2Slot), static_cast<float>(params->dy * 0.5));
    glUniform4fv(slot(program->vignetteColorSlot), 1, colour);
    glUniform1i(slot(program->shouldStrecthSlot), params->stretch ? 1 : 0);
    glUniform1i(slot(program->shapeModeSlot), static_cast<int>(params->shapeMode));
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, blendsItself);
}

// Packs the four lines into a texture maxDim columns wide and 4 rows high, with rows 0 to 3
// holding left, right, top and bottom. Each value is first normalised as (value - trans) *
// multiplier, then split over the four bytes of its texel. The upload happens on unit texIndex,
// and unit 0 is active again on return; 0 is returned when the staging array cannot be built.
GLuint createLinesTexture(float width, float height, const float *lineL, const float *lineR, const float *lineT,
                          const float *lineB, float maxDim, double multiplier, double trans, GLuint texIndex)
{
    glActiveTexture(QopGLGetTextureEnumForIndex(static_cast<int>(texIndex)));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // maxDim is the larger image side, so one row fits either kind of line; the rows of the
    // shorter dimension fill only their first count columns.
    const size_t columns = static_cast<size_t>(maxDim);
    uint8_t *texels = nullptr;
    if (!QopArrayBuild(reinterpret_cast<void **>(&texels), columns * 4, 4)) {
        glActiveTexture(GL_TEXTURE0);
        return 0;
    }
    const auto pack = [&](size_t row, const float *line, size_t count) {
        // The k < columns test keeps a count beyond the truncated maxDim inside the row.
        for (size_t k = 0; k < count && k < columns; ++k) {
            const double v = (line[k] - trans) * multiplier;
            // f1, f2 and f3 are the fractional parts of v scaled by 2^8, 2^16 and 2^24.
            // Subtracting each finer part over 256 from the coarser one leaves each byte holding
            // only its own 8 bits. Worked example: v = 0.5 makes all three fractions 0, so the
            // first three bytes are 0 and the last is 0.5 * 255 = 127.
            const double f1 = v * 256.0 - std::floor(v * 256.0);
            const double f2 = v * 65536.0 - std::floor(v * 65536.0);
            const double f3 = v * 16777216.0 - std::floor(v * 16777216.0);
            uint8_t *texel = &texels[(row * columns + k) * 4];
            const double f2b = f2 - f3 / 256.0;
            const double f1b = f1 - f2b / 256.0;
            // Each part is scaled to 0..255, clamped and truncated, so a v outside 0..1 saturates
            // the last byte.
            const auto byte = [](double b) { return static_cast<uint8_t>(std::clamp(b * 255.0, 0.0, 255.0)); };
            texel[0] = byte(f3);
            texel[1] = byte(f2b);
            texel[2] = byte(f1b);
            texel[3] = byte(v - f1b / 256.0);
        }
    };
    // W and H truncate the float sizes. Left and right hold one value per row (H), and top and
    // bottom one per column (W).
    const size_t H = static_cast<size_t>(height), W = static_cast<size_t>(width);
    pack(0, lineL, H);
    pack(1, lineR, H);
    pack(2, lineT, W);
    pack(3, lineB, W);
    // Every row is columns * 4 bytes, always a multiple of four, so the default unpack alignment
    // reads the staging array without padding.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(columns), 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // glTexImage2D has already copied the texels into GL, so the staging array can be freed before
    // the draw.
    QopArrayFree(reinterpret_cast<void **>(&texels));
    // Nearest filtering keeps each texel's bytes intact. Linear filtering would blend neighbouring
    // packed values byte by byte and break the encoding.
    QopGLSetCurrentlyBoundTexture2DProperties(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

// Loads the program, starts a Normal-blended render, scans the four lines for their range, uploads
// them through createLinesTexture on a claimed unit and draws once. It then deletes the texture
// and frees the unit. lineL and lineR must hold H values, and lineT and lineB W values.
void QopGLAddBorderHardRand(QopBitmap_t *bitmap, const QopColor_t *color, float dw, float scale, float offset,
                            float randomSeed, float w2, float h2, const float *lineL, const float *lineR,
                            const float *lineT, const float *lineB)
{
    if (!bitmap || !bitmap->glData || !color || !lineL || !lineR || !lineT || !lineB)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLHardRandBorderProgram_t *program = &glData->glPrograms.hardRandProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGlSetupHardRandProgram, VertexShader,
                                      BordersHardRandFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    const size_t W = bitmap->width, H = bitmap->height;
    // Zero-sized images stop here, before any render starts and before lineL[0] is read below.
    if (W == 0 || H == 0)
        return;
    glUseProgram(program->programID);
    QopGLStartRender(program->programID, &program->sharedUnisAndAttribs, glData, QopGLBlendModeNormal);
    const float maxDim = static_cast<float>(std::max(W, H));
    // lowest becomes trans and highest - lowest the span of the normalisation; the scan covers all
    // 2H + 2W values.
    double lowest = lineL[0], highest = 0.0;
    const auto scan = [&](const float *line, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            lowest = std::min<double>(lowest, line[k]);
            highest = std::max<double>(highest, line[k]);
        }
    };
    scan(lineL, H);
    scan(lineR, H);
    scan(lineT, W);
    scan(lineB, W);
    // Four flat lines (amplitude and corner 0, as at effect intensity 0) have no range to scale:
    // every value is `trans` itself, stored as 0.
    const double multiplier = highest > lowest ? 1.0 / (highest - lowest) : 0.0;
    // The claimed unit holds the lines texture for the draw and is released at the end through
    // QopGLResetTextureToFree.
    const int unit = QopGLClaimFreeTexture(glData);
    if (unit < 0) {
        std::printf("No free texture unit for the border lines: the pass is skipped.\n");
        return;
    }
    GLuint linesTexture = createLinesTexture(static_cast<float>(W), static_cast<float>(H), lineL, lineR, lineT, lineB,
                                             maxDim, multiplier, lowest, static_cast<GLuint>(unit));
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    // Binds on the claimed unit, then makes unit 0 active again so later texture calls reach the
    // pass's input there.
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, linesTexture);
    glActiveTexture(GL_TEXTURE0);
    float colour[4];
    QopGLFillFloatColorWithQopColorVals(colour, color);
    glUseProgram(program->programID);
    // The sampler takes the plain unit index, not the GL_TEXTUREn enum used for glActiveTexture.
    glUniform1i(slot(program->linesSamplerSlot), unit);
    glUniform1f(slot(program->heightSlot), static_cast<float>(H));
    glUniform1f(slot(program->widthSlot), static_cast<float>(W));
    // Both multipliers are 1 / maxDim because both kinds of line share one texture maxDim texels
    // wide: with W = 800 and H = 600, each is 1 / 800.
    glUniform1f(slot(program->widthTexCoordMultSlot), 1.0f / maxDim);
    glUniform1f(slot(program->heightTexCoordMultSlot), 1.0f / maxDim);
    glUniform1f(slot(program->h2Slot), h2);
    glUniform1f(slot(program->w2Slot), w2);
    glUniform1f(slot(program->offsetSlot), offset);
    glUniform1f(slot(program->dwSlot), dw);
    glUniform4fv(slot(program->colorSlot), 1, colour);
    glUniform1f(slot(program->scaleSlot), scale);
    // The shader receives the same multiplier and trans that the packing used, narrowed to float.
    glUniform1f(slot(program->floatMultSlot), static_cast<float>(multiplier));
    glUniform1f(slot(program->floatTransSlot), static_cast<float>(lowest));
    // A seed of 0 is sent as 1.
    glUniform1f(slot(program->randomSeedSlot), randomSeed == 0.0f ? 1.0f : randomSeed);
    QopGLFinishRender(&program->sharedUnisAndAttribs, glData, 1, false);
    // Unbinds, deletes and releases in this order, then returns to unit 0, so the unit is free and
    // empty for the next pass that claims it.
    glActiveTexture(QopGLGetTextureEnumForIndex(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &linesTexture);
    glActiveTexture(GL_TEXTURE0);
    QopGLResetTextureToFree(glData, unit);
}

// Opens a run of side-border draws. QopGLAddBorderSide and QopGLAddBorderDoubleSide set none of
// the program, colour, blending or attribute arrays, so they rely on this call having run first,
// and QopGLEndSideBorder must close the run.
void QopGLBeginSideBorder(QopBitmap_t *bitmap, const QopColor_t *color)
{
    if (!bitmap || !bitmap->glData || !color)
        return;
    QopGLData_t *glData = bitmap->glData;
    QopGLBorderSideProgram_t *program = &glData->glPrograms.borderSideProgram;
    QopGLLoadShaderProgramIfNecessary(&program->programID, QopGlSetupBorderSideProgram, BorderSideVertexShader,
                                      BorderSideFragmentShader, glData, false);
    if (glData->state == QopGLStateFailed)
        return;
    // The strips land on the effect's current result, never on the source or on whatever target
    // the last operation left attached.
    QopGLPrepareDrawOverCurrentResult(glData);
    glUseProgram(program->programID);
    // With buffer 0 bound, the attribute pointers in drawStrip are client memory addresses rather
    // than buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The viewport matches the GL image, so clip -1..1 spans exactly its pixels, as clipOf and
    // runClip assume.
    glViewport(0, 0, static_cast<GLsizei>(glData->glImageData.width), static_cast<GLsizei>(glData->glImageData.height));
    glEnableVertexAttribArray(program->positionSlot);
    glEnableVertexAttribArray(program->alphaSlot);
    glEnable(GL_BLEND);
    // Colour is mixed over the result by source alpha, while GL_ZERO, GL_ONE for alpha keeps the
    // destination alpha as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBlendEquation(GL_FUNC_ADD);
    float colour[4];
    QopGLFillFloatColorWithQopColorVals(colour, color);
    // The colour is set once for every strip of the run; the side calls never read their own
    // colour argument.
    glUniform4fv(slot(program->borderColorSlot), 1, colour);
}

// Draws one side as a triangle strip between the line and the image border. Each run position gets
// an inner vertex on the line (or at the ramp end) and an outer vertex on the border, with alpha
// interpolated between them. The colour, blend mode and style arguments are not read.
void QopGLAddBorderSide(QopBitmap_t *bitmap, const QopColor_t *, QopBlendMode_t, QopBorderStyle_t, const float *line,
                        float db, int side)
{
    if (!bitmap || !bitmap->glData || !line || side < 0 || side > 3)
        return;
    QopGLData_t *glData = bitmap->glData;
    // If the load in QopGLBeginSideBorder failed, there is no program to draw with.
    if (glData->state == QopGLStateFailed)
        return;
    const StripSide s = stripSide(side, static_cast<int>(bitmap->width), static_cast<int>(bitmap->height));
    if (s.n < 1 || s.m < 1)
        return;
    float *vertices = nullptr;
    const int pairs = stripPairs(s);
    if (!buildVertices(&vertices, pairs))
        return;
    // edgeClip is -1 for leading sides (edge -0.5) and +1 for trailing ones (edge m - 0.5).
    const float edgeClip = clipOf(s.edge, s.m);
    for (int k = 0; k < pairs; ++k) {
        const float run = runClip(k, s.n);
        const float L = line[runIndex(k, s.n)];
        float inner, edgeAlpha, innerAlpha;
        if (db != 0.0f) {
            // The CPU's ramp, 0 at L + db inwards and 1 at L - db, continued to the border.
            inner = L + s.dirMult * db;
            innerAlpha = 0.0f;
            // Worked example, left side with L = 10 and db = 2: inner sits at 12 with alpha 0, and
            // the border at -0.5 gets (10 + 0.5 + 2) / 4 = 3.125. Linear interpolation then
            // reaches 1 exactly at pixel 8, which is L - db.
            edgeAlpha = (s.dirMult * (L - s.edge) + db) / (2.0f * db);
        } else {
            // A hard edge: the CPU paints the whole pixels strictly before the line, so the strip
            // ends half way between the last of them and the next pixel centre (never on a
            // centre, where the rasteriser's tie rule would decide).
            inner = s.dirMult > 0.0f ? std::ceil(L) - 0.5f : std::floor(L) + 0.5f;
            // An infinite or NaN line leaves inner non-finite, so it falls back to L, which clipOf
            // then clamps or maps to 0.
            if (!std::isfinite(inner))
                inner = L;
            innerAlpha = edgeAlpha = 1.0f;
        }
        // Even vertices lie on the inner line and odd ones on the border, so each pair of
        // triangles fills the span between them at two neighbouring run positions.
        putVertex(&vertices[(2 * k) * kFloatsPerVertex], s, run, clipOf(inner, s.m), innerAlpha);
        putVertex(&vertices[(2 * k + 1) * kFloatsPerVertex], s, run, edgeClip, finiteAlpha(edgeAlpha));
    }
    // For n = 100 this is 102 pairs, or 204 vertices.
    drawStrip(glData, vertices, 2 * pairs);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    // glDrawArrays reads client arrays during the call, so the vertices can be freed right after
    // it.
    QopArrayFree(reinterpret_cast<void **>(&vertices));
}

// Draws a band between two lines as two strips that share a middle line. Each strip runs from its
// own line at alpha 0 to the midpoint at midAlpha, so alpha peaks along the middle.
void QopGLAddBorderDoubleSide(QopBitmap_t *bitmap, const QopColor_t *, QopBlendMode_t, QopBorderStyle_t,
                              const float *lineA, const float *lineB, float db, int side)
{
    if (!bitmap || !bitmap->glData || !lineA || !lineB || side < 0 || side > 3)
        return;
    QopGLData_t *glData = bitmap->glData;
    if (glData->state == QopGLStateFailed)
        return;
    const StripSide s = stripSide(side, static_cast<int>(bitmap->width), static_cast<int>(bitmap->height));
    if (s.n < 1 || s.m < 1)
        return;
    float *middle = nullptr, *stripA = nullptr, *stripB = nullptr;
    const int pairs = stripPairs(s);
    // middle holds a position and an alpha for each run pixel. If any allocation fails, all three
    // arrays are passed to QopArrayFree and the side is skipped.
    if (!QopArrayBuild(reinterpret_cast<void **>(&middle), static_cast<size_t>(s.n), 2 * sizeof(float)) ||
        !buildVertices(&stripA, pairs) || !buildVertices(&stripB, pairs)) {
        QopArrayFree(reinterpret_cast<void **>(&middle));
        QopArrayFree(reinterpret_cast<void **>(&stripA));
        QopArrayFree(reinterpret_cast<void **>(&stripB));
        return;
    }
    for (int j = 0; j < s.n; ++j) {
        middle[2 * j] = (lineA[j] + lineB[j]) / 2.0f;
        // Worked example, left side with lineA = 20, lineB = 10 and db = 5: the middle is 15 and
        // its alpha is (20 - 10) / 10 = 1. With db = 0 the quotient is infinite or NaN, which
        // finiteAlpha turns into +-1e4 or 0.
        middle[2 * j + 1] = finiteAlpha((lineA[j] - lineB[j]) * s.dirMult / (2.0f * db));
    }
    for (int k = 0; k < pairs; ++k) {
        const float run = runClip(k, s.n);
        const int j = runIndex(k, s.n);
        const float mid = clipOf(middle[2 * j], s.m), midAlpha = middle[2 * j + 1];
        putVertex(&stripA[(2 * k) * kFloatsPerVertex], s, run, clipOf(lineA[j], s.m), 0.0f);
        putVertex(&stripA[(2 * k + 1) * kFloatsPerVertex], s, run, mid, midAlpha);
        putVertex(&stripB[(2 * k) * kFloatsPerVertex], s, run, clipOf(lineB[j], s.m), 0.0f);
        putVertex(&stripB[(2 * k + 1) * kFloatsPerVertex], s, run, mid, midAlpha);
    }
    // Both strips use the program, colour and blending set by QopGLBeginSideBorder.
    drawStrip(glData, stripA, 2 * pairs);
    drawStrip(glData, stripB, 2 * pairs);
    QopGLFinishAndPauseExecutionIfNecessary(glData);
    QopArrayFree(reinterpret_cast<void **>(&middle));
    QopArrayFree(reinterpret_cast<void **>(&stripA));
    QopArrayFree(reinterpret_cast<void **>(&stripB));
}

// Closes the run opened by QopGLBeginSideBorder. It switches blending off and rebinds the
// offscreen framebuffer and the glBuffers vertex and index buffers in place of the bindings the
// strips used.
void QopGLEndSideBorder(QopBitmap_t *bitmap)
{
    if (!bitmap || !bitmap->glData)
        return;
    QopGLData_t *glData = bitmap->glData;
    glDisable(GL_BLEND);
    // The strips' vertex arrays lived in client memory that is gone now; no later draw may read
    // through these attribute slots.
    const QopGLBorderSideProgram_t &program = glData->glPrograms.borderSideProgram;
    // The slots come from the loaded program, so they are only disabled when one exists.
    if (glData->state != QopGLStateFailed && program.programID != 0) {
        glDisableVertexAttribArray(program.positionSlot);
        glDisableVertexAttribArray(program.alphaSlot);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, glData->glRenderingObjects.offscreenFramebuffer);
    glBindBuffer(GL_ARRAY_BUFFER, glData->glBuffers.vertexBufferFlipped);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glData->glBuffers.indexBuffer);
}

} // extern "C"
