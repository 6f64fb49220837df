// The GPU blends and composites: two-image blends against their CPU twins, and the composites,
// masked draws and resize quad against what they must draw.
#include "QopGLCallCounts.h"
#include "QopGLTestSupport.h"
#include "QopGpuComparison.h"

#include "QopLite/QopBitmap.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "QopLite/QopGLColor.h"
#include "gl/QopGLHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace tessel;

namespace qop_test {
namespace {

// Prints one aligned line of difference statistics per comparison for the test log; it asserts
// nothing.
void report(const std::string &name, const ImageDiff &diff)
{
    std::printf("[agreement] %-40s %s\n", name.c_str(), describe(diff).c_str());
}

// A bitmap that stands for the effect's original image (no pixels).
QopBitmap_t originalStandIn(const TestBitmap &image)
{
    // Both pixel pointers are null, so the result carries only the image's width and height. The
    // test below checks that a GPU blend reads such a source as the original image.
    return QopBitmap_t{nullptr, image.width(), image.height(), nullptr};
}

// current is the image each operation runs on; source is the second image blended into it, of the
// same size.
struct Pair {
    const char *name;
    TestBitmap current, source;
};

std::vector<Pair> pairs()
{
    std::vector<Pair> list;
    // Both images in a pair share one size, so per-pixel blends and the reverse overlay's copy
    // back cover whole images. Seeds 7 and 99 make the two photo-like images differ.
    list.push_back({"photo-like", makePhotoLike(173, 131, 7), makePhotoLike(173, 131, 99)});
    list.push_back({"noise", makeSeededNoise(96, 64, 1, true), makeSeededNoise(96, 64, 2, true)});
    list.push_back({"hue wheel over ramp", makeHueWheel(80, 80), makeRamp(80, 80)});
    return list;
}

using GLBlendPassesTest = GLTest;

// Runs every two-image blend on pair.current and compares the GPU result with the CPU one. The
// lambdas capture source by reference, which holds because they are only called inside this
// function.
void expectBlendTwinsAgree(Pair &pair)
{
    {
        QopBitmap_t *source = pair.source.get();
        const TestBitmap &sourceImage = pair.source;
        struct Case {
            std::string name;
            BitmapOperation operation;
        };
        const Case cases[] = {
            {"separate blend 0.35 / 0.8",
             [&](QopBitmap_t *b) { QopBitmapBlendBitmapSeparate(b, source, 0.35f, 0.8f); }},
            {"Normal blend 0.4",
             [&](QopBitmap_t *b) {
                 // One operation serves both sides of the comparison: with a GL record attached it
                 // takes the GPU call, and without one it takes the CPU call.
                 if (b->glData)
                     QopGLBitmapBlend(b, source, 0.4f, QopBlendModeNormal);
                 else
                     QopBitmapBlendBitmap(b, source, QopBlendModeNormal, 0.4f);
             }},
        };
        std::vector<Case> all(std::begin(cases), std::end(cases));
        // Both overlays are tried at a partial factor and at full strength.
        for (float factor : {0.3f, 1.0f}) {
            // Overlay: the current image is the base layer.
            all.push_back({"overlay " + std::to_string(factor), [&, factor](QopBitmap_t *b) {
                               if (b->glData)
                                   QopGLBitmapBlend(b, source, factor, QopBlendModeOverlay);
                               else
                                   QopBitmapBlendBitmap(b, source, QopBlendModeOverlay, factor);
                           }});
            // Reverse overlay: the source is the base layer.
            all.push_back({"reverse overlay " + std::to_string(factor), [&, factor](QopBitmap_t *b) {
                               if (b->glData) {
                                   QopGLBitmapBlendOverlayReverse(b, source, factor);
                                   return;
                               }
                               // The CPU side overlays the current pixels onto a copy of the
                               // source and copies the result back over b. That copy needs both
                               // images to hold the same pixel count.
                               TestBitmap base = sourceImage;
                               QopBitmapBlendBitmap(base.get(), b, QopBlendModeOverlay, factor);
                               std::memcpy(b->data, base.data(), 4 * base.pixelCount());
                           }});
        }
        for (const Case &c : all) {
            const std::string name = c.name + " on " + pair.name;
            SCOPED_TRACE(name);
            GpuComparison result = compareCpuAndGpu(pair.current, c.operation);
            // A missing GL context fails the test here rather than skipping it.
            ASSERT_TRUE(result.ran) << result.skipReason;
            report(name, result.diff);
            // Allows 1 level per channel between GPU and CPU.
            EXPECT_TRUE(gpuAgreesWithCpu(result, Tolerance{1, -1, -1}, name));
        }
    }
}

TEST_F(GLBlendPassesTest, TwoImageBlendsAgreeWithTheirCpuTwins)
{
    for (Pair &pair : pairs())
        expectBlendTwinsAgree(pair);
}

TEST_F(GLBlendPassesTest, TwoImageBlendsAgreeWithTheirCpuTwinsOnPhotos)
{
    // Both images start empty; the macro fills current from the photo or skips the test.
    Pair pair{"coffee.png over its mirror image", {}, {}};
    QOP_LOAD_PHOTO_OR_SKIP("coffee.png", pair.current);
    pair.source = pair.current;
    // Mirrors horizontally: on a 100-pixel-wide photo, source column 0 takes current column 99.
    for (size_t y = 0; y < pair.source.height(); ++y)
        for (size_t x = 0; x < pair.source.width(); ++x)
            pair.source.at(x, y) = pair.current.at(pair.current.width() - 1 - x, y);
    expectBlendTwinsAgree(pair);
}

// A source without pixels stands for the original: after an inversion, blending half of it back
// gives the mean of the inverted and the original image; as the first pass, the original itself.
TEST_F(GLBlendPassesTest, ASourceWithoutPixelsIsTheOriginalImage)
{
    const TestBitmap input = makePhotoLike(90, 70);
    QopBitmap_t standIn = originalStandIn(input);
    // The expected image is built on the CPU: the inversion blended half and half with the input,
    // which is the per-pixel mean of the two.
    TestBitmap expected = inverted(input);
    QopBitmapBlendBitmapSeparate(expected.get(), const_cast<QopBitmap_t *>(input.get()), 0.5f, 0.5f);
    // The GPU side inverts first and then blends with originalStandIn, which must resolve to the
    // unmodified input rather than the inverted current image.
    const TestBitmap afterInvert = runOnGpu(gl(), input, [&](QopBitmap_t *b) {
        addInvertPass(b->glData);
        QopGLBitmapBlendSeparate(b, &standIn, 0.5f, 0.5f);
    });
    EXPECT_TRUE(imagesAgree(expected, afterInvert, Tolerance{1, -1, -1}, "inverted blended with the original"));
    // With no earlier pass the current image is the original, so blending half of it with itself
    // must give the input back within 1 level.
    const TestBitmap firstPass =
        runOnGpu(gl(), input, [&](QopBitmap_t *b) { QopGLBitmapBlendSeparate(b, &standIn, 0.5f, 0.5f); });
    EXPECT_TRUE(imagesAgree(input, firstPass, Tolerance{1, -1, -1}, "original blended with itself"));
}

TEST_F(GLBlendPassesTest, NormalBlendEndsAtTheCurrentImageAndTheSource)
{
    const TestBitmap current = makeHueWheel(50, 40), source = makeSeededNoise(50, 40, 8, true);
    TestBitmap src = source;
    // The end factors are checked with exact equality: 0 must leave the current image unchanged,
    // and 1 must give the source itself, with no rounding.
    EXPECT_TRUE(runOnGpu(gl(), current, [&](QopBitmap_t *b) {
                    QopGLBitmapBlend(b, src.get(), 0.0f, QopBlendModeNormal);
                }) == current);
    EXPECT_TRUE(runOnGpu(gl(), current, [&](QopBitmap_t *b) {
                    QopGLBitmapBlend(b, src.get(), 1.0f, QopBlendModeNormal);
                }) == source);
}

TEST_F(GLBlendPassesTest, CompositeDrawsTheSourceOverAndLeavesTheOriginalAlone)
{
    const TestBitmap current = makePhotoLike(64, 48);
    TestBitmap transparent(64, 48);
    transparent.fill(QopColor_t{0, 0, 0, 0});
    TestBitmap opaque = makeRamp(64, 48);
    // A fully transparent source must leave every pixel exactly as it was.
    EXPECT_TRUE(runOnGpu(gl(), current, [&](QopBitmap_t *b) { QopGLBitmapComposite(b, transparent.get()); }) ==
                current);

    TestBitmap sourceAfter;
    const TestBitmap covered = runOnGpu(gl(), current, [&](QopBitmap_t *b) {
        QopGLBitmapComposite(b, opaque.get());
        // Read inside the operation, right after the composite, while the record still holds its
        // textures.
        sourceAfter = readTexture(gl()->glImageData.texID, 64, 48);
    });
    EXPECT_TRUE(imagesAgree(opaque, covered, Tolerance{}, "opaque composite"));
    // The composite must not write into the texture that holds the original image.
    EXPECT_TRUE(imagesAgree(current, sourceAfter, Tolerance{}, "source texture after a first-pass composite", true));
}

// Clip-space rectangle of the left half of the image, bottom to top.
QopBitmapResizeRect_t leftHalf()
{
    // The corners run bottom-left, bottom-right, top-right, top-left, and x goes from -1 to 0,
    // which is the left half.
    return QopBitmapResizeRect_t{{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
}

TEST_F(GLBlendPassesTest, TiledCompositeDrawsWholeTilesWhileTheCountLasts)
{
    const size_t w = 40, h = 20;
    const TestBitmap current = makeSeededNoise(w, h, 4, true);
    // A single flat colour, so every source pixel equals source.at(0, 0) whatever the sampling.
    TestBitmap source(4, 4);
    source.fill(QopColor_t{10, 200, 30, 255});
    const QopBitmapResizeRect_t rect = leftHalf();

    const TestBitmap quad = runOnGpu(
        gl(), current, [&](QopBitmap_t *b) { QopGLBitmapCompositeWithPosition(b, source.get(), &rect); });
    const TestBitmap oneTile = runOnGpu(gl(), current, [&](QopBitmap_t *b) {
        QopGLBitmapCompositeWithPositionAndTiling(b, source.get(), &rect, 1.0f, 1.0f);
    });
    // A tile count of 1 by 1 must match the plain quadrilateral composite exactly.
    EXPECT_TRUE(imagesAgree(quad, oneTile, Tolerance{}, "one tile is the quadrilateral composite"));
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            ASSERT_EQ(std::memcmp(&quad.at(x, y), x < w / 2 ? &source.at(0, 0) : &current.at(x, y), 4), 0)
                << x << "," << y;

    // 2.5 columns of a fifth of the width each: three whole tiles, reaching 0.2 past the middle.
    long draws = 0;
    const TestBitmap tiled = runOnGpu(gl(), current, [&](QopBitmap_t *b) {
        QopGLDrawCurrentBitmapIdentity(b->glData); // the source copied out of the way beforehand
        resetGLCallCounts();
        QopGLBitmapCompositeWithPositionAndTiling(b, source.get(), &rect, 2.5f, 1.0f);
        // The counts are reset right before the tiled call, so only its own draws are counted.
        draws = glCallCounts().drawElements;
    });
    EXPECT_EQ(draws, 3);
    // Clip x 0.2 maps to pixel (0.2 + 1) / 2 x 40 = 24, which is 20 + 4.
    const size_t reach = w / 2 + w / 10; // clip x 0.2
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            ASSERT_EQ(std::memcmp(&tiled.at(x, y), x < reach ? &source.at(0, 0) : &current.at(x, y), 4), 0)
                << x << "," << y;

    // A zero, negative or NaN count must draw nothing, leaving the image exactly unchanged.
    for (float count : {0.0f, -1.0f, NAN}) {
        EXPECT_TRUE(runOnGpu(gl(), current, [&](QopBitmap_t *b) {
                        QopGLBitmapCompositeWithPositionAndTiling(b, source.get(), &rect, count, 1.0f);
                    }) == current);
    }
}

// A mask texture of one value everywhere (the value is in alpha).
TestBitmap flatMask(size_t w, size_t h, uint8_t value)
{
    // RGB is zero; only the alpha byte carries the mask value.
    TestBitmap mask(w, h);
    mask.fill(QopColor_t{0, 0, 0, value});
    return mask;
}

TEST_F(GLBlendPassesTest, MaskedRedrawShowsTheTextureWhereTheMaskIsSet)
{
    const size_t w = 48, h = 36;
    const TestBitmap original = makePhotoLike(w, h);
    TestBitmap processed = makeSeededNoise(w, h, 6, true);
    TestBitmap midpoint = original;
    QopBitmapBlendBitmapSeparate(midpoint.get(), processed.get(), 0.5f, 0.5f);
    struct Case {
        uint8_t mask;
        bool flip;
        const TestBitmap *expected;
        int tolerance;
    };
    // Mask 0 shows the original and 255 the texture, and flip swaps the two. 128 is 128/255, about
    // 0.502 rather than exactly half, so the midpoint case allows 1 level.
    const Case cases[] = {
        {0, false, &original, 0}, {255, false, &processed, 0}, {0, true, &processed, 0},
        {255, true, &original, 0}, {128, false, &midpoint, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.flip ? " flipped" : ""));
        const TestBitmap maskImage = flatMask(w, h, c.mask);
        const TestBitmap result = runOnGpu(gl(), original, [&](QopBitmap_t *b) {
            GLuint mask = createTextureFromMaskBitmap(reinterpret_cast<const uint8_t *>(maskImage.data()), float(w),
                                                      float(h), 2);
            GLuint texture = createTextureFromBitmap(processed.get(), 3, gl());
            glActiveTexture(GL_TEXTURE0);
            QopGLRedrawBitmapWithGLMask(b, mask, texture, c.flip);
            // Both textures are deleted inside the operation, so no case leaves textures behind
            // for the next.
            glDeleteTextures(1, &mask);
            glDeleteTextures(1, &texture);
        });
        EXPECT_TRUE(imagesAgree(*c.expected, result, Tolerance{c.tolerance, -1, -1}, "masked redraw"));
    }
}

// Finishing a masked effect whose processed image is in a texture of the caller's own (neither
// processing texture) still draws: the original where the mask is clear, the texture where set.
TEST_F(GLBlendPassesTest, FinishingAMaskedEffectFromAnOwnTextureDraws)
{
    const size_t w = 32, h = 24;
    const TestBitmap original = makePhotoLike(w, h);
    TestBitmap processed = makeSeededNoise(w, h, 9, true);
    // The left half is set (alpha 255) and the right half clear.
    TestBitmap maskImage = flatMask(w, h, 0);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w / 2; ++x)
            maskImage.at(x, y).a = 255;
    for (bool ownTexture : {true, false}) {
        SCOPED_TRACE(ownTexture ? "own texture" : "processing texture");
        TestBitmap bitmap = original;
        // The record is attached and the effect created here by hand, not through runOnGpu, so the
        // draw runs on a freshly created effect.
        bitmap.get()->glData = gl();
        QopGLCreateEffect(bitmap.get());
        GLuint mask = createTextureFromMaskBitmap(reinterpret_cast<const uint8_t *>(maskImage.data()), float(w),
                                                  float(h), 2);
        GLuint texture = 0;
        if (ownTexture) {
            texture = createTextureFromBitmap(processed.get(), 3, gl());
        } else {
            // The processor's way: the processed image rendered into processedTexture1.
            texture = gl()->glRenderingObjects.processedTexture1;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Uploads the processed pixels into the record's own texture at full size, so both
            // branches draw the same image.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE,
                            processed.data());
        }
        glActiveTexture(GL_TEXTURE0);
        QopGLBitmapDrawExistingProcessedTextureWithMaskTexture(bitmap.get(), texture, mask, false);
        // The record is detached before the checks and the pixels are compared straight from the
        // bitmap, so the draw must leave its result in the bitmap's data.
        bitmap.get()->glData = nullptr;
        glDeleteTextures(1, &mask);
        // processedTexture1 belongs to the record and is left alone; only the texture made here is
        // deleted.
        if (ownTexture)
            glDeleteTextures(1, &texture);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                ASSERT_EQ(std::memcmp(&bitmap.at(x, y), x < w / 2 ? &processed.at(x, y) : &original.at(x, y), 4), 0)
                    << x << "," << y;
    }
}

TEST_F(GLBlendPassesTest, MaskedDrawPaintsTheImageWhereTheMaskIsClear)
{
    const size_t w = 30, h = 20;
    const TestBitmap original = makePhotoLike(w, h);
    TestBitmap maskImage = flatMask(w, h, 0);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w / 2; ++x)
            maskImage.at(x, y).a = 255;
    const TestBitmap flipped = inverted(original);
    for (bool glMask : {false, true}) {
        SCOPED_TRACE(glMask ? "GL mask" : "CPU mask");
        const TestBitmap result = runOnGpu(gl(), original, [&](QopBitmap_t *b) {
            // The invert pass makes the current image differ from the original, so the check can
            // tell which half was painted over.
            addInvertPass(b->glData);
            const uint8_t *bytes = reinterpret_cast<const uint8_t *>(maskImage.data());
            // The CPU-mask branch passes the raw bytes to the draw; the GL branch uploads them as
            // a texture first.
            if (!glMask) {
                QopGLDrawBitmapWithMask(b, bytes);
                return;
            }
            GLuint mask = createTextureFromMaskBitmap(bytes, float(w), float(h), 2);
            glActiveTexture(GL_TEXTURE0);
            QopGLDrawBitmapWithGLMask(b, mask);
            glDeleteTextures(1, &mask);
        });
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                ASSERT_EQ(std::memcmp(&result.at(x, y), x < w / 2 ? &flipped.at(x, y) : &original.at(x, y), 3), 0)
                    << x << "," << y;
        // Units 2 to 7 must all read 0 afterwards. The starved test below reads 1 after claiming
        // every unit, so 1 marks a claimed unit, and the draw must give back what it took.
        for (int unit = 2; unit < 8; ++unit)
            EXPECT_EQ(gl()->freeTextures[unit], 0) << "unit " << unit << " freed";
    }
}

// Bilinear sampling of the CPU image at texture coordinates (s, t), clamped to the edge.
float bilinearAt(const TestBitmap &image, float s, float t, int channel)
{
    // Texel centres sit at half-pixel offsets: for width 64 and s 0.25390625, u = 16.25 - 0.5 =
    // 15.75, so u0 is 15 and fu is 0.75.
    const float u = s * float(image.width()) - 0.5f, v = t * float(image.height()) - 0.5f;
    const float u0 = std::floor(u), v0 = std::floor(v);
    const float fu = u - u0, fv = v - v0;
    auto at = [&](float x, float y) {
        // Neighbours past an edge are clamped to the last row or column, matching a clamp-to-edge
        // sampler.
        const long cx = std::clamp(long(x), 0L, long(image.width()) - 1);
        const long cy = std::clamp(long(y), 0L, long(image.height()) - 1);
        return float(reinterpret_cast<const uint8_t *>(&image.at(size_t(cx), size_t(cy)))[channel]);
    };
    // A weighted sum of the four neighbours; the four weights add to 1.
    return at(u0, v0) * (1 - fu) * (1 - fv) + at(u0 + 1, v0) * fu * (1 - fv) + at(u0, v0 + 1) * (1 - fu) * fv +
           at(u0 + 1, v0 + 1) * fu * fv;
}

TEST_F(GLBlendPassesTest, ResizeRectCropsAndStretchesTheSource)
{
    const size_t w = 64, h = 48;
    const TestBitmap input = makePhotoLike(w, h);
    // Texture coordinates here run from 0 to 1, unlike the clip-space corners of leftHalf, and the
    // full rectangle must copy the image exactly.
    const QopBitmapResizeRect_t identity{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(runOnGpu(gl(), input, [&](QopBitmap_t *b) {
                    QopGLDrawCurrentBitmapWithResizeRect(b->glData, &identity);
                }) == input);

    const QopBitmapResizeRect_t quarter{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    const TestBitmap enlarged =
        runOnGpu(gl(), input, [&](QopBitmap_t *b) { QopGLDrawCurrentBitmapWithResizeRect(b->glData, &quarter); });
    TestBitmap expected = input;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Pixel centres map into 0.25 to 0.75: x 0 gives 0.25390625 and x 63 gives
                // 0.74609375.
                const float s = 0.25f + 0.5f * (float(x) + 0.5f) / float(w);
                const float t = 0.25f + 0.5f * (float(y) + 0.5f) / float(h);
                reinterpret_cast<uint8_t *>(&expected.at(x, y))[c] =
                    uint8_t(std::lround(bilinearAt(input, s, t, c)));
            }
    // The statistics are printed before the check, so they appear even when it passes.
    report("resize to the central quarter", compareImages(*expected.get(), *enlarged.get()));
    // Allows 2 levels per channel, one more than the blends.
    EXPECT_TRUE(imagesAgree(expected, enlarged, Tolerance{2, -1, -1}, "central quarter enlarged"));
}

// Every pass of this library, as a table: with a failed record each returns without drawing, and
// with no texture unit free the passes that need one draw nothing and take none.
std::vector<std::pair<const char *, BitmapOperation>> everyPass(QopBitmap_t *source, const uint8_t *mask)
{
    // The tables are static because the lambdas below use their addresses and run after this
    // function returns.
    static const float matrix[12] = {0.5f, 0.2f, 0.1f, 10, 0.1f, 0.6f, 0.1f, 0, 0.2f, 0.1f, 0.5f, -5};
    static const float weights[6] = {0.48f, 0.63f, 0.4f, 0.6f, 0.2f, 0.84f};
    static const QopBitmapResizeRect_t quad{{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    static const QopBitmapResizeRect_t crop{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    static const QopColor_hsl hsl{0.1f, 0.8f, 0.5f};
    static QopHistMap_t map = [] {
        QopHistMap_t m;
        for (int i = 0; i < 256; ++i)
            m.r[i] = m.g[i] = m.b[i] = uint8_t(255 - i);
        return m;
    }();
    // source and mask are copied into the lambdas as pointers, so the bitmap and mask bytes they
    // point to must outlive the returned list.
    return {
        {"resize", [](QopBitmap_t *b) { QopGLDrawCurrentBitmapWithResizeRect(b->glData, &crop); }},
        {"composite", [=](QopBitmap_t *b) { QopGLBitmapComposite(b, source); }},
        {"composite into a quad", [=](QopBitmap_t *b) { QopGLBitmapCompositeWithPosition(b, source, &quad); }},
        {"tiled composite",
         [=](QopBitmap_t *b) { QopGLBitmapCompositeWithPositionAndTiling(b, source, &quad, 2, 2); }},
        {"separate blend", [=](QopBitmap_t *b) { QopGLBitmapBlendSeparate(b, source, 0.5f, 0.5f); }},
        {"overlay blend", [=](QopBitmap_t *b) { QopGLBitmapBlend(b, source, 0.5f, QopBlendModeOverlay); }},
        {"reverse overlay", [=](QopBitmap_t *b) { QopGLBitmapBlendOverlayReverse(b, source, 0.5f); }},
        {"colour blend", [](QopBitmap_t *b) { QopGLBitmapColorBlendColor(b, &hsl, 1.0f, 0.7f); }},
        {"masked draw", [=](QopBitmap_t *b) { QopGLDrawBitmapWithMask(b, mask); }},
        {"colour matrix", [](QopBitmap_t *b) { QopGLAddColorTransform(matrix, b->glData); }},
        {"colour matrix overlay", [](QopBitmap_t *b) { QopGLAddColorTransformAndOverlayWithOriginal(matrix, b->glData, 1); }},
        {"colour map", [](QopBitmap_t *b) { QopGLAddColorMap(&map, b->glData); }},
        {"intensity map", [](QopBitmap_t *b) { QopGLAddIntensityMap(&map, QopBlendModeOverlay, 1.0, b->glData); }},
        {"noise", [](QopBitmap_t *b) { QopGLAddNoise(b, 0.3f, 5); }},
        {"gritty dots", [](QopBitmap_t *b) { QopGLGrittyDots(b, 1.0f); }},
        {"selective BW",
         [](QopBitmap_t *b) { QopGLStilbrushSatBW(b, weights, 5, 60, false, 1.0f, QopBlendModeNormal); }},
    };
}

TEST_F(GLBlendPassesTest, PassesDrawNothingOnAFailedRecordOrWithoutATextureUnit)
{
    const size_t w = 24, h = 16;
    const TestBitmap input = makePhotoLike(w, h);
    TestBitmap source = makeSeededNoise(w, h, 3, true);
    const TestBitmap mask = flatMask(w, h, 0);
    for (const auto &namedPass : everyPass(source.get(), reinterpret_cast<const uint8_t *>(mask.data()))) {
        const auto &name = namedPass.first;
        const auto &pass = namedPass.second; // a plain reference, which the lambda below may capture
        SCOPED_TRACE(name);
        // (The masked draw paints the bitmap's own pixels back over themselves here.)
        if (std::string(name) != "masked draw") {
            // Each pass must change the image on a working record; that is what makes the
            // unchanged result below show the failed state stopped it.
            EXPECT_FALSE(runOnGpu(gl(), input, pass) == input) << "the pass draws on a sound record";
        }
        const TestBitmap failed = runOnGpu(gl(), input, [&](QopBitmap_t *b) {
            // The state is set to failed only for this pass and set back to Ok before the
            // operation ends, so the readback and later runs use a working record.
            gl()->state = QopGLStateFailed;
            pass(b);
            gl()->state = QopGLStateOk;
        });
        // The result must equal the input exactly.
        EXPECT_TRUE(failed == input);
        QOP_EXPECT_NO_GL_ERROR();
    }
    // Every unit taken: the two-image passes, the lookup tables and the masked draws skip.
    const char *needUnits[] = {"composite", "composite into a quad", "tiled composite", "separate blend",
                               "overlay blend", "reverse overlay", "masked draw", "colour map",
                               "intensity map", "gritty dots"};
    for (const auto &namedPass : everyPass(source.get(), reinterpret_cast<const uint8_t *>(mask.data()))) {
        const auto &name = namedPass.first;
        const auto &pass = namedPass.second;
        // Names must match the everyPass labels exactly; passes not listed are skipped in this
        // loop.
        if (std::find_if(std::begin(needUnits), std::end(needUnits),
                         [&](const char *n) { return std::string(n) == name; }) == std::end(needUnits))
            continue;
        SCOPED_TRACE(name);
        // Stdout is captured to check that the pass reports the missing unit.
        testing::internal::CaptureStdout();
        const TestBitmap starved = runOnGpu(gl(), input, [&](QopBitmap_t *b) {
            // Claims units until the claim returns a negative value, leaving none free.
            while (QopGLClaimFreeTexture(gl()) >= 0) {
            }
            pass(b);
            // After the pass, every unit from 2 to 7 is still claimed: the pass neither took one
            // nor released one of the test's.
            for (int unit = 2; unit < 8; ++unit)
                EXPECT_EQ(gl()->freeTextures[unit], 1);
            // The units are handed back so the next runOnGpu starts with free units.
            for (int unit = 2; unit < 8; ++unit)
                QopGLResetTextureToFree(gl(), unit);
        });
        EXPECT_NE(testing::internal::GetCapturedStdout().find("No free texture unit"), std::string::npos);
        // With no free unit the pass must leave the image exactly as it was.
        EXPECT_TRUE(starved == input);
        QOP_EXPECT_NO_GL_ERROR();
    }
}

} // namespace
} // namespace qop_test
