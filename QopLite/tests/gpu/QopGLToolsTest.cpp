// The GPU halves of the brush and focus tools against their CPU twins (focus masks, single dabs,
// whiten and red-eye, the mask-effect preprocessors), the mask calls' care for the record's state,
// the adjustment tools on the GPU, and the drawing strokes. Agreement statistics are printed for
// every comparison.
#include "QopGLTestSupport.h"
#include "QopGpuComparison.h"
#include "QopNeutralAdjustments.h"
#include "QopRedEyeFace.h"
#include "QopRedEyeSamples.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopColorMatrix.h"
#include "QopLite/QopGLDrawing.h"
#include "QopLite/QopGLMask.h"
#include "QopLite/QopMask.h"
#include "QopLite/QopTools.h"
#include "gl/QopGLHelpers.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

using namespace tessel;

namespace qop_test {
namespace {

using GLToolsTest = GLTest;

void report(const std::string& name, const ImageDiff& diff)
{
    // Pads the name to a 34-character column so the agreement lines printed by the tests line up.
    std::printf("[ agreement ] %-34s %s\n", name.c_str(), describe(diff).c_str());
}

// A mask's alpha in all four channels, so masks compare as images.
TestBitmap alphaOf(const TestBitmap& mask)
{
    // Copies alpha into every channel, so alpha 128 becomes (128, 128, 128, 128); colour
    // differences in the masks then cannot affect the comparison.
    TestBitmap out(mask.width(), mask.height());
    for (size_t i = 0; i < mask.pixelCount(); ++i) {
        const uint8_t a = mask.data()[i].a;
        out.data()[i] = QopColor_t{a, a, a, a};
    }
    return out;
}

// What the mask calls promise to leave as they found it.
struct RecordState {
    // The read and write textures and the image size: the parts of the record that a mask call
    // switches while it draws.
    GLuint read, write, width, height;
    bool operator==(const RecordState&) const = default;
};

// A snapshot taken before a mask call and compared afterwards; any field the call fails to restore
// makes the two unequal.
RecordState stateOf(const QopGLData_t* glData)
{
    return {glData->glRenderingObjects.readTexture, glData->glRenderingObjects.writeTexture, glData->glImageData.width,
            glData->glImageData.height};
}

TEST_F(GLToolsTest, FocusMasksAgreeWithTheCpu)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    TestBitmap image = makePhotoLike(97, 61);
    QopGLSetBitmap(image.get(), gl());
    struct Case {
        bool linear;
        double x, y, sigma, angle;
    };
    // Fractional centres exercise sub-pixel placement. The angles, including a negative one,
    // matter only for the linear cases; the radial calls do not receive them.
    const Case cases[] = {{false, 40.0, 30.0, 9.0, 0.0},
                          {false, 10.3, 50.7, 22.0, 0.0},
                          {true, 48.0, 30.0, 7.0, 0.0},
                          {true, 30.5, 20.2, 12.0, 0.7},
                          {true, 60.0, 10.0, 5.0, -2.2}};
    for (const Case& c : cases) {
        // size is a fresh bitmap of the same dimensions passed alongside; the CPU mask is written
        // into cpu.
        TestBitmap size(97, 61), cpu(97, 61);
        if (c.linear)
            QopMaskLinear(size.get(), cpu.get(), c.x, c.y, c.sigma, c.angle);
        else
            QopMaskRadial(size.get(), cpu.get(), c.x, c.y, c.sigma);
        GLuint mask = 0;
        QopGLMaskCreate(&mask, 97, 61, gl());
        ASSERT_NE(mask, 0u);
        // Taken after the mask is created, so only the fill itself is required to restore the
        // record.
        const RecordState before = stateOf(gl());
        if (c.linear)
            QopGLMaskFillLinear(mask, 97, 61, c.x, c.y, c.sigma, c.angle, gl());
        else
            QopGLMaskFillRadial(mask, 97, 61, c.x, c.y, c.sigma, gl());
        EXPECT_TRUE(stateOf(gl()) == before);
        const TestBitmap gpu = readTexture(mask, 97, 61);
        QopGLMaskDestroy(mask);
        const std::string name = std::string(c.linear ? "linear mask" : "radial mask") + " sigma " +
                                 std::to_string(static_cast<int>(c.sigma));
        const ImageDiff diff = compareImages(*alphaOf(cpu).get(), *alphaOf(gpu).get(), true);
        report(name, diff);
        // A tolerance of 9 levels applies to the focus masks, which is much looser than the 2
        // levels allowed for dabs below.
        EXPECT_TRUE(imagesAgree(alphaOf(cpu), alphaOf(gpu), {9}, "focus_mask", true)) << name;
        QOP_EXPECT_NO_GL_ERROR();
    }
}

// One dab on each path: pins the centre convention (CPU pixels are measured from their integer
// position, fragments from their centre), the falloff and the colour weight.
TEST_F(GLToolsTest, SingleDabsAgreeWithTheCpu)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    TestBitmap image = makeHueWheel(80, 64);
    QopGLSetBitmap(image.get(), gl());
    struct Case {
        const char* name;
        QopGLMaskType type;
        double x, y, sigmaR, alpha;
        bool erase;
    };
    const Case cases[] = {{"free dab", QopGLMaskTypeNormal, 31.4, 22.7, 7.3, 1.0, false},
                          {"free dab at 0.6", QopGLMaskTypeNormal, 50.0, 40.0, 11.0, 0.6, false},
                          {"free dab at the border", QopGLMaskTypeNormal, 2.2, 60.9, 6.0, 1.0, false},
                          {"smart dab", QopGLMaskTypeSplash, 40.2, 20.5, 14.0, 1.0, false},
                          {"smart dab elsewhere", QopGLMaskTypeSplash, 22.0, 45.0, 12.0, 1.0, false},
                          {"erasing dab", QopGLMaskTypeNormal, 33.0, 25.0, 8.0, 1.0, true}};
    for (const Case& c : cases) {
        // Truncates toward zero, so the dab at (31.4, 22.7) takes its reference colour from pixel
        // (31, 22).
        const QopColor_t reference = image.at(static_cast<size_t>(c.x), static_cast<size_t>(c.y));
        const bool smart = c.type == QopGLMaskTypeSplash;
        // Splash dabs weight by colour distance with 10. The huge value for Normal dabs makes the
        // colour weight practically flat, so only distance shapes them.
        const double sigmaC = smart ? 10.0 : 99999999.0;
        // An erasing dab takes away from a full free dab at the same place.
        TestBitmap cpu(80, 64);
        GLuint mask = 0;
        QopGLMaskCreate(&mask, 80, 64, gl());
        // The GPU takes points as fractions of the mask size while the CPU takes pixels: 31/80 =
        // 0.3875 and 24/64 = 0.375 place this dab at pixel (31, 24) on both paths.
        float base[2] = {static_cast<float>(31.0 / 80.0), static_cast<float>(24.0 / 64.0)};
        // An erasing dab needs something to remove, so both paths first lay down the same full
        // free dab of radius 12 at (31, 24).
        if (c.erase) {
            QopMaskSimilarColors(image.get(), cpu.get(), &reference, 31.0, 24.0, 12.0, 99999999.0, 1.0, 1.0, false,
                                 false, true);
            QopGLMaskAddPoints(mask, 80, 64, base, 2, 12.0f, 10.0f, 1.0f, QopGLMaskTypeNormal, &reference, false, gl());
        }
        QopMaskSimilarColors(image.get(), cpu.get(), &reference, c.x, c.y, c.sigmaR, sigmaC, 1.0, c.alpha, c.erase,
                             false, !smart);
        // The same fractions again, for example 31.4/80 = 0.3925. The count passed below is in
        // floats: 2 for one x,y pair.
        float point[2] = {static_cast<float>(c.x / 80.0), static_cast<float>(c.y / 64.0)};
        const RecordState before = stateOf(gl());
        QopGLMaskAddPoints(mask, 80, 64, point, 2, static_cast<float>(c.sigmaR), static_cast<float>(sigmaC),
                           static_cast<float>(c.alpha), c.type, &reference, c.erase, gl());
        EXPECT_TRUE(stateOf(gl()) == before);
        const TestBitmap gpu = readTexture(mask, 80, 64);
        QopGLMaskDestroy(mask);
        const ImageDiff diff = compareImages(*alphaOf(cpu).get(), *alphaOf(gpu).get(), true);
        report(c.name, diff);
        EXPECT_TRUE(imagesAgree(alphaOf(cpu), alphaOf(gpu), {2}, "dab", true)) << c.name;
        int painted = 0;
        // Requires at least 21 covered pixels so that two empty masks cannot pass by agreeing with
        // each other.
        for (size_t i = 0; i < gpu.pixelCount(); ++i) painted += gpu.data()[i].a != 0 ? 1 : 0;
        EXPECT_GT(painted, 20) << c.name << ": the dab painted something";
        QOP_EXPECT_NO_GL_ERROR();
    }
}

TEST_F(GLToolsTest, BadMaskCallsDrawNothing)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    TestBitmap image = makePhotoLike(32, 32);
    QopGLSetBitmap(image.get(), gl());
    GLuint mask = 0;
    QopGLMaskCreate(&mask, 32, 32, gl());
    ASSERT_NE(mask, 0u);
    // A new mask must equal a freshly constructed 32×32 TestBitmap.
    EXPECT_TRUE(readTexture(mask, 32, 32) == TestBitmap(32, 32)) << "a new mask is empty";
    QopGLMaskFillRadial(mask, 32, 32, 16, 16, 4, gl());
    // The filled state is what each bad call below must leave untouched.
    const TestBitmap filled = readTexture(mask, 32, 32);
    float points[4] = {0.5f, 0.5f, 0.25f, 0.25f};
    const RecordState before = stateOf(gl());
    // Uses mask type value 7, which is cast rather than named.
    QopGLMaskAddPoints(mask, 32, 32, points, 4, 6, 10, 1, static_cast<QopGLMaskType>(7), nullptr, false, gl());
    // Passes an odd float count of 1, which is half a point.
    QopGLMaskAddPoints(mask, 32, 32, points, 1, 6, 10, 1, QopGLMaskTypeNormal, nullptr, true, gl());
    // Passes a Splash dab with no reference colour.
    QopGLMaskAddPoints(mask, 32, 32, points, 4, 6, 10, 1, QopGLMaskTypeSplash, nullptr, true, gl());
    EXPECT_TRUE(readTexture(mask, 32, 32) == filled);
    EXPECT_TRUE(stateOf(gl()) == before);
    // Rejected calls must not put the record into the failed state.
    EXPECT_EQ(gl()->state, QopGLStateOk);
    QopGLMaskDestroy(mask);
    GLuint none = 99;
    // A zero width must yield no texture: the 99 placed there beforehand must be overwritten with
    // 0.
    QopGLMaskCreate(&none, 0, 32, gl());
    EXPECT_EQ(none, 0u);
    // Destroying name 0 must not raise a GL error, which the final check would catch.
    QopGLMaskDestroy(0);
    QOP_EXPECT_NO_GL_ERROR();
}

// Mask calls made inside an open effect lend it nothing it would lose: the inverted image survives.
TEST_F(GLToolsTest, MaskCallsInsideAnEffectKeepItsResult)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    const TestBitmap photo = makePhotoLike(40, 30);
    TestBitmap image = gpuBitmap(photo);
    GLuint mask = 0;
    QopGLSetBitmap(image.get(), gl());
    QopGLMaskCreate(&mask, 20, 15, gl());
    // Opens an effect and queues the inversion. Mask fills and dabs then run while that effect is
    // open; they must not disturb its pending result.
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    float points[2] = {0.5f, 0.5f};
    QopGLMaskFillLinear(mask, 20, 15, 10, 7, 3, 0.3, gl());
    QopGLMaskAddPoints(mask, 20, 15, points, 2, 4, 10, 1, QopGLMaskTypeNormal, nullptr, false, gl());
    GLuint cachedWrite = 0;
    int cachedWidth = 0, cachedHeight = 0;
    // Redirects the write target to the 20×15 mask and stores the previous target and size in the
    // cached values, which Unset restores to width 40.
    QopGLSetMaskActive(mask, 20, 15, &cachedWrite, &cachedWidth, &cachedHeight, gl());
    EXPECT_EQ(gl()->glRenderingObjects.writeTexture, mask);
    EXPECT_EQ(gl()->glImageData.width, 20u);
    QopGLUnsetMaskActive(cachedWrite, cachedWidth, cachedHeight, gl());
    EXPECT_EQ(gl()->glImageData.width, 40u);
    QopGLFinalizeEffect(image.get());
    // Requires an exact match, so any pass leaked into the effect by the mask calls would show.
    EXPECT_TRUE(imagesAgree(inverted(photo), image, {0}, "mask_in_effect"));
    QopGLMaskDestroy(mask);
    QOP_EXPECT_NO_GL_ERROR();
}

// Pixels near the whitening target and strongly red ones, beside a photo-like field.
TestBitmap cosmeticFixture()
{
    TestBitmap image = makePhotoLike(96, 64);
    // Rows 0–15 carry warm tones: red 150–245 across x, green 110–170 down y, blue 60–149. No
    // channel reaches 255, so the uint8_t casts never wrap.
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 0; x < 96; ++x)
            image.at(x, y) = QopColor_t{static_cast<uint8_t>(150 + x), static_cast<uint8_t>(110 + y * 4),
                                        static_cast<uint8_t>(60 + (x * 7) % 90), 255};
    // Rows 16–23 are strongly red: red 120–215, green 0–69, blue below 60.
    for (size_t y = 16; y < 24; ++y)
        for (size_t x = 0; x < 96; ++x)
            image.at(x, y) = QopColor_t{static_cast<uint8_t>(120 + x), static_cast<uint8_t>(x % 70),
                                        static_cast<uint8_t>((y * 9) % 60), 255};
    return image;
}

// The cosmetic fixture with flash-lit pupils, their halo and skin, pink to beige; then rows of the
// colours the red-eye brush meets and of every pupil's rim fading into every skin, across the
// edges of the red-eye weight; and small pupils of each flash colour.
TestBitmap flashFixture()
{
    const TestBitmap cosmetic = cosmeticFixture();
    std::vector<QopColor_t> samples;
    using Samples = std::span<const RedEyeSample>;
    // Starts with every sample colour of the four tables, one pixel each.
    for (Samples table : {Samples(kFlashPupilSamples), Samples(kPupilEdgeSamples), Samples(kSkinSamples),
                           Samples(kOtherSamples)})
        for (const RedEyeSample& sample : table) samples.push_back(sample.in);
    // Adds 7 blends between each flash pupil and each skin sample.
    for (const RedEyeSample& pupil : kFlashPupilSamples)
        for (const RedEyeSample& skin : kSkinSamples)
            for (int step = 1; step < 8; ++step) {
                const auto mix = [step](uint8_t from, uint8_t to) {
                    // Rounds to the nearest level. At step 1 from 200 to 40: (200·7 + 40 + 4)/8 =
                    // 1444/8 = 180.
                    return static_cast<uint8_t>((from * (8 - step) + to * step + 4) / 8);
                };
                samples.push_back(QopColor_t{mix(pupil.in.r, skin.in.r), mix(pupil.in.g, skin.in.g),
                                             mix(pupil.in.b, skin.in.b), 255});
            }
    const size_t width = cosmetic.width(), height = cosmetic.height();
    // Adds enough extra rows to hold every sample, rounding up. With width 96, 100 samples need
    // (100 + 95)/96 = 2 rows.
    TestBitmap image(width, height + (samples.size() + width - 1) / width);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) image.at(x, y) = cosmetic.at(x, y);
    // Rows 24–31 are overwritten with another warm field: green peaks at 60 + 79 + 93 = 232, still
    // within a byte.
    for (size_t y = 24; y < 32; ++y)
        for (size_t x = 0; x < 96; ++x)
            image.at(x, y) = QopColor_t{static_cast<uint8_t>(130 + x), static_cast<uint8_t>(60 + (x * 3) % 80 + y * 3),
                                        static_cast<uint8_t>(70 + (x * 5 + y * 11) % 110), 255};
    // Places samples row-major below the cosmetic image, starting at the first extra row.
    for (size_t i = 0; i < samples.size(); ++i) image.at(i % width, height + i / width) = samples[i];
    // A pupil of each flash colour round a deep-red middle, in a dark iris on a white: areas the
    // kernel takes for pupils (the rows above are too wide or too irregular for one).
    for (size_t i = 0; i < std::size(kFlashPupilSamples); ++i) {
        // Pupils sit on a 12×12 grid, 8 per row, starting at row 32; for example, pupil 9 is at
        // left 12, top 44.
        const size_t left = i % 8 * 12, top = 32 + i / 8 * 12;
        for (size_t y = 0; y < 12; ++y)
            for (size_t x = 0; x < 12; ++x) {
                // d2 is the squared distance from the cell centre (5.5, 5.5): up to 1 is the
                // deep-red core, up to 9 the flash colour, up to 25 the dark iris, and beyond that
                // near-white.
                const double dx = double(x) - 5.5, dy = double(y) - 5.5, d2 = dx * dx + dy * dy;
                QopColor_t& pixel = image.at(left + x, top + y);
                pixel = QopColor_t{225, 225, 220, 255};
                if (d2 <= 1.0) pixel = QopColor_t{200, 25, 30, 255};
                else if (d2 <= 9.0) pixel = kFlashPupilSamples[i].in;
                else if (d2 <= 25.0) pixel = QopColor_t{60, 45, 35, 255};
            }
    }
    return image;
}

TEST(GLToolsAgreement, WhitenAndRedEyeAgreeWithTheCpu)
{
    const TestBitmap image = cosmeticFixture();
    // One lambda serves both runs and picks the GPU call when the bitmap carries a record.
    QOP_COMPARE_CPU_GPU_OR_SKIP(whiten, image, [](QopBitmap_t* bitmap) {
        if (bitmap->glData)
            QopGLWhiten(bitmap);
        else
            QopWhiten(bitmap);
    });
    report("whiten", whiten.diff);
    EXPECT_TRUE(gpuAgreesWithCpu(whiten, {2}, "whiten"));
    // Requires the CPU to change something, so agreement on an untouched image cannot pass.
    EXPECT_FALSE(whiten.cpu == image) << "the fixture has pixels to whiten";

    const TestBitmap flash = flashFixture();
    QOP_COMPARE_CPU_GPU_OR_SKIP(redeye, flash, [](QopBitmap_t* bitmap) {
        if (bitmap->glData)
            QopGLRedeye(bitmap);
        else
            QopRedEye(bitmap, bitmap);
    });
    report("red-eye", redeye.diff);
    EXPECT_TRUE(gpuAgreesWithCpu(redeye, {1}, "redeye"));
    EXPECT_FALSE(redeye.cpu == flash) << "the fixture has red pixels";

    // The pupil samples are drawn in pupil settings and, separately, as wide areas, so both kinds
    // of placement are compared.
    const std::span<const RedEyeSample> inPupils[] = {kFlashPupilSamples, kPupilEdgeSamples, kSkinSamples};
    const std::span<const RedEyeSample> asWideAreas[] = {kFlashPupilSamples, kSkinSamples, kOtherSamples};
    const TestBitmap sheet = drawSampleSheet(inPupils, asWideAreas).image;
    QOP_COMPARE_CPU_GPU_OR_SKIP(sheetRedeye, sheet, [](QopBitmap_t* bitmap) {
        if (bitmap->glData)
            QopGLRedeye(bitmap);
        else
            QopRedEye(bitmap, bitmap);
    });
    report("red-eye samples in pupils and wide", sheetRedeye.diff);
    EXPECT_TRUE(gpuAgreesWithCpu(sheetRedeye, {1}, "redeye_sheet"));
}

// Across both drawn faces the GPU pass, like the CPU kernel, clears the flash pupils (at least 90 %
// of their redness) and keeps the pink inner eye corners and lid rims within 3 levels; the light
// face also three times bigger.
TEST(GLToolsAgreement, RedEyeClearsTheDrawnFacesPupilsAndKeepsTheirPinkCorners)
{
    // Three runs: the light face, the dark face, and the light face at three times the size.
    for (const auto& [light, scale] : {std::pair(true, 1), std::pair(false, 1), std::pair(true, 3)}) {
        SCOPED_TRACE(std::string(light ? "light face" : "dark face") + " x" + std::to_string(scale));
        const TestBitmap face = drawFace(light, scale);
        QOP_COMPARE_CPU_GPU_OR_SKIP(result, face, [](QopBitmap_t* bitmap) {
            if (bitmap->glData)
                QopGLRedeye(bitmap);
            else
                QopRedEye(bitmap, bitmap);
        });
        report(std::string(light ? "red-eye light face x" : "red-eye dark face x") + std::to_string(scale),
               result.diff);
        EXPECT_TRUE(gpuAgreesWithCpu(result, {1}, "redeye_face"));
        // Holds both outputs to the same limits, not just to each other.
        for (const auto& [path, out] : {std::pair("cpu", &result.cpu), std::pair("gpu", &result.gpu)}) {
            SCOPED_TRACE(path);
            const FaceOutcome outcome = measureFace(face, *out, light);
            // At most 0.1 of each pupil's redness may remain, meaning at least 90 % is cleared.
            for (const double left : outcome.pupilRednessLeft) EXPECT_LE(left, 0.1);
            EXPECT_LE(outcome.mostOnCornersAndRims, 3);
            EXPECT_LE(outcome.mostElsewhere, 3);
        }
    }
}

// Under a brush stroke through both eyes of each drawn face (a mask painted on each path), the GPU
// pass finds the same pupils as the CPU kernel: it clears them and keeps the pink corners the
// stroke crosses.
TEST(GLToolsAgreement, RedEyeUnderAMaskAgreesWithTheCpu)
{
    // Dabs every 7 pixels from x = 150 to 444 along the eye row, 43 in all, so neighbouring
    // radius-14 dabs overlap heavily.
    constexpr double kRadius = 14.0;
    std::vector<std::pair<double, double>> dabs;
    for (double x = 150; x <= 450; x += kRadius / 2) dabs.emplace_back(x, kFaceEyeRow);
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light face" : "dark face");
        const TestBitmap face = drawFace(light);
        // Builds the mask inside the run so each path paints its own: the GPU from normalised
        // points, the CPU with one red-eye tool draw per dab. Both use alpha 0.5.
        const auto underStroke = [&](QopBitmap_t* bitmap) {
            const int width = int(bitmap->width);
            const int height = int(bitmap->height);
            if (bitmap->glData) {
                GLuint mask = 0;
                QopGLMaskCreate(&mask, width, height, bitmap->glData);
                // ASSERT_NE returns from this lambda only; the comparison still runs.
                ASSERT_NE(mask, 0u);
                std::vector<float> points;
                for (const auto& [x, y] : dabs) {
                    // Divides pixel positions by the image size to give the fractions that
                    // QopGLMaskAddPoints expects.
                    points.push_back(float(x / width));
                    points.push_back(float(y / height));
                }
                QopGLMaskAddPoints(mask, width, height, points.data(), int(points.size()), float(kRadius), 10.0f, 0.5f,
                                   QopGLMaskTypeNormal, nullptr, false, bitmap->glData);
                QopGLRedeyeUnderMask(bitmap, mask, width, height);
                QopGLMaskDestroy(mask);
                return;
            }
            TestBitmap mask(bitmap->width, bitmap->height);
            QopToolDrawParams_t params;
            QopToolDrawParamsInit(&params);
            params.toolType = QopToolTypeRedEye;
            params.radius = kRadius;
            params.alpha = 0.5;
            for (const auto& [x, y] : dabs) {
                params.x = x;
                params.y = y;
                QopToolDraw(bitmap, mask.get(), &params);
            }
            QopRedEyeUnderMask(bitmap, bitmap, mask.get());
        };
        QOP_COMPARE_CPU_GPU_OR_SKIP(result, face, underStroke);
        report(std::string("red-eye under a mask, ") + (light ? "light face" : "dark face"), result.diff);
        EXPECT_TRUE(gpuAgreesWithCpu(result, {1}, "redeye_mask"));
        const FaceOutcome outcome = measureFace(face, result.gpu, light);
        for (const double left : outcome.pupilRednessLeft) EXPECT_LE(left, 0.1);
        EXPECT_LE(outcome.mostOnCornersAndRims, 3);
    }
}

TEST(GLToolsAgreement, AdjustmentsAgreeWithTheCpu)
{
    const TestBitmap photo = makePhotoLike(160, 120);
    struct Case {
        const char* name;
        std::function<void(QopBitmap_t*)> run;
        Tolerance tolerance;
    };
    // The table and curve cases must match exactly. The matrix cases may differ by 1 level, and
    // the blur case has its own three-part tolerance.
    const Case cases[] = {
        {"brightness -40 (gamma table)", [](QopBitmap_t* b) { QopToolBrightness(b, -40); }, {0}},
        {"brightness +40 (matrix)", [](QopBitmap_t* b) { QopToolBrightness(b, 40); }, {1}},
        {"contrast +30 (curve table)", [](QopBitmap_t* b) { QopToolContrast(b, 30); }, {0}},
        {"contrast -70 (curve table)", [](QopBitmap_t* b) { QopToolContrast(b, -70); }, {0}},
        {"warmth +60 (tables)", [](QopBitmap_t* b) { QopToolWarmth(b, 60); }, {0}},
        {"warmth -35 (tables)", [](QopBitmap_t* b) { QopToolWarmth(b, -35); }, {0}},
        {"saturation -50 (matrix)", [](QopBitmap_t* b) { QopToolSaturation(b, -50); }, {1}},
        {"saturation +80 (matrix)", [](QopBitmap_t* b) { QopToolSaturation(b, 80); }, {1}},
        {"combined 30 20 -40 25",
         [](QopBitmap_t* b) { QopToolAdjustBrightnessContrastWarmthSaturation(b, 30, 20, -40, 25); },
         {1}},
        {"combined -50 -30 70 -60",
         [](QopBitmap_t* b) { QopToolAdjustBrightnessContrastWarmthSaturation(b, -50, -30, 70, -60); },
         {1}},
        {"sharpness -40 (blur)", [](QopBitmap_t* b) { QopToolSharpness(b, -40); }, {2, -1, 0.5}},
    };
    for (const Case& c : cases) {
        QOP_COMPARE_CPU_GPU_OR_SKIP(result, photo, c.run);
        report(c.name, result.diff);
        EXPECT_TRUE(gpuAgreesWithCpu(result, c.tolerance, c.name)) << c.name;
    }
}

// At its neutral value each adjustment gives back every level of every channel on the GPU too.
TEST(GLToolsAgreement, EveryToolAtItsNeutralValueGivesTheImageBack)
{
    const TestBitmap images[] = {makeRamp(256, 256), makeSeededNoise(64, 64, 11, true)};
    for (const TestBitmap& image : images)
        for (const NeutralAdjustment& adjustment : neutralAdjustments()) {
            // Compares each path to the input itself rather than to the other path, since two
            // equally wrong results would agree with each other.
            QOP_COMPARE_CPU_GPU_OR_SKIP(result, image, adjustment.run);
            EXPECT_TRUE(imagesAgree(image, result.gpu, {0}, "neutral_adjustment_gpu")) << adjustment.name;
            EXPECT_TRUE(imagesAgree(image, result.cpu, {0}, "neutral_adjustment_cpu")) << adjustment.name;
        }
}

// Positive sharpness sharpens on both paths: the same sign of change on each side of an edge.
TEST(GLToolsAgreement, SharpnessMovesAnEdgeTheSameWayOnBothPaths)
{
    // A vertical edge at x = 200: grey 60 on the left, 190 on the right.
    TestBitmap edge(400, 200);
    for (size_t y = 0; y < 200; ++y)
        for (size_t x = 0; x < 400; ++x)
            edge.at(x, y) = x < 200 ? QopColor_t{60, 60, 60, 255} : QopColor_t{190, 190, 190, 255};
    for (double value : {60.0, -60.0}) {
        QOP_COMPARE_CPU_GPU_OR_SKIP(result, edge, [value](QopBitmap_t* b) { QopToolSharpness(b, value); });
        report("sharpness " + std::to_string(static_cast<int>(value)) + " at an edge", result.diff);
        for (const TestBitmap* out : {&result.cpu, &result.gpu}) {
            // dark is the change in the last dark column and bright the change in the first bright
            // column. Sharpening must push them apart (below 60, above 190); blurring must pull
            // them together.
            const int dark = out->at(199, 100).g - 60, bright = out->at(200, 100).g - 190;
            if (value > 0) {
                EXPECT_LT(dark, 0) << (out == &result.cpu ? "cpu" : "gpu");
                EXPECT_GT(bright, 0) << (out == &result.cpu ? "cpu" : "gpu");
            } else {
                EXPECT_GT(dark, 0) << (out == &result.cpu ? "cpu" : "gpu");
                EXPECT_LT(bright, 0) << (out == &result.cpu ? "cpu" : "gpu");
            }
        }
    }
}

TEST_F(GLToolsTest, MaskEffectsRenderTheProcessedImageOnce)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    const TestBitmap image = cosmeticFixture();
    struct Case {
        const char* name;
        void (*effect)(QopBitmap_t*, GLuint*);
        void (*cpu)(TestBitmap*);
        int tolerance;
    };
    const Case cases[] = {
        {"whiten preprocess", QopMaskEffectWhiten, [](TestBitmap* b) { QopWhiten(b->get()); }, 2},
        {"red-eye preprocess", QopMaskEffectRedeye, [](TestBitmap* b) { QopRedEye(b->get(), b->get()); }, 1},
        {"desaturate preprocess", QopMaskEffectDesaturateProcess,
         [](TestBitmap* b) {
             QopColorMatrix_t cm;
             QopColorMatrixSetIdentity(cm);
             QopColorMatrixAdjSaturation(cm, 0.0f);
             QopBitmapColorMatrixTransform(b->get(), cm);
         },
         1},
    };
    for (const Case& c : cases) {
        // A fresh GPU copy per case, so no case sees the previous one's result.
        TestBitmap bitmap = gpuBitmap(image);
        GLuint texture = 0;
        c.effect(bitmap.get(), &texture);
        // The preprocessors must leave the rendering mode as the record had it.
        EXPECT_EQ(gl()->renderingMode, QopGLRenderingModeDefault) << c.name;
        ASSERT_NE(texture, 0u);
        const TestBitmap gpu = readTexture(texture, image.width(), image.height());
        TestBitmap cpu = image;
        c.cpu(&cpu);
        report(c.name, compareImages(*cpu.get(), *gpu.get()));
        EXPECT_TRUE(imagesAgree(cpu, gpu, {c.tolerance}, "mask_effect")) << c.name;
        TestBitmap untouched = bitmap;
        // glData is nulled as the plain image has it, so the comparison checks that the pixels are
        // unchanged.
        untouched.get()->glData = nullptr;
        EXPECT_TRUE(untouched == image) << "the bitmap's pixels are not written";
        // Only the desaturate preprocessor leaves the brush session's effect open.
        EXPECT_EQ(gl()->effectDepth, c.effect == QopMaskEffectDesaturateProcess ? 1 : 0) << c.name;
        // Closes the effect the desaturate case left open, so the next case starts at depth 0.
        if (gl()->effectDepth > 0) QopGLFinalizeEffect(bitmap.get());
    }
    QOP_EXPECT_NO_GL_ERROR();
}

// --- Drawing strokes ------------------------------------------------------------------------

// Pixels where the red stroke shows over a white image (green well below white).
int paintedCount(const TestBitmap& image, double* centreX = nullptr, double* centreY = nullptr)
{
    int count = 0;
    double sx = 0, sy = 0;
    for (size_t y = 0; y < image.height(); ++y)
        for (size_t x = 0; x < image.width(); ++x)
            if (image.at(x, y).g < 128) {
                ++count;
                // Sums pixel centres, so a disc centred at 32 gives a mean of 32, not 31.5.
                sx += static_cast<double>(x) + 0.5;
                sy += static_cast<double>(y) + 0.5;
            }
    // With no painted pixels the centre outputs are left as the caller set them.
    if (centreX && count) *centreX = sx / count;
    if (centreY && count) *centreY = sy / count;
    return count;
}

constexpr QopColor_t kStrokeRed{255, 0, 0, 255};

TEST_F(GLToolsTest, DrawingWithNoStrokeLeavesTheImage)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    const TestBitmap photo = makeSeededNoise(70, 50, 3, true);
    TestBitmap image = gpuBitmap(photo);
    QopGLBeginDrawingEffect(image.get());
    QopGLEndDrawingEffect(image.get());
    // Beginning and ending with no strokes must give back every pixel exactly.
    EXPECT_TRUE(imagesAgree(photo, image, {0}, "empty_drawing", true));
    QOP_EXPECT_NO_GL_ERROR();
}

TEST_F(GLToolsTest, OnePointDrawsADiscOfTheLineWidth)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    TestBitmap white(64, 64);
    white.fill({255, 255, 255, 255});
    TestBitmap image = gpuBitmap(white);
    const float point[2] = {0.0f, 0.0f};
    QopGLBeginDrawingEffect(image.get());
    // Point (0, 0) is expected to land at the image centre. Width 20 means radius 10, so about
    // π·100 ≈ 314 pixels, within 10 %.
    QopGLDrawStrokeWithPoints(image.get(), point, 1, 20.0f, &kStrokeRed);
    QopGLEndDrawingEffect(image.get());
    double cx = 0, cy = 0;
    const int count = paintedCount(image, &cx, &cy);
    EXPECT_NEAR(count, M_PI * 100.0, 0.1 * M_PI * 100.0);
    EXPECT_NEAR(cx, 32.0, 1.0);
    EXPECT_NEAR(cy, 32.0, 1.0);
    QOP_EXPECT_NO_GL_ERROR();
}

TEST_F(GLToolsTest, LongDiagonalStrokeHasNoGaps)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    TestBitmap white(200, 200);
    white.fill({255, 255, 255, 255});
    TestBitmap image = gpuBitmap(white);
    // Touch points far apart and unevenly spaced along the diagonal.
    const float points[] = {-0.9f, -0.9f, -0.5f, -0.5f, 0.3f, 0.3f, 0.35f, 0.35f, 0.9f, 0.9f};
    QopGLBeginDrawingEffect(image.get());
    QopGLDrawStrokeWithPoints(image.get(), points, 5, 3.0f, &kStrokeRed);
    QopGLEndDrawingEffect(image.get());
    for (size_t i = 12; i < 188; ++i) EXPECT_LT(image.at(i, i).g, 128) << "gap at " << i;
    // Pixel (150, 50) is far from the diagonal and must stay pure white.
    EXPECT_EQ(image.at(150, 50).g, 255) << "nothing off the stroke";
    QOP_EXPECT_NO_GL_ERROR();
}

// The softened edge of a red stroke over a red image must stay red: putting the image behind a
// premultiplied layer with DST_ALPHA would darken it.
TEST_F(GLToolsTest, RedStrokeOnRedStaysRedAtItsEdges)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    const size_t size = 800;
    const float points[] = {-0.6f, -0.2f, 0.0f, 0.4f, 0.6f, -0.3f};
    // The same stroke over white shows that its edges are soft (partly covered pixels exist).
    TestBitmap white(size, size);
    white.fill({255, 255, 255, 255});
    TestBitmap onWhite = gpuBitmap(white);
    QopGLBeginDrawingEffect(onWhite.get());
    QopGLDrawStrokeWithPoints(onWhite.get(), points, 3, 9.0f, &kStrokeRed);
    QopGLEndDrawingEffect(onWhite.get());
    int soft = 0;
    // Counts partly covered pixels, whose green is strictly between 0 and 255.
    for (size_t i = 0; i < onWhite.pixelCount(); ++i)
        soft += onWhite.data()[i].g > 0 && onWhite.data()[i].g < 255 ? 1 : 0;
    EXPECT_GT(soft, 100) << "the antialiasing leaves partly covered pixels";

    TestBitmap red(size, size);
    red.fill(kStrokeRed);
    TestBitmap image = gpuBitmap(red);
    QopGLBeginDrawingEffect(image.get());
    QopGLDrawStrokeWithPoints(image.get(), points, 3, 9.0f, &kStrokeRed);
    QopGLEndDrawingEffect(image.get());
    // An exact match is required: any darkening at the soft edges fails.
    EXPECT_TRUE(imagesAgree(red, image, {0}, "red_on_red", true));
    QOP_EXPECT_NO_GL_ERROR();
}

TEST_F(GLToolsTest, HairlineAndZeroWidthStrokesTerminate)
{
    if (!haveContext_) GTEST_SKIP() << "no GL context";
    TestBitmap white(100, 100);
    white.fill({255, 255, 255, 255});
    const float points[] = {-0.8f, -0.8f, 0.1f, 0.5f, 0.8f, 0.8f};
    // Two points each with one NaN coordinate, drawn at width 2 in every run.
    const float nan[] = {NAN, 0.0f, 0.5f, NAN};
    // Nothing for no width; a hairline (drawn as 1/8 pixel) leaves at most a faint trace.
    for (float width : {0.0f, -3.0f, NAN, 0.01f}) {
        TestBitmap image = gpuBitmap(white);
        QopGLBeginDrawingEffect(image.get());
        QopGLDrawStrokeWithPoints(image.get(), points, 3, width, &kStrokeRed);
        QopGLDrawStrokeWithPoints(image.get(), nan, 2, 2.0f, &kStrokeRed);
        QopGLEndDrawingEffect(image.get());
        // NaN > 0 is false, so the NaN width, like 0 and −3, must paint nothing; only 0.01 may
        // leave fewer than 100 pixels.
        if (width > 0.0f)
            EXPECT_LT(paintedCount(image), 100) << width;
        else
            EXPECT_EQ(paintedCount(image), 0) << width;
    }
    // A width of 0 must give a finite separation of 2 rather than a division failure.
    EXPECT_EQ(getSeparationConstant(0.0f), 2.0f);
    EXPECT_TRUE(std::isfinite(getSeparationConstant(0.01f)));
    QOP_EXPECT_NO_GL_ERROR();
}

TEST(GLDrawingGeometry, CircleCountsAndCurvePoints)
{
    // Without a record the count is the minimum; geometry of a record is checked through drawing.
    EXPECT_EQ(numCirclesToDrawBetweenPoints(nullptr, 0, 0, 1, 1, 3, 1), 3);
    float x = 0, y = 0;
    const float control[2] = {0, 1}, a[2] = {-1, 0}, b[2] = {1, 0};
    // For a quadratic Bézier, t = 0.5 gives 0.25·a + 0.5·control + 0.25·b = (0, 0.5). Note the y
    // output is passed first.
    bezierPoint(control, a, b, 0.5f, &y, &x);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    // For width 1 the expected value is 2·√(1 − 0.765625) ≈ 0.968.
    EXPECT_NEAR(getSeparationConstant(1.0f), 2.0f * std::sqrt(1.0f - 0.875f * 0.875f), 1e-6f);
}

}  // namespace
}  // namespace qop_test
