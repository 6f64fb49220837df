// The GPU colour and tone passes against their CPU twins (colour matrix, lookup tables, intensity
// maps, Color-mode blend), and the passes without a library twin against references written here
// (gritty dots, selective black and white) or against their own contract (noise, histogram).
#include "QopGLTestSupport.h"
#include "QopGpuComparison.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopColor.h"
#include "QopLite/QopColorMatrix.h"
#include "QopLite/QopGLColor.h"
#include "QopLite/QopHistogram.h"
#include "QopLite/QopNoise.h"
#include "gl/QopGLHelpers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace tessel;

namespace qop_test {
namespace {

// Checks the GPU colour and tone passes in three ways. Passes with a library twin are checked
// through compareCpuAndGpu, against the tolerance each TwinCase gives. Gritty dots and selective
// black and white are compared with per-pixel references built on the CPU in this file. Noise and
// histogram are checked against properties they must hold. Every test draws its context from gl()
// and mostly uses runOnGpu, but the histogram test drives QopGLCreateEffect and
// QopGLFinalizeEffect by hand, in that order around its passes.
struct Fixture {
    const char *name;
    TestBitmap image;
};

// Generated fixtures with every kind of content the passes see: smooth photo-like fields, every
// hue at every lightness, and uncorrelated bytes. Odd sizes keep row alignment honest.
std::vector<Fixture> fixtures()
{
    std::vector<Fixture> list;
    list.push_back({"photo-like", makePhotoLike(211, 157)});
    list.push_back({"hue wheel", makeHueWheel(128, 96)});
    list.push_back({"noise", makeSeededNoise(101, 67, 5, true)});
    return list;
}

// Each index takes three draws in turn (r, g, b), keeping the low byte of each, so one seed always
// yields the same table.
QopHistMap_t randomMap(uint32_t seed)
{
    std::mt19937 rng(seed);
    QopHistMap_t map;
    for (int i = 0; i < 256; ++i) {
        map.r[i] = static_cast<uint8_t>(rng());
        map.g[i] = static_cast<uint8_t>(rng());
        map.b[i] = static_cast<uint8_t>(rng());
    }
    return map;
}

// Cross terms everywhere and offsets of both signs: a transposed matrix cannot pass.
constexpr float kMixingMatrix[12] = {0.9f, 0.3f, -0.2f, 12.0f, -0.1f, 0.7f, 0.4f, -20.0f, 0.25f, -0.35f, 1.1f, 5.0f};

// Resets to identity before the saturation adjustment, so the result depends on value alone.
std::array<float, 12> saturationMatrix(float value)
{
    std::array<float, 12> cm;
    QopColorMatrixSetIdentity(cm.data());
    QopColorMatrixAdjSaturation(cm.data(), value);
    return cm;
}

// tolerance becomes the first field of Tolerance: 0 for lookup tables, 1 for matrices, 2 for
// intensity maps and the Color blend.
struct TwinCase {
    const char *name;
    BitmapOperation operation;
    int tolerance;
};

std::vector<TwinCase> colourTwins()
{
    // These are static so the capture-free lambdas below can name them, and so every fixture sees
    // the same tables, built once on the first call.
    static const QopHistMap_t lut = randomMap(11);
    static const QopHistMap_t intensityTable = randomMap(12);
    static const std::array<float, 12> saturation = saturationMatrix(1.6f);
    return {
        {"colour matrix (mixing)", [](QopBitmap_t *b) { QopBitmapColorMatrixTransform(b, kMixingMatrix); }, 1},
        {"colour matrix (saturation 1.6)", [](QopBitmap_t *b) { QopBitmapColorMatrixTransform(b, saturation.data()); }, 1},
        {"colour matrix overlaid at 0.3",
         [](QopBitmap_t *b) {
             QopBitmapColorMatrixTransformAndBlendWithOriginal(b, kMixingMatrix, QopBlendModeOverlay, 0.3f);
         },
         1},
        {"colour matrix overlaid at 1.0",
         [](QopBitmap_t *b) {
             QopBitmapColorMatrixTransformAndBlendWithOriginal(b, kMixingMatrix, QopBlendModeOverlay, 1.0f);
         },
         1},
        {"lookup table (random)", [](QopBitmap_t *b) { QopBitmapHistogramTransform(b, &lut); }, 0},
        {"lookup table (gamma 0.6)", [](QopBitmap_t *b) { QopBitmapGamma(b, 0.6f); }, 0},
        {"lookup table (contrast curve 1.4)", [](QopBitmap_t *b) { QopBitmapContrastCurve(b, 1.4f); }, 0},
        {"intensity map Normal 0.7",
         [](QopBitmap_t *b) { QopBitmapIntensityMap(b, &intensityTable, QopBlendModeNormal, 0.7); }, 2},
        {"intensity map Overlay 0.7",
         [](QopBitmap_t *b) { QopBitmapIntensityMap(b, &intensityTable, QopBlendModeOverlay, 0.7); }, 2},
        {"intensity map Multiply 1.0",
         [](QopBitmap_t *b) { QopBitmapIntensityMap(b, &intensityTable, QopBlendModeMultiply, 1.0); }, 2},
        {"Color-mode blend 0.6",
         [](QopBitmap_t *b) {
             // The overlay colour carries alpha 180, so the pass must handle a colour that is not
             // opaque.
             const QopColor_t colour{200, 90, 30, 180};
             QopBitmapBlendWithColor(b, &colour, QopBlendModeColor, 0.6f);
         },
         2},
    };
}

void report(const std::string &name, const ImageDiff &diff)
{
    // Pads the name to 40 columns so the agreement lines line up in the log.
    std::printf("[agreement] %-40s %s\n", name.c_str(), describe(diff).c_str());
}

// For each case, the CPU and GPU runs go through compareCpuAndGpu. A failing ASSERT_TRUE on ran
// returns from this function and skips the remaining cases, printing skipReason.
void expectTwinsAgree(const std::vector<TwinCase> &cases, const char *fixtureName, const TestBitmap &input)
{
    for (const TwinCase &twin : cases) {
        const std::string name = std::string(twin.name) + " on " + fixtureName;
        SCOPED_TRACE(name);
        GpuComparison result = compareCpuAndGpu(input, twin.operation);
        ASSERT_TRUE(result.ran) << result.skipReason;
        report(name, result.diff);
        EXPECT_TRUE(gpuAgreesWithCpu(result, Tolerance{twin.tolerance, -1, -1}, name));
    }
}

using GLColorPassesTest = GLTest;

TEST_F(GLColorPassesTest, TwinsAgreeOnGeneratedFixtures)
{
    // colourTwins is called once per fixture, but its static tables are built only once.
    for (const Fixture &fixture : fixtures())
        expectTwinsAgree(colourTwins(), fixture.name, fixture.image);
}

TEST_F(GLColorPassesTest, TwinsAgreeOnAPhoto)
{
    TestBitmap photo;
    QOP_LOAD_PHOTO_OR_SKIP("coffee.png", photo);
    expectTwinsAgree(colourTwins(), "coffee.png", photo);
}

TEST_F(GLColorPassesTest, ColourTransformEdgeCases)
{
    // The identity matrix must give back the input exactly, since operator== allows no tolerance.
    const TestBitmap input = makeHueWheel(64, 48);
    QopColorMatrix_t identity;
    QopColorMatrixSetIdentity(identity);
    EXPECT_TRUE(runOnGpu(gl(), input, [&](QopBitmap_t *b) { QopGLAddColorTransform(identity, b->glData); }) == input);

    QopColorMatrix_t redOffset;
    QopColorMatrixSetIdentity(redOffset);
    // Index 3 is the red offset in the 12-float rows-of-four layout, so 255 forces red to full
    // while green, checked below, must stay as it was.
    redOffset[3] = 255.0f;
    const TestBitmap red = runOnGpu(gl(), input, [&](QopBitmap_t *b) { QopGLAddColorTransform(redOffset, b->glData); });
    for (size_t y = 0; y < input.height(); ++y)
        for (size_t x = 0; x < input.width(); ++x) {
            ASSERT_EQ(red.at(x, y).r, 255);
            ASSERT_EQ(red.at(x, y).g, input.at(x, y).g);
        }
}

TEST_F(GLColorPassesTest, PopulatesAColumnMajorMatrixAndScaledOffsets)
{
    // Rows {1,2,3,255}, {4,5,6,51} and {7,8,9,-25.5} should give the column-major multiplier
    // 1,4,7,2,5,8,3,6,9 and offsets divided by 255: 255/255=1, 51/255=0.2, -25.5/255=-0.1.
    const float m[12] = {1, 2, 3, 255, 4, 5, 6, 51, 7, 8, 9, -25.5f};
    float mult[9], trans[3];
    populateGLMultAndTransMatrices(m, mult, trans);
    const float expectedMult[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(mult[i], expectedMult[i]) << i;
    EXPECT_FLOAT_EQ(trans[0], 1.0f);
    EXPECT_FLOAT_EQ(trans[1], 0.2f);
    EXPECT_FLOAT_EQ(trans[2], -0.1f);
}

TEST_F(GLColorPassesTest, IdentityTableLeavesTheImageAndUnknownIntensityModesRecordNothing)
{
    const TestBitmap input = makeSeededNoise(37, 29, 3, true);
    QopHistMap_t identity;
    QopHistMapSetIdentity(&identity);
    // An identity table through QopGLAddColorMap must reproduce the noise input byte for byte.
    EXPECT_TRUE(runOnGpu(gl(), input, [&](QopBitmap_t *b) { QopGLAddColorMap(&identity, b->glData); }) == input);

    const QopHistMap_t table = randomMap(3);
    // stdout is captured because the only sign that Screen mode is unsupported is the printed
    // message; the image must also come back unchanged.
    testing::internal::CaptureStdout();
    const TestBitmap screen = runOnGpu(
        gl(), input, [&](QopBitmap_t *b) { QopGLAddIntensityMap(&table, QopBlendModeScreen, 1.0, b->glData); });
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(screen == input);
    EXPECT_NE(printed.find("isn't implemented in GL yet in QopGLAddIntensityMap"), std::string::npos) << printed;
}

TEST_F(GLColorPassesTest, HistogramCountsTheCurrentResultAndAddsToWhatIsThere)
{
    const TestBitmap input = makePhotoLike(83, 61);
    const QopHistMap_t table = randomMap(21);
    // Three paths: pixels counted directly (no pass yet), the source copied first (no pixels),
    // and the last result read back.
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path);
        TestBitmap bitmap = input;
        // The GL data must be attached before QopGLCreateEffect, and both histogram builds run
        // inside the effect.
        bitmap.get()->glData = gl();
        QopGLCreateEffect(bitmap.get());
        QopColor_t *pixels = bitmap.get()->data;
        if (path == 1)
            bitmap.get()->data = nullptr;
        if (path == 2)
            QopGLAddColorMap(&table, gl());
        QopHistogram_t gpu{};
        QopGLHistogramBuild(bitmap.get(), &gpu);
        // Building twice into the zeroed histogram must double every count, which shows that the
        // build adds to existing counts rather than overwriting them.
        QopGLHistogramBuild(bitmap.get(), &gpu);
        TestBitmap result = input;
        if (path == 2)
            QopBitmapHistogramTransform(result.get(), &table);
        QopHistogram_t cpu{};
        QopHistogramBuild(result.get(), &cpu);
        // The effect is finalised, then glData is detached and the saved data pointer restored,
        // before the bitmap is compared and later destroyed.
        QopGLFinalizeEffect(bitmap.get());
        bitmap.get()->glData = nullptr;
        bitmap.get()->data = pixels;
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(gpu.r[i], 2 * cpu.r[i]) << i;
            ASSERT_EQ(gpu.g[i], 2 * cpu.g[i]) << i;
            ASSERT_EQ(gpu.b[i], 2 * cpu.b[i]) << i;
        }
    }
}

struct Moments {
    double mean = 0, deviation = 0;
};

// Population mean and standard deviation (dividing by N) of the red channel only, which is enough
// because the test asserts that the grain is monochrome.
Moments greyMoments(const TestBitmap &image)
{
    Moments m;
    for (size_t i = 0; i < image.pixelCount(); ++i)
        m.mean += image.data()[i].r;
    m.mean /= double(image.pixelCount());
    for (size_t i = 0; i < image.pixelCount(); ++i)
        m.deviation += (image.data()[i].r - m.mean) * (image.data()[i].r - m.mean);
    m.deviation = std::sqrt(m.deviation / double(image.pixelCount()));
    return m;
}

TEST_F(GLColorPassesTest, NoiseIsDeterministicPerSeedWithTheCpuGrainsStatistics)
{
    TestBitmap grey(160, 120);
    // The input alpha is 200, so the opaque alpha asserted below must come from the pass itself.
    grey.fill(QopColor_t{128, 128, 128, 200});
    const float intensity = 0.15f;
    auto noisy = [&](uint32_t seed) {
        return runOnGpu(gl(), grey, [&](QopBitmap_t *b) { QopGLAddNoise(b, intensity, seed); });
    };
    const TestBitmap seed0 = noisy(0), seed1 = noisy(1), seed7 = noisy(7), seed7again = noisy(7);
    // Seed 0 must give exactly the same output as seed 1.
    EXPECT_TRUE(seed0 == seed1) << "seed 0 stands for 1";
    EXPECT_TRUE(seed7 == seed7again);
    // Two seeds count as different only if the mean absolute difference between them exceeds 5
    // levels.
    EXPECT_GT(compareImages(*seed1.get(), *seed7.get()).meanAbs, 5.0) << "different seeds give different grain";
    // Large seeds (the CPU path hands over a 32-bit draw) still give distinct grain, as far as
    // the float uniform tells them apart.
    EXPECT_FALSE(noisy(4000000000u) == noisy(4000001024u));
    for (size_t i = 0; i < seed7.pixelCount(); ++i) {
        const QopColor_t &p = seed7.data()[i];
        ASSERT_TRUE(p.r == p.g && p.g == p.b) << "monochrome grain";
        ASSERT_EQ(p.a, 255) << "the result is opaque";
    }

    TestBitmap cpu = grey;
    QopBitmapAddNoise(cpu.get(), intensity, 7);
    const Moments gpuMoments = greyMoments(seed7), cpuMoments = greyMoments(cpu);
    std::printf("[agreement] noise: GPU mean %.2f sd %.2f, CPU mean %.2f sd %.2f\n", gpuMoments.mean,
                gpuMoments.deviation, cpuMoments.mean, cpuMoments.deviation);
    // The mean must stay within one level of the grey input, and the spread within 10% of the CPU
    // grain for the same seed.
    EXPECT_NEAR(gpuMoments.mean, 128.0, 1.0);
    EXPECT_NEAR(gpuMoments.deviation, cpuMoments.deviation, 0.1 * cpuMoments.deviation);
}

// The CPU rule of the legacy gritty dots: white blended in blendMode at alpha on even rows, every
// fourth column, shifted by two on alternate even rows.
TestBitmap grittyDotsReference(const TestBitmap &input, float alpha)
{
    // Only even rows are visited. (x+y)%4==0 picks x=0,4,8 on row 0 and x=2,6,10 on row 2, which
    // gives the shift by two.
    TestBitmap out = input;
    const QopColor_t white{255, 255, 255, 255};
    for (size_t y = 0; y < out.height(); y += 2)
        for (size_t x = 0; x < out.width(); ++x)
            if ((x + y) % 4 == 0)
                QopColorBlend(&out.at(x, y), &white, QopBlendModeOverlay, alpha);
    return out;
}

void expectGrittyDotsMatch(QopGLData_t *glData, const char *fixtureName, const TestBitmap &image)
{
    // A small alpha and full alpha cover both ends of the blend.
    for (float alpha : {0.051f, 1.0f}) {
        const std::string name = "gritty dots " + std::to_string(alpha) + " on " + fixtureName;
        SCOPED_TRACE(name);
        const TestBitmap expected = grittyDotsReference(image, alpha);
        const TestBitmap gpu = runOnGpu(glData, image, [&](QopBitmap_t *b) { QopGLGrittyDots(b, alpha); });
        report(name, compareImages(*expected.get(), *gpu.get()));
        EXPECT_TRUE(imagesAgree(expected, gpu, Tolerance{1, -1, -1}, name));
        // Off the dots nothing changes at all.
        for (size_t y = 0; y < gpu.height(); ++y) {
            for (size_t x = 0; x < gpu.width(); ++x) {
                // The skipped set mirrors the reference: odd rows, or columns where (x+y)%4 is
                // non-zero. memcmp compares all four bytes, alpha included.
                if (y % 2 == 1 || (x + y) % 4 != 0) {
                    ASSERT_EQ(std::memcmp(&gpu.at(x, y), &image.at(x, y), 4), 0) << x << "," << y;
                }
            }
        }
    }
}

// The legacy weighted black and white, per pixel, as a reference for the GPU program.
QopColor_t selectiveGrey(QopColor_t px, const float w[6], bool saturation, float alpha, QopBlendMode_t mode)
{
    const float r = px.r, g = px.g, b = px.b;
    // Samples for the six hue sectors: the pure channels, and the averages of neighbouring
    // channels rounded by +0.5.
    const float values[6] = {r, (r + g) * 0.5f + 0.5f, g, (g + b) * 0.5f + 0.5f, b, (b + r) * 0.5f + 0.5f};
    QopColor_hsv hsv;
    QopColorRGB2HSV(&px, &hsv);
    const double h = hsv.h;
    // Shifting hue by 30 puts sector 0 around red: h=100 gives 130/60, sector 2, and h=350 gives
    // 380/60=6, which wraps to 0.
    const int i = static_cast<int>((h + 30.0) / 60.0) % 6;
    double e = 0, f = 0;
    // Within 5 degrees of a sector's start, e ramps up to 0.5 toward the previous sector, and near
    // its end f ramps toward the next. For i=2 the start is 90, so h=92 gives e=(95-92)*0.1=0.3.
    if (i != 0) {
        const double start = 60.0 * i - 30.0;
        if (h < start + 5)
            e = (start + 5 - h) * 0.5 / 5;
        else if (h > start + 55)
            f = (h - (start + 55)) * 0.5 / 5;
    } else if (h > 30 && h < 335) {
        e = (335 - h) * 0.5 / 5;
    } else if (h > 25 && h < 330) {
        f = (h - 25) * 0.5 / 5;
    }
    // The neighbouring sectors wrap: i=0 gives p=5 and n=1.
    const int p = (i + 5) % 6, n = (i + 1) % 6;
    // W is the blended weight. V below is the weighted sample plus the smallest channel times the
    // weight left over.
    const float W = float(e * w[p] + (1 - e - f) * w[i] + f * w[n]);
    const float V = float(e * w[p] * values[p] + (1 - e - f) * w[i] * values[i] + f * w[n] * values[n]) +
                    std::fmin(r, std::fmin(g, b)) * (1 - W);
    // With d=-1 each channel becomes c*0+V=V, a flat grey. Saturation mode instead scales the
    // difference from V by a factor that depends on brightness.
    const float d = saturation ? W * std::pow(V / 255.0f, 0.3f) : -1.0f;
    auto channel = [&](float c) {
        // Results are clamped to 0–255, then truncated rather than rounded.
        const float v = std::fmax(0.0f, std::fmin(255.0f, c * (1 + d) - V * d));
        return static_cast<uint8_t>(v);
    };
    // The grey is made opaque, then blended onto the original pixel with the case's mode and
    // alpha.
    const QopColor_t grey{channel(r), channel(g), channel(b), 255};
    QopColorBlend(&px, &grey, mode, alpha);
    return px;
}

void expectSelectiveGreyMatches(QopGLData_t *glData, const char *fixtureName, const TestBitmap &image)
{
    struct Case {
        const char *name;
        float weights[6];
        bool saturation;
        float alpha;
        QopBlendMode_t mode;
    };
    // Default weights (with the red, yellow, magenta boosts) as the recipe wrappers pass them,
    // and a saturation-mode set.
    const Case cases[] = {
        {"BW Normal 1.0", {0.48f, 0.63f, 0.4f, 0.6f, 0.2f, 0.84f}, false, 1.0f, QopBlendModeNormal},
        {"gritty Overlay 0.7", {0.48f, 0.63f, 0.4f, 0.6f, 0.2f, 0.84f}, false, 0.7f, QopBlendModeOverlay},
        {"saturation Normal 0.8", {0.9f, 0.2f, 0.6f, 0.1f, 0.75f, 0.4f}, true, 0.8f, QopBlendModeNormal},
    };
    for (const Case &c : cases) {
        const std::string name = std::string("selective BW ") + c.name + " on " + fixtureName;
        SCOPED_TRACE(name);
        TestBitmap expected = image;
        // The CPU reference is built pixel by pixel on a copy of the input.
        for (size_t k = 0; k < expected.pixelCount(); ++k)
            expected.data()[k] = selectiveGrey(expected.data()[k], c.weights, c.saturation, c.alpha, c.mode);
        const TestBitmap gpu = runOnGpu(glData, image, [&](QopBitmap_t *b) {
            // The 5 and 60 match the 5-degree ramps and 60-degree sectors hard-coded in
            // selectiveGrey.
            QopGLStilbrushSatBW(b, c.weights, 5.0f, 60.0f, c.saturation, c.alpha, c.mode);
        });
        report(name, compareImages(*expected.get(), *gpu.get()));
        EXPECT_TRUE(imagesAgree(expected, gpu, Tolerance{1, -1, -1}, name));
    }
}

TEST_F(GLColorPassesTest, LegacyPassesMatchTheirReferences)
{
    for (const Fixture &fixture : fixtures()) {
        expectGrittyDotsMatch(gl(), fixture.name, fixture.image);
        expectSelectiveGreyMatches(gl(), fixture.name, fixture.image);
    }
    // Blend modes other than Normal and Overlay record nothing.
    const float weights[6] = {0.48f, 0.63f, 0.4f, 0.6f, 0.2f, 0.84f};
    const TestBitmap input = makeHueWheel(40, 30);
    EXPECT_TRUE(runOnGpu(gl(), input, [&](QopBitmap_t *b) {
                    QopGLStilbrushSatBW(b, weights, 5.0f, 60.0f, false, 1.0f, QopBlendModeMultiply);
                }) == input);
}

TEST_F(GLColorPassesTest, LegacyPassesMatchTheirReferencesOnAPhoto)
{
    TestBitmap photo;
    QOP_LOAD_PHOTO_OR_SKIP("chelsea.png", photo);
    // Both legacy passes are also run on a real photo, after fixtures that are generated.
    expectGrittyDotsMatch(gl(), "chelsea.png", photo);
    expectSelectiveGreyMatches(gl(), "chelsea.png", photo);
}

} // namespace
} // namespace qop_test
