// What the GL stand-in does with no display, or when asked for what it cannot give. Runs on every
// machine: the route "none" opens nothing.
#include "Dispatch/DispatchMainQueue.h"
#include "GLES/EAGLContext.h"
#include "GLES/EGLDisplayConnection.h"
#include "GLES/EGLHeadlessContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessel {

TEST(EGLNoDisplayTest, CreationAnswersNullWithTheReason)
{
    // Each case holds a route, an API and text that the failure reason must contain.
    struct Case {
        const char* route;
        EAGLRenderingAPI api;
        const char* reason;
    };
    // "none" opens nothing; an unknown route is named along with the allowed ones; ES 1 and ES 3
    // are refused whatever the route.
    const Case cases[] = {
        {"none", kEAGLRenderingAPIOpenGLES2, "\"none\""},
        {"vulkan", kEAGLRenderingAPIOpenGLES2, "\"vulkan\"; it must be surfaceless, device or none"},
        {"none", kEAGLRenderingAPIOpenGLES1, "only OpenGL ES 2"},
        {"none", kEAGLRenderingAPIOpenGLES3, "only OpenGL ES 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + ", API " + std::to_string(c.api));
        setenv("TESSEL_EGL_PLATFORM", c.route, 1);
        EXPECT_FALSE(EAGLContext::make(c.api));
        EXPECT_NE(EAGLContext::creationFailureReason().find(c.reason), std::string::npos)
            << EAGLContext::creationFailureReason();
        // A refused creation leaves no display open.
        EXPECT_EQ(EGLDisplayConnection::openCount(), 0);
    }
    // The route is still "none" from the last case, so the headless open fails too and its reason
    // names the variable.
    EGLHeadlessContext headless;
    std::string why;
    EXPECT_FALSE(headless.open(&why));
    EXPECT_FALSE(headless.isOpen());
    EXPECT_NE(why.find("TESSEL_EGL_PLATFORM"), std::string::npos) << why;
    unsetenv("TESSEL_EGL_PLATFORM");
}

TEST(EGLNoDisplayTest, NoContextIsAlwaysOneToMakeCurrent)
{
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_FALSE(EAGLContext::currentContext());
}

TEST(EGLNoDisplayTest, HandOverOnTheMainThreadStopsWithAMessage)
{
    // The threadsafe style re-runs the test binary for the death check, which suits a process that
    // may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A hand-over asked for on the main thread itself stops the process with a message.
    EXPECT_DEATH(EAGLContext::dispatchSyncToMainHandingOverCurrentContext([] {}), "called on the main thread");
}

}  // namespace tessel
