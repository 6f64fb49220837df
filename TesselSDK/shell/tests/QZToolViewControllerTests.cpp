// The tool screen base driven as a person would: taps on Apply, back, Edit and alert buttons of a
// tool shown over a canvas and below the editor's bar, with the statuses its delegate hears, the
// analytics it reports, the HUD on the virtual clock and the render time.
#include "QZToolViewControllerTestSupport.h"

#include "Foundation/NSLogCapture.h"

#include <functional>
#include <string>
#include <vector>

namespace tessel {

namespace {

// Each case's status value is what the delegate hears. For example, Back gives 1 on a normal tool
// but 4 on a quick-launched one, and Edit gives 3.
TEST_F(QZToolViewControllerTest, EachToolSendsOneStatusWhateverComesAfter)
{
    using Steps = std::function<void(QZToolViewControllerTest&, TestTool&)>;
    struct Case {
        const char* name;
        bool quickLaunch;
        bool prompts;
        Steps steps;
        std::vector<QZToolViewControllerStatus> statuses;
        const char* event;  // the last event after "k: opened", or none
    };
    // The cases cover Apply while ready or not, Back and a late queued finish after a pending
    // Apply, and quick launch with Apply, Back and Edit, with or without the prompt.
    const Case cases[] = {
        {"Apply, ready", false, false, [](auto& t, TestTool& tool) { t.tapApply(tool); }, {0}, "k: applied"},
        {"Apply, not ready, then ready twice",
         false,
         false,
         [](auto& t, TestTool& tool) {
             // An Apply made while not ready sends no status yet. Instead it shows the progress
             // HUD on the static overlay.
             tool.setReadyToApply(false);
             t.tapApply(tool);
             EXPECT_TRUE(t.delegate_->statuses.empty());
             EXPECT_TRUE(tool.progressHUDView()->isVisible());
             EXPECT_EQ(tool.progressHUDView()->superview(), tool.staticOverlayView());
             // The second setReadyToApply(true) must not produce a second status.
             tool.setReadyToApply(true);
             tool.setReadyToApply(true);
         },
         {0},
         "k: applied"},
        {"Apply not ready, Back, then ready",
         false,
         false,
         [](auto& t, TestTool& tool) {
             // Back cancels the pending Apply, so readiness arriving afterwards neither applies
             // nor reports.
             tool.setReadyToApply(false);
             t.tapApply(tool);
             t.tapBack(tool);
             tool.setReadyToApply(true);
         },
         {1},
         "k: cancelled"},
        {"Apply not ready, Back, then a queued finish",
         false,
         false,
         [](auto& t, TestTool& tool) {
             // A finish and a notify arriving after Back, as a queued render would send them, are
             // ignored.
             tool.setReadyToApply(false);
             t.tapApply(tool);
             t.tapBack(tool);
             tool.finishApplying();
             tool.updateUIAndNotifyDelegateOfFinish();
         },
         {1},
         "k: cancelled"},
        {"Apply, then Back",
         false,
         false,
         [](auto& t, TestTool& tool) {
             // Back after a completed Apply changes nothing: the status stays 0 and the event
             // stays "k: applied".
             t.tapApply(tool);
             t.tapBack(tool);
         },
         {0},
         "k: applied"},
        {"quick launch Apply", true, false, [](auto& t, TestTool& tool) { t.tapApply(tool); }, {2}, "k: applied"},
        {"quick launch Back", true, false, [](auto& t, TestTool& tool) { t.tapBack(tool); }, {4}, "k: cancelled"},
        {"quick launch Edit", true, false, [](auto& t, TestTool& tool) { t.tapEdit(tool); }, {3}, "k: applied"},
        {"quick launch Edit, prompting, Cancel",
         true,
         true,
         [](auto& t, TestTool& tool) {
             // Cancelling the prompt leaves the tool open: no status and no event after "k:
             // opened".
             t.tapEdit(tool);
             t.tapAlertButton("Cancel");
         },
         {},
         nullptr},
        {"quick launch Edit, prompting, OK",
         true,
         true,
         [](auto& t, TestTool& tool) {
             t.tapEdit(tool);
             auto alert = UIAlertView::visibleAlert();
             ASSERT_NE(alert, nullptr);
             // The alert title is fixed, and its message comes from the
             // editButtonConfirmationPrompt override.
             EXPECT_EQ(alert->title(), "Edit this Photo");
             EXPECT_EQ(alert->message(), "Leave the quick edit?");
             t.tapAlertButton("OK");
         },
         {3},
         "k: applied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives across all cases, so the recorders are emptied before each one.
        delegate_->statuses.clear();
        delegate_->eventsAtCall.clear();
        analytics_->events.clear();
        auto tool = present(c.quickLaunch, c.prompts);
        c.steps(*this, *tool);
        // One second on the virtual clock lets the HUD and the animations finish before anything
        // is checked.
        driver_.advance(1);
        EXPECT_EQ(delegate_->statuses, c.statuses);
        std::vector<std::string> expected{"k: opened"};
        if (c.event) expected.push_back(c.event);
        // The events must be exactly "k: opened" followed by at most the one event for the case.
        EXPECT_EQ(eventNames(), expected);
        // The delegate acts before the event is recorded.
        if (!c.statuses.empty()) {
            // When the delegate was called, only "k: opened" had been recorded.
            EXPECT_EQ(delegate_->eventsAtCall, std::vector<std::size_t>{1});
        }
        // No case may leave the HUD on screen.
        EXPECT_EQ(tool->progressHUDView()->superview(), nullptr) << "the HUD is still shown";
        // Once the tool has reported, the canvas takes touches again. A case with no status skips
        // this check.
        EXPECT_TRUE(canvas_->isUserInteractionEnabled() || c.statuses.empty());
        takeDown(*tool);
    }
}

// The canvas takes the tool's transform over 0.3 s as the tool appears, and gives it back as the
// tool leaves unless an applied tool restores the canvas itself.
TEST_F(QZToolViewControllerTest, TheCanvasTakesTheToolsTransformWhileItIsShown)
{
    // The tool scales the canvas to half size, and whether it uses the static image view can be
    // set per case.
    struct HalvingTool : TestTool {
        using TestTool::TestTool;
        bool staticImage = true;
        bool usesStaticImageView() const override { return staticImage; }
        CGAffineTransform imageViewTransform() const override { return CGAffineTransformMakeScale(0.5f, 0.5f); }
    };
    struct Case {
        const char* name;
        bool staticImage;
        bool applied;          // left by Apply, else by Back
        bool handlesResizing;  // willHandleImageViewResizing
        CGFloat scaleAfterLeaving;
    };
    const Case cases[] = {
        {"Back", true, false, false, 1},
        {"Apply", true, true, false, 1},
        {"Apply, the tool restores the canvas", true, true, true, 0.5f},
        {"Back, the tool would restore the canvas", true, false, true, 1},
        {"no static image view", false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tool = place<HalvingTool>(false);
        tool->staticImage = c.staticImage;
        tool->setWillHandleImageViewResizing(c.handlesResizing);
        tool->staticOverlayView()->setUserInteractionEnabled(false);
        // While the tool is shown, the canvas scale is 0.5 with a static image view and 1 (no
        // transform) without one.
        const CGFloat shown = c.staticImage ? 0.5f : 1;
        // The presentation layer gives the value drawn mid-animation, whereas transform() is the
        // model value, which is set at once.
        auto drawnScale = [&] { return canvas_->layer()->presentationLayer()->affineTransform().a; };

        tool->viewWillAppear(false);
        // At 0.15 s into the 0.3 s animation the model is already at the target, while the drawn
        // scale lies strictly between 0.5 and 1.
        driver_.advance(0.15);
        EXPECT_EQ(canvas_->transform().a, shown);
        if (c.staticImage) {
            EXPECT_GT(drawnScale(), 0.5f);
            EXPECT_LT(drawnScale(), 1);
        }
        // At 0.35 s the animation is over and the drawn scale equals the target.
        driver_.advance(0.2);
        EXPECT_EQ(drawnScale(), shown);
        // The static overlay takes touches only while a static image view is in use.
        EXPECT_EQ(tool->staticOverlayView()->isUserInteractionEnabled(), c.staticImage);
        tool->viewDidAppear(false);

        if (c.applied)
            tapApply(*tool);
        else
            tapBack(*tool);
        // On leaving, the canvas animates back to 1. It stays at 0.5 only when the tool was
        // applied and handles resizing itself.
        tool->viewWillDisappear(false);
        driver_.advance(0.15);
        // The mid-animation check runs only when the scale actually changes on leaving.
        if (c.staticImage && c.scaleAfterLeaving != shown) {
            EXPECT_GT(drawnScale(), 0.5f);
            EXPECT_LT(drawnScale(), 1);
        }
        driver_.advance(0.2);
        EXPECT_EQ(canvas_->transform().a, c.scaleAfterLeaving);
        EXPECT_EQ(drawnScale(), c.scaleAfterLeaving);
        // The static overlay stops taking touches in every case.
        EXPECT_FALSE(tool->staticOverlayView()->isUserInteractionEnabled());
        takeDown(*tool);
    }
}

// The pair of calls yields one event, and its "tool" attribute is the analytics key "k".
TEST_F(QZToolViewControllerTest, ShowingTheOriginalIsReportedUnderItsOwnName)
{
    auto tool = present(false);
    analytics_->events.clear();
    tool->showOriginal();
    tool->showCurrent();
    ASSERT_EQ(analytics_->events.size(), 1u);
    EXPECT_EQ(analytics_->events[0].first, "tool prepost: pressed");
    EXPECT_EQ(analytics_->events[0].second["tool"], Value("k"));
}

TEST_F(QZToolViewControllerTest, TheHUDHidesAfterItsTimeFromTheLastShow)
{
    auto tool = present(false);
    auto hud = UIView::viewWithFrame<QZHUDView>(CGRectMake(0, 0, 10, 10));
    // The HUD goes onto the static overlay.
    tool->displayHUDView(hud, true);
    EXPECT_EQ(hud->superview(), tool->staticOverlayView());
    driver_.advance(0.5);                               // the show animation ends
    // 160 and 158 are half of the overlay's 320 x 316.
    EXPECT_FLOAT_EQ(CGRectGetMidX(hud->frame()), 160);  // centred in the 320 x 316 overlay
    EXPECT_FLOAT_EQ(CGRectGetMidY(hud->frame()), 158);
    // At 1.15 s after the show the HUD is still visible; by 1.25 s it is hidden.
    driver_.advance(0.65);
    EXPECT_TRUE(hud->isVisible());
    driver_.advance(0.1);
    EXPECT_FALSE(hud->isVisible());

    auto again = UIView::viewWithFrame<QZHUDView>(CGRectMake(0, 0, 10, 10));
    // Showing again at 1.0 s restarts the timer. The HUD is still visible at 2.1 s, which is 1.1 s
    // after the second show, and hidden by 2.25 s, which is 1.25 s after it.
    tool->displayHUDView(again, true);
    driver_.advance(1.0);
    tool->displayHUDView(again, true);
    driver_.advance(1.1);
    EXPECT_TRUE(again->isVisible());
    driver_.advance(0.15);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(QZToolViewControllerTest, RenderTimeComesFromTheStampsAndGivenAttributesWin)
{
    NSLogCapture log;
    auto tool = present(false);
    EXPECT_EQ(tool->renderTime(), 0);
    // The render time stays 0 until both the start and the end stamp are set.
    tool->setRenderStartDate();
    EXPECT_EQ(tool->renderTime(), 0);  // one stamp only
    driver_.advance(2.4);
    tool->setRenderEndDate();
    // It is reported in whole seconds, so 2.4 s reads as 2.
    EXPECT_EQ(tool->renderTime(), 2);
    analytics_->events.clear();
    tool->reportApplied();
    // A renderTime passed in by the caller replaces the measured one, and any other attributes
    // pass through unchanged.
    tool->reportApplied(Value::dictionary({{"renderTime", "given"}, {"extra", "1"}}));
    ASSERT_EQ(analytics_->events.size(), 2u);
    EXPECT_EQ(analytics_->events[0].second["renderTime"], Value("2"));
    EXPECT_EQ(analytics_->events[1].second["renderTime"], Value("given"));
    EXPECT_EQ(analytics_->events[1].second["extra"], Value("1"));

    // This tool was never stamped, so its renderTime attribute is nil rather than 0.
    auto unstamped = present(false);
    analytics_->events.clear();
    unstamped->reportApplied();
    ASSERT_EQ(analytics_->events.size(), 1u);
    EXPECT_TRUE(analytics_->events[0].second["renderTime"].isNil());

    // Setting the apply type to 0 logs this exact warning.
    unstamped->setApplyType(0);
    EXPECT_TRUE(log.contains("-[QZToolViewController setApplyType:] Don't unset this property!"));
}

TEST_F(QZToolViewControllerTest, OptionsAreReadUnderTheToolsPathAndZoomLocksTheCanvas)
{
    // The option stored at "editor.tool.crop.cellWidth" is read back under the key "cellWidth", so
    // the base path plus ".crop" must equal "editor.tool.crop".
    struct CropTool : QZToolViewController {
        using QZToolViewController::QZToolViewController;
        std::string customizationKeyPath() const override
        {
            return QZToolViewController::customizationKeyPath() + ".crop";
        }
    };
    QZPhotoEditorCustomization::setOptionValue(Value(44), "editor.tool.crop.cellWidth");
    auto crop = QZToolViewController::makeWithGLInstance<CropTool>(nullptr, Value(), false);
    EXPECT_EQ(crop->customizationOptionForKey("cellWidth"), Value(44));
    {
        // Every tool reads these colours under its own path: valid names there, though unset.
        NSLogCapture log;
        // The colour options are unset, so both read as nil, and reading them must log nothing.
        EXPECT_TRUE(crop->customizationAccentColor().isNil());
        EXPECT_TRUE(crop->customizationBackgroundColor().isNil());
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }

    auto tool = present(false);
    // Turning zoom off locks the canvas position and routes touches to the scrollable overlay.
    // Turning it back on undoes both.
    tool->setZoomEnabled(false);
    EXPECT_TRUE(canvas_->isPositionLocked());
    EXPECT_TRUE(tool->scrollableOverlayView()->isUserInteractionEnabled());
    tool->setZoomEnabled(true);
    EXPECT_FALSE(canvas_->isPositionLocked());
    EXPECT_FALSE(tool->scrollableOverlayView()->isUserInteractionEnabled());
    // The view height is the target height of 100 set when the tool was placed.
    EXPECT_EQ(tool->view()->frame().size.height, 100);
    // The static overlay takes the canvas frame passed to setOverlayRect.
    EXPECT_TRUE(CGRectEqualToRect(tool->staticOverlayView()->frame(), canvas_->frame()));
}

}  // namespace

}  // namespace tessel
