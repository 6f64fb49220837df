// tessel_editor's host in-process under a desktop person's mouse and keyboard, as the SDL window
// hands them over: clicks counted as a double-click, keys and the wheel, on the phone's screens.
#include "TesselEditorHost.h"

#include "TesselSDK/shell/tests/QZPhotoEditorReplaySupport.h"
#include "TesselSDKImaging/QZOpenGLManager.h"

#include "Dispatch/DispatchClock.h"
#include "Foundation/PlatformSettings.h"
#include "TesselSDK/tools/text/QZTextField.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextView.h"
#include "UIKit/testing/UITestDriver.h"
#include "UIKit/testing/UITestReach.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tessel {

namespace fs = std::filesystem;
using namespace tessel_editor;

namespace {

class TesselEditorDesktopInputTest : public ::testing::Test {
public:
    // What a row of the key and wheel table checks once its tool is open.
    void arrowKeysMoveTheCaretOfTheTextBox();
    void escapeStepsBackThroughTheScreens();
    void ctrlWheelZoomsTheBrushCanvasAboutThePointer();

protected:
    void SetUp() override
    {
        PlatformSettings::setMainBundlePath(fs::path(TESSEL_SDK_RESOURCES_BUNDLE_DIR).parent_path().string());
        if (QZOpenGLManager::sharedOpenGLManager()->setupFailed()) GTEST_SKIP() << "no EGL display";
        configureDevice(Device::Phone);
        photo_ = qz_test::imageOf(qz_test::makePixels(600, 400, [](std::size_t x, std::size_t y) {
            return std::array<std::uint8_t, 4>{std::uint8_t(60 + x % 97), std::uint8_t(70 + y % 83),
                                               std::uint8_t(90 + (x + y) % 71), 255};
        }));
    }
    void TearDown() override
    {
        close();
        PlatformSettings::reset();
    }

    // A fresh editor on the photo, its entrance over.
    void open()
    {
        close();
        std::string error;
        host_ = EditorHost::open(photo_, &error, EditorHost::Clock::Script);
        ASSERT_NE(host_, nullptr) << error;
        driver_.emplace();
        wait(1);
    }
    void close()
    {
        driver_.reset();
        if (host_) host_->close();
        host_.reset();
        DispatchClock::useVirtualTime(false);
    }

    // As a script's wait: a frame at a time, the editor's queued work run at each.
    void wait(double seconds)
    {
        constexpr double frame = 1.0 / DispatchClock::framesPerSecond;
        for (double waited = 0; waited + 1e-9 < seconds; waited += frame) {
            driver_->advance(std::min(frame, seconds - waited));
            ASSERT_TRUE(EditorHost::settle());
        }
    }

    std::optional<CGPoint> pointOf(const std::string& label) const
    {
        const std::shared_ptr<UIView> view = UITestDriver::visibleViewWithLabel(label);
        if (!view) return std::nullopt;
        return UITestReachablePoint(*view);
    }

    qz_test::Pixels shot() const { return qz_test::pixelsOf(host_->window()->snapshot()); }

    std::shared_ptr<UIImage> photo_;
    std::shared_ptr<EditorHost> host_;
    std::optional<UITestDriver> driver_;
};

// ---- Double-clicks ----

// The second click of a double-click lands where the tool's controls slide in: the tool shows the
// same as after a single click, whatever the gap between the clicks.
TEST_F(TesselEditorDesktopInputTest, ADoubleClickOnAToolCellOpensTheToolAndChangesNothing)
{
    const double settled = 2;
    for (const char* cell : {"Enhance", "Frames"}) {
        SCOPED_TRACE(cell);
        open();
        const std::optional<CGPoint> at = pointOf(cell);
        ASSERT_TRUE(at);
        driver_->click(*at, 1, 0);
        wait(settled);
        const qz_test::Pixels once = shot();
        for (const double gap : {0.12, 0.2, 0.3}) {
            SCOPED_TRACE(gap);
            open();
            driver_->click(*at, 2, gap);
            wait(settled - gap);
            EXPECT_LE(qz_test::maxDifference(shot(), once), 1) << "the second click made an edit";
        }
    }
}

// ---- Restore Original inside a tool ----

// Asked with a pack's page open inside the Stickers tool (the window closed there), Restore Original
// leaves the tool as its Back buttons would, page first: the home screen is left whole, and the
// tool opens again.
TEST_F(TesselEditorDesktopInputTest, RestoreOriginalFromAPacksPageLeavesTheToolWhole)
{
    open();
    std::optional<CGPoint> cell = pointOf("Stickers");
    ASSERT_TRUE(cell);
    driver_->tap(*cell);
    wait(1);
    const std::optional<CGPoint> pack = pointOf("Doodles");
    ASSERT_TRUE(pack) << "no shipped sticker pack in the tool";
    driver_->tap(*pack);
    wait(1);
    const std::optional<CGPoint> title = pointOf("Doodles");
    ASSERT_TRUE(title && title->y < 64) << "the pack's page did not open: its name is not the bar's title";

    host_->editor()->restoreOriginal();
    wait(1);
    EXPECT_EQ(host_->editor()->toolViewController(), nullptr);
    EXPECT_TRUE(pointOf("Done")) << "the home screen's bar is not back";
    EXPECT_FALSE(pointOf("Editor")) << "a Back button of the tool is left on the bar";
    EXPECT_FALSE(pointOf("Doodles")) << "the pack's page is left behind";
    cell = pointOf("Stickers");
    ASSERT_TRUE(cell) << "the strip is covered";
    driver_->tap(*cell);
    wait(1);
    EXPECT_NE(host_->editor()->toolViewController(), nullptr) << "the tool does not open again";
    const std::optional<CGPoint> packAgain = pointOf("Doodles");
    EXPECT_TRUE(packAgain && packAgain->y > 400) << "the tool opened on what was left of it";
}

// ---- Keys and the wheel, each in the tool it is for ----

// Each row opens its tool from the phone's strip (the strip swiped the times given, the cell
// tapped), then presses the keys or turns the wheel.
struct ToolInput {
    const char* name;
    const char* cell;
    int swipes;
    void (TesselEditorDesktopInputTest::*check)();
};

class TesselEditorDesktopToolInputTest : public TesselEditorDesktopInputTest,
                                         public ::testing::WithParamInterface<ToolInput> {};

TEST_P(TesselEditorDesktopToolInputTest, InItsTool)
{
    const ToolInput& row = GetParam();
    open();
    for (int i = 0; i < row.swipes; ++i) {
        driver_->drag({CGPointMake(310, 510), CGPointMake(10, 510)}, 1);
        wait(1);
    }
    const std::optional<CGPoint> cell = pointOf(row.cell);
    ASSERT_TRUE(cell) << row.cell << " is not in the strip";
    driver_->tap(*cell);
    wait(1);
    ASSERT_NE(host_->editor()->toolViewController(), nullptr) << row.cell << " did not open";
    (this->*row.check)();
}

// In the text tool's box the arrows move the caret the field draws, and typing goes there.
void TesselEditorDesktopInputTest::arrowKeysMoveTheCaretOfTheTextBox()
{
    auto hidden = std::dynamic_pointer_cast<UITextView>(UIKeyboard::sharedKeyboard()->keyResponder());
    ASSERT_NE(hidden, nullptr) << "the text box is not focused";
    auto field = std::dynamic_pointer_cast<QZTextField>(hidden->superview());
    ASSERT_NE(field, nullptr);

    ASSERT_TRUE(driver_->typeText("abcd"));
    ASSERT_TRUE(driver_->pressEditingKey(UIKeyInputEditingKey::Left));
    ASSERT_TRUE(driver_->pressEditingKey(UIKeyInputEditingKey::Left));
    EXPECT_EQ(field->currentOffset(), 2) << "the drawn caret did not move";
    ASSERT_TRUE(driver_->typeText("X"));
    EXPECT_EQ(field->text(), "AbXcd");
    EXPECT_EQ(field->currentOffset(), 3);
    ASSERT_TRUE(driver_->pressEditingKey(UIKeyInputEditingKey::Home));
    ASSERT_TRUE(driver_->pressEditingKey(UIKeyInputEditingKey::DeleteForward));
    EXPECT_EQ(field->text(), "bXcd");
    EXPECT_EQ(field->currentOffset(), 0);
}

// Escape steps back as the screens' own buttons do: out of the typing, out of the tool through its
// left bar button, then the home screen's Cancel, which ends an unchanged editor.
void TesselEditorDesktopInputTest::escapeStepsBackThroughTheScreens()
{
    ASSERT_NE(UIKeyboard::sharedKeyboard()->keyResponder(), nullptr);
    EXPECT_TRUE(driver_->pressEscape());
    wait(0.5);
    EXPECT_EQ(UIKeyboard::sharedKeyboard()->keyResponder(), nullptr) << "the typing did not end";
    EXPECT_NE(host_->editor()->toolViewController(), nullptr) << "the tool closed with the typing";
    EXPECT_TRUE(driver_->pressEscape());
    wait(1);
    EXPECT_EQ(host_->editor()->toolViewController(), nullptr) << "the tool did not close";
    EXPECT_EQ(host_->outcome(), EditorHost::Outcome::Editing);
    EXPECT_TRUE(driver_->pressEscape());
    wait(0.5);
    EXPECT_EQ(host_->outcome(), EditorHost::Outcome::Cancelled);
}

// Ctrl+wheel over a brush tool's canvas zooms about the pointer, as a pinch there does, though the
// canvas holds still for painting; within the canvas's limits, and back out again.
void TesselEditorDesktopInputTest::ctrlWheelZoomsTheBrushCanvasAboutThePointer()
{
    const auto canvas = host_->editor()->scrollableImageView();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->isPositionLocked()) << "the brush canvas should hold still";
    const CGFloat fitted = canvas->zoomScale();
    const CGPoint pointer = CGPointMake(200, 300);
    UIView* photo = canvas->imageView().get();
    const CGPoint before = photo->convertPointFromView(pointer, host_->window().get());

    ASSERT_TRUE(driver_->zoomWheel(pointer, 1.25f));
    EXPECT_FLOAT_EQ(canvas->zoomScale(), fitted * 1.25f);
    const CGPoint after = photo->convertPointFromView(pointer, host_->window().get());
    // The photo, wider than tall, stays centred up and down until it is taller than the canvas.
    EXPECT_NEAR(after.x, before.x, 0.5) << "not about the pointer";
    EXPECT_TRUE(canvas->isPositionLocked()) << "painting would move the canvas";
    for (int i = 0; i < 40; ++i) driver_->zoomWheel(pointer, 1.25f);
    EXPECT_FLOAT_EQ(canvas->zoomScale(), canvas->calculatedMaximumZoomScale());
    for (int i = 0; i < 60; ++i) driver_->zoomWheel(pointer, 0.8f);
    EXPECT_FLOAT_EQ(canvas->zoomScale(), canvas->calculatedMinimumZoomScale());
}

// Text and Splash are the twelfth and tenth cells of the strip: two slow swipes bring them in.
INSTANTIATE_TEST_SUITE_P(
    Screens, TesselEditorDesktopToolInputTest,
    ::testing::Values(ToolInput{"ArrowKeysMoveTheCaretOfTheTextBox", "Text", 2,
                                &TesselEditorDesktopInputTest::arrowKeysMoveTheCaretOfTheTextBox},
                      ToolInput{"EscapeStepsBackThroughTheScreens", "Text", 2,
                                &TesselEditorDesktopInputTest::escapeStepsBackThroughTheScreens},
                      ToolInput{"CtrlWheelZoomsTheBrushCanvasAboutThePointer", "Splash", 2,
                                &TesselEditorDesktopInputTest::ctrlWheelZoomsTheBrushCanvasAboutThePointer}),
    [](const ::testing::TestParamInfo<ToolInput>& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace tessel
