// The GPU record: uploads and read-backs, tiling, rendering modes, texture names through commit
// and finish, nested effects, texture units, thumbnails, and teardown.
#include "QopGLCallCounts.h"
#include "QopGLTestSupport.h"

#include "QopLite/QopGLBitmapBlend.h"
#include "QopLite/QopGLUtils.h"

#include <GLES2/gl2ext.h>

#include <set>

using namespace tessel;

namespace qop_test {
namespace {

using GLRecordTest = GLTest;

TEST_F(GLRecordTest, UploadThenReadBackGivesTheExactBytes)
{
    // Sizes cover a single pixel, an odd 3 x 5, and 1024 x 1025, one pixel above the single-quad
    // size in the tiling test.
    const struct {
        size_t width, height;
    } sizes[] = {{1, 1}, {3, 5}, {1024, 1025}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // Seeded noise with opaque false, so alpha must survive the round trip as well as colour.
        const TestBitmap image = makeSeededNoise(size.width, size.height, 11, /*opaque=*/false);
        // Uploading works on a copy, so image stays the expected bytes.
        TestBitmap upload = image;
        QopGLSetBitmap(upload.get(), gl());
        TestBitmap back(size.width, size.height);
        QopGLGetBitmapFromFramebuffer(back.get(), gl());
        QOP_EXPECT_NO_GL_ERROR();
        // The read-back must equal the upload exactly, with no rounding in any channel.
        EXPECT_TRUE(back == image);
        // Uploading records the image's size in glImageData.
        EXPECT_EQ(gl()->glImageData.width, size.width);
        EXPECT_EQ(gl()->glImageData.height, size.height);
    }
}

TEST_F(GLRecordTest, TileGridFollowsImageSizeAndSpeed)
{
    // draws is the number of drawElements calls for one identity pass, which is the number of
    // tiles.
    const struct {
        size_t width, height;
        QopGLDeviceGPUSpeed speed;
        long draws;
    } cases[] = {
        {1024, 1024, QopGLDeviceGPUSpeedFast, 1},   // 1,048,576 pixels: one quad
        {1024, 1025, QopGLDeviceGPUSpeedFast, 4},   // one pixel more: 2 x 2 tiles
        {1024, 1024, QopGLDeviceGPUSpeedMedium, 4}, // Medium: at least 2 x 2
        {1024, 1025, QopGLDeviceGPUSpeedMedium, 16},
        {3, 5, QopGLDeviceGPUSpeedSlow, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " speed " << c.speed);
        // Each case starts from a fresh record with the given speed; ReadSourceWriteNone skips the
        // read-back into pixels.
        reinitialise(c.speed, QopGLRenderingModeReadSourceWriteNone);
        TestBitmap image = gpuBitmap(makeRamp(c.width, c.height));
        QopGLCreateEffect(image.get());
        // Cleared after QopGLCreateEffect, so only the draws of the identity pass are counted.
        resetGLCallCounts();
        QopGLDrawCurrentBitmapIdentity(gl());
        EXPECT_EQ(glCallCounts().drawElements, c.draws);
        QopGLFinalizeEffect(image.get());
        QOP_EXPECT_NO_GL_ERROR();
    }
}

// A tiled pass must give the untiled pass's image exactly, alpha included (tiles fill the cleared
// target side by side; adding alpha onto the clear colour would make every tiled result opaque).
TEST_F(GLRecordTest, TiledPassesMatchUntiledPasses)
{
    // An odd 37 x 23 size with non-opaque noise, so any tile-edge error or lost alpha would change
    // the bytes.
    const TestBitmap input = makeSeededNoise(37, 23, 5, /*opaque=*/false);
    TestBitmap results[2];
    // From the tiling cases, a small image at Fast is drawn as one quad while Slow tiles it, so
    // the two runs compare untiled with tiled.
    const QopGLDeviceGPUSpeed speeds[2] = {QopGLDeviceGPUSpeedFast, QopGLDeviceGPUSpeedSlow};
    for (int i = 0; i < 2; ++i) {
        reinitialise(speeds[i], QopGLRenderingModeDefault);
        results[i] = gpuBitmap(input);
        QopGLCreateEffect(results[i].get());
        QopGLDrawCurrentBitmapIdentity(gl());
        addInvertPass(gl());
        QopGLFinalizeEffect(results[i].get());
        QOP_EXPECT_NO_GL_ERROR();
    }
    // The untiled run is checked against the exact inversion first.
    EXPECT_TRUE(results[0] == inverted(input));
    // Then the tiled run must match it byte for byte.
    EXPECT_TRUE(results[1] == results[0]);
}

TEST_F(GLRecordTest, DefaultModeReadsTheResultIntoThePixels)
{
    // A 16 x 9 hue wheel gives distinct colours across the image.
    const TestBitmap input = makeHueWheel(16, 9);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    // In Default mode finalising reads the result back into the bitmap's pixels.
    QopGLFinalizeEffect(image.get());
    EXPECT_TRUE(image == inverted(input));
    // Finalising closes the bracket of GL calls.
    EXPECT_FALSE(gl()->isMakingGLCalls);
}

TEST_F(GLRecordTest, DefaultModeDrawsToTheRenderbufferWhenOneIsSet)
{
    const TestBitmap input = makeHueWheel(16, 9);
    GLuint renderbuffer = 0;
    // A 16 x 9 RGBA8 renderbuffer is made and handed to the record as the draw target.
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 9);
    QopGLSetRenderbuffer(gl(), renderbuffer, 16, 9);

    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    QopGLFinalizeEffect(image.get());
    // With a renderbuffer set, the bitmap's pixels are left as they were uploaded.
    EXPECT_TRUE(image == input) << "with a renderbuffer the pixels are not read back";
    // The inverted result goes to the renderbuffer instead.
    EXPECT_TRUE(readRenderbuffer(renderbuffer, 16, 9) == inverted(input));

    // Showing a texture presents it through the same finish step and leaves the result alone.
    const GLuint result = gl()->glRenderingObjects.readTexture;
    const GLuint source = gl()->glImageData.texID;
    // Shows the unprocessed source texture.
    QopGLShowTexture(gl(), source);
    // The renderbuffer now shows the source, not the inversion.
    EXPECT_TRUE(readRenderbuffer(renderbuffer, 16, 9) == input);
    EXPECT_EQ(gl()->glRenderingObjects.readTexture, result);
    EXPECT_FALSE(gl()->isMakingGLCalls);

    // Clearing leaves pixel (3, 4) with red 0 and alpha 255.
    QopGLClearCurrentRenderbuffer(gl());
    const TestBitmap cleared = readRenderbuffer(renderbuffer, 16, 9);
    EXPECT_EQ(cleared.at(3, 4).r, 0);
    EXPECT_EQ(cleared.at(3, 4).a, 255);
    // Zeros unregister the renderbuffer before it is deleted.
    QopGLSetRenderbuffer(gl(), 0, 0, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(GLRecordTest, DefaultModeWithoutPixelsReadsNothing)
{
    TestBitmap image = gpuBitmap(makeRamp(8, 8));
    // The image is uploaded first, so the effect below has a source texture.
    QopGLSetBitmap(image.get(), gl());
    // A bitmap record of the same size with a null pixel pointer; finalising has nowhere to read
    // back into.
    QopBitmap_t noPixels = {nullptr, 8, 8, gl()};
    QopGLCreateEffect(&noPixels);
    addInvertPass(gl());
    QopGLFinalizeEffect(&noPixels);
    // No GL error means finalising skipped the read-back instead of reading into null.
    QOP_EXPECT_NO_GL_ERROR();
}

// An effect that ran no pass must give back the image it was given, whatever the previous
// operation left attached to the framebuffer.
TEST_F(GLRecordTest, EmptyEffectLeavesTheImageUnchanged)
{
    // The first effect runs a pass, so the framebuffer is left with something attached.
    TestBitmap first = gpuBitmap(makeHueWheel(12, 10));
    QopGLCreateEffect(first.get());
    addInvertPass(gl());
    QopGLFinalizeEffect(first.get());

    // A 12 x 10 checkerboard with squares of 3, a pattern different from the first image.
    const TestBitmap input = makeCheckerboard(12, 10, 3);
    TestBitmap second = gpuBitmap(input);
    QopGLCreateEffect(second.get());
    // No pass runs between create and finalise.
    QopGLFinalizeEffect(second.get());
    EXPECT_TRUE(second == input);
}

// A bracketed library function called inside an open effect must not discard the passes before it.
TEST_F(GLRecordTest, NestedEffectKeepsThePassesBeforeIt)
{
    const TestBitmap input = makeHueWheel(20, 14);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    // The inner create runs while the outer effect is still open.
    QopGLCreateEffect(image.get());
    QopGLDrawCurrentBitmapIdentity(gl());
    QopGLFinalizeEffect(image.get());
    // The inner finalise must not close the outer bracket.
    EXPECT_TRUE(gl()->isMakingGLCalls) << "the outer effect is still open";
    EXPECT_TRUE(image == input) << "an inner finish reads nothing back";
    // Only the outer finalise reads back, and it shows the pass drawn before the inner effect.
    QopGLFinalizeEffect(image.get());
    EXPECT_TRUE(image == inverted(input));
    // The nesting depth returns to 0 once both effects have finished.
    EXPECT_EQ(gl()->effectDepth, 0);
    EXPECT_FALSE(gl()->isMakingGLCalls);
}

TEST_F(GLRecordTest, OverwriteOriginalMakesTheResultTheSource)
{
    // OverwriteOriginal makes the finished result the new source.
    reinitialise(QopGLDeviceGPUSpeedFast, QopGLRenderingModeOverwriteOriginal);
    const TestBitmap input = makeHueWheel(10, 6);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    // Both names are saved before finalising, to check how they move.
    const GLuint result = gl()->glRenderingObjects.readTexture;
    const GLuint oldSource = gl()->glImageData.texID;
    QopGLFinalizeEffect(image.get());

    const QopGLRenderingObjects_t &objects = gl()->glRenderingObjects;
    // After finalising, the source takes the result texture's name.
    EXPECT_EQ(gl()->glImageData.texID, result) << "names are exchanged, not copied";
    // The old source name becomes processedTexture1.
    EXPECT_EQ(objects.processedTexture1, oldSource);
    // The source and the two processing textures must still be three different names.
    EXPECT_EQ(std::set<GLuint>({gl()->glImageData.texID, objects.processedTexture1, objects.processedTexture2}).size(),
              3u);
    TestBitmap source(10, 6);
    // Reading the source now gives the inverted image.
    QopGLGetBitmapFromFramebuffer(source.get(), gl());
    EXPECT_TRUE(source == inverted(input));

    // The next effect starts from the new source and writes into a texture other than it.
    QopBitmap_t noPixels = {nullptr, 10, 6, gl()};
    QopGLCreateEffect(&noPixels);
    addInvertPass(gl());
    QopGLFinalizeEffect(&noPixels);
    QopGLGetBitmapFromFramebuffer(source.get(), gl());
    // Inverting the new source again gives back the original input, which proves it read the
    // committed result.
    EXPECT_TRUE(source == input);
}

TEST_F(GLRecordTest, ReadSourceWriteNoneLeavesTheResultInTheReadTexture)
{
    reinitialise(QopGLDeviceGPUSpeedFast, QopGLRenderingModeReadSourceWriteNone);
    const TestBitmap input = makeHueWheel(10, 6);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    QopGLFinalizeEffect(image.get());
    // In ReadSourceWriteNone the pixels are never written.
    EXPECT_TRUE(image == input);
    TestBitmap last(10, 6);
    // The result stays in the read texture, where QopGLGetLastDrawnBitmap reads it.
    QopGLGetLastDrawnBitmap(last.get(), gl());
    EXPECT_TRUE(last == inverted(input));
}

// The ReadLast modes continue from the previous effect's result instead of the source (and start
// from the source when there is no previous result).
TEST_F(GLRecordTest, ReadLastModesContinueFromThePreviousResult)
{
    // ReadLastWriteTarget; the first effect has no previous result, so it reads the source.
    reinitialise(QopGLDeviceGPUSpeedFast, QopGLRenderingModeReadLastWriteTarget);
    const TestBitmap input = makePhotoLike(15, 11);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    QopGLFinalizeEffect(image.get());
    // Its first finish writes the pixels, as Default mode does.
    EXPECT_TRUE(image == inverted(input)) << "ReadLastWriteTarget finishes as Default does";

    // A fresh upload of the same input; the effect still reads the previous result, not this
    // source.
    TestBitmap again = gpuBitmap(input);
    QopGLCreateEffect(again.get());
    addInvertPass(gl());
    QopGLFinalizeEffect(again.get());
    // Inverting the inverted result gives the input back.
    EXPECT_TRUE(again == input) << "the second inversion reads the first one's result";

    // The mode is changed directly on the record for the third effect.
    gl()->renderingMode = QopGLRenderingModeReadLastWriteNone;
    QopBitmap_t noPixels = {nullptr, 15, 11, gl()};
    QopGLCreateEffect(&noPixels);
    addInvertPass(gl());
    QopGLFinalizeEffect(&noPixels);
    // The third effect inverts the second's result, which was the input, so the read texture holds
    // the inverted image.
    EXPECT_TRUE(readTexture(gl()->glRenderingObjects.readTexture, 15, 11) == inverted(input));
}

TEST_F(GLRecordTest, CommitExchangesNamesAndCommittingTwiceSwapsBack)
{
    reinitialise(QopGLDeviceGPUSpeedFast, QopGLRenderingModeReadSourceWriteNone);
    const TestBitmap input = makeRamp(9, 7);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    addInvertPass(gl());
    QopGLFinalizeEffect(image.get());

    // Both names are saved before committing, to check the swap.
    const GLuint source = gl()->glImageData.texID;
    const GLuint result = gl()->glRenderingObjects.readTexture;
    TestBitmap back(9, 7);
    // Committing swaps the source and read-texture names.
    QopGLCommitContentsOfFramebuffer(gl());
    EXPECT_EQ(gl()->glImageData.texID, result);
    EXPECT_EQ(gl()->glRenderingObjects.readTexture, source);
    // The source now holds the inverted image.
    QopGLGetBitmapFromFramebuffer(back.get(), gl());
    EXPECT_TRUE(back == inverted(input));

    // A second commit swaps the names back.
    QopGLCommitContentsOfFramebuffer(gl());
    EXPECT_EQ(gl()->glImageData.texID, source);
    EXPECT_EQ(gl()->glRenderingObjects.readTexture, result);
    QopGLGetBitmapFromFramebuffer(back.get(), gl());
    // The source again holds the input.
    EXPECT_TRUE(back == input);
    const QopGLRenderingObjects_t &objects = gl()->glRenderingObjects;
    // After both swaps the three textures are still distinct.
    EXPECT_EQ(std::set<GLuint>({gl()->glImageData.texID, objects.processedTexture1, objects.processedTexture2}).size(),
              3u);
}

// Committing when no pass has run (the source already is the result) must not alias the source
// with a processing texture.
TEST_F(GLRecordTest, CommitWithoutAPassKeepsThreeTextures)
{
    // No pass runs, so the source already is the result when commit is called.
    TestBitmap image = gpuBitmap(makeRamp(5, 5));
    QopGLCreateEffect(image.get());
    QopGLFinalizeEffect(image.get());
    // Committing here must not make the source share a name with a processing texture.
    QopGLCommitContentsOfFramebuffer(gl());
    const QopGLRenderingObjects_t &objects = gl()->glRenderingObjects;
    // Three distinct names remain.
    EXPECT_EQ(std::set<GLuint>({gl()->glImageData.texID, objects.processedTexture1, objects.processedTexture2}).size(),
              3u);
}

TEST_F(GLRecordTest, BlendingFirstPassNeverDrawsOverTheSource)
{
    const TestBitmap input = makeHueWheel(12, 8);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    // The red wash blends over what it draws on.
    addRedWashPass(gl());
    QopGLFinalizeEffect(image.get());
    TestBitmap source(12, 8);
    // The source must be untouched, since the first pass draws into a processing texture.
    QopGLGetBitmapFromFramebuffer(source.get(), gl());
    EXPECT_TRUE(source == input);
    // Red is the average of the input and 255; for example, an input red of 100 gives about 177.5,
    // within 1.
    EXPECT_NEAR(image.at(6, 4).r, (input.at(6, 4).r + 255) / 2.0, 1.0);
    // Green is halved by the same blend.
    EXPECT_NEAR(image.at(6, 4).g, input.at(6, 4).g / 2.0, 1.0);
}

// Primitives that draw over the result without a pass of their own must land in the effect even
// when the framebuffer was last left on the screen's renderbuffer.
TEST_F(GLRecordTest, DrawOverPreparationAttachesACopyOfTheSource)
{
    // A 6 x 4 renderbuffer is registered as the draw target.
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 6, 4);
    QopGLSetRenderbuffer(gl(), renderbuffer, 6, 4);
    const TestBitmap input = makeRamp(6, 4);
    TestBitmap image = gpuBitmap(input);
    QopGLCreateEffect(image.get());
    // Finalising with a renderbuffer set leaves it attached to the framebuffer.
    QopGLFinalizeEffect(image.get()); // leaves the renderbuffer attached

    QopGLCreateEffect(image.get());
    // Preparation must re-attach a texture even though the renderbuffer was left attached.
    QopGLPrepareDrawOverCurrentResult(gl());
    // The attachment's type and name are read back from GL.
    GLint type = 0, name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    // A texture is attached, not the renderbuffer.
    EXPECT_EQ(type, GL_TEXTURE);
    // That texture is the read texture.
    EXPECT_EQ(static_cast<GLuint>(name), gl()->glRenderingObjects.readTexture);
    // It is not the source, so drawing over it leaves the source intact.
    EXPECT_NE(gl()->glRenderingObjects.readTexture, gl()->glImageData.texID);
    // The read texture starts as a copy of the source.
    EXPECT_TRUE(readTexture(gl()->glRenderingObjects.readTexture, 6, 4) == input);
    QopGLFinalizeEffect(image.get());
    // Zeros unregister the renderbuffer before it is deleted.
    QopGLSetRenderbuffer(gl(), 0, 0, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(GLRecordTest, TextureUnitsAreClaimedFromTwoAndBoundsChecked)
{
    TestBitmap image = gpuBitmap(makeRamp(2, 2));
    QopGLCreateEffect(image.get());
    // Units are handed out in order from 2 up to 7.
    for (int expected = 2; expected < 8; ++expected)
        EXPECT_EQ(QopGLClaimFreeTexture(gl()), expected);
    // Once all units are taken, claiming answers -1.
    EXPECT_EQ(QopGLClaimFreeTexture(gl()), -1);
    // Enums exist only for indices 0 to 7; -1 and 8 answer 0.
    EXPECT_EQ(QopGLGetTextureEnumForIndex(-1), 0u);
    EXPECT_EQ(QopGLGetTextureEnumForIndex(8), 0u);
    EXPECT_EQ(QopGLGetTextureEnumForIndex(0), static_cast<GLenum>(GL_TEXTURE0));
    EXPECT_EQ(QopGLGetTextureEnumForIndex(7), static_cast<GLenum>(GL_TEXTURE7));
    // Freeing indices outside the table is ignored.
    QopGLResetTextureToFree(gl(), -1); // nothing outside the table is touched
    QopGLResetTextureToFree(gl(), 8);
    // Freeing unit 4 makes it the next one claimed, ahead of any other.
    QopGLResetTextureToFree(gl(), 4);
    EXPECT_EQ(QopGLClaimFreeTexture(gl()), 4);
    QopGLFinalizeEffect(image.get());

    QopGLCreateEffect(image.get()); // every effect starts with units 2..7 free
    // A new effect starts with units 2 to 7 free again, so the first claim is 2.
    EXPECT_EQ(QopGLClaimFreeTexture(gl()), 2);
    QopGLFinalizeEffect(image.get());
}

TEST_F(GLRecordTest, ThumbnailFillsTheTargetAboutTheCentre)
{
    // A 4 x 2 image whose four columns have red 10, 20, 30 and 40.
    TestBitmap image(4, 2);
    const QopColor_t columns[4] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}};
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 4; ++x)
            image.at(x, y) = columns[x];
    QopGLSetBitmap(image.get(), gl());

    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // A 2 x 2 target with no initial contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The 2:1 image is drawn into the square target about its centre.
    QopGLDrawCurrentImageCenteredInTextureOfSize(gl(), target, 2, 2);
    const TestBitmap thumbnail = readTexture(target, 2, 2);
    glDeleteTextures(1, &target);
    // The square fills the target's height and keeps the middle half of the width, so only the
    // reds 20 and 30 remain.
    for (size_t y = 0; y < 2; ++y) {
        EXPECT_EQ(thumbnail.at(0, y).r, 20);
        EXPECT_EQ(thumbnail.at(1, y).r, 30);
    }
}

TEST_F(GLRecordTest, SizeCheckRefusesEmptyAndOversizedImages)
{
    // The largest side length the library will accept.
    const float maximum = QopGLMaxImageDimension();
    // The test expects at least 2048.
    ASSERT_GE(maximum, 2048.0f);
    EXPECT_TRUE(QopGLWillAcceptImageOfSize(1, 1));
    EXPECT_TRUE(QopGLWillAcceptImageOfSize(maximum, maximum));
    // A zero width or height is refused, as is one pixel over the maximum on either side.
    EXPECT_FALSE(QopGLWillAcceptImageOfSize(0, 10));
    EXPECT_FALSE(QopGLWillAcceptImageOfSize(10, 0));
    EXPECT_FALSE(QopGLWillAcceptImageOfSize(maximum + 1, 10));
    EXPECT_FALSE(QopGLWillAcceptImageOfSize(10, maximum + 1));
}

TEST_F(GLRecordTest, ScaledUploadResamplesTheImage)
{
    TestBitmap image(4, 4);
    // A uniform colour, so any resampling gives the same values.
    image.fill({200, 100, 50, 255});
    // Requests a 2 x 2 upload of the 4 x 4 bitmap.
    QopGLSetBitmapWithSizeAndOptionToDeferObjectCreation(image.get(), 2, 2, gl(), true);
    // The record takes the requested size.
    EXPECT_EQ(gl()->glImageData.width, 2u);
    EXPECT_EQ(gl()->glImageData.height, 2u);
    TestBitmap back(2, 2);
    QopGLGetBitmapFromFramebuffer(back.get(), gl());
    // Uniform input keeps its values through resampling.
    EXPECT_EQ(back.at(1, 1).r, 200);
    EXPECT_EQ(back.at(0, 1).g, 100);

    // Neither the requested nor the bitmap's own size fits: nothing happens.
    TestBitmap empty;
    testing::internal::CaptureStdout();
    // A 0 x 0 request on an empty bitmap prints the refusal message.
    QopGLSetBitmapWithSizeAndOptionToDeferObjectCreation(empty.get(), 0, 0, gl(), true);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot handle an image with dimensions 0 x 0"),
              std::string::npos);
    // The record keeps the previous 2 x 2 image.
    EXPECT_EQ(gl()->glImageData.width, 2u);
}

TEST_F(GLRecordTest, QuarterTurnOrientationsExchangeTheBitmapSize)
{
    // Per the table, Up and Left keep the 3 x 5 bitmap's size while Down and Right swap it to 5 x
    // 3.
    const struct {
        QopGLImageOrientation orientation;
        size_t width, height;
    } cases[] = {{QopGLImageOrientationUp, 3, 5},
                 {QopGLImageOrientationLeft, 3, 5},
                 {QopGLImageOrientationDown, 5, 3},
                 {QopGLImageOrientationRight, 5, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        // The format is set before the upload it is meant to affect.
        QopGLSetBitmapFormat(gl(), c.orientation, QopGLImagePixelFormatRGBA);
        TestBitmap image = gpuBitmap(makeRamp(3, 5));
        QopGLCreateEffect(image.get());
        // Width and height are checked after QopGLCreateEffect, which sets them from the
        // orientation.
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        QopGLFinalizeEffect(image.get());
        QOP_EXPECT_NO_GL_ERROR();
    }
}

TEST_F(GLRecordTest, BracketedCallsInsideAnEffectKeepItMarkedAsMakingGLCalls)
{
    TestBitmap image = gpuBitmap(makeRamp(4, 4));
    QopGLCreateEffect(image.get());
    TestBitmap last(4, 4);
    // A bracketed call made inside an open effect.
    QopGLGetLastDrawnBitmap(last.get(), gl());
    // It must leave the effect marked as making GL calls.
    EXPECT_TRUE(gl()->isMakingGLCalls);
    QopGLFinalizeEffect(image.get());
    EXPECT_FALSE(gl()->isMakingGLCalls);
    // The same call outside an effect leaves the flag false.
    QopGLGetLastDrawnBitmap(last.get(), gl());
    EXPECT_FALSE(gl()->isMakingGLCalls);
}

TEST_F(GLRecordTest, PrecreatedObjectsAndCopiesOfTheSource)
{
    const TestBitmap input = makeHueWheel(7, 5);
    TestBitmap pixels = input;
    GLuint texID = 0, proc1 = 0, proc2 = 0;
    // Creates the source and two processing textures from the pixels.
    QopGLCreateProcessingObjects(pixels.get(), &texID, &proc1, &proc2, gl());
    ASSERT_TRUE(texID && proc1 && proc2);
    // The pre-created names are installed as a 7 x 5 record.
    QopGLSetBitmapWithPrecreatedObjects(texID, proc1, proc2, 7, 5, gl());

    // An effect with no pixels runs over the installed objects.
    QopBitmap_t noPixels = {nullptr, 7, 5, gl()};
    QopGLCreateEffect(&noPixels);
    addInvertPass(gl());
    QopGLFinalizeEffect(&noPixels);

    // Default mode leaves the source unchanged, so its copy still equals the input.
    const GLuint copy = QopGLCreateCopyOfSourceTexture(gl());
    EXPECT_TRUE(readTexture(copy, 7, 5) == input);
    // The test owns the copy and deletes it.
    glDeleteTextures(1, &copy);

    // Deleting the processing objects resets all three names in the record to 0.
    QopGLDeleteProcessingObjects(texID, proc1, proc2, gl());
    EXPECT_EQ(gl()->glImageData.texID, 0u);
    EXPECT_EQ(gl()->glRenderingObjects.processedTexture1, 0u);
    EXPECT_EQ(gl()->glRenderingObjects.processedTexture2, 0u);
}

TEST_F(GLRecordTest, SetSourceTextureCopiesAnotherTextureIntoTheSource)
{
    TestBitmap image = gpuBitmap(makeRamp(6, 6));
    // A 6 x 6 ramp becomes the source first.
    QopGLSetBitmap(image.get(), gl());
    const TestBitmap other = makeCheckerboard(3, 2, 1);
    TestBitmap otherPixels = other;
    GLuint texture = 0;
    // A separate 3 x 2 texture is created from the checkerboard.
    QopGLCreateBitmapProcessingObjectOnly(otherPixels.get(), &texture, gl());
    // Setting the source copies that texture in, and the record takes its 3 x 2 size.
    QopGLSetSourceTexture(texture, 3, 2, gl());
    EXPECT_EQ(gl()->glImageData.width, 3u);
    TestBitmap back(3, 2);
    QopGLGetBitmapFromFramebuffer(back.get(), gl());
    // The source's contents equal the checkerboard.
    EXPECT_TRUE(back == other);
    // The test deletes its own texture.
    QopGLDeleteBitmapProcessingObjectOnly(texture, gl());
}

// The GL manager tears the record down and sets it up again within one process.
TEST_F(GLRecordTest, RecordSurvivesTeardownAndSetupAgain)
{
    const TestBitmap input = makePhotoLike(33, 21);
    // Two rounds, so the second runs on a record that has been destroyed and set up again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TestBitmap image = gpuBitmap(input);
        QopGLCreateEffect(image.get());
        addInvertPass(gl());
        QopGLFinalizeEffect(image.get());
        EXPECT_TRUE(image == inverted(input));
        // Teardown must raise no GL error.
        QopGLDestroy(gl());
        QOP_EXPECT_NO_GL_ERROR();
        // Initialising again must succeed for the next round.
        ASSERT_TRUE(QopGLInitialize(gl(), QopGLDeviceGPUSpeedFast, QopGLRenderingModeDefault));
    }
}

} // namespace
} // namespace qop_test
