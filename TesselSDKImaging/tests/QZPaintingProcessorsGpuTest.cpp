// The painting and placing processors through a real GL context: the brush preview paints only new
// points and keeps its textures, the full-size run frees its mask, the smart colour matches the
// CPU's pick, grey and pattern draw colours, the tilt-shift preview and full-size runs, and frame
// pieces that never turn.
#include "TesselSDKImaging/tests/QZGLInstanceTestSupport.h"
#include "TesselSDKImaging/tests/QZPlacingTestSupport.h"

#include "TesselSDKImaging/Processors/QZBrushDabPath.h"
#include "TesselSDKImaging/Processors/QZBeginQopEffectProcessor.h"
#include "TesselSDKImaging/Processors/QZColorSplashProcessor.h"
#include "TesselSDKImaging/Processors/QZEndQopEffectProcessor.h"
#include "TesselSDKImaging/Processors/QZDrawProcessor.h"
#include "TesselSDKImaging/Processors/QZSelectiveWhitenProcessor.h"
#include "TesselSDKImaging/Processors/QZStickerProcessor.h"
#include "TesselSDKImaging/Processors/QZTiltShiftProcessor.h"
#include "TesselSDKImaging/QZOpenGLInstanceRenderingObjects.h"

#include "CoreGraphics/CGImage.h"
#include "QopGpuComparison.h"
#include "QopLite/QopGLMask.h"
#include "UIKit/UIColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessel {

using qop_test::TestBitmap;

// Counts the dots each QopGLMaskAddPoints call receives, then paints them.
namespace {
// Each entry is the dot count of one QopGLMaskAddPoints call, in call order; the preview test
// clears it before its first run, so entry 0 belongs to that run.
std::vector<int> gMaskDotCounts;
}
// Under the linker's wrap naming, calls to QopGLMaskAddPoints land in the __wrap_ function below,
// and this __real_ name reaches the library's own function.
extern "C" void __real_QopGLMaskAddPoints(GLuint maskID, int width, int height, float* positions, int positionsLength,
                                          float sigmaR, float sigmaC, float alpha, QopGLMaskType type,
                                          const QopColor_rgba* color, bool erase, QopGLData_t* glData);
// Records the count, then forwards every argument unchanged, so the mask is still painted and the
// processors' output stays real.
extern "C" void __wrap_QopGLMaskAddPoints(GLuint maskID, int width, int height, float* positions, int positionsLength,
                                          float sigmaR, float sigmaC, float alpha, QopGLMaskType type,
                                          const QopColor_rgba* color, bool erase, QopGLData_t* glData)
{
    // The positions interleave x and y, so half the length is the number of dots: 10 floats are 5
    // dots.
    gMaskDotCounts.push_back(positionsLength / 2);
    __real_QopGLMaskAddPoints(maskID, width, height, positions, positionsLength, sigmaR, sigmaC, alpha, type, color,
                              erase, glData);
}

namespace {

// Strokes come back marked complete; a test that needs a stroke still being drawn sets
// setIsComplete(false) afterwards.
std::shared_ptr<QZBrushStroke> makeStroke(std::vector<CGPoint> points, float size, QZColorSplashMode mode)
{
    auto stroke = QZBrushStroke::make();
    stroke->setPoints(std::move(points));
    stroke->setBrushSize(size);
    stroke->setColorSplashMode(mode);
    stroke->setIsComplete(true);
    return stroke;
}

// Alpha is ignored, and a spread of up to 3 between channels still counts as grey: (100, 102, 99)
// gives differences of 2 and 3, so it is grey.
bool isGrey(const QopColor_t& c)
{
    return std::abs(c.r - c.g) <= 3 && std::abs(c.g - c.b) <= 3;
}

using QZPaintingProcessorsGpuTest = GLBlocksTest;

TEST_F(QZPaintingProcessorsGpuTest, SmartColourMatchesTheCpuPickAtTheCentreAndTheFarCorner)
{
    const TestBitmap input = qop_test::makeRamp(40, 30);
    auto instance = load(input);
    ASSERT_TRUE(instance);
    // The points are relative to the image: (0.5, 0.5) is the centre, while (1, 1) and (0, 1) sit
    // on the last row and column, where a pick reaches the edge of the bitmap.
    for (const CGPoint point : {CGPointMake(0.5f, 0.5f), CGPointMake(1, 1), CGPointMake(0, 1)}) {
        auto onCpu = makeStroke({point}, 4, QZColorSplashModeSmart);
        auto onGpu = makeStroke({point}, 4, QZColorSplashModeSmart);
        // The CPU pick reads the test bitmap directly. The GPU pick runs inside run(), where the
        // block is handed the instance's bitmap, so both picks read the same pixels from different
        // sources.
        QZSelectiveBrushProcessor::setStrokeColor(*onCpu, input.get(), nullptr);
        run(instance, [&](QopBitmap_t* bitmap, const std::atomic<bool>*) {
            QZSelectiveBrushProcessor::setStrokeColor(*onGpu, bitmap, nullptr);
        });
        // The colours are compared through their text descriptions, and a failure reports which
        // point differed.
        EXPECT_EQ(onCpu->color()->description(), onGpu->color()->description()) << point.x << ", " << point.y;
    }
}

TEST_F(QZPaintingProcessorsGpuTest, ThePreviewPaintsOnlyNewPointsAndTheFullSizeRunFreesItsMask)
{
    const TestBitmap input = qop_test::makeHueWheel(64, 64);
    auto instance = load(input);
    ASSERT_TRUE(instance);
    // Relative points on a 64 x 64 mask land at x 12.8 and 25.6 on row 32. The stroke is reopened
    // so that the preview treats it as still being drawn.
    auto stroke = makeStroke({{0.2f, 0.5f}, {0.4f, 0.5f}}, 8, QZColorSplashModeFree);
    stroke->setIsComplete(false);
    auto preview = QZColorSplashProcessor::make();
    preview->setBrushStrokes({stroke});
    preview->setMaskSize(CGSizeMake(64, 64));
    preview->setGlInstance(instance);

    gMaskDotCounts.clear();
    run(instance, preview->qopBitmapBlock());
    // Both points are painted, so the next run starts from point 2.
    EXPECT_EQ(stroke->nextRenderIndex(), 2);
    ASSERT_EQ(gMaskDotCounts.size(), 1u);
    const int firstDots = gMaskDotCounts[0];
    // The mask got exactly the dabs that QZBrushStrokeDabPoints gives from point 0, so each dab
    // was painted once, in one call.
    EXPECT_EQ(std::size_t(firstDots), QZBrushStrokeDabPoints(stroke->points(), 0, false, 2, CGSizeMake(64, 64)).size());
    ASSERT_TRUE(preview->maskTextureRenderingObjects());
    // The texture ids are kept so later runs can show that the preview reuses its mask and effect
    // textures instead of making new ones.
    const GLuint mask = preview->maskTextureRenderingObjects()->textureID();
    const GLuint effect = preview->processedTextureRenderingObjects()->textureID();

    // The new point is index 2, and the second call must carry only the dabs from index 2 onward,
    // not the whole stroke again.
    stroke->addPoint(CGPointMake(0.6f, 0.5f));
    run(instance, preview->qopBitmapBlock());
    EXPECT_EQ(stroke->nextRenderIndex(), 3);
    ASSERT_EQ(gMaskDotCounts.size(), 2u);
    EXPECT_EQ(std::size_t(gMaskDotCounts[1]),
              QZBrushStrokeDabPoints(stroke->points(), 2, false, 2, CGSizeMake(64, 64)).size());
    // No new points (or no strokes at all): nothing painted, the same textures composite again.
    run(instance, preview->qopBitmapBlock());
    // An empty stroke list must also paint nothing and keep both textures.
    preview->setBrushStrokes({});
    run(instance, preview->qopBitmapBlock());
    // Still two calls: neither the repeated run nor the run with no strokes reached the mask.
    EXPECT_EQ(gMaskDotCounts.size(), 2u);
    EXPECT_EQ(preview->maskTextureRenderingObjects()->textureID(), mask);
    EXPECT_EQ(preview->processedTextureRenderingObjects()->textureID(), effect);
    const TestBitmap shown = output(instance);
    // x 20 lies between the painted points at 12.8 and 38.4 on row 32, so that pixel keeps its
    // colour, while x 60 is far past the last point and is turned grey.
    EXPECT_TRUE(qz_test::maxDifference(shown.at(20, 32), input.at(20, 32)) <= 1) << "painted: keeps its colour";
    // The hue wheel is not grey there, so a grey output pixel proves the desaturation happened.
    EXPECT_FALSE(isGrey(input.at(60, 32)));
    EXPECT_TRUE(isGrey(shown.at(60, 32)));

    // The full-size run uses a 32 x 32 mask on the 64 x 64 image; relative points land in the same
    // places, so the same pixels must pass the same checks.
    auto hires = QZColorSplashProcessor::make();
    hires->setBrushStrokes({stroke});
    hires->setMaskSize(CGSizeMake(32, 32));
    hires->setIsHires(true);
    const TestBitmap full = runBlocks({hires->qopBitmapBlock()}, input);
    // After a full-size run no mask texture is left on the processor.
    EXPECT_FALSE(hires->maskTextureRenderingObjects());
    EXPECT_TRUE(qz_test::maxDifference(full.at(20, 32), input.at(20, 32)) <= 1);
    EXPECT_TRUE(isGrey(full.at(60, 32)));
    // Strokes without points leave the image, as on the CPU.
    hires->setBrushStrokes({QZBrushStroke::make()});
    EXPECT_TRUE(qop_test::imagesAgree(*runBlocks({hires->qopBitmapBlock()}, input).get(), *input.get(), {1, -1, -1},
                                      "no points"));
}

// On a 60 x 20 grey image the three vertical strokes fall at x 12, 30 and 48, running from y 6 to
// 14.
TEST_F(QZPaintingProcessorsGpuTest, GreyDrawColoursDrawAndAPatternStrokeAloneIsSkipped)
{
    TestBitmap input(60, 20);
    input.fill({128, 128, 128, 255});
    const std::uint8_t texel[4] = {0, 255, 0, 255};
    // A 1 x 1 pure green tile, so any pattern drawing would raise the green channel to 255.
    CGImageRef tile = CGImageCreateWithRGBABytes(1, 1, 4, texel);
    auto pattern = UIColor::colorWithPatternImage(UIImage::imageWithCGImage(tile));
    CGImageRelease(tile);
    const auto line = [](float x, std::shared_ptr<UIColor> color) {
        auto stroke = makeStroke({{x, 0.3f}, {x, 0.7f}}, 6, QZColorSplashModeNone);
        stroke->setColor(std::move(color));
        return stroke;
    };
    auto processor = QZDrawProcessor::make();
    processor->setStrokes({line(0.2f, UIColor::whiteColor()), line(0.5f, pattern), line(0.8f, UIColor::blackColor())});
    const TestBitmap drawn = runBlocks({processor->qopBitmapBlock()}, input);
    ASSERT_EQ(drawn.width(), 60u);
    // Pixel (12, 10) lies on the white stroke, at 0.2 × 60 and between y 6 and 14.
    EXPECT_GT(drawn.at(12, 10).r, 240);
    EXPECT_EQ(drawn.at(30, 10).g, 128) << "the pattern stroke is skipped";
    EXPECT_LT(drawn.at(48, 10).r, 15) << "the stroke after it still draws";
}

TEST_F(QZPaintingProcessorsGpuTest, TiltShiftPreviewBlursOnceAndTheFullSizeRunKeepsNothing)
{
    // With 2 x 2 black and white checks, any blur visibly changes every pixel.
    const TestBitmap input = qz_test::makeChecks(64, 64);
    auto instance = load(input);
    ASSERT_TRUE(instance);
    auto preview = QZTiltShiftProcessor::make();
    preview->setMaskSize(CGSizeMake(64, 64));
    preview->setSigmaR(5);
    preview->setGlInstance(instance);
    std::vector<GLuint> adjusted;
    // The block records which mask texture id each preview run hands it.
    preview->setPostMaskAdjustBlock([&](const auto& mask) { adjusted.push_back(mask->textureID()); });
    GLuint blurred = 0;
    // The centre point is given in pixels of the 64 x 64 mask, not in relative units.
    for (const float x : {16.0f, 32.0f, 48.0f}) {
        preview->setCenterPoint(CGPointMake(x, 32));
        run(instance, preview->qopBitmapBlock());
        // The first run stores the blurred texture id; the later runs must show the same id, so
        // moving the centre only redraws the mask and never blurs again.
        if (!blurred) blurred = preview->processedTextureRenderingObjects()->textureID();
        EXPECT_EQ(preview->processedTextureRenderingObjects()->textureID(), blurred);
        if (x == 16.0f) {
            const TestBitmap shown = output(instance);
            EXPECT_LE(qz_test::maxDifference(shown.at(16, 32), input.at(16, 32)), 1) << "sharp at the centre";
            EXPECT_GT(qz_test::maxDifference(shown.at(48, 32), input.at(48, 32)), 15) << "blurred away from it";
        }
    }
    // The adjust block ran once per preview run, and the first and third runs were handed the same
    // mask texture.
    ASSERT_EQ(adjusted.size(), 3u);
    EXPECT_EQ(adjusted[0], adjusted[2]);

    auto hires = QZTiltShiftProcessor::make();
    // The centre (16, 16) on a 32 x 32 mask scales to (32, 32) on the 64 x 64 image: 16 / 32 × 64
    // = 32. That is why the sharp check below is at (32, 32).
    hires->setMaskSize(CGSizeMake(32, 32));
    hires->setCenterPoint(CGPointMake(16, 16));
    hires->setSigmaR(4);
    hires->setIsHires(true);
    // This block pushes 0 if it is ever called; the size staying at 3 below shows that the
    // full-size run never calls it.
    hires->setPostMaskAdjustBlock([&](const auto&) { adjusted.push_back(0); });
    const TestBitmap full = runBlocks({hires->qopBitmapBlock()}, input);
    EXPECT_FALSE(hires->maskTextureRenderingObjects());
    EXPECT_FALSE(hires->processedTextureRenderingObjects());
    EXPECT_EQ(adjusted.size(), 3u);
    EXPECT_LE(qz_test::maxDifference(full.at(32, 32), input.at(32, 32)), 1);
    // The corner (2, 2) is far from the centre, so it must be blurred.
    EXPECT_GT(qz_test::maxDifference(full.at(2, 2), input.at(2, 2)), 15);
}

TEST_F(QZPaintingProcessorsGpuTest, AFramePieceNeverTurns)
{
    TestBitmap input(80, 40);
    input.fill({0, 255, 0, 255});
    // 8 x 4 opaque pixels with red and blue at 255 and green at 0, so on the green background any
    // pixel the piece covers shows green 0.
    std::vector<std::uint8_t> bytes(8 * 4 * 4, 255);
    for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 1] = 0;
    CGImageRef image = CGImageCreateWithRGBABytes(8, 4, 32, bytes.data());
    auto picture = UIImage::imageWithCGImage(image);
    CGImageRelease(image);
    auto processor = QZStickerProcessor::make();
    processor->setStickerImage(picture);
    // On the 80 x 40 input the rectangle covers x 20 to 60 and y 10 to 30, so (20, 20) is inside
    // and (19, 9) is outside.
    processor->setRelativeStickerRect(CGRectMake(0.25f, 0.25f, 0.5f, 0.5f));
    processor->setFrameType(true);
    // Frame pieces draw inside the effect the frames tool opens around them.
    const auto framed = [&] {
        return runBlocks({QZBeginQopEffectProcessor::make()->qopBitmapBlock(), processor->qopBitmapBlock(),
                          QZEndQopEffectProcessor::make()->qopBitmapBlock()},
                         input);
    };
    const TestBitmap straight = framed();
    // A rotation of 0.7 radians would visibly move a turning sticker; the frame piece must give
    // the same bitmap as the unrotated run.
    processor->setRotation(0.7f);
    EXPECT_TRUE(framed() == straight);
    EXPECT_EQ(straight.at(20, 20).r, 255);
    EXPECT_EQ(straight.at(20, 20).g, 0);
    EXPECT_EQ(straight.at(19, 9).g, 255);
    // This guards against the equality passing because nothing was drawn at all.
    EXPECT_FALSE(straight == input);
}

}  // namespace

}  // namespace tessel
