/*
 * Sets up a GL instance fed a generated photo and rendered once unchanged, then lets each test
 * show a tool over a canvas bound to that instance and read back its last render. SetUp must
 * finish before present(), which uses gl_ and the window and driver from QZPackToolTest.
 * rendered() and settled() pump the run loop until queued GPU work, or the tool's readiness, has
 * caught up. The tool's finish statuses go to a StatusRecorder, and each content-applied
 * notification's userInfo goes to posted_. TearDown undoes this in reverse order: observer, tool,
 * then the GL instance, whose queue it drains.
 */
#pragma once
// What the pack tools' GL suites share: a GL instance holding a small generated photo (the suites
// skip, never pass, where no GL context can be made), a tool shown as the root screen shows it over
// a canvas presenting that instance, what the instance shows, and the statuses and content-applied
// notifications the tool sends.

#include "QZPackToolTestSupport.h"

#include "TesselSDK/packs/QZContentAppliedNotification.h"
#include "TesselSDK/packs/QZEffectContentPackUnifiedSelectionViewController.h"
#include "TesselSDK/packs/QZFrameContentPackUnifiedSelectionViewController.h"
#include "TesselSDK/remote/store/QZContentUpdateDocuments.h"
#include "TesselSDK/remote/store/QZEffectContentPackItem.h"
#include "TesselSDK/remote/downloads/QZEffectContentPackThumbnailGenerator.h"

#include "TesselSDK/shell/tests/QZPhotoEditorReplaySupport.h"
#include "TesselSDKFoundation/QZFileSystemUtils.h"
#include "TesselSDKImaging/Modules/QZJSONEffectModule.h"
#include "TesselSDKImaging/Modules/QZOriginalModule.h"
#include "TesselSDKImaging/QZOpenGLManager.h"
#include "TesselSDKImaging/tests/QZGLTestSupport.h"

#include "Foundation/NSNotificationCenter.h"
#include "testing/TesselFixtureServer.h"
#include "testing/ZipBuilder.h"

#include <fstream>
#include <iterator>

namespace tessel {

namespace pack_tools_gl {

using qz_test::Pixels;

// Delegate given to every presented tool. Each finish call appends its status in call order, so an
// empty vector means the tool has not finished; tests poll it after tapping Apply.
struct StatusRecorder : QZToolViewControllerDelegate {
    std::vector<QZToolViewControllerStatus> statuses;
    void toolControllerFinishedWithStatus(QZToolViewController*, QZToolViewControllerStatus status) override
    {
        statuses.push_back(status);
    }
};

class QZPackToolsGLTest : public QZPackToolTest {
protected:
    void SetUp() override
    {
        QZPackToolTest::SetUp();
        // The skip comes after the base SetUp. gtest still runs TearDown after a skipped SetUp,
        // which is why TearDown checks center_ and gl_: both are still null here.
        if (QZOpenGLManager::sharedOpenGLManager()->setupFailed()) GTEST_SKIP() << "no GL context";
        // Stored before any tool is made, so a tool that reads this key when it is created finds
        // the Frames entry already set.
        NSUserDefaults::standardUserDefaults()->setObject(Value::dictionary({{"Frames", true}}),
                                                          kQZToolControllerHasLaunchedDictionary);
        // Pixel (x, y) has red 60+x (60..219 across 160 columns), blue 40+y (40..159 across 120
        // rows), alpha 255, and green 170 or 90 in 6-pixel checks. For example (7, 2): 7/6 + 2/6 =
        // 1, which is odd, so green is 90. None of the channels overflows a byte.
        photo_ = qz_test::makePixels(160, 120, [](std::size_t x, std::size_t y) {
            const bool check = ((x / 6) + (y / 6)) % 2 == 0;
            return std::array<std::uint8_t, 4>{std::uint8_t(60 + x), std::uint8_t(check ? 170 : 90),
                                               std::uint8_t(40 + y), 255};
        });
        // The GL image size in points equals the photo's pixel size, so the render read back
        // should match photo_ pixel for pixel.
        const CGSize size = CGSizeMake(CGFloat(photo_.width), CGFloat(photo_.height));
        gl_ = QZOpenGLInstance::make(size, QopGLRenderingModeDefault, QZQueueTypeSDK);
        ASSERT_TRUE(gl_);
        bool loaded = false;
        // Loading completes asynchronously. The completion captures `loaded` by reference, which
        // holds only because pumpUntil waits below before SetUp returns.
        gl_->setInputImageData(reinterpret_cast<const std::uint8_t*>(photo_.rgba.data()), size, true,
                               [&] { loaded = true; });
        ASSERT_TRUE(qz_test::pumpUntil([&] { return loaded; }));
        // As the editor starts: the photo rendered unchanged.
        bool shown = false;
        // Gives the instance a last render before any tool draws, so rendered() has something to
        // read from the start.
        gl_->renderIdentityImageWithCompletion([&] { shown = true; });
        ASSERT_TRUE(qz_test::pumpUntil([&] { return shown; }));
        center_ = NSNotificationCenter::defaultCenter();
        // A null object means notifications from any sender are recorded. The block captures
        // `this`, so TearDown removes it before the fixture is destroyed.
        observer_ = center_->addObserverForName(
            QZContentAppliedNotification, nullptr,
            [this](const std::shared_ptr<NSNotification>& note) { posted_.push_back(note->userInfo()); });
    }
    void TearDown() override
    {
        if (center_) center_->removeObserver(observer_);
        tool_.reset();
        if (gl_) {
            // Rendering is resumed before the instance is released, and the GPU queue is then
            // drained, so the next test starts with no queued GL work.
            gl_->resumeRendering();
            gl_.reset();
            EXPECT_TRUE(qz_test::drainGPUQueue());
        }
        QZPackToolTest::TearDown();
    }

    // Shown as the root screen shows a tool, on the GL instance, over a canvas presenting it.
    template <class T>
    std::shared_ptr<T> present()
    {
        // The bar sits at y=20 with a height of 44 and so ends at 64. The canvas fills the space
        // from there down to the top of the tool's view.
        canvas_ = UIView::viewWithFrame<QZScrollingImageView>(CGRectMake(0, 64, width(), toolTop() - 64));
        window_->addSubview(canvas_);
        canvas_->setImageSize(gl_->currentImageSize());
        canvas_->showOpenGLView(true);
        canvas_->layoutIfNeeded();
        // Bound after layoutIfNeeded, so the GL view already has its final size when it becomes
        // the render target.
        gl_->setRenderbufferFromOpenGLView(canvas_->openGLView());
        bar_ = UIView::viewWithFrame<QZNavigationBar>(CGRectMake(0, 20, width(), 44));
        window_->addSubview(bar_);
        // Made on the shared instance, so whatever the tool renders is what rendered() reads back.
        auto tool = QZToolViewController::makeWithGLInstance<T>(gl_, Value(), false);
        tool->setDelegate(statuses_);
        tool->setNavigationBar(bar_);
        tool->setTargetViewHeight(kToolHeight);
        tool->setScrollableImageView(canvas_);
        tool->setAnalyticsKey(tool->contentPackDescriptor());
        const auto& view = tool->view();
        view->setFrame(CGRectMake(0, toolTop(), width(), kToolHeight));
        window_->addSubview(view);
        bar_->pushNavigationItem(tool->navigationItem(), false);
        tool->viewWillAppear(false);
        tool->viewDidAppear(false);
        // Advances the test clock 0.4 s so timed work started on appearing has run before the test
        // taps anything.
        driver_.advance(0.4);
        // Kept so TearDown can release the tool before the GL instance it renders with.
        tool_ = tool;
        return tool;
    }

    // What the GL instance shows now (its last render), once everything queued has run.
    std::optional<Pixels> rendered()
    {
        std::shared_ptr<UIImage> image;
        bool read = false;
        gl_->getOutputImageFromLastRender([&](std::shared_ptr<UIImage> output) {
            image = std::move(output);
            read = true;
        });
        // Yields nullopt if the read never completes or returns no image, which is why callers
        // assert on the result before comparing pixels.
        if (!qz_test::pumpUntil([&] { return read; }) || !image) return std::nullopt;
        return qz_test::pixelsOf(image);
    }
    bool tap(const std::string& label) { return driver_.tapViewWithLabel(label); }
    // Apply is reached through the custom view of the tool's apply button, in the same way a
    // user's tap would reach it.
    void tapApply(QZToolViewController& tool) { driver_.tap(*tool.applyButton()->customView()); }
    bool settled(QZToolViewController& tool)
    {
        // Drains the GPU queue first, then waits for isReadyToApply. Returns false if either step
        // times out.
        return qz_test::drainGPUQueue() && qz_test::pumpUntil([&] { return tool.isReadyToApply(); });
    }

    // Source pixels that the tests compare renders against, with a tolerance of 1 per channel.
    Pixels photo_;
    std::shared_ptr<QZOpenGLInstance> gl_;
    std::shared_ptr<StatusRecorder> statuses_ = std::make_shared<StatusRecorder>();
    std::shared_ptr<NSNotificationCenter> center_;
    std::shared_ptr<NSObject> observer_;
    // Holds one userInfo per content-applied notification, in posting order. Tests expect it to
    // stay empty when Apply is tapped with None chosen.
    std::vector<Value> posted_;
};

}  // namespace pack_tools_gl

}  // namespace tessel
