// The stop of the SDK's background work as a host meets it: editors made and released by the
// thousand register one exit handler, and once stopped the editor neither waits nor runs anything.
// Exit handlers of every kind are counted as the linker hands them over (this suite is linked with
// --wrap for each registration function).
#include "QZPhotoEditorReplaySupport.h"
#include "QZShellTestSupport.h"

#include "TesselSDK/shell/QZPhotoEditorController.h"
#include "TesselSDK/shell/QZSDKViewController.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/DispatchShutdown.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

extern "C" {
int __real___cxa_atexit(void (*function)(void*), void* argument, void* dso);
int __real___cxa_at_quick_exit(void (*function)(void*), void* dso);
int __real___cxa_thread_atexit(void (*function)(void*), void* object, void* dso);

std::atomic<int> exitRegistrationsSeen{0};

int __wrap___cxa_atexit(void (*function)(void*), void* argument, void* dso)
{
    ++exitRegistrationsSeen;
    return __real___cxa_atexit(function, argument, dso);
}
int __wrap___cxa_at_quick_exit(void (*function)(void*), void* dso)
{
    ++exitRegistrationsSeen;
    return __real___cxa_at_quick_exit(function, dso);
}
int __wrap___cxa_thread_atexit(void (*function)(void*), void* object, void* dso)
{
    ++exitRegistrationsSeen;
    return __real___cxa_thread_atexit(function, object, dso);
}
}

namespace tessel {

namespace {

class QZShutdownTest : public QZShellTest {
protected:
    void SetUp() override
    {
        setenv("TESSEL_EGL_PLATFORM", "none", 1);  // the editors' GL set-up is not what is counted
        QZShellTest::SetUp();
    }
    void TearDown() override
    {
        QZShellTest::TearDown();
        unsetenv("TESSEL_EGL_PLATFORM");
    }
};

TEST_F(QZShutdownTest, AThousandEditorsRegisterOneExitHandler)
{
    const std::shared_ptr<UIImage> photo = qz_test::imageOf(qz_test::gradient(60, 40));
    // The first editors reach the statics every editor shares, each registered once.
    for (int i = 0; i < 2; ++i) ASSERT_NE(QZPhotoEditorController::initWithImage(photo), nullptr);
    const int before = exitRegistrationsSeen;
    for (int i = 0; i < 1000; ++i) ASSERT_NE(QZPhotoEditorController::initWithImage(photo), nullptr);
    EXPECT_EQ(exitRegistrationsSeen - before, 0);
    EXPECT_EQ(DispatchShutdown::exitRegistrations(), 1);
}

// After shutdown the editor's waits answer at once, and a screen released then does not wait for
// set-up work that will never run.
TEST_F(QZShutdownTest, AfterShutdownTheEditorNeitherWaitsNorRuns)
{
    const std::shared_ptr<UIImage> photo = qz_test::imageOf(qz_test::gradient(60, 40));
    auto editor = QZPhotoEditorController::initWithImage(photo);
    ASSERT_NE(editor, nullptr);
    std::atomic<bool> ran{false};
    dispatch_async(dispatch_get_main_queue(), [&] { ran = true; });
    EXPECT_TRUE(QZPhotoEditorController::shutdown());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(QZPhotoEditorController::waitUntilIdle(5));
    editor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(ran);
}

}  // namespace

}  // namespace tessel
