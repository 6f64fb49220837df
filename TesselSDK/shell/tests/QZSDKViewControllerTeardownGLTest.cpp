// The editor's teardown on a real GL context (skipped where none can be made): a host that gives up
// as soon as it has made the editor, its set-up failure said, returns from main once the editor is
// gone. Nothing of the GL set-up the editor started may run on then: the exit handlers would destroy
// what it uses.
#include "QZPhotoEditorReplaySupport.h"
#include "QZShellTestSupport.h"

#include "TesselSDK/shell/QZPhotoEditorController.h"
#include "TesselSDK/shell/QZSDKViewController.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "TesselSDKImaging/QZOpenGLManager.h"
#include "TesselSDKImaging/tests/QZGLTestSupport.h"

#include "Dispatch/DispatchRunLoop.h"
#include "UIKit/UIApplication.h"

#include <cstdlib>
#include <filesystem>

namespace tessel {

namespace {

// The GL manager is made by the editor (each case runs in a process of its own), so its set-up and
// warm-up are still queued when the editor goes. The editor is made without the bundle: its host
// gives up.
class QZSDKViewControllerTeardownGLTest : public QZShellTest {
protected:
    void SetUp() override
    {
        QZShellTest::SetUp();
        const std::string nowhere = (std::filesystem::temp_directory_path() / "QZNoResourceBundle.missing").string();
        setenv("TESSEL_RESOURCES_BUNDLE", nowhere.c_str(), 1);
        QZSDKResources::unloadResources();
        ASSERT_EQ(QZOpenGLManager::existingOpenGLManager(), nullptr) << "the GL manager was made before the editor";
        editor_ = QZPhotoEditorController::initWithImage(qz_test::imageOf(qz_test::gradient(120, 80)));
        ASSERT_NE(editor_, nullptr);
        manager_ = QZOpenGLManager::existingOpenGLManager();
        ASSERT_NE(manager_, nullptr);
        if (!manager_->glContext()) GTEST_SKIP() << "no GL context here";
        ASSERT_NE(editor_->setupFailure(), "");
    }
    void TearDown() override
    {
        editor_.reset();
        EXPECT_TRUE(qz_test::drainGPUQueue());
        unsetenv("TESSEL_RESOURCES_BUNDLE");
        QZShellTest::TearDown();
    }
    // The record as the set-up's last block leaves it: initialised, the warm-up's last group loaded.
    void expectTheSetUpsBlocksHaveRun()
    {
        QopGLState state = QopGLStateFailed;
        GLuint lastWarmed[3] = {};
        manager_->withGLData([&](const QopGLData_t* record) {
            ASSERT_NE(record, nullptr);
            state = record->state;
            lastWarmed[0] = record->glPrograms.noiseProgram.programID;
            lastWarmed[1] = record->glPrograms.basicDotsProgram.programID;
            lastWarmed[2] = record->glPrograms.hardRandProgram.programID;
        });
        EXPECT_EQ(state, QopGLStateOk);
        for (GLuint program : lastWarmed) EXPECT_NE(program, 0u);
    }

    std::shared_ptr<QZSDKViewController> editor_;
    std::shared_ptr<QZOpenGLManager> manager_;
};

TEST_F(QZSDKViewControllerTeardownGLTest, OnceTheEditorIsGoneNoGLSetUpBlockRunsOn)
{
    editor_.reset();
    expectTheSetUpsBlocksHaveRun();
}

// In the background GL work stays paused until the application comes back, which only the main
// thread can bring about: the teardown does not wait for it there.
TEST_F(QZSDKViewControllerTeardownGLTest, InTheBackgroundTheTeardownLeavesThePausedSetUpToTheForeground)
{
    // The load block first: it lifts any pause as it initialises the record.
    const auto queue = QZDispatchPriorityQueue::processingQueue();
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return queue->completedBlockCount() > 0; }, qz_test::kTimeout));
    UIApplication::sharedApplication()->enterBackground();
    editor_.reset();
    UIApplication::sharedApplication()->enterForeground();
    ASSERT_TRUE(qz_test::drainGPUQueue());
    expectTheSetUpsBlocksHaveRun();
}

}  // namespace

}  // namespace tessel
