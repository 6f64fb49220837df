// The GL context stand-in on a real context: per-thread currency, storage from a layer, presents
// read back into the layer, and the hand-over to the main thread.
#include "GLESTestSupport.h"

#include "Foundation/NSLogCapture.h"
#include "GLES/CAEAGLLayer.h"

#include <GLES2/gl2.h>

namespace tessel {

using gles_test::RGBA;
using gles_test::rowsAre;
using gles_test::runOn;

namespace {

// Each colour differs from the other in all three colour channels, so a row of either colour
// cannot pass for the other.
constexpr RGBA kBlue = {51, 102, 153, 255};
constexpr RGBA kOrange = {255, 153, 0, 255};

void clearTo(RGBA colour)
{
    // Converts 8-bit channels to GL's 0–1 range. For example, 51, 102 and 153 become 0.2, 0.4 and
    // 0.6, which read back as the same bytes.
    glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Bounds are in points; storage made from the layer is bounds times contentsScale in pixels, as
// the storage test checks (10×6 at scale 2 gives 20×12).
std::shared_ptr<CAEAGLLayer> layerOfSize(CGFloat width, CGFloat height)
{
    auto layer = CAEAGLLayer::layer();
    layer->setBounds(CGRectMake(0, 0, width, height));
    return layer;
}

GLint binding(GLenum which)
{
    // Starts at -1 so that a query that writes nothing cannot be mistaken for name 0, the default
    // binding.
    GLint name = -1;
    glGetIntegerv(which, &name);
    return name;
}

}  // namespace

TEST_F(GLESTest, PresentShowsTheRenderbufferInTheLayerWithGLRowZeroAtTheBottom)
{
    // The GL work runs on this queue's own thread, with the main thread pumping meanwhile, so
    // currency there is separate from the main thread's.
    auto gl = DispatchThreadBoundQueue::make("com.tessel.tests.gl");
    auto layer = layerOfSize(64, 32);
    GLuint renderbuffer = 0, framebuffer = 0;
    ASSERT_TRUE(runOn(gl, [&] {
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Backs the bound renderbuffer with 64×32 pixels taken from the layer at scale 1, and
        // links the two for presenting.
        ASSERT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER, layer));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        clearTo(kBlue);
        EXPECT_TRUE(context_->presentRenderbuffer(GL_RENDERBUFFER));
        // Presenting must restore both bindings the caller had, or later drawing would go to the
        // wrong target.
        EXPECT_EQ(binding(GL_FRAMEBUFFER_BINDING), GLint(framebuffer)) << "the present left its own framebuffer bound";
        EXPECT_EQ(binding(GL_RENDERBUFFER_BINDING), GLint(renderbuffer));
    }));
    // Read on the main thread after runOn returned, so the present has finished.
    const std::shared_ptr<CGImage> first = layer->contents();
    ASSERT_TRUE(first);
    EXPECT_EQ(CGImageGetWidth(first.get()), 64u);
    EXPECT_EQ(CGImageGetHeight(first.get()), 32u);
    EXPECT_TRUE(rowsAre(first, 0, 32, kBlue));

    ASSERT_TRUE(runOn(gl, [&] {
        glEnable(GL_SCISSOR_TEST);
        // The scissor limits the clear to GL rows 0 to 7 across the full width.
        glScissor(0, 0, 64, 8);
        clearTo(kOrange);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_TRUE(context_->presentRenderbuffer(GL_RENDERBUFFER));
    }));
    const std::shared_ptr<CGImage> second = layer->contents();
    ASSERT_TRUE(second);
    EXPECT_TRUE(rowsAre(second, 0, 24, kBlue));
    // Image row 0 is the top and GL row 0 the bottom, so GL rows 0 to 7 are image rows 32 − 8 = 24
    // to 31.
    EXPECT_TRUE(rowsAre(second, 24, 32, kOrange)) << "GL rows 0 to 7 are the picture's bottom rows";
    // The first image keeps its pixels after the second present.
    EXPECT_TRUE(rowsAre(first, 0, 32, kBlue)) << "an earlier frame changed after it was presented";

    // Cleanup runs on the GL thread because that is where the context is current.
    ASSERT_TRUE(runOn(gl, [&] {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    }));
    // The main thread never had the context current; currency is per thread.
    EXPECT_FALSE(EAGLContext::currentContext());
}

TEST_F(GLESTest, AContextIsCurrentOnOneThreadAtATimeAndHeldWhileCurrent)
{
    auto other = EAGLContext::make(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(other);
    auto worker = DispatchThreadBoundQueue::make("com.tessel.tests.worker");
    // The block ends with context_ still current on the worker, which the rest of the test relies
    // on.
    ASSERT_TRUE(runOn(worker, [&] { EXPECT_TRUE(EAGLContext::setCurrentContext(context_)); }));

    ASSERT_TRUE(EAGLContext::setCurrentContext(other));
    // A context current on one thread is refused on another.
    EXPECT_FALSE(EAGLContext::setCurrentContext(context_)) << "made current while current on the worker";
    EXPECT_EQ(EAGLContext::currentContext(), other);
    EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // A query still answering shows the refused switch left other current and working on this
    // thread.
    EXPECT_GT(maxTextureSize, 0) << "the refused switch disturbed this thread's context";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The worker's current context is held while current, even with no other reference.
    std::weak_ptr<EAGLContext> held = context_;
    std::shared_ptr<EAGLContext> original = std::move(context_);
    // Drops the test's last strong reference; only the worker's currency can now keep the context
    // alive.
    original.reset();
    EXPECT_FALSE(held.expired());
    ASSERT_TRUE(runOn(worker, [&] {
        EXPECT_EQ(EAGLContext::currentContext(), held.lock());
        // Releasing on the worker drops the reference its currency held, so the weak pointer
        // expires below.
        EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
        EXPECT_FALSE(EAGLContext::currentContext());
    }));
    EXPECT_TRUE(held.expired()) << "released on the worker, the context should have gone";

    // Released on its thread, a context can be made current elsewhere.
    auto third = EAGLContext::make(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(runOn(worker, [&] {
        EXPECT_TRUE(EAGLContext::setCurrentContext(third));
        EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    }));
    // Once released on the worker, third is free to be current here.
    EXPECT_TRUE(EAGLContext::setCurrentContext(third));
    EXPECT_EQ(EAGLContext::currentContext(), third);
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    // Releasing the wrapper also leaves no EGL context current on this thread.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(GLESTest, StorageIsRefusedWithoutACurrentContextARenderbufferOrAnArea)
{
    auto layer = layerOfSize(16, 8);
    // Each refusal below leaves the renderbuffer without layer storage, so the present at the end
    // has nothing linked.
    EXPECT_FALSE(context_->renderbufferStorage(GL_RENDERBUFFER, layer)) << "no context is current";
    ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
    EXPECT_FALSE(context_->renderbufferStorage(GL_RENDERBUFFER, layer)) << "no renderbuffer is bound";

    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    EXPECT_FALSE(context_->renderbufferStorage(GL_FRAMEBUFFER, layer)) << "another target";
    EXPECT_FALSE(context_->renderbufferStorage(GL_RENDERBUFFER, layerOfSize(16, 0))) << "a zero-area layer";
    // 0.4 points at scale 1 round to zero pixels.
    EXPECT_FALSE(context_->renderbufferStorage(GL_RENDERBUFFER, layerOfSize(0.4f, 8))) << "under half a pixel wide";
    // A million pixels exceeds the largest renderbuffer the GL allows.
    EXPECT_FALSE(context_->renderbufferStorage(GL_RENDERBUFFER, layerOfSize(1e6f, 8))) << "beyond the GL's limit";
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER)) << "refused storage links nothing";

    auto scaled = layerOfSize(10, 6);
    // With scale 2, the 10×6 layer asks for 20×12 pixels.
    scaled->setContentsScale(2);
    ASSERT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER, scaled));
    GLint width = 0, height = 0, format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(format, 0x8058) << "RGBA8 storage";
    EXPECT_EQ(CAEAGLLayer::layer()->contentsScale(), 1.0f) << "a new layer's scale is 1 whatever the screen's";

    glDeleteRenderbuffers(1, &renderbuffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
}

TEST_F(GLESTest, PresentWithoutDrawableStoragePresentsNothing)
{
    ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
    GLuint renderbuffers[2] = {0, 0};
    glGenRenderbuffers(2, renderbuffers);
    auto first = layerOfSize(8, 4);
    auto second = layerOfSize(8, 4);

    // Plain GL storage stands for no drawable.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    // Storage made by plain GL is not linked to any layer, so present has no drawable to fill.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 8, 4);
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER));

    // A drawable moves to its newest renderbuffer; a renderbuffer stands for its newest drawable.
    ASSERT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER, first));
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    // Linking the same layer to a second renderbuffer moves the layer to it; renderbuffers[0]
    // loses its link.
    ASSERT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER, first));
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER)) << "the layer's storage moved on";
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    // renderbuffers[1] now stands for second, the newer drawable, not first.
    ASSERT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER, second));
    EXPECT_TRUE(context_->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_FALSE(first->contents()) << "presented to the renderbuffer's earlier drawable";
    EXPECT_TRUE(second->contents());

    // Storage replaced by plain GL, or a drawable that has gone, presents nothing.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
    second->setContents(nullptr);
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_FALSE(second->contents());
    ASSERT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER, second));
    // With the test's only reference gone the layer no longer exists, and present answers false.
    second.reset();
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER));

    glDeleteRenderbuffers(2, renderbuffers);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
}

// A GL block hops to the main thread synchronously, which needs the context there for a while:
// the worker lets it go around the hop and finds its state intact afterwards.
TEST_F(GLESTest, HandOverLendsTheContextToTheMainThreadAndTakesItBackIntact)
{
    auto worker = DispatchThreadBoundQueue::make("com.tessel.tests.gl");
    auto layer = layerOfSize(32, 16);
    GLuint framebuffer = 0, texture = 0, renderbuffer = 0;
    // holding is set once the worker's state is built; mayHandOver lets the worker go after the
    // main thread's refusal check; finished marks the end. The plain bools are written on the main
    // thread and read only after finished is seen.
    std::atomic<bool> holding{false}, mayHandOver{false}, finished{false};
    bool mainSawNoContext = false, mainMadeCurrent = false, mainAllocated = false;
    const RGBA texel = {10, 20, 30, 40};

    worker->async([&] {
        EXPECT_TRUE(EAGLContext::setCurrentContext(context_));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<RGBA> pixels(4 * 4, texel);
        // A 4×4 texture of one texel value, read back after the hop to prove the texture outlived
        // it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        holding = true;
        while (!mayHandOver.load()) std::this_thread::yield();

        // The worker gives up the context and blocks; the block runs on the main thread while the
        // main thread pumps its queue.
        EXPECT_TRUE(EAGLContext::dispatchSyncToMainHandingOverCurrentContext([&] {
            // The main thread has nothing current on entry, so the block can take the worker's
            // context.
            const std::shared_ptr<EAGLContext> noted = EAGLContext::currentContext();
            mainSawNoContext = noted == nullptr;
            mainMadeCurrent = EAGLContext::setCurrentContext(context_);
            glGenRenderbuffers(1, &renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            mainAllocated = context_->renderbufferStorage(GL_RENDERBUFFER, layer);
            // Restoring the noted null context releases the context again, so the worker can take
            // it back.
            EXPECT_TRUE(EAGLContext::setCurrentContext(noted));
        }));

        EXPECT_EQ(EAGLContext::currentContext(), context_);
        EXPECT_EQ(binding(GL_FRAMEBUFFER_BINDING), GLint(framebuffer));
        EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), GLint(texture));
        // Bindings belong to the context, so the renderbuffer bound on the main thread is still
        // bound on the worker.
        EXPECT_EQ(binding(GL_RENDERBUFFER_BINDING), GLint(renderbuffer))
            << "the main thread's binding is the context's";
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<RGBA> readBack(16);
        glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
        EXPECT_EQ(readBack, std::vector<RGBA>(16, texel)) << "the texture did not survive the hop";

        // The renderbuffer was given the layer's storage on the main thread; the worker now draws
        // and presents into it.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        clearTo(kOrange);
        EXPECT_TRUE(context_->presentRenderbuffer(GL_RENDERBUFFER));
        glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(eglGetError(), EGL_SUCCESS);
        EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
        finished = true;
    });

    // Pumps the main queue until the worker has built its state or the time limit passes.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return holding.load(); }, 30));
    EXPECT_FALSE(EAGLContext::setCurrentContext(context_)) << "taken while the worker holds it";
    mayHandOver = true;
    // Pumping here is what lets the hop's block run on this thread.
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return finished.load(); }, 30));

    EXPECT_TRUE(mainSawNoContext);
    EXPECT_TRUE(mainMadeCurrent);
    EXPECT_TRUE(mainAllocated);
    EXPECT_FALSE(EAGLContext::currentContext());
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    ASSERT_TRUE(layer->contents());
    // All 16 rows of the 32×16 layer show the worker's orange clear.
    EXPECT_TRUE(rowsAre(layer->contents(), 0, 16, kOrange));
}

// The hop fails only when the block keeps the context: the worker then has none and says so.
TEST_F(GLESTest, HandOverAnswersNoWhenTheMainThreadKeepsTheContext)
{
    NSLogCapture log;
    auto worker = DispatchThreadBoundQueue::make("com.tessel.tests.gl");
    std::atomic<bool> finished{false};
    bool answer = true;
    worker->async([&] {
        EXPECT_TRUE(EAGLContext::setCurrentContext(context_));
        answer = EAGLContext::dispatchSyncToMainHandingOverCurrentContext(
            [&] { EXPECT_TRUE(EAGLContext::setCurrentContext(context_)); });
        // After the failed hop the worker has no context, not the one it lent.
        EXPECT_FALSE(EAGLContext::currentContext());
        finished = true;
    });
    ASSERT_TRUE(DispatchRunLoop::runUntil([&] { return finished.load(); }, 30));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(log.contains("left it current on the main thread"));
    // The context stays current on the main thread, where the block left it.
    EXPECT_EQ(EAGLContext::currentContext(), context_);
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
}

// A context of the host's own current on the thread (here one of its own on the same display,
// drawing into a framebuffer of its own) is put aside while ours is current there and is current
// again, drawing, once ours is let go; so it is after a hand-over of ours to the main thread.
TEST_F(GLESTest, AHostsOwnContextIsCurrentAgainOnceOursIsLetGo)
{
    ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
    // The host's context is created on the display ours uses, found by briefly making ours
    // current.
    const EGLDisplay display = eglGetCurrentDisplay();  // ours, which the host's shares here
    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EGLConfig config = nullptr;
    EGLint configs = 0;
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    // One config that allows ES 2 is enough.
    ASSERT_TRUE(eglChooseConfig(display, wanted, &config, 1, &configs) && configs == 1);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext own = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    ASSERT_NE(own, EGL_NO_CONTEXT);
    // Made current with no surfaces, so the host draws into a texture-backed framebuffer instead.
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, own));
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Clears and reads back pixel (0, 0); true only when it has the cleared colour, so the check
    // proves the current context draws into its framebuffer.
    auto draws = [](RGBA colour) {
        clearTo(colour);
        RGBA read{};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        return read == colour;
    };
    ASSERT_TRUE(draws(kBlue));

    // Making ours current puts the host's aside on this thread.
    ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
    EXPECT_NE(eglGetCurrentContext(), own);
    // Ours has the default framebuffer bound, so this clear does not touch the host's texture.
    clearTo(kOrange);  // ours, into nothing of the host's
    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(eglGetCurrentContext(), own);
    // The host's context comes back with its own framebuffer binding, and the orange clear lands
    // in it.
    EXPECT_EQ(binding(GL_FRAMEBUFFER_BINDING), GLint(framebuffer));
    EXPECT_TRUE(draws(kOrange));

    // Lent to the main thread (this one) from a GL thread and taken back: the host's again after.
    auto queue = DispatchThreadBoundQueue::make("com.tessel.tests.gl");
    bool lent = false;
    ASSERT_TRUE(runOn(queue, [&] {
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
        // The block runs here on the main thread, where the host's context is current. Taking ours
        // puts the host's aside, and releasing ours brings it back.
        lent = EAGLContext::dispatchSyncToMainHandingOverCurrentContext([&] {
            EXPECT_TRUE(EAGLContext::setCurrentContext(context_));
            EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
        });
        // The context is already released by the block, so the answer is not checked.
        EAGLContext::setCurrentContext(nullptr);
    }));
    EXPECT_TRUE(lent);
    EXPECT_EQ(eglGetCurrentContext(), own);
    // After the hop the host's context is current again and draws.
    EXPECT_TRUE(draws(kBlue));

    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, own);
}

}  // namespace tessel
