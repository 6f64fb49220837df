// Releasing a GL instance: the blocks it queued still run, in order, then every texture it owns is
// deleted on its sub-queue; the manager's count drops at once, and a tear-down that the release
// starts comes after the cleanup. Textures are looked for from a block of a younger sub-queue.
#include "TesselSDKImaging/tests/QZGLInstanceTestSupport.h"

#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"

#include <algorithm>
#include <vector>

namespace tessel {

using qz_test::loadImage;
using qz_test::makeQuadrants;
using qz_test::runGL;
using qz_test::runOnInstance;

namespace {

using QZOpenGLInstanceReleaseTest = GLManagerTest;

// Returns null when creation fails or the load does not finish, so each test can assert on one
// pointer.
std::shared_ptr<QZOpenGLInstance> loadedInstance(std::size_t width, std::size_t height)
{
    auto instance =
        QZOpenGLInstance::make(CGSizeMake(CGFloat(width), CGFloat(height)), QopGLRenderingModeDefault, QZQueueTypeSDK);
    if (instance && !loadImage(instance, makeQuadrants(width, height))) return nullptr;
    return instance;
}

// The source and processing textures the instance's state names now.
std::vector<GLuint> imageTextures(const std::shared_ptr<QZOpenGLInstance>& instance)
{
    std::vector<GLuint> names;
    // The return value is ignored. If the block never runs, names stays empty and the tests see no
    // textures to count.
    runOnInstance(instance, [&] {
        const QopGLData_t* record = instance->glData();
        // Order: source texture, then the two processing textures.
        names = {record->glImageData.texID, record->glRenderingObjects.processedTexture1,
                 record->glRenderingObjects.processedTexture2};
    });
    return names;
}

// How many of the names are live textures, seen from a block of a new sub-queue.
int liveTextures(const std::shared_ptr<QZOpenGLManager>& manager, const std::vector<GLuint>& names)
{
    // -1 marks a block that never ran, a value no count can take, so a timeout fails every
    // comparison against 0 to 6.
    int live = -1;
    // runGL goes through the manager, not the instance, so the count can still be taken after the
    // instance is gone.
    if (!runGL(manager, [&] {
            live = int(std::count_if(names.begin(), names.end(), [](GLuint name) { return glIsTexture(name); }));
        }))
        return -1;
    return live;
}

TEST_F(QZOpenGLInstanceReleaseTest, QueuedBlocksRunInOrderBeforeTheTexturesAreDeleted)
{
    auto instance = loadedInstance(16, 16);
    ASSERT_TRUE(instance);
    // Caching adds a fourth texture, the stored source copy, which the release must also delete.
    instance->cacheCurrentSourceImage();
    std::vector<GLuint> names = imageTextures(instance);
    ASSERT_TRUE(
        runOnInstance(instance, [&] { names.push_back(instance->storedSourceRenderingObjects()->textureID()); }));
    // No name may be 0. glIsTexture(0) is false, so a 0 would let the zero count below pass
    // without anything being deleted.
    ASSERT_EQ(std::count(names.begin(), names.end(), 0u), 0);

    // Written on the GL thread only, read once the queue has moved on.
    std::vector<int> order;
    std::vector<int> liveInBlocks;
    for (int i = 0; i < 4; ++i)
        instance->enqueueBlockOnGLThread([&order, &liveInBlocks, names, i] {
            order.push_back(i);
            liveInBlocks.push_back(
                int(std::count_if(names.begin(), names.end(), [](GLuint name) { return glIsTexture(name); })));
        });
    // The manager counts its holders. Releasing one instance must lower that count by one at once,
    // while the four blocks are still queued.
    const int holders = manager_->managerRetainCount();
    instance.reset();
    EXPECT_EQ(manager_->managerRetainCount(), holders - 1) << "the count waited for the queued blocks";

    // This block comes after the four queued blocks and the cleanup, so all four names must be
    // gone when it runs.
    EXPECT_EQ(liveTextures(manager_, names), 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    // Each block still saw all four textures, so the deletion comes only after every queued block.
    EXPECT_EQ(liveInBlocks, (std::vector<int>{4, 4, 4, 4}));
}

TEST_F(QZOpenGLInstanceReleaseTest, ThumbnailSetsLeftInTheDictionaryAreDeletedToo)
{
    // Runs twice: once with the thumbnail only in the dictionary, once with it made the current
    // image. The release must free it either way.
    for (const bool leftActive : {false, true}) {
        SCOPED_TRACE(leftActive ? "thumbnail active" : "thumbnail inactive");
        auto instance = loadedInstance(32, 32);
        ASSERT_TRUE(instance);
        std::vector<GLuint> names = imageTextures(instance);
        // Makes a 16 x 16 thumbnail set with its own source and processing pair, keyed by its
        // size.
        instance->createCachedThumbnailImageTexture(CGSizeMake(16, 16));
        ASSERT_TRUE(runOnInstance(instance, [&] {
            // at() throws when the key is missing, which fails the test inside the block.
            const auto& set = instance->activeThumbnailRenderingObjectsDict().at({16.0f, 16.0f});
            names.insert(names.end(), {set->textureID(), set->processingTexture1(), set->processingTexture2()});
            if (leftActive) instance->setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(CGSizeMake(16, 16));
        }));
        // Three image textures plus three thumbnail textures are all live before the release.
        ASSERT_EQ(liveTextures(manager_, names), 6);
        instance.reset();
        EXPECT_EQ(liveTextures(manager_, names), 0);
    }
}

TEST_F(QZOpenGLInstanceReleaseTest, ASecondThumbnailOfOneSizeReplacesTheFirstAndFreesItsTextures)
{
    auto instance = loadedInstance(32, 32);
    ASSERT_TRUE(instance);
    // Looks up the 16 x 16 entry on every call, so it returns whichever set the dictionary holds
    // at that moment.
    const auto thumbnailTextures = [&] {
        std::vector<GLuint> names;
        EXPECT_TRUE(runOnInstance(instance, [&] {
            const auto& set = instance->activeThumbnailRenderingObjectsDict().at({16.0f, 16.0f});
            names = {set->textureID(), set->processingTexture1(), set->processingTexture2()};
        }));
        return names;
    };
    instance->createCachedThumbnailImageTexture(CGSizeMake(16, 16));
    const std::vector<GLuint> first = thumbnailTextures();
    // A second thumbnail of the same size, made while the first is inactive, replaces the entry.
    instance->createCachedThumbnailImageTexture(CGSizeMake(16, 16));
    const std::vector<GLuint> second = thumbnailTextures();
    // The replaced set's three textures must be deleted right away, not only at release.
    EXPECT_EQ(liveTextures(manager_, first), 0) << "the replaced thumbnail's textures leaked";
    EXPECT_EQ(liveTextures(manager_, second), 3);

    // While the thumbnail is the current image, asking again keeps it: its textures are in use.
    ASSERT_TRUE(runOnInstance(
        instance, [&] { instance->setThumbnailRenderingObjectsOfSizeActiveFromGLQueue(CGSizeMake(16, 16)); }));
    // With the thumbnail active, asking again changes nothing: the names are the same and still
    // live.
    instance->createCachedThumbnailImageTexture(CGSizeMake(16, 16));
    EXPECT_EQ(thumbnailTextures(), second);
    EXPECT_EQ(liveTextures(manager_, second), 3);
    instance.reset();
    // The release frees the thumbnail set even though it is the active one.
    EXPECT_EQ(liveTextures(manager_, second), 0);
}

TEST_F(QZOpenGLInstanceReleaseTest, AnInstanceReleasedWhilePausedStillRunsItsBlocksAndCleansUp)
{
    auto instance = loadedInstance(16, 16);
    ASSERT_TRUE(instance);
    const std::vector<GLuint> names = imageTextures(instance);
    // While paused, the next block cannot run until the release lets the queue go on.
    instance->pauseRendering();
    std::atomic<bool> ran{false};
    std::atomic<int> liveWhenRun{-1};
    // Counts the live textures at the moment it runs. The expected 3 shows it ran before the
    // cleanup.
    instance->enqueueBlockOnGLThread([&, names] {
        liveWhenRun = int(std::count_if(names.begin(), names.end(), [](GLuint name) { return glIsTexture(name); }));
        ran = true;
    });
    // Released while paused: the held block must still run and the cleanup must follow.
    // liveTextures below waits for both.
    instance.reset();
    EXPECT_EQ(liveTextures(manager_, names), 0);
    EXPECT_TRUE(ran.load()) << "the block queued while paused never ran";
    EXPECT_EQ(liveWhenRun.load(), 3);
}

TEST_F(QZOpenGLInstanceReleaseTest, ATearDownTheReleaseStartsRunsAfterTheCleanup)
{
    // With this setting on, releasing the manager's last holder is expected to tear the manager
    // down, as the check below requires.
    QZPhotoEditorCustomization::purgeGPUMemoryWhenPossible(true);
    auto instance = loadedInstance(16, 16);
    ASSERT_TRUE(instance);
    // This instance must be the only holder, so its release is the last one.
    ASSERT_EQ(manager_->managerRetainCount(), 1);
    std::atomic<bool> lastBlockRan{false};
    instance->enqueueBlockOnGLThread([&] { lastBlockRan = true; });
    // Marks how many GL calls were recorded so far, so only the calls made during the release are
    // searched.
    const std::size_t callsBefore = qz_test::glCalls().size();
    instance.reset();
    // hasSetup is already false right after reset, even though the cleanup and destroy may still
    // be queued.
    EXPECT_FALSE(manager_->hasSetup()) << "the last release did not tear down";
    // Waits for the GPU queue to empty, so the queued block, the cleanup and the destroy have all
    // run.
    ASSERT_TRUE(qz_test::drainGPUQueue());
    EXPECT_TRUE(lastBlockRan.load());

    std::vector<qz_test::GLCall> calls = qz_test::glCalls();
    // Drops the calls recorded before the release. callsBefore is cast to long for the iterator
    // arithmetic.
    calls.erase(calls.begin(), calls.begin() + long(callsBefore));
    const auto destroy =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "QopGLDestroy"; });
    ASSERT_NE(destroy, calls.end());
    // The search stops at the destroy, so finding a cleanup proves it came first.
    const auto cleanup =
        std::find_if(calls.begin(), destroy, [](const auto& c) { return c.name == "QopGLDeleteProcessingObjects"; });
    ASSERT_NE(cleanup, destroy) << "the cleanup did not run before the destroy block";
    // The cleanup must run with a context current and on the same thread as the destroy.
    EXPECT_TRUE(cleanup->contextCurrent);
    EXPECT_EQ(cleanup->thread, destroy->thread);
}

}  // namespace

}  // namespace tessel
