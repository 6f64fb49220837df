// The GL instance on a real context: creation against the manager's maximum, the main road of an
// image (load, identity render, read-backs, a QopLite pass, commit), how completions reach the
// main thread, two instances on one record, the cached source and the thumbnails.
#include "TesselSDKImaging/tests/QZGLInstanceTestSupport.h"

#include "QopImageCompare.h"

#include "Foundation/NSLogCapture.h"
#include "QopLite/QopBitmap.h"
#include "QopLite/QopColorMatrix.h"
#include "QopLite/QopGL.h"

#include <chrono>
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

using QZOpenGLInstanceTest = GLManagerTest;

// Every instance here uses the SDK sub-queue; only the size and the mode vary.
std::shared_ptr<QZOpenGLInstance> makeInstance(CGSize size, QopGLRenderingMode mode = QopGLRenderingModeDefault)
{
    return QZOpenGLInstance::make(size, mode, QZQueueTypeSDK);
}

// Polls without pumping the main queue; false when the flag did not come up in time.
bool waitWithoutPumping(const std::atomic<bool>& flag)
{
    // kTimeout is used as whole seconds; int() drops any fraction.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(qz_test::kTimeout));
    // Sleeps 1 ms between checks and never runs the main queue, so work posted to the main thread
    // stays undone while it waits.
    while (!flag.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reads the flag once more, so a flag set right at the deadline still counts.
    return flag.load();
}

TEST_F(QZOpenGLInstanceTest, CreationAcceptsUpToTheManagersMaximumAndUploadsNothing)
{
    const CGSize maxSize = manager_->maxSize();
    const int holders = manager_->managerRetainCount();
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    // One past the maximum on each side, and NaN on each side.
    const CGSize refused[] = {
        {maxSize.width + 1, maxSize.height}, {maxSize.width, maxSize.height + 1}, {nan, 10}, {10, nan}};
    for (const CGSize size : refused) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // A refused size gives no instance and takes no hold on the manager.
        EXPECT_FALSE(makeInstance(size));
        EXPECT_EQ(manager_->managerRetainCount(), holders);
    }

    auto largest = makeInstance(maxSize);
    ASSERT_TRUE(largest);
    EXPECT_EQ(manager_->managerRetainCount(), holders + 1);
    EXPECT_NE(largest->queueID(), QUEUE_ID_INVALID);
    // The instance uses the manager's record rather than one of its own.
    EXPECT_EQ(largest->glData(), manager_->glData());
    EXPECT_FALSE(largest->renderingObjectsManager()) << "only headless instances have one";
    EXPECT_EQ(largest->currentImageSize().width, maxSize.width);
    EXPECT_EQ(largest->currentImageSize().height, maxSize.height);
    // No image has been loaded, so the source size is still 0 wide.
    EXPECT_EQ(largest->sourceImageSize().width, 0);
    // Starts at 1 so that reading 0 shows the record's field really is 0.
    GLuint texture = 1;
    ASSERT_TRUE(runOnInstance(largest, [&] { texture = largest->glData()->glImageData.texID; }));
    EXPECT_EQ(texture, 0u) << "creation uploaded an image";
    // A block that ran with no image must not change the size taken at creation.
    EXPECT_EQ(largest->currentImageSize().width, maxSize.width) << "a block without an image changed the size";

    // The check a caller makes before loading: sides from 1 to the maximum.
    const std::pair<CGSize, bool> checks[] = {
        {maxSize, true}, {{1, 1}, true}, {{0, 10}, false}, {{10, maxSize.height + 1}, false}};
    for (const auto& [size, valid] : checks) {
        bool ranValid = false;
        CGSize reported{0, 0};
        // Only one callback runs: the valid one for a good size, otherwise the invalid one with
        // the maximum size. reported stays 0 wide when the size was valid.
        largest->ifImageSizeIsValidForGL(
            size, [&] { ranValid = true; }, [&](CGSize most) { reported = most; });
        EXPECT_EQ(ranValid, valid);
        EXPECT_EQ(reported.width, valid ? 0 : maxSize.width);
        // Null callbacks must be accepted for valid and invalid sizes alike.
        largest->ifImageSizeIsValidForGL(size, nullptr, nullptr);
    }

    auto headless = QZOpenGLInstance::make(CGSizeMake(8, 8), QopGLRenderingModeDefault, QZQueueTypeHeadless);
    ASSERT_TRUE(headless);
    EXPECT_TRUE(headless->renderingObjectsManager());
    EXPECT_EQ(headless->queueType(), QZQueueTypeHeadless);
}

TEST_F(QZOpenGLInstanceTest, TheIdentityRenderAndBothReadBacksGiveTheInputsBytesUpright)
{
    // Odd, unequal sides mean a swap of width and height, or rows read in the wrong order, shows
    // as a mismatch with the quadrant pattern.
    const qop_test::TestBitmap input = makeQuadrants(37, 23);
    auto instance = makeInstance(CGSizeMake(37, 23));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, input));
    EXPECT_EQ(instance->currentImageSize().width, 37);
    EXPECT_EQ(instance->currentImageSize().height, 23);
    ASSERT_TRUE(runToCompletion([&](dispatch_block_t done) { instance->renderIdentityImageWithCompletion(done); }));

    // false reads the source image and true reads the last render. After the identity render, both
    // must equal the input.
    for (const bool lastRender : {false, true}) {
        SCOPED_TRACE(lastRender ? "last render" : "source");
        std::optional<std::shared_ptr<UIImage>> image = readBack(instance, lastRender);
        ASSERT_TRUE(image.has_value());
        ASSERT_TRUE(*image);
        EXPECT_EQ((*image)->imageOrientation(), UIImageOrientationUp);
        EXPECT_EQ((*image)->scale(), 1);
        EXPECT_TRUE(bitmapOf(*image) == input);
    }
}

TEST_F(QZOpenGLInstanceTest, AQopLitePassOnTheRecordIsCommittedAndReadBackAsTheCPUComputesIt)
{
    const qop_test::TestBitmap input = qop_test::makePhotoLike(30, 20);
    // The expected image is made on the CPU with the same matrix: identity, then saturation
    // adjusted by 0.3.
    qop_test::TestBitmap expected = input;
    QopColorMatrix_t matrix;
    QopColorMatrixSetIdentity(matrix);
    QopColorMatrixAdjSaturation(matrix, 0.3f);
    QopBitmapColorMatrixTransform(expected.get(), matrix);

    auto instance = makeInstance(CGSizeMake(30, 20));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, input));
    GLuint source = 0;
    QZOpenGLInstance::RenderingObjects original;
    ASSERT_TRUE(runOnInstance(instance, [&] {
        // A bitmap with a null pixel pointer, 30 x 20, tied to the instance's record. The
        // Begin/End pair wraps the transform as a GL effect.
        QopBitmap_t bitmap{nullptr, 30, 20, instance->glData()};
        QopBitmapBeginGLEffectIfEnabled(&bitmap);
        QopBitmapColorMatrixTransform(&bitmap, matrix);
        QopBitmapEndGLEffectIfEnabled(&bitmap);
        // The commit makes the pass's output the new source, so originalRenderingObjects must then
        // name the record's current texture.
        instance->commitChangesFromGLQueue();
        source = instance->glData()->glImageData.texID;
        original = instance->originalRenderingObjects();
    }));
    ASSERT_TRUE(original);
    EXPECT_EQ(original->textureID(), source) << "the commit did not note the new source";
    std::optional<std::shared_ptr<UIImage>> image = readBack(instance, false);
    ASSERT_TRUE(image.has_value() && *image);
    // Compared with a tolerance of 1 instead of exactly, because the GL pass and the CPU transform
    // are separate computations.
    EXPECT_TRUE(qop_test::imagesAgree(expected, bitmapOf(*image), qop_test::Tolerance{1}, "instance_colour_matrix"));
}

TEST_F(QZOpenGLInstanceTest, ASynchronousCompletionHoldsTheGPUQueueUntilTheMainThreadRunsIt)
{
    auto instance = makeInstance(CGSizeMake(8, 8));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, makeQuadrants(8, 8)));
    std::atomic<bool> reached{false}, completed{false}, nextStarted{false}, nextSawCompletion{false};
    std::atomic<bool> completionOnMain{false};
    instance->enqueueBlockOnGLThread([&] { reached = true; });
    instance->renderIdentityImageWithCompletion([&] {
        completionOnMain = DispatchMainQueue::isMainThread();
        completed = true;
    });
    instance->enqueueBlockOnGLThread([&] {
        nextSawCompletion = completed.load();
        nextStarted = true;
    });
    // reached shows the sub-queue has begun this instance's blocks. The main queue is not pumped,
    // so the completion cannot run yet.
    ASSERT_TRUE(waitWithoutPumping(reached));
    // 150 ms gives the next block time to start if the completion failed to hold the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(nextStarted.load()) << "the next block ran while the completion waited for the main thread";
    EXPECT_FALSE(completed.load());

    // Pumping the main loop lets the completion run, which frees the queue for the next block.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return nextStarted.load(); }, qz_test::kTimeout));
    EXPECT_TRUE(nextSawCompletion.load());
    EXPECT_TRUE(completionOnMain.load());
}

TEST_F(QZOpenGLInstanceTest, AReadBackIsPostedToTheMainThreadWithoutHoldingTheGPUQueue)
{
    const qop_test::TestBitmap input = makeQuadrants(12, 10);
    auto instance = makeInstance(CGSizeMake(12, 10));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, input));
    std::atomic<bool> nextRan{false}, delivered{false}, onMain{false};
    std::shared_ptr<UIImage> image;
    // The result is posted to the main thread, but the queue moves on without waiting for it.
    instance->getOutputImage([&](std::shared_ptr<UIImage> result) {
        onMain = DispatchMainQueue::isMainThread();
        image = std::move(result);
        delivered = true;
    });
    instance->enqueueBlockOnGLThread([&] { nextRan = true; });
    // With no pumping, the next block must still run, so the read-back does not wait for delivery.
    EXPECT_TRUE(waitWithoutPumping(nextRan)) << "the next block waited for the main thread";
    EXPECT_FALSE(delivered.load());

    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return delivered.load(); }, qz_test::kTimeout));
    EXPECT_TRUE(onMain.load());
    EXPECT_TRUE(bitmapOf(image) == input);
}

// The last read of a full-size replay: the two processing textures are deleted before the read-back
// buffer is made, and the image read is the one an ordinary read gives.
TEST_F(QZOpenGLInstanceTest, TheFinalReadBackDeletesTheProcessingTexturesFirst)
{
    const qop_test::TestBitmap input = makeQuadrants(12, 10);
    auto instance = makeInstance(CGSizeMake(12, 10));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, input));
    // Makes the two processing textures after the load, as in the deferred case.
    instance->setupProcessingObjects();
    ASSERT_TRUE(runToCompletion([&](dispatch_block_t done) { instance->renderIdentityImageWithCompletion(done); }));
    GLuint processing[2] = {0, 0};
    ASSERT_TRUE(runOnInstance(instance, [&] {
        processing[0] = instance->glData()->glRenderingObjects.processedTexture1;
        processing[1] = instance->glData()->glRenderingObjects.processedTexture2;
    }));
    ASSERT_NE(processing[0], 0u);
    ASSERT_NE(processing[1], 0u);

    std::shared_ptr<UIImage> image;
    bool delivered = false;
    instance->getFinalOutputImage([&](std::shared_ptr<UIImage> result) {
        image = std::move(result);
        delivered = true;
    });
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return delivered; }, qz_test::kTimeout));
    EXPECT_TRUE(bitmapOf(image) == input);
    bool stillTextures[2] = {true, true};
    // After the final read-back, neither processing texture may still exist.
    ASSERT_TRUE(runOnInstance(instance, [&] {
        for (int i = 0; i < 2; ++i) stillTextures[i] = glIsTexture(processing[i]) == GL_TRUE;
    }));
    EXPECT_FALSE(stillTextures[0]);
    EXPECT_FALSE(stillTextures[1]);
}

TEST_F(QZOpenGLInstanceTest, TwoInstancesInterleavedOnOneRecordKeepTheirOwnImages)
{
    // Different sizes and patterns, so any mix-up between the two instances shows in the size or
    // the pixels.
    const qop_test::TestBitmap a = makeQuadrants(24, 16, 0), b = makeQuadrants(10, 30, 1);
    auto first = makeInstance(CGSizeMake(24, 16));
    auto second = makeInstance(CGSizeMake(10, 30));
    ASSERT_TRUE(first && second);
    // Queued all at once, so that the blocks of the two sub-queues meet on the GPU queue.
    int done = 0;
    std::shared_ptr<UIImage> images[2];
    first->setInputImageData(bytesOf(a), CGSizeMake(24, 16), true, [&] { ++done; });
    second->setInputImageData(bytesOf(b), CGSizeMake(10, 30), true, [&] { ++done; });
    first->renderIdentityImageWithCompletion([&] { ++done; });
    second->renderIdentityImageWithCompletion([&] { ++done; });
    // first reads the last render and second reads the source, so both read paths run among the
    // other instance's blocks.
    first->getOutputImageFromLastRender([&](std::shared_ptr<UIImage> image) {
        images[0] = std::move(image);
        ++done;
    });
    second->getOutputImage([&](std::shared_ptr<UIImage> image) {
        images[1] = std::move(image);
        ++done;
    });
    // All six completions must arrive: two loads, two renders, two reads.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return done == 6; }, qz_test::kTimeout));
    EXPECT_TRUE(bitmapOf(images[0]) == a);
    EXPECT_TRUE(bitmapOf(images[1]) == b);
    // Each instance keeps its own current size although both share the one record.
    EXPECT_EQ(first->currentImageSize().width, 24);
    EXPECT_EQ(first->currentImageSize().height, 16);
    EXPECT_EQ(second->currentImageSize().width, 10);
    EXPECT_EQ(second->currentImageSize().height, 30);
}

TEST_F(QZOpenGLInstanceTest, RefusedLoadsChangeNothingAndAnEmptyReadBackGivesNil)
{
    auto instance = makeInstance(CGSizeMake(20, 10));
    ASSERT_TRUE(instance);
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    const CGFloat beyond = manager_->maxSize().width + 1;
    const qop_test::TestBitmap pixels(4, 4);
    // A zero side, a side below 1, a negative side, NaN, one past the maximum, and 1e12.
    const CGSize refused[] = {{0, 4}, {4, 0}, {0.5f, 4}, {-4, 4}, {nan, 4}, {beyond, 4}, {4, 1e12f}};
    for (const CGSize size : refused) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        bool accepted = true;
        GLuint texture = 1;
        // The FromGLQueue form is called inside a block so its return value can be read directly.
        ASSERT_TRUE(runOnInstance(instance, [&] {
            accepted = instance->setInputImageDataFromGLQueue(bytesOf(pixels), size, true);
            texture = instance->glData()->glImageData.texID;
        }));
        EXPECT_FALSE(accepted);
        // A refused load uploads nothing: the record's texture stays 0.
        EXPECT_EQ(texture, 0u);
    }
    // The plain load still runs its completion.
    ASSERT_TRUE(runToCompletion(
        [&](dispatch_block_t done) { instance->setInputImageData(bytesOf(pixels), CGSizeMake(-4, 4), true, done); }));
    // The refused queued load kept the width of 20 set at creation.
    EXPECT_EQ(instance->currentImageSize().width, 20);

    // Captures the log so the messages from the empty read-back can be checked.
    NSLogCapture log;
    std::optional<std::shared_ptr<UIImage>> image = readBack(instance, false);
    // Even with no image, the read-back calls its completion, here with a null image.
    ASSERT_TRUE(image.has_value()) << "no completion for an empty image";
    EXPECT_FALSE(*image);
    EXPECT_TRUE(log.contains("-[QZOpenGLInstance getOutputImageFromGLQueue:] The Image is of 0 size."));
    EXPECT_TRUE(log.contains("NULL context encountered"));
}

TEST_F(QZOpenGLInstanceTest, TheCachedSourceComesBackAndACachedCopyIsReplacedNotLeaked)
{
    const qop_test::TestBitmap a = makeQuadrants(16, 12, 0), b = makeQuadrants(16, 12, 1);
    auto instance = makeInstance(CGSizeMake(16, 12));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(runToCompletion([&](dispatch_block_t done) {
        instance->resetCurrentSourceImageToCachedWithCompletion(done);
    })) << "no completion without a cached source";

    ASSERT_TRUE(loadImage(instance, a));
    // Keeps a copy of the current source, reachable through storedSourceRenderingObjects.
    instance->cacheCurrentSourceImage();
    GLuint firstCopy = 0;
    ASSERT_TRUE(runOnInstance(instance, [&] { firstCopy = instance->storedSourceRenderingObjects()->textureID(); }));
    EXPECT_NE(firstCopy, 0u);
    EXPECT_EQ(instance->sourceImageSize().width, 16);
    EXPECT_EQ(instance->sourceImageSize().height, 12);

    // Loading b replaces the current source but leaves the cached copy of a in place.
    ASSERT_TRUE(loadImage(instance, b));
    EXPECT_TRUE(bitmapOf(readBack(instance, false).value_or(nullptr)) == b);
    ASSERT_TRUE(
        runToCompletion([&](dispatch_block_t done) { instance->resetCurrentSourceImageToCachedWithCompletion(done); }));
    EXPECT_TRUE(bitmapOf(readBack(instance, false).value_or(nullptr)) == a);

    // Caching again replaces the stored copy, and the old copy's texture must be deleted.
    instance->cacheCurrentSourceImage();
    bool firstCopyAlive = true;
    GLuint secondCopy = 0;
    ASSERT_TRUE(runOnInstance(instance, [&] {
        secondCopy = instance->storedSourceRenderingObjects()->textureID();
        firstCopyAlive = glIsTexture(firstCopy);
    }));
    EXPECT_NE(secondCopy, 0u);
    EXPECT_FALSE(firstCopyAlive) << "the replaced copy was kept";
}

TEST_F(QZOpenGLInstanceTest, AThumbnailSetShowsTheCentreAndTheZeroSizeRestoresTheImage)
{
    const qop_test::TestBitmap input = makeQuadrants(32, 16);
    auto instance = makeInstance(CGSizeMake(32, 16));
    ASSERT_TRUE(instance);
    ASSERT_TRUE(loadImage(instance, input));
    ASSERT_TRUE(runToCompletion([&](dispatch_block_t done) { instance->renderIdentityImageWithCompletion(done); }));
    instance->createCachedThumbnailImageTexture(CGSizeMake(8, 8));

    QopGLImageData_t imageBefore{}, imageAfter{};
    QopGLRenderingObjects_t objectsBefore{}, objectsAfter{};
    QZOpenGLInstance::RenderingObjects thumbnail;
    std::shared_ptr<UIImage> centre;
    // Everything runs in one block, so the switch, render, read and restore happen with no other
    // block in between.
    ASSERT_TRUE(runOnInstance(instance, [&] {
        QopGLData_t* record = instance->glData();
        // The record's state is saved so the zero-size switch can be checked to restore it
        // exactly.
        imageBefore = record->glImageData;
        objectsBefore = record->glRenderingObjects;
        // An ASSERT inside the lambda returns only from the lambda, so the block still ends
        // normally.
        ASSERT_EQ(instance->activeThumbnailRenderingObjectsDict().size(), 1u);
        thumbnail = instance->activeThumbnailRenderingObjectsDict().begin()->second;
        instance->setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(CGSizeMake(8, 8));
        EXPECT_EQ(record->glImageData.texID, thumbnail->textureID());
        // A null completion: nothing is called after this render.
        instance->renderIdentityImageWithCompletionFromGLQueue(nullptr);
        // The image is delivered later on the main thread, so centre is polled after the block
        // ends.
        instance->getOutputImageFromLastRenderFromGLQueue([&](std::shared_ptr<UIImage> image) { centre = image; });
        // CGSizeZero switches the record back to the full image's texture and sizes.
        instance->setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(CGSizeZero);
        imageAfter = record->glImageData;
        objectsAfter = record->glRenderingObjects;
    }));
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return centre != nullptr; }, qz_test::kTimeout));
    // The centre 16 x 16 square of a 32 x 16 image, at 8 x 8: one quadrant colour per 4 x 4 corner.
    EXPECT_TRUE(bitmapOf(centre) == makeQuadrants(8, 8));
    EXPECT_EQ(imageAfter.texID, imageBefore.texID);
    EXPECT_EQ(imageAfter.width, 32u);
    EXPECT_EQ(imageAfter.height, 16u);
    EXPECT_EQ(objectsAfter.readTexture, objectsBefore.readTexture);
    EXPECT_EQ(objectsAfter.writeTexture, objectsBefore.writeTexture);
    EXPECT_EQ(objectsAfter.processedTexture1, objectsBefore.processedTexture1);
    EXPECT_TRUE(bitmapOf(readBack(instance, false).value_or(nullptr)) == input);

    // Destroying by size removes the dictionary entry and deletes its three textures.
    instance->destroyCachedThumbnailImageTextureForSize(CGSizeMake(8, 8));
    int alive = -1;
    ASSERT_TRUE(runOnInstance(instance, [&] {
        // Adds three glIsTexture results, each GL_FALSE or GL_TRUE, so a sum of 0 means all three
        // are gone.
        alive = glIsTexture(thumbnail->textureID()) + glIsTexture(thumbnail->processingTexture1()) +
                glIsTexture(thumbnail->processingTexture2());
        EXPECT_TRUE(instance->activeThumbnailRenderingObjectsDict().empty());
    }));
    EXPECT_EQ(alive, 0);
}

}  // namespace

}  // namespace tessel
