// The root screen on a real GL context, driven by touches: start-up on a phone, a test tool opened
// from the strip, applied, recorded and handed to the host on Done; unknown and foreign classes;
// no GL instance; Cancel with its confirmation; the delegate's say over the caches.
#include "QZPhotoEditorReplaySupport.h"
#include "TesselSDKImaging/tests/QZGLTestSupport.h"

#include "TesselSDK/packs/QZContentPackSelectionViewController.h"
#include "TesselSDK/remote/store/QZContentPack.h"
#include "TesselSDK/remote/messages/QZMessage.h"
#include "TesselSDK/remote/messages/QZMessageView.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDK/remote/store/QZTesselContentManager.h"
#include "TesselSDKFoundation/tests/QZTestMetricsSession.h"
#include "TesselSDK/shell/QZPhotoEditorController.h"
#include "TesselSDK/shell/QZSDKViewController.h"

#include "TesselSDKImaging/Modules/QZToolModule.h"
#include "TesselSDKImaging/Processors/QZBrightnessProcessor.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSLogCapture.h"
#include "MessageUI/MFMailComposeViewController.h"
#include "UIKit/UIAlertView.h"
#include "TesselSDKFoundation/QZPhotoEditorCustomization.h"
#include "TesselSDKFoundation/QZSDKResources.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIWindow.h"
#include "UIKit/testing/UITestDriver.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

namespace tessel {

using namespace qz_test;
namespace fs = std::filesystem;

namespace {

// A tool that brightens: it renders its module when it appears and is ready to apply once shown.
class QZTestBrightnessTool : public QZToolViewController {
public:
    using QZToolViewController::QZToolViewController;
    bool initWithGLInstance(const std::shared_ptr<QZOpenGLInstance>& glInstance, Value settings,
                            bool quickLaunch) override
    {
        // If the base init fails, this returns before any module is built, so the tool never gets
        // an output module.
        if (!QZToolViewController::initWithGLInstance(glInstance, std::move(settings), quickLaunch)) return false;
        auto module = QZToolModule::make();
        auto brightness = QZBrightnessProcessor::make();
        // A fixed brightness value makes the applied result differ clearly from the unedited
        // gradient, which the Done test relies on.
        brightness->setValue(40);
        module->setToolProcessors(std::make_shared<QZProcessorList>(QZProcessorList{brightness}));
        setOutputModule(module);
        return true;
    }
    void viewDidAppear(bool animated) override
    {
        QZToolViewController::viewDidAppear(animated);
        // Apply is held back until the module has rendered once. The weak pointer keeps the
        // pending render from holding a closed tool alive; if the tool is gone, the callback does
        // nothing.
        setReadyToApply(false);
        std::weak_ptr<QZToolViewController> weak = self<QZToolViewController>();
        renderModule(outputModule(), QZRenderingResolutionHigh, [weak](std::shared_ptr<UIImage>) {
            if (auto tool = weak.lock()) tool->setReadyToApply(true);
        });
    }
};

// A pack tool: it keeps the pack whose page the root screen asks it to open.
class QZTestPackTool : public QZContentPackSelectionViewController {
public:
    using QZContentPackSelectionViewController::QZContentPackSelectionViewController;
};

// Registered by name but no tool screen.
class QZNotATool : public NSObject {
public:
    using NSObject::NSObject;
};

// Stands in for the host. It counts finishes and cancels and notes the session's state at the
// moment of each call.
struct HostRecorder : QZPhotoEditorControllerDelegate {
    std::vector<std::shared_ptr<UIImage>> finished;
    std::vector<bool> sessionOpenAtFinish;
    int cancelled = 0;
    bool cancelledSessionClosed = false;
    // Empty means the delegate gives no answer; the cache test shows that this case unloads too.
    std::optional<bool> uncache;
    void photoEditorFinishedWithImage(QZSDKViewController* editor, std::shared_ptr<UIImage> image) override
    {
        finished.push_back(std::move(image));
        sessionOpenAtFinish.push_back(editor->session()->isOpen());
    }
    void photoEditorCanceled(QZSDKViewController* editor) override
    {
        ++cancelled;
        cancelledSessionClosed = !editor->session()->isOpen() && editor->session()->isCancelled();
    }
    std::optional<bool> photoEditorShouldUncacheResources(QZSDKViewController*) override { return uncache; }
};

// Four entries: one tool that works, one class never registered, one class registered but not a
// tool screen, and one pack tool that the message test reaches.
const char* const kFixtureTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>packs</key><dict/><key>plugins</key><dict>
<key>testtool</key><dict><key>class</key><string>QZTestBrightnessTool</string><key>icon</key>
<string>tool-test.png</string><key>key</key><string>testtool</string><key>settings</key><dict/>
<key>title</key><string>Test Tool</string></dict>
<key>unknown</key><dict><key>class</key><string>QZNoSuchController</string><key>icon</key>
<string>tool-unknown.png</string><key>key</key><string>unknown</string><key>settings</key><dict/>
<key>title</key><string>Unknown Tool</string></dict>
<key>foreign</key><dict><key>class</key><string>QZNotATool</string><key>icon</key>
<string>tool-foreign.png</string><key>key</key><string>foreign</string><key>settings</key><dict/>
<key>title</key><string>Foreign Tool</string></dict>
<key>effects</key><dict><key>class</key><string>QZTestPackTool</string><key>icon</key>
<string>tool-effects.png</string><key>key</key><string>effects</string><key>settings</key><dict/>
<key>title</key><string>Pack Tool</string></dict>
</dict></dict></plist>
)";

class QZSDKViewControllerFlowGLTest : public GLManagerTest {
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        // With no GL context the base skips the test, and nothing below is set up.
        if (IsSkipped()) return;
        // The built bundle with a fixture tool table in place of the shipped one.
        char pattern[] = "/tmp/qz_sdk_flow.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const fs::path bundle = dir_ / "TesselSDKResources.bundle";
        fs::create_directory(bundle);
        // Links every built resource except the plugin table, so only the tool table differs from
        // the real bundle.
        for (const auto& entry : fs::directory_iterator(TESSEL_SDK_RESOURCES_BUNDLE_DIR))
            if (entry.path().filename() != "TesselSDKPlugins.plist")
                fs::create_symlink(entry.path(), bundle / entry.path().filename());
        std::ofstream(bundle / "TesselSDKPlugins.plist") << kFixtureTable;
        // Drops any resources already loaded from another bundle before the main bundle path
        // points at the temporary one.
        QZSDKResources::unloadResources();
        PlatformSettings::setMainBundlePath(dir_.string());
        PlatformSettings::setScreenScale(1);
        // A 320x568 screen at scale 1, the phone layout the strip offsets below are measured on.
        PlatformSettings::setScreenSize(320, 568);
        PlatformSettings::setSystemVersion("7.0");
        // Sets the order of the three strip tools; the pack entry is not listed.
        QZPhotoEditorCustomization::setOptionValue(Value::array({"testtool", "unknown", "foreign"}),
                                                   "editor.toolOrder");

        // Registering the classes by name lets the table's class strings resolve.
        // QZNoSuchController is left unregistered on purpose.
        NSClass::registerClass<QZTestBrightnessTool>("QZTestBrightnessTool");
        NSClass::registerClass<QZNotATool>("QZNotATool");
        NSClass::registerClass<QZTestPackTool>("QZTestPackTool");
        PlatformSettings::setSandboxRoot((dir_ / "sandbox").string());
        TesselSDKRemoteRegisterClasses();
        // Events reach analytics_, which events() and eventAttributes() read.
        QZTestMetricsSession::registerClass(analytics_);
        window_ = UIWindow::window();
        root_ = UIViewController::make();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The editor is dismissed and released, and queued work is settled, before the window and
        // root go away and while the GL context still exists. The shared singletons and
        // customisation are reset afterwards, so the next test starts from a clean state.
        if (root_ && root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        editor_.reset();
        settle();
        if (window_) window_->setRootViewController(nullptr);
        root_.reset();
        window_.reset();
        settle();
        QZMessage::registerMessageForTesting(nullptr);
        QZTesselContentManager::resetSharedManagerForTesting();
        QZPhotoEditorCustomization::clearCustomization();
        QZSDKResources::unloadResources();
        // The temporary bundle and sandbox are deleted only if SetUp got far enough to create
        // them.
        if (!dir_.empty()) fs::remove_all(dir_);
        GLManagerTest::TearDown();
    }

    // Everything queued so far, and what it queued in turn, has run; the clock does not move.
    static void settle()
    {
        // Each round drains the GPU queue, then the run loop. The loop stops on the first round in
        // which the run loop ran nothing. After 50 busy rounds it returns anyway, so a source that
        // keeps requeueing cannot hang the test.
        for (int round = 0; round < 50; ++round) {
            ASSERT_TRUE(drainGPUQueue());
            if (DispatchRunLoop::drain() == 0) return;
        }
    }

    // Passing settleFirst as false leaves scaling unfinished, so a test can look at the editor
    // before the photo is ready. An empty quickLaunchKey picks the plain initialiser.
    void open(const Pixels& photo, bool settleFirst = true, const std::string& quickLaunchKey = "")
    {
        input_ = imageOf(photo);
        editor_ = quickLaunchKey.empty()
                      ? QZPhotoEditorController::initWithImage(input_)
                      : QZPhotoEditorController::initWithImageQuickLaunchTool(input_, quickLaunchKey);
        ASSERT_NE(editor_, nullptr);
        editor_->setDelegate(host_);
        root_->presentViewController(editor_, false);
        if (settleFirst) settle();
    }

    bool tap(const std::string& label)
    {
        // Settling after the tap makes its effects visible to the caller. The result says only
        // whether a view with that label was found.
        const bool tapped = driver_.tapViewWithLabel(label);
        settle();
        return tapped;
    }
    // Opens the test tool from the strip and applies it, so the session holds one module.
    void applyTestTool()
    {
        ASSERT_TRUE(tap("Test Tool"));
        // Moves the clock 0.35 s so timed transitions can finish, then settles what they queued;
        // the same is done after Apply.
        driver_.advance(0.35);
        settle();
        ASSERT_TRUE(tap("Apply"));
        driver_.advance(0.35);
        settle();
        ASSERT_EQ(editor_->session()->modules().size(), 1u);
    }
    std::vector<std::string> events() const
    {
        // Names in the order they were recorded, duplicates kept, so a test can count repeats.
        std::vector<std::string> names;
        for (const auto& [name, attributes] : analytics_->events) names.push_back(name);
        return names;
    }
    Value eventAttributes(const std::string& name) const
    {
        // Returns the first event with that name, or an empty Value when none was recorded.
        for (const auto& [event, attributes] : analytics_->events)
            if (event == name) return attributes;
        return Value();
    }

    UITestDriver driver_;
    fs::path dir_;
    std::shared_ptr<QZTestMetricsSession> analytics_ = NSObject::create<QZTestMetricsSession>();
    std::shared_ptr<HostRecorder> host_ = std::make_shared<HostRecorder>();
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIViewController> root_;
    std::shared_ptr<UIImage> input_;
    std::shared_ptr<QZSDKViewController> editor_;
};

TEST_F(QZSDKViewControllerFlowGLTest, StartUpScalesThePhotoAndLocksTheToolsUntilReady)
{
    // Opened without settling, so scaling has not yet run when the checks below execute.
    open(gradient(3000, 2000), false);
    editor_->view();
    EXPECT_FALSE(editor_->imageFinishedResizing());
    EXPECT_FALSE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled());
    // Picking the first strip tool while the photo is still scaling must open nothing.
    editor_->selectionViewDidSelectToolAtIndexWithBadge(editor_->toolSelectionView().get(), 0, false);
    EXPECT_EQ(editor_->toolViewController(), nullptr) << "a tool opened before the image was ready";

    settle();
    ASSERT_TRUE(editor_->imageFinishedResizing());
    EXPECT_TRUE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled());
    // The 3000x2000 photo comes out at 1024x682, and 2000 * 1024 / 3000 = 682.67, so the height is
    // cut to whole pixels.
    EXPECT_EQ(editor_->session()->editingSize().width, 1024);
    EXPECT_EQ(editor_->session()->editingSize().height, 682);
    EXPECT_FALSE(editor_->scrollableImageView()->openGLView()->isHidden());
    // The scaling event carries the size the photo had before it was scaled.
    EXPECT_EQ(eventAttributes("image: scaled")["originalSize"].stringValue(), "{3000, 2000}");
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Photo Editor"));
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Test Tool"));
}

// A host still reading its photo shows the editor first: it waits as while a photo is scaled (Done
// off, the tools closed, a quick launch's tool not yet open) and takes the photo when it comes.
TEST_F(QZSDKViewControllerFlowGLTest, AnEditorMadeBeforeItsPhotoWaitsForItAndThenScalesIt)
{
    // Taken by value, so each string built from the literal lives through its iteration.
    for (const std::string quickLaunchKey : {"", "testtool"}) {
        SCOPED_TRACE(quickLaunchKey.empty() ? "the home screen" : "a quick launch");
        editor_ = NSObject::create<QZSDKViewController>(
            [&](QZSDKViewController& editor) { return editor.initAwaitingImage(quickLaunchKey); });
        ASSERT_NE(editor_, nullptr);
        editor_->setDelegate(host_);
        root_->presentViewController(editor_, false);
        settle();
        EXPECT_FALSE(editor_->imageFinishedResizing());
        EXPECT_FALSE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled());
        // The image view stays invisible until a photo arrives.
        EXPECT_EQ(editor_->scrollableImageView()->alpha(), 0);
        editor_->selectionViewDidSelectToolAtIndexWithBadge(editor_->toolSelectionView().get(), 0, false);
        EXPECT_EQ(editor_->toolViewController(), nullptr) << "a tool opened before the photo came";

        // A photo set later starts the same scaling as one given at creation.
        editor_->setImage(imageOf(gradient(3000, 2000)));
        settle();
        ASSERT_TRUE(editor_->imageFinishedResizing());
        EXPECT_EQ(editor_->session()->editingSize().width, 1024);
        EXPECT_EQ(editor_->session()->editingSize().height, 682);
        EXPECT_FALSE(editor_->scrollableImageView()->openGLView()->isHidden());
        // A quick launch's tool holds the bar once it opens.
        if (quickLaunchKey.empty())
            EXPECT_TRUE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled());
        else
            EXPECT_NE(editor_->toolViewController(), nullptr);

        // Each iteration removes its editor, so the next one starts from an empty root.
        root_->dismissViewControllerAnimated(false);
        editor_.reset();
        settle();
    }
}

TEST_F(QZSDKViewControllerFlowGLTest, AnAppliedToolIsRecordedAndDoneHandsOverItsReplay)
{
    open(gradient(300, 200));
    // The replay context is made from the scaled photo before any tool is applied. Its image is
    // collected only after Done, where it must match the image handed to the host.
    auto replay = editor_->session()->createContextWithImage(editor_->resizedImage());
    ASSERT_NE(replay, nullptr);
    Deliveries replayed;
    replay->render(replayed.completion());

    ASSERT_TRUE(tap("Test Tool"));
    auto tool = editor_->toolViewController();
    ASSERT_NE(std::dynamic_pointer_cast<QZTestBrightnessTool>(tool), nullptr);
    EXPECT_EQ(tool->analyticsKey(), "testtool");
    EXPECT_EQ(tool->title(), "Test Tool");
    EXPECT_EQ(tool->targetViewHeight(), 100);
    // While a tool is open, the left bar button is disabled.
    EXPECT_FALSE(editor_->customNavigationItem()->leftBarButtonItem()->isEnabled());
    driver_.advance(0.35);
    settle();
    // Once the open transition finishes, the strip has moved 120 points down.
    EXPECT_FLOAT_EQ(editor_->toolSelectionView()->transform().ty, 120);

    ASSERT_TRUE(tap("Apply"));
    driver_.advance(0.35);
    settle();
    EXPECT_EQ(editor_->toolViewController(), nullptr);
    ASSERT_EQ(editor_->session()->modules().size(), 1u);
    EXPECT_TRUE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled());

    ASSERT_TRUE(tap("Done"));
    // Done delivers to the host asynchronously, so the test pumps until the call arrives.
    ASSERT_TRUE(pumpUntil([&] { return !host_->finished.empty(); }));
    settle();
    ASSERT_EQ(host_->finished.size(), 1u);
    EXPECT_TRUE(host_->sessionOpenAtFinish[0]) << "the session closes after the call, not before";
    EXPECT_FALSE(editor_->session()->isOpen());
    ASSERT_TRUE(replayed.waitForOne());
    ASSERT_NE(replayed.images[0], nullptr);
    ASSERT_NE(host_->finished[0], nullptr);
    const Pixels done = pixelsOf(host_->finished[0]);
    // The handed-over image must match the replay within 2 levels, yet differ from the original
    // gradient by more than 10.
    EXPECT_LE(maxDifference(done, pixelsOf(replayed.images[0])), 2);
    EXPECT_GT(maxDifference(done, gradient(300, 200)), 10) << "Done handed over the unedited photo";
}

TEST_F(QZSDKViewControllerFlowGLTest, UnknownAndForeignClassesOpenThePlainBase)
{
    open(gradient(120, 80));
    for (const char* title : {"Unknown Tool", "Foreign Tool"}) {
        SCOPED_TRACE(title);
        NSLogCapture log;
        ASSERT_TRUE(tap(title));
        auto tool = editor_->toolViewController();
        ASSERT_NE(tool, nullptr);
        // An exact type match: the plain base class opens, not any subclass.
        EXPECT_EQ(typeid(*tool), typeid(QZToolViewController));
        // Only the registered class that is not a tool screen is checked for the log line.
        if (std::string(title) == "Foreign Tool") {
            EXPECT_TRUE(log.contains("Unexpected controller class: QZNotATool"));
        }
        driver_.advance(0.35);
        settle();
        ASSERT_TRUE(tap("Apply"));
        driver_.advance(0.35);
        settle();
        EXPECT_EQ(editor_->toolViewController(), nullptr);
    }
}

TEST_F(QZSDKViewControllerFlowGLTest, WithoutAGLInstanceNothingOpensAndTheHostLives)
{
    open(gradient(120, 80));
    // The GL instance is removed after opening, so the photo has already been scaled when a tool
    // is asked for.
    editor_->setGlInstance(nullptr);
    NSLogCapture log;
    ASSERT_TRUE(tap("Test Tool"));
    EXPECT_EQ(editor_->toolViewController(), nullptr);
    EXPECT_TRUE(log.contains("Error: TesselSDK could not initialize OpenGL."));
    const std::vector<std::string> names = events();
    // The failure is reported as an analytics event as well as logged.
    EXPECT_NE(std::find(names.begin(), names.end(), "opengl: init failure"), names.end());
    // Done still works, on the plain image.
    EXPECT_TRUE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled());
}

TEST_F(QZSDKViewControllerFlowGLTest, CancelAsksFirstAndRestoreOriginalEmptiesTheSession)
{
    open(gradient(300, 200));
    editor_->setShouldConfirmCancel(true);
    // The session holds one module, so Cancel has something to lose.
    ASSERT_NO_FATAL_FAILURE(applyTestTool());

    ASSERT_TRUE(tap("Cancel"));
    EXPECT_TRUE(editor_->isShowingConfirmation());
    // The confirmation shows the reset choices instead of reaching the host.
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Retake Photo"));
    EXPECT_EQ(host_->cancelled, 0);
    ASSERT_TRUE(tap("Restore Original"));
    // After Restore Original the confirmation takes 0.25 s to go.
    driver_.advance(0.25);
    settle();
    EXPECT_TRUE(editor_->session()->modules().empty());
    EXPECT_FALSE(editor_->isShowingConfirmation());

    // With the session now empty, Cancel skips the confirmation and reaches the host at once,
    // leaving the session cancelled.
    ASSERT_TRUE(tap("Cancel"));
    EXPECT_EQ(host_->cancelled, 1);
    EXPECT_TRUE(host_->cancelledSessionClosed);
}

// A change made in the open tool, not yet applied, is as much to lose as an applied one: Cancel
// asked for then (the host's window closed) asks first. A tool whose Apply would add nothing asks
// nothing.
TEST_F(QZSDKViewControllerFlowGLTest, ACancelInsideAToolAsksOnlyOverAChangeNotYetApplied)
{
    const struct {
        const char* tool;
        bool asks;
    } cases[] = {{"Test Tool", true}, {"Unknown Tool", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // The recorder outlives the editors, so its count is cleared for each case.
        host_->cancelled = 0;
        open(gradient(300, 200));
        editor_->setShouldConfirmCancel(true);
        ASSERT_TRUE(tap(c.tool));
        driver_.advance(0.35);
        settle();
        ASSERT_NE(editor_->toolViewController(), nullptr);
        EXPECT_TRUE(editor_->session()->modules().empty());
        // Nothing is applied in either case, so the answer can come only from the open tool.
        EXPECT_EQ(editor_->hasChangesToLose(), c.asks);
        editor_->cancelButtonPressed();
        settle();
        EXPECT_EQ(editor_->isShowingConfirmation(), c.asks);
        // With no confirmation, cancelling reaches the host directly.
        EXPECT_EQ(host_->cancelled, c.asks ? 0 : 1);
        root_->dismissViewControllerAnimated(false);
        editor_.reset();
        settle();
    }
}

TEST_F(QZSDKViewControllerFlowGLTest, HoldingTheEditedCanvasShowsTheResetButtonForAWhile)
{
    open(gradient(300, 200));
    const CGPoint canvas = UITestDriver::windowPoint(*editor_->scrollableImageView());
    auto resetShown = [&] {
        const std::vector<std::string> names = events();
        return std::count(names.begin(), names.end(), "reset button: shown");
    };
    // Unedited: nothing happens and nothing is reported.
    driver_.press(canvas, 1.5);
    driver_.advance(0.5);
    EXPECT_FALSE(editor_->isShowingReset());
    const std::vector<std::string> before = events();
    EXPECT_EQ(std::find(before.begin(), before.end(), "prepost: pressed"), before.end());

    ASSERT_NO_FATAL_FAILURE(applyTestTool());
    driver_.touchDown(0, canvas);
    // The button appears between 0.9 s and 1.1 s of holding.
    driver_.advance(0.9);
    EXPECT_FALSE(editor_->isShowingReset());
    driver_.advance(0.2);
    EXPECT_TRUE(editor_->isShowingReset());
    EXPECT_EQ(resetShown(), 1);
    driver_.touchUp(0, canvas);
    // After the finger lifts, the button stays between 1.9 s and 2.05 s, then hides.
    driver_.advance(1.9);
    EXPECT_TRUE(editor_->isShowingReset()) << "hidden before two seconds had passed";
    driver_.advance(0.15);
    EXPECT_FALSE(editor_->isShowingReset());

    // Two quick taps never bring it up.
    driver_.tap(canvas);
    // The taps are 0.3 s apart and each is short, so no hold reaches the threshold. The 3 s wait
    // also lets any late show happen, and the count must still be 1.
    driver_.advance(0.3);
    driver_.tap(canvas);
    driver_.advance(3);
    EXPECT_EQ(resetShown(), 1);
}

TEST_F(QZSDKViewControllerFlowGLTest, QuickLaunchOpensTheToolWithoutAnimation)
{
    open(gradient(120, 80), true, "testtool");
    auto tool = std::dynamic_pointer_cast<QZTestBrightnessTool>(editor_->toolViewController());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isQuickLaunch());
    // With no clock advance, the strip is already at the 120-point offset that an animated open
    // reaches only after 0.35 s.
    EXPECT_FLOAT_EQ(editor_->toolSelectionView()->transform().ty, 120) << "the strip slid instead of moving at once";
    // A quick launch turns off the message check.
    EXPECT_FALSE(editor_->shouldAttemptMessaging());
}

TEST_F(QZSDKViewControllerFlowGLTest, AMessageActionOpensItsPacksTool)
{
    auto pack = QZTesselContentManager::sharedManager()->insertPackForTesting(
        Value::dictionary({{"identifier", "p1"}, {"packType", "effect"}}));
    ASSERT_NE(pack, nullptr);
    QZMessage::registerMessageForTesting(QZMessage::make(pack));
    open(gradient(120, 80));
    std::shared_ptr<QZMessageView> message;
    // The message view is sought among the editor's top-level subviews; the last match wins.
    for (const auto& view : editor_->view()->subviews())
        if (auto found = std::dynamic_pointer_cast<QZMessageView>(view)) message = found;
    ASSERT_NE(message, nullptr) << "the message was not shown on appearing";

    // Rejected inputs: text that is not JSON, a pack that does not exist, and an action other than
    // store. Each goes through the view's action block and must open nothing.
    for (const char* ignored :
         {"not json", R"({"action":"store","pack":"nope"})", R"({"action":"open","pack":"p1"})"}) {
        message->actionBlock()(ignored);
        settle();
        EXPECT_EQ(editor_->toolViewController(), nullptr) << ignored;
    }
    // The same kind of payload, now valid, goes through performAction and opens the pack tool.
    message->performAction(R"({"action":"store","pack":"p1"})");
    settle();
    auto tool = std::dynamic_pointer_cast<QZTestPackTool>(editor_->toolViewController());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->contentPackToPresentOnAppearance(), nullptr);
    // The tool is told which pack to show when it appears.
    EXPECT_EQ(tool->contentPackToPresentOnAppearance()->identifier(), "p1");
}

TEST_F(QZSDKViewControllerFlowGLTest, FeedbackAndDeveloperPanels)
{
    open(gradient(120, 80));
    driver_.advance(0.3);
    // The feedback cell follows the tools; it and the logo button open their panels.
    ASSERT_TRUE(tap("Feedback"));
    driver_.advance(0.3);
    ASSERT_NE(std::dynamic_pointer_cast<QZFeedbackView>(editor_->aboutView()), nullptr);

    // Without mail the alert says so and the panel stays.
    PlatformSettings::setCanSendMail(false);
    ASSERT_TRUE(tap("Send Feedback"));
    ASSERT_NE(UIAlertView::visibleAlert(), nullptr);
    EXPECT_EQ(UIAlertView::visibleAlert()->title(), "Set up Mail");
    EXPECT_EQ(UIAlertView::visibleAlert()->message(), "No mail program is set up on this computer.");
    ASSERT_TRUE(driver_.pressAlertButton("Okay"));
    driver_.advance(0.3);
    EXPECT_NE(editor_->aboutView(), nullptr);

    // With mail the message, with the device's details and this system's name, goes straight to
    // the mail program (here the outbox), where the person types it; panel and dimmer go.
    PlatformSettings::setCanSendMail(true);
    // The outbox is emptied first, so exactly one message proves exactly one send.
    MFMailComposeViewController::clearOutbox();
    ASSERT_TRUE(tap("Send Feedback"));
    driver_.advance(0.5);
    settle();
    EXPECT_EQ(editor_->presentedViewController(), nullptr) << "no composer of ours in between";
    const std::vector<MFMailMessage> sent = MFMailComposeViewController::outbox();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subject, "Photo Editor Feedback");
    EXPECT_EQ(sent[0].toRecipients, std::vector<std::string>{"feedback@example.com"});
    EXPECT_NE(sent[0].body.find("SDK Version: 3.3.11"), std::string::npos);
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    // The search starts at the "<br/>" before "OS: ", so the line runs up to the next "<br/>"
    // found after os + 1.
    const std::size_t os = sent[0].body.find("<br/>OS: ");
    ASSERT_NE(os, std::string::npos) << sent[0].body;
    const std::string osLine = sent[0].body.substr(os, sent[0].body.find("<br/>", os + 1) - os);
    // The body must name the running system as uname reports it, sysname then release.
    EXPECT_NE(osLine.find(std::string(system.sysname) + " " + system.release), std::string::npos) << osLine;
    EXPECT_TRUE(sent[0].isHTML);
    EXPECT_EQ(editor_->aboutView(), nullptr);
    EXPECT_EQ(editor_->aboutDimmerView(), nullptr);

    // The logo opens the developer panel; its leaving alert's Cancel opens nothing, Open the page.
    ASSERT_TRUE(tap("Powered by Tessel"));
    driver_.advance(0.3);
    // Cancel runs first and Open second. Exactly one opened URL afterwards proves that Cancel
    // opened nothing.
    for (const char* button : {"Cancel", "Open"}) {
        ASSERT_TRUE(tap("Visit the Developer Site"));
        ASSERT_TRUE(driver_.pressAlertButton(button));
        driver_.advance(0.3);
        settle();
    }
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(),
              std::vector<std::string>{"https://developers.example.com/tessel"});
    ASSERT_TRUE(tap("Done"));
    driver_.advance(0.3);
    settle();
    EXPECT_EQ(editor_->aboutView(), nullptr);
    // The panel's Done closes the panel and never finishes the editor.
    EXPECT_TRUE(host_->finished.empty()) << "the panel's Done reached the editor's";
}

TEST_F(QZSDKViewControllerFlowGLTest, EachStatusOfAToolEndsAsItShould)
{
    struct Case {
        QZToolViewControllerStatus status;
        bool withModule;
        size_t modules;
        int finished;
        int cancelled;
    };
    // Each row gives the status sent, whether the tool keeps its module, and the expected module
    // count, finishes and cancels. A plain Apply without a module adds nothing. Only
    // QuickLaunchDone finishes, and only QuickLaunchCancelled cancels.
    const Case cases[] = {
        {QZToolViewControllerStatusApplied, true, 1, 0, 0},
        {QZToolViewControllerStatusApplied, false, 0, 0, 0},
        {QZToolViewControllerStatusCancelled, true, 0, 0, 0},
        {QZToolViewControllerStatusQuickLaunchEdit, true, 1, 0, 0},
        {QZToolViewControllerStatusQuickLaunchDone, true, 1, 1, 0},
        {QZToolViewControllerStatusQuickLaunchCancelled, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << (c.withModule ? "" : " without a module"));
        // Only rows after the first have an editor to dismiss.
        if (editor_) {
            root_->dismissViewControllerAnimated(false);
            editor_.reset();
            settle();
        }
        *host_ = HostRecorder();
        open(gradient(120, 80));
        ASSERT_TRUE(tap("Test Tool"));
        auto tool = editor_->toolViewController();
        ASSERT_NE(tool, nullptr);
        // Clearing the output module gives Apply nothing to record.
        if (!c.withModule) tool->setOutputModule(nullptr);
        // What the tool's own buttons send.
        editor_->toolControllerFinishedWithStatus(tool.get(), c.status);
        driver_.advance(0.35);
        settle();
        EXPECT_EQ(editor_->session()->modules().size(), c.modules);
        EXPECT_EQ(int(host_->finished.size()), c.finished);
        EXPECT_EQ(host_->cancelled, c.cancelled);
        const bool ended = c.finished || c.cancelled;
        // A status that reached the host closes the session. Any other status leaves the session
        // open and must close the tool.
        EXPECT_EQ(editor_->session()->isOpen(), !ended);
        if (!ended) {
            EXPECT_EQ(editor_->toolViewController(), nullptr) << "the tool stayed up";
        }
    }
}

TEST_F(QZSDKViewControllerFlowGLTest, UnscaledEditingAndTheStagingWarningOnce)
{
    QZPhotoEditorCustomization::setOptionValue(true, "editor.useTDVStagingEnvironment");
    // The warning is shown only once, so its flag is cleared to let this test see it.
    QZSDKViewController::resetStagingWarningForTesting();
    input_ = imageOf(gradient(120, 80));
    editor_ = QZPhotoEditorController::initWithImage(input_);
    // Turning off resizing before the view loads leaves nothing to wait for, so the photo is ready
    // and Done is enabled at once.
    editor_->setShouldResizeImage(false);
    editor_->view();
    EXPECT_TRUE(editor_->imageFinishedResizing());
    EXPECT_TRUE(editor_->customNavigationItem()->rightBarButtonItem()->isEnabled()) << "Done waited for scaling";
    root_->presentViewController(editor_, false);
    settle();

    auto second = QZPhotoEditorController::initWithImage(input_);
    second->view();
    second->viewWillAppear(false);
    int warnings = 0;
    // Dismisses every alert in turn through its first button and counts only the Warning ones. Two
    // editors must produce a single warning.
    while (auto alert = UIAlertView::visibleAlert()) {
        warnings += alert->title() == "Warning";
        ASSERT_TRUE(driver_.pressAlertButton(alert->buttonTitleAtIndex(0)));
        driver_.advance(0.3);
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(QZSDKViewControllerFlowGLTest, TheDelegateDecidesWhetherCachesGo)
{
    open(gradient(60, 40));
    struct Case {
        std::optional<bool> answer;
        bool unloads;
    };
    // false keeps the caches; true and no answer both unload them.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{std::nullopt, true}}) {
        host_->uncache = c.answer;
        const auto cache = QZSDKResources::imageCache();
        editor_->unloadResourcesIfNeeded();
        // A new cache object after the call means the old one was unloaded. Each case compares
        // against the cache taken at its own start.
        EXPECT_EQ(QZSDKResources::imageCache() != cache, c.unloads);
    }
}

}  // namespace

}  // namespace tessel
