// The EGL core on a real display: one display for the process, counted by its contexts.
#include "GLES/EGLCoreContext.h"
#include "GLES/EGLHeadlessContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tessel {

namespace {

// The context is current and draws without error.
::testing::AssertionResult works(EGLCoreContext& context)
{
    // Makes the context current, clears a 2×2 off-screen target to red, reads one pixel back, then
    // releases the context.
    std::string why;
    if (!context.makeCurrent(&why)) return ::testing::AssertionFailure() << why;
    // Nothing is drawn to a surface: a cleared framebuffer object read back shows the context works.
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 2, 2);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    // Read before the release, because glGetError needs a current context.
    const GLenum error = glGetError();
    // Released before the verdict, so a failing check leaves no context current.
    EGLCoreContext::makeNoneCurrent(nullptr);
    if (error != GL_NO_ERROR) return ::testing::AssertionFailure() << "GL error 0x" << std::hex << error;
    // Red 1 stored in RGB565 reads back as 255, and green 0 as 0.
    if (pixel[0] != 255 || pixel[1] != 0)
        return ::testing::AssertionFailure() << "the clear did not reach the framebuffer";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(EGLCoreTest, TheDisplayLastsUntilItsLastContextIsGone)
{
    std::string why;
    std::unique_ptr<EGLCoreContext> first = EGLCoreContext::create(&why);
    // No display on this machine: skip rather than fail.
    if (!first) GTEST_SKIP() << why;
    std::unique_ptr<EGLCoreContext> second = EGLCoreContext::create(&why);
    ASSERT_TRUE(second) << why;
    EXPECT_EQ(first->connection().display(), second->connection().display());
    // The count is per context, not per display: two contexts on one display give 2.
    EXPECT_EQ(EGLDisplayConnection::openCount(), 2);

    first.reset();
    EXPECT_EQ(EGLDisplayConnection::openCount(), 1);
    // The surviving context must still work after the other's end.
    EXPECT_TRUE(works(*second)) << "ending one context ended the other";

    second.reset();
    // At zero the display is terminated, so the third creation must open it anew.
    EXPECT_EQ(EGLDisplayConnection::openCount(), 0);
    std::unique_ptr<EGLCoreContext> third = EGLCoreContext::create(&why);
    ASSERT_TRUE(third) << "the display does not open again after it was terminated: " << why;
    EXPECT_TRUE(works(*third));
}

TEST(EGLCoreTest, HeadlessContextIsCurrentWhileOpen)
{
    EGLHeadlessContext headless;
    std::string why;
    if (!headless.open(&why)) GTEST_SKIP() << why;
    EXPECT_EQ(eglGetCurrentContext(), headless.handle());
    // An open context reports the route its display took.
    EXPECT_STRNE(headless.route(), nullptr);
    headless.close();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    // Closing the only context also closes the display.
    EXPECT_EQ(EGLDisplayConnection::openCount(), 0);
}

// Each route named in the environment opens that route or nothing.
TEST(EGLCoreTest, TheNamedRouteIsTheOneTaken)
{
    std::string refusals;
    int opened = 0;
    for (const char* route : {"surfaceless", "device"}) {
        SCOPED_TRACE(route);
        // Forces creation onto one route; a refusal is recorded rather than failed, since a
        // machine may lack either route.
        setenv("TESSEL_EGL_PLATFORM", route, 1);
        std::string why;
        std::unique_ptr<EGLCoreContext> context = EGLCoreContext::create(&why);
        if (!context) {
            refusals += std::string(route) + ": " + why + "; ";
            continue;
        }
        ++opened;
        EXPECT_STREQ(context->connection().route(), route);
        EXPECT_TRUE(works(*context));
    }
    // Cleared so later tests choose the route themselves.
    unsetenv("TESSEL_EGL_PLATFORM");
    // Skips only when neither route opened; a single refusal is printed as information.
    if (opened == 0) GTEST_SKIP() << refusals;
    if (!refusals.empty()) std::printf("route not offered here: %s\n", refusals.c_str());
}

}  // namespace tessel
