// The GL instance's smaller operations on a real context: deferred processing objects, size
// changes (refused for sizes that are no pixel sizes), which completions hold the GPU queue,
// cancelling, the rendering-objects sets of a headless instance and mask textures.
#include "TesselSDKImaging/tests/QZGLInstanceTestSupport.h"

#include "QopLite/QopGLMask.h"

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

namespace tessel {

using qz_test::bitmapOf;
using qz_test::bytesOf;
using qz_test::loadImage;
using qz_test::makeQuadrants;
using qz_test::readBack;
using qz_test::runOnInstance;
using qz_test::runToCompletion;

namespace {

using QZOpenGLInstanceRecordTest = GLManagerTest;

std::shared_ptr<QZOpenGLInstance> makeInstance(CGSize size, QZQueueType type = QZQueueTypeSDK)
{
    return QZOpenGLInstance::make(size, QopGLRenderingModeDefault, type);
}

TEST_F(QZOpenGLInstanceRecordTest, ProcessingObjectsMayBeMadeAfterTheLoad)
{
    const qop_test::TestBitmap input = makeQuadrants(20, 14);
    auto instance = makeInstance(CGSizeMake(20, 14));
    ASSERT_TRUE(instance);
    // The third argument is false here, and the next reads expect the processing textures to be
    // missing until setupProcessingObjects is called.
    ASSERT_TRUE(runToCompletion(
        [&](dispatch_block_t done) { instance->setInputImageData(bytesOf(input), CGSizeMake(20, 14), false, done); }));
    // Each starts at a value its read must overwrite. deferred starts at 1, so reading 0 shows the
    // field really is 0. made starts at 0, so a nonzero read shows a texture was made.
    GLuint deferred = 1, made = 0;
    ASSERT_TRUE(runOnInstance(instance, [&] { deferred = instance->glData()->glRenderingObjects.processedTexture1; }));
    // This call is made from the test thread, not inside a GL block. The read that follows sees a
    // nonzero name, so the setup is done before a later block on the sub-queue runs.
    instance->setupProcessingObjects();
    ASSERT_TRUE(runOnInstance(instance, [&] { made = instance->glData()->glRenderingObjects.processedTexture1; }));
    EXPECT_EQ(deferred, 0u);
    EXPECT_NE(made, 0u);
    // After the late setup, an identity render must still give back the input unchanged when read
    // from the last render.
    ASSERT_TRUE(runToCompletion([&](dispatch_block_t done) { instance->renderIdentityImageWithCompletion(done); }));
    // value_or(nullptr) hands bitmapOf a null image when no result came, so an empty optional is
    // never dereferenced.
    EXPECT_TRUE(bitmapOf(readBack(instance, true).value_or(nullptr)) == input);
}

TEST_F(QZOpenGLInstanceRecordTest, SizeChangesTakeWholePixelsAndRefuseTheRest)
{
    auto instance = makeInstance(CGSizeMake(20, 14));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, makeQuadrants(20, 14)));
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    // Three refused sizes, each for its own reason: a negative width, a NaN height and a width of
    // 1e12. Each is tried on both the destination and the original size.
    for (const CGSize refused : {CGSizeMake(-8, 8), CGSizeMake(8, nan), CGSizeMake(1e12f, 8)}) {
        instance->setDestinationImageSizeAndClear(refused);
        instance->setOriginalImageSizeAndClear(refused);
    }
    // An empty block waits behind whatever the refused calls queued, so the size read below sees
    // their final effect.
    ASSERT_TRUE(runOnInstance(instance, [] {}));
    // After all six refused calls the size is still the loaded 20 x 14.
    EXPECT_EQ(instance->currentImageSize().width, 20);
    EXPECT_EQ(instance->currentImageSize().height, 14);

    // Fractional sides are cut down, not rounded: 10.7 x 6.2 becomes 10 x 6, as checked below,
    // where rounding would give 11 x 6.
    instance->setDestinationImageSizeAndClear(CGSizeMake(10.7f, 6.2f));
    // Bilinear sampling is checked as GL_LINEAR on the image texture's magnification filter,
    // queried inside a GL block.
    instance->setShouldBilinearSampleImage(true);
    GLint filter = 0;
    ASSERT_TRUE(runOnInstance(instance, [&] {
        glBindTexture(GL_TEXTURE_2D, instance->glData()->glImageData.texID);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        // Unbinding leaves no texture bound for the instance's later blocks.
        glBindTexture(GL_TEXTURE_2D, 0);
    }));
    EXPECT_EQ(instance->currentImageSize().width, 10);
    EXPECT_EQ(instance->currentImageSize().height, 6);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(QZOpenGLInstanceRecordTest, SynchronousCompletionsRunBeforeTheNextBlock)
{
    const qop_test::TestBitmap input = makeQuadrants(8, 8);
    auto instance = makeInstance(CGSizeMake(8, 8));
    ASSERT_TRUE(instance);
    using Operation = std::function<void(dispatch_block_t)>;
    // Each entry passes the completion straight through, so one check covers six operations. The
    // load here passes true where the first test passed false.
    const std::pair<const char*, Operation> operations[] = {
        {"load", [&](dispatch_block_t c) { instance->setInputImageData(bytesOf(input), CGSizeMake(8, 8), true, c); }},
        {"show current", [&](dispatch_block_t c) { instance->showCurrentImageWithCompletion(c); }},
        {"show source", [&](dispatch_block_t c) { instance->showSourceImageWithCompletion(c); }},
        {"show last", [&](dispatch_block_t c) { instance->showLastRenderedImageWithCompletion(c); }},
        {"reset", [&](dispatch_block_t c) { instance->resetCurrentSourceImageToCachedWithCompletion(c); }},
        {"main-thread block", [&](dispatch_block_t c) { instance->enqueueMainThreadBlockOnGLThread(c); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // Fresh flags for each operation, so one entry's result cannot carry into the next.
        std::atomic<bool> completed{false}, onMain{false}, nextSawIt{false}, nextRan{false};
        // The completion notes whether it runs on the main thread, then sleeps 20 ms before
        // setting completed. A next block that started before the completion ended would still see
        // completed as false.
        operation([&] {
            onMain = DispatchMainQueue::isMainThread();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            completed = true;
        });
        // Queued on the same instance right after the operation; it records the value of completed
        // at the moment it starts.
        instance->enqueueBlockOnGLThread([&] {
            nextSawIt = completed.load();
            nextRan = true;
        });
        // runUntil pumps the main run loop. The completions run on the main thread, so without
        // pumping neither they nor the held queue could move on.
        ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return nextRan.load(); }, qz_test::kTimeout));
        EXPECT_TRUE(nextSawIt.load());
        EXPECT_TRUE(onMain.load());
    }
}

TEST_F(QZOpenGLInstanceRecordTest, CancelDropsWhatHasNotStarted)
{
    auto instance = makeInstance(CGSizeMake(8, 8));
    ASSERT_TRUE(instance);
    std::atomic<int> ran{0};
    // While paused, the block queued next is held and has not started when cancelRendering is
    // called.
    instance->pauseRendering();
    instance->enqueueBlockOnGLThread([&] { ++ran; });
    // Cancelling before resuming drops the held block. The expected total of exactly 10 shows the
    // ++ran never ran.
    instance->cancelRendering();
    instance->resumeRendering();
    // This block adds 10, not 1, so a dropped block that ran anyway would show as 11.
    ASSERT_TRUE(runOnInstance(instance, [&] { ran += 10; }));
    EXPECT_EQ(ran.load(), 10);
}

TEST_F(QZOpenGLInstanceRecordTest, AHeadlessInstancesSetsAreMadeShownAndDeleted)
{
    // a and b get different third arguments. The read-backs below can tell the two sets apart only
    // because the bitmaps differ.
    const qop_test::TestBitmap a = makeQuadrants(12, 10, 0), b = makeQuadrants(12, 10, 1);
    auto instance = makeInstance(CGSizeMake(12, 10), QZQueueTypeHeadless);
    ASSERT_TRUE(instance);
    // 48 is the row stride: 12 pixels times 4 RGBA bytes.
    CGImageRef image = CGImageCreateWithRGBABytes(12, 10, 48, bytesOf(a));
    auto first = QZOpenGLInstanceRenderingObjects::make(), second = QZOpenGLInstanceRenderingObjects::make();
    ASSERT_TRUE(runOnInstance(instance, [&] {
        // Both sets get the same CGImage but different bytes. The read-backs later expect each
        // set's own bytes, so the pixels are taken from the byte argument.
        instance->createRenderingObjectsWithInputImageFromGLQueue(image, bytesOf(a), first);
        instance->createRenderingObjectsWithInputImageFromGLQueue(image, bytesOf(b), second);
    }));
    // The CGImage is released only after the block that used it has finished.
    CGImageRelease(image);
    EXPECT_EQ(first->width(), 12);
    EXPECT_EQ(first->height(), 10);
    // Two sets of the same size share one processing pair, so deleting one set must leave the pair
    // alone.
    EXPECT_EQ(second->processingTexture1(), first->processingTexture1()) << "one size, one pair";

    // Making a set active changes what readBack returns without a render in between.
    instance->setActiveRenderingObjects(second);
    EXPECT_TRUE(bitmapOf(readBack(instance, false).value_or(nullptr)) == b);
    instance->setActiveRenderingObjects(first);
    EXPECT_TRUE(bitmapOf(readBack(instance, false).value_or(nullptr)) == a);

    const GLuint secondSource = second->textureID();
    instance->deleteRenderingObjects(second);
    bool secondAlive = true, pairAlive = false;
    ASSERT_TRUE(runOnInstance(instance, [&] {
        secondAlive = glIsTexture(secondSource);
        pairAlive = glIsTexture(first->processingTexture1());
    }));
    EXPECT_FALSE(secondAlive);
    // The shared pair must still be live after one of the two sets that use it is deleted.
    EXPECT_TRUE(pairAlive) << "the pair went while a set still used it";
    instance->deleteRenderingObjects(first);
}

TEST_F(QZOpenGLInstanceRecordTest, AMaskTextureIsDestroyedByItsName)
{
    auto instance = makeInstance(CGSizeMake(8, 8));
    ASSERT_TRUE(instance);
    GLuint mask = 0;
    // QopGLMaskCreate writes the new texture name into mask. It runs inside a GL block because it
    // works on the context.
    ASSERT_TRUE(runOnInstance(instance, [&] { QopGLMaskCreate(&mask, 16, 16, instance->glData()); }));
    ASSERT_NE(mask, 0u);
    // A new wrapper holding only the mask's name, then 0, 0, 16, 16, is enough for the destroy to
    // delete the texture. The texture is found by its name, not by the object that made it.
    instance->destroyMaskRenderingObjects(QZOpenGLInstanceRenderingObjects::make(mask, 0, 0, 16, 16));
    bool alive = true;
    ASSERT_TRUE(runOnInstance(instance, [&] { alive = glIsTexture(mask); }));
    EXPECT_FALSE(alive);
}

}  // namespace

}  // namespace tessel
