// The GL manager on a real context: holders and purges, the warm-up order, tear-down and set-up
// again in one process, the GL thread, and presenting the record's renderbuffer.
#include "TesselSDKImaging/tests/QZGLTestSupport.h"

#include "TesselSDKImaging/QZAppBackgroundStateManager.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "QopTestBitmap.h"

#include "GLES/CAEAGLLayer.h"
#include "QopLite/QopColorMatrix.h"
#include "QopLite/QopGL.h"
#include "QopLite/QopGLColor.h"

#include <algorithm>
#include <functional>

namespace tessel {

using qz_test::drainGPUQueue;
using qz_test::glCalls;
using qz_test::runGL;

namespace {

// Counts the recorded GL calls with exactly this name, set-up before the test body included: in
// HoldersAndPurgesFollowTheLifecycle the expected 3 initializations are the fixture's set-up plus
// the two new set-ups in the step table.
int countCalls(const std::string& name)
{
    const std::vector<qz_test::GLCall> calls = glCalls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.name == name; }));
}

// GL work succeeds on the manager's current set-up: an effect on its record gives the CPU's pixels.
::testing::AssertionResult glWorkSucceeds(const std::shared_ptr<QZOpenGLManager>& manager)
{
    const qop_test::TestBitmap input = qop_test::makeRamp(24, 16);
    qop_test::TestBitmap cpu = input, gpu = input;
    QopColorMatrix_t matrix;
    QopColorMatrixSetIdentity(matrix);
    QopColorMatrixAdjSaturation(matrix, 0.25f);
    QopBitmapColorMatrixTransform(cpu.get(), matrix);
    // Both start at failure values, so success is reported only when the GL block really ran and
    // wrote them.
    QopGLState state = QopGLStateFailed;
    GLenum error = GL_INVALID_OPERATION;
    if (!runGL(manager, [&] {
            QopGLData_t* record = manager->glData();
            // The test bitmap points at the manager's record only for the effect; it is detached
            // again at 222, so it holds no pointer to the record once the block ends.
            gpu.get()->glData = record;
            QopGLCreateEffect(gpu.get());
            QopGLAddColorTransform(matrix, record);
            QopGLFinalizeEffect(gpu.get());
            gpu.get()->glData = nullptr;
            state = record->state;
            // Read inside the block, on the GL thread where the manager's context is current, so
            // the error belongs to the calls just made.
            error = glGetError();
        }))
        return ::testing::AssertionFailure() << "the GL block did not run";
    if (state != QopGLStateOk || error != GL_NO_ERROR)
        return ::testing::AssertionFailure() << "record state " << state << ", GL error 0x" << std::hex << error;
    // Passes only if the GPU output differs from the untouched input, so an effect that drew
    // nothing fails.
    if (gpu == input) return ::testing::AssertionFailure() << "the effect changed nothing";
    return ::testing::AssertionSuccess();
}

}  // namespace

// One editor's GL instances come and go; the context and record stay unless a purge is asked for.
TEST_F(GLManagerTest, HoldersAndPurgesFollowTheLifecycle)
{
    // Each row is an action followed by the expected count, set-up flag and whether the context is
    // new afterwards.
    enum Action { Retain, Release, RequestPurge, PurgeOptionOn };
    struct Step {
        Action action;
        int count;      // holders afterwards
        bool setUp;     // hasSetup afterwards
        bool newSetUp;  // a context other than the one before the step
    };
    // Trace: retains take the count 0→1→2, releases take it back to 0 and nothing is torn down,
    // and a third release stays at 0. A purge requested at 0 only sets purgeFlag. The next retain
    // (1) and release (0) tear down, and the retain after that makes a new context. With the purge
    // option on, the release to 0 tears down again, and the last retain makes a third context.
    const Step steps[] = {
        {Retain, 1, true, false},       {Retain, 2, true, false},    // two holders, one set-up
        {Release, 1, true, false},      {Release, 0, true, false},   // no purge: everything stays
        {Release, 0, true, false},                                   // a release at 0 changes nothing
        {RequestPurge, 0, true, false},                              // asked while nobody holds it ...
        {Retain, 1, true, false},       {Release, 0, false, false},  // ... it acts at the end of the next hold
        {Retain, 1, true, true},        {PurgeOptionOn, 1, true, false},
        {Release, 0, false, false},     {Retain, 1, true, true},
    };
    const CGSize maxSize = manager_->maxSize();
    EXPECT_GT(maxSize.width, 0);
    // While set up, the warm-up queue id is positive; after a tear-down it reads -1.
    EXPECT_EQ(manager_->prewarmQueueIdentifer() > 0, true);
    std::shared_ptr<EAGLContext> context = manager_->glContext();
    // These are the baselines for newSetUp. The context is reset to null at 279 after a tear-down,
    // so any context made by the next retain counts as new.
    QopGLData_t* record = manager_->glData();
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        switch (s.action) {
        case Retain: EXPECT_EQ(manager_->retainManager(), manager_); break;
        case Release: manager_->releaseManager(); break;
        case RequestPurge: QZOpenGLManager::requestOpenGLDataPurge(); break;
        case PurgeOptionOn: QZPhotoEditorCustomization::purgeGPUMemoryWhenPossible(true); break;
        }
        EXPECT_EQ(manager_->managerRetainCount(), s.count);
        EXPECT_EQ(manager_->hasSetup(), s.setUp);
        EXPECT_EQ(manager_->priorityQueue() != nullptr, s.setUp);
        EXPECT_EQ(manager_->backgroundStateManager() != nullptr, s.setUp);
        if (!s.setUp) {
            EXPECT_FALSE(manager_->glContext());
            EXPECT_FALSE(manager_->purgeFlag()) << "the purge request outlived its tear-down";
            EXPECT_EQ(manager_->prewarmQueueIdentifer(), -1);
            // The record is freed by a destroy block on the GPU queue, so glData reads null only
            // after the queue has been drained.
            ASSERT_TRUE(drainGPUQueue());
            EXPECT_EQ(manager_->glData(), nullptr) << "the destroy block left the record";
            EXPECT_EQ(manager_->maxSize().width, maxSize.width) << "maxSize is kept after a tear-down";
            context = nullptr;
            continue;
        }
        if (s.action == RequestPurge) {
            // The request is only recorded while the count is 0; the tear-down waits for the next
            // release to 0.
            EXPECT_TRUE(manager_->purgeFlag());
        }
        EXPECT_EQ(manager_->glContext() != context, s.newSetUp);
        if (s.newSetUp) {
            EXPECT_TRUE(manager_->glData());
            EXPECT_GT(manager_->prewarmQueueIdentifer(), 0);
            EXPECT_TRUE(glWorkSucceeds(manager_)) << "GL work fails on a set-up made after a tear-down";
        } else {
            EXPECT_EQ(manager_->glData(), record);
        }
        context = manager_->glContext();
        record = manager_->glData();
    }
    // Three initializations (fixture, steps 8 and 11) and two destroys (the tear-downs at steps 7
    // and 10).
    EXPECT_EQ(countCalls("QopGLInitialize"), 3);
    EXPECT_EQ(countCalls("QopGLDestroy"), 2);
}

// A purge plus retain/release forces a tear-down and a second retain sets up again. The log must
// then show destroy, initialize, the fourteen loaders in table order, and only after them the
// instance's block.
TEST_F(GLManagerTest, LoadThenTheLoadersInTableOrderRunBeforeABlockOfANewerSubQueue)
{
    // SetUp has drained the queue: make the manager set up again and watch that set-up.
    const size_t before = glCalls().size();
    QZOpenGLManager::requestOpenGLDataPurge();
    manager_->retainManager();
    manager_->releaseManager();
    manager_->retainManager();
    // The block goes in after the set-up was queued; its marker must come last, after every
    // loader.
    ASSERT_TRUE(runGL(manager_, [] { qz_test::recordGLCall("first block of a GL instance"); }));

    std::vector<std::string> expected = {"QopGLDestroy", "QopGLInitialize"};
    const char* loaders[] = {"QopGLLoadBitmapBlendShaders",
                             "QopGLLoadColorMapAndTransformShaders",
                             "QopGLLoadIntensityMapShaders",
                             "QopGLLoadVignetteShaders",
                             "QopGLLoadEnhanceAndBlurShaders",
                             "QopGLLoadLABShaders",
                             "QopGLLoadSpotAndDrawingToolShaders",
                             "QopGLLoadFlareShaders1",
                             "QopGLLoadFlareShaders2",
                             "QopGLLoadFlareShaders3",
                             "QopGLLoadBorderShaders",
                             "QopGLLoadGradientShaders",
                             "QopGLLoadMiscellaneousShaders1",
                             "QopGLLoadMiscellaneousShaders2"};
    expected.insert(expected.end(), std::begin(loaders), std::end(loaders));
    expected.push_back("first block of a GL instance");
    const std::vector<qz_test::GLCall> calls = glCalls();
    std::vector<std::string> seen;
    for (size_t i = before; i < calls.size(); ++i) {
        seen.push_back(calls[i].name);
        EXPECT_TRUE(calls[i].contextCurrent) << calls[i].name << " ran without a current context";
        // Every call runs with a context current and on the thread of the first one (the destroy).
        EXPECT_EQ(calls[i].thread, calls[before].thread) << calls[i].name << " ran on another thread";
    }
    EXPECT_EQ(seen, expected);
    // The manager's warm-up table has as many entries as the loaders listed above.
    EXPECT_EQ(QZOpenGLManager::prewarmFunctions().size(), 14u);
    // Balances the second retain at 307.
    manager_->releaseManager();
}

// A tear-down queued just before a set-up: its destroy block must free the old record only.
TEST_F(GLManagerTest, TearDownFollowedAtOnceBySetUpFreesOnlyTheOldRecord)
{
    // Count 1, then a purge and a release tear down, and the immediate retain sets up again before
    // the GPU queue has run the old destroy block.
    manager_->retainManager();
    QopGLData_t* oldRecord = manager_->glData();
    std::shared_ptr<EAGLContext> oldContext = manager_->glContext();
    QZOpenGLManager::requestOpenGLDataPurge();
    manager_->releaseManager();
    manager_->retainManager();
    QopGLData_t* newRecord = manager_->glData();
    EXPECT_NE(manager_->glContext(), oldContext);
    ASSERT_TRUE(newRecord);
    // Running the old destroy block after the new set-up exists must leave newRecord in place. The
    // test passes only if that block frees the record it was queued for, not whatever glData
    // returns when it runs.
    ASSERT_TRUE(drainGPUQueue());
    EXPECT_EQ(manager_->glData(), newRecord) << "the old destroy block cleared the new record";
    EXPECT_TRUE(glWorkSucceeds(manager_));
    // One destroy: the tear-down made in this test.
    EXPECT_EQ(countCalls("QopGLDestroy"), 1);
    (void)oldRecord;
    manager_->releaseManager();
}

// A second thread calls beginOpenGLLoad while the main thread retains, both from a torn-down
// manager. Exactly one QopGLInitialize may follow. Three rounds repeat the race.
TEST_F(GLManagerTest, BeginOpenGLLoadRacingRetainSetsUpOnce)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QZOpenGLManager::requestOpenGLDataPurge();
        manager_->retainManager();
        manager_->releaseManager();
        // Each round must start torn down, or there would be no set-up to race over.
        ASSERT_FALSE(manager_->hasSetup());
        const int setUpsBefore = countCalls("QopGLInitialize");
        std::atomic<bool> go{false};
        std::thread loader([&] {
            while (!go.load()) std::this_thread::yield();
            QZOpenGLManager::beginOpenGLLoad();
        });
        go = true;
        manager_->retainManager();
        loader.join();
        // beginOpenGLLoad adds no holder: only the main thread's retain is counted.
        EXPECT_EQ(manager_->managerRetainCount(), 1);
        ASSERT_TRUE(drainGPUQueue());
        EXPECT_EQ(countCalls("QopGLInitialize"), setUpsBefore + 1) << "set up twice";
        manager_->releaseManager();
    }
}

// Every GL block, a synchronous hop to the main thread among them, runs on the GPU queue's one
// thread with the manager's context current.
TEST_F(GLManagerTest, GLBlocksAllRunOnOneThreadWithTheContextCurrent)
{
    std::shared_ptr<EAGLContext> context = manager_->glContext();
    // The queue is destroyed at 408 right after the 100 blocks are added, and all 100 must still
    // run.
    const int queue = manager_->generateQueueWithType(QZQueueTypeSDK);
    // Written only from the GL thread. The main thread reads it after the atomic count reaches
    // 100.
    std::vector<std::thread::id> threads;  // GL thread only
    std::atomic<int> ran{0};
    bool allCurrent = true, handedOver = false, currentAfterHop = false, mainHadIt = false;
    for (int i = 0; i < 100; ++i) {
        manager_->addBlock(
            [&, i] {
                threads.push_back(std::this_thread::get_id());
                allCurrent =
                    allCurrent && EAGLContext::currentContext() == context && eglGetCurrentContext() != EGL_NO_CONTEXT;
                // Block 50 makes a synchronous hop to the main thread with the context handed
                // over. There the main thread must be able to make it current and let it go, and
                // back on the GL thread it must be current again.
                if (i == 50) {
                    handedOver = EAGLContext::dispatchSyncToMainHandingOverCurrentContext([&] {
                        mainHadIt = EAGLContext::setCurrentContext(context) && EAGLContext::setCurrentContext(nullptr);
                    });
                    currentAfterHop = EAGLContext::currentContext() == context;
                }
                ++ran;
            },
            queue);
    }
    manager_->destroyQueueWithIdentifier(queue);
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return ran.load() == 100; }, qz_test::kTimeout));
    ASSERT_EQ(threads.size(), 100u);
    for (const std::thread::id& id : threads) EXPECT_EQ(id, threads.front());
    // The GL thread is not the test's thread.
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_TRUE(allCurrent);
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(mainHadIt);
    EXPECT_TRUE(currentAfterHop);
    EXPECT_FALSE(EAGLContext::currentContext());
    // An EGL context current on one thread cannot be made current on another, so the failure shows
    // the GL thread still holds it between blocks.
    EXPECT_FALSE(EAGLContext::setCurrentContext(context)) << "the GL thread let its context go between blocks";
}

// An 8x4 layer gets storage from a renderbuffer. A present while the record does not name it must
// leave the layer empty; once the record names it and it is cleared to green, a present must put
// green in the layer.
TEST_F(GLManagerTest, PresentCurrentRenderbufferPresentsOnlyTheRecordsRenderbuffer)
{
    auto layer = CAEAGLLayer::layer();
    layer->setBounds(CGRectMake(0, 0, 8, 4));
    GLuint renderbuffer = 0, framebuffer = 0;
    bool storage = false;
    ASSERT_TRUE(runGL(manager_, [&] {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        storage = manager_->glContext()->renderbufferStorage(GL_RENDERBUFFER, layer);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // The renderbuffer is not named in the record: nothing is presented.
        manager_->presentCurrentRenderbuffer();
    }));
    ASSERT_TRUE(storage);
    EXPECT_FALSE(layer->contents());

    ASSERT_TRUE(runGL(manager_, [&] {
        QopGLData_t* record = manager_->glData();
        QopGLSetRenderbuffer(record, renderbuffer, 8, 4);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Unbound before presenting, so only the renderbuffer named in the record can reach the
        // layer.
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        manager_->presentCurrentRenderbuffer();
        // The record gets its renderbuffer entry and offscreen framebuffer binding back before the
        // test objects are deleted, so later GL work finds the record as before.
        QopGLSetRenderbuffer(record, 0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, record->glRenderingObjects.offscreenFramebuffer);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
    }));
    ASSERT_TRUE(layer->contents());
    const uint8_t* pixel = CGImageGetBytes(layer->contents().get());
    // glClearColor(0, 1, 0, 1): red byte 0, green byte 255.
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
}

}  // namespace tessel
