// Recipe warm-up: which programs each processor and legacy name loads, that a recipe loads each
// program once and a second warm-up compiles nothing, that a warmed recipe then renders without
// compiling, refusals (unknown names, missing keys, null record), and the failure latch.
#include "QopGLCallCounts.h"
#include "QopGLTestSupport.h"

#include "../QLPLTestSupport.h"
#include "QopLite/QLPL.h"
#include "QopLite/QopBitmap.h"
#include "gl/QopGLShaders.h"
#include "QopLite/QopGLUtils.h"
#include "gl/QopGLHelpers.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tessel;

namespace qop_test {
namespace {

using qlpl_test::Tree;
using Slots = std::set<std::string>;

// Pairs a program slot's printed name with its byte offset inside QopGLPrograms, so that
// loadedSlots can read every slot in one loop and report loaded programs by name.
struct SlotName {
    const char *name;
    size_t offset;
};

// Stringizing and offsetof both take the same token, so a row's name and offset always refer to
// the same field; a misspelt field fails to compile instead of reading the wrong bytes.
#define SLOT(slot) SlotName{#slot, offsetof(QopGLPrograms, slot)}
// The slots the tests can see: loadedSlots reads only these, so a program held in a slot left out
// of this table would never show up in the exact-set comparisons below.
const SlotName kSlots[] = {
    SLOT(bitmapIdentityProgram), SLOT(colorTransformProgram), SLOT(colorMapProgram), SLOT(flareBlobProgram),
    SLOT(flareAngleGaussianProgram), SLOT(flareGaussianThingProgram), SLOT(flareGaussianThing2Program),
    SLOT(bitmapBlendProgram), SLOT(histogramProgram), SLOT(borderVignetteProgram), SLOT(borderThetaProgram),
    SLOT(borderSideProgram), SLOT(dotMatrixProgram), SLOT(ringFlareProgram), SLOT(lineProgram), SLOT(noiseProgram),
    SLOT(basicDotsProgram), SLOT(hardRandProgram), SLOT(autoEnhanceProgram), SLOT(rgbToLabProgram),
    SLOT(labToRgbProgram), SLOT(bitmapDrawWithMaskProgram), SLOT(whitenProgram), SLOT(redeyeProgram),
    SLOT(drawingProgram), SLOT(borderVignetteOverlayProgram), SLOT(flareBlobOverlayProgram),
    SLOT(bitmapBlendOverlayProgram), SLOT(colorTransformAndOverlayWithOriginalProgram), SLOT(grittyDotsProgram),
    SLOT(stilbrushSatBWProgram), SLOT(sarnithClarityProgram), SLOT(flareBlob2Program),
    SLOT(flareBlob2OverlayProgram), SLOT(flareCornerflaresProgram), SLOT(flareCornerflaresOverlayProgram),
    SLOT(flareGaussianThing3OverlayProgram), SLOT(intensityMapOverlayProgram), SLOT(intensityMapMultiplyProgram),
    SLOT(borderVignetteMultiplyProgram), SLOT(colorBlendColorProgram), SLOT(stilbrushSatBWOverlayProgram),
    SLOT(bitmapBlendOverlayReverseProgram), SLOT(gradientProgram), SLOT(gradientLinearVignetteProgram),
    SLOT(gradientOverlayProgram), SLOT(flareFallbackProgram), SLOT(intensityMapProgram), SLOT(maskLinearProgram),
    SLOT(maskRadialProgram), SLOT(redrawWithMaskProgram), SLOT(maskDotsProgram), SLOT(colorSplashAutoProgram),
    SLOT(horizontalBoxBlur3Program), SLOT(verticalBoxBlur3Program), SLOT(horizontalBoxBlur5Program),
    SLOT(verticalBoxBlur5Program), SLOT(horizontalBoxBlur7Program), SLOT(verticalBoxBlur7Program),
    SLOT(gaussianBlurHorizontalProgram), SLOT(gaussianBlurVerticalProgram),
};
#undef SLOT
// Breaks the build when a row is added or dropped without the count being updated here as well.
static_assert(sizeof kSlots / sizeof kSlots[0] == 61);

// The eight blur programs (box blurs of width 3, 5 and 7 plus the Gaussian pair, each horizontal
// and vertical); sharpness, soft_focus and clarityEnhance all expect the whole group.
const Slots kConvolution = {"horizontalBoxBlur3Program", "verticalBoxBlur3Program", "horizontalBoxBlur5Program",
                            "verticalBoxBlur5Program",   "horizontalBoxBlur7Program", "verticalBoxBlur7Program",
                            "gaussianBlurHorizontalProgram", "gaussianBlurVerticalProgram"};

// Set union: a is taken by value, so the caller's set is left alone, and names already present are
// ignored. For example, with(kConvolution, {"bitmapBlendProgram"}) holds 9 names.
Slots with(Slots a, const Slots &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The names of the program slots that hold a program.
Slots loadedSlots(QopGLData_t *glData)
{
    Slots loaded;
    for (const SlotName &slot : kSlots) {
        // Walks in bytes from the start of the program record to the slot's offset, then reads the
        // GLuint stored there as the slot's program name.
        const GLuint *id =
            reinterpret_cast<const GLuint *>(reinterpret_cast<const unsigned char *>(&glData->glPrograms) + slot.offset);
        // Zero is the GL name that never denotes a program, so a non-zero value counts as loaded.
        if (*id != 0)
            loaded.insert(slot.name);
    }
    return loaded;
}

// Splices both arguments into the text unescaped: the name goes between quotes, and parameters
// must already be JSON. For example, ("gamma", "{}") yields {"name": "gamma", "parameters": {}}.
Tree processorTree(const std::string &name, const std::string &parameters)
{
    return qlpl_test::parse(R"({"name": ")" + name + R"(", "parameters": )" + parameters + "}");
}

// Adds the helpers every warm-up test needs: emptying the program record and warming a recipe
// given as text.
class QLPLPrewarmGpuTest : public GLTest {
protected:
    // Starts from a record with no program at all, so that what a warm-up loads is all there is.
    void clearPrograms()
    {
        // The exact-set and call-count checks depend on this: any program left from an earlier
        // case would otherwise look as if the warm-up under test had loaded it.
        QopGLDeleteAllShaders(gl());
        ASSERT_TRUE(loadedSlots(gl()).empty());
        // Zeroed after the deletion, so createProgram counts only what the step under test makes.
        resetGLCallCounts();
    }

    // Load, warm and unload in that order, with the unload on every path. A recipe that fails to
    // load is reported by the EXPECT and still passed on, and the refusal test shows that
    // QLPLPrewarmEffect returns false for null.
    bool prewarmText(const std::string &recipe)
    {
        QopJSONEffect effect = QLPLLoadEffect(recipe.c_str());
        EXPECT_NE(effect, nullptr) << recipe;
        const bool ok = QLPLPrewarmEffect(effect, gl());
        QLPLUnloadEffect(&effect);
        return ok;
    }
};

// One warm-up expectation: a processor name, its parameters as JSON text, and the exact set of
// slots it must fill when warmed from an empty record.
struct ProcessorCase {
    const char *name;
    const char *parameters;
    Slots programs;
};

// Built once, on first call, as a function-local static, and shared by two tests. A name appears
// several times where its blend mode or type picks a different program. An empty set, as for
// intensityMap with screen, means the warm-up succeeds without loading anything.
const std::vector<ProcessorCase> &processorCases()
{
    static const std::vector<ProcessorCase> cases = {
        {"original", "{}", {"bitmapIdentityProgram"}},
        // The automatic colour balance draws two colour-matrix passes.
        {"auto_colors_fade_max_color", R"({"color": {"r": 1, "g": 2, "b": 3, "a": 255}})", {"colorTransformProgram"}},
        {"histogramMapping", "{}", {"colorMapProgram"}},
        {"gamma", R"({"value": 1.2})", {"colorMapProgram"}},
        {"contrast", "{}", {"colorMapProgram"}},
        {"colorMatrixTransform", R"({"operations": []})", {"colorTransformProgram"}},
        {"noise", R"({"intensity": 0.2})", {"noiseProgram"}},
        {"vignette", R"({"blendMode": "multiply"})", {"borderVignetteMultiplyProgram"}},
        {"vignette", R"({"blendMode": "overlay"})", {"borderVignetteOverlayProgram"}},
        {"vignette", R"({"blendMode": "lighten"})", {"borderVignetteProgram"}},
        {"vignette", "{}", {"borderVignetteProgram"}},
        {"intensityMap", "{}", {"intensityMapProgram"}},
        {"intensityMap", R"({"blendMode": "overlay"})", {"intensityMapOverlayProgram"}},
        {"intensityMap", R"({"blendMode": "multiply"})", {"intensityMapMultiplyProgram"}},
        {"intensityMap", R"({"blendMode": "screen"})", {}},
        // The flare pass keeps its dedicated programs for Normal (and Overlay where it has an
        // overlay form); every other combination draws with the fallback program.
        {"flare", R"({"blendMode": "normal", "type": "blob"})", {"flareBlobProgram"}},
        {"flare", R"({"blendMode": "overlay", "type": "blob"})", {"flareBlobOverlayProgram"}},
        {"flare", R"({"blendMode": "multiply", "type": "blob"})", {"flareFallbackProgram"}},
        {"flare", R"({"blendMode": "overlay", "type": "blob2"})", {"flareBlob2OverlayProgram"}},
        {"flare", R"({"blendMode": "normal", "type": "cornerFlares"})", {"flareCornerflaresProgram"}},
        {"flare", R"({"blendMode": "overlay", "type": "cornerFlares"})", {"flareCornerflaresOverlayProgram"}},
        {"flare", R"({"blendMode": "normal", "type": "angleGaussian"})", {"flareAngleGaussianProgram"}},
        {"flare", R"({"blendMode": "overlay", "type": "angleGaussian"})", {"flareFallbackProgram"}},
        {"flare", R"({"blendMode": "normal", "type": "gaussianThing"})", {"flareGaussianThingProgram"}},
        {"flare", R"({"blendMode": "screen", "type": "gaussianThing2"})", {"flareFallbackProgram"}},
        {"flare", R"({"blendMode": "overlay", "type": "gaussianThing3"})", {"flareGaussianThing3OverlayProgram"}},
        {"flare", R"({"blendMode": "normal", "type": "gaussianThing3"})", {"flareFallbackProgram"}},
        {"flare", R"({"blendMode": "normal", "type": "sinc"})", {"flareFallbackProgram"}},
        {"blendWithColor", R"({"blendMode": "color"})", {"colorBlendColorProgram"}},
        {"blendWithColor", R"({"blendMode": "screen"})", {"colorMapProgram"}},
        {"sharpness", "{}", with(kConvolution, {"bitmapBlendProgram", "bitmapBlendOverlayReverseProgram"})},
        {"gradient", "{}", {"gradientProgram", "gradientOverlayProgram", "gradientLinearVignetteProgram"}},
        {"legacyProcessor", R"({"legacyName": "san_carmenBorder"})", {"borderSideProgram"}},
        {"legacyProcessor", R"({"legacyName": "purpleBorder"})", {"borderSideProgram", "borderVignetteProgram"}},
        {"legacyProcessor", R"({"legacyName": "solarBorder"})", {"hardRandProgram", "basicDotsProgram"}},
        {"legacyProcessor", R"({"legacyName": "orcaBorder"})",
         {"dotMatrixProgram", "borderThetaProgram", "lineProgram", "ringFlareProgram"}},
        {"legacyProcessor", R"({"legacyName": "chronoBorder"})",
         {"borderSideProgram", "dotMatrixProgram", "borderVignetteProgram", "hardRandProgram", "lineProgram"}},
        {"legacyProcessor", R"({"legacyName": "pellarBWBorder"})", {"borderSideProgram"}},
        {"legacyProcessor", R"({"legacyName": "ithacaFlare"})", {"flareAngleGaussianProgram"}},
        {"legacyProcessor", R"({"legacyName": "soft_focus"})", with(kConvolution, {"bitmapBlendProgram"})},
        {"legacyProcessor", R"({"legacyName": "san_carmenAutoColors"})", {"colorTransformProgram"}},
        // The fractal texture is laid on with the overlay blend.
        {"legacyProcessor", R"({"legacyName": "pellarTintypeDiamondSquare"})", {"bitmapBlendOverlayProgram"}},
        {"legacyProcessor", R"({"legacyName": "sarnithCinematicSBSat"})", {"stilbrushSatBWOverlayProgram"}},
        {"legacyProcessor", R"({"legacyName": "sarnithBWSBSat"})", {"stilbrushSatBWProgram"}},
        {"legacyProcessor", R"({"legacyName": "sarnithGrittyDots"})", {"grittyDotsProgram"}},
        // Clarity tone-maps through a colour map and greys its blurred averages with a matrix.
        {"legacyProcessor", R"({"legacyName": "clarityEnhance"})",
         with(kConvolution, {"sarnithClarityProgram", "colorMapProgram", "colorTransformProgram"})},
    };
    return cases;
}

TEST_F(QLPLPrewarmGpuTest, EachProcessorLoadsExactlyTheProgramsItMayDrawWith)
{
    // Each case starts from an empty record, so the slots found afterwards belong to that case
    // alone.
    for (const ProcessorCase &c : processorCases()) {
        SCOPED_TRACE(std::string(c.name) + " " + c.parameters);
        clearPrograms();
        const Tree processor = processorTree(c.name, c.parameters);
        ASSERT_TRUE(processor);
        EXPECT_TRUE(QLPLPrewarmProcessor(processor.get(), gl()));
        // Exact equality, not inclusion: one extra program or one missing program both fail.
        EXPECT_EQ(loadedSlots(gl()), c.programs);
        // Equal counts mean each slot cost exactly one createProgram call. For example, sharpness
        // fills 10 slots (8 blur, 2 blend) and must make 10 programs.
        EXPECT_EQ(glCallCounts().createProgram, static_cast<long>(c.programs.size())) << "each program made once";

        resetGLCallCounts();
        // Same processor, record still warm: filled slots must be recognised and skipped, so no
        // program is made.
        EXPECT_TRUE(QLPLPrewarmProcessor(processor.get(), gl()));
        EXPECT_EQ(glCallCounts().createProgram, 0) << "a second warm-up compiles nothing";
    }
    // Checked after every case has run, so that no warm-up tipped the record into the failed
    // state.
    EXPECT_EQ(gl()->state, QopGLStateOk);
    QOP_EXPECT_NO_GL_ERROR();
}

TEST_F(QLPLPrewarmGpuTest, EveryLegacyNameLoadsItsProgramsAndOthersAreRefused)
{
    // kLegacyNames is the shared list of names the runner accepts; each must fill at least one
    // slot, and each slot filled must cost exactly one createProgram.
    for (const char *legacyName : qlpl_test::kLegacyNames) {
        SCOPED_TRACE(legacyName);
        clearPrograms();
        const Tree parameters = qlpl_test::parse(std::string(R"({"legacyName": ")") + legacyName + "\"}");
        EXPECT_TRUE(QLPLPrewarmLegacyProcessor(parameters.get(), gl()));
        EXPECT_FALSE(loadedSlots(gl()).empty());
        EXPECT_EQ(glCallCounts().createProgram, static_cast<long>(loadedSlots(gl()).size()));
    }

    // Matched exactly, like the runner; a missing or non-string name is refused as well.
    for (const char *parameters : {R"({"legacyName": "sepiaBorder"})", R"({"legacyName": "SoFt_focus"})",
                                   R"({"legacyName": 3})", "{}"}) {
        SCOPED_TRACE(parameters);
        // Refused cases: an unknown name, a name differing only in letter case, a number in place
        // of a string, and a missing key. None of them may compile anything.
        clearPrograms();
        const Tree tree = qlpl_test::parse(parameters);
        EXPECT_FALSE(QLPLPrewarmLegacyProcessor(tree.get(), gl()));
        EXPECT_EQ(glCallCounts().createProgram, 0);
    }
    QOP_EXPECT_NO_GL_ERROR();
}

TEST_F(QLPLPrewarmGpuTest, RecipeLoadsEachProgramOnceAndASecondWarmUpCompilesNothing)
{
    // gamma, contrast and blendWithColor (screen) share the colour-map program; two sharpness
    // steps share the blur programs.
    const std::string recipe = R"({"identifier": "x", "processors": [
        {"name": "gamma", "parameters": {"value": 1.4}},
        {"name": "contrast", "parameters": {"value": 0.8}},
        {"name": "blendWithColor", "parameters": {"blendMode": "screen"}},
        {"name": "sharpness", "parameters": {"amount": 2, "alpha": 0.5}},
        {"name": "legacyProcessor", "parameters": {"legacyName": "soft_focus"}},
        {"name": "noise", "parameters": {"intensity": 0.1}}]})";
    // The recipe repeats programs on purpose. gamma, contrast and blendWithColor (screen) need one
    // colour-map program; sharpness and soft_focus share the blur group and bitmapBlendProgram.
    clearPrograms();
    EXPECT_TRUE(prewarmText(recipe));
    // 8 blur programs plus colour map, both blends and noise: 12 slots, so exactly 12
    // createProgram calls if no shared program is made twice.
    const Slots expected = with(kConvolution, {"colorMapProgram", "bitmapBlendProgram",
                                               "bitmapBlendOverlayReverseProgram", "noiseProgram"});
    EXPECT_EQ(loadedSlots(gl()), expected);
    EXPECT_EQ(glCallCounts().createProgram, static_cast<long>(expected.size()));
    EXPECT_FALSE(gl()->isMakingGLCalls);

    // A byte copy of the whole record. After the second warm-up the memcmp catches any slot that
    // was given a new program, even one that kept a non-zero value.
    const QopGLPrograms_t before = gl()->glPrograms;
    resetGLCallCounts();
    EXPECT_TRUE(prewarmText(recipe));
    EXPECT_EQ(glCallCounts().createProgram, 0);
    EXPECT_EQ(memcmp(&before, &gl()->glPrograms, sizeof before), 0) << "no record was set up again";

    // A program a group loader made is not made again by the warm-up either, and the other way.
    clearPrograms();
    // A group loader fills the colour-map slot outside the warm-up, so warming gamma afterwards
    // must find it filled and make nothing.
    ASSERT_TRUE(QopGLLoadColorMapAndTransformShaders(gl(), false));
    resetGLCallCounts();
    EXPECT_TRUE(prewarmText(qlpl_test::recipeWith("gamma", R"({"value": 2})")));
    EXPECT_EQ(glCallCounts().createProgram, 0);
    // Fills the noise slot through the warm-up, ahead of the group loader called next.
    EXPECT_TRUE(prewarmText(qlpl_test::recipeWith("noise", R"({"intensity": 1})")));
    resetGLCallCounts();
    ASSERT_TRUE(QopGLLoadMiscellaneousShaders2(gl(), true));
    // The group loader sees the noise slot already filled by the warm-up and makes only its other
    // two programs.
    EXPECT_EQ(glCallCounts().createProgram, 2) << "noise was already warm: only basic dots and hard rand are made";
    QOP_EXPECT_NO_GL_ERROR();
}

// What a recipe draws with is warm: after the warm-up, running any recipe of the corpus on a GPU
// bitmap compiles nothing (a processor whose kernel is not yet in the library fails before it
// draws, and then has nothing to compile either).
TEST_F(QLPLPrewarmGpuTest, AWarmedRecipeRendersWithoutCompiling)
{
    std::vector<std::pair<std::string, std::string>> recipes;
    for (const char *dir : {"processors", "mixed"}) {
        // Every corpus file of the two folders; the visiting order does not matter because each
        // recipe is checked on its own below.
        for (const auto &entry : std::filesystem::directory_iterator(qlpl_test::corpusPath(dir))) {
            const std::string name = std::string(dir) + "/" + entry.path().filename().string();
            recipes.emplace_back(name, qlpl_test::readCorpus(name));
        }
    }
    // A floor on the file count, which catches a wrong corpus path that would otherwise leave the
    // loop nearly empty.
    ASSERT_GE(recipes.size(), 20u);
    // Where the program depends on a word of the recipe, and the legacy operations whose GPU
    // passes are not all in their row's name.
    const char *const kFlare = R"({"color": {"r": 250, "g": 200, "b": 100, "a": 200}, "dx": 0.1, "dy": 0.1,
                                   "dsx": 1, "dsy": 1, "fScale": 1, )";
    // Extra single-processor recipes for cases the corpus files do not reach: flare programs
    // chosen by blend mode and type, sharpness and intensityMap in overlay, and legacy operations
    // with more GPU passes than their names show.
    const std::pair<const char *, std::string> kMore[] = {
        {"flare", std::string(kFlare) + R"("blendMode": "overlay", "type": "blob"})"},
        {"flare", std::string(kFlare) + R"("blendMode": "normal", "type": "gaussianThing3"})"},
        {"flare", std::string(kFlare) + R"("blendMode": "overlay", "type": "angleGaussian"})"},
        {"flare", std::string(kFlare) + R"("blendMode": "normal", "type": "cornerFlares"})"},
        {"sharpness", R"({"amount": 3, "alpha": 0.5, "blendMode": "overlay"})"},
        {"intensityMap", R"({"histMap": {"r": )" + qlpl_test::mapArray([](int i) { return 255 - i; }) + R"(, "g": )" +
                             qlpl_test::mapArray([](int i) { return i; }) + R"(, "b": )" +
                             qlpl_test::mapArray([](int i) { return i / 2; }) + R"(}, "alpha": 0.5, "blendMode": "overlay"})"},
        {"legacyProcessor", R"({"legacyName": "san_carmenAutoColors"})"},
        {"legacyProcessor", R"({"legacyName": "soft_focus"})"},
        {"legacyProcessor", R"({"legacyName": "clarityEnhance"})"},
    };
    // The label is the processor name followed by its parameters, so a failing SCOPED_TRACE names
    // the exact case.
    for (const auto &[name, parameters] : kMore)
        recipes.emplace_back(std::string(name) + " " + parameters, qlpl_test::recipeWith(name, parameters));
    // Every legacy name too: those whose operation is not yet in the library fail before drawing.
    for (const char *legacyName : qlpl_test::kLegacyNames) {
        // Each legacy name is run as a one-processor recipe, including those the corpus already
        // covers.
        const std::string parameters = std::string(R"({"legacyName": ")") + legacyName + "\"}";
        recipes.emplace_back(legacyName, qlpl_test::recipeWith("legacyProcessor", parameters));
    }

    const TestBitmap input = makePhotoLike(40, 32);
    int rendered = 0;
    for (const auto &[name, text] : recipes) {
        SCOPED_TRACE(name);
        // A fresh GL setup before each warm-up, so that programs warmed for an earlier recipe
        // cannot hide one this recipe's warm-up left cold.
        reinitialise(QopGLDeviceGPUSpeedFast, QopGLRenderingModeDefault);
        EXPECT_TRUE(prewarmText(text));

        // Reset after the warm-up, so the check below counts only what the run itself compiles.
        resetGLCallCounts();
        TestBitmap image = gpuBitmap(input);
        QopEffectParams_t params;
        QopEffectInitParams(&params);
        // A failed run still has to compile nothing; only a successful run adds to the rendered
        // count.
        if (qlpl_test::runRecipe(text, image.get(), &params))
            ++rendered;
        EXPECT_EQ(glCallCounts().createProgram, 0) << "the run compiled a program the warm-up left cold";
    }
    // Most processors already draw on the GPU; a recipe whose kernel is not yet in the library
    // fails before drawing, and the count only grows as kernels land.
    EXPECT_GE(rendered, 20);
    QOP_EXPECT_NO_GL_ERROR();
}

// Control for the test above: without the warm-up the same kind of run does compile.
TEST_F(QLPLPrewarmGpuTest, AColdRecipeCompilesOnFirstUse)
{
    // A new fixture record, not warmed, so the first use of gamma has to compile its program.
    TestBitmap image = gpuBitmap(makePhotoLike(24, 16));
    QopEffectParams_t params;
    QopEffectInitParams(&params);
    resetGLCallCounts();
    ASSERT_TRUE(qlpl_test::runRecipe(qlpl_test::readCorpus("processors/gamma.json"), image.get(), &params));
    // Exactly one: gamma draws only with the colour-map program, as its row in the processor table
    // shows.
    EXPECT_EQ(glCallCounts().createProgram, 1);
}

TEST_F(QLPLPrewarmGpuTest, AutoColorsFadeMaxColorWarmsUpButDoesNotRun)
{
    const std::string recipe = qlpl_test::readCorpus("processors/auto_colors_fade_max_color.json");
    clearPrograms();
    EXPECT_TRUE(prewarmText(recipe));
    // The warm-up picks the colour-matrix program even though the run below does not succeed.
    EXPECT_EQ(loadedSlots(gl()), Slots{"colorTransformProgram"});

    const TestBitmap input = makeHueWheel(12, 9);
    // A plain copy of the input rather than a GPU bitmap; the failed run must leave every pixel as
    // it was.
    TestBitmap image = input;
    QopEffectParams_t params;
    QopEffectInitParams(&params);
    EXPECT_FALSE(qlpl_test::runRecipe(recipe, image.get(), &params));
    EXPECT_TRUE(image == input);
}

// A refused processor loads nothing; a recipe stops at its first refused processor, and what the
// processors before it loaded stays loaded.
TEST_F(QLPLPrewarmGpuTest, RefusalsLoadNothingAndStopTheRecipe)
{
    // Every processor here must be refused before any program is chosen, so the record stays empty
    // and nothing is compiled.
    const struct {
        const char *processor;
    } refused[] = {
        {R"({"name": "sepia", "parameters": {}})"},
        {R"({"name": "Gamma", "parameters": {}})"},
        {R"({"name": "gamma"})"},
        {R"({"name": "gamma", "parameters": []})"},
        {R"({"parameters": {}})"},
        {R"({"name": 7, "parameters": {}})"},
        {R"(["gamma", {}])"},
        // A flare needs its blend mode and a known type before it can choose its program.
        {R"({"name": "flare", "parameters": {"type": "blob"}})"},
        {R"({"name": "flare", "parameters": {"blendMode": "normal", "type": "lensflare"}})"},
        {R"({"name": "flare", "parameters": {"blendMode": "normal"}})"},
        {R"({"name": "legacyProcessor", "parameters": {"legacyName": "sepia"}})"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.processor);
        clearPrograms();
        const Tree processor = qlpl_test::parse(c.processor);
        ASSERT_TRUE(processor);
        // Covers an unknown name, a case mismatch, missing or non-object parameters, a missing or
        // non-string name, and an array in place of an object.
        EXPECT_FALSE(QLPLPrewarmProcessor(processor.get(), gl()));
        EXPECT_TRUE(loadedSlots(gl()).empty());
        EXPECT_EQ(glCallCounts().createProgram, 0);
    }

    clearPrograms();
    // The warm-up stops at sepia: gamma, before it, has already filled the colour map, and noise,
    // after it, is never reached, so exactly one slot is loaded.
    EXPECT_FALSE(prewarmText(R"({"identifier": "x", "processors": [
        {"name": "gamma", "parameters": {"value": 1.4}},
        {"name": "sepia", "parameters": {}},
        {"name": "noise", "parameters": {"intensity": 0.1}}]})"));
    EXPECT_EQ(loadedSlots(gl()), Slots{"colorMapProgram"});

    clearPrograms();
    // An empty processor list is a success with nothing to make.
    EXPECT_TRUE(prewarmText(R"({"identifier": "x", "processors": []})"));
    EXPECT_EQ(glCallCounts().createProgram, 0);

    // Roots the loader would refuse are refused here too, as are null arguments.
    for (const char *root : {R"({"identifier": 1, "processors": []})", R"({"identifier": "x", "processors": {}})",
                             R"([])"}) {
        // A numeric identifier, processors given as an object, and an array root are all refused
        // without compiling anything.
        const Tree tree = qlpl_test::parse(root);
        EXPECT_FALSE(QLPLPrewarmEffect(tree.get(), gl())) << root;
    }
    const Tree effect = qlpl_test::parse(qlpl_test::recipeWith("gamma", R"({"value": 1})"));
    const Tree processor = processorTree("gamma", "{}");
    // Null recipes, null processors and null records are each refused, and none of these calls
    // compiles anything.
    EXPECT_FALSE(QLPLPrewarmEffect(nullptr, gl()));
    EXPECT_FALSE(QLPLPrewarmEffect(effect.get(), nullptr));
    EXPECT_FALSE(QLPLPrewarmProcessor(nullptr, gl()));
    EXPECT_FALSE(QLPLPrewarmProcessor(processor.get(), nullptr));
    EXPECT_EQ(glCallCounts().createProgram, 0);
    QOP_EXPECT_NO_GL_ERROR();
}

// Once a program could not be made, the warm-up makes nothing more and says so.
TEST_F(QLPLPrewarmGpuTest, FailureLatchStopsTheWarmUp)
{
    clearPrograms();
    // A zeroed program struct, kept out of the shared record, used only to drive one failing
    // compile.
    QopGLColorMapProgram_t broken{};
    // Captures the shader log the failed compile prints, so it does not clutter the test output.
    testing::internal::CaptureStdout();
    // The fragment shader reads an identifier it never declares, so compiling it fails and the
    // record's state becomes QopGLStateFailed.
    QopGLLoadShaderProgramIfNecessary(&broken.programID, QopGLSetupColorMapProgram, VertexShader,
                                      "#version 100\nvoid main() { gl_FragColor = undeclared; }\n", gl(), false);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(gl()->state, QopGLStateFailed);

    resetGLCallCounts();
    testing::internal::CaptureStdout();
    // With the record failed, a recipe, a processor with a program to load and one with none to
    // load are all refused.
    EXPECT_FALSE(prewarmText(qlpl_test::readCorpus("mixed/faded_frame.json")));
    const Tree processor = processorTree("noise", "{}");
    EXPECT_FALSE(QLPLPrewarmProcessor(processor.get(), gl()));
    const Tree intensityMap = processorTree("intensityMap", R"({"blendMode": "screen"})");
    // Refused even though its row in the processor table loads nothing, so the failed state must
    // be checked before the program is chosen.
    EXPECT_FALSE(QLPLPrewarmProcessor(intensityMap.get(), gl())) << "even a processor with nothing to load";
    const std::string printed = testing::internal::GetCapturedStdout();
    // The printed message is the only outward sign of the latch, apart from the false results.
    EXPECT_NE(printed.find("GL Already failed somewhere, bailing."), std::string::npos);
    EXPECT_EQ(glCallCounts().createProgram, 0);
    // The broken program was never stored in the record, and the latch kept every later load from
    // running.
    EXPECT_TRUE(loadedSlots(gl()).empty());
}

// Warming draws an empty triangle list when an image is bound; neither that nor the load
// without an image leaves a GL error behind.
TEST_F(QLPLPrewarmGpuTest, WarmUpRaisesNoGLErrorWithOrWithoutAnImage)
{
    const std::string recipe = qlpl_test::readCorpus("mixed/faded_frame.json");
    clearPrograms();
    // The first pass warms with no bitmap set on the record.
    EXPECT_TRUE(prewarmText(recipe));
    QOP_EXPECT_NO_GL_ERROR();

    clearPrograms();
    TestBitmap image = gpuBitmap(makeRamp(8, 8));
    // With a bitmap bound, warming also draws, so this pass covers the draw path as well as
    // program loading.
    QopGLSetBitmap(image.get(), gl());
    EXPECT_TRUE(prewarmText(recipe));
    // No clearing between cases, so most programs are already warm; each processor must still
    // succeed with the image bound and leave no GL error.
    for (const ProcessorCase &c : processorCases()) {
        const Tree processor = processorTree(c.name, c.parameters);
        EXPECT_TRUE(QLPLPrewarmProcessor(processor.get(), gl())) << c.name;
    }
    QOP_EXPECT_NO_GL_ERROR();
}

} // namespace
} // namespace qop_test
