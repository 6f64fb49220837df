// A tool screen on a real GL context: taps commit the preview at most once per tool (never after
// Back), a preview render's completion comes once, on the main thread, after its frame is shown,
// and the original and the preview can be shown in turn.
#include "QZPhotoEditorReplaySupport.h"
#include "QZToolViewControllerTestSupport.h"
#include "TesselSDKImaging/tests/QZGLTestSupport.h"

#include "TesselSDKImaging/Modules/QZToolModule.h"
#include "TesselSDKImaging/Processors/QZBrightnessProcessor.h"

#include <functional>

namespace tessel {

using namespace qz_test;

namespace {

using Colour = std::array<std::uint8_t, 4>;

// True when every channel, alpha included, differs by at most 2. Example: 100,110,120,255 against
// 102,108,121,255 is near, but a gap of 3 in any channel is not. The tolerance absorbs small
// rounding in GPU readback.
bool near(const Colour& a, const Colour& b)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > 2) return false;
    return true;
}

// Formats a colour as "r,g,b,a" for failure messages.
std::string describe(const Colour& colour)
{
    return std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," + std::to_string(colour[2]) + "," +
           std::to_string(colour[3]);
}

// Each call returns a fresh tool module whose only processor is brightness at 40. The tests assert
// that it visibly changes the grey input before relying on it.
std::shared_ptr<QZToolModule> brighter()
{
    auto module = QZToolModule::make();
    auto brightness = QZBrightnessProcessor::make();
    brightness->setValue(40);
    module->setToolProcessors(std::make_shared<QZProcessorList>(QZProcessorList{brightness}));
    return module;
}

// Every test gets its own GL instance, already loaded with a uniform grey 64 x 48 image.
class QZToolViewControllerGLTest : public QZToolViewControllerTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the window, clock driver and delegate exist before any GL
        // work starts.
        QZToolViewControllerTest::SetUp();
        manager_ = QZOpenGLManager::sharedOpenGLManager();
        // Without a GL context the test is skipped rather than failed, and the reason goes into
        // the skip message.
        if (manager_->setupFailed()) GTEST_SKIP() << "no GL context: " << EAGLContext::creationFailureReason();
        ASSERT_TRUE(drainGPUQueue());
        instance_ = QZOpenGLInstance::make(kSize, QopGLRenderingModeDefault, QZQueueTypeSDK);
        ASSERT_NE(instance_, nullptr);
        bool loaded = false;
        // Loading is asynchronous; the completion flips the flag, and the main loop is pumped
        // until it does or the pump gives up.
        instance_->setInputImageData(reinterpret_cast<const std::uint8_t*>(input_.rgba.data()), kSize, true,
                                     [&] { loaded = true; });
        ASSERT_TRUE(pumpUntil([&] { return loaded; }));
    }
    void TearDown() override
    {
        // The instance is released first. Then, only if GL setup succeeded, the queue is drained
        // and glGetError is read on the GL queue, so an error left by any step of the test fails
        // it.
        instance_.reset();
        if (manager_ && !manager_->setupFailed()) {
            EXPECT_TRUE(drainGPUQueue());
            GLenum error = GL_NO_ERROR;
            EXPECT_TRUE(runGL(manager_, [&] { error = glGetError(); }));
            EXPECT_EQ(error, GLenum(GL_NO_ERROR)) << "GL reported an error during the test";
        }
        QZToolViewControllerTest::TearDown();
    }

    // The tool's preview of the module, as its completion hands it over.
    Colour preview(QZToolViewController& tool, const std::shared_ptr<QZModule>& module)
    {
        // The module is rendered through the tool at low resolution and the centre of the one
        // delivered image is read. A timeout or a null image gives a default colour, which is
        // never near the grey.
        Deliveries deliveries;
        tool.renderModule(module, QZRenderingResolutionLow, deliveries.completion());
        if (!deliveries.waitForOne() || !deliveries.images[0]) return {};
        return centreOf(pixelsOf(deliveries.images[0]));
    }
    // The instance's current image: what commits have made of the input.
    Colour current()
    {
        std::shared_ptr<UIImage> image;
        bool read = false;
        // getOutputImage answers through a callback, so the loop is pumped until it has run.
        instance_->getOutputImage([&](std::shared_ptr<UIImage> output) {
            image = std::move(output);
            read = true;
        });
        if (!pumpUntil([&] { return read; }) || !image) return {};
        return centreOf(pixelsOf(image));
    }
    // What the window shows at the canvas's centre.
    Colour shownOnCanvas()
    {
        // The canvas is a direct child of the window, so its frame is in window coordinates. With
        // the canvas at 0,64,320,316 this samples window pixel 160,222.
        return pixelAt(pixelsOf(window_->snapshot()), CGRectGetMidX(canvas_->frame()), CGRectGetMidY(canvas_->frame()));
    }
    static Colour centreOf(const Pixels& pixels) { return pixels.at(pixels.width / 2, pixels.height / 2); }
    static Colour pixelAt(const Pixels& pixels, CGFloat x, CGFloat y)
    {
        // Coordinates are truncated to whole pixels.
        return pixels.at(std::size_t(x), std::size_t(y));
    }

    static constexpr CGSize kSize{64, 48};
    const Colour grey_{100, 110, 120, 255};
    // input_ captures grey_ through this, so grey_ must be declared above it to be initialised
    // first.
    const Pixels input_ = makePixels(64, 48, [this](std::size_t, std::size_t) { return grey_; });
    std::shared_ptr<QZOpenGLManager> manager_;
    std::shared_ptr<QZOpenGLInstance> instance_;
};

// After the taps, a late preview and, once the tool has finished or been cancelled, a late finish
// (as a queued render sends them) must not commit again: the current image is the input
// brightened as often as the tool committed.
TEST_F(QZToolViewControllerGLTest, TapsCommitThePreviewOnceAndNeverAfterBack)
{
    using Steps = std::function<void(QZToolViewControllerGLTest&, TestTool&)>;
    // commits says whether the current image should end up brightened exactly once. statuses is
    // how many statuses the delegate should have heard.
    struct Case {
        const char* name;
        bool quickLaunch;
        bool prompts;
        Steps steps;
        bool commits;
        std::size_t statuses;
    };
    // An Apply made while not ready stays pending; the Back that follows must cancel it, so the
    // case expects one status and no commit.
    const Steps notReadyApplyThenBack = [](auto& t, TestTool& tool) {
        tool.setReadyToApply(false);
        t.tapApply(tool);
        t.tapBack(tool);
    };
    const Case cases[] = {
        {"Apply, ready", false, false, [](auto& t, TestTool& tool) { t.tapApply(tool); }, true, 1},
        {"Apply, not ready, then ready", false, false,
         [](auto& t, TestTool& tool) {
             // Becoming ready is what completes the pending Apply, so this case commits.
             tool.setReadyToApply(false);
             t.tapApply(tool);
             tool.setReadyToApply(true);
         },
         true, 1},
        {"Apply, not ready, Back", false, false, notReadyApplyThenBack, false, 1},
        {"quick launch Apply", true, false, [](auto& t, TestTool& tool) { t.tapApply(tool); }, true, 1},
        {"quick launch Back", true, false, [](auto& t, TestTool& tool) { t.tapBack(tool); }, false, 1},
        {"quick launch Edit", true, false, [](auto& t, TestTool& tool) { t.tapEdit(tool); }, true, 1},
        {"quick launch Edit, prompting, Cancel", true, true,
         [](auto& t, TestTool& tool) {
             // Cancelling the prompt leaves the tool open: no status and no commit.
             t.tapEdit(tool);
             t.tapAlertButton("Cancel");
         },
         false, 0},
        {"quick launch Edit, prompting, OK", true, true,
         [](auto& t, TestTool& tool) {
             t.tapEdit(tool);
             t.tapAlertButton("OK");
         },
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This checks that the reset at the end of the previous case really restored the grey
        // input.
        ASSERT_TRUE(near(current(), grey_)) << "the previous case left a commit behind";
        delegate_->statuses.clear();
        auto tool = present(c.quickLaunch, c.prompts, instance_);
        // once is the input brightened a single time. After one commit, the current image must
        // match it.
        const Colour once = preview(*tool, brighter());
        ASSERT_FALSE(near(once, grey_)) << "the module changed nothing";
        c.steps(*this, *tool);
        // One second on the virtual clock lets delayed work and animations started by the taps run
        // out.
        driver_.advance(1);
        EXPECT_EQ(delegate_->statuses.size(), c.statuses);

        // A preview made after the tool is done stands in for a queued render arriving late. After
        // a commit it brightens the already brightened image.
        const Colour late = preview(*tool, brighter());
        // Readiness and a finish that arrive after the tool is done must add neither a status nor
        // a commit.
        tool->setReadyToApply(true);
        if (c.statuses > 0) tool->finishApplying();  // an idle tool may still finish by itself
        EXPECT_EQ(delegate_->statuses.size(), c.statuses) << "a status after the finish";
        const Colour now = current();
        if (c.commits) {
            // Only if a second brightening differs from the first can the next check tell one
            // commit from two.
            EXPECT_FALSE(near(late, once)) << "a second commit could not be told from one";
            EXPECT_TRUE(near(now, once)) << describe(now) << " after one commit, " << describe(once) << " expected";
        } else {
            EXPECT_TRUE(near(now, grey_)) << describe(now) << ": committed";
        }
        takeDown(*tool);
        tool.reset();
        // The next case starts from the input again.
        bool reset = false;
        // The input is reloaded and pumped to completion, which undoes this case's commit.
        instance_->setInputImageData(reinterpret_cast<const std::uint8_t*>(input_.rgba.data()), kSize, true,
                                     [&] { reset = true; });
        ASSERT_TRUE(pumpUntil([&] { return reset; }));
    }
}

TEST_F(QZToolViewControllerGLTest, APreviewIsShownBeforeItsCompletionAndTheOriginalOnRequest)
{
    // The tool's high-resolution server must wrap the very instance it was given.
    auto tool = present(false, false, instance_);
    ASSERT_NE(tool->highResolutionServer(), nullptr);
    EXPECT_EQ(tool->highResolutionServer()->glInstance(), instance_);
    // The canvas gets the image size and shows its GL view, and is laid out before the instance
    // binds that view's renderbuffer, so rendered frames reach the window.
    canvas_->setImageSize(kSize);
    canvas_->showOpenGLView(true);
    canvas_->layoutIfNeeded();
    instance_->setRenderbufferFromOpenGLView(canvas_->openGLView());

    auto module = brighter();
    // The check right after renderModule shows that the tool's borders setting is copied onto the
    // module during the call, before the render completes.
    tool->setBordersEnabled(false);
    Deliveries deliveries;
    std::vector<Colour> shownAtCompletion;
    // The wrapper snapshots the canvas when the completion runs, which proves the frame was
    // already on screen by then.
    tool->renderModule(module, QZRenderingResolutionLow, [&](std::shared_ptr<UIImage> image) {
        shownAtCompletion.push_back(shownOnCanvas());
        deliveries.completion()(std::move(image));
    });
    EXPECT_FALSE(module->bordersEnabled());
    ASSERT_TRUE(deliveries.waitForOne());
    // After the first delivery, the count is checked as exactly one once settle returns.
    Deliveries::settle();
    ASSERT_EQ(deliveries.images.size(), 1u);
    // Every delivery ran on the main thread.
    EXPECT_TRUE(deliveries.allOnMain);
    ASSERT_NE(deliveries.images[0], nullptr);
    const Pixels rendered = pixelsOf(deliveries.images[0]);
    // For this small input the low-resolution preview keeps the full 64 x 48 size.
    EXPECT_EQ(rendered.width, 64u);
    EXPECT_EQ(rendered.height, 48u);
    const Colour toned = centreOf(rendered);
    EXPECT_FALSE(near(toned, grey_)) << "the preview does not show the module";
    ASSERT_EQ(shownAtCompletion.size(), 1u);
    EXPECT_TRUE(near(shownAtCompletion[0], toned)) << describe(shownAtCompletion[0]) << " shown";

    // Showing the original puts the grey input back on the canvas, and showing the current image
    // brings back the toned preview. The pair yields a single analytics event.
    analytics_->events.clear();
    tool->showOriginal();
    ASSERT_TRUE(drainGPUQueue());
    EXPECT_TRUE(near(shownOnCanvas(), grey_)) << describe(shownOnCanvas());
    tool->showCurrent();
    ASSERT_TRUE(drainGPUQueue());
    EXPECT_TRUE(near(shownOnCanvas(), toned)) << describe(shownOnCanvas());
    ASSERT_EQ(analytics_->events.size(), 1u);
    EXPECT_EQ(analytics_->events[0].first, "tool prepost: pressed");

    // The renderbuffer is unbound and the queue drained before the views are removed.
    instance_->destroyRenderbufferFromOpenGLView(canvas_->openGLView());
    ASSERT_TRUE(drainGPUQueue());
    takeDown(*tool);

    // A released instance: nothing to read, the caller still hears once.
    auto orphan = QZToolViewController::makeWithGLInstance(nullptr, Value(), false);
    orphan->view();
    Deliveries none;
    orphan->renderModule(QZToolModule::make(), QZRenderingResolutionHigh, none.completion());
    ASSERT_TRUE(none.waitForOne());
    Deliveries::settle();
    ASSERT_EQ(none.images.size(), 1u);
    EXPECT_EQ(none.images[0], nullptr);
}

}  // namespace

}  // namespace tessel
