// Warm-up of a recipe: compiles, ahead of the first render, the GPU programs its processors may
// draw with, so that the first run of an effect does not stall on the shader compiler. Every
// program goes into its own record of the GPU record through the GL library's load-once
// function, warmed, so a program already loaded (by a pass, a group loader or an earlier warm-up)
// is never compiled twice, and a record whose failure latch is set loads nothing.
#include "QLPLJSONValues.h"
#include "QopLite/QLPL.h"
#include "QopLite/QopGLData.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"

#include <cstddef>

namespace {

// A program the warm-up may load: where its record lies in QopGLPrograms (the record starts with
// its programID), its set-up function and its vertex and fragment sources.
struct QLPLProgram {
    // A byte offset of the record inside QopGLPrograms. load adds it to the address of
    // glData->glPrograms and writes the record's leading GLuint through it.
    size_t recordOffset;
    // Handed unchanged to the load-once function. Several records share one set-up function, for
    // example the three vignettes or every flare program.
    QopGLSetupFunction setup;
    const char *vertexSource;
    // Records may share a fragment source: kDotMatrix and kBasicDots both use
    // DotMatrixFragmentShader with different vertex shaders. Each still has its own record, so
    // each is compiled once on its own.
    const char *fragmentSource;
};

// Builds a constexpr descriptor, so every table below is constant-initialised. A slot that is not
// a member of QopGLPrograms fails to compile.
#define QLPL_PROGRAM(slot, setup, vertex, fragment) QLPLProgram{offsetof(QopGLPrograms, slot), setup, vertex, fragment}

// Warmed only by the "original" processor.
constexpr QLPLProgram kBitmapIdentity = QLPL_PROGRAM(bitmapIdentityProgram, QopGLSetupBitmapIdentityProgram, VertexShader, BitmapIdentityFragmentShader);
constexpr QLPLProgram kColorMap = QLPL_PROGRAM(colorMapProgram, QopGLSetupColorMapProgram, VertexShader, ColorMapFragmentShader);
// Shared by "auto_colors_fade_max_color", "colorMatrixTransform", the colour-matrix legacy rows
// and clarity. After the first of these, the load-once function loads nothing more for it.
constexpr QLPLProgram kColorTransform = QLPL_PROGRAM(colorTransformProgram, QopGLSetupColorTransformProgram, VertexShader, ColorTransformFragmentShader);
constexpr QLPLProgram kColorBlendColor = QLPL_PROGRAM(colorBlendColorProgram, QopGLSetupColorBlendColorProgram, VertexShader, BitmapColorBlendColorFragmentShader);
constexpr QLPLProgram kNoise = QLPL_PROGRAM(noiseProgram, QopGlSetupNoiseProgram, VertexShader, NoiseFragmentShader);
// The three vignette descriptors differ only in their record and fragment source.
// QLPLPrewarmVignetteProcessor picks one by blend mode.
constexpr QLPLProgram kBorderVignette = QLPL_PROGRAM(borderVignetteProgram, QopGlSetupBorderVignetteProgram, VertexShader, BordersVignetteFragmentShader);
constexpr QLPLProgram kBorderVignetteOverlay = QLPL_PROGRAM(borderVignetteOverlayProgram, QopGlSetupBorderVignetteProgram, VertexShader, BordersVignetteOverlayFragmentShader);
constexpr QLPLProgram kBorderVignetteMultiply = QLPL_PROGRAM(borderVignetteMultiplyProgram, QopGlSetupBorderVignetteProgram, VertexShader, BordersVignetteMultiplyFragmentShader);
constexpr QLPLProgram kIntensityMap = QLPL_PROGRAM(intensityMapProgram, QopGLSetupIntensityMapProgram, VertexShader, IntensityMapFragmentShader);
constexpr QLPLProgram kIntensityMapOverlay = QLPL_PROGRAM(intensityMapOverlayProgram, QopGLSetupIntensityMapProgram, VertexShader, IntensityMapOverlayFragmentShader);
constexpr QLPLProgram kIntensityMapMultiply = QLPL_PROGRAM(intensityMapMultiplyProgram, QopGLSetupIntensityMapProgram, VertexShader, IntensityMapMultiplyFragmentShader);
// What flareProgram returns whenever a flare type and blend mode have no dedicated program.
constexpr QLPLProgram kFlareFallback = QLPL_PROGRAM(flareFallbackProgram, QopGLSetupFlareProgram, VertexShader, FlareFragmentShader);
constexpr QLPLProgram kFlareBlob = QLPL_PROGRAM(flareBlobProgram, QopGLSetupFlareProgram, VertexShader, FlareBlobFragmentShader);
constexpr QLPLProgram kFlareBlobOverlay = QLPL_PROGRAM(flareBlobOverlayProgram, QopGLSetupFlareProgram, VertexShader, FlareBlobOverlayFragmentShader);
constexpr QLPLProgram kFlareBlob2 = QLPL_PROGRAM(flareBlob2Program, QopGLSetupFlareProgram, VertexShader, FlareBlob2FragmentShader);
constexpr QLPLProgram kFlareBlob2Overlay = QLPL_PROGRAM(flareBlob2OverlayProgram, QopGLSetupFlareProgram, VertexShader, FlareBlob2OverlayFragmentShader);
constexpr QLPLProgram kFlareCornerflares = QLPL_PROGRAM(flareCornerflaresProgram, QopGLSetupFlareProgram, VertexShader, FlareCornerflaresFragmentShader);
constexpr QLPLProgram kFlareCornerflaresOverlay = QLPL_PROGRAM(flareCornerflaresOverlayProgram, QopGLSetupFlareProgram, VertexShader, FlareCornerflaresOverlayFragmentShader);
constexpr QLPLProgram kFlareAngleGaussian = QLPL_PROGRAM(flareAngleGaussianProgram, QopGLSetupFlareProgram, VertexShader, FlareAngleGaussianFragmentShader);
constexpr QLPLProgram kFlareGaussianThing = QLPL_PROGRAM(flareGaussianThingProgram, QopGLSetupFlareProgram, VertexShader, FlareGaussianThingFragmentShader);
constexpr QLPLProgram kFlareGaussianThing2 = QLPL_PROGRAM(flareGaussianThing2Program, QopGLSetupFlareProgram, VertexShader, FlareGaussianThing2FragmentShader);
constexpr QLPLProgram kFlareGaussianThing3Overlay = QLPL_PROGRAM(flareGaussianThing3OverlayProgram, QopGLSetupFlareProgram, VertexShader, FlareGaussianThing3OverlayFragmentShader);
constexpr QLPLProgram kBitmapBlend = QLPL_PROGRAM(bitmapBlendProgram, QopGLSetupBitmapBlendProgram, VertexShader, BitmapBlendFragmentShader);
constexpr QLPLProgram kBitmapBlendOverlay = QLPL_PROGRAM(bitmapBlendOverlayProgram, QopGLSetupBitmapBlendOverlayProgram, VertexShader, BitmapBlendOverlayFragmentShader);
constexpr QLPLProgram kBitmapBlendOverlayReverse = QLPL_PROGRAM(bitmapBlendOverlayReverseProgram, QopGLSetupBitmapBlendOverlayProgram, VertexShader, BitmapBlendOverlayReverseFragmentShader);
constexpr QLPLProgram kGradient = QLPL_PROGRAM(gradientProgram, QopGLSetupGrandientProgram, VertexShader, GradientFragmentShader);
constexpr QLPLProgram kGradientOverlay = QLPL_PROGRAM(gradientOverlayProgram, QopGLSetupGrandientProgram, VertexShader, GradientOverlayFragmentShader);
constexpr QLPLProgram kGradientLinearVignette = QLPL_PROGRAM(gradientLinearVignetteProgram, QopGLSetupGrandientProgram, VertexShader, GradientLinearVignetteFragmentShader);
// Used by QLPLLoadSideAndDoubleSide, which most border rows of the legacy table run.
constexpr QLPLProgram kBorderSide = QLPL_PROGRAM(borderSideProgram, QopGlSetupBorderSideProgram, BorderSideVertexShader, BorderSideFragmentShader);
constexpr QLPLProgram kBorderTheta = QLPL_PROGRAM(borderThetaProgram, QopGlSetupBorderThetaProgram, VertexShader, BordersThetaFragmentShader);
constexpr QLPLProgram kDotMatrix = QLPL_PROGRAM(dotMatrixProgram, QopGlSetupDotMatrixProgram, DotMatrixVertexShader, DotMatrixFragmentShader);
constexpr QLPLProgram kHardRand = QLPL_PROGRAM(hardRandProgram, QopGlSetupHardRandProgram, VertexShader, BordersHardRandFragmentShader);
// Same fragment source as kDotMatrix, but a separate record, so warming one does not warm the
// other.
constexpr QLPLProgram kBasicDots = QLPL_PROGRAM(basicDotsProgram, QopGlSetupBasicDotsProgram, BasicDotsVertexShader, DotMatrixFragmentShader);
constexpr QLPLProgram kLine = QLPL_PROGRAM(lineProgram, QopGlSetupLineProgram, LineVertexShader, LineFragmentShader);
constexpr QLPLProgram kRingFlare = QLPL_PROGRAM(ringFlareProgram, QopGlSetupRingFlareProgram, VertexShader, RingFlareFragmentShader);
constexpr QLPLProgram kStilbrushSatBW = QLPL_PROGRAM(stilbrushSatBWProgram, QopGLSetupStilbrushSatBWProgram, VertexShader, SarnithStilbrushSatBWShader);
constexpr QLPLProgram kStilbrushSatBWOverlay = QLPL_PROGRAM(stilbrushSatBWOverlayProgram, QopGLSetupStilbrushSatBWProgram, VertexShader, SarnithStilbrushSatBWOverlayShader);
constexpr QLPLProgram kGrittyDots = QLPL_PROGRAM(grittyDotsProgram, QopGLSetupGrittyDotsProgram, VertexShader, SarnithGrittyDotsFragmentShader);
constexpr QLPLProgram kSarnithClarity = QLPL_PROGRAM(sarnithClarityProgram, QopGLSetupSarnithClarityProgram, VertexShader, SarnithClarityFragmentShader);

// The GPU blur: the 3-, 5- and 7-tap box passes and the 9-tap Gaussian pass, both directions.
constexpr QLPLProgram kConvolution[] = {
    QLPL_PROGRAM(horizontalBoxBlur3Program, QopGLSetupBoxBlurProgram, ConvolutionHorizontalBoxBlur3VertexShader, ConvolutionBoxBlur3FragmentShader),
    QLPL_PROGRAM(verticalBoxBlur3Program, QopGLSetupBoxBlurProgram, ConvolutionVerticalBoxBlur3VertexShader, ConvolutionBoxBlur3FragmentShader),
    QLPL_PROGRAM(horizontalBoxBlur5Program, QopGLSetupBoxBlurProgram, ConvolutionHorizontalBoxBlur5VertexShader, ConvolutionBoxBlur5FragmentShader),
    QLPL_PROGRAM(verticalBoxBlur5Program, QopGLSetupBoxBlurProgram, ConvolutionVerticalBoxBlur5VertexShader, ConvolutionBoxBlur5FragmentShader),
    QLPL_PROGRAM(horizontalBoxBlur7Program, QopGLSetupBoxBlurProgram, ConvolutionHorizontalBoxBlur7VertexShader, ConvolutionBoxBlur7FragmentShader),
    QLPL_PROGRAM(verticalBoxBlur7Program, QopGLSetupBoxBlurProgram, ConvolutionVerticalBoxBlur7VertexShader, ConvolutionBoxBlur7FragmentShader),
    QLPL_PROGRAM(gaussianBlurHorizontalProgram, QopGLSetupGaussianBlurProgram, ConvolutionHorizontalGaussian9VertexShader, ConvolutionGaussian9FragmentShader),
    QLPL_PROGRAM(gaussianBlurVerticalProgram, QopGLSetupGaussianBlurProgram, ConvolutionVerticalGaussian9VertexShader, ConvolutionGaussian9FragmentShader),
};

#undef QLPL_PROGRAM

// Passes true as the last argument, the warmed flag that the load-once function receives. Whether
// anything is compiled is left to that function, which checks the record.
void load(QopGLData_t *glData, const QLPLProgram &program)
{
    // The offset counts bytes, so the arithmetic goes through an unsigned char pointer before the
    // cast. Example: a record at offset 24 lies 24 bytes past the start of glPrograms.
    GLuint *slot = reinterpret_cast<GLuint *>(reinterpret_cast<unsigned char *>(&glData->glPrograms) +
                                              program.recordOffset);
    QopGLLoadShaderProgramIfNecessary(slot, program.setup, program.vertexSource, program.fragmentSource, glData, true);
}

// No load reports failure directly. Every processor warm-up therefore reads glData->state after
// its loads and returns this as its result.
bool stillOk(const QopGLData_t *glData) { return glData->state == QopGLStateOk; }

using QLPLLoader = void (*)(QopGLData_t *glData);

// A loader of one program, for the table rows that name a single program outside the groups.
template <const QLPLProgram &program>
void loadOne(QopGLData_t *glData)
{
    // The template parameter is a reference to a namespace-scope constexpr descriptor. Each
    // instantiation is a plain function, so it fits the function-pointer loaders array.
    load(glData, program);
}

// Programs per legacy name: each row lists the loaders it runs, in order (unused places null).
struct QLPLLegacyPrewarm {
    // Compared exactly with the legacy name of the processor's parameters; the first matching row
    // is used.
    const char *legacyName;
    // Five places, the most any row needs ("chronoBorder" fills all five). Places a row leaves out
    // are value-initialised to null and skipped.
    QLPLLoader loaders[5];
};

// The automatic colour balance draws two colour-matrix passes, the fractal texture is laid on
// with the overlay blend, and clarity also tone-maps through a colour map and greys its blurred
// averages with a colour matrix: these rows warm what those operations draw with.
const QLPLLegacyPrewarm kLegacyPrewarm[] = {
    {"san_carmenBorder", {QLPLLoadSideAndDoubleSide}},
    {"tam_brewBorder", {QLPLLoadSideAndDoubleSide}},
    {"vexaBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadDotMatrix}},
    {"singeBorder", {QLPLLoadTheta}},
    {"aquaBorder", {QLPLLoadSideAndDoubleSide}},
    {"threshBorder", {QLPLLoadSideAndDoubleSide}},
    {"edgewoodBorder", {QLPLLoadSideAndDoubleSide}},
    {"purpleBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadVignette}},
    {"cherryBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadDotMatrix}},
    {"cross_processBorder", {QLPLLoadSideAndDoubleSide}},
    {"fadedBorder", {QLPLLoadSideAndDoubleSide}},
    {"ithacaBorder", {QLPLLoadTheta}},
    {"sunburnBorder", {QLPLLoadTheta}},
    {"earthyBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadHardRand}},
    {"solarBorder", {QLPLLoadHardRand, QLPLLoadBasicDots}},
    {"old_threshBorder", {QLPLLoadSideAndDoubleSide}},
    {"tova_quinbelBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadDotMatrix}},
    {"brownieBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadHardRand}},
    {"orcaBorder", {QLPLLoadDotMatrix, QLPLLoadTheta, QLPLLoadDrawLine, QLPLLoadRingFlare}},
    {"chronoBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadDotMatrix, QLPLLoadVignette, QLPLLoadHardRand, QLPLLoadDrawLine}},
    {"titanBorder", {QLPLLoadDotMatrix, QLPLLoadTheta, QLPLLoadDrawLine}},
    {"cabanaBorder", {QLPLLoadSideAndDoubleSide, QLPLLoadDotMatrix, QLPLLoadDrawLine}},
    {"bordeauxBorder", {QLPLLoadDotMatrix, QLPLLoadDrawLine, QLPLLoadRingFlare}},
    {"covertBorder", {QLPLLoadDotMatrix, QLPLLoadTheta, QLPLLoadDrawLine}},
    {"ithacaFlare", {loadOne<kFlareAngleGaussian>}},
    {"sunburnFlare", {loadOne<kFlareGaussianThing2>}},
    {"soft_focus", {QLPLLoadConvolution, loadOne<kBitmapBlend>}},
    {"san_carmenAutoColors", {loadOne<kColorTransform>}},
    {"pellarBWBorder", {QLPLLoadSideAndDoubleSide}},
    {"pellarTintypeBorder", {QLPLLoadSideAndDoubleSide}},
    {"pellarTintypeColorMatrixTransform", {loadOne<kColorTransform>}},
    {"pellarTintypeDiamondSquare", {loadOne<kBitmapBlendOverlay>}},
    {"pellarVintageColorMatrixTransform", {loadOne<kColorTransform>}},
    {"sarnithGrittySBSat", {loadOne<kStilbrushSatBWOverlay>}},
    {"sarnithGrittyDots", {loadOne<kGrittyDots>}},
    {"sarnithBWSBSat", {loadOne<kStilbrushSatBW>}},
    {"sarnithCinematicSBSat", {loadOne<kStilbrushSatBWOverlay>}},
    {"clarityEnhance", {loadOne<kSarnithClarity>, QLPLLoadConvolution, loadOne<kColorMap>, loadOne<kColorTransform>}},
};
// Catches a row added or removed here without the count being updated. It does not check that the
// names match the runner's table.
static_assert(sizeof kLegacyPrewarm / sizeof kLegacyPrewarm[0] == 38, "one row per legacy name");

// The flare pass's choice of program: a type with dedicated programs uses the plain one under
// Normal and the overlay one under Overlay where it has them (null: it has none for that mode);
// every other type and mode draws with the fallback program, which evaluates every shape.
struct QLPLFlarePrewarm {
    // Looked up linearly by flareProgram; a type with no row falls through to the fallback.
    QopFlareType_t type;
    // Used only when the blend mode is Normal.
    const QLPLProgram *normal;
    // Used only when the blend mode is Overlay.
    const QLPLProgram *overlay;
};

// Example: QopFlareGaussianthing3 has only an overlay program, so under Normal it warms the
// fallback.
constexpr QLPLFlarePrewarm kFlarePrewarm[] = {
    {QopFlareBlob, &kFlareBlob, &kFlareBlobOverlay},
    {QopFlareAnglegaussian, &kFlareAngleGaussian, nullptr},
    {QopFlareGaussianthing, &kFlareGaussianThing, nullptr},
    {QopFlareGaussianthing2, &kFlareGaussianThing2, nullptr},
    {QopFlareBlob2, &kFlareBlob2, &kFlareBlob2Overlay},
    {QopFlareCornerflares, &kFlareCornerflares, &kFlareCornerflaresOverlay},
    {QopFlareGaussianthing3, nullptr, &kFlareGaussianThing3Overlay},
};

// Returns a reference to one of the namespace-scope descriptors, so it stays valid after the call.
// Example: (QopFlareBlob, Overlay) gives kFlareBlobOverlay, while (QopFlareAnglegaussian, Overlay)
// finds a null overlay and gives kFlareFallback.
const QLPLProgram &flareProgram(QopFlareType_t type, QopBlendMode_t blendMode)
{
    for (const QLPLFlarePrewarm &row : kFlarePrewarm) {
        if (row.type != type)
            continue;
        // Any blend mode other than Normal and Overlay has no dedicated program, whatever the
        // type.
        const QLPLProgram *dedicated = blendMode == QopBlendModeNormal    ? row.normal
                                       : blendMode == QopBlendModeOverlay ? row.overlay
                                                                          : nullptr;
        return dedicated ? *dedicated : kFlareFallback;
    }
    // The type has no row in kFlarePrewarm.
    return kFlareFallback;
}

// Passes the "blendMode" member, whatever its JSON type, to the converter, and returns the mode
// the converter wrote.
QopBlendMode_t blendModeOf(yajl_val parameters)
{
    QopBlendMode_t blendMode;
    QLPLBlendModeFromBlendModeVal(QLPLObjectMember(parameters, "blendMode"), &blendMode);
    return blendMode;
}

// Requires both a string "identifier" and an array "processors". This lets QLPLPrewarmEffect read
// processors through the array view without another check.
bool isRecipeRoot(yajl_val root)
{
    return YAJL_IS_STRING(QLPLObjectMember(root, "identifier")) && YAJL_IS_ARRAY(QLPLObjectMember(root, "processors"));
}

using QLPLProcessorPrewarm = bool (*)(yajl_val parameters, QopGLData_t *glData);

// Processor names, matched exactly, and the warm-up of each: the thirteen names of the runner
// and "auto_colors_fade_max_color", which is warmed although the runner does not offer it.
struct QLPLProcessorPrewarmEntry {
    // Compared exactly with the processor's "name" member; the first matching entry is used.
    const char *name;
    // Takes (parameters, glData). The functions declared the other way round are wrapped in
    // capture-less lambdas, which convert to this pointer type.
    QLPLProcessorPrewarm prewarm;
};

// Only name order matters for duplicates, and each name appears once, so the order is free.
const QLPLProcessorPrewarmEntry kProcessorPrewarm[] = {
    {"original", [](yajl_val p, QopGLData_t *g) { return QLPLPrewarmOriginalProcessor(g, p); }},
    {"auto_colors_fade_max_color", [](yajl_val p, QopGLData_t *g) { return QLPLPrewarmAutoColorsFadeMaxProcessor(g, p); }},
    {"vignette", QLPLPrewarmVignetteProcessor},
    {"legacyProcessor", QLPLPrewarmLegacyProcessor},
    {"histogramMapping", QLPLPrewarmHistogramMappingProcessor},
    {"gamma", QLPLPrewarmGammaProcessor},
    {"colorMatrixTransform", [](yajl_val p, QopGLData_t *g) { return QLPLPrewarmColorMatrixTransformProcessor(g, p); }},
    {"intensityMap", QLPLPrewarmIntensityMapProcessor},
    {"flare", QLPLPrewarmFlareProcessor},
    {"contrast", QLPLPrewarmContrastProcessor},
    {"blendWithColor", QLPLPrewarmBlendWithColorProcessor},
    {"noise", [](yajl_val p, QopGLData_t *g) { return QLPLPrewarmNoiseProcessor(g, p); }},
    {"sharpness", QLPLPrewarmSharpnessProcessor},
    {"gradient", QLPLPrewarmGradientProcessor},
};

} // namespace

extern "C" {

// Each QLPLLoad function does nothing on a null glData and reports nothing. Callers judge success
// from glData->state afterwards.
void QLPLLoadSideAndDoubleSide(QopGLData_t *glData)
{
    if (glData)
        load(glData, kBorderSide);
}

void QLPLLoadDotMatrix(QopGLData_t *glData)
{
    if (glData)
        load(glData, kDotMatrix);
}

void QLPLLoadTheta(QopGLData_t *glData)
{
    if (glData)
        load(glData, kBorderTheta);
}

void QLPLLoadVignette(QopGLData_t *glData)
{
    if (glData)
        load(glData, kBorderVignette);
}

void QLPLLoadHardRand(QopGLData_t *glData)
{
    if (glData)
        load(glData, kHardRand);
}

void QLPLLoadBasicDots(QopGLData_t *glData)
{
    if (glData)
        load(glData, kBasicDots);
}

void QLPLLoadDrawLine(QopGLData_t *glData)
{
    if (glData)
        load(glData, kLine);
}

void QLPLLoadRingFlare(QopGLData_t *glData)
{
    if (glData)
        load(glData, kRingFlare);
}

// Loads all eight blur programs in table order: box 3, 5 and 7, then Gaussian 9, horizontal before
// vertical each time.
void QLPLLoadConvolution(QopGLData_t *glData)
{
    if (!glData)
        return;
    for (const QLPLProgram &program : kConvolution)
        load(glData, program);
}

// The parameters are ignored; "original" always warms the identity program.
bool QLPLPrewarmOriginalProcessor(QopGLData_t *glData, yajl_val)
{
    if (!glData)
        return false;
    load(glData, kBitmapIdentity);
    return stillOk(glData);
}

bool QLPLPrewarmAutoColorsFadeMaxProcessor(QopGLData_t *glData, yajl_val)
{
    if (!glData)
        return false;
    load(glData, kColorTransform);
    return stillOk(glData);
}

// Same program as the auto-colour warm-up; whichever runs second loads nothing new.
bool QLPLPrewarmColorMatrixTransformProcessor(QopGLData_t *glData, yajl_val)
{
    if (!glData)
        return false;
    load(glData, kColorTransform);
    return stillOk(glData);
}

bool QLPLPrewarmNoiseProcessor(QopGLData_t *glData, yajl_val)
{
    if (!glData)
        return false;
    load(glData, kNoise);
    return stillOk(glData);
}

// Histogram mapping, gamma and contrast all warm the single colour-map program and ignore their
// parameters.
bool QLPLPrewarmHistogramMappingProcessor(yajl_val, QopGLData_t *glData)
{
    if (!glData)
        return false;
    load(glData, kColorMap);
    return stillOk(glData);
}

bool QLPLPrewarmGammaProcessor(yajl_val, QopGLData_t *glData)
{
    if (!glData)
        return false;
    load(glData, kColorMap);
    return stillOk(glData);
}

bool QLPLPrewarmContrastProcessor(yajl_val, QopGLData_t *glData)
{
    if (!glData)
        return false;
    load(glData, kColorMap);
    return stillOk(glData);
}

// Multiply and Overlay have their own programs. Every other mode, Normal included, warms the plain
// vignette.
bool QLPLPrewarmVignetteProcessor(yajl_val parameters, QopGLData_t *glData)
{
    if (!glData)
        return false;
    switch (blendModeOf(parameters)) {
    case QopBlendModeMultiply:
        load(glData, kBorderVignetteMultiply);
        break;
    case QopBlendModeOverlay:
        load(glData, kBorderVignetteOverlay);
        break;
    default:
        load(glData, kBorderVignette);
        break;
    }
    return stillOk(glData);
}

// In modes other than Normal, Overlay and Multiply nothing is loaded, yet the result still
// reflects the current state, so it is true while the state is Ok.
bool QLPLPrewarmIntensityMapProcessor(yajl_val parameters, QopGLData_t *glData)
{
    if (!glData)
        return false;
    switch (blendModeOf(parameters)) {
    case QopBlendModeNormal:
        load(glData, kIntensityMap);
        break;
    case QopBlendModeOverlay:
        load(glData, kIntensityMapOverlay);
        break;
    case QopBlendModeMultiply:
        load(glData, kIntensityMapMultiply);
        break;
    default:
        // The GPU intensity map draws nothing in the other modes: there is nothing to warm.
        break;
    }
    return stillOk(glData);
}

// Fails when glData is null, when "blendMode" is not a string member, or when "type" does not
// convert to a flare type. Only then is the single chosen program loaded.
bool QLPLPrewarmFlareProcessor(yajl_val parameters, QopGLData_t *glData)
{
    QopFlareType_t type;
    if (!glData || QLPLStringMember(parameters, "blendMode") == nullptr ||
        !QLPLFlareTypeFromFlareTypeVal(QLPLObjectMember(parameters, "type"), &type))
        return false;
    load(glData, flareProgram(type, blendModeOf(parameters)));
    return stillOk(glData);
}

bool QLPLPrewarmBlendWithColorProcessor(yajl_val parameters, QopGLData_t *glData)
{
    if (!glData)
        return false;
    // Color mode warms the colour-blend program; every other mode warms the colour map.
    load(glData, blendModeOf(parameters) == QopBlendModeColor ? kColorBlendColor : kColorMap);
    return stillOk(glData);
}

// Warms ten programs: the eight blur passes, the plain bitmap blend and the reversed overlay
// blend.
bool QLPLPrewarmSharpnessProcessor(yajl_val, QopGLData_t *glData)
{
    if (!glData)
        return false;
    QLPLLoadConvolution(glData);
    load(glData, kBitmapBlend);
    load(glData, kBitmapBlendOverlayReverse);
    return stillOk(glData);
}

// Warms all three gradient programs whatever the parameters ask for.
bool QLPLPrewarmGradientProcessor(yajl_val, QopGLData_t *glData)
{
    if (!glData)
        return false;
    load(glData, kGradient);
    load(glData, kGradientOverlay);
    load(glData, kGradientLinearVignette);
    return stillOk(glData);
}

// Fails on a null glData, a missing legacy name or a name with no row. Otherwise it runs the row's
// loaders in order and returns the state after the last one. Example: "clarityEnhance" loads the
// clarity program, eight blur passes, the colour map and the colour matrix, eleven loads in all.
bool QLPLPrewarmLegacyProcessor(yajl_val parameters, QopGLData_t *glData)
{
    const char *legacyName = QLPLStringMember(parameters, "legacyName");
    if (!glData || legacyName == nullptr)
        return false;
    for (const QLPLLegacyPrewarm &row : kLegacyPrewarm) {
        if (!QLPLStringIs(legacyName, row.legacyName))
            continue;
        for (QLPLLoader loader : row.loaders) {
            // Null places left in the row are skipped.
            if (loader)
                loader(glData);
        }
        // The border flag is not consulted here, so gated border programs are warmed even if the
        // runner would later skip drawing.
        return stillOk(glData);
    }
    // No row matched the legacy name.
    return false;
}

// Needs a string "name", an object "parameters" and a glData; any of them missing gives false. An
// unknown name also gives false.
bool QLPLPrewarmProcessor(yajl_val processor, QopGLData_t *glData)
{
    const char *name = QLPLStringMember(processor, "name");
    yajl_val parameters = QLPLObjectMember(processor, "parameters");
    if (name == nullptr || !YAJL_IS_OBJECT(parameters) || glData == nullptr)
        return false;
    for (const QLPLProcessorPrewarmEntry &entry : kProcessorPrewarm) {
        if (QLPLStringIs(name, entry.name))
            return entry.prewarm(parameters, glData);
    }
    return false;
}

// Stops at the first processor whose warm-up fails and returns false. Programs loaded before that
// point stay loaded. An empty processors array returns true without loading anything.
bool QLPLPrewarmEffect(QopJSONEffect effect, QopGLData_t *glData)
{
    if (effect == nullptr || glData == nullptr || !isRecipeRoot(effect))
        return false;
    yajl_val processors = QLPLObjectMember(effect, "processors");
    // len and values come from yajl's array view, which isRecipeRoot has already confirmed
    // applies.
    for (size_t i = 0; i < processors->u.array.len; ++i) {
        if (!QLPLPrewarmProcessor(processors->u.array.values[i], glData))
            return false;
    }
    return true;
}

} // extern "C"
